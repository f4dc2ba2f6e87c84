#pragma once

// OldApiSPFleet: keeps the organizations, roomsets (care units) and rooms the open API server reports up to
// date in FleetStore by short polling POST "/short-polling" through the open API client (its
// authentication and time-out). Everything is filed under the client's base URL (the source key).
//
// One poll in twelve is full (the first included); the others send the versions of the last answer, which
// is kept as decoded JSON for that. The answer's roomset records are read on a background worker, one per
// request; the merge runs on the loop. Full polls remove the current organization's roomsets the server no
// longer lists, unless the answer holds fewer than 0.3 times the references this source knows.
//
// A poll whose request fails merges nothing, cleans nothing and does not advance the position in the cycle:
// the kept answer only serves as the next version vector. An organization, roomset or room record another
// writer (the event stream, a use case) changed while the request was out keeps what it holds until the next
// poll (HeldStamps). Room positions are taken from the records except
// within 5 s of a manual reordering (RoomPositionUpdateBlocker).
//
// Never throws to its callers. Polls never overlap. Loop thread only; build it with `create`, which arms the
// first poll 100 ms later.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/sp/fleet/fleet_poll_services.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi

namespace ulvi::ulvi_api {
class Swagger;
}

namespace ulvi::syncer {

class HeldStamps;

// One answer's roomset list read into records (the worker's part): per element the record, or why it
// could not be read (never the element's text). `list` is the answer as it came, kept for the next poll.
struct OldApiFleetAnswer {
  struct Element {
    std::optional<openapi::PutRoomsetCreateRequest> record;
    std::string error;
    // The element's "oid" when it reads as text, also when the record does not decode: the care unit is still
    // in the answer, and its held record stays.
    std::optional<std::string> oid;
  };
  std::vector<Element> elements;
  std::shared_ptr<base::json::Json> list;
};

// Reads each element of a roomset list (a JSON array) with its time ranges repaired. Pure, for the worker.
OldApiFleetAnswer decodeOldApiRoomsetList(std::shared_ptr<base::json::Json> list);

class OldApiSPFleet final : public KarvoDataSyncer {
 public:
  static constexpr int kMaximum = 12;
  static constexpr std::chrono::milliseconds kFirstPollDelay{100};
  static constexpr std::chrono::milliseconds kLoginRetry{2000};
  static constexpr std::chrono::milliseconds kScopeChangeDelay{3000};
  static constexpr double kCleanupGuardRatio = 0.3;

  // The syncer, its first poll armed 100 ms later.
  static std::shared_ptr<OldApiSPFleet> create(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                               SyncerEnvironment environment = {}, FleetPollServices services = {});
  // Use create. Throws std::invalid_argument when the record's client is not the open API service.
  OldApiSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, SyncerEnvironment environment,
                FleetPollServices services);
  ~OldApiSPFleet() override;

  SyncerKind kind() const override { return SyncerKind::OldApiSPFleet; }
  void scopeChange() override;
  void stopSyncStrategy() override;

  // ---- polling ----
  void _shortPollingScheduler(std::chrono::milliseconds ms);
  void _shortPollingImpl();
  base::async::Task<void> getOrganizations();
  // The kept answer after the request; none when the request failed (the kept answer then stays).
  base::async::Task<std::optional<OldApiFleetAnswer>> _getOrganizations(bool full);
  // The incremental body from a kept answer; throws ulvi::wire::ReadError on a kept value of the wrong type.
  static openapi::ShortPollRequest extractShortPollRequest(const base::json::Json& keptAnswer,
                                                           std::optional<std::string> organizationLabel);

  // ---- merge ----
  void updateOrganization(const openapi::PutRoomsetCreateRequest& record, std::int64_t updateCode);
  void updateRoom(ObservableOrganization& organization, ObservableRoomset& roomset, const openapi::Room& record);
  // "incoming, else held" field by field; one admission at most, merged with the held one when it is the
  // same stay (its alert when it is the same alert); authorizedUserOIDList always the incoming one.
  static openapi::Room MergeRoom(const openapi::Room* held, const openapi::Room& incoming,
                                 const std::optional<std::string>& organizationLabel);
  void _guardedCleanup(const std::vector<std::string>& answerOids, std::size_t answerCount);
  void _cleanupDeletedRoomsets(const std::vector<std::string>& answerOids);
  static bool _shouldBlockPositionUpdate(const openapi::Room& record);

  // ---- state, for diagnostics and tests ----
  // The kept answer: none before the first answer, else the roomset list of the last one (maybe empty).
  const std::shared_ptr<base::json::Json>& keptAnswer() const { return kept_; }
  bool pollArmed() const { return _pollTimer.active(); }

 private:
  void mergeRoomset(const openapi::PutRoomsetCreateRequest& record, std::int64_t updateCode);
  void mergeRoom(ObservableOrganization& organization, ObservableRoomset& roomset, const openapi::Room& record,
                 std::unordered_map<std::string, std::shared_ptr<ObservableRoom>>& pool);
  base::async::Task<void> tick();
  std::shared_ptr<FleetSessionInterface> session();
  bool loggedIn();
  std::optional<std::string> requestLabel();

  FleetPollServices services_;
  std::shared_ptr<ulvi_api::Swagger> _ulviOpenApi;
  std::shared_ptr<FleetSessionInterface> session_;
  base::async::TimerHandle _pollTimer;
  std::shared_ptr<base::json::Json> kept_;
  HeldStamps* stamps_ = nullptr;  // while an answer merges
  // The paths of records that did not decode, each logged once.
  std::unordered_map<std::string, bool> reportedBadRecords_;
};

// The registry's constructor for this kind.
std::shared_ptr<KarvoDataSyncer> makeOldApiSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore);

}  // namespace ulvi::syncer
