#pragma once

// One-line ties between a widget and the store it shows. One-way helpers write the widget whenever the
// value changes; two-way helpers also call the store's action on user edits, and block their own
// handler while writing so that no changed -> action -> reaction -> set loop starts.
#include <glibmm/propertyproxy.h>
#include <gtkmm/entry.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/widget.h>

#include <functional>
#include <string>
#include <utility>

#include "ulvi_common/presentation/ui/scope.h"

namespace ui {

// Keeps `property` equal to `value()`.
template <class T, class Value>
void bind(Scope& scope, Glib::PropertyProxy<T> property, Value value) {
  scope.react(std::move(value), [property](const auto& v) mutable {
    if (property.get_value() != T(v)) property.set_value(T(v));
  });
}

// Adds the style class `cls` while `on()` is true.
template <class On>
void bindClass(Scope& scope, Gtk::Widget& widget, std::string cls, On on) {
  scope.react(std::move(on), [&widget, cls = std::move(cls)](bool v) {
    auto ctx = widget.get_style_context();
    if (v) {
      ctx->add_class(cls);
    } else {
      ctx->remove_class(cls);
    }
  });
}

// Shows `text()` in the entry and reports user edits through `onEdit`.
template <class Text>
void bindText(Scope& scope, Gtk::Entry& entry, Text text, std::function<void(std::string)> onEdit) {
  auto changed = std::make_shared<sigc::connection>(
      entry.signal_changed().connect([&entry, onEdit] { onEdit(entry.get_text()); }));
  scope.keep(*changed);
  scope.react(std::move(text), [&entry, changed](const std::string& v) {
    if (entry.get_text() == v) return;
    changed->block();
    entry.set_text(v);
    changed->unblock();
  });
}

// Shows `active()` on the toggle and reports user toggles through `onToggle`.
template <class Active>
void bindActive(Scope& scope, Gtk::ToggleButton& toggle, Active active, std::function<void(bool)> onToggle) {
  auto toggled = std::make_shared<sigc::connection>(
      toggle.signal_toggled().connect([&toggle, onToggle] { onToggle(toggle.get_active()); }));
  scope.keep(*toggled);
  scope.react(std::move(active), [&toggle, toggled](bool v) {
    if (toggle.get_active() == v) return;
    toggled->block();
    toggle.set_active(v);
    toggled->unblock();
  });
}

}  // namespace ui
