/*
 * Exercises a locator that maps a type plus an optional instance name to an object, created at
 * registration, on first lookup, on each lookup or by a coroutine. Small local structs serve as
 * the registered types, and a construction counter shows when creation really happens. Error cases
 * are checked through the exception type or fragments of its message. The asynchronous tests hold
 * a creation open with a completer and use the fixture's scheduler to show that lookups wait for
 * it.
 */
#include "ulvi_common/di/locator/service_locator.h"

#include <gtest/gtest.h>

#include "base/async/completer.h"
#include "tests/ulvi_common/utils/foundation_fixture.h"
#include "ulvi_common/utils/null_value_error.h"

namespace ulvi::test {
namespace {

using base::async::Task;
using di::ServiceLocator;
using di::ServiceLocatorError;

struct Widget {
  // Shared by every Widget in the process, so comparing it before and after a lookup tells a new
  // object from a reused one.
  static inline int made = 0;
  Widget() { ++made; }
  int id = made;
};
struct ApiClient {
  std::string baseUrl;
};
struct Prefs {
  std::string locale = "fr";
};
struct ProcessWide {};

class ServiceLocatorTest : public FoundationTest {
 protected:
  // The counter is static and outlives a single test. Without this reset, the exact counts
  // expected below would depend on which tests ran earlier.
  ServiceLocatorTest() { Widget::made = 0; }
  ServiceLocator locator;
};

// Turns a throw into text that can be searched. When nothing is thrown, the returned marker
// contains none of the fragments the tests look for, so a missing error fails the check too.
// Exceptions not derived from std::exception pass through.
std::string messageOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

TEST_F(ServiceLocatorTest, EachKindGivesItsObjects) {
  locator.registerSingleton(std::make_shared<Widget>(), "singleton");
  locator.registerLazySingleton<Widget>([] { return std::make_shared<Widget>(); }, "lazy");
  locator.registerFactory<Widget>([] { return std::make_shared<Widget>(); }, "factory");
  EXPECT_EQ(Widget::made, 1);  // the lazy one is not made before its first lookup

  EXPECT_EQ(locator.get<Widget>("singleton"), locator.get<Widget>("singleton"));
  auto lazy = locator.get<Widget>("lazy");
  EXPECT_EQ(Widget::made, 2);
  EXPECT_EQ(locator.get<Widget>("lazy"), lazy);
  EXPECT_EQ(Widget::made, 2);
  // Two lookups must make two widgets, which takes the count from 2 to 4.
  EXPECT_NE(locator.get<Widget>("factory"), locator.get<Widget>("factory"));
  EXPECT_EQ(Widget::made, 4);

  // Type and name form the key together: "lazy" exists for Widget, but neither an unnamed Widget
  // nor a Prefs called "lazy" does.
  EXPECT_TRUE(locator.isRegistered<Widget>("lazy"));
  EXPECT_FALSE(locator.isRegistered<Widget>());
  EXPECT_FALSE(locator.isRegistered<Prefs>("lazy"));
}

TEST_F(ServiceLocatorTest, TryGetAndGivenOrFallBackWithoutThrowing) {
  EXPECT_EQ(locator.tryGet<Prefs>(), nullptr);
  // With nothing given and nothing registered, the result is null rather than an error.
  EXPECT_EQ(locator.givenOr<Prefs>(nullptr), nullptr);
  auto registered = std::make_shared<Prefs>();
  locator.registerSingleton(registered);
  EXPECT_EQ(locator.tryGet<Prefs>(), registered);
  EXPECT_EQ(locator.tryGet<Prefs>("other"), nullptr);
  EXPECT_EQ(locator.givenOr<Prefs>(nullptr), registered);
  auto given = std::make_shared<Prefs>();
  EXPECT_EQ(locator.givenOr(given), given) << "the one given wins over the registered one";
  // A registered creation that fails is an error, not an absence.
  locator.registerLazySingleton<Widget>([]() -> std::shared_ptr<Widget> { throw std::runtime_error("broken"); });
  EXPECT_THROW(locator.tryGet<Widget>(), std::runtime_error);
}

TEST_F(ServiceLocatorTest, LookupErrorsNameTheTypeAndInstance) {
  locator.registerSingleton(std::make_shared<ApiClient>(ApiClient{"https://openapi.ulvi.example.com"}),
                            "https://openapi.ulvi.example.com");
  EXPECT_EQ(locator.get<ApiClient>("https://openapi.ulvi.example.com")->baseUrl, "https://openapi.ulvi.example.com");

  const auto missing = messageOf([&] { (void)locator.get<ApiClient>("https://other.example.com"); });
  EXPECT_NE(missing.find("ApiClient"), std::string::npos) << missing;
  EXPECT_NE(missing.find("https://other.example.com"), std::string::npos) << missing;
  // The qualified name is matched, anonymous namespace included, so moving or renaming Prefs means
  // changing this text.
  EXPECT_NE(messageOf([&] { (void)locator.get<Prefs>(); }).find("ulvi::test::(anonymous namespace)::Prefs"),
            std::string::npos);
  EXPECT_THROW((void)locator.get<Prefs>(), ServiceLocatorError);

  // Registering the same type and name again has to throw instead of replacing the first object.
  const auto twice =
      messageOf([&] { locator.registerSingleton(std::make_shared<ApiClient>(), "https://openapi.ulvi.example.com"); });
  EXPECT_NE(twice.find("already registered"), std::string::npos) << twice;
}

TEST_F(ServiceLocatorTest, ProcessWideInstancesAreTheSameObjects) {
  static ProcessWide process;
  // The aliasing constructor with an empty owner gives a pointer that refers to the static object
  // but owns nothing, so dropping the last copy does not try to delete it.
  locator.registerLazySingleton<ProcessWide>(
      [] { return std::shared_ptr<ProcessWide>(std::shared_ptr<ProcessWide>(), &process); });
  EXPECT_EQ(locator.get<ProcessWide>().get(), &process);
  ServiceLocator other;
  // Here the object itself is passed, not a shared pointer. The address check below would fail if
  // the locator stored a copy.
  other.registerSingleton(process);
  EXPECT_EQ(other.get<ProcessWide>().get(), &process);
}

TEST_F(ServiceLocatorTest, AbsentOnlyRegistrationKeepsWhatIsThere) {
  auto mine = std::make_shared<Widget>();
  locator.registerSingleton(mine);
  // The result says whether the registration took place: false for Widget, whose key is taken, and
  // true for Prefs, whose key is free.
  EXPECT_FALSE(locator.registerLazySingletonIfAbsent<Widget>([] { return std::make_shared<Widget>(); }));
  EXPECT_TRUE(locator.registerLazySingletonIfAbsent<Prefs>([] { return std::make_shared<Prefs>(); }));
  EXPECT_EQ(locator.get<Widget>(), mine);
  EXPECT_EQ(locator.get<Prefs>()->locale, "fr");
}

TEST_F(ServiceLocatorTest, UnregisteredKeyIsFreeAgainAndHandedOutObjectsStay) {
  auto first = std::make_shared<ApiClient>();
  locator.registerSingleton(first, "https://a.test");
  auto handedOut = locator.get<ApiClient>("https://a.test");
  EXPECT_TRUE(locator.unregister<ApiClient>("https://a.test"));
  // A second removal finds nothing and reports false instead of throwing.
  EXPECT_FALSE(locator.unregister<ApiClient>("https://a.test"));
  EXPECT_FALSE(locator.isRegistered<ApiClient>("https://a.test"));
  EXPECT_THROW(locator.get<ApiClient>("https://a.test"), ServiceLocatorError);
  EXPECT_EQ(handedOut, first);
  locator.registerSingleton(std::make_shared<ApiClient>(), "https://a.test");
  // The old object is still held by this test, so the new one cannot reuse its address and the
  // inequality is reliable.
  EXPECT_NE(locator.get<ApiClient>("https://a.test"), first);
}

TEST_F(ServiceLocatorTest, LazyCreationThatNeedsItselfFailsInsteadOfRecursing) {
  // The creation looks up the very entry being created. The locator has to notice this and throw,
  // as the nested call would otherwise repeat until the stack runs out.
  locator.registerLazySingleton<Widget>([this] {
    (void)locator.get<Widget>();
    return std::make_shared<Widget>();
  });
  EXPECT_NE(messageOf([&] { (void)locator.get<Widget>(); }).find("needs itself"), std::string::npos);

  // A creation that throws leaves the entry to be tried again.
  int attempts = 0;
  // Fails on attempt 1 and succeeds on attempt 2, so the second lookup passes only if the failure
  // was not stored as the entry's result.
  locator.registerLazySingleton<Prefs>([&attempts]() -> std::shared_ptr<Prefs> {
    if (++attempts == 1) throw std::runtime_error("disk busy");
    return std::make_shared<Prefs>();
  });
  EXPECT_THROW((void)locator.get<Prefs>(), std::runtime_error);
  EXPECT_EQ(locator.get<Prefs>()->locale, "fr");
}

TEST_F(ServiceLocatorTest, AsyncSingletonLookupsWaitForTheCreation) {
  base::async::Completer<> opened;
  int creations = 0;
  locator.registerSingletonAsync<Prefs>([&]() -> Task<std::shared_ptr<Prefs>> {
    ++creations;
    co_await opened.future();
    co_return std::make_shared<Prefs>();
  });
  auto first = locator.getAsync<Prefs>();
  auto second = locator.getAsync<Prefs>();
  auto all = locator.allReady();
  // Runs all work that can run. Futures still pending afterwards are therefore waiting for the
  // completer, not merely for their turn on the scheduler.
  scheduler.runUntilIdle();
  EXPECT_FALSE(first.isReady());
  EXPECT_FALSE(all.isReady());
  // A synchronous lookup cannot wait, so while the creation is pending it throws and its message
  // points to getAsync.
  EXPECT_NE(messageOf([&] { (void)locator.get<Prefs>(); }).find("getAsync"), std::string::npos);

  opened.complete();
  // The scheduler is not run between the completion and this check, so the result must reach both
  // lookups and allReady within the complete call.
  ASSERT_TRUE(first.isReady() && second.isReady() && all.isReady());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(locator.get<Prefs>(), tevra::test::drive(scheduler, locator.getAsync<Prefs>()));
  // Lookups made before and after the completion share a single run of the creation.
  EXPECT_EQ(creations, 1);

  // Other kinds answer getAsync at once.
  locator.registerSingleton(std::make_shared<Widget>());
  EXPECT_TRUE(locator.getAsync<Widget>().isReady());
}

TEST_F(ServiceLocatorTest, FailedAsyncCreationReachesEveryLookup) {
  base::async::Completer<> opened;
  // The throw comes after a suspension, so it has to travel through the task to those waiting and
  // must not escape from the complete call.
  locator.registerSingletonAsync<Prefs>([&]() -> Task<std::shared_ptr<Prefs>> {
    co_await opened.future();
    throw std::runtime_error("no preferences file");
  });
  auto waiting = locator.getAsync<Prefs>();
  opened.complete();
  EXPECT_THROW(tevra::test::drive(scheduler, waiting), std::runtime_error);
  // A lookup that starts after the failure gets the creation's own error, as does the wait for all
  // entries below.
  EXPECT_THROW((void)locator.get<Prefs>(), std::runtime_error);
  EXPECT_THROW(tevra::test::drive(scheduler, locator.allReady()), std::runtime_error);
}

}  // namespace
}  // namespace ulvi::test
