/*
 * Checks the hotspot service in two layers. `HotspotWorld` runs `WakeHotspotService` with a fake
 * activator and a fake process runner, so a start goes through the activator, then looks up the
 * connection name with nmcli, and a stop closes that name with nmcli. The last test runs the real
 * D-Bus activator against a mock NetworkManager on a private bus and is skipped when the tools for
 * that are absent. A recognisable passphrase runs through the tests, so its presence on the bus
 * and its absence from arguments and logs can both be checked.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/async/glib_scheduler.h"
#include "base/sys/process_runner.h"
#include "tests/support/bluetooth/bluetooth_fixture.h"
#include "tests/support/drive.h"
#include "tevra/services/bluetooth/wake_hotspot_service.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::bluetooth {
namespace {

using base::sys::FakeProcessRunner;

// Must be a text that occurs nowhere else, since the tests search whole argument lists and log
// lines for it.
const std::string kSentinelPassphrase = "Sentinel-9q7Z";
// The exact argument vector of the name lookup. An answer registered for it wins over one
// registered for the whole program, which lets a test answer the lookup and the `c down` command
// differently.
const std::vector<std::string> kLookup = {"/usr/bin/nmcli", "-t",   "-f",      "NAME,TYPE,DEVICE",
                                          "connection",     "show", "--active"};

struct FakeActivator final : HotspotActivator {
  base::async::Task<void> activate(HotspotSettings s) override {
    calls.push_back(s);
    // The settings are recorded before this throw, so a refused attempt still counts in `calls`.
    // As the body is a coroutine, the exception goes to whoever awaits the task and not out of the
    // call itself.
    if (failure) throw std::runtime_error(*failure);
    co_return;
  }
  std::vector<HotspotSettings> calls;
  std::optional<std::string> failure;
};

// Holds everything one service needs. Its callbacks capture `this`, so an instance must stay where
// it was built.
struct HotspotWorld : tevra::test::BluetoothFixture {
  HotspotWorld() {
    options.runner = runner;
    options.activator = activator;
    // The passphrase and the tool check are read through callbacks at the time of use, so a test
    // can change `passphrase` or `toolTrusted` after construction and still affect the service.
    options.passphrase = [this] { return passphrase; };
    options.nmcliPath = "/usr/bin/nmcli";
    options.toolCheck = [this](const std::string&) { return toolTrusted; };
    environment.set("ENABLE_LOG_USER", "true");
    // The process-wide logger is swapped for this world's own and put back in the destructor;
    // without that, later code would log into a destroyed object.
    previousLogger = ulvi::Logger::setInstance(&logger);
  }
  ~HotspotWorld() { ulvi::Logger::setInstance(previousLogger); }
  // Builds the service on first use and subscribes in the same step, so `events` counts from the
  // very first change.
  WakeHotspotService& service() {
    if (!service_) {
      service_ = std::make_unique<WakeHotspotService>(options);
      subscription = service_->changes().listen([this](const bool&) { ++events; });
    }
    return *service_;
  }
  // Runs the task to its end, then settles so that change events still queued are counted before a
  // test looks at `events`.
  void start() {
    tevra::test::drive(scheduler, service().start());
    settle();
  }
  void stop() {
    tevra::test::drive(scheduler, service().stop());
    settle();
  }
  std::vector<std::vector<std::string>> argvs() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& c : runner->calls()) out.push_back(c.argv);
    return out;
  }

  std::shared_ptr<FakeProcessRunner> runner = std::make_shared<FakeProcessRunner>();
  std::shared_ptr<FakeActivator> activator = std::make_shared<FakeActivator>();
  std::optional<std::string> passphrase = kSentinelPassphrase;
  bool toolTrusted = true;
  WakeHotspotService::Options options;
  ulvi::Logger logger{scheduler};
  ulvi::Logger* previousLogger = nullptr;
  int events = 0;
  base::async::Subscription subscription;

 private:
  // Declared last so that it is destroyed first, while the runner, the options and the logger it
  // may still use exist.
  std::unique_ptr<WakeHotspotService> service_;
};

TEST(WakeHotspotServiceTest, StartActivatesOverTheBusThenFindsTheConnectionAndStopClosesIt) {
  HotspotWorld w;
  // The active connection is named differently from the requested id `Hotspot`, so the later stop
  // proves that it uses the looked-up name and not the id.
  w.runner->respond(kLookup, FakeProcessRunner::ok("Wired:802-3-ethernet:eth0\nHotspot-KARVO:802-11-wireless:wlan0\n"));
  w.runner->respondToProgram("/usr/bin/nmcli", FakeProcessRunner::ok());
  w.start();
  // Fatal, because the following lines index the first element.
  ASSERT_EQ(w.activator->calls.size(), 1u);
  EXPECT_EQ(w.activator->calls[0].ssid, "KarvoInstaller");
  EXPECT_EQ(w.activator->calls[0].id, "Hotspot");
  EXPECT_EQ(w.activator->calls[0].passphrase, kSentinelPassphrase);
  EXPECT_TRUE(w.service().isActive());
  EXPECT_FALSE(w.service().isBusy());
  EXPECT_EQ(w.service().connectionName(), std::optional<std::string>("Hotspot-KARVO"));
  // One start yields two change events, and the stop brings the total to four. By then the service
  // is no longer busy.
  EXPECT_EQ(w.events, 2);

  // Started again while active: nothing, not even an event.
  w.start();
  EXPECT_EQ(w.activator->calls.size(), 1u);
  EXPECT_EQ(w.events, 2);

  w.stop();
  EXPECT_FALSE(w.service().isActive());
  EXPECT_EQ(w.argvs().back(), (std::vector<std::string>{"/usr/bin/nmcli", "c", "down", "Hotspot-KARVO"}));
  EXPECT_EQ(w.events, 4);
  // The passphrase is in no argument vector and no log line.
  for (const auto& argv : w.argvs())
    for (const auto& a : argv) EXPECT_EQ(a.find(kSentinelPassphrase), std::string::npos);
  // Keeps the next loop from passing on an empty history: with no log lines at all, nothing would
  // have been searched.
  ASSERT_FALSE(w.logger.logHistory().empty());
  for (const auto& e : w.logger.logHistory())
    EXPECT_EQ(e.fullMessage.find(kSentinelPassphrase), std::string::npos) << e.fullMessage;
}

TEST(WakeHotspotServiceTest, FailuresEndInLastError) {
  {
    HotspotWorld w;
    w.passphrase.reset();
    w.start();
    // Without a passphrase the start ends before any work: neither the activator nor nmcli is
    // called, and the service is left neither active nor busy.
    EXPECT_EQ(w.service().lastError(), std::optional<std::string>("hotspot password not configured"));
    EXPECT_TRUE(w.activator->calls.empty());
    EXPECT_TRUE(w.runner->calls().empty());
    EXPECT_FALSE(w.service().isActive());
    EXPECT_FALSE(w.service().isBusy());
  }
  {
    HotspotWorld w;
    w.activator->failure = "No suitable device found for this connection";
    w.start();
    // The activator's own text becomes the error unchanged. The lookup is not attempted after a
    // failed activation, hence no process calls.
    EXPECT_EQ(w.service().lastError(), w.activator->failure);
    EXPECT_FALSE(w.service().isActive());
    EXPECT_TRUE(w.runner->calls().empty());
  }
  {
    // Unnamed after the start: the stop closes "Hotspot"; a failed stop still ends inactive.
    HotspotWorld w;
    // Neither line qualifies: the first lacks the word, and the second has it but is an ethernet
    // connection. The start still succeeds, only without a name.
    w.runner->respond(kLookup, FakeProcessRunner::ok("Wired:802-3-ethernet:eth0\nhotspot:802-3-ethernet:eth1\n"));
    // Affects the `c down` command only, since the lookup has its own answer above.
    w.runner->respondToProgram("/usr/bin/nmcli", FakeProcessRunner::failed(4));
    w.start();
    EXPECT_TRUE(w.service().isActive());
    EXPECT_EQ(w.service().connectionName(), std::nullopt);
    w.stop();
    EXPECT_EQ(w.argvs().back(), (std::vector<std::string>{"/usr/bin/nmcli", "c", "down", "Hotspot"}));
    EXPECT_FALSE(w.service().isActive());
    EXPECT_EQ(w.service().lastError(), std::optional<std::string>("nmcli exit 4"));
    // The next start clears the error.
    w.runner->respondToProgram("/usr/bin/nmcli", FakeProcessRunner::ok());
    w.start();
    EXPECT_EQ(w.service().lastError(), std::nullopt);
  }
  {
    // An nmcli that others may replace is never run.
    HotspotWorld w;
    w.toolTrusted = false;
    w.start();
    EXPECT_TRUE(w.service().isActive()) << "the start itself goes over the bus";
    w.stop();
    // Covers both uses of nmcli: the name lookup after the start and the closing command of the
    // stop are each held back by the tool check, and the stop leaves its reason in `lastError()`.
    EXPECT_TRUE(w.runner->calls().empty());
    EXPECT_FALSE(w.service().isActive());
    EXPECT_EQ(w.service().lastError(), std::optional<std::string>("nmcli not usable: /usr/bin/nmcli"));
  }
}

TEST(WakeHotspotServiceTest, TheActiveHotspotLine) {
  // The word is matched whatever its case, and the name may hold spaces; the name alone is
  // returned, without type or device.
  EXPECT_EQ(parseActiveHotspotConnection("My HotSpot:802-11-wireless:wlan0"), std::optional<std::string>("My HotSpot"));
  EXPECT_EQ(parseActiveHotspotConnection("Hotspot:802-3-ethernet:eth0"), std::nullopt);
  // The first line is wireless but lacks the word, the second has the word but no type field, and
  // the third qualifies even though its device field is empty.
  EXPECT_EQ(parseActiveHotspotConnection("Home:802-11-wireless:wlan0\nHotspot\nHotspot 2:802-11-wireless:"),
            std::optional<std::string>("Hotspot 2"));
  EXPECT_EQ(parseActiveHotspotConnection(""), std::nullopt);
}

TEST(WakeHotspotServiceTest, TrustedToolsAreRootsAndWritableByNoOneElse) {
  EXPECT_FALSE(isTrustedTool("nmcli")) << "relative";
  EXPECT_FALSE(isTrustedTool("/nonexistent/nmcli"));
  // Depends on the real file system, so the positive case is checked only where this program
  // exists.
  if (std::filesystem::exists("/usr/bin/env")) {
    EXPECT_TRUE(isTrustedTool("/usr/bin/env"));
  }
  EXPECT_FALSE(isTrustedTool("/tmp")) << "not a regular file";
}

// NetworkManager as python3-dbusmock's template on a private bus, with AddAndActivateConnection2 added.
class NetworkManagerMock {
 public:
  // Each step that fails leaves a reason in `why` and returns with `ready` still false, so the
  // test can skip with that text. Members not reached stay null, which the destructor relies on.
  NetworkManagerMock() {
    if (!std::filesystem::exists("/usr/lib/python3/dist-packages/dbusmock/templates/networkmanager.py")) {
      why = "python3-dbusmock is not installed";
      return;
    }
    gchar* daemon = g_find_program_in_path("dbus-daemon");
    // Noted before the string is freed; the returned path itself is not needed.
    const bool haveDaemon = daemon != nullptr;
    g_free(daemon);
    if (!haveDaemon) {
      why = "dbus-daemon is not installed";
      return;
    }
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    address = g_test_dbus_get_bus_address(bus_);
    GError* error = nullptr;
    // Opens a connection of its own to the private bus. The message-bus flag makes GDBus perform
    // the initial Hello, without which the daemon would not route its calls.
    conn_ = g_dbus_connection_new_for_address_sync(address.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &error);
    if (!conn_) {
      why = error->message;
      g_error_free(error);
      return;
    }
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
    // The mock is started with `--system`, so this variable is what points it at the private
    // daemon; otherwise it would go to the machine's real system bus.
    g_subprocess_launcher_setenv(l, "DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), TRUE);
    mock_ = g_subprocess_launcher_spawn(l, &error, "/usr/bin/python3", "-m", "dbusmock", "--system", "--template",
                                        "networkmanager", nullptr);
    g_object_unref(l);
    if (!mock_) {
      why = error->message;
      g_error_free(error);
      return;
    }
    bool appeared = false;
    // The callback has no captures and writes through the data pointer into the local `appeared`.
    // The watch must therefore be removed before this constructor returns, which the code does
    // before looking at the result.
    const guint watch = g_bus_watch_name_on_connection(
        conn_, "org.freedesktop.NetworkManager", G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer data) { *static_cast<bool*>(data) = true; }, nullptr,
        &appeared, nullptr);
    // The name callback is delivered by the GLib main loop, so waiting means running the loop,
    // here for at most 60 seconds.
    const bool up = tevra::test::pumpGlib([&] { return appeared; }, base::async::Millis(60000));
    g_bus_unwatch_name(watch);
    if (!up) {
      why = "the mock NetworkManager did not come up";
      return;
    }
    ready = true;
  }
  // Takes things down in the reverse order of starting: the mock process first, then the
  // connection, then the daemon they both used. Waiting after the forced exit ensures that the
  // process is gone before the bus is.
  ~NetworkManagerMock() {
    if (mock_) {
      g_subprocess_force_exit(mock_);
      g_subprocess_wait(mock_, nullptr, nullptr);
      g_object_unref(mock_);
    }
    if (conn_) {
      g_dbus_connection_close_sync(conn_, nullptr, nullptr);
      g_object_unref(conn_);
    }
    if (bus_) {
      g_test_dbus_down(bus_);
      g_object_unref(bus_);
    }
  }
  // Defines the method on the mock, with `code` as the Python body that sets `ret` or raises.
  // Adding it again replaces the earlier body, which the test uses to switch from success to
  // refusal.
  void addMethod(const std::string& code) {
    g_variant_unref(
        call("AddMethod", g_variant_new("(sssss)", "org.freedesktop.NetworkManager", "AddAndActivateConnection2",
                                        "a{sa{sv}}ooa{sv}", "ooa{sv}", code.c_str())));
  }
  // The recorded calls' arguments, printed by GVariant.
  std::vector<std::string> calls() {
    GVariant* reply = call("GetCalls", nullptr);
    std::vector<std::string> out;
    // The reply is a tuple holding one array, and the arguments are the third part of each entry,
    // after the time and the method name. Every child fetched is a new reference and is released
    // separately.
    GVariant* list = g_variant_get_child_value(reply, 0);
    for (gsize i = 0; i < g_variant_n_children(list); ++i) {
      GVariant* entry = g_variant_get_child_value(list, i);
      GVariant* args = g_variant_get_child_value(entry, 2);
      gchar* text = g_variant_print(args, FALSE);
      out.emplace_back(text);
      g_free(text);
      g_variant_unref(args);
      g_variant_unref(entry);
    }
    g_variant_unref(list);
    g_variant_unref(reply);
    return out;
  }

  bool ready = false;
  std::string why;
  std::string address;

 private:
  // Sends one request to the mock's control interface and gives the caller ownership of the reply.
  // `args` may be a floating variant, which GDBus takes over, or null for no arguments. A failure
  // is thrown, with its text copied before the error is freed.
  GVariant* call(const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        conn_, "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock", method,
        args, nullptr, G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
    if (!reply) {
      std::string text = error->message;
      g_error_free(error);
      throw std::runtime_error(text);
    }
    return reply;
  }
  GTestDBus* bus_ = nullptr;
  GDBusConnection* conn_ = nullptr;
  GSubprocess* mock_ = nullptr;
};

TEST(NetworkManagerHotspotActivatorTest, AddsAVolatileAccessPointWithTheSecretOnlyOnTheBus) {
  base::async::GlibScheduler glib;
  base::async::ScopedScheduler scoped(glib);
  NetworkManagerMock nm;
  // Skips and does not fail, so machines without the mock or the daemon still pass.
  if (!nm.ready) GTEST_SKIP() << nm.why;
  nm.addMethod(
      "ret = (dbus.ObjectPath('/org/freedesktop/NetworkManager/Settings/9'), "
      "dbus.ObjectPath('/org/freedesktop/NetworkManager/ActiveConnection/9'), {})");
  auto activator = makeNetworkManagerHotspotActivator(nm.address);
  HotspotSettings settings;
  settings.passphrase = kSentinelPassphrase;
  tevra::test::driveGlib(activator->activate(settings), base::async::Millis(30000));
  const auto calls = nm.calls();
  // Only the activation is in the record; defining the method through the mock's control interface
  // does not count.
  ASSERT_EQ(calls.size(), 1u);
  const auto& args = calls[0];
  // The arguments are searched as printed text, in which angle brackets mark a value wrapped in a
  // variant, such as `<'ap'>`.
  for (const char* expected : {"'mode': <'ap'>", "'key-mgmt': <'wpa-psk'>", "'method': <'shared'>",
                               "'persist': <'volatile'>", "'id': <'Hotspot'>", "'Sentinel-9q7Z'"})
    EXPECT_NE(args.find(expected), std::string::npos) << expected << " in " << args;
  // The SSID goes as bytes.
  EXPECT_NE(args.find("[byte 0x4b, 0x61, 0x72, 0x76"), std::string::npos) << args;

  // NetworkManager's refusal comes back as its own text.
  nm.addMethod(
      "raise dbus.exceptions.DBusException('No Wi-Fi device found', "
      "name='org.freedesktop.NetworkManager.UnknownDevice')");
  try {
    tevra::test::driveGlib(activator->activate(settings), base::async::Millis(30000));
    FAIL() << "the refusal did not come back";
  } catch (const std::runtime_error& e) {
    // GDBus normally puts the remote error name in front of the message; the exact comparison
    // requires that prefix to be gone.
    EXPECT_EQ(std::string(e.what()), "No Wi-Fi device found");
  }
}

}  // namespace
}  // namespace tevra::services::bluetooth
