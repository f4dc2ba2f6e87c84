/*
 * Checks how error codes, failure kinds, exceptions and HTTP statuses become message keys, and how
 * those keys appear in the popup store that the error display service keeps for itself. The
 * service works through static functions, so its state outlives a single test and is reset around
 * each one. A manual scheduler stands in for time, which lets the tests step through the life of a
 * message.
 */
#include "ulvi_common/services/error_display_service.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/data/network/rest/response.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {
namespace {

using std::chrono::seconds;

class ErrorDisplayServiceTest : public ::testing::Test {
 protected:
  // The reset comes first so that no store from an earlier test, tied to that test's scheduler, is
  // reused here.
  ErrorDisplayServiceTest() {
    ErrorDisplayService::resetForTesting();
    locator_.registerFactory<PopupStore>([] { return std::make_shared<PopupStore>(); });
  }
  // The destructor body runs before the members are destroyed, so the reset still finds this
  // test's scheduler and locator in place.
  ~ErrorDisplayServiceTest() override { ErrorDisplayService::resetForTesting(); }

  std::string shown() const { return ErrorDisplayService::popupStore()->message(); }

  // Declaration order matters: each scope guard follows the object it installs and is therefore
  // undone before that object is destroyed.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scopedScheduler_{scheduler_};
  di::ServiceLocator locator_;
  di::ScopedServiceLocator scopedLocator_{locator_};
};

TEST_F(ErrorDisplayServiceTest, ServerCodesMapByExactValue) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1004, "auth.error.bad_credentials"}, {1009, "auth.error.need_new_password"},
      {1013, "auth.error.jwt_expired"},     {2001, "room.error.not_found"},
      {2004, "room.error.invalid"},         {7001, "user.error.username_already_used"},
      {7005, "user.error.not_found"},
  };
  for (const auto& [code, key] : cases) {
    ErrorDisplayService::showApiErrorStatic(code);
    EXPECT_EQ(shown(), key) << code;
    EXPECT_EQ(ErrorDisplayService::popupStore()->type(), TevraPopupType::error);
  }
  // Neighbours of known codes and the codes use cases make up have no key of their own.
  for (int code :
       {1003, 1005, 1010, 1012, 2002, 2003, 7000, 7002, 7004, 7006, 1001, 5001, 6001, 8001, 9001, 9006, 10001, 0, -1}) {
    ErrorDisplayService::showApiErrorStatic(code);
    EXPECT_EQ(shown(), "common.error.unknown") << code;
  }
}

TEST_F(ErrorDisplayServiceTest, GenericKindsAreCaseSensitive) {
  // Kinds are compared exactly: a capital letter, a trailing space or an empty string all fall
  // through to the unknown key.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"network", "common.error.network"},
      {"timeout", "common.error.timeout"},
      {"server", "common.error.server"},
      {"signed_out", "common.error.signed_out"},
      {"unreadable", "common.error.answer_unreadable"},
      {"Network", "common.error.unknown"},
      {"", "common.error.unknown"},
      {"server ", "common.error.unknown"},
  };
  for (const auto& [kind, key] : cases) {
    ErrorDisplayService::showGenericErrorStatic(kind);
    EXPECT_EQ(shown(), key) << '"' << kind << '"';
  }
}

// A failed save names its cause: no answer, a timed-out one, an answer that did not read (the change may be saved),
// a signed-out session; anything else is a server error.
TEST_F(ErrorDisplayServiceTest, FailuresMapToTheirCause) {
  // The last two rows have no std::exception to inspect: one holds an int, the other is a null
  // pointer, which must not be rethrown. Both count as server errors.
  const std::vector<std::pair<std::exception_ptr, std::string>> failures = {
      {std::make_exception_ptr(base::net::HttpConnectionError("refused")), "common.error.network"},
      {std::make_exception_ptr(base::net::HttpTlsError("tls")), "common.error.network"},
      {std::make_exception_ptr(base::net::HttpTimeoutError("late")), "common.error.timeout"},
      {std::make_exception_ptr(wire::ReadError("expected an object, got string")), "common.error.answer_unreadable"},
      {std::make_exception_ptr(base::json::JsonError("invalid JSON")), "common.error.answer_unreadable"},
      {std::make_exception_ptr(rest::RestTypeError("not a record")), "common.error.answer_unreadable"},
      {std::make_exception_ptr(std::runtime_error("other")), "common.error.server"},
      {std::make_exception_ptr(42), "common.error.server"},
      {nullptr, "common.error.server"},
  };
  for (const auto& [failure, key] : failures) {
    // Two steps are tested together: the failure is first reduced to a kind, and the kind is then
    // mapped to its key.
    EXPECT_EQ(ErrorDisplayService::keyForGenericError(ErrorDisplayService::kindOfFailure(failure)), key) << key;
  }
  // Only 401 means a signed-out session; 403 stays a server error although it also concerns
  // access.
  for (const auto& [status, key] : std::vector<std::pair<int, std::string>>{
           {401, "common.error.signed_out"}, {403, "common.error.server"}, {500, "common.error.server"}}) {
    EXPECT_EQ(ErrorDisplayService::keyForGenericError(ErrorDisplayService::kindOfStatus(status)), key) << status;
  }
}

TEST_F(ErrorDisplayServiceTest, OwnStoreKeepsOnlyTheLatestMessageWithAFreshTimer) {
  auto store = ErrorDisplayService::popupStore();
  EXPECT_NE(store, locator_.get<PopupStore>());  // not any screen's store

  // Timeline: the first message is shown at 0 s and would end at 8 s; the second replaces it at 5
  // s and ends at 13 s. The checks at 10 s and 13 s fail if the old timer clears the new message
  // or if the timer is not restarted.
  ErrorDisplayService::showApiErrorStatic(1004);
  scheduler_.advance(seconds(5));
  ErrorDisplayService::showGenericErrorStatic("network");
  EXPECT_EQ(ErrorDisplayService::popupStore(), store);
  EXPECT_EQ(store->message(), "common.error.network");

  scheduler_.advance(seconds(5));  // past the first message's 8 s
  EXPECT_EQ(store->message(), "common.error.network");
  scheduler_.advance(seconds(3));
  EXPECT_EQ(store->message(), "");
}

TEST_F(ErrorDisplayServiceTest, AdapterForwardsAndTreatsOutOfRangeCodesAsUnknown) {
  ErrorDisplayServiceAdapter adapter;
  adapter.showApiError(7005);
  EXPECT_EQ(shown(), "user.error.not_found");
  // The value is 4294974301, whose low 32 bits are exactly 7005. Cutting it to an int before
  // checking the range would show "user not found".
  adapter.showApiError(7005 + (std::int64_t(1) << 32));  // must not wrap onto 7005
  EXPECT_EQ(shown(), "common.error.unknown");
  adapter.showGenericError("server");
  EXPECT_EQ(shown(), "common.error.server");
}

// Uses no fixture because the fixture registers a PopupStore factory. With an empty locator the
// service has to provide its store by itself.
TEST(ErrorDisplayServiceWithoutStores, StillShowsWhenNoPopupStoreIsRegistered) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scopedScheduler(scheduler);
  di::ServiceLocator empty;
  di::ScopedServiceLocator scoped(empty);
  ErrorDisplayService::resetForTesting();
  EXPECT_NO_THROW(ErrorDisplayService::showGenericErrorStatic("timeout"));
  EXPECT_EQ(ErrorDisplayService::popupStore()->message(), "common.error.timeout");
  // The message's timer has not fired yet, so the state is cleared while the local scheduler still
  // exists.
  ErrorDisplayService::resetForTesting();
}

}  // namespace
}  // namespace ulvi
