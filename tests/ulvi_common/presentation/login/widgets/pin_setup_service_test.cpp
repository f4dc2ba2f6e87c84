// When the PIN set-up is offered after a password login, and the snack bar that tells how it ended.
#include "ulvi_common/presentation/login/widgets/pin_setup_service.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/domain/store/login/login_history_fixture.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace {

// Asks the service for its offer after a login and counts the dialogs on the host. The history
// store is real, so the decision rests on what is actually stored there.
class PinSetupServiceTest : public tevra::test::LoginHistoryTest {
 protected:
  PinSetupServiceTest() {
    host_->setContent(std::make_unique<Gtk::Label>("page"));
    window_.add(*host_);
    window_.show_all();
    ui::test::flush();
  }
  ~PinSetupServiceTest() override {
    host_->closeAllDialogs();
    scheduler_.runUntilIdle();
    window_.remove();
  }
  ulvi::PinSetupService service(bool kiosk) {
    ulvi::PinSetupServiceDeps deps;
    deps.history = store_.get();
    deps.isLinuxKiosk = [kiosk] { return kiosk; };
    // Notes the user and then fails. The co_return is not reached, but it makes the lambda a
    // coroutine, so the exception travels in the task and is not thrown at the call.
    deps.trackPinSetup = [this](std::string user) -> base::async::Task<void> {
      tracked_.push_back(user);
      throw std::runtime_error("tracking down");
      co_return;
    };
    return ulvi::PinSetupService(std::move(deps));
  }

  std::vector<std::string> tracked_;
  ui::PanelController panel_;
  std::unique_ptr<ui::OverlayHost> host_ = std::make_unique<ui::OverlayHost>(panel_, scheduler_);
  Gtk::Window window_;
};

TEST_F(PinSetupServiceTest, OfferedOnDesktopsUnlessAPinOrBadgeIsReallyStored) {
  // bea has a badge record behind her entry, while stale has just the flag hasPin and no
  // credentials.
  run(store_->saveBadgeForUser(named("bea"), "B1", "pw", "*"));
  run(store_->recordLogin(user(std::nullopt, "stale", "org"), {.hasPin = true}));
  struct Case {
    std::string user;
    bool kiosk;
    bool offered;
  };
  // "new" comes twice, so the kiosk setting alone changes its result. "stale" is offered the
  // set-up because the flag does not count without a record.
  for (const auto& c :
       std::vector<Case>{{"new", true, false}, {"bea", false, false}, {"stale", false, true}, {"new", false, true}}) {
    SCOPED_TRACE(c.user);
    // Declared before the offer, so the service outlives the task it started.
    auto s = service(c.kiosk);
    auto offer = s.requestPinSetupAfterLogin(*host_, c.user, c.user, "pw");
    scheduler_.runUntilIdle();
    EXPECT_EQ(host_->dialogCount(), c.offered ? 1 : 0);
    // Without an offer the task ends at once; with one it stays pending until the dialog is
    // answered.
    EXPECT_EQ(offer.isReady(), !c.offered);
    if (c.offered) {
      ui::test::find<Gtk::Button>(*host_, "pinSetupSkipButton").clicked();
      scheduler_.runUntilIdle();
      EXPECT_TRUE(offer.isReady());
      EXPECT_EQ(ui::test::find<Gtk::Label>(*host_, "snackBarMessage").get_text(),
                ui::tr("auth.pin.setup.skipped.message"));
    }
  }
  EXPECT_TRUE(printed("stale flag, offering setup again"));
  // A skipped set-up is not tracked.
  EXPECT_TRUE(tracked_.empty());
}

}  // namespace
