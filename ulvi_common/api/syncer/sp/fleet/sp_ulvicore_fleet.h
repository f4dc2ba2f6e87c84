#pragma once

// UlvicoreSPFleet: keeps the organizations, roomsets and rooms one core-server instance (logistic or
// broker) reports current in FleetStore by short polling "/short-polling" of its base URL. Every record is
// filed under the base URL (the source key), beside what the other instance and the open API file.
//
// A poll is full (the first, then every twelfth: `sp_position` 0) or incremental (the versions of the last
// answer). Full polls also remove the current organization's roomsets the answer no longer holds (guarded:
// an answer under 0.3 times the known references removes nothing) and load the organization details and,
// on the primary core URL, the messages.
//
// The poll is a plain POST (no interceptors of the REST clients). The answer text is decoded into records
// on a background worker, one per request (the worker touches no store); the merge runs on the loop. The
// answer is read record by record: a roomset or room holding a value of the wrong type is left out and logged
// by its path (never the value), its held record kept (a full poll's cleanup counts a roomset left out as
// answered), and the rest merged; `sp_dataFault` says so. An answer that does not decode as a whole (not JSON,
// `data` of the wrong type) merges nothing, is logged the same way, and the next poll sends the empty form. An
// organization, roomset or room record another writer of the source (the event stream, a use case) changed while the
// request was out keeps what it holds until the next poll (HeldStamps); so does an organization detail record the event
// stream changed while the details request was out. Polls never overlap: the next tick is armed only when a poll ended,
// and a tick during a poll is dropped. Never throws to its callers. Loop thread only; build it with `create`, which
// runs the first tick.
//
// After an outage: a wait the network gate imposes ends as soon as the server is reported reachable again,
// and on a kiosk it is never longer than the poll period; an event stream that opens again brings a full
// poll at once (the streams do not replay what they missed). While the logistic instance stands aside for
// the broker, its room records of the current organization are dropped where the broker has the room, so
// that a record nothing refreshes any more does not go on deciding what the room shows.
//
// The members are implemented in these files:
//   sp_ulvicore_fleet.cpp        construction, the tick and its timer, the request
//   sp_ulvicore_fleet_decode.cpp the answer's decoding (the only one that parses simdjson)
//   sp_ulvicore_fleet_merge.cpp  the roomset and room merge, the cleanup, details and messages, the
//                                administrators' roomset fetch

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "ulvi_common/api/syncer/interfaces/admin_roomsets_fetcher_interface.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/api/syncer/sp/fleet/fleet_poll_services.h"
#include "ulvi_common/api/syncer/sp/fleet/ulvicore_fleet_answer.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi

namespace ulvi::api {
class PlainHttpClient;
}

namespace ulvi::ulvi_api {
class SwaggerUlvicore;
}

namespace ulvi::syncer {

class HeldStamps;

class UlvicoreSPFleet final : public KarvoDataSyncer, public AdminRoomsetsFetcherInterface {
 public:
  static constexpr int kMaximum = 12;
  static constexpr std::chrono::milliseconds kUnauthenticatedRetry{2000};
  // A full answer with fewer roomsets than this share of the known references removes nothing.
  static constexpr double kCleanupGuardRatio = 0.3;
  // The update code of records that come from fetchAdminAllRoomsets.
  static constexpr std::int64_t kAdminFetchUpdateCode = -1;

  // The syncer, with its first poll tick run at once.
  static std::shared_ptr<UlvicoreSPFleet> create(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                 SyncerEnvironment environment = {}, FleetPollServices services = {});
  // Use create; the constructor starts nothing. Throws std::invalid_argument when the descriptor's client
  // is not a core-server service.
  UlvicoreSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, SyncerEnvironment environment,
                  FleetPollServices services);
  ~UlvicoreSPFleet() override;

  SyncerKind kind() const override { return SyncerKind::UlvicoreSPFleet; }
  void stopSyncStrategy() override;

  // ---- polling ----
  // One poll tick (the skip, login and network rules, then one poll and the next tick).
  void _shortPollingImpl();
  // The next poll is full and runs now (after the one under way, if any).
  void requestFullPoll();
  // Arms the next tick `ms` from now, replacing a pending one; nothing once disposed.
  void _shortPollingScheduler(std::chrono::milliseconds ms);
  // The logistic instance of a migrated current organization while the broker instance is on.
  bool _shouldSkipRedundantLogisticPoll();
  // One poll, from request to the end of the merge. Failures of the request and merge are logged.
  base::async::Task<void> getOrganizations();
  // One request: the decoded answer, empty on any failure. Sets `sp_dataFault`; logs each record left out
  // once while it stays bad.
  base::async::Task<UlvicoreFleetAnswer> _getOrganizations(bool full);
  static ulvicore::ShortPollRequest extractShortPollRequest(std::vector<ulvicore::RoomsetVersion> lastVersions,
                                                            std::optional<std::string> organizationLabel);

  // ---- merge ----
  // Every roomset of one answer in order, in one batch (the poll's merge step); appends each roomset's oid
  // (empty text when it has none) and adds its rooms to the total. A roomset that fails is logged. With the
  // stamps taken as the request went out, a record changed since by another writer keeps what it holds.
  void mergeAnswer(const std::vector<ulvicore::Roomset>& roomsets, std::int64_t updateCode,
                   std::vector<std::string>* answerOids = nullptr, std::size_t* roomTotal = nullptr,
                   HeldStamps* stampsAtRequest = nullptr);
  // The same, the room records moved into the store instead of copied: the roomsets stay, their room lists
  // are left empty. With the answer's room prints (UlvicoreFleetAnswer::roomPrints), a room whose print is the one
  // this syncer last wrote for it, and whose held record nobody changed since, is left as it stands: at 2,000
  // rooms, an answer that changes nothing cost 16-25 ms of the loop to merge again.
  void mergeAnswerMovingRooms(std::vector<ulvicore::Roomset>& roomsets, std::int64_t updateCode,
                              std::vector<std::string>* answerOids = nullptr, std::size_t* roomTotal = nullptr,
                              HeldStamps* stampsAtRequest = nullptr,
                              const std::vector<std::vector<std::uint64_t>>* roomPrints = nullptr);
  void updateOrganization(const ulvicore::Roomset& record, std::int64_t updateCode);
  void updateRoom(ObservableOrganization& organization, ObservableRoomset& roomset, const ulvicore::Room& record,
                  std::int64_t updateCode);
  // The held record updated by the incoming one: "incoming, else held" field by field, the first admission
  // merged with the held one when they are the same stay (its alert when it is the same alert); the sensor,
  // its settings and the sensor hardware always present; authorizedUserOIDList the incoming one.
  static ulvicore::Room MergeRoom(const ulvicore::Room* held, ulvicore::Room incoming,
                                  const std::optional<std::string>& organizationLabel);
  // The guard, then the cleanup, for a full answer of `answerCount` roomsets.
  void _guardedCleanup(const std::vector<std::string>& answerOids, std::size_t answerCount);
  void _cleanupDeletedRoomsets(const std::vector<std::string>& answerOids);

  // ---- details, messages, administrators' fetch (never throw) ----
  base::async::Task<void> _getOrganizationsDetails();
  // The same, the syncer kept alive until it ends.
  base::async::Task<void> detailsKeepingAlive();
  // The labels of the fleet store's organizations, in order.
  std::vector<std::string> organizationLabels();
  base::async::Task<void> _loadOrganizationDetails();
  base::async::Task<void> _loadMessages();
  std::optional<std::string> _primaryUlviCoreUrl() const;
  base::async::Task<Outcome> fetchAdminAllRoomsets(std::string organizationLabel) override;

  // ---- state, for diagnostics and tests ----
  // The versions of the last answer's roomsets (what the next incremental poll sends): none before the first
  // poll; empty after a refused or failed request. Only the versions are kept: a copy of a full answer's records
  // was tens of megabytes at 2,000 rooms, and the records themselves live in the fleet's models.
  const std::optional<std::vector<ulvicore::RoomsetVersion>>& lastVersions() const { return _lastVersions; }
  bool pollArmed() const { return _pollTimer.active(); }
  bool detailsLoaded() const { return _detailsLoaded; }

 private:
  struct Refs;
  struct OrganizationIndex;
  struct AnswerMerge;
  void listenForStreamReconnects();
  // Ends the pending gate wait when the server of `url` is reported reachable.
  void wakeWhenReachable(const std::string& url);
  // Tells the poll's outcome to services_.reportPoll, else to the locator's NetworkMetricsService.
  void reportPoll(const std::string& url, PollExchange outcome, const std::string& detail) const;
  // Once per organization while this instance stands aside: its room records the broker also holds.
  void dropRedundantRoomRecords();
  void mergeRoomsets(const std::vector<ulvicore::Roomset>& roomsets, std::vector<ulvicore::Roomset>* movable,
                     std::int64_t updateCode, std::vector<std::string>* answerOids, std::size_t* roomTotal,
                     HeldStamps* stampsAtRequest, const std::vector<std::vector<std::uint64_t>>* roomPrints);
  // `rooms`, when given, are the record's rooms to move into the store (the record's own list is then unread);
  // `prints`, when given, their prints in the same order.
  void updateOrganization(const ulvicore::Roomset& record, std::int64_t updateCode, std::vector<ulvicore::Room>* rooms,
                          const std::vector<std::uint64_t>* prints = nullptr);
  void mergeRoomset(const ulvicore::Roomset& record, std::int64_t updateCode, std::vector<ulvicore::Room>* rooms,
                    const std::vector<std::uint64_t>* prints);
  // `print`: the record's text's print, 0 for none.
  void mergeRoom(OrganizationIndex& index, Refs& roomsetRooms, ulvicore::Room record, std::int64_t updateCode,
                 std::uint64_t print = 0);
  base::async::Task<void> tick();
  const KarvoApp* app() const;

  FleetPollServices services_;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> _coreService;
  std::unique_ptr<api::PlainHttpClient> http_;
  base::async::TimerHandle _pollTimer;
  base::async::Subscription gateWake_;
  base::async::Subscription streamReconnects_;
  bool _isFirstPoll = true;
  bool _fullPollRequested = false;
  std::optional<std::string> _redundantDroppedFor;  // the organization whose records went
  bool _detailsLoaded = false;
  std::optional<std::vector<ulvicore::RoomsetVersion>> _lastVersions;
  AnswerMerge* answerMerge_ = nullptr;        // while mergeAnswer runs
  std::set<std::string> reportedBadRecords_;  // the records left out by the last answers, each logged once
  // By room oid, what the last merge that wrote a room's record wrote: the incoming text's print, the record's
  // change stamp right after, and the room (a print is only believed for the same room).
  struct WrittenRoom {
    std::uint64_t print = 0;
    std::uint64_t order = 0;
    std::weak_ptr<ObservableRoom> room;
  };
  std::unordered_map<std::string, WrittenRoom> writtenRooms_;
};

// The registry's constructor for this kind.
std::shared_ptr<KarvoDataSyncer> makeUlvicoreSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore);

}  // namespace ulvi::syncer
