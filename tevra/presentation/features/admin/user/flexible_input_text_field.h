#pragma once

// FlexibleInputTextField: the one text field of the administration forms. A labelled form field whose checks
// follow its FieldValidationType, run at every edit; each run tells the owner the validity it found. A
// trailing error mark shows while the field holds text and the owner's verdict is not valid. Enter moves the
// focus to the next field when one is given. The presets below fix some options, as the forms use them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tevra/presentation/features/admin/user/model/field_validation.h"

namespace Gtk {
class Entry;
class Widget;
}  // namespace Gtk

namespace tevra::admin::user {

struct FlexibleInputTextFieldOptions {
  std::string text{};                // the text it starts with
  Gtk::Widget* nextFocus = nullptr;  // followed only while it lives
  // The owner's verdict, read in a reaction (observable reads are followed) and at every edit.
  std::function<bool()> isValid{};
  std::function<void(bool)> onValidityChanged{};
  std::function<void(const std::string&)> onChanged{};  // every edit, with the whole text
  bool enabled = true;
  std::string label{};  // a translation key when it holds a dot, else shown as it is
  FieldValidationType validationType = FieldValidationType::none;
  std::optional<std::string> iconAsset{};  // "assets/icons/v2/<name>.svg"
  bool obscureText = false;
  std::string labelClass{};          // a style class of the label at rest
  std::string floatingLabelClass{};  // ... and while the field has the focus
};

// A managed field named `key`; its entry is `<key>Entry`, its error text `<key>Error`, its mark
// `<key>ErrorIcon`.
Gtk::Widget* flexibleInputTextField(std::string_view key, FlexibleInputTextFieldOptions options);
// The entry of a field made above (its text is the controller's).
Gtk::Entry& fieldEntry(Gtk::Widget& field);
// The same as a widget (a next focus), for files that see no gtkmm.
Gtk::Widget* fieldEntryWidget(Gtk::Widget& field);

// The presets.
Gtk::Widget* emailInputFieldWithLengthValidation(std::string_view key, FlexibleInputTextFieldOptions options);
Gtk::Widget* emailInputFieldNoIcon(FlexibleInputTextFieldOptions options);  // "user_invite_dialog_email_field"
Gtk::Widget* passwordInputFieldWithBackendValidation(std::string_view key, FlexibleInputTextFieldOptions options);
Gtk::Widget* simpleInputField(std::string_view key, FlexibleInputTextFieldOptions options);
Gtk::Widget* requiredInputFieldWithStyles(std::string_view key, FlexibleInputTextFieldOptions options);

// The label as the field shows it.
std::string fieldLabelText(const std::string& label);

}  // namespace tevra::admin::user
