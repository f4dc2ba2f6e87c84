// The organization selector on a display over the fleet store's test world: a spinner without organizations,
// the logo view with one, the list with more; the event-count sort only from 600 px; a recent card
// impersonates its user again.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "base/storage/preferences_file.h"
#include "tests/base/storage/storage_test_util.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"
#include "ulvi_common/presentation/features/organization/common_organization_selector.h"
#include "ulvi_common/presentation/features/organization/store/organization_selector_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace ulvi::organization {
namespace {

// Each test fills the fleet before or after show(), lets things settle and looks widgets up by
// key. The selector's services are small lambdas that record what was asked, so no server takes
// part.
class CommonOrganizationSelectorViewTest : public tevra::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The fleet lists every organization to a maker administrator.
    world_.logIn({{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"username", "support@karvo"}});
    auto file = std::make_shared<base::storage::PreferencesFile>(dir() / "prefs.json");
    history_ = std::make_shared<ImpersonationHistoryStore>(std::make_shared<SharedPreferenceHelper>(file));
    // The username "support" is also the name under which the last test records its history entry;
    // they must agree for the card to appear.
    user_ = test::FleetWorld::makeUser(
        {{"oid", "u1"}, {"role", 5}, {"organizationLabel", "karvo"}, {"username", "support"}});
    host_ = std::make_unique<ui::OverlayHost>(panel_, world_.scheduler);
  }
  void TearDown() override {
    // The host leaves the window before it is destroyed, and the page it owns goes with it.
    window_.remove();
    page_.reset();
    host_.reset();
    TempDirTest::TearDown();
  }

  // The width is chosen by the test because the layout depends on it. The services are put
  // together here and not in SetUp(), so a test can prepare the fleet and the history first.
  void show(int width) {
    // Called for its effect, since the next lines copy world_.store_ directly.
    world_.store();
    OrganizationSelectorStore::Services s;
    s.fleet = world_.store_;
    s.anyMakerAdmin = [] { return true; };
    s.user = [this] { return user_; };
    s.isLoggedIn = [] { return true; };
    // Answers with an empty list, so the tiles have to work without statistics.
    s.fetchStats = []() -> base::async::Task<std::vector<OrganizationWithStats>> {
      co_return std::vector<OrganizationWithStats>{};
    };
    s.history = history_;
    // Joins the arguments as label/source/username, so a single string comparison also checks
    // their order.
    s.impersonate = [this](std::string label, std::string source, std::string username) -> base::async::Task<void> {
      impersonated_.push_back(label + "/" + source + "/" + username);
      co_return;
    };
    // A fixed clock, later than the impersonation time of 9'000'000'000 that the last test
    // records.
    s.now = [] { return std::int64_t{10'000'000'000}; };
    s.onSelected = [this] { ++selected_; };
    store_ = OrganizationSelectorStore::create(std::move(s));
    CommonOrganizationSelectorOptions options;
    options.host = host_.get();
    options.title = "Choose an organization";
    page_ = makeCommonOrganizationSelector(world_.locator, store_, std::move(options));
    // Ownership moves to the host, which leaves page_ null from here on.
    host_->setContent(std::move(page_));
    window_.set_default_size(width, 800);
    window_.resize(width, 800);
    window_.add(*host_);
    window_.show_all();
    settle();
  }
  void settle() {
    // Store work can change widgets, and widget work can start new store work, so the two take
    // turns for several rounds instead of one.
    for (int i = 0; i < 5; ++i) {
      world_.settle();
      ui::test::flush();
    }
  }
  // False both for a widget that does not exist and for one that is hidden. The mapped check also
  // rules out a child that its container keeps off the screen, as a stack does with its other
  // pages.
  bool visible(const std::string& key) {
    const auto all = ui::test::findAll(*host_, key);
    return !all.empty() && all.front()->is_visible() && all.front()->get_mapped();
  }

  // Declared first and so destroyed last, after the stores and widgets built on it.
  test::FleetWorld world_;
  std::shared_ptr<ImpersonationHistoryStore> history_;
  std::shared_ptr<User> user_;
  std::shared_ptr<OrganizationSelectorStore> store_;
  std::vector<std::string> impersonated_;
  int selected_ = 0;
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_;
  std::unique_ptr<Gtk::Widget> page_;
  Gtk::Window window_;
};

TEST_F(CommonOrganizationSelectorViewTest, NoneOneAndManyOrganizations) {
  show(1280);
  EXPECT_TRUE(visible("organizationSelectorWaiting"));
  EXPECT_FALSE(visible("organizationSelectorScroll"));
  // The view has to follow the fleet while it is on display; show() is not called again.
  world_.store().setOrganizationList({world_.org("karvo")});
  settle();
  EXPECT_TRUE(visible("organizationSelectorSingle"));
  EXPECT_FALSE(visible("organizationSelectorWaiting"));
  world_.store().setOrganizationList({world_.org("karvo"), world_.org("tilleuls")});
  settle();
  EXPECT_TRUE(visible("organizationSelectorScroll"));
  EXPECT_TRUE(visible("organizationTile_tilleuls"));
  EXPECT_TRUE(visible("sortButton_eventCount"));
  ui::test::find<Gtk::Button>(*host_, "organizationTile_tilleuls").clicked();
  settle();
  // Exactly one over the whole sequence, so passing through the waiting and single views did not
  // report a selection.
  EXPECT_EQ(selected_, 1);
}

TEST_F(CommonOrganizationSelectorViewTest, TheNarrowLayoutHasNoEventCountSort) {
  world_.store().setOrganizationList({world_.org("karvo"), world_.org("tilleuls")});
  // One pixel below the 600 at which the event-count sort appears.
  show(599);
  EXPECT_TRUE(visible("sortButton_alertCount"));
  // Asks for the widget's absence, which visible() could not tell apart from a hidden button.
  EXPECT_TRUE(ui::test::findAll(*host_, "sortButton_eventCount").empty());
}

TEST_F(CommonOrganizationSelectorViewTest, ARecentCardImpersonatesItsUserAgain) {
  world_.store().setOrganizationList({world_.org("karvo"), world_.org("tilleuls")});
  ImpersonationHistoryEntry entry;
  entry.username = "infirmier@tilleuls";
  entry.displayName = "Inès Martin";
  entry.organizationLabel = "tilleuls";
  entry.source = "ulvicore";
  entry.role = 2;
  entry.impersonatedAt = wire::DateTime{9'000'000'000, false};
  // Detached, so nothing waits for the write here; the settle() that follows lets it run before
  // the selector is built.
  history_->record("support", entry).detach();
  world_.settle();
  show(1280);
  ASSERT_TRUE(visible("recentImpersonation_infirmier@tilleuls"));
  ui::test::find<Gtk::Button>(*host_, "recentImpersonation_infirmier@tilleuls").clicked();
  settle();
  EXPECT_EQ(impersonated_, std::vector<std::string>{"tilleuls/ulvicore/infirmier@tilleuls"});
  // Impersonating from a card also counts as choosing an organization.
  EXPECT_EQ(selected_, 1);
}

}  // namespace
}  // namespace ulvi::organization
