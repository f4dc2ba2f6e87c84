#include "base/sys/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace base::sys;

TEST(Environment, FakeSetUnsetIsReadLive) {
  FakeEnvironment env;
  ScopedEnvironment scoped(env);
  Environment& current = Environment::current();
  EXPECT_EQ(&current, &env);
  EXPECT_EQ(current.get("TEVRA_X"), std::nullopt);
  env.set("TEVRA_X", "1");
  EXPECT_EQ(current.get("TEVRA_X"), "1");
  env.set("TEVRA_X", "");
  EXPECT_EQ(current.get("TEVRA_X"), "");  // set but empty is not unset
  env.unset("TEVRA_X");
  EXPECT_EQ(current.get("TEVRA_X"), std::nullopt);
  // The real environment does not show through a fake.
  EXPECT_EQ(current.get("PATH"), std::nullopt);
}

TEST(Environment, ScopedRestoresTheSystemOne) {
  {
    FakeEnvironment env{{"A", "a"}};
    ScopedEnvironment scoped(env);
    EXPECT_EQ(Environment::current().get("A"), "a");
  }
  setenv("TEVRA_SYS_TEST", "live=1", 1);
  EXPECT_EQ(Environment::current().get("TEVRA_SYS_TEST"), "live=1");
  // Names stop at the first "=": the value's own "=" is not part of it.
  const auto names = Environment::current().names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "TEVRA_SYS_TEST"), 1);
  setenv("TEVRA_SYS_TEST", "again", 1);
  EXPECT_EQ(Environment::current().get("TEVRA_SYS_TEST"), "again");
  unsetenv("TEVRA_SYS_TEST");
  EXPECT_EQ(Environment::current().get("TEVRA_SYS_TEST"), std::nullopt);
  const auto after = Environment::current().names();
  EXPECT_EQ(std::count(after.begin(), after.end(), "TEVRA_SYS_TEST"), 0);
}
