// The events screen's state without a display: period sections and hidden runs, the selection and the
// curation bar, who may curate, the curation runner per server, the notification event rows, the paging
// trigger and the deep-linked video's organization, over the alert store's fixture on virtual time.
#include "tevra/presentation/features/insights/store/events_screen_store.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/alert/alert_fixture.h"
#include "ulvi_common/api/alert_curation_api.h"
#include "ulvi_common/domain/entity/notification/notification_event_model.h"

namespace tevra::insights {
namespace {

using namespace std::chrono;
using ulvi::test::A;
using ulvi::test::AlertWorld;
using Strings = std::vector<std::string>;

// Noon UTC leaves room on both sides: the tests' alerts one to three hours before it still fall on
// 10 March.
const TimePoint kNow = sys_days{year{2026} / March / 10} + hours(12);

// Alerts share one server and one room unless a test says otherwise, so by default they go to the
// same instance and can be grouped. A test passes another instance or room only where that
// difference is what it checks.
std::shared_ptr<ulvi::ObservableAlert> alertAt(std::string id, TimePoint at, std::string instance = "https://a.test",
                                               std::optional<std::string> roomOid = std::string("r1")) {
  auto a = AlertWorld::alert({.id = std::move(id), .at = at});
  a->setInstanceUrl(std::move(instance));
  a->setRoomOid(std::move(roomOid));
  return a;
}

// Keeps the list's order, so a comparison with expected ids checks the sorting as well as the
// contents.
Strings idsOf(const ulvi::AlertList& list) {
  Strings out;
  for (const auto& a : list) out.push_back(a->id());
  return out;
}

TEST(EventsSectionsTest, HiddenRunsFoldConsecutiveHiddenAlerts) {
  ulvi::AlertList alerts;
  // The five alerts become a0 to a4, because each id takes the list's size before the alert is
  // added; a0, a2 and a3 are hidden.
  for (const bool hidden : {true, false, true, true, false}) {
    auto a = alertAt("a" + std::to_string(alerts.size()), kNow);
    // What hides an alert is that the time is present, not how large it is: a value of 0 counts,
    // and unhiding means setting no time at all.
    if (hidden) a->setClientHiddenAt(ulvi::wire::DateTime{0, true});
    alerts.push_back(a);
  }
  using K = SectionEntry::Kind;
  // Each entry holds its kind, the index of its first alert and how many alerts it covers. A lone
  // hidden alert (a0) still becomes a run of one, a2 and a3 fold into {2, 2}, and the next row
  // starts at index 4. Visible alerts are never merged, so their count is 1.
  EXPECT_EQ(sectionEntries(alerts),
            (std::vector<SectionEntry>{{K::hiddenRun, 0, 1}, {K::row, 1, 1}, {K::hiddenRun, 2, 2}, {K::row, 4, 1}}));
  EXPECT_TRUE(sectionEntries({}).empty());

  // The flat list: the header, then the runs; the open run's rows follow its header, marked hidden.
  using L = ListEntry::Kind;
  const std::vector<PeriodSection> sections{{"tevra.today", kNow, kNow, alerts}};
  // The header counts all 5 alerts, hidden ones included. Only the run that starts at "a2" is
  // open, so rows 2 and 3 follow it; the run at index 0 is closed and a0 gets no row of its own.
  // The last flag marks the open run, the one before it a row shown from inside a hidden run.
  EXPECT_EQ(listEntries(sections, {"a2"}), (std::vector<ListEntry>{{L::sectionHeader, 0, 0, 5},
                                                                   {L::hiddenRun, 0, 0, 1},
                                                                   {L::row, 0, 1},
                                                                   {L::hiddenRun, 0, 2, 2, false, true},
                                                                   {L::row, 0, 2, 1, true},
                                                                   {L::row, 0, 3, 1, true},
                                                                   {L::row, 0, 4}}));
}

TEST(EventsSectionsTest, PeriodsFollowTheStoreBoundsAndTheFilterRange) {
  AlertWorld w;
  w.careWithWing();
  // With no range set, only the alerts' dates decide which period they land in.
  w.filters->setDateRange(std::nullopt);
  const auto today = sys_days{year{2026} / March / 10};
  // Midnight today and tomorrow both belong to today; a day back is yesterday; 20 days back is in the month.
  w.alerts->updateAlertsFromSP({alertAt("midnight", today), alertAt("tomorrow", today + days(1)),
                                alertAt("yesterday", today - hours(1)), alertAt("month", today - days(20))});
  w.settle();
  // Four alerts make three sections: the days between yesterday and a week back hold no alert and
  // get no empty section.
  const auto all = periodSections(periodListsOf(*w.alerts), std::nullopt, kNow, "UTC");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].titleKey, "tevra.today");
  // Newest first: "tomorrow" was handed in second but is listed before "midnight".
  EXPECT_EQ(idsOf(all[0].events), (Strings{"tomorrow", "midnight"}));
  EXPECT_EQ(all[1].titleKey, "tevra.yesterday");
  EXPECT_EQ(all[2].titleKey, "insights.time.last_30_days");

  // A range from 20 to 10 days ago only overlaps the last-30-days period.
  const auto kept =
      periodSections(periodListsOf(*w.alerts), ulvi::DateRange{today - days(20), today - days(10)}, kNow, "UTC");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].titleKey, "insights.time.last_30_days");
  // The section keeps its own bounds, 8 February to 3 March, although the filter range runs from
  // 18 to 28 February. The range decides whether a period is shown; it does not trim the bounds
  // the section reports.
  EXPECT_EQ(kept[0].rangeStart, TimePoint(today - days(30)));
  EXPECT_EQ(kept[0].rangeEnd, TimePoint(today - days(7)));
}

TEST(CurationSelectionTest, ExpandedSelectionAndBarStates) {
  auto parent = alertAt("p", kNow);
  auto c1 = alertAt("c1", kNow);
  auto c2 = alertAt("c2", kNow);
  parent->setChildren(ulvi::AlertList{c1, c2});
  auto lone = alertAt("lone", kNow);
  auto other = alertAt("other", kNow, "https://a.test", std::string("r2"));
  // c1 is listed at the top level and is also a child of p, which sets up the duplicate that the
  // expansion has to drop.
  const ulvi::AlertList top{lone, parent, c1, other};
  // Store order, unknown ids select nothing; a child met again is kept once at its first place.
  const auto selected = selectedAlerts(top, {"p", "ghost", "lone", "c1"});
  EXPECT_EQ(idsOf(selected), (Strings{"lone", "p", "c1"}));
  // Each parent is followed by its children: p brings in c1 and c2, and the c1 selected in its own
  // right is then skipped. Without that, c1 would be in the list twice.
  EXPECT_EQ(idsOf(expandedSelection(selected)), (Strings{"lone", "p", "c1", "c2"}));

  auto hidden = alertAt("h", kNow);
  hidden->setClientHiddenAt(ulvi::wire::DateTime{0, true});
  struct Case {
    const char* name;
    ulvi::AlertList selected;
    // The count is passed beside the list and is what the bar reports.
    std::size_t count;
    bool busy;
    CurationBarState want;
  };
  // Grouping needs at least two alerts of one room: lone and hidden are both in r1, while other is
  // in r2. A mix of hidden and visible alerts offers hiding; unhiding is offered once every
  // selected alert is hidden. The busy case has the same selection as "two of one room", so the
  // busy flag alone accounts for the actions being off.
  const Case cases[] = {
      {"nothing", {}, 0, false, {.cancelEnabled = true}},
      {"one alone: no group", {lone}, 1, false, {.hideEnabled = true, .count = 1}},
      {"two of one room", {lone, hidden}, 2, false, {.groupEnabled = true, .hideEnabled = true, .count = 2}},
      {"two rooms", {lone, other}, 2, false, {.hideEnabled = true, .count = 2}},
      {"all hidden", {hidden}, 1, false, {.showsUnhide = true, .unhideEnabled = true, .count = 1}},
      {"all parents",
       {parent},
       1,
       false,
       {.showsUngroup = true, .ungroupEnabled = true, .hideEnabled = true, .count = 1}},
      {"busy", {lone, hidden}, 2, true, {.cancelEnabled = false, .count = 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(curationBarState(c.selected, c.count, c.busy), c.want) << c.name;
}

TEST(CurationSelectionTest, WhoMayCurate) {
  struct Case {
    const char* name;
    CurationUser user;
    bool allowed;
  };
  // Either kiosk flag overrules the administrator roles: the first row has both roles and is still
  // refused. Without a kiosk flag, one of the two roles is enough.
  const Case cases[] = {
      {"kiosk machine", {.linuxKiosk = true, .medAdmin = true, .makerAdmin = true}, false},
      {"kiosk account", {.kioskLoggedIn = true, .medAdmin = true}, false},
      {"medical administrator", {.medAdmin = true}, true},
      {"maker administrator", {.makerAdmin = true}, true},
      {"nurse", {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(curationAllowed(c.user), c.allowed) << c.name;

  AlertWorld w;
  auto core = w.org("care", true);
  auto open = w.org("open", false);
  // This is the combination that offers the edit. Each of the next four lines changes one argument
  // of it, and that change alone is enough to withdraw the offer.
  EXPECT_TRUE(offersCurationEdit(EventsViewMode::alerts, false, core.get(), true));
  EXPECT_FALSE(offersCurationEdit(EventsViewMode::alerts, false, open.get(), true)) << "open-API organization";
  EXPECT_FALSE(offersCurationEdit(EventsViewMode::notificationEvents, false, core.get(), true));
  EXPECT_FALSE(offersCurationEdit(EventsViewMode::alerts, true, core.get(), true));
  EXPECT_FALSE(offersCurationEdit(EventsViewMode::alerts, false, nullptr, true));

  // Either flag arms the gesture, but the text has to match too: the French title stays unarmed
  // even with both flags set.
  EXPECT_FALSE(purgeGestureArmed("Today", false, false));
  EXPECT_TRUE(purgeGestureArmed("Today", true, false));
  EXPECT_TRUE(purgeGestureArmed("Since today", false, true));
  EXPECT_FALSE(purgeGestureArmed("Aujourd'hui", true, true));
}

// Events go through the model's own JSON parsing, so the row tests also cover absent fields and
// the reading of timestamps.
ulvi::NotificationEventModel eventOf(const char* json) {
  return ulvi::NotificationEventModel::fromJson(base::json::Json::parse(json));
}

TEST(NotificationEventRowTest, TimelinesDatesLinksAndReasons) {
  // Alert at 10:00:00 UTC, shown in Brussels (UTC+1 in March).
  const auto call = NotificationEventRowModel::of(eventOf(R"({
      "notificationId":"n1","notificationType":"TwilioCall","notificationCreatedAt":"2026-03-10T10:00:02Z",
      "organizationLabel":"care","alertCreatedAt":"2026-03-10T10:00:00Z","alertId":"a1","channelLabel":"Night",
      "events":[{"status":"ringing","timestamp":"2026-03-10T10:00:04Z"},
                {"status":"ringing","timestamp":"2026-03-10T10:00:09Z"},
                {"status":"in-progress","timestamp":"2026-03-10T10:00:12Z"},
                {"status":"completed","callDuration":37,"timestamp":"2026-03-10T10:00:50Z"},
                {"status":"completed","callDuration":40,"timestamp":"2026-03-10T10:00:55Z"}]})"),
                                                  2, "Europe/Brussels");
  // The date is the alert's time, 10:00:00Z moved to 11:00:00, and not the notification's, which
  // is two seconds later.
  EXPECT_EQ(call.date, "10/03/2026 11:00:00");
  // Offsets count from the alert, so ringing at 10:00:04 is +4s and not +2s from the notification.
  // When a status repeats, the first ringing counts (+4s, not +9s), but the last completed one
  // gives the duration (40s, not 37s).
  EXPECT_EQ(call.timeline, (Strings{"Alert: 11:00:00", "Ring: +4s", "Answered: +12s", "Duration: 40s"}));
  EXPECT_EQ(call.channel, "Night");
  // The JSON names no room, and the cell shows a dash instead of staying empty.
  EXPECT_EQ(call.room, "-");
  EXPECT_EQ(call.alert, "View Alert");
  // Striping follows the row index passed in: 2 is even here, and the next row, with index 1, is
  // odd.
  EXPECT_FALSE(call.odd);
  EXPECT_FALSE(call.badge);

  // A call without alert time or known statuses: an empty cell; the date falls back to the notification's.
  const auto bare = NotificationEventRowModel::of(eventOf(R"({
      "notificationId":"n2","notificationType":"TwilioCall","notificationCreatedAt":"2026-03-10T10:00:02Z",
      "organizationLabel":"care","channelLabel":"-","alertValidation":"RISK",
      "events":[{"status":"queued","timestamp":"2026-03-10T10:00:04Z"}]})"),
                                                  1, "UTC");
  EXPECT_TRUE(bare.timeline.empty());
  EXPECT_EQ(bare.date, "10/03/2026 10:00:02");
  // A dash stands for no channel, so it must not become something to tap.
  EXPECT_FALSE(NotificationEventRowModel::isLink(bare.channel));
  EXPECT_TRUE(bare.odd);
  EXPECT_FALSE(bare.badge) << "RISK without moderation";

  const auto mail = NotificationEventRowModel::of(eventOf(R"({
      "notificationId":"n3","notificationType":"Email","notificationCreatedAt":"2026-03-10T10:00:02Z",
      "organizationLabel":"care","alertValidation":"TEST","alertModeration":true,
      "events":[{"status":"sent","timestamp":"2026-03-10T10:00:04Z"}]})"),
                                                  0, "UTC");
  // Unlike the call above, whose cell is empty, a mail without an alert time shows a single dash.
  EXPECT_EQ(mail.timeline, (Strings{"-"}));
  EXPECT_EQ(mail.badge, "Test");
  EXPECT_TRUE(mail.badgeBlue);

  const auto gesture = NotificationEventRowModel::of(eventOf(R"({
      "notificationId":"n4","notificationType":"Kiosk","notificationCreatedAt":"2026-03-10T10:00:02Z",
      "organizationLabel":"care","events":[{"timestamp":"2026-03-10T10:00:04Z",
      "diagnostic":{"type":"swipe","terminal":"K1"}}]})"),
                                                     0, "UTC");
  // A gesture has no status; its lines come from the event's time and its diagnostic. With no
  // alert time to count from, the second line is the plain clock time, and the third is the
  // terminal.
  ASSERT_EQ(gesture.timeline.size(), 3u);
  EXPECT_EQ(gesture.timeline[1], "10:00:04");
  EXPECT_EQ(gesture.timeline[2], "K1");
  const auto other = NotificationEventRowModel::of(eventOf(R"({"notificationId":"n5","notificationType":"Pager",
      "notificationCreatedAt":"2026-03-10T10:00:02Z","organizationLabel":"care"})"),
                                                   0, "UTC");
  // A type without a label of its own shows its raw name, and an event list that is absent
  // altogether is accepted.
  EXPECT_EQ(other.typeLabel, "Pager");
}

TEST(LoadMoreTriggerTest, OncePerArrivalNearTheEnd) {
  LoadMoreTrigger t;
  EXPECT_FALSE(t.onScroll(100, 2000, true));
  // 400 short of the end is already inside the margin, so this arrival fires.
  EXPECT_TRUE(t.onScroll(1600, 2000, true));
  EXPECT_FALSE(t.onScroll(1700, 2000, true)) << "still inside the margin";
  // 1000 short of the end is outside the margin: nothing fires, but the trigger is armed again for
  // the next arrival.
  EXPECT_FALSE(t.onScroll(1000, 2000, true));
  // A refusal by the guard must not use up the arrival; otherwise the next call, still near the
  // end, would stay silent and the list would stop growing until the user scrolled away and back.
  EXPECT_FALSE(t.onScroll(1900, 2000, false)) << "the store's guard";
  EXPECT_TRUE(t.onScroll(1950, 2000, true)) << "the guard lifted while still near the end";
}

// An events screen store over the alert fixture, with each outside service replaced by a recorder.
// The callbacks capture `this`, so the object must stay where it was built. Tests steer it through
// `user` and `failing` and read the results from the vectors.
struct ScreenWorld {
  ScreenWorld() {
    w.careWithWing();
    EventsScreenServices s;
    s.alerts = w.alerts;
    s.filters = w.filters;
    s.fleet = w.fleet;
    // Read through a callback, so a test can change `user` after the store exists and the store
    // sees the new rights.
    s.user = [this] { return user; };
    s.userEmail = [] { return std::optional<std::string>("med@care.test"); };
    s.track = [this](std::string action, std::optional<std::string>) { tracked.push_back(action); };
    s.snack = [this](Snack sn) { snacks.push_back(sn); };
    // Notes "id@organization", with nothing after the @ when no organization is given. The
    // parameters are taken by value because a coroutine keeps its own copies of them; the captured
    // `this` stays in the lambda, which therefore has to outlive the task.
    s.openVideo = [this](std::string id, std::string org) -> base::async::Task<void> {
      opened.push_back(id + "@" + org);
      co_return;
    };
    // Like the server side of the API: each instance answers or not; the answering ones' alerts get marked.
    s.hide = [this](ulvi::AlertList selected, bool hidden,
                    std::string by) -> base::async::Task<ulvi::api::CurationOutcome> {
      ulvi::api::CurationOutcome out;
      for (const auto& [url, alerts] : ulvi::api::curationTargets(selected)) {
        // Noted before the failure check, so a server that fails still counts as asked. The number
        // is the alerts sent to it, children included.
        sent.push_back(url + ":" + std::to_string(alerts.size()));
        if (failing == url) {
          out.failed.push_back(url);
          // Skips the marking below: a failing server's alerts keep the state they had.
          continue;
        }
        out.succeeded.push_back(url);
        for (const auto& a : alerts) {
          a->setClientHiddenAt(hidden ? std::optional(ulvi::wire::DateTime{1, true}) : std::nullopt);
          a->setClientHiddenBy(hidden ? std::optional(by) : std::nullopt);
        }
      }
      co_return out;
    };
    store = std::make_unique<EventsScreenStore>(std::move(s));
  }

  AlertWorld w;
  CurationUser user{.medAdmin = true};
  std::string failing;
  Strings tracked, sent, opened;
  std::vector<Snack> snacks;
  // Declared last and so destroyed first, while the fixture and the vectors its callbacks refer to
  // still exist.
  std::unique_ptr<EventsScreenStore> store;
};

TEST(EventsScreenStoreTest, HidingFollowsEachServersAnswer) {
  ScreenWorld s;
  auto parent = alertAt("p", kNow - hours(1));
  parent->setChildren(ulvi::AlertList{alertAt("c1", kNow - hours(2)), alertAt("c2", kNow - hours(3))});
  auto broker = alertAt("b", kNow - hours(1), "https://broker.test");
  s.w.alerts->alerts().replaceAll({parent, broker});
  s.store->enterEditMode();
  ASSERT_TRUE(s.store->editMode());

  // A parent with two children: three alerts sent, three hidden, three counted, while one was selected.
  s.store->toggleSelection("p");
  // The bar counts what was tapped, the parent alone, although three alerts are about to be sent.
  EXPECT_EQ(s.store->barState().count, 1u);
  // The task is held in a variable while the scheduler runs it, and is then checked for
  // completion.
  auto t = s.store->hideSelection();
  s.w.settle();
  ASSERT_TRUE(t.isReady());
  EXPECT_EQ(s.sent, (Strings{"https://a.test:3"}));
  // The selection should be empty by now, so the loop normally has no turns; if it does, each
  // leftover alert is reported by its id.
  for (const auto& a : s.store->expandedSelection()) ADD_FAILURE() << "still selected: " << a->id();
  // The mark reaches the children too, not just the parent that was selected.
  EXPECT_TRUE((*parent->children())[1]->isClientHidden());
  ASSERT_EQ(s.snacks.size(), 1u);
  EXPECT_EQ(s.snacks[0].kind, Snack::Kind::success);
  EXPECT_EQ(s.snacks[0].count, 3u);
  EXPECT_TRUE(s.store->editMode());

  // Two servers, the broker failing: only the other's alerts change and leave the selection; orange bar.
  s.failing = "https://broker.test";
  // Drops the success message from the first half, so that the check below sees only this run's
  // messages.
  s.snacks.clear();
  s.store->toggleSelection("p");
  s.store->toggleSelection("b");
  auto u = s.store->unhideSelection();
  s.w.settle();
  EXPECT_FALSE(parent->isClientHidden());
  EXPECT_FALSE(broker->isClientHidden());
  // The alert whose server failed stays selected, so the user can try again without picking it
  // anew, while p has left the selection.
  EXPECT_EQ(s.store->selection(), (Strings{"b"}));
  ASSERT_FALSE(s.snacks.empty());
  EXPECT_EQ(s.snacks.back().kind, Snack::Kind::failure);
  // Busy has to end after a failure as well, or the bar's actions would stay disabled.
  EXPECT_FALSE(s.store->busy());
  EXPECT_TRUE(s.store->editMode());

  // Leaving edit mode also clears what the failure left selected, here "b".
  s.store->exitEditMode();
  EXPECT_FALSE(s.store->editMode());
  EXPECT_TRUE(s.store->selection().empty());
}

TEST(EventsScreenStoreTest, EditModeOnlyForThoseAllowed) {
  ScreenWorld s;
  s.user = {.kioskLoggedIn = true, .medAdmin = true};
  s.store->enterEditMode();
  EXPECT_FALSE(s.store->editMode());
  // The same store now answers for another user, which shows that the right is worked out on each
  // call and not kept from construction.
  s.user = {.makerAdmin = true};
  EXPECT_TRUE(s.store->canEditCuration());
}

TEST(EventsScreenStoreTest, VideoLinkOfAnotherOrganization) {
  {
    // A nurse whose list does not hold the organization: red bar, no switch, no dialog.
    ScreenWorld s;
    s.user = {};
    const auto before = s.w.fleet->currentOrganization();
    auto t = s.store->waitForDataAndCheckVideoParams(std::string("abc"), std::string("Other"));
    s.w.settle();
    ASSERT_TRUE(t.isReady());
    // Compares the pointer, so replacing the organization with an equal copy would also count as a
    // switch.
    EXPECT_EQ(s.w.fleet->currentOrganization(), before);
    ASSERT_EQ(s.snacks.size(), 1u);
    EXPECT_EQ(s.snacks[0].kind, Snack::Kind::error);
    EXPECT_EQ(s.snacks[0].text, "insights.organization_not_found: Other");
    EXPECT_TRUE(s.opened.empty());
  }
  {
    // A maker administrator: a placeholder organization becomes current and the dialog opens in it.
    ScreenWorld s;
    s.user = {.makerAdmin = true};
    auto t = s.store->waitForDataAndCheckVideoParams(std::string("abc"), std::string("Other"));
    s.w.settle();
    ASSERT_TRUE(t.isReady());
    ASSERT_TRUE(s.w.fleet->currentOrganization());
    EXPECT_EQ(s.w.fleet->currentOrganization()->organizationLabel(), "Other");
    // The link gives only a name, so the placeholder uses it both as label and as oid.
    EXPECT_EQ(s.w.fleet->currentOrganization()->oid(), "Other");
    EXPECT_EQ(s.opened, (Strings{"abc@Other"}));
  }
}

TEST(EventsScreenStoreTest, DeepLinkWaitsForTheOrganizationsOnVirtualTime) {
  ScreenWorld s;
  // With no organizations there is nothing to open the link in, which forces the wait.
  s.w.fleet->setOrganizationList({});
  s.w.settle();
  auto t = s.store->waitForDataAndCheckVideoParams(std::string("v1"), std::nullopt);
  // 4,900 ms is 49 waits of 100 ms, one short of the limit; the next 100 ms completes the
  // fiftieth.
  s.w.scheduler.advance(milliseconds(4900));
  EXPECT_FALSE(t.isReady());
  s.w.scheduler.advance(milliseconds(100));
  s.w.settle();
  ASSERT_TRUE(t.isReady()) << "gives up waiting after 50 × 100 ms";
  // Giving up on the wait does not drop the link: the video still opens, with no organization
  // named.
  EXPECT_EQ(s.opened, (Strings{"v1@"}));
}

TEST(EventsScreenStoreTest, LoadMoreIsTrackedOncePerArrival) {
  ScreenWorld s;
  // 1600 fires, 1700 and 1800 are still the same arrival, 100 arms the trigger again and 1900
  // fires: two in all.
  for (double p : {1600.0, 1700.0, 1800.0, 100.0, 1900.0}) s.store->onScroll(p, 2000);
  EXPECT_EQ(std::count(s.tracked.begin(), s.tracked.end(), "load_more_events"), 2);
}

}  // namespace
}  // namespace tevra::insights
