/*
 * Answers the tray method channel by driving an app indicator from GLib's main loop. The first
 * setIcon queues its response and starts a chain of asynchronous steps: get the session bus, ask
 * whether a tray host owns its name, create the indicator, then wait for the host to connect or
 * for a timeout. The step that ends the chain answers the queued responses together. The menu is
 * kept apart from the indicator, so it can be set before there is an icon and outlives the icon's
 * removal. Without the indicator library a small handler takes the channel and reports every icon
 * as not shown.
 */
#include "plugins/tray_plugin.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "plugins/plugin_channels.h"
#include "plugins/session_bus.h"

#ifdef TEVRA_HAVE_APPINDICATOR
#include <libayatana-appindicator/app-indicator.h>
#endif

namespace plugins {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

// Follows the /proc/self/exe link, so the result does not depend on where the program was started;
// the working directory is used only when the link cannot be read. Only Tray calls this, and Tray
// is compiled only with the indicator library, hence maybe_unused.
[[maybe_unused]] std::filesystem::path executableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

[[maybe_unused]] engine::Value shownAnswer(bool shown, std::string reason) {
  return engine::Value(
      engine::Value::Map{{"shown", engine::Value(shown)}, {"reason", engine::Value(std::move(reason))}});
}

#ifdef TEVRA_HAVE_APPINDICATOR

// An indicator that never falls back to an XEmbed status icon: without a tray host there is no icon, and
// the application is told so instead of believing in an icon nobody sees.
GtkStatusIcon* noFallback(AppIndicator*) { return nullptr; }
// Has nothing to undo, because noFallback never made a status icon.
void noUnfallback(AppIndicator*, GtkStatusIcon*) {}
void indicatorClassInit(gpointer klass, gpointer) {
  auto* c = static_cast<AppIndicatorClass*>(klass);
  c->fallback = &noFallback;
  c->unfallback = &noUnfallback;
}
// Registers a subclass of AppIndicator on the first call and returns the same type afterwards. It
// adds no fields, so the parent's class and instance sizes are passed on; only the class
// initialiser differs, which puts the two fallback functions in place.
GType indicatorType() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = g_type_register_static_simple(app_indicator_get_type(), "TevraTrayIndicator", sizeof(AppIndicatorClass),
                                            &indicatorClassInit, sizeof(AppIndicator), nullptr, GTypeFlags(0));
    g_once_init_leave(&type, t);
  }
  return type;
}

// Channel handlers, signal handlers, the timeout and the GIO callbacks all hold a raw pointer to
// this object. It must therefore stay at one address, and the destructor has to detach or cancel
// each of them. It owns one reference each to the cancellable, the bus, the indicator and the
// menu.
class Tray {
 public:
  Tray(engine::BinaryMessenger& messenger, TrayOptions options)
      : options_(std::move(options)),
        cancellable_(g_cancellable_new()),
        methods_(messenger, kTrayPluginMethodChannel),
        events_(messenger, kTrayPluginEventChannel) {
    if (options_.bundleDir.empty()) options_.bundleDir = executableFolder();
    methods_.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodResponse response) { handle(call, std::move(response)); });
    holdEventSink(events_, sink_);
  }

  ~Tray() {
    methods_.setMethodCallHandler(nullptr);
    events_.setStreamHandler({});
    // A bus lookup or name query still in flight calls back after this object is gone. It then
    // gets a cancelled error, and on that error the callbacks leave `self` alone.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    dropIndicator();
    if (menu_) {
      // Destroyed, not just released: whoever still holds the menu can no longer reach this object.
      gtk_widget_destroy(GTK_WIDGET(menu_));
      g_object_unref(menu_);
    }
    if (bus_) g_object_unref(bus_);
  }
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

 private:
  void handle(const engine::MethodCall& call, engine::MethodResponse response) {
    if (call.method == "setIcon") {
      setIcon(call.arguments, std::move(response));
    } else if (call.method == "setContextMenu") {
      setContextMenu(call.arguments, std::move(response));
    } else if (call.method == "popUpContextMenu") {
      // A null event makes GTK use the current one. With no menu or no display nothing pops up,
      // and the call still succeeds.
      if (menu_ && gdk_display_get_default()) gtk_menu_popup_at_pointer(menu_, nullptr);
      response.success();
    } else if (call.method == "destroy") {
      // The menu is left in place, so an icon set later shows it again. Calls still waiting for
      // the host are answered as not shown, with the reason "removed".
      dropIndicator();
      answerPending(false, "removed");
      response.success();
    } else {
      response.notImplemented();
    }
  }

  void setIcon(const engine::Value& args, engine::MethodResponse response) {
    const auto* path = args["iconPath"].getIf<std::string>();
    // The test looks at the plain text, so a ".." anywhere refuses the path, even in a file name
    // such as "a..b.png".
    if (!path || path->empty() || path->find("..") != std::string::npos) {
      response.error("bad_arguments", "setIcon needs an iconPath inside the bundle");
      return;
    }
    std::filesystem::path icon(*path);
    if (icon.is_relative()) icon = options_.bundleDir / icon;
    // Stored before it is known whether an indicator exists. If "a.png" and then "b.png" are set
    // while a start is under way, one indicator is created with "b.png" and both calls get its
    // result.
    iconPath_ = icon.string();
    if (indicator_) {
      app_indicator_set_icon_full(indicator_, iconPath_.c_str(), "Tevra");
      // While the timer runs the host has not answered for this indicator yet, so the call joins
      // those waiting. Afterwards the current connection state is the answer.
      if (confirmTimer_) {
        pending_.push_back(std::move(response));
      } else {
        response.success(shownAnswer(connected_, connected_ ? "" : "the tray host went away"));
      }
      return;
    }
    // The queue also marks a start in progress: only the call that finds it empty starts the
    // chain. A failed start empties it through answerPending, so the next setIcon tries again from
    // the first step.
    pending_.push_back(std::move(response));
    if (pending_.size() > 1) return;  // a start is under way
    std::string why;
    if (!sessionBusAddress(options_.busSocket, &why)) {
      answerPending(false, why);
      return;
    }
    // The connection is kept after the first successful lookup, so later starts go straight to the
    // question about the host.
    if (bus_) {
      askForWatcher();
    } else {
      g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &Tray::onBus, this);
    }
  }

  static void onBus(GObject*, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) {
      // Cancellation has to be told apart before `self` is used, since the destructor cancels and
      // the object may no longer exist.
      bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      std::string message = error ? error->message : "unknown error";
      g_clear_error(&error);
      if (!cancelled) static_cast<Tray*>(self)->answerPending(false, "no session bus: " + message);
      return;
    }
    auto* tray = static_cast<Tray*>(self);
    // A session bus that goes away must not end the program with it.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    // The finish call handed over a reference; bus_ keeps it until the destructor releases it.
    tray->bus_ = bus;
    tray->askForWatcher();
  }

  // Asks the bus itself whether the watcher's name has an owner, which starts no service. The -1
  // selects GDBus's default timeout.
  void askForWatcher() {
    g_dbus_connection_call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &Tray::onWatcherAnswer, this);
  }

  static void onWatcherAnswer(GObject* source, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!answer) {
      bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      std::string message = error ? error->message : "unknown error";
      g_clear_error(&error);
      if (!cancelled) static_cast<Tray*>(self)->answerPending(false, "the session bus did not answer: " + message);
      return;
    }
    // A "b" in a GVariant is written as a gboolean, which is an int; a C++ bool would be too small
    // for it.
    gboolean owned = FALSE;
    g_variant_get(answer, "(b)", &owned);
    g_variant_unref(answer);
    auto* tray = static_cast<Tray*>(self);
    if (!owned) {
      tray->answerPending(false, std::string("no tray host (") + kWatcherName + ")");
      return;
    }
    tray->createIndicator();
  }

  // Runs once a host is known to exist, but that host has yet to take the icon. The signal is
  // connected before control returns to the main loop, so the host's answer cannot slip past.
  void createIndicator() {
    indicator_ = APP_INDICATOR(g_object_new(indicatorType(), "id", "tevra", "category", "ApplicationStatus",
                                            "icon-name", iconPath_.c_str(), nullptr));
    app_indicator_set_title(indicator_, "Tevra");
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    connectionHandler_ =
        g_signal_connect(indicator_, "connection-changed", G_CALLBACK(&Tray::onConnectionChanged), this);
    // An indicator needs a menu to be shown, so an empty one stands in until setContextMenu brings
    // the real one.
    if (!menu_) buildMenu({});
    applyMenu();
    confirmTimer_ = g_timeout_add(static_cast<guint>(options_.confirmBound.count()), &Tray::onConfirmBound, this);
  }

  // The first connection during the wait is the confirmation: it stops the timer and answers the
  // setIcon calls, and no event is sent. Later signals become events only when the state really
  // changes. A host that connects after the timeout is thus reported as connectionChanged with
  // true.
  static void onConnectionChanged(AppIndicator*, gboolean connected, gpointer self) {
    auto* tray = static_cast<Tray*>(self);
    bool was = tray->connected_;
    tray->connected_ = connected;
    if (tray->confirmTimer_ && connected) {
      g_source_remove(tray->confirmTimer_);
      tray->confirmTimer_ = 0;
      tray->answerPending(true, "");
      return;
    }
    if (was != static_cast<bool>(connected) && tray->sink_) {
      tray->sink_->success(
          engine::Value(engine::Value::Map{{"eventName", engine::Value("connectionChanged")},
                                           {"connected", engine::Value(static_cast<bool>(connected))}}));
    }
  }

  // Gives up waiting but keeps the indicator, so a slow host can still take it. The id is cleared
  // because returning G_SOURCE_REMOVE ends the source, and dropIndicator must not remove it a
  // second time.
  static gboolean onConfirmBound(gpointer self) {
    auto* tray = static_cast<Tray*>(self);
    tray->confirmTimer_ = 0;
    tray->answerPending(false, "the tray host did not confirm the icon");
    return G_SOURCE_REMOVE;
  }

  // The queue is moved out before anything is answered, so a setIcon made while a response runs
  // goes into a fresh queue and does not disturb the loop. With nothing waiting this does nothing.
  void answerPending(bool shown, const std::string& reason) {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& response : pending) response.success(shownAnswer(shown, reason));
  }

  // Works in any state, with or without a timer or an indicator. The handler is disconnected
  // before the status changes, so the removal does not come back as a connection event, and
  // connected_ is reset for the next indicator to start from.
  void dropIndicator() {
    if (confirmTimer_) {
      g_source_remove(confirmTimer_);
      confirmTimer_ = 0;
    }
    if (indicator_) {
      g_signal_handler_disconnect(indicator_, connectionHandler_);
      app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
      g_object_unref(indicator_);
      indicator_ = nullptr;
    }
    connected_ = false;
  }

  struct Item {
    std::string key;
    std::string label;
    bool separator = false;
  };

  void setContextMenu(const engine::Value& args, engine::MethodResponse response) {
    const auto* list = args["items"].getIf<engine::Value::List>();
    if (!list) {
      response.error("bad_arguments", "setContextMenu needs items");
      return;
    }
    // The whole list is read before the menu is touched, so one malformed item leaves the present
    // menu as it was.
    std::vector<Item> items;
    for (const auto& v : *list) {
      const auto* type = v["type"].getIf<std::string>();
      if (type && *type == "separator") {
        items.push_back({.key = {}, .label = {}, .separator = true});
        continue;
      }
      const auto* key = v["key"].getIf<std::string>();
      const auto* label = v["label"].getIf<std::string>();
      if (!key || !label) {
        response.error("bad_arguments", "each menu item needs a key and a label");
        return;
      }
      items.push_back({.key = *key, .label = *label, .separator = false});
    }
    buildMenu(items);
    applyMenu();
    response.success();
  }

  // Replaces menu_ with a new menu. Callers must run applyMenu afterwards, because the indicator
  // still has the old, destroyed one.
  void buildMenu(const std::vector<Item>& items) {
    if (menu_) {
      gtk_widget_destroy(GTK_WIDGET(menu_));
      g_object_unref(menu_);
    }
    menu_ = GTK_MENU(gtk_menu_new());
    // A new menu has a floating reference; sinking it makes menu_ an owner, matching the unref in
    // the destructor and above.
    g_object_ref_sink(menu_);
    firstItem_ = nullptr;
    for (const auto& item : items) {
      GtkWidget* widget = nullptr;
      if (item.separator) {
        widget = gtk_separator_menu_item_new();
      } else {
        widget = gtk_menu_item_new_with_label(item.label.c_str());
        // The widget gets its own copy of the key and frees it when it goes, so `items` need not
        // outlive this call.
        g_object_set_data_full(G_OBJECT(widget), "tevra-key", g_strdup(item.key.c_str()), g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(&Tray::onItemActivated), this);
        // Separators are passed over. The pointer is borrowed from menu_ and is reset whenever the
        // menu is rebuilt.
        if (!firstItem_) firstItem_ = widget;
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
    }
    gtk_widget_show_all(GTK_WIDGET(menu_));
  }

  // Does nothing until both parts exist, which lets the icon and the menu be set in either order.
  void applyMenu() {
    if (!indicator_ || !menu_) return;
    app_indicator_set_menu(indicator_, menu_);
    if (firstItem_) app_indicator_set_secondary_activate_target(indicator_, firstItem_);
  }

  static void onItemActivated(GtkMenuItem* item, gpointer self) {
    auto* tray = static_cast<Tray*>(self);
    const auto* key = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "tevra-key"));
    if (!key || !tray->sink_) return;
    tray->sink_->success(
        engine::Value(engine::Value::Map{{"eventName", engine::Value("menuItemClick")}, {"key", engine::Value(key)}}));
  }

  TrayOptions options_;
  GCancellable* cancellable_;
  GDBusConnection* bus_ = nullptr;
  AppIndicator* indicator_ = nullptr;
  gulong connectionHandler_ = 0;
  // Non-zero only while a new indicator awaits its confirmation; setIcon and onConnectionChanged
  // read it as that state.
  guint confirmTimer_ = 0;
  bool connected_ = false;
  GtkMenu* menu_ = nullptr;
  GtkWidget* firstItem_ = nullptr;
  std::string iconPath_;
  std::vector<engine::MethodResponse> pending_;
  engine::MethodChannel methods_;
  engine::EventChannel events_;
  // Tested before each send; events that arise while it is empty are dropped, not queued.
  std::optional<engine::EventSink> sink_;
};

#endif

}  // namespace

void registerTrayPlugin(engine::PluginRegistrar& registrar, TrayOptions options) {
#ifdef TEVRA_HAVE_APPINDICATOR
  registrar.keep(std::make_shared<Tray>(registrar.messenger(), std::move(options)));
#else
  (void)options;
  auto channel = std::make_shared<engine::MethodChannel>(registrar.messenger(), kTrayPluginMethodChannel);
  // The missing library is reported like a missing host: setIcon succeeds as a call and carries
  // shown = false with the reason. The other three methods succeed without doing anything.
  channel->setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResponse response) {
    if (call.method == "setIcon") {
      response.success(shownAnswer(false, "built without libayatana-appindicator3"));
    } else if (call.method == "setContextMenu" || call.method == "popUpContextMenu" || call.method == "destroy") {
      response.success();
    } else {
      response.notImplemented();
    }
  });
  registrar.keep(std::move(channel));
#endif
}

}  // namespace plugins

extern "C" void tray_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  plugins::registerTrayPlugin(*registrar);
}
