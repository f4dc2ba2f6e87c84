#pragma once

// EmailTextField and PasswordTextField of the login forms: an entry with its icon, its error mark and, under it,
// the message of the first rule that fails. Each reports its validity to FieldsValidatorStore (which drives the
// error mark) as its rules say.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Gtk {
class Entry;
class Widget;
}  // namespace Gtk
namespace ui {
class Scope;
}

namespace ulvi {

class FieldsValidatorStore;

struct LoginTextField {
  Gtk::Widget* widget = nullptr;  // managed: the entry and its message
  Gtk::Entry* entry = nullptr;
  // Runs the rules, shows the message; true when no rule failed.
  std::function<bool()> validate;
};

struct LoginTextFieldOptions {
  Gtk::Widget* nextFocus = nullptr;  // the e-mail field's Enter moves there when it can take the focus
  std::function<void()> onSubmit{};  // else Enter calls this (the password field's Enter always does)
  std::function<void(std::string)> onChanged{};
  std::string labelKey{};  // the placeholder text's key
};

// Keys: the entry `key`, its message `key` + "_error"; the password's visibility toggle `key` + "_visibility".
LoginTextField emailTextField(ui::Scope& scope, std::string_view key, FieldsValidatorStore& validator,
                              LoginTextFieldOptions options);
LoginTextField passwordTextField(ui::Scope& scope, std::string_view key, FieldsValidatorStore& validator,
                                 LoginTextFieldOptions options);

// The text of a field message key ("{count}" filled in for the minimum length).
std::string loginFieldMessage(const std::string& key);

}  // namespace ulvi
