#include "ulvi_common/presentation/ui/let_go_later.h"

#include <glibmm/main.h>
#include <gtkmm/container.h>

#include <cstring>
#include <deque>
#include <typeinfo>
#include <utility>

namespace ui {
namespace {

constexpr gint64 kSliceMicros = 8000;

GQuark stopQuark() {
  static const GQuark quark = g_quark_from_static_string("tevra-ui-stop");
  return quark;
}

// The waiting widgets: on the heap and never destroyed, so that nothing of GTK runs after the program's main (the
// loop simply stops turning); letGoNow empties it.
struct Waiting {
  std::deque<std::unique_ptr<Gtk::Widget>> widgets;
  sigc::connection idle;
};

Waiting& waiting() {
  static auto* w = new Waiting();
  return *w;
}

bool sliceDone() {
  auto& w = waiting();
  const gint64 until = g_get_monotonic_time() + kSliceMicros;
  do {
    auto next = std::move(w.widgets.front());
    w.widgets.pop_front();
    next.reset();
  } while (!w.widgets.empty() && g_get_monotonic_time() < until);
  return !w.widgets.empty();
}

// A gtkmm class or GTK's own widget (no C++ object): holds nothing of ours that could act.
bool ours(GtkWidget* widget) {
  Glib::ObjectBase* object = Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget));
  if (!object) return false;
  const char* name = typeid(*object).name();
  return std::strncmp(name, "N3Gtk", 5) != 0 && std::strncmp(name, "N4Glib", 6) != 0;
}

template <class Visit>
void eachWidget(GtkWidget* widget, Visit& visit) {
  visit(widget);
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(
        GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) { eachWidget(child, *static_cast<Visit*>(data)); },
        &visit);
}

}  // namespace

void onStop(Gtk::Widget& widget, std::function<void()> stop) {
  g_object_set_qdata_full(G_OBJECT(widget.gobj()), stopQuark(), new std::function<void()>(std::move(stop)),
                          [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

bool stoppable(Gtk::Widget& widget) {
  bool all = true;
  auto visit = [&](GtkWidget* w) {
    if (all && ours(w) && !g_object_get_qdata(G_OBJECT(w), stopQuark())) all = false;
  };
  eachWidget(widget.gobj(), visit);
  return all;
}

void letGo(std::unique_ptr<Gtk::Widget> widget) {
  if (!widget) return;
  if (!stoppable(*widget)) return;  // destroyed here, as it goes out of scope
  // Held while the stops run: a stop may destroy a part of the tree (then that part's own stop is not run: its
  // destruction stopped it).
  std::vector<GtkWidget*> held;
  auto visit = [&](GtkWidget* w) {
    if (g_object_get_qdata(G_OBJECT(w), stopQuark())) held.push_back(GTK_WIDGET(g_object_ref(w)));
  };
  eachWidget(widget->gobj(), visit);
  for (GtkWidget* w : held) {
    auto* stop = static_cast<std::function<void()>*>(g_object_get_qdata(G_OBJECT(w), stopQuark()));
    const bool alive = stop && !gtk_widget_in_destruction(w) && Glib::ObjectBase::_get_current_wrapper(G_OBJECT(w));
    if (alive && *stop) std::exchange(*stop, {})();  // once; the mark stays (it stopped)
    g_object_unref(w);
  }
  if (auto* parent = widget->get_parent()) parent->remove(*widget);
  std::vector<std::unique_ptr<Gtk::Widget>> one;
  one.push_back(std::move(widget));
  letGoLater(std::move(one));
}

void letGoLater(std::vector<std::unique_ptr<Gtk::Widget>> widgets) {
  auto& w = waiting();
  for (auto& widget : widgets)
    if (widget) w.widgets.push_back(std::move(widget));
  if (w.widgets.empty() || w.idle.connected()) return;
  w.idle = Glib::signal_idle().connect(&sliceDone, Glib::PRIORITY_LOW);
}

std::size_t widgetsLettingGo() { return waiting().widgets.size(); }

void letGoNow() {
  auto& w = waiting();
  w.idle.disconnect();
  // A widget destroyed may let others go: until none is left.
  while (!w.widgets.empty()) {
    auto next = std::move(w.widgets.front());
    w.widgets.pop_front();
    next.reset();
  }
}

}  // namespace ui
