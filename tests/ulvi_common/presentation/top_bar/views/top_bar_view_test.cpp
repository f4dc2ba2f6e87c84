// The top bar, its profile menu and the API health pill on the display, at the three window widths, over the
// fleet store's test world and a session the test sets. Widgets are found by their keys and clicked.
#include <atkmm/object.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/rx/observable_list.h"
#include "tests/support/drive.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "tests/ulvi_common/presentation/top_bar/store/shell_fakes.h"
#include "ulvi_common/presentation/top_bar/api_health_widget.h"
#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"
#include "ulvi_common/presentation/top_bar/store/top_bar_model.h"
#include "ulvi_common/presentation/top_bar/top_bar_widget.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace ulvi::test {
namespace {

using ui::test::find;
using ui::test::findAll;

// A window of `width` holding an overlay host whose page is a column with the bar on top.
struct BarWorld : FleetWorld {
  // Builds the data first and the widgets last, so the bar starts with three roomsets, two
  // organizations and a settled store. Role 4 makes the session an administrator and role 5 a
  // maker administrator, never both, and the tests choose between them through `role`.
  explicit BarWorld(int width, std::int64_t role = 4) {
    logIn({{"oid", "u"}, {"role", role}, {"organizationLabel", "care"}});
    store();
    for (const char* l : {"West", "East", "Central"}) rs[l] = roomset(*care, std::string("rs") + l, l);
    store().setOrganizationList({care, org("other")});
    store().setCurrentOrganization(care);
    settle();
    session_->setUser("nora@care.test", role);
    session_->admin.set(role == 4);
    session_->karvoAdmin.set(role == 5);
    window.set_default_size(width, 600);
    window.add(host);
    TopBarOptions o;
    o.title = "tevra.page.title.kiosk";
    o.scheduler = &scheduler;
    o.openDrawer = [this] { ++drawerOpened; };
    o.showDebugOverlay = [this] { ++overlays; };
    o.currentApp = [] { return nullptr; };
    ShellServices s;
    s.session = session_;
    s.fleet = std::shared_ptr<FleetStore>(store_);
    s.navigate = [this](const std::string& l) { visited.push_back(l); };
    // The lambda captures nothing and takes its string by value, so the coroutine's frame holds
    // all it needs even if it resumes after the lambda object is gone.
    s.hasPinLogin = [](std::string) -> base::async::Task<bool> { co_return false; };
    s.isLinuxKiosk = [] { return false; };
    auto bar = makeTopBarWidget(std::move(s), menu, std::move(o));
    // Packing does not take ownership: the page shows the bar while `bar_` keeps it alive.
    page.pack_start(*bar, Gtk::PACK_SHRINK);
    bar_ = std::move(bar);
    host.add(page);
    window.show_all();
    // The bar's elements depend on its width, so no test may look before the real allocation has
    // arrived. One pixel of slack is allowed. The flush after it lets work queued by that
    // allocation finish.
    EXPECT_TRUE(tevra::test::pumpGlib([&] { return bar_->get_allocated_width() >= width - 1; }));
    ui::test::flush();
  }
  // The bar goes first, and the loop is flushed while the window, the host, the store and the
  // scheduler still exist, so work it left queued does not run against destroyed members.
  ~BarWorld() {
    bar_.reset();
    ui::test::flush();
  }
  // True for exactly one match, so a duplicate left behind by a rebuild fails an expected key just
  // as a missing widget does.
  bool has(const std::string& key) { return findAll(window, key).size() == 1; }
  // Sorted, so that the expectations do not depend on the order in which the store lists its
  // selection. The label is dereferenced unchecked, which holds because the constructor labels
  // every roomset.
  std::vector<std::string> selected() {
    std::vector<std::string> out;
    for (const auto& r : store().selectedRoomsets()) out.push_back(*r->label());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::shared_ptr<FakeShellSession> session_ = std::make_shared<FakeShellSession>();
  std::shared_ptr<ProfileMenuStore> menu = std::make_shared<ProfileMenuStore>();
  std::shared_ptr<ObservableOrganization> care = org("care");
  std::map<std::string, RoomsetPtr> rs;
  std::vector<std::string> visited;
  int drawerOpened = 0;
  int overlays = 0;
  // The order of these members matters: the host is built from `panel`, so that comes first, and
  // destruction runs backwards from the bar through the page and the host to the window.
  ui::PanelController panel;
  Gtk::Window window;
  ui::OverlayHost host{panel, scheduler};
  Gtk::Box page{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> bar_;
};

// The three widths stand for three layouts: 1280 shows the selectors and the title, 800 the title
// alone, and 500 the logo in its place. The menu and profile buttons stay in all of them.
TEST(TopBarView, ElementsPerWidth) {
  struct Case {
    int width;
    bool dropdowns, title, logo;
  };
  for (const auto& c :
       std::vector<Case>{{1280, true, true, false}, {800, false, true, false}, {500, false, false, true}}) {
    SCOPED_TRACE(c.width);
    BarWorld w(c.width);
    EXPECT_EQ(w.has("topbar_org_selector"), c.dropdowns);
    EXPECT_EQ(w.has("roomsets_dropdown_care"), c.dropdowns);
    EXPECT_EQ(w.has("topbar_title"), c.title);
    EXPECT_EQ(w.has("topbar_logo"), c.logo);
    EXPECT_TRUE(w.has("topbar_menu_button") && w.has("topbar_profile_button"));
    EXPECT_FALSE(w.has("api_health_pill"));  // maker administrators only
  }
}

TEST(TopBarView, OneRoomsetClickFromAllAndTheMenuPagesKeepTheSelection) {
  BarWorld w(1280);
  ASSERT_FALSE(w.store().hasExplicitRoomsetSelection());  // every roomset visible
  find<Gtk::Button>(w.window, "roomsets_dropdown_care").clicked();
  // With no explicit selection all three count as selected, so a click on East takes it out and
  // leaves Central and West, rather than selecting East alone.
  find<Gtk::Button>(w.window, "roomsets_dropdown_careItem:East").clicked();
  EXPECT_EQ(w.selected(), (std::vector<std::string>{"Central", "West"}));
  // The menu's general page, then on a narrower window its organizations page and back.
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();
  ASSERT_TRUE(w.has("profile_menu_general"));
  EXPECT_EQ(find<Gtk::Label>(w.window, "profile_menu_role_chip").get_text(), "common.user.role.admin");
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();  // closes
  EXPECT_FALSE(w.has("profile_menu"));

  BarWorld narrow(800);
  // Reaches the same selection through the store, so the check at the end shows that moving
  // between menu pages leaves it alone.
  narrow.store().unselectRoomset(narrow.rs["East"]);
  find<Gtk::Button>(narrow.window, "topbar_profile_button").clicked();
  find<Gtk::Button>(narrow.window, "profile_menu_organization_item").clicked();
  EXPECT_TRUE(narrow.has("profile_menu_page_item:care"));
  find<Gtk::Button>(narrow.window, "profile_menu_page_back").clicked();
  EXPECT_TRUE(narrow.has("profile_menu_general"));
  EXPECT_EQ(narrow.selected(), (std::vector<std::string>{"Central", "West"}));
}

TEST(TopBarView, MenuPageSurvivesClosingAndTheLayerClosesIt) {
  // At 500 the bar has no roomset dropdown, so the selection is made on the menu's roomsets page.
  // The click takes West out of the full set.
  BarWorld w(500);
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();
  find<Gtk::Button>(w.window, "profile_menu_roomsets_item").clicked();
  find<Gtk::Button>(w.window, "profile_menu_page_item:West").clicked();
  EXPECT_EQ(w.selected(), (std::vector<std::string>{"Central", "East"}));
  EXPECT_TRUE(w.has("profile_menu_page"));  // the menu stays open
  // The first press closes the menu and the second opens it again; the page it was on has to
  // survive in between.
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();
  EXPECT_TRUE(w.has("profile_menu_page_item:West"));  // reopened on the roomsets page
}

// The maker's entry to the organization selector is a row of its own, with an icon and the plain text (no
// prefix the shipped fonts cannot draw); its press leaves for "/home", whatever an organization is named.
TEST(TopBarView, OrganizationSelectorRowOnTheOrganizationsPage) {
  // Role 5 is what brings the leading row; the session is then a maker administrator and not an
  // ordinary one.
  BarWorld w(800, 5);
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();
  find<Gtk::Button>(w.window, "profile_menu_organization_item").clicked();
  auto& lead = find<Gtk::Button>(w.window, "profile_menu_page_lead");
  // The accessible name is compared whole, so a prefix added to the text would fail here.
  EXPECT_EQ(lead.get_accessible()->get_name(), "common.organization_selector");
  // The row has a key of its own, so it cannot be confused with an organization that bears the
  // same name.
  EXPECT_FALSE(w.has("profile_menu_page_item:common.organization_selector"));
  EXPECT_TRUE(w.has("profile_menu_page_item:other"));
  lead.clicked();
  EXPECT_EQ(w.visited, (std::vector<std::string>{"/home"}));
}

// The organizations page is rebuilt after a choice (the current organization changed): the typed search stays,
// and so do the rows it keeps. Another page, or the menu opened afresh, starts with an empty search.
TEST(TopBarView, TheOrganizationSearchOutlivesTheRebuildAfterAChoice) {
  BarWorld w(800, 5);
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();
  find<Gtk::Button>(w.window, "profile_menu_organization_item").clicked();
  // Kept only to compare addresses later. The choice below rebuilds the page, after which this
  // pointer must not be followed.
  auto* search = &find<Gtk::Entry>(w.window, "profile_menu_page_search");
  // Upper case on purpose: the search has to find "other" regardless of case and drop "care".
  search->set_text("OTH");
  EXPECT_FALSE(w.has("profile_menu_page_item:care"));
  find<Gtk::Button>(w.window, "profile_menu_page_item:other").clicked();
  // Settling completes the change of organization, and the flush then lets the widgets rebuild
  // from it.
  w.settle();
  ui::test::flush();
  ASSERT_EQ(w.store().currentOrganization()->organizationLabel(), "other");
  auto& rebuilt = find<Gtk::Entry>(w.window, "profile_menu_page_search");
  // Without a new entry widget the kept text would prove nothing about the rebuild.
  EXPECT_NE(&rebuilt, search);
  EXPECT_EQ(rebuilt.get_text(), "OTH");
  EXPECT_FALSE(w.has("profile_menu_page_item:care"));
  EXPECT_TRUE(w.has("profile_menu_page_item:other"));

  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();  // closes
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();  // reopens on the organizations page
  EXPECT_EQ(find<Gtk::Entry>(w.window, "profile_menu_page_search").get_text(), "");
  find<Gtk::Entry>(w.window, "profile_menu_page_search").set_text("oth");
  find<Gtk::Button>(w.window, "profile_menu_page_back").clicked();
  find<Gtk::Button>(w.window, "profile_menu_organization_item").clicked();
  EXPECT_EQ(find<Gtk::Entry>(w.window, "profile_menu_page_search").get_text(), "");
  EXPECT_TRUE(w.has("profile_menu_page_item:care"));
}

TEST(TopBarView, LogoutFromTheMenu) {
  BarWorld w(1280);
  find<Gtk::Button>(w.window, "topbar_profile_button").clicked();
  find<Gtk::Button>(w.window, "profile_menu_logout_item").clicked();
  // The logout runs as asynchronous work, so its call is looked for only after settling. The list
  // must hold that one call and no other.
  w.settle();
  EXPECT_EQ(w.session_->calls, std::vector<std::string>{"logout"});
  EXPECT_FALSE(w.has("profile_menu"));
}

TEST(TopBarView, SevenTapsOnTheTitleWithinThreeSeconds) {
  BarWorld w(1280);
  auto& title = find<Gtk::Button>(w.window, "topbar_title");
  for (int i = 0; i < 6; ++i) title.clicked();
  // Six taps fall at 0 ms and the seventh at 3001 ms, just too late to count with them. It then
  // opens a new run: six more at 400 ms steps end at 5401 ms, which is 2400 ms after it, so seven
  // taps fit and the overlay opens once.
  w.scheduler.advance(std::chrono::milliseconds(3001));
  title.clicked();
  EXPECT_EQ(w.overlays, 0);
  for (int i = 0; i < 6; ++i) {
    w.scheduler.advance(std::chrono::milliseconds(400));
    title.clicked();
  }
  EXPECT_EQ(w.overlays, 1);
}

TEST(TopBarView, DrawerButtonAndMakerPill) {
  BarWorld w(1280, 5);
  find<Gtk::Button>(w.window, "topbar_menu_button").clicked();
  EXPECT_EQ(w.drawerOpened, 1);
  EXPECT_TRUE(w.has("topbar_sotra_init_project_shortcut"));
  w.session_->loggedIn.set(false);  // the check of rights refuses
  // The button is still there and can be pressed, but the count stays at 1, so the refusal happens
  // at the press.
  find<Gtk::Button>(w.window, "topbar_menu_button").clicked();
  EXPECT_EQ(w.drawerOpened, 1);
}

TEST(ApiHealthView, FromLoadingToTheSyncersFigures) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed(scheduler);
  // The pill follows this list. The checks below come straight after each change, with no flush or
  // clock step, so it must update synchronously.
  base::rx::ObservableList<std::shared_ptr<syncer::KarvoDataSyncer>> syncers;
  const std::string url = "https://logistic.test";
  auto pill = makeApiHealthWidget(syncers, url, [] { return nullptr; });
  EXPECT_EQ(find<Gtk::Label>(*pill, "api_health_loading").get_text(), "common.api_health.loading");
  // The syncer carries the same address the pill was made with, and its position shows as soon as
  // it joins the list.
  auto poll = std::make_shared<TestSyncer>(syncer::SyncerKind::UlvicoreSPFleet, url, scheduler);
  syncers.push_back(poll);
  EXPECT_EQ(find<Gtk::Label>(*pill, "api_health_1").get_text(), " #0/12");
  poll->setSp_position(7);
  EXPECT_EQ(find<Gtk::Label>(*pill, "api_health_1").get_text(), " #7/12");
  EXPECT_EQ(find<Gtk::Label>(*pill, "api_health_3").get_text(), " lm N/A");
  EXPECT_EQ(find<Gtk::Label>(*pill, "api_health_5").get_text(), " 0o");
  // An empty list takes the pill back to its loading text. `poll` still holds the syncer, so it
  // outlives the removal and is disposed by hand at the end.
  syncers.clear();
  EXPECT_EQ(findAll(*pill, "api_health_loading").size(), 1u);
  poll->dispose();
}

}  // namespace
}  // namespace ulvi::test
