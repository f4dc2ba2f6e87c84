#pragma once

// The application's plain text input: on a kiosk machine it is typed through the on-screen keyboard,
// elsewhere through the platform's keyboard.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ulvi_common/presentation/widgets/virtual_keyboard_text_field.h"

namespace ulvi {

struct KarvoTextFieldOptions {
  std::function<void(const std::string&)> onChanged;
  std::function<void()> onSubmit;
  bool obscureText = false;
  int maxLength = 0;
  // The on-screen keyboard's layout for this field (the numeric pad of a phone number); none: the saved one.
  std::optional<VirtualKeyboardLayout> layout;
};

// A managed entry named `key`; the kiosk test is KarvoApp::isLinuxKiosk().
Gtk::Entry* karvoTextField(std::string_view key, KarvoTextFieldOptions options = {});
// The same with the kiosk decision given.
Gtk::Entry* karvoTextField(std::string_view key, KarvoTextFieldOptions options, bool kiosk);

}  // namespace ulvi
