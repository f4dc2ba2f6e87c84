// The auto-apply prompt on the display: the countdown on its apply button, and the three ways it ends.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/services/bluetooth/auto_apply/dialog/bt_auto_apply_prompt_dialog.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::services::bluetooth {
namespace {

using base::async::Millis;

class BtAutoApplyPromptViewTest : public testing::Test {
 protected:
  BtAutoApplyPromptViewTest() {
    tevra::test::drive(scheduler, translations.loadTranslations("en"));
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    settle();
  }
  ~BtAutoApplyPromptViewTest() override {
    host->closeAllDialogs();
    settle();
    window.remove();
    host.reset();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      scheduler.runUntilIdle();
      ui::test::flush();
    }
  }
  bool labelHolds(std::string_view key, const std::string& part) {
    return std::string(find<Gtk::Label>(key).get_text()).find(part) != std::string::npos;
  }
  template <class T>
  T& find(std::string_view key) {
    return ui::test::find<T>(*host->dialogFrame(0), key);
  }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  ulvi::KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  ulvi::ScopedLocalizationService scopedTranslations{translations};
  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
};

TEST_F(BtAutoApplyPromptViewTest, TheCountdownEndsWithApply) {
  auto answer = BtAutoApplyPromptDialog::show(*host, "ORBPER-0001", "Residence Staff");
  settle();
  EXPECT_TRUE(labelHolds("btAutoApplyBody", "ORBPER-0001"));
  EXPECT_TRUE(labelHolds("btAutoApplyApplyLabel", "Apply (5)"));
  scheduler.advance(Millis(2500));
  settle();
  EXPECT_TRUE(labelHolds("btAutoApplyApplyLabel", "Apply (3)"));
  EXPECT_NEAR(find<Gtk::ProgressBar>("btAutoApplyCountdown").get_fraction(), 0.5, 0.02);
  EXPECT_FALSE(answer.isReady());
  scheduler.advance(Millis(2600));
  settle();
  ASSERT_TRUE(answer.isReady());
  EXPECT_EQ(answer.get(), std::optional<bool>(true));
}

TEST_F(BtAutoApplyPromptViewTest, SkipAnswersFalseAndAPageChangeAnswersNothing) {
  auto skipped = BtAutoApplyPromptDialog::show(*host, "ORBPER-0001", "Residence Staff");
  settle();
  find<Gtk::Button>("btAutoApplySkipButton").clicked();
  settle();
  ASSERT_TRUE(skipped.isReady());
  EXPECT_EQ(skipped.get(), std::optional<bool>(false));

  auto gone = BtAutoApplyPromptDialog::show(*host, "ORBPER-0002", "Residence Staff");
  settle();
  host->closeAllDialogs();
  settle();
  scheduler.advance(Millis(6000));
  settle();
  ASSERT_TRUE(gone.isReady());
  EXPECT_EQ(gone.get(), std::nullopt);
}

}  // namespace
}  // namespace tevra::services::bluetooth
