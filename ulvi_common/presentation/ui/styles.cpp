#include "ulvi_common/presentation/ui/styles.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gdkmm/screen.h>
#include <gio/gio.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <iostream>

#include "ulvi_common/core/theme/width_class.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"

// Made by glib-compile-resources from assets/css.
extern "C" void tevra_css_register_resource(void);

namespace ui {
namespace {

constexpr const char* kResourcePrefix = "/com/karvo/tevra/css/";

void install(const char* name) {
  const std::string path = std::string(kResourcePrefix) + name;
  if (!g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr)) {
    // A missing stylesheet is a build fault; the program still runs with GTK's own look.
    std::cerr << "Cannot find stylesheet " << path << std::endl;
    return;
  }
  auto provider = Gtk::CssProvider::create();
  provider->load_from_resource(path);
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

void loadStyles() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  tevra_css_register_resource();
  install("tevra.css");
  install("kiosk.css");
  addIconThemeImages();
}

void setKioskPresentation(Gtk::Widget& window, bool kiosk) {
  auto style = window.get_style_context();
  if (kiosk) {
    style->add_class("kiosk");
  } else {
    style->remove_class("kiosk");
  }
}

void applyWidthClass(Gtk::Widget& widget, double width) {
  auto style = widget.get_style_context();
  const auto current = theme::widthClassOf(width);
  for (auto c :
       {theme::WidthClass::sizeM, theme::WidthClass::sizeL, theme::WidthClass::sizeXl, theme::WidthClass::sizeXXl}) {
    const Glib::ustring name(std::string(theme::cssClass(c)));
    if (current == c) {
      if (!style->has_class(name)) style->add_class(name);
    } else if (style->has_class(name)) {
      style->remove_class(name);
    }
  }
}

void trackWidthClass(Gtk::Widget& window) {
  Gtk::Widget* w = &window;
  // The connection dies with the widget (sigc::trackable), so no scope is needed.
  window.signal_size_allocate().connect([w](Gtk::Allocation& a) { applyWidthClass(*w, a.get_width()); });
  applyWidthClass(window, contextWidth(window));
}

double contextWidth(const Gtk::Widget& context) {
  if (const auto* top = dynamic_cast<const Gtk::Window*>(context.get_toplevel())) {
    int width = 0, height = 0;
    top->get_size(width, height);
    if (width > 0) return width;
  }
  auto display = Gdk::Display::get_default();
  if (!display) return 0;
  auto monitor = display->get_primary_monitor();
  if (!monitor) monitor = display->get_monitor(0);
  if (!monitor) return 0;
  Gdk::Rectangle area;
  monitor->get_geometry(area);
  return area.get_width();
}

}  // namespace ui
