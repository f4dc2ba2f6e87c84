// The translation tables' diagnostic screen: choosing a locale loads its table and marks it, and leaves the
// interface language alone.
#include "tevra/presentation/my_app/localization_test_widget.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "base/async/manual_scheduler.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "tests/tevra/support/ui_test.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::presentation::my_app {
namespace {

// The text of the label named `key` holds `part`.
bool shows(Gtk::Widget& screen, const std::string& key, const std::string& part) {
  // The label's text becomes a std::string, so the search compares UTF-8 bytes; that also works
  // for the emoji marks.
  return std::string(ui::test::find<Gtk::Label>(screen, key).get_text()).find(part) != std::string::npos;
}

TEST(LocalizationTestWidgetTest, ChoosingALocaleLoadsAndMarksItsTableOnly) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  ulvi::di::ServiceLocator locator;
  ulvi::di::ScopedServiceLocator scopedLocator{locator};
  auto language = std::make_shared<ulvi::LanguageStore>();
  // The interface language differs from both tables used below, "en" and "nl", so a screen that
  // changed it would be noticed.
  language->setLocale("fr");
  locator.registerSingleton(language);
  ulvi::KarvoLocalizationService translations(
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}});
  ulvi::ScopedLocalizationService scoped(translations);
  // The English table is loaded before the screen is built, so its row is there from the start and
  // carries the mark.
  tevra::test::drive(scheduler, translations.loadTranslations("en"));
  int logins = 0;
  auto screen = makeLocalizationTestWidget([&] { ++logins; });
  EXPECT_TRUE(shows(*screen, "stats_en", "✅"));

  ui::test::find<Gtk::Button>(*screen, "testLocale_nl").clicked();
  // Loading the table takes several turns, so the test pumps until the row appears instead of
  // expecting it right after the click.
  tevra::test::pumpManual(scheduler, [&] { return !ui::test::findAll(*screen, "stats_nl").empty(); });
  EXPECT_TRUE(shows(*screen, "stats_nl", "NL"));
  EXPECT_TRUE(shows(*screen, "stats_nl", "✅"));
  // The mark belongs to one table at a time: once "nl" has it, the "en" row falls back to the book
  // sign though its table is still loaded.
  EXPECT_TRUE(shows(*screen, "stats_en", "📚"));
  EXPECT_EQ(ulvi::currentLocale(), "fr");

  ui::test::find<Gtk::Button>(*screen, "clearCacheButton").clicked();
  // Clearing the cache also removes rows already shown, not just the data behind them.
  EXPECT_TRUE(ui::test::findAll(*screen, "stats_nl").empty());
  EXPECT_EQ(ui::test::find<Gtk::Label>(*screen, "localizationMessage").get_text(), "Cache vidé !");
  // The message is cleared by a timer. The manual clock moves by 4000 ms here, so the test does
  // not really wait.
  scheduler.advance(base::async::Millis(4000));
  EXPECT_EQ(ui::test::find<Gtk::Label>(*screen, "localizationMessage").get_text(), "");
  ui::test::find<Gtk::Button>(*screen, "goToLoginButton").clicked();
  EXPECT_EQ(logins, 1);
}

}  // namespace
}  // namespace tevra::presentation::my_app
