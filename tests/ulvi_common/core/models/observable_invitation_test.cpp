/*
 * Checks when an invitation is expired or active, how it reads server JSON, and what makes two
 * invitations equal. The fixture fixes both the clock and the process time zone, because expiry
 * compares a stored time with now and a time without a zone is read as local. The update tests
 * then look at which fields a JSON object replaced and which it left alone.
 */
#include "ulvi_common/core/models/observables/observable_invitation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <unordered_set>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/json_fields.h"

namespace ulvi {
namespace {

using base::json::Json;
using namespace std::chrono_literals;

// 2026-01-01T00:00:00Z on a fake clock, in a process zone one hour east of UTC.
struct InvitationTest : ::testing::Test {
  InvitationTest() {
    // A POSIX zone string gives what must be added to local time to reach UTC, so the minus sign
    // means one hour ahead of it. tzset makes the C library read the changed variable.
    setenv("TZ", "CET-1", 1);
    tzset();
  }
  ~InvitationTest() override {
    // The zone belongs to the process, so it is removed and read again here; otherwise later tests
    // would parse local times an hour off.
    unsetenv("TZ");
    tzset();
  }
  base::sys::FakeClock clock;
  // Declared after the clock it installs, so it is undone before that clock is destroyed.
  base::sys::ScopedClock scoped{clock};
  ObservableInvitation inv;
};

TEST_F(InvitationTest, NewInvitationIsActive) {
  // No expiry time is set here, and an absent one means the invitation does not expire.
  EXPECT_FALSE(inv.isExpired());
  EXPECT_TRUE(inv.isActive());
  EXPECT_EQ(inv.targetLanguage(), "en");
  EXPECT_EQ(inv.targetRole(), 0);
}

TEST_F(InvitationTest, ExpiryComparesInstants) {
  // Expired and used are independent, and active means neither. A used invitation with a minute
  // left is not expired, yet it is not active.
  struct Case {
    const char* expiresAt;
    bool used;
    bool expired;
    bool active;
  } cases[] = {
      {"2025-12-31T23:59:00Z", false, true, false},
      {"2026-01-01T00:01:00Z", false, false, true},
      {"2026-01-01T00:01:00Z", true, false, false},
      {"2025-12-31T23:59:00Z", true, true, false},
      // Local wall clock of the process zone: 00:59 local is 23:59 UTC, a minute ago.
      {"2026-01-01T00:59:00", false, true, false},
      {"2026-01-01T01:01:00", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expiresAt);
    inv.setExpiresAt(wire::parseDateTime(c.expiresAt));
    inv.setIsUsed(c.used);
    EXPECT_EQ(inv.isExpired(), c.expired);
    EXPECT_EQ(inv.isActive(), c.active);
  }
}

TEST_F(InvitationTest, UpdateReadsEitherServersKeys) {
  // This server's spellings are accepted too: "id" fills the id when there is no "oid", a single
  // roomset string becomes a list of one, "preferredLanguage" fills the target language, and a
  // null "isUsed" reads as false.
  inv.updateFromApi(Json::parse(R"({"id": "i-1", "email": "a@b.c", "targetRole": 2, "targetRoomsets": "rs-1",
                                    "preferredLanguage": "fr", "expiresAt": "2026-02-01T10:00:00Z",
                                    "isUsed": null})"),
                    "openapi");
  EXPECT_EQ(inv.id(), "i-1");
  EXPECT_EQ(inv.email(), "a@b.c");
  EXPECT_EQ(inv.targetRole(), 2);
  EXPECT_EQ(inv.targetRoomsets(), std::vector<std::string>{"rs-1"});
  EXPECT_EQ(inv.targetLanguage(), "fr");
  EXPECT_EQ(inv.expiresAt(), wire::parseDateTime("2026-02-01T10:00:00Z"));
  EXPECT_FALSE(inv.isUsed());
  EXPECT_EQ(inv.apiSource(), "openapi");

  ObservableInvitation core;
  // Here "oid" wins over "id", the number 7 in the list becomes the text "7", and an unreadable
  // date gives an absent value instead of a failure.
  core.updateFromApi(Json::parse(R"({"oid": "c-1", "id": "ignored", "targetRoomsets": ["a", 7],
                                     "targetLanguage": "nl", "createdAt": "not a date", "isUsed": true})"),
                     "ulvicore");
  EXPECT_EQ(core.id(), "c-1");
  EXPECT_EQ(core.targetRoomsets(), (std::vector<std::string>{"a", "7"}));
  EXPECT_EQ(core.targetLanguage(), "nl");
  EXPECT_EQ(core.createdAt(), std::nullopt);
  EXPECT_TRUE(core.isUsed());
  EXPECT_EQ(core.apiSource(), "ulvicore");
}

TEST_F(InvitationTest, OddValuesKeepOrFail) {
  inv.setTargetRoomsets({"kept"});
  inv.setExpiresAt(wire::parseDateTime("2026-03-01T00:00:00Z"));
  // A roomset value that is neither text nor a list, and a date that is not text, leave the stored
  // values as they were.
  inv.updateFromApi(Json::parse(R"({"targetRoomsets": 5, "expiresAt": 12})"), "openapi");
  EXPECT_EQ(inv.targetRoomsets(), std::vector<std::string>{"kept"});
  EXPECT_EQ(inv.expiresAt(), wire::parseDateTime("2026-03-01T00:00:00Z"));
  EXPECT_EQ(inv.targetLanguage(), "en");

  // Wrong types fail; what was written before stays.
  EXPECT_THROW(inv.updateFromApi(Json::parse(R"({"oid": "x", "email": 4})"), "openapi"), JsonFieldTypeError);
  EXPECT_EQ(inv.id(), "x");
  // A number in quotes is not converted; the role has to be a JSON number.
  EXPECT_THROW(inv.updateFromApi(Json::parse(R"({"targetRole": "2"})"), "openapi"), JsonFieldTypeError);
}

TEST_F(InvitationTest, SameIdIsSameInvitation) {
  // Equality looks at the id alone. a and b differ in email but compare equal, so their hashes
  // must match as well or unordered containers would hold both.
  ObservableInvitation a, b, c;
  a.setId("i");
  a.setEmail("x@y");
  b.setId("i");
  b.setEmail("z@y");
  c.setId("j");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(std::hash<ObservableInvitation>()(a), std::hash<ObservableInvitation>()(b));
}

}  // namespace
}  // namespace ulvi
