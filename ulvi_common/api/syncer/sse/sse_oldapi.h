#pragma once

// OldApiSSE: the open API server's event stream for the current organization. It gets a one-time stream
// token (POST "/short-polling/spsseurl"), opens "/short-polling/spsse/<token>" with Sse and applies what
// arrives to the records the stores hold, under this server's source key: users (ULVIUserStore's list),
// roomsets and rooms (FleetStore's organizations). Alert messages are received and applied nowhere.
//
// One run of `connect` owns the connection and reconnects with a new token when the stream ends: at once
// when the stream lasted at least 5 s or delivered an event, else 3 s later, so a server that accepts and
// drops at once is not hammered. A timer that fires while a run is under way does nothing. Refused token
// requests retry after 5 s (10 s after a 401); every other failure after 3 s.
//
// No log line shows the stream token. Loop thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi
namespace ulvi::ulvi_api {
class Swagger;
}

namespace ulvi::sse {

class Sse;

class OldApiSSE final : public syncer::KarvoDataSyncer {
 public:
  static constexpr std::chrono::milliseconds kFirstConnectDelay{3000};
  static constexpr std::chrono::milliseconds kRetryDelay{3000};
  static constexpr std::chrono::milliseconds kRefusedDelay{5000};
  static constexpr std::chrono::milliseconds kUnauthorizedDelay{10000};
  // A stream that lasted this long, or delivered an event, is reopened at once.
  static constexpr std::chrono::milliseconds kHealthyStream{5000};

  // Fails when the API record's client is not the open API service. The first connect runs 3 s later.
  static std::shared_ptr<OldApiSSE> create(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                           syncer::SyncerEnvironment env = {}, EventStreamServices services = {});
  ~OldApiSSE() override;

  syncer::SyncerKind kind() const override { return syncer::SyncerKind::OldApiSSE; }

  // One connection run; returns at once when another is under way.
  base::async::Task<void> connect();
  // Cancels the pending timer and arms it to connect after `delay`.
  void _shortPollingScheduler(std::chrono::milliseconds delay);

  // ---- messages (never throw) ----
  void ProcessMessage(const std::string& raw);
  void ProcessAll(const base::json::Json& data);
  void ProcessUsers(const base::json::Json& data);
  void ProcessUser(const base::json::Json& data);
  void _removeUserFromStore(const std::string& oid);
  void ProcessAlert(const base::json::Json& data);
  void ProcessRoomsets(const base::json::Json& data);
  void ProcessRoomset(const base::json::Json& data);
  void ProcessRooms(const base::json::Json& data);
  void ProcessRoom(const base::json::Json& data);
  // The stored room updated by the incoming one: each field the incoming record has wins, the others keep
  // the stored value; the authorized users are always the incoming list; at most one admission is kept.
  static openapi::Room MergeRoom(const openapi::Room* stored, const openapi::Room& incoming,
                                 const std::optional<std::string>& organizationLabel);

  // ---- hooks ----
  // Closes the stream (the run reconnects for the new organization) and arms a connect 3 s later.
  void scopeChange() override;
  // Closes the stream and ends the run; nothing is scheduled.
  void logout();
  void dispose() override;

  const std::shared_ptr<Sse>& client() const { return client_; }
  bool running() const { return running_; }
  bool connectTimerArmed() const { return timer_.active(); }

 private:
  OldApiSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, syncer::SyncerEnvironment env,
            EventStreamServices services);
  static base::async::Task<void> connectRun(std::shared_ptr<OldApiSSE> self);
  std::shared_ptr<ObservableOrganization> currentOrganization();
  std::optional<std::string> sessionOrganizationLabel() const;

  EventStreamServices services_;
  std::shared_ptr<ulvi_api::Swagger> openApi_;
  base::async::TimerHandle timer_;
  base::async::Subscription gateWake_;
  bool openedBefore_ = false;
  std::shared_ptr<Sse> client_;
  base::async::Subscription subscription_;
  bool running_ = false;
  // True while logout runs: the run that sees its stream end then stops.
  bool stopping_ = false;
};

// The registry's constructor for this kind.
std::shared_ptr<syncer::KarvoDataSyncer> makeOldApiSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore);

}  // namespace ulvi::sse
