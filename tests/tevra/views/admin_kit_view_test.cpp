/*
 * Drives the admin widgets of a gallery page on a real GTK window: a validated field, the care
 * unit selector, the timezone picker, phone fields, feature tiles and buttons. Each test finds
 * widgets by their string keys, acts on them as a user would, then compares what is shown with the
 * values the page's callbacks left in the shared reports object. The fixture builds a fresh
 * gallery for each test on a manual scheduler, so queued work runs when a test asks for it. Where
 * a step queues work, the scheduler must run and the interface must be flushed before the result
 * is read.
 */
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/gallery/admin_kit_page.h"
#include "tests/tevra/gallery/gallery.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/care_units/components/care_unit_selector/care_unit_selector.h"
#include "tevra/presentation/features/admin/care_units/timezone_dropdown.h"
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/type_phone_field.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace {

using ui::test::find;
using ui::test::findAll;

class AdminKitTest : public ::testing::Test {
 protected:
  // The gallery is built here and not as a member initializer, when the manual scheduler is
  // already installed. The page has to be shown and flushed before any test looks up a widget by
  // key.
  void SetUp() override {
    gallery_ = std::make_unique<ui::gallery::Gallery>(scheduler_);
    gallery_->showAdminKitPage();
    ui::test::flush();
  }
  // The gallery goes first, while its scheduler still exists. Running the scheduler afterwards
  // finishes what the destruction left queued, so nothing of this test reaches the next one.
  void TearDown() override {
    gallery_.reset();
    scheduler_.runUntilIdle();
    ui::test::flush();
  }
  Gtk::Window& window() { return gallery_->window(); }
  ui::gallery::AdminKitReports& reports() { return gallery_->adminKitReports(); }

  // The order of these members matters: the installer holds on to the scheduler, so the scheduler
  // is declared first and destroyed last.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler installed_{scheduler_};
  std::unique_ptr<ui::gallery::Gallery> gallery_;
};

TEST_F(AdminKitTest, AFieldShowsItsFirstErrorKeepsTheTextAndReportsTheVerdict) {
  auto& entry = find<Gtk::Entry>(window(), "galleryKitEmailEntry");
  auto& error = find<Gtk::Label>(window(), "galleryKitEmailError");
  auto& mark = find<Gtk::Image>(window(), "galleryKitEmailErrorIcon");
  EXPECT_FALSE(mark.get_visible());  // empty: never the mark
  entry.set_text("ab");
  EXPECT_EQ(entry.get_text(), "ab");
  EXPECT_TRUE(error.get_visible());
  EXPECT_EQ(error.get_text(), ui::tr("tevra.email_too_short_error"));
  // back() on an empty vector is undefined, so the test stops here if the field reported no
  // verdict at all.
  ASSERT_FALSE(reports().emailValidity.empty());
  EXPECT_FALSE(reports().emailValidity.back());
  EXPECT_TRUE(mark.get_visible());
  EXPECT_TRUE(entry.get_style_context()->has_class("error"));
  entry.set_text("anna@karvo.photography");
  EXPECT_TRUE(reports().emailValidity.back());
  EXPECT_FALSE(error.get_visible());
  EXPECT_FALSE(mark.get_visible());

  // The locked preset takes no edits. (Enter's move to the next field is the form field's own, tested on a
  // display of its own: this program shares one display with others, which take the focus.)
  EXPECT_FALSE(find<Gtk::Entry>(window(), "galleryKitLockedEmailEntry").is_sensitive());
}

TEST_F(AdminKitTest, TheCareUnitSelectorAddsAtTheEndAndRemovesEveryEntryOfALabel) {
  auto& selector = find<Gtk::Widget>(window(), "galleryKitCareUnits");
  ui::test::press(find<Gtk::Widget>(window(), "galleryKitCareUnitsField"));
  ASSERT_TRUE(tevra::admin::care_units::isCareUnitListOpen(selector));
  auto* list = tevra::admin::care_units::careUnitListContent(selector);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(findAll(*list, "galleryKitCareUnitsOption:Unit A").empty());  // chosen already
  find<Gtk::Button>(*list, "galleryKitCareUnitsOption:Unit C").clicked();
  EXPECT_EQ(reports().chosenCareUnits, (std::vector<std::string>{"Unit A", "Unit C"}));
  EXPECT_FALSE(tevra::admin::care_units::isCareUnitListOpen(selector));

  // A label given twice goes twice.
  reports().chosenCareUnits = {"Unit A", "Unit C", "Unit A"};
  tevra::admin::care_units::setCareUnitSelectorValues(selector, reports().chosenCareUnits, reports().offeredCareUnits);
  // The button belongs to the chip at index 0, yet removal goes by label: "Unit A" stands at 0 and
  // 2 in {A, C, A}, so both go and only "Unit C" is left. That single chip takes index 0, which is
  // why no chip with index 1 may remain.
  find<Gtk::Button>(window(), "galleryKitCareUnitsChipRemove:0").clicked();
  ui::test::flush();
  EXPECT_EQ(reports().chosenCareUnits, (std::vector<std::string>{"Unit C"}));
  EXPECT_TRUE(findAll(window(), "galleryKitCareUnitsChip:1").empty());

  // Everything chosen: the list says so.
  tevra::admin::care_units::setCareUnitSelectorValues(selector, reports().offeredCareUnits, reports().offeredCareUnits);
  // The earlier choice closed the list, so it has to be opened again before its content can be
  // asked for.
  ui::test::press(find<Gtk::Widget>(window(), "galleryKitCareUnitsField"));
  ASSERT_NE(tevra::admin::care_units::careUnitListContent(selector), nullptr);
  EXPECT_EQ(findAll(*tevra::admin::care_units::careUnitListContent(selector), "galleryKitCareUnitsEmpty").size(), 1u);
}

TEST_F(AdminKitTest, TheZonePickerPutsTheSelectionFirstAndSearches) {
  auto& zones = find<Gtk::Widget>(window(), "galleryKitTimezone");
  find<Gtk::Button>(window(), "galleryKitTimezoneToggle").clicked();
  ASSERT_TRUE(tevra::admin::care_units::isTimezoneListOpen(zones));
  // This is a copy of the zones shown at this moment, so it must be fetched again after each
  // change of the search text.
  auto shown = tevra::admin::care_units::shownTimezones(zones);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Europe/Brussels");
  auto& search = find<Gtk::Entry>(window(), "galleryKitTimezoneSearch");
  // A search without a match gives an empty list and does not fall back to the full one.
  search.set_text("atlantis");
  EXPECT_TRUE(tevra::admin::care_units::shownTimezones(zones).empty());
  search.set_text("paris");
  shown = tevra::admin::care_units::shownTimezones(zones);
  ASSERT_EQ(shown, std::vector<std::string>{"Europe/Paris"});
  // Picking a row does three things checked below: it reports the zone, writes its full name into
  // the search entry and closes the list.
  find<Gtk::Widget>(window(), "galleryKitTimezoneZone:Europe/Paris").activate();
  EXPECT_EQ(reports().timezone, "Europe/Paris");
  EXPECT_EQ(search.get_text(), "Europe/Paris");
  EXPECT_FALSE(tevra::admin::care_units::isTimezoneListOpen(zones));
  // Reopened before any edit: the same filtered list.
  find<Gtk::Button>(window(), "galleryKitTimezoneToggle").clicked();
  EXPECT_EQ(tevra::admin::care_units::shownTimezones(zones), std::vector<std::string>{"Europe/Paris"});
}

TEST_F(AdminKitTest, ThePhoneFieldKeepsTheNationalDigitsWhenFranceIsPicked) {
  auto& entry = find<Gtk::Entry>(window(), "galleryKitPhoneEntry");
  EXPECT_EQ(entry.get_text(), "470123456");
  EXPECT_TRUE(reports().phoneValid);
  entry.set_text("47012");
  EXPECT_FALSE(reports().phoneValid);
  EXPECT_TRUE(find<Gtk::Label>(window(), "galleryKitPhoneInvalid").get_visible());
  // These digits are typed before the country changes, so the test can tell whether the pick
  // leaves the text alone.
  entry.set_text("612345678");

  find<Gtk::Button>(window(), "galleryKitPhoneCountry").clicked();
  ui::test::flush();
  // The picker's rows are searched from the top window, not from the phone field, and exist only
  // once the picker has been opened and flushed.
  auto& france = find<Gtk::Button>(window(), "countryPickerRow:FR");
  france.clicked();
  // The pick is reported through queued work, so the scheduler has to run before the country is
  // read.
  scheduler_.runUntilIdle();
  ui::test::flush();
  EXPECT_EQ(reports().phoneCountry, "FR");
  EXPECT_EQ(entry.get_text(), "612345678");
  EXPECT_EQ(tevra::admin::notifications::typePhoneFieldButtonCountry(find<Gtk::Widget>(window(), "galleryKitPhone")),
            "FR");
  entry.set_text("612345679");
  // The reported number joins the code of the picked country to the entry's digits: "+33" and
  // "612345679" give "+33612345679", while the entry itself shows the national part.
  EXPECT_EQ(reports().phoneNumber, "+33612345679");
  EXPECT_TRUE(reports().phoneValid);
  EXPECT_FALSE(find<Gtk::Label>(window(), "galleryKitPhoneInvalid").get_visible());

  // Letters: the text stays, the number is not valid.
  entry.set_text("61234567a");
  EXPECT_EQ(entry.get_text(), "61234567a");
  EXPECT_FALSE(reports().phoneValid);
}

TEST_F(AdminKitTest, AKioskPhoneFieldAsksForTheNumericKeys) {
  // The window is presented and flushed first, because the keyboard is asked for through the
  // entry's focus.
  window().present();
  ui::test::flush();
  find<Gtk::Entry>(window(), "galleryKitKioskPhoneEntry").grab_focus();
  ui::test::flush();
  auto& keyboard = ulvi::VirtualKeyboardService::instance();
  EXPECT_TRUE(keyboard.isVisible());
  EXPECT_EQ(keyboard.currentLayout(), ulvi::VirtualKeyboardLayout::numeric);
  // The keyboard service is one instance shared by the whole program, so it is hidden again here;
  // otherwise a later test would start with it visible.
  keyboard.hideKeyboard();
}

TEST_F(AdminKitTest, FeatureTilesAndButtons) {
  auto& tile = find<Gtk::Button>(window(), "galleryKitFeatureSwitch");
  tile.clicked();
  EXPECT_FALSE(reports().featureOn);
  auto& inert = find<Gtk::Button>(window(), "galleryKitInertFeatureSwitch");
  inert.clicked();
  EXPECT_TRUE(inert.get_style_context()->has_class("on"));  // no callback: nothing changes
  EXPECT_FALSE(find<Gtk::Button>(window(), "galleryKitDisabledButton").is_sensitive());
  EXPECT_TRUE(ui::tevraButtonBusy(find<Gtk::Button>(window(), "galleryKitBusyButton")));
}

}  // namespace
