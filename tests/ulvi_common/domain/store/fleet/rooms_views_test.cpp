/*
 * Checks what the fleet store derives from its current organization: the room views, the minute
 * clock and the listeners on login and server data. The views depend on the selected roomsets
 * together with a flag that tells a deliberate empty selection from no selection, and they leave
 * out technical roomsets and rooms without one. The clock tests move a fake clock and a manual
 * scheduler side by side, since the first gives the time and the second fires the timers. The
 * listener tests change the session or a record and look at the list, the current organization and
 * the log.
 */
#include <gtest/gtest.h>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "fleet_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"

namespace ulvi::test {
namespace {

// A room without an oid shows up as "?", so it is visible in a failed comparison instead of ending
// the test.
std::vector<std::string> oids(const std::vector<RoomPtr>& rooms) {
  std::vector<std::string> out;
  for (const auto& r : rooms) out.push_back(r->oid().value_or("?"));
  return out;
}

// Roomsets b, A, C and a technical "_spare", with rooms at mixed positions, seen by a maker administrator.
struct ViewsWorld : FleetWorld {
  ViewsWorld() {
    logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}});
    store();
    a = roomset(*care, "rsA", "A");
    b = roomset(*care, "rsb", "b");
    c = roomset(*care, "rsC", "C");
    spare = roomset(*care, "rsS", "_spare");
    // The rooms are added in neither label nor position order, so a view that forgets to sort
    // cannot pass by chance. "aNone" has no position and "orphan" has no roomset.
    room(*care, b.get(), "b1", 1);
    room(*care, a.get(), "a3", 3);
    room(*care, a.get(), "aNone");
    room(*care, a.get(), "a1", 1);
    room(*care, c.get(), "c1", 1);
    room(*care, spare.get(), "s1", 1);
    room(*care, nullptr, "orphan", 1);
  }
  // Initialized before the constructor body runs, so the roomsets and rooms created there already
  // have their organization.
  std::shared_ptr<ObservableOrganization> care = org("care");
  RoomsetPtr a, b, c, spare;
};

TEST(FleetStoreViews, NoCurrentOrganizationGivesEmptyViews) {
  ViewsWorld w;
  // The organization and its rooms exist, but it has not been made current, and the views start
  // from the current one.
  EXPECT_TRUE(w.store().allRooms().empty());
  EXPECT_TRUE(w.store().allRoomsSorted().empty());
  EXPECT_TRUE(w.store().roomsGroupedByRoomset().empty());
}

TEST(FleetStoreViews, SelectionStatesAndTheSortedGroups) {
  ViewsWorld w;
  auto& store = w.store();
  store.setCurrentOrganization(w.care);
  w.settle();
  // The restore selected every listable roomset; clear it to the "all" state by hand.
  base::rx::runInAction([&] { const_cast<base::rx::ObservableSet<RoomsetPtr>&>(store.selectedRoomsets()).clear(); });
  ASSERT_FALSE(store.hasExplicitRoomsetSelection());

  // "All": every room of a listable roomset, in the organization's order.
  EXPECT_EQ(oids(store.allRooms()), (std::vector<std::string>{"b1", "a3", "aNone", "a1", "c1"}));
  // Labels in UTF-16 order (upper case first), positions ascending, missing last.
  EXPECT_EQ(oids(store.allRoomsSorted()), (std::vector<std::string>{"a1", "a3", "aNone", "c1", "b1"}));
  auto groups = store.roomsGroupedByRoomset();
  // Three groups, in the order of the sorted view: the technical roomset and the room without a
  // roomset form none.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].roomsetLabel, "A");
  EXPECT_EQ(oids(groups[0].rooms), (std::vector<std::string>{"a1", "a3", "aNone"}));
  EXPECT_EQ(groups[1].roomsetLabel, "C");
  EXPECT_EQ(groups[2].roomsetLabel, "b");

  // Only a technical roomset selected counts as empty.
  store.selectRoomset(w.spare);  // ignored: technical
  EXPECT_FALSE(store.hasExplicitRoomsetSelection());
  // Put in directly, since selectRoomset() has just refused the same roomset.
  base::rx::runInAction(
      [&] { const_cast<base::rx::ObservableSet<RoomsetPtr>&>(store.selectedRoomsets()).insert(w.spare); });
  EXPECT_EQ(store.allRooms().size(), 5u);

  // Explicit: exactly the members; explicit and empty: nothing.
  store.selectRoomset(w.c);
  // The technical roomset is still in the set, but its room s1 does not appear.
  EXPECT_EQ(oids(store.allRooms()), (std::vector<std::string>{"c1"}));
  store.unselectRoomset(w.c);
  // The set is now as empty as at the start of the test, but the flag stays set, so the result is
  // no rooms instead of five.
  store.unselectRoomset(w.spare);
  EXPECT_TRUE(store.hasExplicitRoomsetSelection());
  EXPECT_TRUE(store.allRooms().empty());
  EXPECT_TRUE(store.roomsGroupedByRoomset().empty());
}

TEST(FleetStoreViews, RoomsFollowTheSelectionReactively) {
  ViewsWorld w;
  auto& store = w.store();
  store.setCurrentOrganization(w.care);
  w.settle();
  std::vector<std::size_t> seen;
  // Runs once at once and again whenever the selection it has read changes. The restore after the
  // switch had selected a, b and c, so taking a away removes its three rooms and leaves two of
  // five.
  auto watch = base::rx::autorun([&] { seen.push_back(store.allRooms().size()); });
  store.unselectRoomset(w.a);
  EXPECT_EQ(seen.back(), 2u);  // b1 and c1
  store.selectRoomset(w.a);
  EXPECT_EQ(seen.back(), 5u);
}

struct ClockCase {
  const char* name;
  int startSecond;
  int startMillis;
  int firstUpdateAfterMs;
};

TEST(FleetStoreClock, FirstUpdateAtTheNextFullMinuteThenEveryMinute) {
  // The first delay counts whole seconds: at second 45 it is 60 - 45 = 15 s, although with the 700
  // ms the full minute is only 14.3 s away. At second 0 it is the full 60 s and not zero.
  for (const auto& c : {ClockCase{"mid-minute", 45, 700, 15'000}, ClockCase{"full minute", 0, 0, 60'000}}) {
    SCOPED_TRACE(c.name);
    FleetWorld w;
    // The clock is set before the store is first asked for, because the first delay is worked out
    // from the time the store finds then.
    w.clock.set(base::sys::FakeClock::defaultStart() + std::chrono::hours(12) + std::chrono::seconds(c.startSecond) +
                std::chrono::milliseconds(c.startMillis));
    auto& store = w.store();
    const auto initial = store.currentMinute();
    std::vector<wire::DateTime> ticks;
    auto watch =
        base::rx::reaction([&] { return store.currentMinute(); }, [&](const wire::DateTime& t) { ticks.push_back(t); });

    // Clock and scheduler are independent and have to move together, the clock first, so that a
    // timer reads the new time when it fires. One millisecond before the due time nothing may have
    // happened.
    w.clock.advance(std::chrono::milliseconds(c.firstUpdateAfterMs - 1));
    w.scheduler.advance(std::chrono::milliseconds(c.firstUpdateAfterMs - 1));
    EXPECT_TRUE(ticks.empty());
    w.clock.advance(std::chrono::milliseconds(1));
    w.scheduler.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(ticks.size(), 1u);
    // For the first case that is 15,000 ms * 1000 = 15,000,000 microseconds after the starting
    // value.
    EXPECT_EQ(ticks[0].micros - initial.micros, c.firstUpdateAfterMs * 1000LL);  // seconds kept, not truncated
    for (int i = 0; i < 2; ++i) {
      w.clock.advance(std::chrono::seconds(60));
      w.scheduler.advance(std::chrono::seconds(60));
    }
    EXPECT_EQ(ticks.size(), 3u);

    // clearStore stops the clock; the next current organization starts it again.
    store.clearStore();
    // Three minutes would give three more ticks if the timer were still alive.
    w.scheduler.advance(std::chrono::seconds(180));
    EXPECT_EQ(ticks.size(), 3u);
    // The fake clock was not moved during the pause and stands at second 0 again, so the restarted
    // timer first waits a full minute. Two minutes then take the count from 3 to 5.
    store.setCurrentOrganization(w.org("A"));
    for (int i = 0; i < 2; ++i) {
      w.clock.advance(std::chrono::seconds(60));
      w.scheduler.advance(std::chrono::seconds(60));
    }
    EXPECT_EQ(ticks.size(), 5u);
  }
}

TEST(FleetStoreClock, ClearingWithinTheFirstMinuteLeavesNoTimer) {
  FleetWorld w;
  // At second 30 the first update is still 30 s away, so clearing has to cancel that first wait as
  // well as the regular one. Otherwise it would fire later and start the clock of a cleared store
  // again.
  w.clock.set(base::sys::FakeClock::defaultStart() + std::chrono::hours(12) + std::chrono::seconds(30));
  auto& store = w.store();
  ASSERT_TRUE(store.minuteTimerRunning());
  const auto initial = store.currentMinute();
  store.clearStore();
  EXPECT_FALSE(store.minuteTimerRunning());
  w.clock.advance(std::chrono::seconds(180));
  w.scheduler.advance(std::chrono::seconds(180));
  EXPECT_FALSE(store.minuteTimerRunning());
  EXPECT_EQ(store.currentMinute(), initial);
}

TEST(FleetStoreListeners, LogoutEmptiesTheListUnlessTheKioskStaysLoggedIn) {
  FleetWorld w;
  w.logInKiosk("care");
  w.logIn({{"oid", "u"}, {"role", 2}, {"organizationLabel", "care"}});
  auto& store = w.store();
  auto care = w.org("care");
  store.setOrganizationList({care});
  store.setCurrentOrganization(care);
  ASSERT_EQ(store.organizationList().size(), 1u);

  // No settle() follows, so the listener has to act within the change of the session.
  w.session->users.clear();  // the nurse logs out, the kiosk account stays
  EXPECT_EQ(store.organizationList().size(), 1u);
  EXPECT_EQ(store.currentOrganization(), care);

  w.logIn({{"oid", "u"}, {"role", 2}, {"organizationLabel", "care"}});
  // The kiosk account goes first while a user is still logged in; the list is emptied once the
  // last of the two has gone.
  w.session->kiosk.set(nullptr);
  w.session->users.clear();  // now nobody
  EXPECT_TRUE(store.organizationList().empty());
  EXPECT_EQ(store.currentOrganization(), nullptr);
}

TEST(FleetStoreListeners, ServerChangeOfTheSameOrganizationIsLogged) {
  FleetWorld w;
  auto& store = w.store();
  auto care = w.org("care");
  store.setCurrentOrganization(care);
  Capture capture;
  // The logistic ERP record goes away and the broker's takes over: the serving URL changes.
  base::rx::runInAction([&] {
    // Both edits happen in one action, so the listener sees a single step from the old source to
    // the new one and not a state in which both records exist.
    care->SourceDTO_ErpData().set(kBroker, ulvicore::Organization{.readyToMigrate = true});
    care->SourceDTO_ErpData().erase(kLogistic);
  });
  EXPECT_TRUE(capture.has("🔄 [FleetStore] API SOURCE CHANGED for org \"care\": " + kLogistic + " → " + kBroker));
  EXPECT_TRUE(capture.has("🔄 [FleetStore] Migration finalized/unpublished detected - syncers will reload data"));

  // The first capture already holds the message, so a new one is needed to show that changing to
  // another organization is not taken for a change of source.
  Capture other;
  store.setCurrentOrganization(w.org("home"));  // another label: nothing
  EXPECT_FALSE(other.hasPrefix("🔄 [FleetStore] API SOURCE CHANGED"));
}

TEST(FleetStoreListeners, InactivityEventsReachEveryListenerOnALaterTurn) {
  FleetWorld w;
  auto& store = w.store();
  int first = 0, second = 0;
  auto s1 = store.inactivityConfigChanges().listen([&](const std::monostate&) { ++first; });
  auto s2 = store.inactivityConfigChanges().listen([&](const std::monostate&) { ++second; });
  store.notifyInactivityConfigChanged();
  // Still zero right after the call: a listener may not rely on the event having arrived when
  // notifyInactivityConfigChanged() returns.
  EXPECT_EQ(first, 0);
  w.settle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(store.toString().starts_with("organizationList: "));
  EXPECT_TRUE(store.toString().ends_with("\n    "));
}

}  // namespace
}  // namespace ulvi::test
