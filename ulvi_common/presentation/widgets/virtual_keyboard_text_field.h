#pragma once

// A text entry that calls the on-screen keyboard up when it gains the focus, and that the keyboard edits.
// When it goes while the keyboard edits it, the keyboard is detached first: nothing writes to a dead entry.
#include <gtkmm/entry.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_layout.h"

namespace ulvi {

class VirtualKeyboardService;

struct VirtualKeyboardTextFieldOptions {
  // The numeric pad for this field; none: the saved layout.
  std::optional<VirtualKeyboardLayout> desiredLayout;
  // Every edit, typed on either keyboard.
  std::function<void(const std::string&)> onChanged;
  // Enter on the platform keyboard.
  std::function<void()> onSubmit;
  bool obscureText = false;
  int maxLength = 0;  // 0: no limit
  // Ask the platform for no keyboard of its own (the kiosk).
  bool inhibitPlatformKeyboard = false;
};

class VirtualKeyboardTextField : public Gtk::Entry {
 public:
  explicit VirtualKeyboardTextField(VirtualKeyboardTextFieldOptions options = {});
  VirtualKeyboardTextField(VirtualKeyboardTextFieldOptions options, VirtualKeyboardService& service);
  ~VirtualKeyboardTextField() override;

  // A new change handler; while the field has the focus the keyboard reports to it at once.
  void setOnChanged(std::function<void(const std::string&)> onChanged);

 private:
  class Target;
  void onFocusIn();

  VirtualKeyboardService& service_;
  VirtualKeyboardTextFieldOptions options_;
  std::shared_ptr<Target> target_;
  bool writing_ = false;
  std::vector<sigc::connection> connections_;
};

}  // namespace ulvi
