#include "plugins/gtk_integration_plugin.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <utility>

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "plugins/session_bus.h"

namespace plugins {
namespace {

constexpr const char* kLinkXml = R"(<node><interface name="com.karvo.tevra.Links">
  <method name="Open"><arg name="link" type="s" direction="in"/></method>
</interface></node>)";
constexpr std::size_t kLoggedLength = 200;

std::optional<std::string>& launchLink() {
  static std::optional<std::string> link;
  return link;
}

std::string errorText(GError* error) { return error ? error->message : "unknown error"; }

bool cancelled(GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

GDBusInterfaceInfo* linkInterface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kLinkXml, nullptr);  // for the process
  return node->interfaces[0];
}

class GtkIntegration {
 public:
  GtkIntegration(engine::PluginRegistrar& registrar, GtkIntegrationOptions options)
      : view_(registrar.view()),
        initialLink_(std::move(options.initialLink)),
        cancellable_(g_cancellable_new()),
        methods_(registrar.messenger(), kGtkIntegrationPluginMethodChannel),
        events_(registrar.messenger(), kGtkIntegrationPluginLinkChannel) {
    if (view_) g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    methods_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResponse response) {
      if (call.method == "getInitialLink") {
        response.success(initialLink_ ? engine::Value(*initialLink_) : engine::Value());
      } else {
        response.notImplemented();
      }
    });
    engine::EventChannel::StreamHandler handler;
    handler.onListen = [this](const engine::Value&, engine::EventSink sink) -> std::optional<engine::PlatformError> {
      sink_ = sink;
      auto unheard = std::move(unheard_);
      unheard_.clear();
      for (const auto& link : unheard) sink_->success(engine::Value(link));
      return std::nullopt;
    };
    handler.onCancel = [this](const engine::Value&) -> std::optional<engine::PlatformError> {
      sink_.reset();
      return std::nullopt;
    };
    events_.setStreamHandler(std::move(handler));

    std::string why;
    const auto address = sessionBusAddress(options.busSocket, &why);
    if (!address) {
      g_debug("gtk integration: %s; later starts with a link open their own window", why.c_str());
      return;
    }
    g_dbus_connection_new_for_address(address->c_str(),
                                      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, cancellable_, &GtkIntegration::onConnected, this);
  }

  ~GtkIntegration() {
    methods_.setMethodCallHandler(nullptr);
    events_.setStreamHandler({});
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    if (target_) *target_ = nullptr;  // a call already queued for the object finds nobody
    if (owner_) g_bus_unown_name(owner_);
    if (bus_) {
      if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
      g_dbus_connection_close(bus_, nullptr, nullptr, nullptr);
      g_object_unref(bus_);
    }
    if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  GtkIntegration(const GtkIntegration&) = delete;
  GtkIntegration& operator=(const GtkIntegration&) = delete;

 private:
  static void onConnected(GObject*, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, &error);
    if (!bus) {
      if (!cancelled(error)) g_warning("gtk integration: no session bus: %s", errorText(error).c_str());
      g_clear_error(&error);
      return;
    }
    static_cast<GtkIntegration*>(data)->serve(bus);
  }

  // Only the bus's own user can connect to a session bus (the daemon checks the peer's credentials when it
  // authenticates), so every caller here is the user who runs this program: the check a link needs is on the
  // text itself.
  void serve(GDBusConnection* bus) {
    bus_ = bus;
    // A session bus that goes away must not end the program with it.
    g_dbus_connection_set_exit_on_close(bus_, FALSE);
    static const GDBusInterfaceVTable vtable{&GtkIntegration::onCall, nullptr, nullptr, {}};
    target_ = new GtkIntegration*(this);
    GError* error = nullptr;
    registration_ = g_dbus_connection_register_object(
        bus_, kLinkObjectPath, linkInterface(), &vtable, target_,
        [](gpointer target) { delete static_cast<GtkIntegration**>(target); }, &error);
    if (!registration_) {
      g_warning("gtk integration: cannot offer %s: %s", kLinkObjectPath, errorText(error).c_str());
      g_clear_error(&error);
      target_ = nullptr;
      return;
    }
    // Queued behind an instance that holds the name already, taking it over when that one ends.
    owner_ = g_bus_own_name_on_connection(bus_, kLinkBusName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                                          nullptr);
  }

  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer target) {
    GtkIntegration* self = *static_cast<GtkIntegration**>(target);
    if (!self || g_strcmp0(method, kLinkOpenMethod) != 0) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                 "No such method");
      return;
    }
    const gchar* text = nullptr;
    g_variant_get(parameters, "(&s)", &text);
    const std::string_view link(text);
    if (!acceptableLink(link)) {
      g_warning("gtk integration: refused a handed-over text of %zu bytes: %s", link.size(), linkForLog(link).c_str());
      g_dbus_method_invocation_return_dbus_error(invocation, kLinkRefusedError,
                                                 "Only tevra: links of at most 4096 bytes are taken");
      return;
    }
    self->deliver(std::string(link));
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void deliver(std::string link) {
    if (sink_) {
      sink_->success(engine::Value(std::move(link)));
    } else {
      if (unheard_.size() == kLinksKeptUnheard) unheard_.pop_front();
      unheard_.push_back(std::move(link));
    }
    // The user opened a link: the window comes forward, also from the tray.
    if (!view_) return;
    GtkWidget* top = gtk_widget_get_toplevel(view_);
    if (top && gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
  }

  GtkWidget* view_;
  std::optional<std::string> initialLink_;
  GCancellable* cancellable_;
  GDBusConnection* bus_ = nullptr;
  GtkIntegration** target_ = nullptr;  // owned by the object registration
  guint registration_ = 0;
  guint owner_ = 0;
  std::deque<std::string> unheard_;
  engine::MethodChannel methods_;
  engine::EventChannel events_;
  std::optional<engine::EventSink> sink_;
};

// One hand-over under way: a private connection to the bus, one call, one bound over both.
struct HandOver {
  std::string link;
  std::function<void(bool, std::string)> done;
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* bus = nullptr;
  guint timer = 0;
  bool timedOut = false;

  ~HandOver() {
    if (timer) g_source_remove(timer);
    if (bus) {
      g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_object_unref(cancellable);
  }

  // Ends the hand-over: answers and frees it.
  void finish(bool taken, std::string why) {
    auto answer = std::move(done);
    delete this;
    answer(taken, std::move(why));
  }

  static gboolean onBound(gpointer data) {
    auto* self = static_cast<HandOver*>(data);
    self->timer = 0;
    self->timedOut = true;
    g_cancellable_cancel(self->cancellable);
    return G_SOURCE_REMOVE;
  }

  std::string failure(const char* step, GError* error) {
    if (timedOut) return std::string("the running instance did not answer in time (") + step + ")";
    return std::string(step) + ": " + errorText(error);
  }

  static void onConnected(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<HandOver*>(data);
    GError* error = nullptr;
    self->bus = g_dbus_connection_new_for_address_finish(result, &error);
    if (!self->bus) {
      std::string why = self->failure("no session bus", error);
      g_clear_error(&error);
      self->finish(false, std::move(why));
      return;
    }
    g_dbus_connection_set_exit_on_close(self->bus, FALSE);
    // Never started on demand: only a running instance may take the link.
    g_dbus_connection_call(self->bus, kLinkBusName, kLinkObjectPath, kLinkInterface, kLinkOpenMethod,
                           g_variant_new("(s)", self->link.c_str()), G_VARIANT_TYPE("()"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->cancellable, &HandOver::onAnswer, self);
  }

  static void onAnswer(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<HandOver*>(data);
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!answer) {
      std::string why = self->failure("no running instance took the link", error);
      g_clear_error(&error);
      self->finish(false, std::move(why));
      return;
    }
    g_variant_unref(answer);
    self->finish(true, "");
  }
};

}  // namespace

bool acceptableLink(std::string_view text) { return text.starts_with("tevra:") && text.size() <= kMaxLinkLength; }

std::string linkForLog(std::string_view text) {
  const std::string_view shown = text.substr(0, text.find_first_of("?#"));
  const std::string cut(shown.substr(0, kLoggedLength));
  gchar* escaped = g_strescape(cut.c_str(), nullptr);
  std::string out = escaped;
  g_free(escaped);
  if (shown.size() > kLoggedLength) out += "...";
  if (shown.size() < text.size()) out += text[shown.size()] == '?' ? "?(query left out)" : "#(fragment left out)";
  return out;
}

void registerGtkIntegrationPlugin(engine::PluginRegistrar& registrar, GtkIntegrationOptions options) {
  registrar.keep(std::make_shared<GtkIntegration>(registrar, std::move(options)));
}

void setLaunchLink(std::optional<std::string> link) { launchLink() = std::move(link); }

void handLinkOver(std::string link, std::function<void(bool taken, std::string why)> done,
                  LinkHandOverOptions options) {
  auto answerLater = [&done](std::string why) {
    // Always on a later turn of the loop, as when the bus answers.
    auto* pending = new std::pair<std::function<void(bool, std::string)>, std::string>(std::move(done), std::move(why));
    g_idle_add(
        [](gpointer data) -> gboolean {
          std::unique_ptr<std::pair<std::function<void(bool, std::string)>, std::string>> p(
              static_cast<std::pair<std::function<void(bool, std::string)>, std::string>*>(data));
          p->first(false, std::move(p->second));
          return G_SOURCE_REMOVE;
        },
        pending);
  };
  if (!acceptableLink(link)) {
    answerLater("not a tevra: link of at most 4096 bytes: " + linkForLog(link));
    return;
  }
  std::string why;
  const auto address = sessionBusAddress(options.busSocket, &why);
  if (!address) {
    answerLater(std::move(why));
    return;
  }
  auto* handOver = new HandOver{.link = std::move(link), .done = std::move(done)};
  handOver->timer = g_timeout_add(static_cast<guint>(options.bound.count()), &HandOver::onBound, handOver);
  g_dbus_connection_new_for_address(address->c_str(),
                                    GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                    nullptr, handOver->cancellable, &HandOver::onConnected, handOver);
}

bool handLinkOverAndWait(const std::string& link, std::string* why, LinkHandOverOptions options) {
  std::optional<bool> taken;
  handLinkOver(
      link,
      [&](bool ok, std::string reason) {
        taken = ok;
        if (why) *why = std::move(reason);
      },
      std::move(options));
  while (!taken) g_main_context_iteration(nullptr, TRUE);
  return *taken;
}

}  // namespace plugins

extern "C" void gtk_integration_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  plugins::registerGtkIntegrationPlugin(*registrar, {.initialLink = plugins::launchLink(), .busSocket = {}});
}
