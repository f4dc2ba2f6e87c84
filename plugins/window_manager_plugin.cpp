/*
 * Acts on the GTK top-level window that holds the plug-in's view. The window is looked up when a
 * call needs it, and the first successful lookup also connects to its close request. A flag set
 * over the method channel then decides whether such a request goes through or is held back and
 * sent as an event. View and window are borrowed through weak pointers, so either may be destroyed
 * before this object.
 */
#include "plugins/window_manager_plugin.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <utility>

#include "engine/event_channel.h"
#include "engine/method_channel.h"

namespace plugins {
namespace {

class WindowManager {
 public:
  explicit WindowManager(engine::PluginRegistrar& registrar)
      : view_(registrar.view()),
        methods_(registrar.messenger(), kWindowManagerPluginMethodChannel),
        events_(registrar.messenger(), kWindowManagerPluginEventChannel) {
    // GTK sets view_ to null when the widget goes. It is the member's address that is registered,
    // so this object must not move.
    if (view_) g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    methods_.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodResponse response) { handle(call, std::move(response)); });
    engine::EventChannel::StreamHandler handler;
    handler.onListen = [this](const engine::Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
      sink_ = sink;
      return std::nullopt;
    };
    handler.onCancel = [this](const engine::Value&) -> std::optional<engine::PlatformError> {
      sink_.reset();
      return std::nullopt;
    };
    events_.setStreamHandler(std::move(handler));
  }

  ~WindowManager() {
    methods_.setMethodCallHandler(nullptr);
    events_.setStreamHandler({});
    // If the window went first, window_ is already null and the handler went with it. Otherwise
    // both ties are cut, or GTK would later call into and write to freed memory.
    if (window_) {
      g_signal_handler_disconnect(window_, deleteHandler_);
      g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    }
    if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  // The view's top-level window, watched for close requests from the first time it is known.
  GtkWindow* window() {
    // Once a window is destroyed the weak pointer is null again, so the next call looks afresh and
    // connects to the new window.
    if (window_) return window_;
    if (!view_) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(view_);
    // GTK returns the topmost ancestor even when that is no window, as with a view not yet placed
    // in one. Nothing is stored then, so a later call tries again.
    if (!top || !gtk_widget_is_toplevel(top) || !GTK_IS_WINDOW(top)) return nullptr;
    window_ = GTK_WINDOW(top);
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    deleteHandler_ = g_signal_connect(window_, "delete-event", G_CALLBACK(&WindowManager::onDelete), this);
    return window_;
  }

  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* manager = static_cast<WindowManager*>(self);
    if (!manager->preventClose_) return FALSE;
    if (manager->sink_)
      manager->sink_->success(engine::Value(engine::Value::Map{{"eventName", engine::Value("close")}}));
    // TRUE stops GTK's default handling, which would destroy the window. The request is held back
    // even when nobody listens for the event.
    return TRUE;
  }

  void handle(const engine::MethodCall& call, engine::MethodResponse response) {
    const auto& m = call.method;
    if (m == "isPreventClose") {
      response.success(engine::Value(preventClose_));
      return;
    }
    if (m == "setPreventClose") {
      const auto* value = call.arguments["isPreventClose"].getIf<bool>();
      if (!value) {
        response.error("bad_arguments", "setPreventClose needs isPreventClose: bool");
        return;
      }
      preventClose_ = *value;
      // The result is not needed: without a window the flag is stored all the same, and the
      // handler is connected by the next call that finds one.
      window();  // watch close requests from now on
      response.success();
      return;
    }
    // Names are checked before the window is looked up, so an unknown method answers "not
    // implemented" even when there is no window. The first two names need no action and fall
    // through to the final success.
    if (m != "ensureInitialized" && m != "waitUntilReadyToShow" && m != "show" && m != "focus" && m != "hide" &&
        m != "close") {
      response.notImplemented();
      return;
    }
    GtkWindow* w = window();
    if (!w) {
      response.error("no_window", "The view is in no window");
      return;
    }
    if (m == "show") {
      gtk_widget_show(GTK_WIDGET(w));
    } else if (m == "focus") {
      gtk_window_present(w);
    } else if (m == "hide") {
      gtk_widget_hide(GTK_WIDGET(w));
    } else if (m == "close") {
      // Answered first: closing the last window may end the program.
      response.success();
      // This raises the same delete-event as the title bar, so onDelete can still hold it back.
      gtk_window_close(w);
      return;
    }
    response.success();
  }

  GtkWidget* view_;
  GtkWindow* window_ = nullptr;
  gulong deleteHandler_ = 0;
  bool preventClose_ = false;
  engine::MethodChannel methods_;
  engine::EventChannel events_;
  std::optional<engine::EventSink> sink_;
};

}  // namespace

void registerWindowManagerPlugin(engine::PluginRegistrar& registrar) {
  registrar.keep(std::make_shared<WindowManager>(registrar));
}

}  // namespace plugins

extern "C" void window_manager_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  plugins::registerWindowManagerPlugin(*registrar);
}
