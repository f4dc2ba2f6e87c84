#include "ulvi_common/presentation/ui/styles.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gdkmm/screen.h>
#include <gio/gio.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>
#include <pango/pango.h>

#include <iostream>
#include <string>
#include <utility>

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

// What the first text and icons drawn after the splash would otherwise load in their paint: the icon theme's
// index (every theme's index.theme, read on the first lookup), the first icon file's loading, and the faces of the
// stylesheet's families and weights (fontconfig's match, the face file, its shaping tables). The kiosk check starts its
// requests as the splash gives way to the login page, and that page's first paint held the loop for 20-30 ms of this;
// done here it falls in the splash's fixed wait.
void warmUpFirstScreens(GtkWidget* window) {
  if (GdkScreen* screen = gtk_widget_get_screen(window)) {
    GtkIconTheme* theme = gtk_icon_theme_get_for_screen(screen);
    gtk_icon_theme_has_icon(theme, "tevra-process-working-symbolic");
    // A theme icon drawn from its file: gdk-pixbuf's first file load reads the shared MIME database to tell
    // the file's type, and loads its PNG loader.
    if (GdkPixbuf* icon =
            gtk_icon_theme_load_icon(theme, "dialog-warning-symbolic", 16, GTK_ICON_LOOKUP_USE_BUILTIN, nullptr))
      g_object_unref(icon);
  }
  // One size each: the face files and their shaping tables are what the first use loads; a size of its own
  // costs little, and each one kept here would stay in the font caches.
  static constexpr const char* kFaces[] = {"Poppins 14px", "Poppins Bold 14px", "monospace 12px"};
  PangoLayout* layout = gtk_widget_create_pango_layout(window, "Tevra 0123456789 AaBbCcDdEeFfGgHhIiJjKkLlMm");
  for (const char* face : kFaces) {
    PangoFontDescription* description = pango_font_description_from_string(face);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
  }
  g_object_unref(layout);
}

}  // namespace

void loadStartStyles() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  tevra_css_register_resource();
  install("start.css");
  addIconThemeImages();
}

void loadStyles() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  loadStartStyles();
  install("tevra.css");
  install("kiosk.css");
}

namespace {

// Waits for the first frame of the window that shows `root` in `container`, then loads the rest on the next
// turn (not inside the paint). Lives until then; the latest time loads it whatever was painted.
class StylesOnceShown {
 public:
  StylesOnceShown(Gtk::Widget& container, const char* root, int latestMs, std::function<void(Gtk::Widget&)> warmUp)
      : container_(container.gobj()), root_(root), warmUp_(std::move(warmUp)) {
    // Weak: the window may close before the first frame or the latest time (a start-up quit, a test's end).
    g_object_add_weak_pointer(G_OBJECT(container_), reinterpret_cast<gpointer*>(&container_));
    latest_ = g_timeout_add(static_cast<guint>(latestMs), &StylesOnceShown::onLatest, this);
    GtkWidget* top = gtk_widget_get_toplevel(container.gobj());
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(top)) {
      watch(clock);
    } else {
      realized_ = g_signal_connect(top, "realize", G_CALLBACK(&StylesOnceShown::onRealize), this);
      top_ = top;
      g_object_add_weak_pointer(G_OBJECT(top_), reinterpret_cast<gpointer*>(&top_));
    }
  }
  StylesOnceShown(const StylesOnceShown&) = delete;
  StylesOnceShown& operator=(const StylesOnceShown&) = delete;

 private:
  ~StylesOnceShown() {
    if (container_) g_object_remove_weak_pointer(G_OBJECT(container_), reinterpret_cast<gpointer*>(&container_));
    if (latest_) g_source_remove(latest_);
    if (top_) {
      if (realized_) g_signal_handler_disconnect(top_, realized_);
      g_object_remove_weak_pointer(G_OBJECT(top_), reinterpret_cast<gpointer*>(&top_));
    }
    if (clock_) {
      g_signal_handler_disconnect(clock_, painted_);
      g_object_unref(clock_);
    }
  }
  void watch(GdkFrameClock* clock) {
    clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    painted_ = g_signal_connect(clock, "after-paint", G_CALLBACK(&StylesOnceShown::onPainted), this);
  }
  bool rootShown() const {
    auto* box = container_ && GTK_IS_CONTAINER(container_) ? GTK_CONTAINER(container_) : nullptr;
    if (!box) return false;
    GList* children = gtk_container_get_children(box);
    bool shown = false;
    for (GList* c = children; c && !shown; c = c->next) {
      auto* child = GTK_WIDGET(c->data);
      shown = gtk_widget_get_mapped(child) && root_ == gtk_widget_get_name(child);
    }
    g_list_free(children);
    return shown;
  }
  void done() {
    loadStyles();
    // On a later turn of its own, after the styles' turn, while the window is there.
    if (container_) {
      GtkWidget* top = gtk_widget_get_toplevel(container_);
      g_idle_add_full(
          G_PRIORITY_LOW,
          [](gpointer window) -> gboolean {
            warmUpFirstScreens(GTK_WIDGET(window));
            return G_SOURCE_REMOVE;
          },
          g_object_ref(top), g_object_unref);
      if (warmUp_) {
        // A turn of its own again, the caller's.
        struct Later {
          GtkWidget* window;
          std::function<void(Gtk::Widget&)> fn;
        };
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer data) -> gboolean {
              auto* later = static_cast<Later*>(data);
              if (gtk_widget_get_realized(later->window)) later->fn(*Glib::wrap(later->window));
              return G_SOURCE_REMOVE;
            },
            new Later{GTK_WIDGET(g_object_ref(top)), std::move(warmUp_)},
            [](gpointer data) {
              auto* later = static_cast<Later*>(data);
              g_object_unref(later->window);
              delete later;
            });
      }
    }
    delete this;
  }
  static void onRealize(GtkWidget* top, gpointer self) {
    auto* me = static_cast<StylesOnceShown*>(self);
    g_signal_handler_disconnect(me->top_, std::exchange(me->realized_, 0));
    if (GdkFrameClock* clock = gtk_widget_get_frame_clock(top)) me->watch(clock);
  }
  static void onPainted(GdkFrameClock*, gpointer self) {
    auto* me = static_cast<StylesOnceShown*>(self);
    if (me->posted_ || !me->rootShown()) return;
    me->posted_ = true;
    g_idle_add(
        [](gpointer self) -> gboolean {
          static_cast<StylesOnceShown*>(self)->done();
          return G_SOURCE_REMOVE;
        },
        me);
  }
  static gboolean onLatest(gpointer self) {
    auto* me = static_cast<StylesOnceShown*>(self);
    me->latest_ = 0;
    if (!me->posted_) me->done();
    return G_SOURCE_REMOVE;
  }

  GtkWidget* container_;  // null once it is destroyed
  std::string root_;
  GtkWidget* top_ = nullptr;
  GdkFrameClock* clock_ = nullptr;
  gulong realized_ = 0, painted_ = 0;
  guint latest_ = 0;
  bool posted_ = false;
  std::function<void(Gtk::Widget&)> warmUp_;
};

}  // namespace

void loadStylesOnceShown(Gtk::Widget& container, const char* root, int latestMs,
                         std::function<void(Gtk::Widget& window)> warmUp) {
  new StylesOnceShown(container, root, latestMs, std::move(warmUp));  // deletes itself once the styles are in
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
