/*
 * Checks a per-owner history of impersonated users: its order, its limit of ten, its stored JSON
 * and how it recovers from text it cannot decode. Entries go in through record(), which saves them
 * under a key ending in the owner's name, and come back through loadFor(). The fixture keeps the
 * preferences in a temporary directory and drives each task on a manual scheduler, so a second
 * store over the same data stands in for a restart.
 */
#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/storage/preferences_file.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/support/drive.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

class ImpersonationHistoryStoreTest : public tevra::test::TempDirTest {
 protected:
  // The base SetUp() runs first because open() needs its directory. The logger is put in place
  // before any store exists, so logged() can see what the stores report.
  void SetUp() override {
    TempDirTest::SetUp();
    logger_.setCategoryStatus("USER", true);
    previousLogger_ = Logger::setInstance(&logger_);
    preferences_ = open();
  }
  // The previous logger goes back before the fixture's own is destroyed; otherwise the global
  // instance would point to a dead object for the next test.
  void TearDown() override {
    Logger::setInstance(previousLogger_);
    TempDirTest::TearDown();
  }
  // Each call builds a new helper over the same file path. Nothing held in memory by an earlier
  // helper carries over, so the new one sees only what was written to disk.
  std::shared_ptr<SharedPreferenceHelper> open() {
    auto file = std::make_shared<base::storage::PreferencesFile>(dir() / "shared_preferences.json");
    return std::make_shared<SharedPreferenceHelper>(file);
  }
  // Drives the task to its end on the fixture's scheduler and hands its result back, with
  // decltype(auto) keeping the exact return type.
  template <class T>
  decltype(auto) run(base::async::Task<T> task) {
    return tevra::test::drive(scheduler_, std::move(task));
  }
  static ImpersonationHistoryEntry entry(std::string username, std::string organization, int minute) {
    ImpersonationHistoryEntry e;
    e.username = std::move(username);
    e.organizationLabel = std::move(organization);
    e.source = "ulvicore";
    e.role = 2;
    // Microseconds counted from the Unix epoch, one minute apart per step. Minute 21 gives
    // 1,780,001,260 seconds, which is 20:47:40 on 28 May 2026, the text expected in the stored
    // JSON.
    e.impersonatedAt = wire::DateTime{(1'780'000'000LL + minute * 60LL) * 1'000'000LL, false};
    return e;
  }
  // Joins user and organization, since both together identify an entry: u5@acme and u5@beta may
  // stand side by side.
  static std::vector<std::string> names(const ImpersonationHistoryStore& store) {
    std::vector<std::string> out;
    for (const auto& e : store.entries().peek()) out.push_back(e.username + "@" + e.organizationLabel);
    return out;
  }
  // Compares whole messages, so a longer text that merely contains the expected one does not
  // count.
  bool logged(const std::string& message) const {
    for (const auto& e : logger_.logHistory())
      if (e.message == message) return true;
    return false;
  }

  // Declared before the guard that installs it, so the guard is destroyed first and never refers
  // to a dead scheduler.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  Logger logger_;
  Logger* previousLogger_ = nullptr;
  std::shared_ptr<SharedPreferenceHelper> preferences_;
};

TEST_F(ImpersonationHistoryStoreTest, KeepsTheTenNewestFirstUnderTheOwnersKeyAcrossARestart) {
  ImpersonationHistoryStore store(preferences_);
  // Eleven entries for ten places: u10 comes in and u0 drops out. The u5@beta entry below then
  // pushes out u1, leaving u2 as the oldest.
  for (int i = 0; i < 11; ++i) run(store.record("admin", entry("u" + std::to_string(i), "acme", i)));
  // The same user in another organization is another entry; in the same one it moves to the front.
  run(store.record("admin", entry("u5", "beta", 20)));
  auto again = entry("u7", "acme", 21);
  // A different source does not make a different entry. u7@acme moves to the front without a
  // duplicate, so nothing else is dropped, and the front entry must equal this newer version in
  // full.
  again.source = "openapi";
  run(store.record("admin", again));

  const std::vector<std::string> expected{"u7@acme", "u5@beta", "u10@acme", "u9@acme", "u8@acme",
                                          "u6@acme", "u5@acme", "u4@acme",  "u3@acme", "u2@acme"};
  EXPECT_EQ(names(store), expected);
  EXPECT_EQ(store.entries().peek().front(), again);

  // What is stored is the JSON array of the entries, newest first, with every key written.
  const auto stored = preferences_->getString("impersonation_history_admin");
  ASSERT_TRUE(stored.has_value());
  const auto json = base::json::parseJsonLenient(*stored);
  ASSERT_TRUE(json.is_array());
  EXPECT_EQ(json[0], (base::json::Json{{"username", "u7"},
                                       {"displayName", nullptr},
                                       {"organizationLabel", "acme"},
                                       {"organizationDisplayName", nullptr},
                                       {"source", "openapi"},
                                       {"role", 2},
                                       {"impersonatedAt", "2026-05-28T20:47:40.000"}}));

  // Reads through a fresh helper, which proves that the list reached the file and that every field
  // survives the round trip.
  ImpersonationHistoryStore restarted(open());
  run(restarted.loadFor("admin"));
  EXPECT_EQ(names(restarted), expected);
  EXPECT_EQ(restarted.entries().peek(), store.entries().peek());
}

// Recording for another owner switches the visible list, so after bob's entry ann's is gone from
// view but still stored, and loadFor() brings it back.
TEST_F(ImpersonationHistoryStoreTest, EachOwnerHasItsOwnHistory) {
  ImpersonationHistoryStore store(preferences_);
  run(store.record("ann", entry("n1", "acme", 1)));
  run(store.record("bob", entry("n2", "acme", 2)));
  EXPECT_EQ(store.currentOwner(), "bob");
  EXPECT_EQ(names(store), std::vector<std::string>{"n2@acme"});
  run(store.loadFor("ann"));
  EXPECT_EQ(names(store), std::vector<std::string>{"n1@acme"});
  // No owner: nothing is read or written.
  run(store.record("", entry("n3", "acme", 3)));
  EXPECT_EQ(names(store), std::vector<std::string>{"n1@acme"});
  EXPECT_FALSE(preferences_->getString("impersonation_history_").has_value());
}

// One bad object makes the whole history unreadable, even beside a good one: the third text holds
// a valid entry followed by one without a source, and still loads as empty. A date that does not
// parse or a role that is text has the same effect.
TEST_F(ImpersonationHistoryStoreTest, AnUnreadableHistoryReadsAsEmptyAndIsRewrittenByTheNextEntry) {
  const std::string good = base::json::dumpJson(entry("ok", "acme", 1).toJson());
  const std::vector<std::string> unreadable{
      "not json",
      R"({"username":"x"})",
      "[" + good + R"(,{"username":"nosource","organizationLabel":"acme","impersonatedAt":"2026-01-01T10:00:00.000"}])",
      R"([{"username":"x","organizationLabel":"acme","source":"ulvicore","impersonatedAt":"yesterday"}])",
      R"([{"username":"x","organizationLabel":"acme","source":"ulvicore","role":"admin","impersonatedAt":"2026-01-01T10:00:00.000"}])",
  };
  for (const auto& text : unreadable) {
    SCOPED_TRACE(text);
    // The rows share one logger, so without clearing it the message from an earlier row would
    // satisfy the check for this one.
    logger_.clearLogHistory();
    run(preferences_->setString("impersonation_history_admin", text));
    ImpersonationHistoryStore store(preferences_);
    run(store.loadFor("admin"));
    EXPECT_TRUE(store.entries().peek().empty());
    EXPECT_TRUE(logged("ImpersonationHistoryStore: failed to decode history for admin"));

    run(store.record("admin", entry("new", "acme", 2)));
    ImpersonationHistoryStore reread(preferences_);
    run(reread.loadFor("admin"));
    // Only the new entry is left. The valid "ok" entry of the third text is not rescued, because
    // recording starts from the empty list that the failed load produced.
    EXPECT_EQ(names(reread), std::vector<std::string>{"new@acme"});
  }

  // Elements that are not objects are skipped; a missing role reads as none.
  run(preferences_->setString(
      "impersonation_history_admin",
      R"([1,"x",{"username":"a","organizationLabel":"acme","source":"openapi","impersonatedAt":"2026-01-01T10:00:00.000"}])"));
  // Unlike a malformed object, the number 1 and the text "x" do not spoil the array; the one
  // complete object after them is kept.
  ImpersonationHistoryStore store(preferences_);
  run(store.loadFor("admin"));
  ASSERT_EQ(names(store), std::vector<std::string>{"a@acme"});
  EXPECT_FALSE(store.entries().peek()[0].role.has_value());
}

}  // namespace
}  // namespace ulvi
