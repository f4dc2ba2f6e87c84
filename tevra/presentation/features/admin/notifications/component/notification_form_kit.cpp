/*
 * Builds small GTK widgets for notification forms and ties the interactive ones to values held
 * elsewhere. Such a value reaches its widget through a sync or a reaction, and a user's change
 * goes back through a callback. Code that writes into a widget first silences that widget's change
 * handler, by a flag in the chips and by a blocked connection in the drop-down and the text view;
 * otherwise its own write would be reported as a user's.
 */
#include "tevra/presentation/features/admin/notifications/component/notification_form_kit.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/togglebutton.h>

#include <memory>

#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace tevra::admin::notifications {

namespace {

constexpr std::uint32_t kTabSelectedTint = 0xFF102444;
constexpr std::uint32_t kTabTint = 0xFF4CB3B3;
constexpr int kTabImage = 18;

}  // namespace

ChoiceChips::ChoiceChips(std::vector<ChoiceChip> chips, std::function<bool(const std::string&)> isSelected,
                         std::function<void(const std::string&)> onTap)
    : isSelected_(std::move(isSelected)), onTap_(std::move(onTap)) {
  set_selection_mode(Gtk::SELECTION_NONE);
  set_homogeneous(false);
  set_row_spacing(8);
  set_column_spacing(8);
  set_max_children_per_line(32);
  set_valign(Gtk::ALIGN_START);
  get_style_context()->add_class("notification-tabs");
  for (auto& chip : chips) {
    Tab tab{std::move(chip)};
    tab.button = ui::named<Gtk::ToggleButton>(tab.chip.key);
    tab.button->get_style_context()->add_class("notification-tab");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (!tab.chip.iconAsset.empty()) {
      tab.image = Gtk::make_managed<Gtk::Image>();
      row->pack_start(*tab.image, Gtk::PACK_SHRINK);
    }
    row->pack_start(*Gtk::make_managed<Gtk::Label>(tab.chip.label), Gtk::PACK_SHRINK);
    tab.button->add(*row);
    tab.button->get_accessible()->set_name(tab.chip.label);
    // The handler needs its own copy of the value, since tab is moved into tabs_ below.
    const std::string value = tab.chip.value;
    tab.button->signal_toggled().connect([this, value] { onToggled(value); });
    add(*tab.button);
    if (auto* holder = tab.button->get_parent()) holder->set_can_focus(false);  // the button takes the focus
    tabs_.push_back(std::move(tab));
  }
  // Sets the first selection and tints the images, which have no picture until then, so it has to
  // follow the loop.
  sync();
}

void ChoiceChips::sync() {
  // set_active() emits toggled, which would come back through onToggled() as a tap; the flag stops
  // that.
  syncing_ = true;
  for (auto& tab : tabs_) {
    const bool selected = isSelected_ && isSelected_(tab.chip.value);
    if (tab.button->get_active() != selected) tab.button->set_active(selected);
    auto style = tab.button->get_style_context();
    if (selected) {
      style->add_class("selected");
    } else {
      style->remove_class("selected");
    }
    if (tab.image)
      tab.image->set(
          ui::CachedSvgIcons::instance().pixbuf(tab.chip.iconAsset, kTabImage, selected ? kTabSelectedTint : kTabTint));
  }
  syncing_ = false;
}

// GTK has already flipped the button when this runs. With sms selected and email tapped, onTap_
// gets "email"; if the owner accepts, sync() turns sms off, and if it refuses, sync() turns email
// off again.
void ChoiceChips::onToggled(const std::string& value) {
  if (syncing_) return;
  if (onTap_) onTap_(value);
  sync();  // a tap on the selected tab keeps it selected; the owner's answer decides the rest
}

// The default handlers hold the store by reference, so it has to outlive the returned context.
// Handlers already set are left as they are.
NotificationSectionsContext withDefaultHandlers(NotificationEditDialogStore& store,
                                                NotificationSectionsContext context) {
  if (!context.onPhoneChanged) context.onPhoneChanged = [&store](const std::string& p) { store.setPhoneNumber(p); };
  if (!context.onCountryChanged) context.onCountryChanged = [&store](const std::string& c) { store.setCountryCode(c); };
  if (!context.onValidationChanged) context.onValidationChanged = [&store](bool valid) { store.setPhoneValid(valid); };
  return context;
}

Gtk::Label* formCaption(const std::string& text, std::string_view key) {
  auto* label = key.empty() ? Gtk::make_managed<Gtk::Label>(text) : ui::named<Gtk::Label>(key, text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class("notification-form-caption");
  return label;
}

Gtk::Label* helpLine(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class("notification-form-help");
  label->get_style_context()->add_class("dim-label");
  return label;
}

// No text is set here, and show_all() on the form passes the label by, so the code that sets a
// text also has to make it visible.
Gtk::Label* errorLine(std::string_view key) {
  auto* label = ui::named<Gtk::Label>(key);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class("field-error");
  label->set_no_show_all(true);
  return label;
}

Gtk::ComboBoxText* choiceDropdown(ui::Scope& scope, std::string_view key,
                                  const std::vector<std::pair<std::string, std::string>>& choices,
                                  std::function<std::string()> selectedId,
                                  std::function<void(const std::string&)> onPick) {
  auto* combo = ui::named<Gtk::ComboBoxText>(key);
  for (const auto& [id, label] : choices) combo->append(id, label);
  combo->set_hexpand(true);
  // The wheel scrolls the form the drop-down sits in; it never changes the choice on its way past.
  combo->signal_scroll_event().connect(
      [combo](GdkEventScroll* event) {
        // Hands the event to the nearest scrolled window above; with none, the wheel does nothing.
        if (GtkWidget* page = gtk_widget_get_ancestor(GTK_WIDGET(combo->gobj()), GTK_TYPE_SCROLLED_WINDOW))
          gtk_propagate_event(page, reinterpret_cast<GdkEvent*>(event));
        // Returning true, in a handler that runs before the combo's own, keeps the combo from
        // acting on the wheel.
        return true;
      },
      false);
  // Shared, so that the reaction below can still block the connection after this function has
  // returned.
  auto changed = std::make_shared<sigc::connection>(combo->signal_changed().connect([combo, onPick] {
    const std::string id = combo->get_active_id();
    if (!id.empty() && onPick) onPick(id);  // an empty choice is ignored
  }));
  scope.keep(*changed);
  scope.react(std::move(selectedId), [combo, changed](const std::string& id) {
    if (combo->get_active_id() == id) return;
    changed->block();
    // For an id that matches no row set_active_id() returns false, and row -1 then clears the
    // choice, so an old label is not left showing.
    if (!combo->set_active_id(id)) combo->set_active(-1);
    changed->unblock();
  });
  return combo;
}

Gtk::TextView* boundTextView(ui::Scope& scope, std::string_view key, std::function<std::string()> text,
                             std::function<void(const std::string&)> onEdit) {
  auto* view = ui::named<Gtk::TextView>(key);
  view->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view->set_accepts_tab(false);
  view->set_left_margin(8);
  view->set_right_margin(8);
  view->set_top_margin(6);
  view->set_bottom_margin(6);
  auto buffer = view->get_buffer();
  auto changed = std::make_shared<sigc::connection>(
      buffer->signal_changed().connect([buffer, onEdit] { onEdit(buffer->get_text(true)); }));
  scope.keep(*changed);
  scope.react(std::move(text), [buffer, changed](const std::string& v) {
    // When the store hands back what was just typed, nothing is written; set_text() would replace
    // the whole buffer and lose the cursor's place.
    if (buffer->get_text(true) == v) return;
    // Replacing text can emit changed for the removal and again for the insertion, so unblocked it
    // could report an empty text first.
    changed->block();
    buffer->set_text(v);
    changed->unblock();
  });
  return view;
}

Gtk::Widget* framedTextView(Gtk::TextView& view, int lines) {
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  scroll->set_shadow_type(Gtk::SHADOW_NONE);
  // Equal minimum and maximum fix the height: 20 a line plus 12, so 3 lines give 72. The 12
  // matches the top and bottom margins of 6 in boundTextView(); longer text scrolls.
  scroll->set_min_content_height(lines * 20 + 12);
  scroll->set_max_content_height(lines * 20 + 12);
  scroll->set_propagate_natural_height(true);
  scroll->get_style_context()->add_class("notification-text-frame");
  scroll->add(view);
  return scroll;
}

}  // namespace tevra::admin::notifications
