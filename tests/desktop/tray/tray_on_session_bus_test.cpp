// The tray and window manager plug-ins with the application's tray service, on a private session bus with
// a stand-in tray host (a StatusNotifierWatcher of the test's own), under a display.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/messenger.h"
#include "plugins/tray_plugin.h"
#include "plugins/window_manager_plugin.h"
#include "tests/support/drive.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/source_dir.h"
#include "tevra/services/desktop/tevra_tray_service.h"
#include "tevra/services/desktop/tray_manager.h"
#include "tevra/services/desktop/window_manager.h"
#include "ulvi_common/constants/translator.h"

namespace {

namespace fs = std::filesystem;
using namespace tevra::services::desktop;
using tevra::test::pumpGlib;

// The initializer is wanted for its effect, before any test body runs; nothing reads the constant,
// hence maybe_unused.
[[maybe_unused]] const bool kEnvironmentReady = tevra::test::PrivateSessionBus::prepareEnvironment("tevra-tray-test");

// GDBus checks calls and property reads against this description before the handlers see them, so
// onCall and onGetProperty need no checks of their own. The constructor takes interfaces[0], so
// this interface has to stay first.
constexpr const char* kWatcherXml = R"(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>)";

// An asynchronous call on `conn`, the loop pumped until it answers (the plug-ins answer on this loop).
GVariant* call(GDBusConnection* conn, const std::string& name, const std::string& path, const char* interface,
               const char* method, GVariant* args, const char* type) {
  struct Result {
    GVariant* value = nullptr;
    std::string error;
    bool done = false;
  } result;
  // A reply whose type differs from `type` arrives as an error, not as a value, so callers can
  // unpack the result without testing its shape. A floating `args` is consumed by the call.
  g_dbus_connection_call(
      conn, name.c_str(), path.c_str(), interface, method, args, G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* r = static_cast<Result*>(data);
        GError* error = nullptr;
        r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
        if (error) r->error = error->message;
        g_clear_error(&error);
        r->done = true;
      },
      &result);
  EXPECT_TRUE(pumpGlib([&] { return result.done; }));
  EXPECT_TRUE(result.value) << method << ": " << result.error;
  // The caller owns the reference. It is null when the call failed, after the expectation above
  // has recorded the error, so callers test it before unpacking.
  return result.value;
}

// The tray host: owns the watcher's name on its own connection and records the items that register.
class Watcher {
 public:
  // The object is exported before the name is requested, so a client that sees the name appear can
  // call it at once. Ownership is granted from the main loop, hence the pump at the end: plug-ins
  // started after it find the host present.
  explicit Watcher(const std::string& address) {
    GError* error = nullptr;
    conn_ = g_dbus_connection_new_for_address_sync(address.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &error);
    EXPECT_TRUE(conn_) << (error ? error->message : "");
    g_clear_error(&error);
    node_ = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    static const GDBusInterfaceVTable vtable{&Watcher::onCall, &Watcher::onGetProperty, nullptr, {}};
    registration_ = g_dbus_connection_register_object(conn_, "/StatusNotifierWatcher", node_->interfaces[0], &vtable,
                                                      this, nullptr, nullptr);
    owner_ = g_bus_own_name_on_connection(
        conn_, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer self) { static_cast<Watcher*>(self)->owned_ = true; }, nullptr,
        this, nullptr);
    EXPECT_TRUE(pumpGlib([&] { return owned_; }));
  }
  ~Watcher() {
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(conn_, registration_);
    g_dbus_connection_close_sync(conn_, nullptr, nullptr);
    g_object_unref(conn_);
    g_dbus_node_info_unref(node_);
  }

  struct Item {
    std::string service;
    std::string path;
  };
  std::vector<Item> items;
  GDBusConnection* connection() const { return conn_; }

  // Chooses the menu entry labelled `label` of the first registered item, as a tray host does on a click.
  void click(const std::string& label) {
    ASSERT_FALSE(items.empty());
    const Item item = items.front();  // a copy: the item may register again meanwhile
    GVariant* menu = call(conn_, item.service, item.path, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), "(v)");
    ASSERT_TRUE(menu);
    GVariant* inner = nullptr;
    g_variant_get(menu, "(v)", &inner);
    // g_variant_get_string accepts an object path as well as a string. The text belongs to
    // `inner`, so it is copied before the unref.
    std::string menuPath = g_variant_get_string(inner, nullptr);
    g_variant_unref(inner);
    g_variant_unref(menu);
    const char* none[] = {nullptr};
    // Asks for the tree below entry 0, the root, at depth -1, meaning no limit; the empty name
    // list requests all properties. The reply pairs a revision with the root node, hence child 1
    // below.
    GVariant* layout = call(conn_, item.service, menuPath, "com.canonical.dbusmenu", "GetLayout",
                            g_variant_new("(ii^as)", 0, -1, none), "(u(ia{sv}av))");
    ASSERT_TRUE(layout);
    GVariant* root = g_variant_get_child_value(layout, 1);
    auto id = find(root, label);
    g_variant_unref(root);
    g_variant_unref(layout);
    ASSERT_TRUE(id) << "no menu entry " << label;
    GVariant* answer = call(conn_, item.service, menuPath, "com.canonical.dbusmenu", "Event",
                            g_variant_new("(isvu)", *id, "clicked", g_variant_new_int32(0), 0u), "()");
    if (answer) g_variant_unref(answer);
  }

 private:
  // Depth-first search that tests a node before its children and stops at the first match. With an
  // unlabelled root 0 over entries 1 "Ouvrir" and 2 "Quitter", looking for "Quitter" passes 0 and
  // 1 and returns 2; an unknown label gives nullopt.
  static std::optional<int> find(GVariant* node, const std::string& label) {
    gint32 id = 0;
    GVariant* props = nullptr;
    GVariant* children = nullptr;
    g_variant_get(node, "(i@a{sv}@av)", &id, &props, &children);
    std::optional<int> found;
    const char* text = nullptr;
    // `text` is borrowed from `props`, so the comparison happens while `props` is still held.
    // Nodes with no label are passed over.
    if (g_variant_lookup(props, "label", "&s", &text) && label == text) found = id;
    for (gsize i = 0; !found && i < g_variant_n_children(children); ++i) {
      // Each child sits in a variant of its own, which has to be opened before find can read the
      // node's tuple. Both calls return references to release.
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* child = g_variant_get_variant(boxed);
      found = find(child, label);
      g_variant_unref(child);
      g_variant_unref(boxed);
    }
    g_variant_unref(props);
    g_variant_unref(children);
    return found;
  }

  static void onCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* watcher = static_cast<Watcher*>(self);
    if (std::string(method) == "RegisterStatusNotifierItem") {
      const char* argument = nullptr;
      g_variant_get(parameters, "(&s)", &argument);
      // The argument is the item's object path on the caller's connection, or a bus name.
      if (argument[0] == '/') {
        // A caller :1.7 passing /Tray is stored as {":1.7", "/Tray"}, so later calls go back to
        // the connection that registered.
        watcher->items.push_back({sender, argument});
      } else {
        // A bus name comes without a path, so the protocol's usual path is filled in.
        watcher->items.push_back({argument, "/StatusNotifierItem"});
      }
    }
    // Host registrations get this empty reply too, with no other effect; without a reply the
    // caller would wait for its timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Clients read here that a host is present. The fallthrough serves
  // RegisteredStatusNotifierItems, which stays empty even after items register, since
  // registrations are kept only in `items`. GDBus takes over the floating variants returned.
  static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError**, gpointer) {
    std::string p(property);
    if (p == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
    if (p == "ProtocolVersion") return g_variant_new_int32(0);
    return g_variant_new_strv(nullptr, 0);
  }

  GDBusConnection* conn_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint registration_ = 0;
  guint owner_ = 0;
  bool owned_ = false;
};

class Registrar final : public engine::PluginRegistrar {
 public:
  Registrar(engine::Messenger& m, GtkWidget* view) : messenger_(m), view_(view) {}
  const std::string& name() const override { return name_; }
  engine::BinaryMessenger& messenger() override { return messenger_.platform(); }
  GtkWidget* view() override { return view_; }
  void keep(std::shared_ptr<void> plugin) override { kept.push_back(std::move(plugin)); }
  std::vector<std::shared_ptr<void>> kept;

 private:
  engine::Messenger& messenger_;
  GtkWidget* view_;
  std::string name_ = "desktop";
};

// What the root view does: a close request reaches the tray service.
struct CloseToTray final : WindowListener {
  TevraTrayService* service = nullptr;
  void onWindowClose() override { service->handleClose().detach(); }
};

class TrayOnSessionBusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tevra::test::PrivateSessionBus::start(); }
  static void TearDownTestSuite() { tevra::test::PrivateSessionBus::stop(); }

  void SetUp() override {
    // A skip leaves window_ and registrar_ null, and TearDown still runs; that is why it tests
    // them before use.
    if (tevra::test::PrivateSessionBus::address().empty()) GTEST_SKIP() << "no dbus-daemon to run a session bus";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // GObject sets window_ to null when the window is destroyed. The tests detect a closed window
    // that way, and TearDown avoids destroying it twice.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    GtkWidget* view = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), view);
    gtk_widget_show_all(window_);
    registrar_ = std::make_unique<Registrar>(messenger_, view);
  }
  void TearDown() override {
    // closer_.service is set only by start, so it also tells whether there is a listener to
    // remove. The listener goes first, since it points at the service released next.
    if (closer_.service) windowManager_->removeListener(&closer_);
    service_.reset();
    windowManager_.reset();
    trayManager_.reset();
    if (registrar_) registrar_->kept.clear();
    pumpGlib([] { return false; }, std::chrono::milliseconds(0));
    if (window_) gtk_widget_destroy(window_);
  }

  // Plug-ins are registered before the managers exist so that the first channel call finds a
  // handler, and the close listener is in place before init runs. bundleDir is always overwritten,
  // so a value passed by a test has no effect.
  void start(plugins::TrayOptions options = {}) {
    options.bundleDir = TEVRA_SOURCE_DIR;
    plugins::registerWindowManagerPlugin(*registrar_);
    plugins::registerTrayPlugin(*registrar_, options);
    windowManager_ = makeChannelWindowManager(messenger_.app());
    trayManager_ = makeChannelTrayManager(messenger_.app());
    service_ = std::make_unique<TevraTrayService>(windowManager_, trayManager_);
    closer_.service = service_.get();
    windowManager_->addListener(&closer_);
    tevra::test::driveGlib(service_->init());
  }
  bool preventsClose() { return tevra::test::driveGlib(windowManager_->isPreventClose()); }

  // Clicking by the French labels shows that the menu text went through the translator; other keys
  // come back unchanged.
  ulvi::ScopedTranslator french_{[](std::string_view key) -> std::string {
    if (key == "tray.menu.open") return "Ouvrir";
    if (key == "tray.menu.quit") return "Quitter";
    return std::string(key);
  }};
  engine::Messenger messenger_;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<Registrar> registrar_;
  std::shared_ptr<WindowManager> windowManager_;
  std::shared_ptr<TrayManager> trayManager_;
  std::unique_ptr<TevraTrayService> service_;
  CloseToTray closer_;
};

// The watcher is built before start so that the tray service finds a host during init.
TEST_F(TrayOnSessionBusTest, WithATrayHostTheWindowHidesOnCloseAndQuitClosesIt) {
  Watcher watcher(tevra::test::PrivateSessionBus::address());
  start();
  EXPECT_TRUE(service_->iconShown());
  // The item registers (again when its menu is set); always the same one.
  ASSERT_FALSE(watcher.items.empty());
  for (const auto& item : watcher.items) {
    EXPECT_EQ(item.service, watcher.items.front().service);
    EXPECT_EQ(item.path, watcher.items.front().path);
  }
  EXPECT_TRUE(preventsClose());

  // The close request is handled on the loop, so its effect shows only while pumping. The
  // predicate tests window_ first to keep off a widget that was destroyed instead of hidden.
  gtk_window_close(GTK_WINDOW(window_));
  ASSERT_TRUE(pumpGlib([&] { return window_ && !gtk_widget_get_visible(window_); }));
  ASSERT_TRUE(window_) << "a close request must hide the window, not close it";

  watcher.click("Ouvrir");
  ASSERT_TRUE(pumpGlib([&] { return gtk_widget_get_visible(window_); }));

  // Close prevention was on at the check above, so quitting has to get past it for the window to
  // be destroyed.
  watcher.click("Quitter");
  EXPECT_TRUE(pumpGlib([&] { return window_ == nullptr; })) << "quit closes the window";
}

// A window hidden with no icon could not be brought back from the tray, so here close prevention
// has to stay off and the same request destroys the window.
TEST_F(TrayOnSessionBusTest, WithoutATrayHostThereIsNoIconAndACloseRequestClosesTheWindow) {
  start();
  EXPECT_FALSE(service_->iconShown());
  EXPECT_FALSE(preventsClose());
  gtk_window_close(GTK_WINDOW(window_));
  EXPECT_TRUE(pumpGlib([&] { return window_ == nullptr; }));
}

TEST_F(TrayOnSessionBusTest, WithoutASessionBusTheTrayIsAbsentWithItsReason) {
  start({.busSocket = tevra::test::PrivateSessionBus::runtimeDir() / "no-bus",
         .bundleDir = {},
         .confirmBound = std::chrono::milliseconds(5000)});
  // iconShown gives only a bool, so the icon is requested directly from the manager to read the
  // reason.
  auto state = tevra::test::driveGlib(trayManager_->setIcon("assets/icons/ic_launcher.png"));
  EXPECT_FALSE(state.shown);
  EXPECT_NE(state.reason.find("no session bus"), std::string::npos) << state.reason;
  EXPECT_FALSE(service_->iconShown());
}

}  // namespace
