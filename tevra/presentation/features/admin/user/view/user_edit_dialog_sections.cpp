/*
 * Builds the five section cards of the edit dialog as GTK-managed widgets wired to one store.
 * Controls are created with the store's current values, so the store must be filled before these
 * functions run. Edits go to the store's setters, and reactions held by the dialog's scope carry
 * store changes back into the editable controls. The callbacks refer to the store itself and not
 * to the context, which may end as soon as a function returns.
 */
#include "tevra/presentation/features/admin/user/view/user_edit_dialog_sections.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>
#include <utility>
#include <vector>

#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/care_units/components/care_unit_selector/care_unit_selector.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "tevra/presentation/features/admin/user/section_card.h"
#include "tevra/presentation/features/admin/user/store/user_edit_dialog_store.h"
#include "tevra/presentation/features/admin/user/view/user_form_controls.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::user {

Gtk::Widget* personalInformationSection(const UserEditSectionsContext& c) {
  auto& store = c.store;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  // The fields are built last to first because nextFocus takes the entry of a field that already
  // exists. Focus then runs e-mail, first name, last name, which is the order in which they are
  // packed.
  FlexibleInputTextFieldOptions last;
  last.text = store.lastName();
  last.label = "admin.user.last_name";
  auto* lastName = simpleInputField("user_edit_dialog_last_name_field", std::move(last));
  FlexibleInputTextFieldOptions first;
  first.text = store.firstName();
  first.label = "admin.user.first_name";
  first.nextFocus = fieldEntryWidget(*lastName);
  auto* firstName = simpleInputField("user_edit_dialog_first_name_field", std::move(first));
  FlexibleInputTextFieldOptions email;
  email.text = store.email();
  email.nextFocus = fieldEntryWidget(*firstName);
  email.isValid = [&store] { return store.emailValid(); };
  email.onValidityChanged = [&store, &scope = c.scope](bool valid) {
    // Once the scope is released, a validity report is dropped and the store keeps its value.
    if (scope.mounted()) store.setEmailValid(valid);
  };
  // Read-only here: an address is never changed from this dialog.
  auto* emailField = emailInputFieldWithLengthValidation("user_edit_dialog_email_field", std::move(email));
  column->pack_start(*emailField, Gtk::PACK_SHRINK);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  names->set_homogeneous(true);
  names->pack_start(*firstName, Gtk::PACK_EXPAND_WIDGET);
  names->pack_start(*lastName, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*names, Gtk::PACK_SHRINK);
  // The two names are bound both ways: typing calls the setter and a store change rewrites the
  // entry. The e-mail has no such binding and keeps the text it was built with.
  ui::bindText(
      c.scope, fieldEntry(*firstName), [&store] { return store.firstName(); },
      [&store](std::string v) { store.setFirstName(std::move(v)); });
  ui::bindText(
      c.scope, fieldEntry(*lastName), [&store] { return store.lastName(); },
      [&store](std::string v) { store.setLastName(std::move(v)); });
  return sectionCard("user_edit_personal_information", ui::tr("tevra.personal_information"), std::nullopt, *column);
}

Gtk::Widget* passwordSection(const UserEditSectionsContext& c) {
  auto& store = c.store;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // A null user counts as a new one. The choice is made once: a user with an id gets the reset
  // button, one without gets the password field, and the section does not switch if an id appears
  // later.
  const bool identified = c.user && c.user->computedId().has_value();
  auto* description = Gtk::make_managed<Gtk::Label>(ui::tr(
      identified ? "tevra.user_edit_change_password_description" : "tevra.user_edit_new_user_password_description"));
  description->set_xalign(0);
  description->set_line_wrap(true);
  description->get_style_context()->add_class("dim-label");
  column->pack_start(*description, Gtk::PACK_SHRINK);
  if (identified) {
    auto* send =
        ui::named<Gtk::Button>("user_edit_dialog_send_reset_link", ui::tr("tevra.user_edit_change_password_send"));
    send->set_image(*ui::tevraSvgPicture(ui::iconAsset("email-outline"), 18));
    send->set_always_show_image(true);
    send->get_style_context()->add_class("outlined-button");
    send->set_halign(Gtk::ALIGN_START);
    // Copied out because the click comes after the context has gone. Calling an empty
    // std::function throws, hence the test inside the handler.
    auto onSend = c.onSendResetLink;
    c.scope.connect(send->signal_clicked(), [onSend] {
      if (onSend) onSend();
    });
    column->pack_start(*send, Gtk::PACK_SHRINK);
  } else {
    FlexibleInputTextFieldOptions password;
    password.text = store.password();
    password.label = "auth.login.field.user_password";
    password.isValid = [&store] { return store.passwordValid(); };
    password.onValidityChanged = [&store, &scope = c.scope](bool valid) {
      if (scope.mounted()) store.setPasswordValid(valid);
    };
    auto* field = passwordInputFieldWithBackendValidation("user_edit_dialog_password_field", std::move(password));
    column->pack_start(*field, Gtk::PACK_SHRINK);
    // This binding exists only in the branch without an id, so for an identified user this section
    // leaves the store's password alone.
    ui::bindText(
        c.scope, fieldEntry(*field), [&store] { return store.password(); },
        [&store](std::string v) { store.setPassword(std::move(v)); });
  }
  return sectionCard("user_edit_password", ui::tr("auth.login.field.user_password"), std::nullopt, *column);
}

Gtk::Widget* roleSection(const UserEditSectionsContext& c) {
  auto& store = c.store;
  // The permissions are passed once, while the role is followed. A click runs setSelectedRole, the
  // store's change fires the reaction below, and that marks the card; the switcher does not mark
  // it by itself.
  auto* roles = roleOptionsSwitcher(
      "user_edit_dialog_role",
      {store.selectedRole(), [&store](const std::string& key) { store.setSelectedRole(key); }, c.permissions});
  c.scope.react([&store] { return store.selectedRole(); },
                [roles](const std::string& key) { setRoleOptionsSelected(*roles, key); });
  return sectionCard("user_edit_role", ui::tr("admin.role"), std::nullopt, *roles);
}

Gtk::Widget* userAccessScopeSection(const UserEditSectionsContext& c) {
  auto& store = c.store;
  care_units::CareUnitSelectorOptions units;
  units.chosen = store.selectedCareUnits();
  units.offered = store.availableCareUnits();
  // The selector hands over a whole list of chosen units, which is passed to the store in place of
  // the earlier one.
  units.onChanged = [&store](std::vector<std::string> chosen) { store.setSelectedCareUnits(std::move(chosen)); };
  auto* selector = care_units::careUnitSelector("user_edit_dialog_care_units", std::move(units));
  // Built with the current lists: only later changes refill it (a refill replaces every chip).
  c.scope.keep(
      base::rx::reaction([&store] { return std::make_pair(store.selectedCareUnits(), store.availableCareUnits()); },
                         [selector](const std::pair<std::vector<std::string>, std::vector<std::string>>& lists) {
                           // Both lists are read in one reaction, so a change to either refills
                           // the selector with a chosen and an offered list from the same moment.
                           care_units::setCareUnitSelectorValues(*selector, lists.first, lists.second);
                         }));
  return sectionCard("user_edit_access_scope", ui::tr("tevra.user_access_scope"), std::nullopt, *selector);
}

Gtk::Widget* mailReportsSection(const UserEditSectionsContext& c) {
  auto& store = c.store;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  // The stored code stays as it is until another language is chosen; the drop-down shows it normalised.
  auto* language = languageDropdown("user_edit_dialog_language", store.preferredLanguage(),
                                    [&store](const std::string& code) { store.setPreferredLanguage(code); });
  column->pack_start(*language, Gtk::PACK_SHRINK);
  auto* reports = reportTypeSection(
      "user_edit_dialog_reports", store.receiveWeeklyReport(), store.receiveMonthlyReport(),
      [&store](bool on) { store.setReceiveWeeklyReport(on); },
      [&store](bool on) { store.setReceiveMonthlyReport(on); });
  column->pack_start(*reports, Gtk::PACK_SHRINK);
  // The store's own code is passed on, and the drop-down normalises it for display without writing
  // the result back.
  c.scope.react([&store] { return store.preferredLanguage(); },
                [language](const std::string& code) { setLanguageDropdownValue(*language, code); });
  // One pair feeds both switches. Turning weekly on with monthly off gives (true, false), and both
  // switches are set again, the monthly one to the value it already has.
  c.scope.react([&store] { return std::make_pair(store.receiveWeeklyReport(), store.receiveMonthlyReport()); },
                [reports](const std::pair<bool, bool>& on) { setReportTypeValues(*reports, on.first, on.second); });
  return sectionCard("user_edit_mail_reports", ui::tr("admin.mail.reports"), std::nullopt, *column);
}

}  // namespace tevra::admin::user
