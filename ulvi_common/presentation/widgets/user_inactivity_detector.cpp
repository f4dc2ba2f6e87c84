#include "ulvi_common/presentation/widgets/user_inactivity_detector.h"

#include <gtk/gtk.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <vector>

#include "ulvi_common/domain/store/auth/interfaces/user_activity_manager_interface.h"

namespace ulvi {
namespace {

class UserInactivityDetector final : public Gtk::EventBox {
 public:
  UserInactivityDetector(std::unique_ptr<Gtk::Widget> child, UserActivityManagerInterface& manager)
      : manager_(manager), child_(std::move(child)) {
    set_name("userInactivityDetector");
    set_visible_window(false);
    if (child_) add(*child_);
    GtkWidget* self = GTK_WIDGET(gobj());

    GtkGesture* press = gtk_gesture_multi_press_new(self);
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), 0);
    connect(press, "pressed", G_CALLBACK(+[](GtkGesture*, gint, gdouble, gdouble, gpointer d) { activity(d); }));
    connect(press, "released", G_CALLBACK(+[](GtkGesture*, gint, gdouble, gdouble, gpointer d) { activity(d); }));
    GtkEventController* motion = gtk_event_controller_motion_new(self);
    connect(motion, "motion", G_CALLBACK(+[](GtkEventController*, gdouble, gdouble, gpointer d) { activity(d); }));
    connect(motion, "enter", G_CALLBACK(+[](GtkEventController*, gdouble, gdouble, gpointer d) { activity(d); }));
    connect(motion, "leave", G_CALLBACK(+[](GtkEventController*, gpointer d) { activity(d); }));
    // The wheel: a scroll controller takes every scroll event it sees, so one listening before the page would
    // keep the page from ever scrolling. A hook on the scroll signal sees each scroll first and takes nothing.
    scrollSignal_ = g_signal_lookup("scroll-event", GTK_TYPE_WIDGET);
    scrollHook_ = g_signal_add_emission_hook(scrollSignal_, 0, &UserInactivityDetector::onScroll, this, nullptr);
    GtkGesture* zoom = gtk_gesture_zoom_new(self);
    connect(zoom, "begin", G_CALLBACK(+[](GtkGesture*, GdkEventSequence*, gpointer d) { activity(d); }));
    connect(zoom, "scale-changed", G_CALLBACK(+[](GtkGesture*, gdouble, gpointer d) { activity(d); }));
    connect(zoom, "end", G_CALLBACK(+[](GtkGesture*, GdkEventSequence*, gpointer d) { activity(d); }));

    signal_hierarchy_changed().connect([this](Gtk::Widget*) { watchToplevel(); });
    show_all();
  }

  ~UserInactivityDetector() override {
    g_signal_remove_emission_hook(scrollSignal_, scrollHook_);
    focusWatch_.disconnect();
    for (GtkEventController* c : controllers_) g_object_unref(c);
  }

 private:
  static void activity(gpointer data) { static_cast<UserInactivityDetector*>(data)->manager_.registerUserActivity(); }

  // Every widget's scroll passes here as it bubbles up: counted once, on the widget under the pointer, when
  // that one is inside.
  static gboolean onScroll(GSignalInvocationHint*, guint count, const GValue* params, gpointer data) {
    auto* self = static_cast<UserInactivityDetector*>(data);
    auto* widget = count > 0 ? GTK_WIDGET(g_value_get_object(&params[0])) : nullptr;
    auto* event = count > 1 ? static_cast<GdkEvent*>(g_value_get_boxed(&params[1])) : nullptr;
    if (widget && event && widget == gtk_get_event_widget(event) &&
        (widget == GTK_WIDGET(self->gobj()) || gtk_widget_is_ancestor(widget, GTK_WIDGET(self->gobj())))) {
      activity(data);
    }
    return TRUE;  // stays for the next scroll
  }

  // Listens before the widgets inside, and never claims the sequence, so they see every event as before.
  void connect(gpointer controller, const char* signal, GCallback callback) {
    auto* c = GTK_EVENT_CONTROLLER(controller);
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) {
      gtk_event_controller_set_propagation_phase(c, GTK_PHASE_CAPTURE);
      controllers_.push_back(c);
    }
    g_signal_connect(controller, signal, callback, this);
  }

  void watchToplevel() {
    focusWatch_.disconnect();
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (!window || window == static_cast<Gtk::Widget*>(this)) return;
    focusWatch_ = window->property_is_active().signal_changed().connect([this, window] {
      if (window->property_is_active()) manager_.resetTimer();
    });
  }

  UserActivityManagerInterface& manager_;
  std::unique_ptr<Gtk::Widget> child_;
  std::vector<GtkEventController*> controllers_;
  sigc::connection focusWatch_;
  guint scrollSignal_ = 0;
  gulong scrollHook_ = 0;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeUserInactivityDetector(std::unique_ptr<Gtk::Widget> child,
                                                        UserActivityManagerInterface& manager) {
  return std::make_unique<UserInactivityDetector>(std::move(child), manager);
}

}  // namespace ulvi
