#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "base/i18n/local_time.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tests/support/colliding_ids.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "ulvi_common/domain/store/alert/interfaces/alert_syncers_interface.h"
#include "ulvi_common/utils/flat_positions.h"

namespace ulvi::test {
namespace {

using namespace std::chrono;
using Strings = std::vector<std::string>;

system_clock::time_point at(int day, int hour, int minute = 0) {
  return sys_days{year{2026} / March / day} + hours(hour) + minutes(minute);
}

struct AlertStoreTest : ::testing::Test {
  AlertWorld w;
  void SetUp() override { w.careWithWing(); }
};

TEST_F(AlertStoreTest, OpenApiThenCoreRecordOfOneEventIsHeldOnceAsTheCoreRecordWithTheOpenApiVideoFlags) {
  auto open = AlertWorld::alert({.api = ApiType::openAPI, .id = "o1", .at = at(10, 9)});
  open->setHasVideo(true);
  open->setVideoAvailable(true);
  open->setStatus("Validated");
  auto core = AlertWorld::alert({.api = ApiType::ulvicore, .id = "c1", .at = at(10, 9)});
  core->setStatus("Unknown");
  w.alerts->updateAlertsFromSP({open});
  w.alerts->updateAlertsFromSP({core});
  ASSERT_EQ(w.alertIds(), Strings{"c1"});
  EXPECT_TRUE(core->hasVideo());
  EXPECT_TRUE(core->videoAvailable());
  EXPECT_EQ(core->status(), "Validated");

  // The open API record reported again lends its flags to the held core record, which stays.
  auto again = AlertWorld::alert({.api = ApiType::openAPI, .id = "o1", .at = at(10, 9)});
  again->setHasVideo(false);
  w.alerts->updateAlertsFromSP({again});
  ASSERT_EQ(w.alertIds(), Strings{"c1"});
  EXPECT_FALSE(core->hasVideo());
}

// Which pairs of records with one type and millisecond are one event.
TEST_F(AlertStoreTest, TheEventKeyMergesOnlyTheSameEventOfTheTwoGenerations) {
  struct Case {
    const char* name;
    A held, incoming;
    Strings expected;
  };
  const auto t = at(10, 9);
  const std::vector<Case> cases = {
      {"same kind, other id: two alerts",
       {.api = ApiType::ulvicore, .id = "c1", .at = t},
       {.api = ApiType::ulvicore, .id = "c2", .at = t},
       {"c1", "c2"}},
      {"two open API alerts, other ids",
       {.api = ApiType::openAPI, .id = "o1", .at = t},
       {.api = ApiType::openAPI, .id = "o2", .at = t},
       {"o1", "o2"}},
      {"other room", {.api = ApiType::openAPI, .id = "o1", .at = t}, {.id = "c1", .at = t, .room = "r2"}, {"o1", "c1"}},
      {"other organization",
       {.api = ApiType::openAPI, .id = "o1", .at = t},
       {.id = "c1", .at = t, .org = "home"},
       {"o1", "c1"}},
      {"room missing on one side",
       {.api = ApiType::openAPI, .id = "o1", .at = t, .room = std::nullopt},
       {.id = "c1", .at = t},
       {"c1"}},
      {"other type",
       {.api = ApiType::openAPI, .id = "o1", .at = t},
       {.id = "c1", .type = AlertType::bedExit, .at = t},
       {"o1", "c1"}},
      {"same id, any kinds",
       {.api = ApiType::ulvicore, .id = "x", .at = t},
       {.api = ApiType::openAPI, .id = "x", .at = t + seconds(1)},
       {"x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.alerts->deleteAll();
    w.alerts->updateAlertsFromSP({AlertWorld::alert(c.held)});
    w.alerts->updateAlertsFromSP({AlertWorld::alert(c.incoming)});
    auto got = w.alertIds();
    std::sort(got.begin(), got.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

TEST_F(AlertStoreTest, AChildOfAHeldGroupIsNotAddedAgainAndAReplacedLeaderKeepsItsGroup) {
  auto child = AlertWorld::alert({.id = "child", .at = at(10, 8)});
  auto leader = AlertWorld::alert({.id = "lead", .at = at(10, 8, 30)});
  leader->setChildren(AlertList{child});
  leader->setFallId("fall-1");
  w.alerts->updateAlertsFromSP({leader});

  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "child", .at = at(10, 8)}),
                                // The open API's report of the child's event.
                                AlertWorld::alert({.api = ApiType::openAPI, .id = "o-child", .at = at(10, 8)})});
  EXPECT_EQ(w.alertIds(), Strings{"lead"});

  auto update = AlertWorld::alert({.id = "lead", .at = at(10, 8, 30)});
  update->setStatus("Validated");
  w.alerts->updateAlertsFromSP({update});
  ASSERT_EQ(w.alerts->alerts().peek().front(), update);
  ASSERT_TRUE(update->children());
  EXPECT_EQ(update->children()->front(), child);
  EXPECT_EQ(update->fallId(), "fall-1");
}

// A recent sync reports alerts already held, most of them unchanged: those stay the held objects, so that the list
// (and the events list's rows over it) hears of a change only where there is one.
TEST_F(AlertStoreTest, AlertsReportedAgainUnchangedStayAndOnlyAChangeOrANewAlertIsHeardOf) {
  auto child = AlertWorld::alert({.id = "c0", .at = at(10, 7)});
  auto makeHeld = [&] {
    AlertList list{AlertWorld::alert({.id = "a1", .at = at(10, 9)}), AlertWorld::alert({.id = "a2", .at = at(10, 8)})};
    list[1]->setChildren(AlertList{child});
    return list;
  };
  struct Case {
    const char* name;
    std::function<AlertList()> batch;  // made of a fresh copy of the held records
    Strings replaced;                  // whose held object gives way
    Strings ids;
  };
  const std::vector<Case> cases = {
      {"the same records", [&] { return makeHeld(); }, {}, {"a1", "a2"}},
      {"a leader without its children, as a regrouping sends it",
       [&] {
         auto b = makeHeld();
         b[1]->setChildren(std::nullopt);
         return b;
       },
       {},
       {"a1", "a2"}},
      {"one status changed",
       [&] {
         auto b = makeHeld();
         b[0]->setStatus("Validated");
         return b;
       },
       {"a1"},
       {"a1", "a2"}},
      {"a child that differs",
       [&] {
         auto b = makeHeld();
         auto other = AlertWorld::alert({.id = "c0", .at = at(10, 7)});
         other->setHandledBy("nurse");
         b[1]->setChildren(AlertList{other});
         return b;
       },
       {"a2"},
       {"a1", "a2"}},
      {"a new alert beside them",
       [&] {
         auto b = makeHeld();
         b.insert(b.begin(), AlertWorld::alert({.id = "a0", .at = at(10, 10)}));
         return b;
       },
       {},
       {"a0", "a1", "a2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.alerts->clearAlerts();
    w.settle();
    w.alerts->updateAlertsFromSP(makeHeld());
    const auto before = w.alerts->alerts().toVector();
    int heard = 0;
    auto watch = base::rx::reaction([&] { return w.alerts->alerts().toVector(); }, [&](const AlertList&) { ++heard; });
    w.alerts->updateAlertsFromSP(c.batch());
    EXPECT_EQ(w.alertIds(), c.ids);
    EXPECT_EQ(heard, c.replaced.empty() && c.ids.size() == before.size() ? 0 : 1);
    for (const auto& held : before) {
      const auto& now = w.alerts->alerts().peek();
      const bool stays = std::find(now.begin(), now.end(), held) != now.end();
      const bool replaced = std::find(c.replaced.begin(), c.replaced.end(), held->id()) != c.replaced.end();
      EXPECT_EQ(stays, !replaced) << held->id();
    }
  }
}

// The merge's indices are tables of key hashes: each hit must be confirmed, each id name one position, and each
// event pick its latest filed record, also when every key's hash collides.
TEST_F(AlertStoreTest, TheMergesIndicesHoldDuplicateIdsReKeyedAlertsAndCollidingHashesAsMapsWould) {
  const auto t = at(10, 9);
  auto open = [](std::string id, system_clock::time_point when, std::string room = "r1") {
    return A{.api = ApiType::openAPI, .id = std::move(id), .at = when, .room = std::move(room)};
  };
  auto core = [](std::string id, system_clock::time_point when, std::string room = "r1") {
    return A{.id = std::move(id), .at = when, .room = std::move(room)};
  };
  struct Case {
    const char* name;
    std::vector<A> held;  // written as it is, duplicates included
    std::vector<A> batch;
    Strings expected;  // "<id>/<room>", sorted
  };
  const std::vector<Case> cases = {
      {"a held id twice: the later one is replaced",
       {core("x", t - minutes(2)), core("x", t - minutes(1), "r2")},
       {core("x", t)},
       {"x/r1", "x/r1"}},
      {"an id moved to another millisecond meets that event, no longer its former one",
       {core("c1", t - minutes(1))},
       {core("c1", t), open("o1", t), open("o2", t - minutes(1))},
       {"c1/r1", "o2/r1"}},
      {"two held records of one event: the latest filed meets the next, re-filing included",
       {open("o1", t), open("o2", t)},
       {open("o1", t), core("c1", t)},
       {"c1/r1", "o2/r1"}},
      {"other ids and events stay apart",
       {core("a", t)},
       {core("b", t - minutes(1)), core("c", t, "r2")},
       {"a/r1", "b/r1", "c/r2"}},
      {"a held group's child, by id or by event, is not added; another room's event is",
       {},
       {core("child", t), open("o-child", t - minutes(1)), core("next", t - minutes(1), "r2")},
       {"lead/r1", "next/r2"}},
  };
  auto collide = [](std::uint64_t) -> std::uint64_t { return 42; };
  for (auto hashed : {static_cast<std::uint64_t (*)(std::uint64_t)>(nullptr), +collide}) {
    AlertStoreServices s{.filters = w.filters, .fleet = w.fleet, .locator = &w.locator, .scheduler = &w.scheduler};
    s.mergeKeyHash = hashed;
    AlertStore store(std::move(s));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (hashed ? ", colliding hashes" : ""));
      AlertList held;
      for (const auto& a : c.held) held.push_back(AlertWorld::alert(a));
      if (c.held.empty()) {
        auto leader = AlertWorld::alert(core("lead", t + minutes(1)));
        leader->setChildren(
            AlertList{AlertWorld::alert(core("child", t)), AlertWorld::alert(core("c2", t - minutes(1)))});
        held.push_back(leader);
      }
      base::rx::action("test.hold", [&] { store.alerts().replaceAll(held); });
      AlertList batch;
      for (const auto& a : c.batch) batch.push_back(AlertWorld::alert(a));
      store.updateAlertsFromSP(batch);
      Strings got;
      for (const auto& a : store.alerts().peek()) got.push_back(a->id() + "/" + a->room().value_or(""));
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, c.expected);
    }
  }
}

TEST_F(AlertStoreTest, TheListIsNewestFirstAfterEveryMerge) {
  w.alerts->updateAlertsFromSP(
      {AlertWorld::alert({.id = "b", .at = at(10, 8)}), AlertWorld::alert({.id = "d", .at = at(10, 10)})});
  w.alerts->updateAlertsFromSP(
      {AlertWorld::alert({.id = "a", .at = at(10, 7)}), AlertWorld::alert({.id = "c", .at = at(10, 9)})});
  EXPECT_EQ(w.alertIds(), (Strings{"d", "c", "b", "a"}));
  EXPECT_EQ(w.ids(w.alerts->filteredAlerts()), (Strings{"d", "c", "b", "a"}));
}

TEST_F(AlertStoreTest, FilteredAlertsNeedAnOrganizationMatchAndASelectedRoom) {
  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "mine", .at = at(10, 9)}),
                                AlertWorld::alert({.id = "theirs", .at = at(10, 9, 1), .org = "home"}),
                                AlertWorld::alert({.id = "elsewhere", .at = at(10, 9, 2), .roomset = "Other"})});
  EXPECT_EQ(w.ids(w.alerts->filteredAlerts()), Strings{"mine"});
  w.filters->selectNoRooms();
  EXPECT_TRUE(w.alerts->filteredAlerts().empty());
  EXPECT_EQ(w.alerts->alerts().size(), 3u);
}

TEST_F(AlertStoreTest, TheDefaultDateRangeFollowsTheClockAndAChosenOneKeepsItsEnd) {
  w.clock.advance(hours(1));
  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "later", .at = w.clock.now()})});
  EXPECT_EQ(w.ids(w.alerts->filteredAlerts()), Strings{"later"});

  const auto chosenEnd = w.clock.now();
  w.filters->setDateRange(DateRange{chosenEnd - hours(24), chosenEnd});
  w.clock.advance(hours(1));
  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "after", .at = w.clock.now()})});
  EXPECT_EQ(w.ids(w.alerts->filteredAlerts()), Strings{"later"});

  // The organization switch puts the default back, following the clock again.
  w.filters->clearFilters();
  EXPECT_EQ(w.ids(w.alerts->filteredAlerts()), (Strings{"after", "later"}));
}

TEST(AlertStoreBuckets, BucketsAreHalfOpenAndCoverEveryDateAcrossADaylightSavingChange) {
  const std::string zone = "Europe/Brussels";
  AlertWorld w(zone);
  w.careWithWing();
  // Monday 30 March 2026, the day after the clocks went forward: yesterday had 23 hours.
  w.clock.set(base::i18n::fromLocal(2026, 3, 30, 10, 0, 0, zone));
  w.filters->setDateRange(DateRange{w.clock.now() - hours(24 * 400), w.clock.now() + hours(24 * 30)});
  const auto today = base::i18n::fromLocal(2026, 3, 30, 0, 0, 0, zone);
  const auto yesterday = base::i18n::fromLocal(2026, 3, 29, 0, 0, 0, zone);
  const auto start7 = base::i18n::fromLocal(2026, 3, 23, 0, 0, 0, zone);
  const auto start30 = base::i18n::fromLocal(2026, 2, 28, 0, 0, 0, zone);
  ASSERT_EQ(today - yesterday, hours(23));

  struct Case {
    const char* id;
    system_clock::time_point t;
  };
  const std::vector<Case> cases = {
      {"tomorrow", today + hours(30)},         {"today", today},
      {"y-late", today - microseconds(1)},     {"yesterday", yesterday},
      {"7-late", yesterday - microseconds(1)}, {"7", start7},
      {"30-late", start7 - microseconds(1)},   {"30", start30},
      {"old", start30 - microseconds(1)},
  };
  AlertStore::Alerts batch;
  for (const auto& c : cases) batch.push_back(AlertWorld::alert({.id = c.id, .at = c.t}));
  w.alerts->updateAlertsFromSP(batch);

  EXPECT_EQ(w.ids(w.alerts->todayEvents()), (Strings{"tomorrow", "today"}));
  EXPECT_EQ(w.ids(w.alerts->yesterdayEvents()), (Strings{"y-late", "yesterday"}));
  EXPECT_EQ(w.ids(w.alerts->last7DaysEvents()), (Strings{"7-late", "7"}));
  EXPECT_EQ(w.ids(w.alerts->last30DaysEvents()), (Strings{"30-late", "30"}));
  EXPECT_EQ(w.ids(w.alerts->olderEvents()), Strings{"old"});
}

// Wall-clock time that moves with the manual scheduler, and that the test can set back or forward.
struct MovingClock final : base::sys::Clock {
  MovingClock(base::async::ManualScheduler& s, system_clock::time_point at)
      : scheduler(s), start(s.now()), origin(at) {}
  system_clock::time_point now() const override {
    return origin + offset + duration_cast<system_clock::duration>(scheduler.now() - start);
  }
  base::async::ManualScheduler& scheduler;
  base::async::TimePoint start;
  system_clock::time_point origin;
  system_clock::duration offset{0};
};

TEST(AlertStoreBuckets, AQuietListRollsOverAtEachLocalMidnightAlsoAfterTheClockIsSetBackOrForward) {
  const std::string zone = "Europe/Brussels";
  AlertWorld w(zone);
  w.careWithWing();
  MovingClock clock(w.scheduler, base::i18n::fromLocal(2026, 3, 10, 22, 0, 0, zone));
  base::sys::ScopedClock scopedClock(clock);
  // A store made on this clock: its rollover is armed from it.
  AlertStoreServices services;
  services.filters = w.filters;
  services.fleet = w.fleet;
  services.locator = &w.locator;
  services.scheduler = &w.scheduler;
  services.timeZone = zone;
  AlertStore store(std::move(services));
  auto local = [&](int day, int hour) { return base::i18n::fromLocal(2026, 3, day, hour, 0, 0, zone); };
  auto until = [&](system_clock::time_point wall) {
    w.scheduler.advance(duration_cast<milliseconds>(wall - clock.now()));
  };
  auto buckets = [&] {
    return std::vector<Strings>{w.ids(store.todayEvents()), w.ids(store.yesterdayEvents()),
                                w.ids(store.last7DaysEvents())};
  };
  store.updateAlertsFromSP({AlertWorld::alert({.id = "a", .at = local(10, 21)})});
  ASSERT_EQ(buckets(), (std::vector<Strings>{{"a"}, {}, {}}));

  until(local(11, 0) - milliseconds(1));
  EXPECT_EQ(buckets(), (std::vector<Strings>{{"a"}, {}, {}}));
  w.scheduler.advance(milliseconds(1));
  EXPECT_EQ(buckets(), (std::vector<Strings>{{}, {"a"}, {}})) << "nothing changed but the day";

  // Set back two hours in the evening: the next rollover is at the clock's midnight, not 24 h after the last.
  until(local(11, 18));
  clock.offset -= hours(2);
  store.updateAlertsFromSP({AlertWorld::alert({.id = "b", .at = local(11, 15)})});
  until(local(12, 0) - milliseconds(1));
  EXPECT_EQ(buckets(), (std::vector<Strings>{{"b"}, {"a"}, {}}));
  w.scheduler.advance(milliseconds(1));
  EXPECT_EQ(buckets(), (std::vector<Strings>{{}, {"b"}, {"a"}}));

  // Set forward past midnight (a first time synchronisation): the buckets follow within the recheck period.
  until(local(12, 20));
  clock.offset += hours(5);
  w.scheduler.advance(AlertStore::kBucketRecheck);
  EXPECT_EQ(buckets(), (std::vector<Strings>{{}, {}, {"b", "a"}}));
}

// A full fetch larger than a slice, taken over several loop turns, ends as the same list as one merge of it,
// whatever happens between the turns; until then a reader sees the held list as it was.
TEST_F(AlertStoreTest, AFetchTakenOverLoopTurnsEndsAsOneMergeOfItAndShowsNothingHalfTaken) {
  const std::size_t n = AlertStore::kTakeSlice * 2 + 500;
  // The held list: a group leader, an open API record and a core record the fetch reports again.
  auto held = [] {
    auto leader = AlertWorld::alert({.id = "lead", .at = at(10, 11)});
    leader->setChildren(AlertList{AlertWorld::alert({.id = "child", .at = at(10, 10, 59)})});
    return AlertList{leader, AlertWorld::alert({.api = ApiType::openAPI, .id = "o1", .at = at(10, 10, 30)}),
                     AlertWorld::alert({.id = "c-old", .at = at(9, 10)})};
  };
  // The fetch, newest first: an alert dated ahead of the clock (outside the date range until the clock passes it),
  // the open API record's core twin, the held core record again, the group's child, and new alerts over two rooms.
  auto fetch = [&] {
    AlertList f;
    f.push_back(AlertWorld::alert({.id = "ahead", .at = at(10, 12) + seconds(30)}));
    f.push_back(AlertWorld::alert({.id = "child", .at = at(10, 10, 59)}));
    f.push_back(AlertWorld::alert({.id = "c1", .at = at(10, 10, 30)}));
    for (std::size_t i = 0; i < n; ++i)
      f.push_back(AlertWorld::alert({.id = "f" + std::to_string(i),
                                     .at = at(10, 10) - seconds(static_cast<int>(i)),
                                     .room = i % 2 ? "r1" : "r2"}));
    f.push_back(AlertWorld::alert({.id = "c-old", .at = at(9, 10)}));
    return f;
  };
  // The take's turns at this size: 1 starting, 3 merging, 1 letting the indices go, 3 working out the filtered
  // view, then the write.
  struct Case {
    const char* name;
    // Run after this turn of the take, with the fetch's records.
    int afterTurn;
    std::function<void(AlertWorld&, AlertList&)> meanwhile;
    // The filtered view's changes seen: what happened meanwhile (where it shows), then the whole fetch.
    std::size_t viewChanges;
    // Run on each world before anything is held.
    std::function<void(AlertWorld&)> setUp = [](AlertWorld&) {};
  };
  auto recent = [](AlertWorld& w, AlertList&) {
    w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "recent", .at = at(10, 12)})});
  };
  const std::vector<Case> cases = {
      {"nothing", 1, [](AlertWorld&, AlertList&) {}, 1},
      {"a recent sync merges an alert while merging", 2, recent, 2},
      {"a recent sync merges an alert while the view is worked out", 6, recent, 2},
      // The held alerts are all in r1: the view keeps its size until the fetch is in.
      {"a room filtered out while the view is worked out", 6,
       [](AlertWorld& w, AlertList&) { w.filters->toggleRoom("r2"); }, 1},
      {"a fetched alert hidden while the view is worked out", 7,
       [](AlertWorld&, AlertList& f) { f[7]->setStatus("HIDDEN"); }, 1},
      // The date range follows the clock: its end moves on between the view's turns and the write.
      {"the clock moves on while the view is worked out", 7,
       [](AlertWorld& w, AlertList&) { w.clock.set(at(10, 12) + seconds(10)); }, 1},
      {"the clock passes a fetched alert while the view is worked out", 7,
       [](AlertWorld& w, AlertList&) { w.clock.set(at(10, 12, 1)); }, 1},
      // The day buckets split over the take's turns no longer hold (no date range: the view's filters stay).
      {"the day turns while the view is worked out", 7, [](AlertWorld& w, AlertList&) { w.clock.set(at(11, 0, 30)); },
       1, [](AlertWorld& w) { w.filters->setDateRange(std::optional<DateRange>()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference: the same records merged in one action.
    AlertWorld one;
    one.careWithWing();
    c.setUp(one);
    one.alerts->updateAlertsFromSP(held());
    auto reference = fetch();
    c.meanwhile(one, reference);
    one.alerts->updateAlertsFromSP(reference);

    AlertWorld sliced;
    sliced.careWithWing();
    c.setUp(sliced);
    sliced.alerts->updateAlertsFromSP(held());
    const auto before = sliced.alertIds();
    std::vector<std::size_t> seen;
    auto watch = base::rx::reaction([&] { return sliced.alerts->filteredAlerts().size(); },
                                    [&](std::size_t size) { seen.push_back(size); });
    auto fetched = fetch();
    auto taking = sliced.alerts->takeFetchedAlerts(fetched);
    EXPECT_FALSE(taking.isReady()) << "a fetch larger than a slice waits for the loop";
    EXPECT_EQ(sliced.alertIds(), before);
    // Posted after the take's first turn, each post runs between two of its turns.
    int turns = 0;
    base::async::TimerHandle between;
    std::function<void()> afterEachTurn = [&] {
      if (++turns < c.afterTurn) {
        between = sliced.scheduler.post(afterEachTurn);
        return;
      }
      EXPECT_EQ(sliced.alertIds(), before);
      c.meanwhile(sliced, fetched);
    };
    between = sliced.scheduler.post(afterEachTurn);
    sliced.settle();
    ASSERT_TRUE(taking.isReady());
    EXPECT_TRUE(taking.get());
    EXPECT_EQ(sliced.alertIds(), one.alertIds());
    EXPECT_EQ(sliced.ids(sliced.alerts->filteredAlerts()), one.ids(one.alerts->filteredAlerts()));
    EXPECT_EQ(sliced.ids(sliced.alerts->olderEvents()), one.ids(one.alerts->olderEvents()));
    EXPECT_EQ(sliced.ids(sliced.alerts->yesterdayEvents()), one.ids(one.alerts->yesterdayEvents()));
    // No step between the held list and the whole fetch.
    EXPECT_EQ(seen.size(), c.viewChanges);
    const auto& core = sliced.alerts->alerts().peek();
    const auto twin = std::find_if(core.begin(), core.end(), [](const auto& a) { return a->id() == "c1"; });
    ASSERT_NE(twin, core.end());
    EXPECT_EQ((*twin)->apiType(), ApiType::ulvicore);
  }
}

// The filter synchronisation after a take reads the places of its alerts worked out over the take's turns, and only
// while the list and every alert are as they were.
TEST_F(AlertStoreTest, TheFilterSynchronisationAfterATakeOffersTheRoomsAndUnitsAFullOneWould) {
  auto fetch = [] {
    AlertList f;
    for (std::size_t i = 0; i <= AlertStore::kTakeSlice; ++i)
      f.push_back(AlertWorld::alert({.id = "f" + std::to_string(i),
                                     .at = at(10, 10) - seconds(static_cast<int>(i)),
                                     .roomset = i % 3 ? "Wing" : "Annex",
                                     .room = "x" + std::to_string(i % 5)}));
    return f;
  };
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "an alert moved to another room before the synchronisation" : "nothing changed");
    auto offered = [&](bool sliced) {
      AlertWorld world;
      world.careWithWing();
      auto fetched = fetch();
      if (sliced) {
        auto taking = world.alerts->takeFetchedAlerts(fetched);
        world.settle();
        EXPECT_TRUE(taking.isReady() && taking.get());
      } else {
        world.alerts->updateAlertsFromSP(fetched);
      }
      if (moved) fetched[7]->setRoom("moved");
      world.scheduler.advance(AlertStore::kFilterSyncDelay);
      EXPECT_FALSE(world.alerts->filterSyncPending());
      Strings roomLabels;
      for (const auto& id : world.filters->availableRooms().values())
        roomLabels.push_back(world.filters->roomLabel(id));
      return std::vector<Strings>{world.filters->availableRoomsets().values(), roomLabels,
                                  world.filters->selectedRooms().values()};
    };
    const auto full = offered(false);
    EXPECT_EQ(offered(true), full);
    const auto& rooms = full[1];
    EXPECT_EQ(std::count(rooms.begin(), rooms.end(), "moved"), moved ? 1 : 0);
    EXPECT_EQ(std::count(rooms.begin(), rooms.end(), "x4"), 1);
  }
}

TEST_F(AlertStoreTest, AFetchTakenOverLoopTurnsIsDroppedWhenNoLongerWanted) {
  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "held", .at = at(10, 9)})});
  AlertList fetched;
  for (std::size_t i = 0; i <= AlertStore::kTakeSlice; ++i)
    fetched.push_back(
        AlertWorld::alert({.id = "f" + std::to_string(i), .at = at(10, 8) - seconds(static_cast<int>(i))}));
  bool wanted = true;
  auto taking = w.alerts->takeFetchedAlerts(fetched, [&] { return wanted; });
  wanted = false;  // the organization was switched
  w.settle();
  ASSERT_TRUE(taking.isReady());
  EXPECT_FALSE(taking.get());
  EXPECT_EQ(w.alertIds(), Strings{"held"});
  // A small fetch is taken at once.
  auto small = w.alerts->takeFetchedAlerts({AlertWorld::alert({.id = "new", .at = at(10, 10)})});
  ASSERT_TRUE(small.isReady());
  EXPECT_TRUE(small.get());
  EXPECT_EQ(w.alertIds(), (Strings{"new", "held"}));
}

// A record taken in charge, ended or hidden while a full fetch runs reaches the store before the fetch's copy of
// it, which is older: the store keeps the newer record, whenever the change came (before the take began, while it
// merges, while its view is worked out) and however (in place, as the stream and a curation do, or as a recent
// sync's record). A small fetch, merged at once, keeps it too; an alert nobody changed takes the fetch's copy.
TEST_F(AlertStoreTest, AnAlertChangedWhileAFetchRanKeepsItsNewerRecordWhenTheFetchLands) {
  const auto t = at(10, 11);
  auto fetch = [&](std::size_t size) {
    AlertList f{AlertWorld::alert({.id = "x", .at = t}), AlertWorld::alert({.id = "y", .at = t - minutes(1)})};
    f[1]->setStatus("TD");
    for (std::size_t i = 0; f.size() < size; ++i)
      f.push_back(AlertWorld::alert({.id = "f" + std::to_string(i), .at = t - minutes(2) - seconds(int(i))}));
    return f;
  };
  struct Change {
    const char* name;
    std::function<void(AlertWorld&, ObservableAlert& held)> apply;
    std::function<void(const ObservableAlert& kept)> check;
  };
  const std::vector<Change> changes = {
      {"the stream's status", [](AlertWorld&, ObservableAlert& x) { x.setStatus("Handled"); },
       [](const ObservableAlert& x) { EXPECT_EQ(x.status(), "Handled"); }},
      {"a recent sync's record with a handler",
       [&](AlertWorld& world, ObservableAlert&) {
         auto handled = AlertWorld::alert({.id = "x", .at = t});
         handled->setHandledBy("nurse");
         handled->setStatus("Handled");
         world.alerts->updateAlertsFromSP({handled});
       },
       [](const ObservableAlert& x) {
         EXPECT_EQ(x.handledBy(), "nurse");
         EXPECT_EQ(x.status(), "Handled");
       }},
      {"a hiding",
       [&](AlertWorld&, ObservableAlert& x) {
         x.setClientHiddenAt(wire::DateTime{1, true});
       },
       [](const ObservableAlert& x) { EXPECT_TRUE(x.isClientHidden()); }},
  };
  // The take's turns at this size: 1 starting, 3 merging, 1 settling, 3 working out the view, then the write.
  const std::vector<std::pair<const char*, int>> whens = {
      {"before the take", 0}, {"while it merges", 2}, {"while its view is worked out", 6}, {"a small fetch", -1}};
  for (const auto& change : changes)
    for (const auto& when : whens) {
      const int afterTurn = when.second;
      SCOPED_TRACE(std::string(change.name) + ", " + when.first);
      AlertWorld world;
      world.careWithWing();
      auto held = AlertWorld::alert({.id = "x", .at = t});
      held->setStatus("UN");
      world.alerts->updateAlertsFromSP({held, AlertWorld::alert({.id = "y", .at = t - minutes(1)})});
      const std::uint64_t since = ObservableAlert::revisionNow();  // the fetch begins
      const auto fetched = fetch(afterTurn < 0 ? 3 : AlertStore::kTakeSlice * 2 + 500);
      if (afterTurn <= 0) change.apply(world, *held);
      auto taking = world.alerts->takeFetchedAlerts(fetched, {}, since);
      int turns = 0;
      base::async::TimerHandle between;
      std::function<void()> afterEachTurn = [&] {
        if (++turns < afterTurn) {
          between = world.scheduler.post(afterEachTurn);
          return;
        }
        change.apply(world, *held);
      };
      if (afterTurn > 0) between = world.scheduler.post(afterEachTurn);
      world.settle();
      ASSERT_TRUE(taking.isReady() && taking.get());
      const auto& list = world.alerts->alerts().peek();
      EXPECT_EQ(list.size(), fetched.size());
      auto kept = [&](const std::string& id) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a->id() == id; });
        return it == list.end() ? nullptr : *it;
      };
      ASSERT_TRUE(kept("x"));
      EXPECT_NE(kept("x"), fetched[0]);
      change.check(*kept("x"));
      EXPECT_EQ(kept("y"), fetched[1]);
    }
}

// With a write to the store between every two of the take's turns (a burst of falls on a first load), the take
// still lands within its turns, with every write in it.
TEST_F(AlertStoreTest, ATakeUnderAWriteEveryTurnLandsWithTheWritesInIt) {
  const std::size_t n = AlertStore::kTakeSlice * 3;
  auto first = AlertWorld::alert({.id = "f0", .at = at(10, 9)});
  w.alerts->updateAlertsFromSP({first, AlertWorld::alert({.id = "f1", .at = at(10, 9) - seconds(1)}),
                                AlertWorld::alert({.id = "gone", .at = at(9, 9)})});
  AlertList fetched;
  for (std::size_t i = 0; i < n; ++i)
    fetched.push_back(AlertWorld::alert({.id = "f" + std::to_string(i), .at = at(10, 9) - seconds(int(i))}));
  auto taking = w.alerts->takeFetchedAlerts(fetched);
  int writes = 0;
  base::async::TimerHandle writer;
  std::function<void()> write = [&] {
    if (taking.isReady() || writes == 100) return;
    ++writes;
    w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "w" + std::to_string(writes), .at = at(10, 12)})});
    first->setStatus("status " + std::to_string(writes));  // the stream, in place
    if (writes == 2) {  // a recent sync's newer record of a held alert the fetch has too
      auto handled = AlertWorld::alert({.id = "f1", .at = at(10, 9) - seconds(1)});
      handled->setHandledBy("nurse");
      w.alerts->updateAlertsFromSP({handled});
    }
    if (writes == 5) w.alerts->clearAlertsForOrganization("elsewhere");
    if (writes == 6)
      base::rx::action("test.drop", [&] { w.alerts->alerts().removeWhere([](auto& a) { return a->id() == "gone"; }); });
    writer = w.scheduler.post(write);
  };
  writer = w.scheduler.post(write);
  w.settle();
  ASSERT_TRUE(taking.isReady());
  EXPECT_TRUE(taking.get());
  // 1 starting, 3 merging, 1 settling, 3 working out the view, the write, then the caller's turn.
  EXPECT_LE(writes, 10);
  const auto ids = w.alertIds();
  EXPECT_EQ(ids.size(), n + static_cast<std::size_t>(writes));
  for (int i = 1; i <= writes; ++i) EXPECT_EQ(std::count(ids.begin(), ids.end(), "w" + std::to_string(i)), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "gone"), 0);
  // The held record changed in place at every turn wins over the fetch's copy.
  EXPECT_EQ(std::count(w.alerts->alerts().peek().begin(), w.alerts->alerts().peek().end(), first), 1);
  EXPECT_EQ(first->status(), "status " + std::to_string(writes));
  const auto& list = w.alerts->alerts().peek();
  const auto f1 = std::find_if(list.begin(), list.end(), [](const auto& a) { return a->id() == "f1"; });
  ASSERT_NE(f1, list.end());
  EXPECT_EQ((*f1)->handledBy(), "nurse");
}

// Keys a server chooses cannot make a merge walk them all: ids that share one std::hash value (a fixed-seed hash a
// server can invert) and rows without a readable date (once all filed under the epoch's event) merge in a number
// of table probes proportional to their count, and every distinct id is kept. The seed is fixed: the count is
// the same at every run.
TEST_F(AlertStoreTest, CollidingIdsAndUndatedRowsMergeInLinearProbesAndAreAllKept) {
  setKeyHashSeed(7);
  constexpr std::size_t kIds = 2'000;
  const auto ids = idsCollidingUnderStdHash(kIds);
  for (const auto& id : ids) ASSERT_EQ(std::hash<std::string_view>{}(id), std::hash<std::string_view>{}(ids[0]));
  auto rows = [&](bool again) {
    AlertList out;
    for (std::size_t i = 0; i < kIds; ++i)
      out.push_back(AlertWorld::alert({.id = ids[i], .at = at(10, 9) - seconds(int(i) + (again ? 1 : 0))}));
    for (std::size_t i = 0; i < kIds; ++i)
      out.push_back(std::make_shared<ObservableAlert>(AlertInit{.apiType = i % 2 ? ApiType::ulvicore : ApiType::openAPI,
                                                                .date = wire::DateTime{0, false},
                                                                .id = "undated-" + std::to_string(again ? i / 2 : i),
                                                                .organizationLabel = "care",
                                                                .room = "r1",
                                                                .roomset = "Wing",
                                                                .type = AlertType::fall,
                                                                .undated = true}));
    return out;
  };
  const auto before = FlatPositions::probes();
  w.alerts->updateAlertsFromSP(rows(false));
  w.alerts->updateAlertsFromSP(rows(true));  // the same page again
  const auto probes = FlatPositions::probes() - before;
  EXPECT_EQ(w.alerts->alerts().peek().size(), 2 * kIds);
  // Under one hash for all, each lookup walks every id filed before it: millions.
  EXPECT_LT(probes, 40 * kIds);
}

TEST_F(AlertStoreTest, RoomAlertsFollowLaterMergesOnlyOnceTaken) {
  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "a", .at = at(10, 9)})});
  w.alerts->getRoomAlerts();
  EXPECT_EQ(w.ids(w.alerts->roomAlerts().peek()), Strings{"a"});
  EXPECT_FALSE(w.alerts->isLoadingRoomAlerts());
  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "b", .at = at(10, 10)})});
  EXPECT_EQ(w.ids(w.alerts->roomAlerts().peek()), (Strings{"b", "a"}));
  w.alerts->clearAlertsForOrganization("care");
  EXPECT_TRUE(w.alerts->alerts().empty());
  EXPECT_TRUE(w.alerts->roomAlerts().empty());
}

TEST_F(AlertStoreTest, FilterSynchronisationRunsOnce500msAfterTheLastChange) {
  w.settle();
  // An alert-only room of a fleet roomset becomes available once the filters are re-derived.
  w.alerts->updateAlertsFromSP({AlertWorld::alert({.id = "a", .at = at(10, 9), .room = "r9"})});
  w.scheduler.advance(milliseconds(400));
  w.alerts->clearAlertsForOrganization("nobody");
  w.scheduler.advance(milliseconds(400));
  const auto r9 = AlertFilterStore::alertRoomIdOf("", "Wing", "r9");
  EXPECT_FALSE(w.filters->availableRooms().contains(r9));
  w.scheduler.advance(milliseconds(100));
  EXPECT_TRUE(w.filters->availableRooms().contains(r9));
  EXPECT_FALSE(w.alerts->filterSyncPending());
  w.alerts->updateAlertsFromSP({});
  EXPECT_FALSE(w.alerts->filterSyncPending());
}

// ---- loading state and organization switch ----

TEST_F(AlertStoreTest, LoadingEndsWithTheLastKeyedLoaderOrAtOnceWithoutAKey) {
  auto& s = *w.alerts;
  s.setLoadingState(true, "open|a");
  EXPECT_EQ(s.loadingStartedBy(), "open|a");
  s.setLoadingState(true, "core|b");
  s.setLoadingProgress(0.5);
  s.setLoadingState(false, "open|a");
  EXPECT_TRUE(s.isLoading());
  EXPECT_EQ(s.loadingProgress(), 0.5);
  s.setLoadingState(false, "core|b");
  EXPECT_FALSE(s.isLoading());
  EXPECT_EQ(s.loadingProgress(), 1.0);
  EXPECT_EQ(s.loadingStartedBy(), std::nullopt);
  // Once loading ended, a late report is dropped.
  s.setCurrentPage(4);
  EXPECT_EQ(s.currentPage(), 1);

  s.setLoadingState(true);
  EXPECT_EQ(s.loadingStartedBy(), "org=care");
  s.setLoadingState(true, "open|a");
  s.setLoadingState(false);
  EXPECT_FALSE(s.isLoading());
  EXPECT_EQ(s.activeSyncers(), Strings{"open|a"});
}

TEST_F(AlertStoreTest, ProgressFromTheCurrentOrganizationsTotals) {
  auto& s = *w.alerts;
  EXPECT_EQ(s.globalLoadingProgress(), 1.0);
  s.setLoadingState(true);
  s.setTotalAlertsExpected("https://open.test", 100, "home");
  EXPECT_EQ(s.totalAlertsExpected(), 0);
  EXPECT_EQ(s.globalLoadingProgress(), 0.0);
  struct Case {
    std::int64_t received;
    double progress;
  };
  s.setTotalAlertsExpected("https://open.test", 60, "care");
  s.setTotalAlertsExpected("https://logistic.test", 40, "care");
  for (const auto& c : std::vector<Case>{{98, 0.98}, {99, 1.0}, {120, 1.0}}) {
    s.setTotalAlertsReceived("https://open.test", c.received, "care");
    EXPECT_DOUBLE_EQ(s.globalLoadingProgress(), c.progress) << c.received;
  }
  EXPECT_EQ(s.totalAlertsExpected(), 100);
  s.clearTotalAlertsExpected();
  EXPECT_EQ(s.totalAlertsExpectedBySource().size(), 3u);
  s.forceClearTotalAlertsExpected();
  EXPECT_TRUE(s.totalAlertsExpectedBySource().empty());
}

TEST_F(AlertStoreTest, SwitchContextKeepsOnlyTheNewOrganizationsTotals) {
  auto& s = *w.alerts;
  s.switchContext();  // "care", first seen
  s.clearLoadingState();
  s.setLoadingState(true, "open|a");
  s.setLoadingState(true, "core|b");
  s.setTotalAlertsExpected("https://open.test", 10, "care");
  s.setTotalAlertsExpected("https://open.test", 20, "home");
  s.setTotalAlertsReceived("https://open.test", 5, "home");
  s.setCompactModeEnabled(true);
  s.setCompactSkippedCount(7);

  auto home = w.org("home");
  w.roomset(*home, "rsH", "House");
  w.fleet->setCurrentOrganization(home);
  s.switchContext();
  EXPECT_TRUE(s.isLoading());
  EXPECT_TRUE(s.isStarting());
  EXPECT_EQ(s.contextOrganizationLabel(), "home");
  EXPECT_TRUE(s.activeSyncers().empty());
  EXPECT_EQ(s.totalAlertsExpectedBySource().keys(), Strings{"https://open.test|home"});
  EXPECT_EQ(s.totalAlertsReceivedBySource().keys(), Strings{"https://open.test|home"});
  EXPECT_EQ(s.totalAlertsExpected(), 20);
  EXPECT_FALSE(s.compactModeEnabled());
  EXPECT_EQ(s.compactSkippedCount(), 0);

  // A start announced now is redundant; the first end finds no key and ends the loading.
  s.setCurrentPage(3);
  s.setLoadingState(true, "open|a");
  EXPECT_EQ(s.currentPage(), 3);
  EXPECT_EQ(s.totalAlertsExpected(), 20);
  s.setLoadingState(false, "open|a");
  EXPECT_FALSE(s.isLoading());

  // The same organization again changes nothing.
  s.setLoadingState(true, "x");
  s.switchContext();
  EXPECT_EQ(s.activeSyncers(), Strings{"x"});
  // No syncer registry yet: the delayed restart logs its failure and nothing escapes.
  w.scheduler.advance(AlertStore::kTriggerDelay);
}

struct FakeSyncer : AlertSyncerHandle {
  explicit FakeSyncer(AlertSyncerKind k) : kind_(k) {}
  AlertSyncerKind kind() const override { return kind_; }
  void forceRestartSync() override { ++restarts; }
  AlertSyncerKind kind_;
  int restarts = 0;
};

struct FakeRegistry : AlertSyncersInterface {
  std::vector<std::shared_ptr<AlertSyncerHandle>> list;
  std::vector<std::shared_ptr<AlertSyncerHandle>> created;
  int initializations = 0;
  std::vector<std::shared_ptr<AlertSyncerHandle>> alertSyncers() override { return list; }
  base::async::Task<void> initializeSyncers() override {
    ++initializations;
    list = created;
    co_return;
  }
};

TEST(AlertStoreSwitch, TheFleetStoresSwitchReachesBothStoresAndRestartsTheServingSyncers) {
  AlertWorld w;
  w.locator.registerSingleton<AlertStoreSwitchInterface>(w.alerts);
  w.locator.registerSingleton<AlertFilterStoreSwitchInterface>(w.filters);
  auto registry = std::make_shared<FakeRegistry>();
  auto open = std::make_shared<FakeSyncer>(AlertSyncerKind::OpenAPI);
  auto core = std::make_shared<FakeSyncer>(AlertSyncerKind::UlviCore);
  registry->created = {open, core};
  w.locator.registerSingleton<AlertSyncersInterface>(registry);
  w.filters->toggleAlertType("fall");
  w.filters->setDateRange(DateRange{at(1, 0), at(2, 0)});

  auto legacy = w.org("legacy", /*migrated=*/false);
  w.fleet->setCurrentOrganization(legacy);
  EXPECT_TRUE(w.alerts->isLoading());
  EXPECT_FALSE(w.alerts->isStarting());  // cleared right after the switch
  EXPECT_EQ(w.alerts->contextOrganizationLabel(), "legacy");
  EXPECT_TRUE(w.filters->selectedAlertTypes().contains("fall"));
  EXPECT_TRUE(w.filters->dateRangeFollowsClock());
  w.scheduler.advance(milliseconds(49));
  EXPECT_EQ(registry->initializations, 0);
  w.scheduler.advance(milliseconds(1));
  EXPECT_EQ(registry->initializations, 1);
  EXPECT_EQ(open->restarts, 1);
  EXPECT_EQ(core->restarts, 0);

  w.fleet->setCurrentOrganization(w.org("care"));
  w.scheduler.advance(milliseconds(50));
  EXPECT_EQ(open->restarts, 2);
  EXPECT_EQ(core->restarts, 1);
}

}  // namespace
}  // namespace ulvi::test
