/*
 * Builds the plain text entry in one of two forms: the on-screen keyboard's field on a kiosk, an
 * ordinary Gtk::Entry elsewhere. The two-argument overload only looks up the platform and hands
 * over to the other, which carries each option across to the form it picks.
 */
#include "ulvi_common/presentation/widgets/karvo_text_field.h"

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/utils/karvo_app.h"

namespace ulvi {

Gtk::Entry* karvoTextField(std::string_view key, KarvoTextFieldOptions options) {
  return karvoTextField(key, std::move(options), KarvoApp::isLinuxKiosk());
}

Gtk::Entry* karvoTextField(std::string_view key, KarvoTextFieldOptions options, bool kiosk) {
  if (kiosk) {
    VirtualKeyboardTextFieldOptions o;
    o.onChanged = std::move(options.onChanged);
    o.onSubmit = std::move(options.onSubmit);
    o.obscureText = options.obscureText;
    o.maxLength = options.maxLength;
    o.inhibitPlatformKeyboard = true;
    o.desiredLayout = options.layout;
    return ui::named<VirtualKeyboardTextField>(key, std::move(o));
  }
  auto* entry = ui::named<Gtk::Entry>(key);
  if (options.obscureText) {
    entry->set_visibility(false);
    entry->set_invisible_char(U'•');
  }
  // Zero leaves the entry at GTK's default, which is no limit.
  if (options.maxLength > 0) entry->set_max_length(options.maxLength);
  // The entry owns its children's slots: they go with it.
  if (options.onChanged) entry->signal_changed().connect([entry, f = options.onChanged] { f(entry->get_text()); });
  if (options.onSubmit) entry->signal_activate().connect(options.onSubmit);
  return entry;
}

}  // namespace ulvi
