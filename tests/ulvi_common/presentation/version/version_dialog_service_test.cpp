// The update dialogs on a real window: the version check against loopback servers opening one kiosk dialog,
// the upgrade it starts and its notice, the desktop notice, and what happens without a window.
#include "ulvi_common/presentation/version/version_dialog_service.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/sys/process_runner.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/services/version/version_fixture.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/version/linux_kiosk_upgrade.h"
#include "ulvi_common/services/version/version_check_service.h"

namespace ulvi::test {
namespace {

constexpr const char* kTevractl = "/opt/tevra/bin/tevractl";

// Adds a shown window with an overlay host to the servers and the scheduler inherited from
// VersionTest. The upgrade goes to a fake process runner, so accepting it records a command and
// starts no process.
class VersionDialogsTest : public VersionTest {
 protected:
  void SetUp() override {
    VersionTest::SetUp();
    // The answer is tied to the exact command line; a test can give another one for the same
    // command later.
    runner_->respond({kTevractl, "upgrade"}, base::sys::FakeProcessRunner::ok("upgraded"));
    dialogs_ = std::make_shared<VersionDialogService>(
        std::make_shared<LinuxKioskUpgrade>(LinuxKioskUpgrade::Options{.runner = runner_, .tevractlPath = kTevractl}));
    host_->setContent(std::make_unique<Gtk::Label>("page"));
    window_.set_default_size(1280, 800);
    window_.add(*host_);
    window_.show_all();
    ui::test::flush();
  }
  // The order matters: closing the dialogs answers whoever waits for them, and the idle run lets
  // those tasks finish while the host and the window still exist. Only then is the host detached
  // and the base torn down.
  void TearDown() override {
    host_->closeAllDialogs();
    scheduler_.runUntilIdle();
    window_.remove();
    VersionTest::TearDown();
  }

  // Builds a separate check service on each call. The dialogs are passed as a function, and the
  // kiosk answer is fixed to true, which selects the dialog with the upgrade button.
  VersionCheckService checker() {
    VersionCheckService::Services s;
    s.apiService = apis_;
    s.dialogs = [this] { return dialogs_; };
    s.isLinuxKiosk = [] { return true; };
    s.scheduler = &scheduler_;
    return VersionCheckService(std::move(s));
  }
  // Searches the whole overlay host, so dialogs and the snack bar are found in the same way.
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host_, key);
  }
  // Keeps only the command lines of the recorded runs, so a test can compare them as plain lists.
  std::vector<std::vector<std::string>> upgradeCalls() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& c : runner_->calls()) out.push_back(c.argv);
    return out;
  }

  // The declaration order carries the lifetimes: the host takes the panel by reference and the
  // navigator takes the host, so each must be built after, and destroyed before, the one it refers
  // to.
  std::shared_ptr<base::sys::FakeProcessRunner> runner_ = std::make_shared<base::sys::FakeProcessRunner>();
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  ui::Navigator navigator_{*host_};
  Gtk::Window window_;
  std::shared_ptr<VersionDialogService> dialogs_;
};

TEST_F(VersionDialogsTest, OneKioskDialogForTheNewestBuildAndAcceptingUpgrades) {
  // Two services publish different builds, 130 and 131. The higher one must win, in one dialog and
  // not one for each service.
  openapiPublishes("130");
  corePublishes(logistic_, "131");
  dialogs_->initialize(navigator_);
  auto service = checker();
  // The check ends while its dialog is still open, so it does not wait for the user's answer.
  pump(service.initialize());
  ASSERT_EQ(host_->dialogCount(), 1);
  EXPECT_EQ(find<Gtk::Label>("versionNew").get_text(), "2.0.0-develop.131");
  EXPECT_EQ(find<Gtk::Label>("versionCurrent").get_text(), "2.0.0-develop.120");
  EXPECT_EQ(find<Gtk::Label>("versionDialogTitle").get_text(), ui::tr("version.sync_available_title"));

  // The next check, 30 minutes later, finds the same build and leaves the unanswered dialog alone.
  logistic_.clearRequests();
  scheduler_.advance(VersionCheckService::kPeriod);
  // The servers answer over real sockets while the timers run on the manual clock, so both loops
  // have to be turned. The second request to /version is the proof that the timed check took
  // place.
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    return broker_.requestsTo("/version").size() == 2;
  }));
  pump(service.checkForUpdates());
  EXPECT_EQ(host_->dialogCount(), 1);
  EXPECT_TRUE(runner_->calls().empty());

  find<Gtk::Button>("versionUpgradeButton").clicked();
  // The command and its notice follow the click asynchronously; the snack bar is the last sign of
  // them, so waiting for it covers the steps before.
  ASSERT_TRUE(tevra::test::pumpGlib([&] {
    scheduler_.runUntilIdle();
    return host_->snackBar() != nullptr;
  }));
  EXPECT_EQ(host_->dialogCount(), 0);
  EXPECT_EQ(upgradeCalls(), (std::vector<std::vector<std::string>>{{kTevractl, "upgrade"}}));
  EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), ui::tr("version.update_success"));
  EXPECT_TRUE(host_->snackBar()->get_style_context()->has_class("success"));
  scheduler_.advance(VersionDialogService::kSuccessDuration);
  EXPECT_EQ(host_->snackBar(), nullptr);
}

TEST_F(VersionDialogsTest, LaterRunsNothingAndAFailedUpgradeShowsTheErrorLonger) {
  dialogs_->initialize(navigator_);
  int upgrades = 0;
  // The dialog opens within the call, before the task is pumped, so its button can be pressed
  // while the task waits for the answer.
  auto later = dialogs_->showLinuxKioskUpdateDialog("1.0.120", "1.0.121", [&]() -> base::async::Task<void> {
    ++upgrades;
    co_return;
  });
  ASSERT_EQ(host_->dialogCount(), 1);
  find<Gtk::Button>("versionLaterButton").clicked();
  pump(std::move(later));
  EXPECT_EQ(upgrades, 0);
  EXPECT_EQ(host_->dialogCount(), 0);

  // Replaces the answer from SetUp for the same command. Exit code 1 makes the upgrade return
  // false; the notice is then asked for in a separate call.
  runner_->respond({kTevractl, "upgrade"}, base::sys::FakeProcessRunner::failed(1, "no network"));
  EXPECT_FALSE(pump(dialogs_->executeLinuxKioskUpgrade()));
  dialogs_->showErrorNotification();
  EXPECT_EQ(find<Gtk::Label>("snackBarMessage").get_text(), ui::tr("version.update_error"));
  // After the success time the error must still be there. The second step adds only the
  // difference, so the clock stands at exactly kErrorDuration when the bar has to be gone.
  scheduler_.advance(VersionDialogService::kSuccessDuration);
  EXPECT_NE(host_->snackBar(), nullptr);
  scheduler_.advance(VersionDialogService::kErrorDuration - VersionDialogService::kSuccessDuration);
  EXPECT_EQ(host_->snackBar(), nullptr);
}

// The start-up's registration is what the version check looks up: a newer build found by a check that was
// given no dialogs of its own opens the registered instance's dialog on the registered navigator's window.
TEST_F(VersionDialogsTest, AnOfferReachesTheDialogsRegisteredAtStartUp) {
  di::ServiceLocator locator;
  // The locator is a local object made current for the whole process, so the previous one is kept
  // and put back at the end.
  di::ServiceLocator* previous = di::ServiceLocator::setCurrent(&locator);
  openapiPublishes("130");
  VersionCheckService::Services s;
  s.apiService = apis_;
  // Not a kiosk, so the offer opens the desktop notice, which has an acknowledging button and no
  // upgrade.
  s.isLinuxKiosk = [] { return false; };
  s.scheduler = &scheduler_;
  {
    // Takes a copy of the services, so the same set can build the second checker. The scope ends
    // this one before anything is registered, and it cannot take part in the later offer.
    VersionCheckService unregistered(s);
    pump(unregistered.initialize());
    EXPECT_EQ(host_->dialogCount(), 0);
    EXPECT_TRUE(printed("no dialog service"));
  }
  registerVersionDialogs(locator, navigator_);
  registerVersionDialogs(locator, navigator_);  // a second start-up pass keeps the one registration
  // Compares addresses: what is registered must be the shared instance itself and not another
  // object of the same type.
  ASSERT_EQ(locator.tryGet<VersionDialogInterface>().get(), &VersionDialogService::instance());
  VersionCheckService registered(s);
  pump(registered.initialize());
  EXPECT_EQ(host_->dialogCount(), 1);
  EXPECT_EQ(find<Gtk::Label>("versionNew").get_text(), "2.0.0-develop.130");
  find<Gtk::Button>("versionUnderstoodButton").clicked();
  scheduler_.runUntilIdle();
  // The shared instance outlives this test, but navigator_ does not, so the instance has to let go
  // of it.
  VersionDialogService::instance().reset();
  di::ServiceLocator::setCurrent(previous);
}

TEST_F(VersionDialogsTest, TheDesktopNoticeShowsTheCommandAndAcknowledges) {
  dialogs_->initialize(navigator_);
  bool acknowledged = false;
  // The task is kept and pumped only after the click: the dialog is already open here, and the
  // task can end once it is acknowledged.
  auto shown = dialogs_->showLinuxDesktopUpdateDialog("1.0.120", "1.0.121", [&] { acknowledged = true; });
  EXPECT_EQ(find<Gtk::Label>("versionCommand").get_text(), ui::tr("version.linux_desktop_command"));
  find<Gtk::Button>("versionUnderstoodButton").clicked();
  pump(std::move(shown));
  EXPECT_TRUE(acknowledged);
}

TEST_F(VersionDialogsTest, WithoutAWindowNothingIsShownAndNothingInstalled) {
  // Not initialised with a navigator, then with one whose host is in no window.
  for (bool inWindow : {false, true}) {
    ui::PanelController panel;
    ui::OverlayHost loose(panel, scheduler_);
    ui::Navigator navigator(loose);
    if (inWindow) dialogs_->initialize(navigator);
    bool upgraded = false, acknowledged = false;
    // That pump() returns at all is part of the test: with nowhere to show a dialog the task must
    // end by itself, without a click and without calling the upgrade.
    pump(dialogs_->showLinuxKioskUpdateDialog("1.0.120", "1.0.121", [&]() -> base::async::Task<void> {
      upgraded = true;
      co_return;
    }));
    pump(dialogs_->showLinuxDesktopUpdateDialog("1.0.120", "1.0.121", [&] { acknowledged = true; }));
    dialogs_->showSuccessNotification();
    EXPECT_FALSE(upgraded);
    EXPECT_FALSE(acknowledged);
    EXPECT_EQ(loose.dialogCount(), 0);
    EXPECT_EQ(loose.snackBar(), nullptr);
    // The navigator and its host belong to this pass of the loop, so the service must forget them
    // before they are destroyed.
    dialogs_->reset();
  }
  EXPECT_TRUE(printed("update 1.0.121 (running 1.0.120) not installed"));
}

}  // namespace
}  // namespace ulvi::test
