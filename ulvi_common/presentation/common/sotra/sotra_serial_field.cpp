/*
 * Creates a captioned text entry and reports each edit to a callback. Caller and container share
 * the result: the box is for packing, the entry for later bindings.
 */
#include "ulvi_common/presentation/common/sotra/sotra_serial_field.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <utility>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"

namespace ulvi::sotra {

SotraSerialField sotraSerialField(std::string_view key, const std::string& text, bool enabled,
                                  std::function<void(const std::string&)> onChanged) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* label = Gtk::make_managed<Gtk::Label>(ui::tr("sotra.serial_label"));
  label->set_xalign(0);
  label->get_style_context()->add_class("field-label");
  KarvoTextFormFieldOptions options;
  options.enabled = enabled;
  auto* entry = karvoTextFormField(key, std::move(options));
  // The text is set before the change handler is connected, so filling in the start value doesn't
  // call `onChanged`.
  entry->set_text(text);
  entry->set_activates_default(false);
  // Enter only ends the typing: the confirm stays a press of its own.
  entry->signal_activate().connect([entry] { entry->select_region(0, 0); });
  entry->get_accessible()->set_name(ui::tr("sotra.serial_label"));
  entry->signal_changed().connect([entry, onChanged = std::move(onChanged)] {
    // An empty callback is allowed; edits are then simply not reported.
    if (onChanged) onChanged(entry->get_text());
  });
  box->pack_start(*label, Gtk::PACK_SHRINK);
  box->pack_start(*entry, Gtk::PACK_SHRINK);
  return {box, entry};
}

}  // namespace ulvi::sotra
