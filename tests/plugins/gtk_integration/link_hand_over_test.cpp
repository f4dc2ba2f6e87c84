// The gtk integration plug-in on a private session bus: the start's link, and the links later starts hand over.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event_channel.h"
#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "plugins/gtk_integration_plugin.h"
#include "tests/plugins/gtk_integration/program_path.h"
#include "tests/support/drive.h"
#include "tests/support/private_session_bus.h"

namespace {

namespace fs = std::filesystem;
using tevra::test::pumpGlib;

// Runs during static initialisation, before main() and so before any test connects to a bus. The
// value itself is not read, hence maybe_unused.
[[maybe_unused]] const bool kEnvironmentReady = tevra::test::PrivateSessionBus::prepareEnvironment("tevra-links-test");

// The host as the plug-in sees it: it offers the platform end of the messenger and no view, and
// keeps what the plug-in asks it to keep. Clearing `kept` is how the tests stop a running plug-in.
class Registrar final : public engine::PluginRegistrar {
 public:
  explicit Registrar(engine::Messenger& m) : messenger_(m) {}
  const std::string& name() const override { return name_; }
  engine::BinaryMessenger& messenger() override { return messenger_.platform(); }
  GtkWidget* view() override { return nullptr; }
  void keep(std::shared_ptr<void> plugin) override { kept.push_back(std::move(plugin)); }
  std::vector<std::shared_ptr<void>> kept;

 private:
  engine::Messenger& messenger_;
  std::string name_ = "GtkIntegrationPlugin";
};

struct HandOverResult {
  // Empty until the callback has run. The tests read it with value_or set to the wrong outcome,
  // false where they expect true and true where they expect false, so a missing answer fails
  // either way.
  std::optional<bool> taken;
  std::string why;
};

// The bus is shared by the whole suite, while the client connection, messenger and plug-in are new
// for each test. What remains between tests is the name on the bus, which TearDown therefore waits
// to see released.
class LinkHandOverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tevra::test::PrivateSessionBus::start(); }
  static void TearDownTestSuite() { tevra::test::PrivateSessionBus::stop(); }

  void SetUp() override {
    if (tevra::test::PrivateSessionBus::address().empty()) GTEST_SKIP() << "no dbus-daemon to run a session bus";
    GError* error = nullptr;
    // A connection apart from the plug-in's, so the test speaks to it as another program on the
    // bus would.
    client_ =
        g_dbus_connection_new_for_address_sync(tevra::test::PrivateSessionBus::address().c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    ASSERT_TRUE(client_) << (error ? error->message : "");
  }
  void TearDown() override {
    // The listener goes first and the plug-in second, so the cancel still has a plug-in to reach.
    links_.cancel();
    registrar_.kept.clear();
    // The next test starts with the name free again.
    pumpGlib([] { return false; }, std::chrono::milliseconds(0));
    // TearDown also runs after a skipped or failed SetUp, when there is no client to ask or close.
    if (client_) {
      // If the old owner were still there, the next test's start() would take its name for that of
      // the new plug-in and go on too early.
      EXPECT_TRUE(pumpGlib([&] { return !nameOwned(); }));
      g_dbus_connection_close_sync(client_, nullptr, nullptr);
      g_object_unref(client_);
    }
  }

  // Asked of the bus daemon itself, so a blocking call is safe while the plug-in shares this loop.
  bool nameOwned() {
    GVariant* answer =
        g_dbus_connection_call_sync(client_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", g_variant_new("(s)", plugins::kLinkBusName), G_VARIANT_TYPE("(b)"),
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // Has to be a gboolean: g_variant_get writes an int-sized value, more than a C++ bool holds.
    // Without an answer it stays FALSE, so a failed call reads as "not owned".
    gboolean owned = FALSE;
    if (answer) g_variant_get(answer, "(b)", &owned);
    if (answer) g_variant_unref(answer);
    return owned;
  }

  // Returns once the name is on the bus; a link handed over sooner would find no running instance.
  void start(std::optional<std::string> initialLink = std::nullopt) {
    plugins::registerGtkIntegrationPlugin(registrar_, {.initialLink = std::move(initialLink), .busSocket = {}});
    ASSERT_TRUE(pumpGlib([&] { return nameOwned(); })) << "the plug-in took its name on the bus";
  }
  void listen() {
    links_ = linkEvents_.listen([this](const engine::Value& v) {
      const auto* text = v.getIf<std::string>();
      // A value of another type is kept as a marked text, so it shows up in the comparison instead
      // of vanishing.
      received.push_back(text ? *text : "(not a text: " + v.toString() + ")");
    });
  }

  // Turns the callback into a return value by pumping the loop. The plug-in answers on this same
  // loop, so a blocking wait would keep the answer from ever being made.
  HandOverResult handOver(const std::string& link, plugins::LinkHandOverOptions options = {}) {
    HandOverResult result;
    plugins::handLinkOver(
        link,
        [&](bool taken, std::string why) {
          result.taken = taken;
          result.why = std::move(why);
        },
        std::move(options));
    EXPECT_TRUE(pumpGlib([&] { return result.taken.has_value(); }));
    return result;
  }

  // A call of the link method as any program on the bus could make it; the error's name, or "" when taken.
  std::string callOpen(const std::string& text) {
    // Stays empty while the call is under way, which is what the pump below waits on.
    std::optional<std::string> outcome;
    // Asynchronous, unlike nameOwned(), because here the plug-in on this loop has to answer and
    // not the daemon. The flag keeps the bus from launching a service for the name, and a reply is
    // awaited for 5 s at most.
    g_dbus_connection_call(
        client_, plugins::kLinkBusName, plugins::kLinkObjectPath, plugins::kLinkInterface, plugins::kLinkOpenMethod,
        g_variant_new("(s)", text.c_str()), G_VARIANT_TYPE("()"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          GError* error = nullptr;
          GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &error);
          auto* out = static_cast<std::optional<std::string>*>(data);
          if (answer) {
            g_variant_unref(answer);
            *out = "";
          } else {
            // Null when the error did not come from the other side, as with a timeout; the message
            // then stands in for the name.
            gchar* name = g_dbus_error_get_remote_error(error);
            *out = name ? name : error->message;
            g_free(name);
          }
          g_clear_error(&error);
        },
        &outcome);
    EXPECT_TRUE(pumpGlib([&] { return outcome.has_value(); }));
    return outcome.value_or("no answer");
  }

  GDBusConnection* client_ = nullptr;
  // Declared before the registrar and the channels, which are built on it, and therefore destroyed
  // after them.
  engine::Messenger messenger_;
  Registrar registrar_{messenger_};
  engine::MethodChannel methods_{messenger_.app(), plugins::kGtkIntegrationPluginMethodChannel};
  engine::EventChannel linkEvents_{messenger_.app(), plugins::kGtkIntegrationPluginLinkChannel};
  engine::EventSubscription links_;
  std::vector<std::string> received;
};

TEST_F(LinkHandOverTest, GetInitialLinkAnswersTheStartsLinkOrNull) {
  start("tevra://x/reset?token=abc");
  EXPECT_EQ(tevra::test::driveGlib(methods_.invoke("getInitialLink")), engine::Value("tevra://x/reset?token=abc"));
  registrar_.kept.clear();
  // Without this wait the second start() could see the first plug-in's name and return before the
  // new one is up.
  ASSERT_TRUE(pumpGlib([&] { return !nameOwned(); }));

  start();
  // The second start had no link, so the answer must be null and not the link of the first.
  EXPECT_TRUE(tevra::test::driveGlib(methods_.invoke("getInitialLink")).isNull());
}

TEST_F(LinkHandOverTest, AHandedOverLinkArrivesAsAnEventAndIsReportedTaken) {
  start();
  // Links handed over before the application listens wait for it, in order.
  EXPECT_TRUE(handOver("tevra://early/1").taken.value_or(false));
  // Nobody listens yet, but "taken" is already true: it reports that the running instance accepted
  // the link, not that the application has seen it.
  EXPECT_TRUE(handOver("tevra://early/2").taken.value_or(false));
  listen();
  ASSERT_TRUE(pumpGlib([&] { return received.size() == 2; }));

  const auto result = handOver("tevra://x/video/V7?o=ORG");
  EXPECT_TRUE(result.taken.value_or(false)) << result.why;
  ASSERT_TRUE(pumpGlib([&] { return received.size() == 3; }));
  // Comparing the whole list checks the order, that nothing came twice and that the query arrives
  // uncut.
  EXPECT_EQ(received, (std::vector<std::string>{"tevra://early/1", "tevra://early/2", "tevra://x/video/V7?o=ORG"}));
}

// The program itself, started as a browser starts it for a link, hands it over and ends without a window.
TEST_F(LinkHandOverTest, TheProgramStartedWithALinkHandsItToTheRunningInstanceAndEnds) {
  const char* tevraProgram = tevra::test::tevraProgramPath();
  if (!tevraProgram) GTEST_SKIP() << "this build has no program";
  start();
  listen();
  GError* error = nullptr;
  GSubprocess* program = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &error, tevraProgram,
                                          "tevra://x/reset?token=secret", nullptr);
  ASSERT_TRUE(program) << (error ? error->message : "");
  bool ended = false;
  // Waited for asynchronously because the child needs an answer from the plug-in on this loop; a
  // blocking wait would leave the two waiting for each other.
  g_subprocess_wait_async(
      program, nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &ended);
  const bool endedInTime = pumpGlib([&] { return ended; });
  if (!endedInTime) g_subprocess_force_exit(program);  // it opened a window of its own instead
  EXPECT_TRUE(endedInTime);
  // After a forced exit the callback is still due. It writes to the local flag, so it has to run
  // before the test returns.
  EXPECT_TRUE(pumpGlib([&] { return ended; }));
  // The exit status means something only for a normal exit, so that is asked first; a killed
  // program fails here.
  EXPECT_TRUE(g_subprocess_get_if_exited(program) && g_subprocess_get_exit_status(program) == 0);
  g_object_unref(program);
  ASSERT_TRUE(pumpGlib([&] { return !received.empty(); }));
  EXPECT_EQ(received, (std::vector<std::string>{"tevra://x/reset?token=secret"}));
}

TEST_F(LinkHandOverTest, WithoutARunningInstanceOrABusTheHandOverFailsAtOnce) {
  // start() was not called, so nobody owns the name on an otherwise working bus.
  const auto noInstance = handOver("tevra://x/room/7");
  EXPECT_FALSE(noInstance.taken.value_or(true));
  EXPECT_NE(noInstance.why.find("no running instance"), std::string::npos) << noInstance.why;

  // Points at a socket path with no bus behind it, which must give a different reason from a
  // missing instance.
  const auto noBus =
      handOver("tevra://x/room/7", {.busSocket = tevra::test::PrivateSessionBus::runtimeDir() / "no-bus"});
  EXPECT_FALSE(noBus.taken.value_or(true));
  EXPECT_NE(noBus.why.find("no session bus"), std::string::npos) << noBus.why;
}

TEST_F(LinkHandOverTest, TextsThatAreNotOurLinksAreRefusedAndNeverDelivered) {
  start();
  listen();
  const std::vector<std::string> refused = {
      "https://example.org/?token=abc",
      "TEVRA://x",
      " tevra://x",
      "tevra://x/" + std::string(plugins::kMaxLinkLength, 'a'),
  };
  for (const auto& text : refused) {
    // Each text goes both ways, as a bare D-Bus call and through the hand-over function, so the
    // refusal cannot rest on the sender's side alone. Failure messages show only the first 40
    // characters because one text is very long.
    EXPECT_EQ(callOpen(text), plugins::kLinkRefusedError) << text.substr(0, 40);
    EXPECT_FALSE(handOver(text).taken.value_or(true)) << text.substr(0, 40);
  }
  // The longest link taken, then the event that proves nothing came before it.
  const std::string longest = "tevra:" + std::string(plugins::kMaxLinkLength - 6, 'a');
  // "tevra:" has 6 characters, so 6 + (limit - 6) lands exactly on the limit. It also shows that
  // no slashes are needed after the colon.
  EXPECT_EQ(callOpen(longest), "");
  ASSERT_TRUE(pumpGlib([&] { return !received.empty(); }));
  // Events arrive in order, so a refused text that had slipped through would stand before this
  // one.
  EXPECT_EQ(received, (std::vector<std::string>{longest}));
}

TEST(LinkForLog, LeavesOutQueryAndFragmentAndEscapesWhatIsLeft) {
  // The "?" or "#" stays to show that something was cut. A line break becomes a visible backslash
  // and n, so a link cannot start a log line of its own. 300 characters shrink to the first 200
  // and three dots.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tevra://x/reset?token=abc&i=1", "tevra://x/reset?(query left out)"},
      {"tevra://demo#password=pw", "tevra://demo#(fragment left out)"},
      {"tevra://x/room/7", "tevra://x/room/7"},
      {"evil\n[STARTUP 0.000] forged", "evil\\n[STARTUP 0.000] forged"},
      {std::string(300, 'a'), std::string(200, 'a') + "..."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(plugins::linkForLog(in), out) << in;
}

}  // namespace
