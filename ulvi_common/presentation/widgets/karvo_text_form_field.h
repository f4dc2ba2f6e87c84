#pragma once

// KarvoTextFormField: the validated text field of the forms. On a kiosk machine it is the on-screen
// keyboard's field, where a press cancels the keyboard's pending hide and takes the focus; elsewhere a plain
// entry whose Enter goes to `onSubmit`, else moves the focus to `nextFocus` when that can take it, else does
// nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Gtk {
class Entry;
class Widget;
}  // namespace Gtk

namespace ulvi {

struct KarvoTextFormFieldOptions {
  // The error (a translation key) for a text, or none when it is valid.
  std::function<std::optional<std::string>(const std::string&)> validator{};
  bool validateOnChange = false;  // automatic validation: every change is checked
  std::function<void(const std::string&)> onChanged{};
  std::function<void()> onTap{};  // off the kiosk
  std::function<void()> onSubmit{};
  Gtk::Widget* nextFocus = nullptr;  // off the kiosk; followed only while it lives
  bool enabled = true;
  bool obscureText = false;
  int maxLength = 0;  // 0: no limit
};

// A managed entry named `key`; the kiosk test is KarvoApp::isLinuxKiosk().
Gtk::Entry* karvoTextFormField(std::string_view key, KarvoTextFormFieldOptions options);
Gtk::Entry* karvoTextFormField(std::string_view key, KarvoTextFormFieldOptions options, bool kiosk);

// Checks the field's text with its validator: the entry carries the "error" class and the error's text as
// tooltip while it is invalid. Gives the error key, or none (also for a field without validator).
std::optional<std::string> validateTextFormField(Gtk::Entry& field);

}  // namespace ulvi
