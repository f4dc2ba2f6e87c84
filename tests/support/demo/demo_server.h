#pragma once

// The demonstration server: the open API, the core server's logistic and broker instances and the Pellam
// API on four loopback ports (clients are keyed by base URL), answering from one DemoState. Answers are
// wire records written with toJson(), so the client's readers take them by construction. Writes (take in
// charge, snooze, detection switches) change the state and push the matching event-stream messages.
//
// Runs on the default GLib main context, like FakeServer; the live scenario runs on the Scheduler that is
// current when startScenario() is called, so tests step it on a ManualScheduler.
//
// Fault modes (demo_faults.h) are switched with applyFault()/liftFaults() or over the control endpoint, a
// fifth loopback server that is never faulted:
//   POST /faults    {"kind":"unauthorized","seconds":5,"holdSeconds":10,"clockOffsetSeconds":7200,
//                    "server":"broker"} (all but kind optional) applies one; answers the active list
//   DELETE /faults  lifts all; answers the (empty) list
//   GET /faults     [{"kind":"unauthorized","remainingSeconds":4.5,"server":"broker"}], remainingSeconds null
//                   for a fault until lifted and server "" for every server
// Bad input answers 400 {"message":...}.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/demo/demo_faults.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::test {
class FakeServer;
}

namespace tevra::demo {

// Declared only: their headers bring the whole of nlohmann to the 48 files that include this one; the few
// that read the chat or the Wi-Fi configurations include demo_chat.h or demo_network.h.
class DemoChat;
class DemoNetwork;

// The organization whose open API alert list answers in compact mode, and the count it says it left out.
inline constexpr const char* kCompactOrganization = "beaulieu";
inline constexpr std::int64_t kCompactSkipped = 120;

struct DemoServerOptions {
  std::uint32_t seed = 27;
  // The fixture's "now"; nullopt: the installed Clock's.
  std::optional<std::int64_t> nowMicros;
  // The demo accounts' shared password (made up; see README).
  std::string password = "demo-pass-27";
  // Ports; 0: chosen by the system.
  int openapiPort = 0;
  int logisticPort = 0;
  int brokerPort = 0;
  int pellamPort = 0;
  int controlPort = 0;
  // Kiosk discovery: when set, a key pair is made at start, its private key written there (PKCS#1 PEM,
  // mode 0600) and discovery answers the kiosk account encrypted for it. Unset: discovery answers 403.
  std::optional<std::string> kioskKeyPath;
  // The organization whose kiosk account discovery hands out (the same account after it was moved); "karvo",
  // the maker's own, gets a new kiosk account made for it, as a machine not yet provisioned has.
  std::string kioskOrganization = "tilleuls";
  // Organizations whose care units have the close follow-up switched on, at any time (not only after an
  // alert): their kiosk cards offer a room's follow-up at once.
  std::vector<std::string> closeFollowUpOrganizations;
  // Faults, off by default.
  std::chrono::milliseconds delay{0};             // every answer waits this long
  int failEvery = 0;                              // every n-th request to a routed path answers 500
  std::chrono::milliseconds dropStreamsAfter{0};  // streams are closed by the server after this long
  // One line per request and per event; default: standard error.
  std::function<void(const std::string&)> log;
};

class DemoServer {
 public:
  explicit DemoServer(DemoServerOptions options = {});
  ~DemoServer();
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  std::string openapiUrl() const;
  std::string logisticUrl() const;
  std::string brokerUrl() const;
  std::string pellamUrl() const;
  // The control endpoint, on its own loopback port.
  std::string controlUrl() const;

  // Replaces an active fault of the same kind; several kinds may be active. Throws std::invalid_argument on
  // an unknown server name. Each apply and lift is logged as one line ("fault on: unauthorized 5 s",
  // "fault lifted: unauthorized").
  void applyFault(DemoFault fault);
  // Lifts all (a stopped server listens again on the same ports).
  void liftFaults();
  // In the enum's order, as applied.
  std::vector<DemoFault> activeFaults() const;

  DemoState& state();
  // The support chat as the broker holds it (demo_chat.h).
  const DemoChat& supportChat() const;
  // What the e-mailed links of each client organization carry now, as shell variables: its first open
  // invitation's token ("DEMO_invitation_token_<label>"), its open password-reset token
  // ("DEMO_reset_token_<label>") and the account that link is for ("DEMO_reset_user_<label>").
  std::vector<std::pair<std::string, std::string>> linkTokens() const;
  const DemoServerOptions& options() const;
  // The Wi-Fi configurations the server holds, seeded.
  DemoNetwork& network();

  // The live scenario on the current Scheduler: a new fall every two minutes in a room of the core
  // organizations, alternating with the open API one; open alerts older than ten minutes are handled by
  // the night staff; a room moves between postures every 30 s. Idempotent; the destructor stops it.
  void startScenario();
  void stopScenario();
  // One scenario step of each kind, as the timers run them.
  void raiseNextFall();
  void moveOneRoom();
  // Pushes the room's current state to the open streams of its organization, as a write does.
  void publishRoom(const std::string& roomOid);

  // The Pivar hubs' command table (demo_pivar.h) on the sensor of the room `roomOid`: stdout then stderr, or
  // none for an unknown room. The Bluetooth shells of the sensors in range answer from it too.
  std::optional<std::string> runOnSensor(const std::string& roomOid, const std::string& command);

  // Open event streams right now.
  int openStreams() const;
  // Every line logged so far (also sent to options.log).
  const std::vector<std::string>& logLines() const;
  // Logs a line of the demonstration's own (its sensors' requests).
  void log(const std::string& line);

  tevra::test::FakeServer& openapiServer();
  tevra::test::FakeServer& logisticServer();
  tevra::test::FakeServer& brokerServer();
  tevra::test::FakeServer& pellamServer();
  // The control endpoint's server, for the demonstration's parts that add routes of their own (the sensors in
  // Bluetooth range).
  tevra::test::FakeServer& controlServer();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tevra::demo
