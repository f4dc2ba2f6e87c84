/*
 * Puts validation, tap handling and focus order on top of karvoTextField. The validator is stored
 * on the entry itself, under a private quark, so validateTextFormField needs nothing but the entry
 * and can be called at any time, from the change slot here or from a form about to be sent. Its
 * outcome shows in the entry's style class and tooltip.
 */
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"

#include <gtkmm/entry.h>
#include <sigc++/adaptors/track_obj.h>

#include <memory>
#include <utility>

#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi {

namespace {

using Validator = std::function<std::optional<std::string>(const std::string&)>;

const Glib::Quark& validatorQuark() {
  static const Glib::Quark quark("tevra-text-form-field-validator");
  return quark;
}

}  // namespace

Gtk::Entry* karvoTextFormField(std::string_view key, KarvoTextFormFieldOptions options) {
  return karvoTextFormField(key, std::move(options), KarvoApp::isLinuxKiosk());
}

Gtk::Entry* karvoTextFormField(std::string_view key, KarvoTextFormFieldOptions options, bool kiosk) {
  Gtk::Entry* field = nullptr;
  // Read before the validator is moved into the entry's data further down.
  const bool validateOnChange = options.validateOnChange && options.validator;
  auto onChanged = std::move(options.onChanged);
  KarvoTextFieldOptions text;
  text.obscureText = options.obscureText;
  text.maxLength = options.maxLength;
  // The entry exists only once made; its own change slot reaches it through this cell.
  auto self = std::make_shared<Gtk::Entry*>(nullptr);
  // While the cell is still null a change skips validation but is passed on to the caller.
  text.onChanged = [self, validateOnChange, onChanged](const std::string& value) {
    if (validateOnChange && *self) validateTextFormField(**self);
    if (onChanged) onChanged(value);
  };
  if (kiosk) {
    // The keyboard's field itself cancels a pending hide on a press and takes the focus.
    text.onSubmit = std::move(options.onSubmit);
    field = karvoTextField(key, std::move(text), true);
  } else {
    // `text.onSubmit` stays empty here; Enter is connected below, where it can fall back to the
    // next field.
    field = karvoTextField(key, std::move(text), false);
    if (options.onTap)
      field->signal_button_press_event().connect(
          [onTap = std::move(options.onTap)](GdkEventButton*) {
            onTap();
            // False lets the press go on to the entry, which still places its cursor. The slot is
            // connected ahead of the default handler, which could otherwise end the emission
            // first.
            return false;
          },
          false);
    if (options.onSubmit) {
      field->signal_activate().connect(std::move(options.onSubmit));
    } else if (Gtk::Widget* next = options.nextFocus) {
      // Tracked: the connection goes with the next field.
      field->signal_activate().connect(sigc::track_obj(
          [next] {
            if (next->get_can_focus() && next->is_sensitive() && next->is_visible()) next->grab_focus();
          },
          *next));
    }
  }
  *self = field;
  field->set_sensitive(options.enabled);
  // The entry owns this heap copy and deletes it through the callback when it is destroyed.
  if (options.validator)
    field->set_data(validatorQuark(), new Validator(std::move(options.validator)),
                    [](void* v) { delete static_cast<Validator*>(v); });
  return field;
}

std::optional<std::string> validateTextFormField(Gtk::Entry& field) {
  const auto* validator = static_cast<const Validator*>(field.get_data(validatorQuark()));
  std::optional<std::string> error = validator ? (*validator)(field.get_text()) : std::nullopt;
  auto style = field.get_style_context();
  if (error) {
    style->add_class("error");
    field.set_tooltip_text(ui::tr(*error));
  } else {
    style->remove_class("error");
    field.set_has_tooltip(false);
  }
  return error;
}

}  // namespace ulvi
