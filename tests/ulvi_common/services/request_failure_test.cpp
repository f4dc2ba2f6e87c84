/*
 * Checks how a failed request is sorted into a cause and then put into words. The first test hands
 * exceptions and status-and-body pairs to RequestFailure and compares the cause, the status and
 * the server's reason. The second loads the English translations through its fixture and compares
 * finished sentences, so a changed translation can break it as well as changed classification.
 */
#include "ulvi_common/services/request_failure.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/data/network/rest/response.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi {
namespace {

// What went wrong decides what the person is told: nothing reached a server, the session ended, the server said
// no, or an answer that says nothing sure (the change may be made).
TEST(RequestFailure, ACaughtFailureOrAnAnswerIsClassifiedByItsCause) {
  struct Caught {
    std::exception_ptr failure;
    FailureCause cause;
  };
  // The last two rows are the fallback: an exception of none of the kinds above and a null pointer
  // both count as notSent.
  const std::vector<Caught> caught = {
      {std::make_exception_ptr(base::net::HttpConnectionError("refused")), FailureCause::unreachable},
      {std::make_exception_ptr(base::net::HttpTlsError("tls")), FailureCause::unreachable},
      {std::make_exception_ptr(base::net::HttpTimeoutError("late")), FailureCause::timedOut},
      {std::make_exception_ptr(wire::ReadError("expected an object")), FailureCause::unreadable},
      {std::make_exception_ptr(base::json::JsonError("cut short")), FailureCause::unreadable},
      {std::make_exception_ptr(rest::RestTypeError("not a record")), FailureCause::unreadable},
      {std::make_exception_ptr(std::runtime_error("no client for the URL")), FailureCause::notSent},
      {nullptr, FailureCause::notSent},
  };
  for (const auto& c : caught) EXPECT_EQ(RequestFailure::of(c.failure).cause, c.cause) << toString(c.cause);

  // In this table a reason arrives either as a translation key or as the server's own text, and
  // both stay empty when the body gives none.
  struct Answer {
    int status;
    std::string body;
    FailureCause cause;
    std::string reasonKey, reasonText;
  };
  // A 401 drops its message, since signedOut already explains it. Code 2001 becomes a key, while
  // code 403 yields none and the message text is used. The HTML body must not make parsing fail
  // outwards: it is still a refusal, only without a reason. A 200 with an empty body is
  // unreadable, not a success.
  const std::vector<Answer> answers = {
      {401, R"({"message":"expired"})", FailureCause::signedOut, "", ""},
      {403, R"({"status":403,"message":"not allowed to change this roomset","code":403})", FailureCause::refused, "",
       "not allowed to change this roomset"},
      {404, R"({"code":2001})", FailureCause::refused, "room.error.not_found", ""},
      {500, R"({"error":"database down"})", FailureCause::refused, "", "database down"},
      {502, "<html>Bad gateway</html>", FailureCause::refused, "", ""},
      {200, "", FailureCause::unreadable, "", ""},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.status);
    const auto f = RequestFailure::ofAnswer(a.status, a.body);
    EXPECT_EQ(f.cause, a.cause);
    EXPECT_EQ(f.status, a.status);
    EXPECT_EQ(f.reasonKey, a.reasonKey);
    EXPECT_EQ(f.reasonText, a.reasonText);
  }
  EXPECT_EQ(RequestFailure::missingRecord().cause, FailureCause::unreadable);
}

class RequestFailureTextTest : public ::testing::Test {
 protected:
  // The body runs after all members are constructed, so the scheduler and the locator are already
  // in place when loading starts.
  RequestFailureTextTest() { tevra::test::drive(scheduler_, translations_.loadTranslations("en")); }

  // Declaration order matters: each scoped member takes a reference to the one declared before it,
  // and destruction runs in reverse, so a scope ends before its target does.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scopedScheduler_{scheduler_};
  di::ServiceLocator locator_;
  di::ScopedServiceLocator scopedLocator_{locator_};
  KarvoLocalizationService translations_{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ScopedLocalizationService scopedTranslations_{translations_};
};

// One sentence per failure: what was not done, then why; an answer that may follow a change never says "not saved".
TEST_F(RequestFailureTextTest, TheMessageSaysWhatWasNotDoneAndWhy) {
  EXPECT_EQ(RequestFailure{.cause = FailureCause::unreachable}.saveMessage(),
            "Not saved. The servers do not answer: check the connection, then try again.");
  // The server's text already ends with a full stop, and the sentence must not gain a second one.
  EXPECT_EQ(RequestFailure::ofAnswer(403, R"({"message":"not allowed to change this roomset."})").saveMessage(),
            "Not saved. The server refused it: not allowed to change this roomset.");
  EXPECT_EQ(RequestFailure::ofAnswer(404, R"({"code":2001})").saveMessage(),
            "Not saved. The server refused it: Room not found.");
  // With no reason in the body, the status number takes its place.
  EXPECT_EQ(RequestFailure::ofAnswer(503, "").saveMessage(), "Not saved. The server refused it (status 503).");
  EXPECT_NE(RequestFailure::ofAnswer(401, "").saveMessage().find("log out from the profile menu and sign in again"),
            std::string::npos);
  for (const auto& unsure : {RequestFailure::missingRecord(), RequestFailure{.cause = FailureCause::timedOut}}) {
    const std::string text = unsure.saveMessage();
    EXPECT_EQ(text.find("Not saved"), std::string::npos) << text;
    EXPECT_NE(text.find("may have been"), std::string::npos) << text;
    EXPECT_NE(text.find("Reload"), std::string::npos) << text;
  }
  // The key replaces only the opening sentence; the explanation is the same as for saveMessage().
  EXPECT_EQ(RequestFailure{.cause = FailureCause::unreachable}.message("kiosk.alert.acknowledge.not_done"),
            "Not taken in charge. The servers do not answer: check the connection, then try again.");
}

}  // namespace
}  // namespace ulvi
