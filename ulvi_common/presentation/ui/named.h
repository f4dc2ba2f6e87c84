#pragma once

#include <gtkmm/object.h>

#include <string>
#include <string_view>
#include <utility>

namespace ui {

// A test key kept beside the widget's name, for widgets that exist by the thousand with a key each: a name is
// also the widget's CSS id, and GTK shares a computed style only between siblings of one id (2,000 named grid
// placeholders kept 1.2 KB of style each). The tests' find matches it as it matches names; "" takes it off.
inline void setKey(Gtk::Object& widget, const std::string& key) {
  g_object_set_data_full(widget.gobj(), "ui-key", key.empty() ? nullptr : g_strdup(key.c_str()), g_free);
}
inline std::string keyOf(const Gtk::Object& widget) {
  const auto* key = static_cast<const char*>(g_object_get_data(const_cast<GObject*>(widget.gobj()), "ui-key"));
  return key ? key : "";
}

// A managed widget whose name is its test key.
template <class T, class... Args>
T* named(std::string_view key, Args&&... args) {
  auto* w = Gtk::make_managed<T>(std::forward<Args>(args)...);
  w->set_name(std::string(key));
  return w;
}

}  // namespace ui
