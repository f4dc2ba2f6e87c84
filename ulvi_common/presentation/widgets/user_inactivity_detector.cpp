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
    GtkEventController* scroll = gtk_event_controller_scroll_new(self, GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    connect(scroll, "scroll", G_CALLBACK(+[](GtkEventController*, gdouble, gdouble, gpointer d) { activity(d); }));
    connect(scroll, "scroll-begin", G_CALLBACK(+[](GtkEventController*, gpointer d) { activity(d); }));
    GtkGesture* zoom = gtk_gesture_zoom_new(self);
    connect(zoom, "begin", G_CALLBACK(+[](GtkGesture*, GdkEventSequence*, gpointer d) { activity(d); }));
    connect(zoom, "scale-changed", G_CALLBACK(+[](GtkGesture*, gdouble, gpointer d) { activity(d); }));
    connect(zoom, "end", G_CALLBACK(+[](GtkGesture*, GdkEventSequence*, gpointer d) { activity(d); }));

    signal_hierarchy_changed().connect([this](Gtk::Widget*) { watchToplevel(); });
    show_all();
  }

  ~UserInactivityDetector() override {
    focusWatch_.disconnect();
    for (GtkEventController* c : controllers_) g_object_unref(c);
  }

 private:
  static void activity(gpointer data) { static_cast<UserInactivityDetector*>(data)->manager_.registerUserActivity(); }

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
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeUserInactivityDetector(std::unique_ptr<Gtk::Widget> child,
                                                        UserActivityManagerInterface& manager) {
  return std::make_unique<UserInactivityDetector>(std::move(child), manager);
}

}  // namespace ulvi
