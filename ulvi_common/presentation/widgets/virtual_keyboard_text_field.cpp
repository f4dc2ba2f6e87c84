/*
 * Ties a GTK entry to the keyboard service through a Target adapter that forwards reads and writes
 * to the entry. Gaining the focus hands the target and the change handler to the service; losing
 * it withdraws only the handler. Edits made in the entry itself reach onChanged through the
 * changed signal, while writing_ mutes that signal for the keyboard's own writes, so one edit is
 * not reported twice.
 */
#include "ulvi_common/presentation/widgets/virtual_keyboard_text_field.h"

#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace ulvi {

class VirtualKeyboardTextField::Target final : public VirtualKeyboardTarget {
 public:
  explicit Target(VirtualKeyboardTextField& field) : field_(&field) {}
  // Called as the field dies: whoever still holds a shared_ptr to the target then reads an empty
  // value, and writes do nothing.
  void forget() { field_ = nullptr; }
  VirtualKeyboardText value() const override {
    if (!field_) return {};
    return {field_->get_text(), field_->get_position()};
  }
  void setValue(const VirtualKeyboardText& value) override {
    if (!field_) return;
    // set_text emits changed before it returns, so the flag has to be up around the call.
    field_->writing_ = true;
    field_->set_text(value.text);
    field_->writing_ = false;
    // Comes after set_text because the cursor counts characters in the new text.
    field_->set_position(value.cursor);
  }

 private:
  VirtualKeyboardTextField* field_;
};

VirtualKeyboardTextField::VirtualKeyboardTextField(VirtualKeyboardTextFieldOptions options)
    : VirtualKeyboardTextField(std::move(options), VirtualKeyboardService::instance()) {}

VirtualKeyboardTextField::VirtualKeyboardTextField(VirtualKeyboardTextFieldOptions options,
                                                   VirtualKeyboardService& service)
    : service_(service), options_(std::move(options)), target_(std::make_shared<Target>(*this)) {
  get_style_context()->add_class("virtual-keyboard-field");
  if (options_.obscureText) {
    set_visibility(false);
    set_invisible_char(U'•');
  }
  if (options_.maxLength > 0) set_max_length(options_.maxLength);
  if (options_.inhibitPlatformKeyboard) set_input_hints(Gtk::INPUT_HINT_INHIBIT_OSK);
  connections_.push_back(signal_focus_in_event().connect([this](GdkEventFocus*) {
    onFocusIn();
    // False lets the entry's own focus handling run as well.
    return false;
  }));
  connections_.push_back(signal_focus_out_event().connect([this](GdkEventFocus*) {
    service_.clearOnTextChanged(this);  // the keyboard stays up
    return false;
  }));
  // Before the entry's own handler, which stops the press: a tap on the field keeps the keyboard up.
  connections_.push_back(signal_button_press_event().connect(
      [this](GdkEventButton*) {
        service_.cancelHideTimer();
        return false;
      },
      false));
  connections_.push_back(signal_changed().connect([this] {
    // Keyboard edits are reported through the keyboard's own callback.
    if (!writing_ && options_.onChanged) options_.onChanged(get_text());
  }));
  connections_.push_back(signal_activate().connect([this] {
    if (options_.onSubmit) options_.onSubmit();
  }));
}

VirtualKeyboardTextField::~VirtualKeyboardTextField() {
  // Signals go first, so nothing below can call back into a half-destroyed field; target_ goes
  // last because detach compares its address.
  for (auto& c : connections_) c.disconnect();
  service_.clearOnTextChanged(this);
  target_->forget();
  service_.detach(target_.get());
  target_.reset();
}

void VirtualKeyboardTextField::onFocusIn() {
  service_.showKeyboard(target_, options_.desiredLayout);
  if (options_.onChanged) {
    service_.setOnTextChanged(this, options_.onChanged);
  } else {
    service_.clearOnTextChanged(this);
  }
}

void VirtualKeyboardTextField::setOnChanged(std::function<void(const std::string&)> onChanged) {
  options_.onChanged = std::move(onChanged);
  // Without the focus, storing the handler is enough: onFocusIn registers it later.
  if (has_focus()) {
    if (options_.onChanged) {
      service_.setOnTextChanged(this, options_.onChanged);
    } else {
      service_.clearOnTextChanged(this);
    }
  }
}

}  // namespace ulvi
