#pragma once

#include <gtkmm/object.h>

#include <string_view>
#include <utility>

namespace ui {

// A managed widget whose name is its test key.
template <class T, class... Args>
T* named(std::string_view key, Args&&... args) {
  auto* w = Gtk::make_managed<T>(std::forward<Args>(args)...);
  w->set_name(std::string(key));
  return w;
}

}  // namespace ui
