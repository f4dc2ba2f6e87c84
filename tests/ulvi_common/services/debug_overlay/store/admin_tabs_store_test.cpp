// The Logging, Syncers and Stores tabs without GTK: the Logging tab's entries over a logger of its own on a manual
// scheduler, the syncer card's time texts and status, the state colours and the translation report's lines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/services/debug_overlay/store/logging_tab_store.h"
#include "ulvi_common/services/debug_overlay/store/stores_tab_model.h"
#include "ulvi_common/services/debug_overlay/store/syncers_tab_model.h"

namespace ulvi::debug_overlay {
namespace {

using namespace std::chrono_literals;

// The countdown runs to the end of the unit the elapsed time falls in, using whole units only. 10s
// leaves 60 - 10 = 50s, 59min 59s counts as 59 minutes and leaves 1m, and 1h leaves 24 - 1 = 23h.
// From 24h on there is nothing left to count down, so the text turns to the days elapsed: 72h
// reads 3j.
TEST(SyncersTabTexts, NextSyncAndTimeAgoCountInTheUnitOfTheElapsedTime) {
  const std::vector<std::pair<std::chrono::seconds, std::string>> next{
      {10s, "Dans 50s"}, {60s, "Dans 59m"},       {59min + 59s, "Dans 1m"},
      {1h, "Dans 23h"},  {24h, "En retard (1j)"}, {72h, "En retard (3j)"},
  };
  for (const auto& [elapsed, text] : next) EXPECT_EQ(calculateNextSync(elapsed), text) << elapsed.count();
  // Only the largest unit is kept and its remainder dropped: 90s reads 1m, 2h 30min reads 2h, and
  // 49h is 49 / 24 = 2j.
  const std::vector<std::pair<std::chrono::seconds, std::string>> ago{
      {0s, "0s"}, {59s, "59s"}, {90s, "1m"}, {2h + 30min, "2h"}, {49h, "2j"}};
  for (const auto& [elapsed, text] : ago) EXPECT_EQ(formatTimeAgo(elapsed), text) << elapsed.count();
  // Sub-second remainders are cut toward zero.
  EXPECT_EQ(formatTimeAgo(59999ms), "59s");
}

TEST(SyncersTabTexts, StatusTitleAndServerKind) {
  EXPECT_EQ(syncerStatus(true, false), (SyncerStatus{"Active", Tone::success}));
  // The first flag wins: when it is true the second makes no difference. The second flag only
  // separates "Initialized" from "Unknown" when the first is false.
  EXPECT_EQ(syncerStatus(true, true), (SyncerStatus{"Active", Tone::success}));
  EXPECT_EQ(syncerStatus(false, true), (SyncerStatus{"Initialized", Tone::info}));
  EXPECT_EQ(syncerStatus(false, false), (SyncerStatus{"Unknown", Tone::muted}));
  EXPECT_EQ(syncerTitle("UlvicoreSPFleet", "http://127.0.0.1:4000"), "UlvicoreSPFleet (http://127.0.0.1:4000)");
  // A dotted type name is cut to the part after its last dot; a name without dots stays whole.
  EXPECT_EQ(syncerTitle("a.b.UlviCoreSSE", "u"), "UlviCoreSSE (u)");
  EXPECT_EQ(apiTypeText(syncer::ULVIAPIType::OpenAPI), "OpenAPI");
  EXPECT_EQ(apiTypeText(syncer::ULVIAPIType::Broker), "Broker");
}

TEST(StoresTabTexts, StateColoursTakeTheFirstMatchingRule) {
  // "inactive" holds "active": the red rule comes first.
  EXPECT_EQ(stateTone("Inactive"), Tone::error);
  // Matching ignores case, so the upper-case state takes the same rule as a lower-case one.
  EXPECT_EQ(stateTone("ACTIVE"), Tone::success);
  EXPECT_EQ(stateTone("pending_setup"), Tone::warning);
  EXPECT_EQ(stateTone("failed"), Tone::error);
  EXPECT_EQ(stateTone("maintenance"), Tone::info);
  // A state that no rule matches gets the muted tone.
  EXPECT_EQ(stateTone("whatever"), Tone::muted);
  // Every front-state icon.
  const std::vector<std::pair<FrontIcon, Tone>> icons{
      {FrontIcon::nothing, Tone::success},
      {FrontIcon::ready, Tone::success},
      {FrontIcon::offline, Tone::error},
      {FrontIcon::disabled, Tone::error},
      {FrontIcon::fall, Tone::error},
      {FrontIcon::setup, Tone::warning},
      {FrontIcon::handling, Tone::info},
      {FrontIcon::locked, Tone::info},
      {FrontIcon::walking, Tone::info},
      {FrontIcon::sitting, Tone::info},
      {FrontIcon::sleeping, Tone::info},
      {FrontIcon::bed_exit, Tone::muted},
      {FrontIcon::ltm, Tone::muted},
      {FrontIcon::nbr, Tone::muted},
      {FrontIcon::multiplePeople, Tone::muted},
      {FrontIcon::agitateInBed, Tone::muted},
      {FrontIcon::no_admission, Tone::muted},
      {FrontIcon::bedEdge, Tone::muted},
  };
  // The tone is derived from the icon's name, not from the enum value, so renaming an icon can
  // change its colour. The muted icons in the table are those whose names match no rule.
  for (const auto& [icon, tone] : icons) EXPECT_EQ(stateTone(frontIconName(icon)), tone) << frontIconName(icon);
}

TEST(StoresTabTexts, TranslationReportListsEachMissingKeyWithItsPlacesUntilReset) {
  // The loader yields no text and no translations are given, so each lookup below is recorded as
  // missing.
  KarvoLocalizationService localization(
      {}, [](std::filesystem::path) -> base::async::Task<std::optional<std::string>> { co_return std::nullopt; });
  (void)localization.get("home.missing_title", "en", SourceLocation::current("ulvi_common/home.cpp", 12));
  (void)localization.get("home.missing_title", "en", SourceLocation::current("ulvi_common/menu.cpp", 3));
  (void)localization.get("common.gone", "en", std::nullopt);
  const auto stats = localization.getMissingKeysStats();
  // The title counts distinct keys, not lookups: three lookups of two keys give 2.
  EXPECT_EQ(translationReportTitle(stats.totalMissing), "🚨 Rapport des clés manquantes (2)");
  const auto lines = translationReportLines(stats);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].key, "❌ \"home.missing_title\"");
  // Both lookups of the same key are gathered under one line, one place for each call site. The
  // key looked up without a location still gets its own line.
  ASSERT_EQ(lines[0].places.size(), 2u);
  EXPECT_EQ(lines[0].places[0].rfind("📍 ", 0), 0u);
  EXPECT_NE(lines[0].places[0].find("home.cpp"), std::string::npos);
  EXPECT_EQ(lines[1].key, "❌ \"common.gone\"");
  localization.printReportAndReset();
  EXPECT_EQ(localization.getMissingKeysStats().totalMissing, 0u);
}

// Runs a real logger on a manual scheduler, so a test decides when stream deliveries and the
// store's load take place. The scheduler is declared first because the scoped registration and the
// logger both refer to it, and members are destroyed in reverse order.
class LoggingTabStoreTest : public ::testing::Test {
 protected:
  // An entry through the logger: in its history at once, on its stream at the next turn.
  void log(const std::string& text) { logger_.alwaysError(text); }
  void settle() { scheduler_.runUntilIdle(); }

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  Logger logger_{scheduler_};
};

// Each case is a history length, a number of later lines and the expected number of rows. The
// limit is the larger of 100 and the loaded length: 98 + 5 = 103 is cut to 100, 1000 + 5 stays at
// 1000, and 0 + 3 is below the limit and stays at 3.
TEST_F(LoggingTabStoreTest, LoadedHistoryKeepsItsLengthAndAShortListGrowsToAHundred) {
  struct Case {
    std::size_t history;
    std::size_t arrivals;
    std::size_t shown;
  };
  for (const auto& c : std::vector<Case>{{1000, 5, 1000}, {100, 1, 100}, {98, 5, 100}, {0, 3, 3}}) {
    // The logger is shared by the cases, so lines of the previous case must go before this one
    // counts its own.
    logger_.clearLogHistory();
    for (std::size_t i = 0; i < c.history; ++i) log("old " + std::to_string(i));
    settle();  // nobody listened yet: these reach the tab only through the history
    LoggingTabStore store(logger_);
    std::vector<LoggingTabStore::Change> changes;
    // The listener is set before start() so that the reset caused by the load is recorded too.
    store.setOnChange([&](LoggingTabStore::Change ch) { changes.push_back(ch); });
    store.start();
    settle();
    ASSERT_EQ(store.entries().size(), c.history);
    for (std::size_t i = 0; i < c.arrivals; ++i) log("new " + std::to_string(i));
    settle();
    EXPECT_EQ(store.entries().size(), c.shown) << c.history;
    // The newest line stays at the back even when the list had to be cut.
    EXPECT_NE(store.entries().back().fullMessage.find("new " + std::to_string(c.arrivals - 1)), std::string::npos);
    // A view following the changes ends with as many rows as the store holds.
    long rows = 0;
    // Replays the changes as a view would. A reset counts as the loaded length, because the store
    // has already grown by the time of this loop. With 98 loaded, five additions and three
    // removals end at 100.
    for (auto ch : changes)
      rows = ch == LoggingTabStore::Change::reset      ? static_cast<long>(c.history)
             : ch == LoggingTabStore::Change::appended ? rows + 1
                                                       : rows - 1;
    EXPECT_EQ(rows, static_cast<long>(store.entries().size()));
  }
}

TEST_F(LoggingTabStoreTest, NewBadgesFollowTheSnapshotAndMissingFieldsReadTheirDefaults) {
  LoggingTabStore store(logger_);
  EXPECT_TRUE(store.isNew("SP"));  // nothing taken before the load
  store.start();
  settle();
  // The load takes a snapshot of the logger's known categories; only a name outside it is new from
  // then on.
  EXPECT_FALSE(store.isNew("SP"));
  EXPECT_FALSE(store.isNew("PERF"));
  EXPECT_TRUE(store.isNew("BLUETOOTH"));  // not reported by the logger

  // An entry with no fields set is handed straight to the store, bypassing the logger, to reach
  // the fallbacks for category and message.
  LogEntry bare;
  store.onNewLog(bare);
  EXPECT_EQ(logCategoryOf(store.entries().back()), "UNKNOWN");
  EXPECT_EQ(logMessageOf(store.entries().back()), "Unknown log");
  EXPECT_FALSE(store.entries().back().isError);
  EXPECT_EQ(logCategoryDescription("UNKNOWN"), "Auto-discovered category");
  EXPECT_EQ(logCategoryColor("UNKNOWN"), theme::NamedColor::darkGrey);
  // Description and colour fall back separately: a category the logger knows can still lack either
  // one.
  EXPECT_EQ(logCategoryDescription("MEMORY"), "Auto-discovered category");
  EXPECT_EQ(logCategoryColor("PERF"), theme::NamedColor::darkGrey);
  EXPECT_EQ(logCategoryColor("SSE"), theme::NamedColor::cyan);
  EXPECT_EQ(logCategoryColor("sse"), theme::NamedColor::darkGrey);  // whole name, case-sensitive
  EXPECT_EQ(logCategoryDescription("SECURITY"), "Security and encryption");
}

TEST_F(LoggingTabStoreTest, ClearEmptiesBothAndTheSwitchesSayWhatTheyDid) {
  LoggingTabStore store(logger_);
  store.start();
  // Logged after start() but before the first turn, so the line is already in the history and
  // still due on the stream. The size of 1 below shows that it is not listed twice.
  log("before");
  settle();
  ASSERT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.clear(), "Log buffer cleared");
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(logger_.logHistory().empty());
  // Clearing must not end the subscription: a later line still arrives, and it is the only one.
  log("after");
  settle();
  EXPECT_EQ(store.entries().size(), 1u);

  EXPECT_EQ(store.toggleCategory("SP", true), "SP logging enabled");
  EXPECT_EQ(store.toggleCategory("SP", false), "SP logging disabled");
  EXPECT_EQ(store.enableAll(), "All logging categories enabled");
  EXPECT_EQ(store.disableAll(), "All logging categories disabled");
}

TEST_F(LoggingTabStoreTest, NothingArrivesAfterTheTabWent) {
  auto store = std::make_unique<LoggingTabStore>(logger_);
  store->start();
  // No settle() between start() and reset(), so both the load and this line's delivery are still
  // pending when the store is destroyed.
  log("pending");
  store.reset();
  settle();  // the delivery and the load land on a store that is gone
  // Destroying the store also ends its subscription, so the logger keeps no listener for it.
  EXPECT_FALSE(logger_.logStream().hasListeners());
}

}  // namespace
}  // namespace ulvi::debug_overlay
