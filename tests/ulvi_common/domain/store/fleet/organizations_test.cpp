/*
 * Covers the organization list of the fleet store and the switch of the current organization. The
 * list is filtered by who is logged in, or filled from light summaries that also carry display
 * name, source and onboarding phase. A switch informs the dependent stores in a fixed order,
 * resets filters and selection, raises an inactivity event and saves the choice for the user or
 * the machine. Most of that happens after the call returns, so the tests settle the world before
 * they look at the recorded calls and the storage.
 */
#include <gtest/gtest.h>

#include "fleet_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"

namespace ulvi::test {
namespace {

// The argument order is not that of OrganizationSummary: here the source comes second and the
// display name last, so that the often omitted values can be left off.
OrganizationSummary summary(std::string label, std::string source, std::optional<std::string> phase = std::nullopt,
                            std::optional<std::string> displayName = std::nullopt) {
  return OrganizationSummary{std::move(label), std::move(displayName), std::move(source), std::move(phase)};
}

// Gives the labels in list order, which lets a test check filtering and order in one comparison;
// peek() reads without subscribing.
std::vector<std::string> labels(const FleetStore& store) {
  std::vector<std::string> out;
  for (const auto& o : store.organizationList().peek()) out.push_back(o->organizationLabel());
  return out;
}

TEST(FleetStoreOrganizations, ListIsFilteredForTheUserTheAdministratorOrTheKiosk) {
  struct Case {
    const char* name;
    std::optional<base::json::Json> user;
    std::optional<std::string> kiosk;
    std::vector<std::string> kept;
  };
  // The second entry has an empty label and must add nothing to what the user may see.
  const base::json::Json extra =
      base::json::Json::array({{{"organizationLabel", "B"}, {"role", 2}}, {{"organizationLabel", ""}, {"role", 2}}});
  // The kept labels follow the order of the incoming list C, B, A, not the order in which the
  // user's organizations are named. Role 5 keeps all three, while role 2 keeps the own
  // organization and the extra ones. With a user and a kiosk account together, the kiosk's C is
  // not added.
  const std::vector<Case> cases = {
      {"user with an extra organization",
       base::json::Json{{"oid", "u"}, {"role", 2}, {"organizationLabel", "A"}, {"extraOrganization", extra}},
       std::nullopt,
       {"B", "A"}},
      {"maker administrator",
       base::json::Json{{"oid", "u"}, {"role", 5}, {"organizationLabel", "A"}},
       std::nullopt,
       {"C", "B", "A"}},
      {"kiosk account only", std::nullopt, "C", {"C"}},
      {"the user wins over the kiosk",
       base::json::Json{{"oid", "u"}, {"role", 2}, {"organizationLabel", "A"}},
       "C",
       {"A"}},
      {"nobody", std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FleetWorld w;
    if (c.user) w.logIn(*c.user);
    if (c.kiosk) w.logInKiosk(*c.kiosk);
    // The logins come first because the filter goes by who is logged in when the list is set.
    w.store().setOrganizationList({w.org("C"), w.org("B"), w.org("A")});
    EXPECT_EQ(labels(w.store()), c.kept);
  }
}

TEST(FleetStoreOrganizations, LightListSummariesAndPhases) {
  FleetWorld w;
  auto& store = w.store();
  // Nobody is logged in, yet all three entries arrive: this way of filling the list does not apply
  // the user filter. The second summary pairs an empty source with "live" in lower case, which is
  // not a known phase text and so gives no override.
  store.populateOrganizationsLight(
      {summary("a", "ulvicore", "Live", "Alpha"), summary("b", "", "live"), summary("c", "openapi")});
  EXPECT_TRUE(store.initialized());
  EXPECT_EQ(store.currentOrganization(), nullptr);
  ASSERT_EQ(labels(store), (std::vector<std::string>{"a", "b", "c"}));
  // This reference stays bound to the store's own list, so the checks after the refresh see the
  // same records updated in place. Once deleteAll() has emptied the list, the indexes are no
  // longer valid.
  const auto& list = store.organizationList().peek();
  ASSERT_TRUE(list[0]->onboardingProjectOverride());
  EXPECT_EQ(list[0]->onboardingProjectOverride()->phase, ulvicore::OnboardingPhase::live);
  EXPECT_EQ(list[0]->onboardingProjectOverride()->organizationLabel, "a");
  EXPECT_FALSE(list[1]->onboardingProjectOverride());
  EXPECT_FALSE(list[2]->onboardingProjectOverride());

  EXPECT_EQ(store.getOrganizationDisplayName("a"), "Alpha");
  // An empty source is reported as "unknown", whereas a label without any summary gives no value
  // at all.
  EXPECT_EQ(store.getOrganizationSource("b"), "unknown");
  EXPECT_EQ(store.getOrganizationSource("zzz"), std::nullopt);

  // A refresh drops the phase of "a" and gives "c" one; a summary without organization adds none.
  store.updateOrganizationSummaries(
      {summary("a", "ulvicore"), summary("c", "openapi", "Archived"), summary("new", "openapi")});
  EXPECT_FALSE(list[0]->onboardingProjectOverride());
  EXPECT_EQ(list[2]->onboardingProjectOverride()->phase, ulvicore::OnboardingPhase::archived);
  EXPECT_EQ(labels(store).size(), 3u);
  // The refreshed summary replaces the old one as a whole: it has no display name, so "Alpha" is
  // gone too.
  EXPECT_EQ(store.getOrganizationDisplayName("a"), std::nullopt);

  store.deleteAll();
  EXPECT_TRUE(labels(store).empty());
  EXPECT_FALSE(store.initialized());
  EXPECT_EQ(store.getOrganizationSource("c"), "openapi");  // deleteAll keeps the summaries
  store.clearStore();
  EXPECT_EQ(store.getOrganizationSource("c"), std::nullopt);
}

// The match is exact and case-sensitive: "Setup" is known, "SETUP" is not, and missing or empty
// text gives no phase.
TEST(FleetStoreOrganizations, PhaseTexts) {
  EXPECT_EQ(onboardingPhaseFromString("Setup"), ulvicore::OnboardingPhase::setup);
  EXPECT_EQ(onboardingPhaseFromString("Commissioning"), ulvicore::OnboardingPhase::commissioning);
  EXPECT_EQ(onboardingPhaseFromString("Archived"), ulvicore::OnboardingPhase::archived);
  for (std::optional<std::string> t : {std::optional<std::string>(), std::optional<std::string>(""),
                                       std::optional<std::string>("SETUP"), std::optional<std::string>("other")})
    EXPECT_EQ(onboardingPhaseFromString(t), std::nullopt);
}

TEST(FleetStoreSwitch, AnotherOrganizationSwitchesTheStoresInOrderAndSavesTheMachineChoice) {
  FleetWorld w;
  auto& store = w.store();
  auto a = w.org("A");
  auto b = w.org("B");
  store.setOrganizationList({a, b});  // nobody logged in: stays empty, the switch does not need the list
  int events = 0;
  auto sub = store.inactivityConfigChanges().listen([&](const std::monostate&) { ++events; });

  store.setCurrentOrganization(a);
  w.settle();
  EXPECT_EQ(store.currentOrganization(), a);
  EXPECT_EQ(events, 1);
  // The syncers come first, then the stores that hold data of the organization, and the filters
  // and date ranges last. Whoever adds a store to the switch has to place it in this list as well.
  EXPECT_EQ(w.targets->calls,
            (std::vector<std::string>{"syncers.SwitchContext", "alerts.switchContext", "alerts.clearLoadingState",
                                      "users.SwitchContext", "statistics.switchContext", "channels.switchContext",
                                      "filters.clearFilters", "filters.setDateRange", "statistics.setDateOption",
                                      "statistics.setDateRange"}));
  EXPECT_EQ(w.targets->dateOption, "last_3_months");
  ASSERT_EQ(w.targets->filterRanges.size(), 1u);
  EXPECT_EQ(w.targets->filterRanges[0].end, w.clock.now());
  // The fake clock stands still, so the range can be compared exactly: it ends now and starts 90
  // days of 24 hours earlier, not three calendar months.
  EXPECT_EQ(w.targets->filterRanges[0].end - w.targets->filterRanges[0].start, std::chrono::hours(24 * 90));
  // With nobody logged in there is no user to save for, so the choice goes to the machine-wide
  // key.
  EXPECT_EQ(w.storage->values["defaultOrg"], "A");

  // A selection made in A is dropped when B becomes current.
  auto rs = w.roomset(*b, "rs", "R");
  store.selectRoomset(rs);
  ASSERT_EQ(store.selectedRoomsets().size(), 1u);
  store.setCurrentOrganization(b);
  w.settle();
  EXPECT_EQ(store.currentOrganization(), b);
  EXPECT_TRUE(store.selectedRoomsets().empty());
  // The flag has to be reset together with the set. An empty selection still marked as explicit
  // means "show no rooms", and the new organization would open empty.
  EXPECT_FALSE(store.hasExplicitRoomsetSelection());
  EXPECT_EQ(w.storage->values["defaultOrg"], "B");
}

TEST(FleetStoreSwitch, SameOrganizationWithServerDataChangesNothing) {
  FleetWorld w;
  auto& store = w.store();
  auto a = w.org("A");
  store.setCurrentOrganization(a);
  w.settle();
  auto room = w.room(*a, nullptr, "r");
  store.setCurrentRoom(room);
  // Drops what the first switch recorded; the listener and the capture below are likewise created
  // late, so they see the second call alone.
  w.targets->calls.clear();
  int events = 0;
  auto sub = store.inactivityConfigChanges().listen([&](const std::monostate&) { ++events; });
  Capture capture;

  store.setCurrentOrganization(w.org("A"));  // another record with the same label
  w.settle();
  EXPECT_EQ(store.currentOrganization(), a);
  EXPECT_EQ(store.currentRoom(), room);
  EXPECT_TRUE(w.targets->calls.empty());
  EXPECT_EQ(events, 0);
  // Not even a log line is written, which shows that the call ends before any of the switch's
  // steps.
  EXPECT_EQ(capture.size(), 0u);
}

TEST(FleetStoreSwitch, SameLabelWithoutServerDataRunsTheSwitchButKeepsTheSelection) {
  FleetWorld w(false);
  w.logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "A"}});
  auto& store = w.store();
  // The second argument leaves out the server data. A record like this may be a mere placeholder,
  // so an equal label does not end the call early, as it does in the test above.
  auto bare = w.org("A", false);
  auto rs = w.roomset(*bare, "rs", "R");
  store.setCurrentOrganization(bare);
  w.settle();
  store.selectRoomset(rs);
  // The selection is settled before the second switch, so what is found afterwards was kept and
  // not made by late work of the first one.
  w.settle();
  Capture capture;
  auto fresh = w.org("A", false);
  store.setCurrentOrganization(fresh);
  w.settle();
  // The new record becomes the current one, although the selected roomset was created under the
  // old record.
  EXPECT_EQ(store.currentOrganization(), fresh);
  EXPECT_TRUE(capture.has("FleetStore: Same organization (A), keeping selectedRoomsets and cache"));
  EXPECT_EQ(store.selectedRoomsets().size(), 1u);
  EXPECT_TRUE(store.hasExplicitRoomsetSelection());
}

TEST(FleetStoreSwitch, NewLoginFlagSurvivesOnlyTheMakersOrganization) {
  FleetWorld w;
  auto& store = w.store();
  store.markAsNewLogin();
  // The flag is checked without a settle(), so it has to be kept or cleared within the call
  // itself.
  store.setCurrentOrganization(w.org("karvo"));
  EXPECT_TRUE(store.isNewLogin());
  store.setCurrentOrganization(w.org("care"));
  EXPECT_FALSE(store.isNewLogin());
  store.markAsNewLogin();
  store.clearNewLoginFlag();
  EXPECT_FALSE(store.isNewLogin());
  store.markAsNewLogin();
  store.clearStore();
  EXPECT_FALSE(store.isNewLogin());
}

TEST(FleetStoreSwitch, FailingStoreIsLoggedAndTheChoiceIsStillSavedPerUser) {
  // Without registered targets the update of the other stores fails as soon as it looks for them.
  // The current organization must still change and the choice must still be saved.
  FleetWorld w(false, /*registerTargets=*/false);
  w.logIn({{"oid", "u"}, {"role", 2}, {"organizationLabel", "A"}, {"email", "n@care.test"}});
  Capture capture;
  auto& store = w.store();
  auto a = w.org("A");
  store.setCurrentOrganization(a);
  w.settle();
  EXPECT_EQ(store.currentOrganization(), a);
  EXPECT_TRUE(capture.has("Error updating stores on organization change"));
  EXPECT_EQ(w.history->saves, (std::vector<std::pair<std::string, std::string>>{{"n@care.test", "A"}}));
  EXPECT_TRUE(capture.has("FleetStore: Saved organization A for user n@care.test"));
  // The save for a user takes the place of the machine-wide one, so that key is not even created.
  EXPECT_EQ(w.storage->values.count("defaultOrg"), 0u);

  // A failing machine-wide save is logged too.
  w.session->users.clear();
  w.storage->failWrites = true;
  store.setCurrentOrganization(w.org("B"));
  w.settle();
  EXPECT_TRUE(capture.has("Error saving user organization"));
}

TEST(FleetStoreSwitch, PreviewModeAndClearing) {
  FleetWorld w;
  auto& store = w.store();
  Capture capture;
  store.setUlvicorePreviewMode(true);
  EXPECT_TRUE(store.ulvicorePreviewModeEnabled());
  // The organization is set while the preview is on, so turning it off happens with a current
  // organization in place.
  store.setCurrentOrganization(w.org("A"));
  store.setUlvicorePreviewMode(false);
  EXPECT_TRUE(capture.has("FleetStore: ULVICore Preview Mode ENABLED"));
  EXPECT_TRUE(capture.has("FleetStore: Preview mode disabled, current organization will reflect real state"));

  store.populateOrganizationsLight({summary("A", "ulvicore")});
  store.deleteAll();
  EXPECT_EQ(store.currentOrganization(), nullptr);
  // Filling the light list had marked the store as initialized; deleteAll() takes that back along
  // with the current organization.
  EXPECT_FALSE(store.initialized());
  w.storage->values["defaultOrg"] = "A";
  store.clearStore();
  EXPECT_EQ(w.storage->values["defaultOrg"], "A");  // neither clear touches storage
}

TEST(FleetStoreSwitch, AFailingStoreDoesNotKeepTheLaterOnesOnTheOldOrganization) {
  FleetWorld w;
  // The alerts store fails at its switch, so both of its calls are missing below. The other eight
  // of the usual ten follow in the same order, because one failure is logged and does not end the
  // sequence.
  w.targets->failAlerts = true;
  Capture capture;
  w.store().setCurrentOrganization(w.org("A"));
  w.settle();
  EXPECT_TRUE(capture.has("Error updating stores on organization change"));
  EXPECT_EQ(w.targets->calls,
            (std::vector<std::string>{"syncers.SwitchContext", "users.SwitchContext", "statistics.switchContext",
                                      "channels.switchContext", "filters.clearFilters", "filters.setDateRange",
                                      "statistics.setDateOption", "statistics.setDateRange"}));
}

}  // namespace
}  // namespace ulvi::test
