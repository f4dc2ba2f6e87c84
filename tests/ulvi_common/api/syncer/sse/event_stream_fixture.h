#pragma once

// The event-stream syncers against loopback servers (a server's JWTs are keyed by its origin, so each base
// URL is a FakeServer of its own), clients built as the application builds them (authentication interceptor included),
// a real fleet store over the fleet fixture's fakes (organization "care", current, roomset "rs1" with room "r1" holding
// a record of each server), a command executor that records its calls, and virtual time. Bodies in
// event_stream_fixture.cpp.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/function_ref.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/domain/store/fleet/fleet_fixture.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/api/syncer/sse/remote_commands.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/api/syncer/sse/sse_kiosk.h"
#include "ulvi_common/api/syncer/sse/sse_oldapi.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"

namespace ulvi::sse::test {

// Records "execute:<kind>" and "terminal:<kind>" in order, and how many requests the server had seen when
// the terminal action came.
struct FakeExecutor final : RemoteCommandExecutor {
  std::vector<std::string> calls;
  std::vector<base::json::Json> arguments;
  CommandResult result;
  std::function<std::size_t()> requestsSeen;
  std::vector<std::size_t> requestsAtTerminal;
  base::async::Task<CommandResult> executeCommand(std::string kind, base::json::Json argument) override;
  base::async::Task<void> performTerminalAction(std::string kind) override;
};

struct FakeUserList final : syncer::StreamUserListInterface {
  base::rx::ObservableList<std::shared_ptr<ObservableUlviUser>> list;
  base::rx::ObservableList<std::shared_ptr<ObservableUlviUser>>& users() override { return list; }
};

class EventStreamTest : public api::test::ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<UlviCoreSSE> makeCore();
  std::shared_ptr<UlviCoreKioskSSE> makeKiosk();
  std::shared_ptr<OldApiSSE> makeOpen();
  // Disposes the syncer made last and waits until no run of it is left.
  void finish();
  EventStreamServices services();
  syncer::SyncerEnvironment environment();

  // Runs the sockets on the real loop and the due timers (no virtual time passes) until `done`.
  void pumpUntil(tevra::test::FunctionRef<bool()> done);
  // Lets `ms` of virtual time pass, running the loop between timers so requests complete.
  void advance(std::int64_t ms);
  std::size_t requestsTo(const std::string& path) const { return server.requestsTo(path).size(); }
  std::size_t logged(const std::string& text) const;

  // Serves tokens for both streams ("tok-core", "tok-kiosk") and keeps the streams the server opens.
  void serveTokens();
  void send(const std::string& data);
  // The same for the open API server ("tok-open").
  void serveOpenToken();

  tevra::test::FakeServer server;
  const std::string coreUrl = server.baseUrl();
  tevra::test::FakeServer openServer;
  const std::string openUrl = openServer.baseUrl();
  std::shared_ptr<ulvi_api::Swagger> open;
  std::shared_ptr<FakeUserList> users = std::make_shared<FakeUserList>();
  std::optional<ulvi::test::FleetWorld> world;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> core;
  std::shared_ptr<ObservableOrganization> care;
  std::shared_ptr<ObservableRoom> r1;
  std::shared_ptr<FakeExecutor> executor = std::make_shared<FakeExecutor>();
  bool kioskMachine = true;
  std::vector<std::shared_ptr<tevra::test::ServerStream>> streams;
  std::shared_ptr<syncer::KarvoDataSyncer> syncer;
  std::optional<ScopedSseHttpClient> sseHttp;
};

}  // namespace ulvi::sse::test
