// The test-server switch the demonstration run sets: the open API and Pellam URLs follow it only while it is
// on, and only towards a loopback host, so it can never send a session to another machine.
#include <gtest/gtest.h>

#include "base/sys/environment.h"
#include "ulvi_common/constants/test_server.h"

namespace ulvi {
namespace {

TEST(DemoSwitchTest, TakesLoopbackBaseUrlsOnly) {
  struct Case {
    const char* url;
    bool loopback;
  };
  const Case cases[] = {
      {"http://127.0.0.1:41234", true},
      {"https://127.0.0.1", true},
      {"http://localhost:8080", true},
      {"http://[::1]:8080", true},
      {"http://127.0.0.1:41234/", false},  // a path
      {"http://127.0.0.1:41234/api", false},
      {"http://127.0.0.1.example.com", false},  // a host that only starts like loopback
      {"http://localhost@evil.example.com", false},
      {"http://user@127.0.0.1:80", false},
      {"http://127.0.0.1:", false},
      {"http://127.0.0.1:80x", false},
      {"ftp://127.0.0.1", false},
      {"https://openapi.ulvi.example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isLoopbackBaseUrl(c.url), c.loopback) << c.url;
}

TEST(DemoSwitchTest, UrlsFollowTheSwitchOnly) {
  base::sys::FakeEnvironment env;
  base::sys::ScopedEnvironment scoped(env);
  env.set("TEVRA_TEST_OPENAPI_URL", "http://127.0.0.1:5000");
  EXPECT_EQ(testServerUrl("TEVRA_TEST_OPENAPI_URL"), std::nullopt);  // switch off
  env.set("TEVRA_TEST_SERVER", "true");
  EXPECT_EQ(testServerUrl("TEVRA_TEST_OPENAPI_URL"), std::nullopt);  // only "1" switches it on
  env.set("TEVRA_TEST_SERVER", "1");
  EXPECT_EQ(testServerUrl("TEVRA_TEST_OPENAPI_URL"), "http://127.0.0.1:5000");
  env.set("TEVRA_TEST_OPENAPI_URL", "https://elsewhere.example.com");
  EXPECT_EQ(testServerUrl("TEVRA_TEST_OPENAPI_URL"), std::nullopt);
  EXPECT_EQ(testServerUrl("TEVRA_TEST_PELLAM_URL"), std::nullopt);
}

}  // namespace
}  // namespace ulvi
