/*
 * Drives the home screen inside an overlay host, over a fake session and a fake fleet, and checks
 * which screen it chooses and what its buttons lead to. A test first prepares the session, then
 * calls open(), which builds the screen and settles it; later changes are checked after a further
 * settle() or flush where they need one. Results come back through the session's records, the
 * lists that the callbacks fill, and the host's dialogs and snack bar. Since the scheduler runs
 * only by hand, a test can also look at a state between two steps.
 */
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/rx/observable_list.h"
#include "tests/tevra/presentation/features/home/store/home_fakes.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/home/home_screen.h"
#include "ulvi_common/core/models/interfaces/fleet_store_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"

namespace tevra::home {
namespace {

using test::FakeHomeSession;
using test::makeUser;

struct FakeFleet : ulvi::FleetStoreInterface {
  base::rx::ObservableList<std::shared_ptr<ulvi::ObservableOrganization>> organizations;
  const base::rx::ObservableList<std::shared_ptr<ulvi::ObservableOrganization>>& organizationList() const override {
    return organizations;
  }
  bool ulvicorePreviewModeEnabled() const override { return false; }
  std::optional<std::string> getOrganizationSource(const std::string&) const override { return std::nullopt; }
  // Only the label is set, so that is what tells one organization from another in these tests.
  void add(const std::string& label) {
    auto o = std::make_shared<ulvi::ObservableOrganization>();
    o->setOrganizationLabel(label);
    organizations.push_back(o);
  }
};

class HomeScreenView : public ::testing::Test {
 protected:
  // Members are initialized before this body runs, so host_ already exists when it is added. Of
  // the three organizations one is the kiosk's own in most tests, which leaves two for the search
  // to choose between.
  HomeScreenView() {
    session_ = std::make_shared<FakeHomeSession>();
    fleet_.add("karvo");
    fleet_.add("clinic");
    fleet_.add("hospital");
    window_.set_default_size(1000, 700);
    window_.add(*host_);
  }
  ~HomeScreenView() override {
    // The fields detach from the keyboard as they go: before the keyboard is reset.
    host_.reset();
    ulvi::VirtualKeyboardService::resetForTesting();
  }

  void open() {
    HomeScreenOptions options;
    // A plain named label takes the place of the kiosk's view: the tests only ask whether that
    // view was chosen.
    options.kioskView = [] {
      auto label = std::make_unique<Gtk::Label>("grid");
      label->set_name("kioskViewStandIn");
      return label;
    };
    options.session = session_;
    options.isLinuxKiosk = [] { return true; };
    options.navigate = [this](std::string route) { visited_.push_back(route); };
    options.connectivity = &monitor_;
    options.fleet = &fleet_;
    options.recordOrganizationOpened = [this](std::string label) { opened_.push_back(label); };
    options.scheduler = &scheduler_;
    host_->setContent(makeHomeScreen(std::move(options)));
    window_.show_all();
    settle();
  }
  // The scheduler goes first, so widget changes made by its tasks are flushed in the same call.
  void settle() {
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  bool has(std::string_view key) { return !ui::test::findAll(*host_, key).empty(); }
  std::string snackText() {
    auto* bar = host_->snackBar();
    // Without a bar the text is empty, so a missing message shows up as a failed comparison and
    // not as a null dereference.
    if (!bar) return {};
    return ui::test::find<Gtk::Label>(*bar, "snackBarMessage").get_text();
  }

  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scoped_{scheduler_};
  // The monitor is told that this is no kiosk, although the screen is told that it is one; a test
  // reports the lost connection itself.
  ulvi::ConnectivityMonitorService monitor_{{.isLinuxKiosk = [] { return false; }, .scheduler = &scheduler_}};
  std::shared_ptr<FakeHomeSession> session_;
  FakeFleet fleet_;
  std::vector<std::string> visited_, opened_;
  Gtk::Window window_;
  ui::PanelController panel_;
  // Declared last because it is built from panel_ and scheduler_, which have to exist before it.
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
};

TEST_F(HomeScreenView, SwitchesScreensWithTheSession) {
  session_->holdKiosk("karvo");
  open();
  EXPECT_TRUE(has("adminInvitationScreen"));
  session_->person.set(makeUser("admin@karvo", "karvo", 5));
  settle();
  EXPECT_TRUE(has("organizationChangeScreen"));
  EXPECT_EQ(find<Gtk::Label>("organizationChangeCurrent").get_text(), "karvo");
  // Both changes come before a single settle(). With nobody logged in the kiosk's organization
  // decides: "karvo" gave the login form above, "clinic" gives the kiosk's view.
  session_->person.set(nullptr);
  session_->holdKiosk("clinic");
  settle();
  EXPECT_TRUE(has("kioskViewStandIn"));
  EXPECT_FALSE(has("adminInvitationScreen"));
}

TEST_F(HomeScreenView, SetupLoginSendsTheFormAndShowsItsErrors) {
  session_->holdKiosk("karvo");
  open();
  // The address has no @ and the password is empty. Both errors have to show after one press, and
  // no login may reach the session.
  find<Gtk::Entry>("adminInvitationEmail").set_text("nurse.clinic.test");
  find<Gtk::Button>("adminInvitationConnect").clicked();
  settle();
  EXPECT_TRUE(find<Gtk::Label>("adminInvitationEmailError").get_visible());
  EXPECT_EQ(find<Gtk::Label>("adminInvitationEmailError").get_text(), "tevra.kiosk.email_invalid");
  EXPECT_TRUE(find<Gtk::Label>("adminInvitationPasswordError").get_visible());
  EXPECT_TRUE(session_->logins.empty());

  // The on-screen keyboard's submit key logs in as the button does.
  session_->loginThrows = "timeout";
  find<Gtk::Entry>("adminInvitationEmail").set_text(" boss@clinic.test ");
  find<Gtk::Entry>("adminInvitationPassword").set_text("secret");
  ulvi::VirtualKeyboardService::instance().submitForm();
  settle();
  ASSERT_EQ(session_->logins.size(), 1u);
  // The blanks around the typed address are gone by the time it reaches the session.
  EXPECT_EQ(session_->logins[0][0], "boss@clinic.test");
  EXPECT_FALSE(find<Gtk::Label>("adminInvitationEmailError").get_visible());
  EXPECT_TRUE(find<Gtk::Widget>("adminInvitationErrorBox").get_visible());
  EXPECT_EQ(find<Gtk::Label>("adminInvitationErrorText").get_text(), "tevra.kiosk.connection_error: timeout");
  // A failed login enables the button again, so the person can retry; the successful login below
  // relies on it.
  EXPECT_TRUE(find<Gtk::Button>("adminInvitationConnect").get_sensitive());

  // The eye shows the password; a lost connection turns the network button red and blinking.
  EXPECT_FALSE(find<Gtk::Entry>("adminInvitationPassword").get_visibility());
  find<Gtk::Button>("adminInvitationShowPassword").clicked();
  EXPECT_TRUE(find<Gtk::Entry>("adminInvitationPassword").get_visibility());
  monitor_.onConnectivityLost();
  // The classes are read without a settle(), so the button has to follow the monitor at once.
  auto style = find<Gtk::Button>("adminInvitationNetwork").get_style_context();
  EXPECT_TRUE(style->has_class("offline"));
  EXPECT_TRUE(style->has_class("blinking"));
  EXPECT_EQ(find<Gtk::Label>("adminInvitationNetworkLabel").get_text(), "tevra.kiosk.no_network_configure");

  // A successful login hands over to the home screen's next choice.
  session_->loginThrows.reset();
  // The person belongs to "clinic" while the kiosk is still held by "karvo", which leads to the
  // configuration screen.
  session_->loginGives = makeUser("boss@clinic.test", "clinic", 4);
  find<Gtk::Button>("adminInvitationConnect").clicked();
  // Only the toolkit is flushed here, not the scheduler. The kiosk's move is still queued, so the
  // configuration screen can be seen before settle() runs it.
  ui::test::flush();
  EXPECT_TRUE(has("homeClientConfigScreen"));
  EXPECT_EQ(find<Gtk::Label>("homeClientConfigLine").get_text(), "tevra.home.configuring_for");
  EXPECT_TRUE(session_->moves.empty());  // after the frame
  settle();
  // The kiosk was moved once; where the process goes on, the person is logged out after the success.
  EXPECT_EQ(session_->moves.size(), 1u);
  EXPECT_EQ(session_->logouts, 1);
  EXPECT_EQ(snackText(), "tevra.home.kiosk_configured");
  EXPECT_TRUE(has("adminInvitationScreen"));
}

TEST_F(HomeScreenView, MakerAdministratorRedirectsTheKioskThroughSelectorAndConfirmation) {
  session_->holdKiosk("karvo");
  session_->person.set(makeUser("admin@karvo", "karvo", 5));
  // Keeps the move pending, so that the disabled buttons can be checked while it runs.
  session_->holdMoves = true;
  open();
  find<Gtk::Button>("changeTargetOrganizationButton").clicked();
  settle();
  ASSERT_EQ(host_->dialogCount(), 1);
  // The kiosk's own organization is not offered; the search filters at once.
  EXPECT_FALSE(has("organizationTile_karvo"));
  EXPECT_TRUE(has("organizationTile_clinic"));
  // Part of the name in another case is enough: "HOSP" keeps "hospital" and drops "clinic".
  find<Gtk::Entry>("organizationTargetSearch").set_text("HOSP");
  settle();
  EXPECT_FALSE(has("organizationTile_clinic"));
  // The clear button shows its cross, not an empty box.
  auto& clear = find<Gtk::Button>("organizationTargetSearchClear");
  ASSERT_TRUE(clear.get_visible());
  ASSERT_NE(clear.get_child(), nullptr);
  EXPECT_TRUE(clear.get_child()->get_visible());
  // No dead Confirm beside Cancel: the tile's press is the choice.
  EXPECT_TRUE(has("organizationTargetCancel"));
  EXPECT_FALSE(has("organizationTargetConfirm"));
  find<Gtk::Button>("organizationTile_hospital").clicked();
  settle();
  // The choice is recorded when the tile is pressed, before the confirmation is answered.
  EXPECT_EQ(opened_, std::vector<std::string>{"hospital"});
  // Still one dialog: the selector has closed and the confirmation has taken its place, not been
  // stacked on top.
  ASSERT_EQ(host_->dialogCount(), 1);  // the confirmation
  EXPECT_EQ(find<Gtk::Label>("organizationChangeConfirmationTarget").get_text(), "tevra.home.target_organization");
  find<Gtk::Button>("organizationChangeConfirm").clicked();
  settle();
  EXPECT_EQ(host_->dialogCount(), 0);
  ASSERT_EQ(session_->moves.size(), 1u);
  EXPECT_EQ(session_->moves[0].organizationLabel, "hospital");
  // While it runs both buttons are disabled.
  EXPECT_FALSE(find<Gtk::Button>("changeTargetOrganizationButton").get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>("logoutAdministratorButton").get_sensitive());
  // Each of these lines reads pendingMove afresh. The buttons and the message are checked only
  // once all three refusals have been given and the queue has run.
  session_->pendingMove->complete(ulvi::usecase::UpdateKioskDefaultOrganizationResult::failure("refused"));
  session_->pendingMove->complete(ulvi::usecase::UpdateKioskDefaultOrganizationResult::failure("refused"));
  session_->pendingMove->complete(ulvi::usecase::UpdateKioskDefaultOrganizationResult::failure("refused"));
  settle();
  EXPECT_TRUE(find<Gtk::Button>("changeTargetOrganizationButton").get_sensitive());
  EXPECT_EQ(snackText(), "tevra.home.error_change_all_failed\ntevra.home.error_details");
}

// Cancelling must close the selector without opening the confirmation, hence the count of 0, and
// must not ask the session for a move.
TEST_F(HomeScreenView, CancelledSelectorChangesNothing) {
  session_->holdKiosk("karvo");
  session_->person.set(makeUser("admin@karvo", "karvo", 5));
  open();
  find<Gtk::Button>("changeTargetOrganizationButton").clicked();
  settle();
  find<Gtk::Button>("organizationTargetCancel").clicked();
  settle();
  EXPECT_EQ(host_->dialogCount(), 0);
  EXPECT_TRUE(session_->moves.empty());
}

}  // namespace
}  // namespace tevra::home
