#include "tests/tevra/gallery/admin_kit_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>

#include "base/i18n/local_time.h"
#include "tevra/presentation/features/admin/care_units/components/care_unit_selector/care_unit_selector.h"
#include "tevra/presentation/features/admin/care_units/feature_tile.h"
#include "tevra/presentation/features/admin/care_units/timezone_dropdown.h"
#include "tevra/presentation/features/admin/notifications/component/phone_number_field/type_phone_field.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "tevra/presentation/features/admin/user/section_card.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace ui::gallery {

using namespace tevra::admin;

std::unique_ptr<Gtk::Widget> adminKitPage(AdminKitReports& reports) {
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_name("galleryKitPage");
  auto* columns = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
  columns->set_border_width(24);
  auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  auto* right = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  columns->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
  columns->pack_start(*right, Gtk::PACK_EXPAND_WIDGET);

  auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  user::FlexibleInputTextFieldOptions email;
  email.label = "email";
  email.validationType = user::FieldValidationType::emailWithLength;
  email.isValid = [&reports] { return reports.emailValidity.empty() || reports.emailValidity.back(); };
  email.onValidityChanged = [&reports](bool valid) { reports.emailValidity.push_back(valid); };
  auto* password = user::passwordInputFieldWithBackendValidation(
      "galleryKitPassword", {.label = "auth.login.field.user_password", .validationType = {}});
  email.nextFocus = user::fieldEntryWidget(*password);
  fields->pack_start(*user::simpleInputField("galleryKitEmail", std::move(email)), Gtk::PACK_SHRINK);
  fields->pack_start(*password, Gtk::PACK_SHRINK);
  fields->pack_start(*user::emailInputFieldWithLengthValidation("galleryKitLockedEmail", {.text = "anna@karvo.be"}),
                     Gtk::PACK_SHRINK);
  fields->pack_start(
      *user::requiredInputFieldWithStyles("galleryKitName", {.label = "tevra.care_unit_timezone",
                                                             .validationType = user::FieldValidationType::required,
                                                             .labelClass = "dim-label"}),
      Gtk::PACK_SHRINK);
  left->pack_start(*user::sectionCard("galleryKitSection", tr("admin.general.properties"), tr("admin.search"), *fields),
                   Gtk::PACK_SHRINK);

  // The owner passes each change back, as a form would.
  auto selectorCell = std::make_shared<Gtk::Widget*>(nullptr);
  auto* selector = care_units::careUnitSelector(
      "galleryKitCareUnits",
      {reports.chosenCareUnits, reports.offeredCareUnits, [&reports, selectorCell](std::vector<std::string> chosen) {
         reports.chosenCareUnits = std::move(chosen);
         care_units::setCareUnitSelectorValues(**selectorCell, reports.chosenCareUnits, reports.offeredCareUnits);
       }});
  *selectorCell = selector;
  left->pack_start(
      *user::sectionCard("galleryKitCareUnitSection", tr("admin.care_unit.title"), std::nullopt, *selector),
      Gtk::PACK_SHRINK);

  auto* features = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  features->pack_start(*care_units::featureTile("galleryKitFeature", tr("admin.follow_up.enable_close"), std::nullopt,
                                                reports.featureOn, [&reports](bool on) { reports.featureOn = on; }),
                       Gtk::PACK_SHRINK);
  features->pack_start(*care_units::featureTile("galleryKitInertFeature", tr("admin.follow_up.always_available"),
                                                tr("admin.follow_up.always_available_hint"), true, nullptr),
                       Gtk::PACK_SHRINK);
  left->pack_start(*dialogSection("galleryKitFeatures", "admin.features.title", *features), Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->pack_start(*tevraButton("galleryKitButton", "tevra.save", "assets/icons/v2/check.svg", [] {}),
                      Gtk::PACK_SHRINK);
  buttons->pack_start(*tevraButton("galleryKitDisabledButton", "tevra.save", "assets/icons/v2/check.svg", nullptr),
                      Gtk::PACK_SHRINK);
  auto* busy = tevraButton("galleryKitBusyButton", "tevra.save", "", [] {});
  buttons->pack_start(*busy, Gtk::PACK_SHRINK);
  left->pack_start(*buttons, Gtk::PACK_SHRINK);

  auto zonesCell = std::make_shared<Gtk::Widget*>(nullptr);
  auto* zones =
      care_units::timezoneDropdown("galleryKitTimezone", {reports.timezone, base::i18n::timeZoneIds(),
                                                          [&reports, zonesCell](const std::string& zone) {
                                                            reports.timezone = zone;
                                                            care_units::setTimezoneDropdownSelected(**zonesCell, zone);
                                                          },
                                                          tr("tevra.care_unit_timezone"), ""});
  *zonesCell = zones;
  right->pack_start(*zones, Gtk::PACK_SHRINK);

  notifications::TypePhoneFieldOptions phone;
  phone.initialCountryCode = "BE";
  phone.initialPhoneNumber = "+32470123456";
  phone.onCountryChanged = [&reports](const std::string& code) { reports.phoneCountry = code; };
  phone.onPhoneChanged = [&reports](const std::string& number) { reports.phoneNumber = number; };
  phone.onValidationChanged = [&reports](bool valid) { reports.phoneValid = valid; };
  right->pack_start(*notifications::typePhoneField("galleryKitPhone", std::move(phone), false), Gtk::PACK_SHRINK);
  right->pack_start(*notifications::typePhoneField("galleryKitKioskPhone", {.initialPhoneNumber = "+33612"}, true),
                    Gtk::PACK_SHRINK);

  scroller->add(*columns);
  scroller->show_all();
  setTevraButtonBusy(*busy, true);
  return scroller;
}

}  // namespace ui::gallery
