// The kiosk provisioning page on a real window, over a session in memory and a kiosk-organization use case
// fake, on virtual time. View tests load no translation table, so texts read as their keys.
#include "ulvi_common/presentation/kiosk/provisioning/kiosk_provisioning_page.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/kiosk/provisioning/store/provisioning_fakes.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi::test {
namespace {

using base::async::Millis;

// Puts the page into an overlay host in a shown window, with the store and the service real and
// the session and use case faked. Helpers find widgets by key, so the keys are part of what the
// tests hold the page to.
class KioskProvisioningPageTest : public tevra::test::SecureStorageTest {
 protected:
  void SetUp() override {
    SecureStorageTest::SetUp();
    session_->kiosk.set(makeUser("kiosk@karvo.example", 0, "karvo", "kiosk-jwt", "oid-kiosk"));
    session_->list = {makeOrganization("tilleuls", "o-1"), makeOrganization("chenes", "o-2")};
    // Two addresses are known and any other gets null, a refused login. Role 5 leads to the list
    // of organizations, role 2 to the automatic view.
    session_->onLogin = [](const std::string& name, const std::string&) -> std::shared_ptr<User> {
      if (name == "support@karvo.example") return makeUser(name, 5, "karvo");
      if (name == "nurse@tilleuls.example") return makeUser(name, 2, "tilleuls");
      return nullptr;
    };
    window_.set_default_size(1280, 800);
    window_.add(*host_);
    window_.show_all();
  }
  // Dialogs are closed and pending work is run while the host is still in the window. The host
  // then goes before the panel and the window, and the base class comes last.
  void TearDown() override {
    host_->closeAllDialogs();
    scheduler_.runUntilIdle();
    window_.remove();
    host_.reset();
    SecureStorageTest::TearDown();
  }
  void openPage() {
    auto store = std::make_shared<KioskProvisioningStore>(session_, service_);
    KioskProvisioningPageOptions options;
    options.navigate = [this](const std::string& location) { visited_.push_back(location); };
    // The page's timers use the fixture's scheduler, so its wait before leaving passes only when a
    // test steps.
    options.scheduler = &scheduler_;
    host_->setContent(makeKioskProvisioningPage(std::move(store), std::move(options)));
    host_->content()->show();
    // A step of zero runs what is already due and lets GTK catch up, so the first view is in place
    // when the caller looks.
    step(Millis(0));
  }
  // Time moves first and the widgets are flushed after, so checks see what the timers changed.
  void step(Millis d) {
    scheduler_.advance(d);
    ui::test::flush();
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  bool shown(std::string_view key) { return find<Gtk::Widget>(key).is_visible(); }
  // Takes no step itself, so the caller can stop at the progress view before the login is
  // answered.
  void logIn(const std::string& email, const std::string& password) {
    find<Gtk::Entry>("kioskProvisioningEmailField").set_text(email);
    find<Gtk::Entry>("kioskProvisioningPasswordField").set_text(password);
    find<Gtk::Button>("kioskProvisioningLoginButton").clicked();
  }
  // Counts the children whether visible or not: a card filtered out has to leave the box, hiding
  // it would not be enough.
  std::size_t cards() { return find<Gtk::Box>("kioskProvisioningOrganizations").get_children().size(); }

  std::shared_ptr<FakeProvisioningSession> session_ = std::make_shared<FakeProvisioningSession>();
  std::shared_ptr<FakeUpdateUseCase> update_ = std::make_shared<FakeUpdateUseCase>();
  std::shared_ptr<KioskProvisioningService> service_ = std::make_shared<KioskProvisioningService>(session_, update_);
  std::vector<std::string> visited_;
  // Declared before host_, which is built from it.
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
};

TEST_F(KioskProvisioningPageTest, TheLoginLeadsToTheListWhoseSearchFiltersTheCards) {
  openPage();
  EXPECT_EQ(find<Gtk::Label>("kioskProvisioningTitle").get_text(), ui::tr("kiosk.provisioning.title"));
  EXPECT_TRUE(shown("kioskProvisioningLogin"));
  EXPECT_FALSE(shown("kioskProvisioningOrganizationSelection"));

  // The address has no at sign, so the form refuses it itself: the error shows and the session
  // records no login.
  logIn("support.karvo.example", "pw");
  step(Millis(0));
  EXPECT_TRUE(shown("kioskProvisioningEmailError"));
  EXPECT_EQ(find<Gtk::Label>("kioskProvisioningEmailError").get_text(),
            ui::tr("kiosk.provisioning.error.email_invalid"));
  EXPECT_TRUE(session_->logins.empty());

  // The eye at the field's end shows the password, and hides it again.
  auto& password = find<Gtk::Entry>("kioskProvisioningPasswordField");
  EXPECT_FALSE(password.get_visibility());
  for (bool visible : {true, false}) {
    // No real click happens, so the signal is raised by hand. Its handler signature has an icon
    // position and an event, and the event is filled in as a release of the first button.
    GdkEventButton release{};
    release.type = GDK_BUTTON_RELEASE;
    release.button = 1;
    g_signal_emit_by_name(password.gobj(), "icon-release", GTK_ENTRY_ICON_SECONDARY, &release);
    step(Millis(0));
    EXPECT_EQ(password.get_visibility(), visible);
    // The icon shows the present state and not what a click would do: reveal while the text is
    // readable.
    EXPECT_EQ(password.get_icon_name(Gtk::ENTRY_ICON_SECONDARY),
              visible ? "view-reveal-symbolic" : "view-conceal-symbolic");
  }

  logIn("support@karvo.example", "pw");
  step(Millis(0));
  // After a step of zero the login is still running, so the progress view must already have
  // replaced the form.
  EXPECT_TRUE(shown("kioskProvisioningProgress"));
  EXPECT_FALSE(shown("kioskProvisioningLogin"));
  step(Millis(200));
  EXPECT_FALSE(shown("kioskProvisioningProgress"));
  EXPECT_TRUE(shown("kioskProvisioningOrganizationSelection"));
  EXPECT_EQ(find<Gtk::Label>("kioskProvisioningUserName").get_text(), "support@karvo.example");
  EXPECT_EQ(cards(), 2u);
  // With no card selected the button cannot be used, and its label says that there is no target.
  EXPECT_FALSE(find<Gtk::Button>("kioskProvisioningProvisionButton").get_sensitive());
  EXPECT_EQ(find<Gtk::Button>("kioskProvisioningProvisionButton").get_label(),
            ui::tr("kiosk.provisioning.provision_to_none"));

  auto& search = find<Gtk::Entry>("kioskProvisioningSearchField");
  // The search ignores case: CHE keeps chenes and drops tilleuls. Text that matches nothing shows
  // the empty notice, and clearing the field brings both cards back.
  search.set_text("CHE");
  step(Millis(0));
  EXPECT_EQ(cards(), 1u);
  EXPECT_FALSE(shown("kioskProvisioningNoOrganization"));
  search.set_text("zz");
  step(Millis(0));
  EXPECT_EQ(cards(), 0u);
  EXPECT_TRUE(shown("kioskProvisioningNoOrganization"));
  search.set_text("");
  step(Millis(0));
  EXPECT_EQ(cards(), 2u);
}

TEST_F(KioskProvisioningPageTest, ACardTapAndTheConfirmationMoveTheKioskThenThePageLeaves2sLater) {
  // An administrator already logged in when the page opens goes straight to the list, without the
  // login form.
  session_->person.set(makeUser("support@karvo.example", 5, "karvo"));
  openPage();
  step(Millis(200));
  ASSERT_TRUE(shown("kioskProvisioningOrganizationSelection"));
  ui::test::press(find<Gtk::Widget>("kioskProvisioningOrganization_chenes"));
  step(Millis(0));
  auto& provision = find<Gtk::Button>("kioskProvisioningProvisionButton");
  EXPECT_TRUE(provision.get_sensitive());
  EXPECT_TRUE(find<Gtk::Widget>("kioskProvisioningOrganization_chenes").get_style_context()->has_class("selected"));
  EXPECT_FALSE(find<Gtk::Widget>("kioskProvisioningOrganization_tilleuls").get_style_context()->has_class("selected"));

  // "Cancel": nothing is sent and the list stays.
  provision.clicked();
  step(Millis(0));
  ASSERT_EQ(host_->dialogCount(), 1);
  find<Gtk::Button>("cancelButton").clicked();
  step(Millis(0));
  EXPECT_EQ(host_->dialogCount(), 0);
  EXPECT_TRUE(update_->calls.empty());
  EXPECT_TRUE(shown("kioskProvisioningOrganizationSelection"));

  // Set only now, so the move takes long enough for the progress view to be seen.
  update_->delay = Millis(500);
  provision.clicked();
  step(Millis(0));
  find<Gtk::Button>("confirmButton").clicked();
  step(Millis(0));
  EXPECT_TRUE(shown("kioskProvisioningProgress"));
  // The servers' answer at 500 ms, then the fleet's organizations 100 ms later.
  step(Millis(600));
  ASSERT_EQ(update_->calls.size(), 1u);
  EXPECT_EQ(update_->calls[0].organizationLabel, "chenes");
  ASSERT_NE(host_->snackBar(), nullptr);
  EXPECT_TRUE(host_->snackBar()->get_style_context()->has_class("success"));
  // The 2 s run from the end of the move, not from the click: 1999 ms after it the page is still
  // there, and one more millisecond makes it leave.
  step(Millis(1999));
  EXPECT_TRUE(visited_.empty());
  step(Millis(1));
  EXPECT_EQ(visited_, (std::vector<std::string>{"/kiosk"}));
}

// A user who is no administrator gets no list. The view says so at once, and its button then fails
// without sending a move.
TEST_F(KioskProvisioningPageTest, ANurseSeesTheAutomaticViewAndItsFailure) {
  openPage();
  logIn("nurse@tilleuls.example", "pw");
  step(Millis(200));
  ASSERT_TRUE(shown("kioskProvisioningAutomatic"));
  EXPECT_EQ(find<Gtk::Label>("kioskProvisioningAutomaticUser").get_text(), "nurse@tilleuls.example");
  EXPECT_EQ(find<Gtk::Label>("kioskProvisioningError").get_text(), ui::tr("kiosk.provisioning.error.access_denied"));
  find<Gtk::Button>("kioskProvisioningAutomaticButton").clicked();
  step(Millis(0));
  EXPECT_TRUE(update_->calls.empty());
  EXPECT_TRUE(shown("kioskProvisioningAutomatic"));
  EXPECT_TRUE(shown("kioskProvisioningErrorBox"));
  // The same label now holds the failure of the attempt in place of the access message shown after
  // the login.
  EXPECT_EQ(find<Gtk::Label>("kioskProvisioningError").get_text(), ui::tr("kiosk.provisioning.error.automatic_with"));
}

// The page is replaced between the request and its answer, so the work that resumes later must not
// reach for widgets or callbacks of a page that is gone.
TEST_F(KioskProvisioningPageTest, APageThatGoesWhileTheMoveRunsTouchesNothingAfterwards) {
  session_->person.set(makeUser("support@karvo.example", 5, "karvo"));
  openPage();
  step(Millis(200));
  ui::test::press(find<Gtk::Widget>("kioskProvisioningOrganization_tilleuls"));
  step(Millis(0));
  update_->delay = Millis(500);
  find<Gtk::Button>("kioskProvisioningProvisionButton").clicked();
  step(Millis(0));
  find<Gtk::Button>("confirmButton").clicked();
  step(Millis(0));
  host_->setContent(std::make_unique<Gtk::Label>("elsewhere"));
  // Covers the whole course of a move, 500 ms for the answer, 100 ms for the organizations and
  // 2000 ms before leaving, with some to spare.
  step(Millis(3000));
  // The request sent before the page went is not taken back; only the snack bar and the navigation
  // are missing.
  EXPECT_EQ(update_->calls.size(), 1u);
  EXPECT_EQ(host_->snackBar(), nullptr);
  EXPECT_TRUE(visited_.empty());
}

}  // namespace
}  // namespace ulvi::test
