// The top bar's and the profile menu's decisions over the fleet store's test world and a session the test
// sets: the roomset entries and their "all" state, who sees the organization choice, the Sotra shortcut,
// the menu's pages, the logout hand-back and the logo's seven taps.
#include "ulvi_common/presentation/top_bar/store/top_bar_model.h"

#include <gtest/gtest.h>

#include "shell_fakes.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"

namespace ulvi::test {
namespace {

struct ShellWorld : FleetWorld {
  // The members below, care among them, are initialized before this body runs, so the roomsets can
  // be attached to it. Of the seven labels, the one with a leading underscore, the empty one and
  // the missing one do not appear in the entries; "East" is there twice on purpose.
  ShellWorld() {
    logIn({{"oid", "u"}, {"role", 5}, {"organizationLabel", "care"}});
    store();
    for (auto label :
         std::vector<std::optional<std::string>>{"West", "_tech", "", std::nullopt, "East", "Central", "East"})
      rs.push_back(roomset(*care, "rs" + std::to_string(rs.size()), label));
  }
  // An empty list means care alone. care is made current in either case, so a list passed in
  // should contain it.
  void open(std::vector<std::shared_ptr<ObservableOrganization>> orgs = {}) {
    if (orgs.empty()) orgs = {care};
    store().setOrganizationList(orgs);
    store().setCurrentOrganization(care);
    settle();
  }
  // The callbacks capture this world and read kiosk and pinUser when called, so a test may change
  // them after building the model, but the world has to outlive it.
  ShellModel model() {
    ShellServices s;
    s.session = session_;
    s.fleet = std::shared_ptr<FleetStore>(store_);
    s.navigate = [this](const std::string& l) { visited.push_back(l); };
    // The name is taken by value, so it lives in the coroutine's own frame.
    s.hasPinLogin = [this](std::string u) -> base::async::Task<bool> { co_return u == pinUser; };
    s.isLinuxKiosk = [this] { return kiosk; };
    return ShellModel(std::move(s));
  }
  // Which entries the bar's dropdown shows selected.
  std::vector<std::string> shownSelected(ShellModel& m) {
    std::vector<std::string> out;
    for (const auto& e : m.roomsetEntries())
      if (m.roomsetEntrySelected(e)) out.push_back(e);
    return out;
  }

  std::shared_ptr<FakeShellSession> session_ = std::make_shared<FakeShellSession>();
  std::shared_ptr<ObservableOrganization> care = org("care");
  std::vector<RoomsetPtr> rs;
  std::vector<std::string> visited;
  std::string pinUser;
  bool kiosk = false;
};

TEST(TopBarRoomsets, EntriesAndTheAllState) {
  ShellWorld w;
  w.open();
  auto m = w.model();
  // The bar's entries are sorted, while the menu's items below keep the order in which the
  // roomsets were created. Both keep the duplicate.
  EXPECT_EQ(m.roomsetEntries(), (std::vector<std::string>{"Central", "East", "East", "West"}));
  EXPECT_EQ(m.roomsetItems(), (std::vector<std::string>{"West", "East", "Central", "East"}));
  EXPECT_EQ(m.roomsetDropdownKey(), "roomsets_dropdown_care");
  // Clear the selection back to "all": no explicit choice, nothing in the set.
  w.store().deleteAll();
  w.open();
  EXPECT_EQ(w.shownSelected(m), m.roomsetEntries());

  // Entries are asked about by label, so both "East" rows give the same answer and disappear from
  // the shown selection together.
  m.chooseRoomsetEntry("East");  // from "all": every other one stays selected
  EXPECT_EQ(w.shownSelected(m), (std::vector<std::string>{"Central", "West"}));
  EXPECT_TRUE(w.store().hasExplicitRoomsetSelection());
  // Looking at the menu's pages changes nothing.
  (void)m.organizationItems();
  (void)m.roomsetItems();
  (void)m.selectedRoomsetItems("?");
  EXPECT_EQ(w.shownSelected(m), (std::vector<std::string>{"Central", "West"}));

  m.chooseRoomsetEntry("East");  // the first "East" again
  EXPECT_EQ(w.shownSelected(m), (std::vector<std::string>{"Central", "East", "East", "West"}));
  // Compares the size before and after, since an unknown label must neither add a roomset nor
  // reset the selection.
  const auto before = w.store().selectedRoomsets().size();
  m.chooseRoomsetEntry("Gone");  // no such roomset: nothing
  EXPECT_EQ(w.store().selectedRoomsets().size(), before);
}

TEST(TopBarRoomsets, TheMenuPageTogglesFromNothingSelected) {
  ShellWorld w;
  w.open();
  auto m = w.model();
  w.store().deleteAll();
  w.open();
  w.store().unselectRoomset(w.rs[0]);
  // Iterates over a copy, because unselecting changes the set that is being walked.
  for (const auto& r :
       std::vector<RoomsetPtr>(w.store().selectedRoomsets().begin(), w.store().selectedRoomsets().end()))
    w.store().unselectRoomset(r);
  EXPECT_TRUE(m.selectedRoomsetItems("?").empty());
  // With nothing selected, a choice adds just that roomset; from the "all" state above, the same
  // kind of choice removed it.
  m.chooseRoomsetItem("West");
  EXPECT_EQ(m.selectedRoomsetItems("?"), (std::vector<std::string>{"West"}));
  m.chooseRoomsetItem("West");
  EXPECT_TRUE(m.selectedRoomsetItems("?").empty());
}

TEST(TopBarOrganizations, WhoSeesTheChoice) {
  struct Case {
    bool admin, maker;
    int orgs;
    bool shown;
  };
  // A plain user needs at least two organizations to choose from; an admin or a maker sees the
  // choice with a single one.
  for (const auto& c : std::vector<Case>{
           {false, false, 1, false}, {false, false, 2, true}, {true, false, 1, true}, {false, true, 1, true}}) {
    ShellWorld w;
    std::vector<std::shared_ptr<ObservableOrganization>> orgs{w.care};
    if (c.orgs == 2) orgs.push_back(w.org("other"));
    w.open(orgs);
    w.session_->admin.set(c.admin);
    w.session_->karvoAdmin.set(c.maker);
    EXPECT_EQ(w.model().showOrganizationChoice(), c.shown) << c.admin << c.maker << c.orgs;
  }
}

TEST(TopBarOrganizations, MenuItemsAndChoices) {
  ShellWorld w;
  auto beta = w.org("beta");
  auto alpha = w.org("Alpha Care / West");  // shown and passed on as it is
  // An organization named like the selector entry is an organization: the entry is a row of its own.
  auto lookalike = w.org("Organization selector");
  w.open({w.care, beta, alpha, lookalike});
  w.session_->karvoAdmin.set(true);
  auto m = w.model();
  EXPECT_TRUE(m.offersOrganizationSelector());
  // Sorted without regard to case: by byte value "Organization selector" would come before "beta".
  EXPECT_EQ(m.organizationItems(),
            (std::vector<std::string>{"Alpha Care / West", "beta", "care", "Organization selector"}));
  m.chooseOrganizationItem("care");  // the current one
  EXPECT_EQ(w.store().currentOrganization(), w.care);
  m.chooseOrganizationItem("Alpha Care / West");
  EXPECT_EQ(w.store().currentOrganization(), alpha);
  // Choosing by name reaches the organization and leaves the visited list empty; navigation
  // belongs to the separate selector call.
  m.chooseOrganizationItem("Organization selector");
  EXPECT_EQ(w.store().currentOrganization(), lookalike);
  EXPECT_TRUE(w.visited.empty());
  m.chooseOrganizationSelector();
  EXPECT_EQ(w.visited, (std::vector<std::string>{"/home"}));
  // The model reads the session afresh, so the right is lost at once and a second selector call
  // adds no visit.
  w.session_->karvoAdmin.set(false);
  EXPECT_FALSE(m.offersOrganizationSelector());
  m.chooseOrganizationSelector();
  EXPECT_EQ(w.visited.size(), 1u);
}

TEST(TopBarSotra, Shortcut) {
  using P = ulvicore::OnboardingPhase;
  struct Case {
    const char* what;
    bool coreServer, maker, admin;
    std::optional<P> phase;  // none: no project
    std::optional<std::string> key;
  };
  // The maker gets the start shortcut without a project and even without a core server. An admin
  // needs a core server and a project in the set-up phase; once it is live the shortcut is gone.
  const std::vector<Case> cases = {
      {"maker, no project", false, true, false, std::nullopt, "topbar_sotra_init_project_shortcut"},
      {"admin, no project", true, false, true, std::nullopt, std::nullopt},
      {"admin, set-up phase", true, false, true, P::setup, "topbar_sotra_setup_shortcut"},
      {"admin, live phase", true, false, true, P::live, std::nullopt},
      {"nurse, set-up phase", true, false, false, P::setup, std::nullopt},
      {"admin, open API organization", false, false, true, P::setup, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShellWorld w;
    // Changed before open(), so the store receives the organization in its final state. Cases with
    // a core server keep the fixture's own record.
    if (!c.coreServer) w.care->SourceDTO_ErpData().set(kLogistic, ulvicore::Organization{.readyToMigrate = false});
    if (c.phase) w.care->setOnboardingProjectOverride(ulvicore::OnboardingProjectDto{.phase = c.phase});
    w.open();
    w.session_->karvoAdmin.set(c.maker);
    w.session_->admin.set(c.admin);
    auto pill = w.model().sotraShortcut();
    EXPECT_EQ(pill ? std::optional<std::string>(pill->key) : std::nullopt, c.key);
  }
}

TEST(ProfileMenu, RoleChipAvatarAndChangePin) {
  ShellWorld w;
  w.open();
  auto m = w.model();
  // No user has been set yet, so the letter and the role fall back to "U" and unknown.
  EXPECT_EQ(m.avatarLetter(), "U");
  EXPECT_EQ(m.roleChipKey(), "common.user.role.unknown");
  struct Case {
    std::string name;
    std::int64_t role;
    std::string letter, key;
  };
  // The letter comes from the part before the "@", so "@x" has none and falls back to "U". "é" is
  // two bytes in UTF-8 and has to be taken whole; it is not upper-cased. Role 6 has no key of its
  // own.
  for (const auto& c : std::vector<Case>{{"zoe@care.test", 5, "Z", "common.user.role.ulvi_admin"},
                                         {"ana", 6, "A", "common.user.role.unknown"},
                                         {"@x", 11, "U", "common.user.role.medical_admin"},
                                         {"élise", 2, "é", "common.user.role.nurse"}}) {
    w.session_->setUser(c.name, c.role);
    EXPECT_EQ(m.avatarLetter(), c.letter) << c.name;
    EXPECT_EQ(m.avatarColorName(), c.name);
    EXPECT_EQ(m.roleChipKey(), c.key);
  }
  // The last turn of the loop left this user in the session, so the names match.
  w.pinUser = "élise";
  EXPECT_TRUE(tevra::test::drive(w.scheduler, m.changePinAvailable()));
  w.kiosk = true;  // never on a kiosk machine
  EXPECT_FALSE(tevra::test::drive(w.scheduler, m.changePinAvailable()));
}

TEST(ProfileMenu, LogoutHandsAKioskBackFirst) {
  struct Case {
    bool kiosk, handBack;
    std::vector<std::string> calls;
  };
  // Off a kiosk the hand-back is not tried, even though it would succeed. On a kiosk a successful
  // hand-back replaces the logout, and a refused one is followed by it.
  for (const auto& c : std::vector<Case>{
           {false, true, {"logout"}}, {true, true, {"switchToKiosk"}}, {true, false, {"switchToKiosk", "logout"}}}) {
    ShellWorld w;
    w.kiosk = c.kiosk;
    w.session_->handBack = c.handBack;
    // The temporary model lives until the end of this statement, and drive runs the coroutine
    // within it.
    tevra::test::drive(w.scheduler, w.model().logout());
    EXPECT_EQ(w.session_->calls, c.calls);
  }
}

TEST(ProfileMenu, StorePageSurvives) {
  ProfileMenuStore s;
  s.setState(ProfileMenuState::organizations);
  EXPECT_EQ(s.state(), ProfileMenuState::organizations);
}

TEST(LogoTaps, SevenWithinThreeSecondsOfTheFirst) {
  base::async::ManualScheduler clock;
  int opened = 0;
  LogoTapCounter c(clock, [&] { ++opened; });
  // Taps fall at 0, 400 and so on up to 2400 ms, so the seventh is still inside the three seconds;
  // it opens once and resets the count.
  for (int i = 0; i < 7; ++i) {
    c.tap();
    clock.advance(std::chrono::milliseconds(400));
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(c.count(), 0);
  for (int i = 0; i < 6; ++i) c.tap();
  // The window counts from the first tap, so after 3001 ms the six are void and the next tap
  // starts a new series at 1.
  clock.advance(std::chrono::milliseconds(3001));
  c.tap();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(c.count(), 1);
}

}  // namespace
}  // namespace ulvi::test

#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"
#include "ulvi_common/presentation/top_bar/store/app_shell_registration.h"

namespace ulvi::test {
namespace {

TEST(AppShellRegistration, OneStoreEachForTheProcess) {
  di::ServiceLocator locator;
  auto mine = std::make_shared<ProfileMenuStore>();
  // Registered beforehand, so the registration must leave an existing store in place rather than
  // replace it; the drawer store, not registered here, must come back as the same instance twice.
  locator.registerSingleton<ProfileMenuStore>(mine);
  registerAppShellStores(locator);
  EXPECT_EQ(locator.get<ProfileMenuStore>(), mine);
  EXPECT_EQ(locator.get<NavDrawerStore>(), locator.get<NavDrawerStore>());
}

}  // namespace
}  // namespace ulvi::test
