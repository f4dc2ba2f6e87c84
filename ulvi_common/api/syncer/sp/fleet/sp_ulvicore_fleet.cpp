#include "ulvi_common/api/syncer/sp/fleet/sp_ulvicore_fleet.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "base/async/background.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "base/net/soup_http_client.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/api/syncer/fleet_merge_rules.h"
#include "ulvi_common/api/syncer/sp/fleet/held_stamps.h"
#include "ulvi_common/api/syncer/sse/stream_reconnect_event_bus.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {

using fleet_merge::epochMillis;

namespace {

std::string seconds1(std::chrono::milliseconds ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(ms.count()) / 1000.0);
  return buf;
}

}  // namespace

int fleetPollDelay(const KarvoApp* app) { return app ? app->delay_sync_fleet_sp() : 5000; }

void reportFleetPoll(const FleetPollServices& services, const std::string& url, PollExchange outcome,
                     const std::string& detail) {
  if (services.reportPoll) {
    services.reportPoll(url, outcome, detail);
  } else if (auto& locator = di::ServiceLocator::current(); locator.isRegistered<NetworkMetricsService>()) {
    locator.get<NetworkMetricsService>()->recordPollExchange(url, outcome, detail);
  }
}

std::shared_ptr<UlvicoreSPFleet> UlvicoreSPFleet::create(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                         SyncerEnvironment environment, FleetPollServices services) {
  auto syncer = std::make_shared<UlvicoreSPFleet>(std::move(api), std::move(tokenStore), std::move(environment),
                                                  std::move(services));
  syncer->listenForStreamReconnects();
  syncer->holdFirstFleetAnswer();
  syncer->_shortPollingImpl();
  return syncer;
}

std::shared_ptr<KarvoDataSyncer> makeUlvicoreSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore) {
  return UlvicoreSPFleet::create(std::move(api), std::move(tokenStore));
}

UlvicoreSPFleet::UlvicoreSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, SyncerEnvironment environment,
                                 FleetPollServices services)
    : KarvoDataSyncer(std::move(api), true, false, tokenStore, std::move(environment)), services_(std::move(services)) {
  const auto* core = std::get_if<std::shared_ptr<ulvi_api::SwaggerUlvicore>>(&this->api().client);
  if (!core || !*core) throw std::invalid_argument("UlvicoreSPFleet needs a core-server client");
  _coreService = *core;
  if (!services_.currentApp) services_.currentApp = [] { return KarvoApp::currentApp(); };
  if (!services_.capGateWaits) services_.capGateWaits = [] { return KarvoApp::isLinuxKiosk(); };
  if (!services_.listenStreamReconnects) {
    if (auto& locator = di::ServiceLocator::current(); locator.isRegistered<sse::StreamReconnectEventBus>()) {
      services_.listenStreamReconnects = [bus = locator.get<sse::StreamReconnectEventBus>()](auto listener) {
        return bus->stream().listen(std::move(listener));
      };
    }
  }
  if (!services_.http)
    services_.http = std::make_shared<api::HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>());
  http_ = std::make_unique<api::PlainHttpClient>(std::move(tokenStore), services_.http);
  setSp_delay(fleetPollDelay(app()));
  setSp_maximum(kMaximum);
  logger().syncer("UlvicoreSPFleet created for " + this->api().url);
}

UlvicoreSPFleet::~UlvicoreSPFleet() = default;

const KarvoApp* UlvicoreSPFleet::app() const { return services_.currentApp(); }

void UlvicoreSPFleet::stopSyncStrategy() {
  _pollTimer.cancel();
  gateWake_.cancel();
  streamReconnects_.cancel();
}

void UlvicoreSPFleet::_shortPollingScheduler(std::chrono::milliseconds ms) {
  _pollTimer.cancel();
  gateWake_.cancel();
  if (disposed()) return;
  _pollTimer = scheduler().after(ms, [this] { _shortPollingImpl(); });
}

void UlvicoreSPFleet::requestFullPoll() {
  if (disposed()) return;
  _fullPollRequested = true;
  if (sp_loading()) return;  // the poll under way arms the next one at once
  _shortPollingScheduler(std::chrono::milliseconds(0));
}

void UlvicoreSPFleet::listenForStreamReconnects() {
  if (!services_.listenStreamReconnects) return;
  streamReconnects_ = services_.listenStreamReconnects([weak = weak_from_this()](const std::string& streamUrl) {
    auto self = weak.lock();
    if (!self || self->disposed()) return;
    logger().syncer("sp " + self->api().url + ": the event stream of " + streamUrl +
                    " opened again, full poll now [tag: UlvicoreSPFleet]");
    static_cast<UlvicoreSPFleet&>(*self).requestFullPoll();
  });
}

void UlvicoreSPFleet::wakeWhenReachable(const std::string& url) {
  ListenReachable listen = services_.listenReachable;
  if (!listen) {
    auto& locator = di::ServiceLocator::current();
    if (!locator.isRegistered<NetworkMetricsService>()) return;
    listen = [metrics = locator.get<NetworkMetricsService>()](auto listener) {
      return metrics->endpointReachable().listen(std::move(listener));
    };
  }
  gateWake_ =
      listen([weak = weak_from_this(), key = NetworkMetricsService::extractBaseUrl(url)](const std::string& base) {
        if (NetworkMetricsService::extractBaseUrl(base) != key) return;
        auto self = weak.lock();
        if (!self || self->disposed()) return;
        logger().syncer("sp " + self->api().url + ": server reachable again, polling now [tag: UlvicoreSPFleet]");
        static_cast<UlvicoreSPFleet&>(*self)._shortPollingScheduler(std::chrono::milliseconds(0));
      });
}

void UlvicoreSPFleet::dropRedundantRoomRecords() {
  const auto current = targetFleetStore()->currentOrganization();
  if (!current) return;
  const std::string label = current->organizationLabel();
  if (_redundantDroppedFor == label) return;
  _redundantDroppedFor = label;
  const std::string& key = api().url;
  std::size_t dropped = 0;
  base::rx::action("_UlvicoreSPFleet.dropRedundantRoomRecords", [&] {
    for (const auto& room : current->allRooms().peek()) {
      if (!room) continue;
      auto& records = room->SourceDTO_Rooms();
      const auto& entries = records.peek();
      // A room only this instance knows keeps its record: without it the room would have none.
      if (entries.size() < 2) continue;
      bool held = false;
      for (const auto& entry : entries) held = held || entry.first == key;
      if (!held) continue;
      records.erase(key);
      room->ucode().erase(key);
      ++dropped;
    }
  });
  logger().syncer("sp " + key + ": " + std::to_string(dropped) + " room records of " + label +
                  " dropped, the broker covers them [tag: UlvicoreSPFleet]");
}

bool UlvicoreSPFleet::_shouldSkipRedundantLogisticPoll() {
  const KarvoApp* edition = app();
  if (!edition || !edition->enable_API_ulvicoreBrokerEu()) return false;
  if (api().url != edition->API_ulvicoreLogistic_url()) return false;
  const auto current = targetFleetStore()->currentOrganization();
  return current && current->orgIsMigrated();
}

void UlvicoreSPFleet::_shortPollingImpl() { tick().detach(); }

base::async::Task<void> UlvicoreSPFleet::tick() {
  // The poll in flight keeps the syncer alive; a disposed one finishes and arms nothing.
  auto keep = shared_from_this();
  if (disposed()) co_return;
  const KarvoApp* edition = app();
  if (!edition) co_return;
  const auto delay = std::chrono::milliseconds(fleetPollDelay(edition));
  try {
    if (_shouldSkipRedundantLogisticPoll()) {
      logger().syncer("sp " + api().url +
                      ": skip — logistic redundant for migrated org, broker covers it [#494 Step B]");
      dropRedundantRoomRecords();
      releaseFirstFleetAnswer();  // the organization is known core-served
      _shortPollingScheduler(delay);
      co_return;
    }
    _redundantDroppedFor.reset();
  } catch (const std::exception& e) {
    logger().syncerError("Error in _shortPollingImpl: ", e);
    _shortPollingScheduler(delay);
    co_return;
  }
  if (!isAuthenticated()) {
    logger().syncer("User not authenticated on " + api().url + ", skipping short polling");
    _shortPollingScheduler(kUnauthenticatedRetry);
    co_return;
  }
  const std::string serviceUrl = _coreService ? _coreService->client()->baseUrl() : std::string();
  if (!serviceUrl.empty()) {
    ConnectionAttemptDecision decision;
    if (services_.connectionGate) {
      decision = services_.connectionGate(serviceUrl);
    } else if (auto& locator = di::ServiceLocator::current(); locator.isRegistered<NetworkMetricsService>()) {
      decision = locator.get<NetworkMetricsService>()->shouldAttemptConnection(serviceUrl);
    }
    if (!decision.shouldAttempt) {
      const std::chrono::milliseconds period(sp_delay());
      std::optional<std::chrono::milliseconds> cap;
      if (services_.capGateWaits()) cap = period;
      const auto wait = gateWait(decision, period, cap);
      logger().syncer("⏸ Short polling delayed: " + decision.reason + " - waiting " + seconds1(wait) +
                      "s [tag: UlvicoreSPFleet]");
      _shortPollingScheduler(wait);
      wakeWhenReachable(serviceUrl);
      co_return;
    }
  }
  if (sp_loading()) co_return;  // the running poll arms the next tick

  setSp_loading(true);
  std::shared_ptr<FleetStore> fleet;
  try {
    fleet = targetFleetStore();
    if (!fleet->initialized()) fleet->setSp_loading(true);
    co_await getOrganizations();
    fleet->setSp_loading(false);
  } catch (const std::exception& e) {
    logger().syncerError("Error in _shortPollingImpl: ", e);
  }
  // Answered or failed, the first poll has told what this server knows of the organizations.
  releaseFirstFleetAnswer();
  setSp_loading(false);
  setSp_delay(fleetPollDelay(app()));
  _shortPollingScheduler(std::chrono::milliseconds(_fullPollRequested ? 0 : sp_delay()));
}

base::async::Task<void> UlvicoreSPFleet::getOrganizations() {
  auto& clock = base::sys::Clock::current();
  const auto start = clock.now();
  const bool first = _isFirstPoll;
  const bool full = std::exchange(_fullPollRequested, false) || _isFirstPoll || sp_position() == 0;
  _isFirstPoll = false;

  // The first details are asked beside the rooms, as soon as there is an organization to hold them: they tell
  // whether an organization is core-served, which every user and alert syncer waits for, and asked after a
  // 2,000-room answer and its merge they came 0.7 s later. Asked again after the merge only when it brought
  // organizations the list did not hold then (their details would have found no organization).
  std::optional<base::async::Task<void>> earlyDetails;
  std::vector<std::string> labelsAtDetails;
  base::rx::Disposer earlyStart;
  if (!_detailsLoaded && sp_position() == 0) {
    earlyStart = base::rx::when([this] { return !targetFleetStore()->organizationList().empty(); },
                                [this, &earlyDetails, &labelsAtDetails] {
                                  if (disposed()) return;
                                  labelsAtDetails = organizationLabels();
                                  earlyDetails.emplace(detailsKeepingAlive());
                                });
  }
  HeldStamps stampsAtRequest = HeldStamps::take(*targetFleetStore(), api().url);
  UlvicoreFleetAnswer answer = co_await _getOrganizations(full);
  earlyStart.dispose();
  if (disposed()) {
    // Disposed while the poll was out (a restart of the syncers): the request was cancelled, and what a late answer
    // held is its successor's to ask for again.
    logger().syncer("sp " + api().url + ": disposed during the poll, nothing merged [tag: UlvicoreSPFleet]");
    co_return;
  }
  const std::vector<ulvicore::Roomset>& roomsets = answer.roomsets;
  const auto fetched = clock.now();
  if (!isAuthenticated()) {
    logger().syncer("sp " + api().url + ": logged out during the request, answer discarded");
    answer = {};
  }

  const std::int64_t updateCode = epochMillis(clock.now());
  std::vector<std::string> answerOids;
  std::size_t roomTotal = 0;
  // The rooms go into the store; the roomsets, emptied of them, stay for the cleanup below.
  mergeAnswerMovingRooms(answer.roomsets, updateCode, &answerOids, &roomTotal, &stampsAtRequest, &answer.roomPrints);
  const auto merged = clock.now();
  if (first) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    logger().perf("🚚 PERF: FLEET first-sync " + api().url + " — fetch+parse " +
                  std::to_string(duration_cast<milliseconds>(fetched - start).count()) + "ms, merge→ObservableRoom " +
                  std::to_string(roomsets.size()) + " roomsets/" + std::to_string(roomTotal) + " rooms " +
                  std::to_string(duration_cast<milliseconds>(merged - fetched).count()) + "ms");
  }

  if (sp_position() == 0) {
    // A roomset left out is still in the answer: its held record must not go as if the server had deleted it.
    answerOids.insert(answerOids.end(), answer.skippedRoomsetOids.begin(), answer.skippedRoomsetOids.end());
    if (answer.skippedWithoutOid) {
      logger().syncer("⚠️ PROTECTION UlviCore: a roomset of the answer has no readable oid - skip cleanup");
    } else {
      _guardedCleanup(answerOids, roomsets.size() + answer.skippedRoomsetOids.size());
    }
  }
  // The answer is merged: its records (tens of megabytes at 2,000 rooms) must not wait in this frame for the
  // details below.
  const bool anyRoomsets = !roomsets.empty();
  answer = {};
  answerOids = {};
  // An answer's decoding and merge free tens of megabytes at 2,000 rooms that glibc keeps in its arena unless asked:
  // the versioned answers too (two core servers: the one that polls with versions held 17 MB until the other's
  // next full answer was merged after it). On a worker: with 100,000 alerts held the trim alone took 10-17 ms
  // of the loop at each poll.
  scheduler().runOnWorker([] { malloc_trim(0); });

  if (sp_position() == 0) {
    if (!_detailsLoaded) {
      bool failed = false;
      try {
        if (earlyDetails) {
          co_await std::move(*earlyDetails);
          if (organizationLabels() != labelsAtDetails) co_await _getOrganizationsDetails();
        } else {
          co_await _getOrganizationsDetails();
        }
      } catch (const std::exception& e) {
        failed = true;
        logger().syncerError("Erreur lors du chargement initial des détails d'organisation: ", e);
      }
      if (!failed) _detailsLoaded = true;
    } else {
      auto later = [](std::shared_ptr<KarvoDataSyncer> keep, UlvicoreSPFleet* self) -> base::async::Task<void> {
        try {
          co_await self->_getOrganizationsDetails();
        } catch (const std::exception& e) {
          logger().syncerError("Erreur lors du chargement des détails d'organisation (non-bloquant): ", e);
        }
        (void)keep;
      };
      later(shared_from_this(), this).detach();
    }
  }

  setSp_position((sp_position() + 1) % kMaximum);
  setSp_last(clock.now());
  setSp_lastDuration(std::chrono::duration_cast<SyncDuration>(clock.now() - start));
  if (!isInitialized() && anyRoomsets) markAsInitialized();
}

std::vector<std::string> UlvicoreSPFleet::organizationLabels() {
  std::vector<std::string> labels;
  for (const auto& organization : targetFleetStore()->organizationList().peek())
    if (organization) labels.push_back(organization->organizationLabel());
  std::sort(labels.begin(), labels.end());
  return labels;
}

base::async::Task<void> UlvicoreSPFleet::detailsKeepingAlive() {
  // Its own hold on the syncer: the poll that awaits it may end by an exception before it does.
  auto keep = shared_from_this();
  co_await _getOrganizationsDetails();
}

ulvicore::ShortPollRequest UlvicoreSPFleet::extractShortPollRequest(std::vector<ulvicore::RoomsetVersion> lastVersions,
                                                                    std::optional<std::string> organizationLabel) {
  return ulvicore::ShortPollRequest::incremental(std::move(lastVersions), std::move(organizationLabel));
}

base::async::Task<UlvicoreFleetAnswer> UlvicoreSPFleet::_getOrganizations(bool full) {
  const std::string url = api().url;
  logger().syncer("sp " + url + " request");
  if (!isAuthenticated()) {
    logger().syncer("User not authenticated on " + url + ", skipping sync");
    _lastVersions.emplace();
    co_return UlvicoreFleetAnswer{};
  }
  std::optional<std::string> label;
  if (const auto current = targetFleetStore()->currentOrganization()) label = current->organizationLabel();
  auto request = ulvicore::ShortPollRequest::full(label);
  if (!full && _lastVersions && !_lastVersions->empty()) request = extractShortPollRequest(*_lastVersions, label);

  UlvicoreFleetAnswer answer;
  try {
    const auto jwt = http_->jwtFor(url, api::PlainHttpClient::KioskFallback::yes);
    if (!jwt) {
      _lastVersions.emplace();
      logger().syncer("sp " + url + " no jwt — skipping");
      co_return UlvicoreFleetAnswer{};
    }
    auto sending =
        startRequest([&] { return http_->send("POST", url + "/short-polling", jwt, request.toJson().dump()); });
    base::net::HttpResponse response = co_await sending;
    if (response.status < 200 || response.status > 299) {
      _lastVersions.emplace();
      setSp_dataFault(false);
      setSp_unreadCareUnits({});
      logger().syncer("sp " + url + " request error (status=" + std::to_string(response.status) + ")");
      co_return UlvicoreFleetAnswer{};
    }
    base::rx::action("_KarvoDataSyncer.received", [&] {
      setReceived_total(received_total() + static_cast<std::int64_t>(response.body.size()));
      setReceived_count(received_count() + 1);
    });
    // The records are read off the loop; the worker owns the text and touches nothing else.
    auto decoding = base::async::runInBackground(
        [text = std::move(response.body)] { return decodeUlvicoreShortPollAnswer(text); }, scheduler());
    answer = co_await decoding;
    setSp_dataFault(answer.error || !answer.skipped.empty());
    {
      std::vector<std::string> units;
      for (const auto& label : answer.skippedRoomsetLabels)
        if (std::find(units.begin(), units.end(), label) == units.end()) units.push_back(label);
      setSp_unreadCareUnits(std::move(units));
    }
    if (answer.error) {
      _lastVersions.emplace();
      logger().syncerError("Error in _getOrganizations " + url + ": ", *answer.error);
      // The server answered nothing that can be read: as much a failed exchange as a time-out.
      reportPoll(url, PollExchange::undecodable, *answer.error);
      co_return UlvicoreFleetAnswer{};
    }
    reportPoll(url, PollExchange::decoded, {});
    // The same bad value comes back with every poll: each is logged once while it lasts.
    std::set<std::string> bad(answer.skipped.begin(), answer.skipped.end());
    for (const auto& line : bad)
      if (!reportedBadRecords_.contains(line))
        logger().syncerError("Error in _getOrganizations " + url + ": record left out, its held one kept: ", line);
    for (const auto& note : answer.absentFlags) {
      const std::string line = "flag " + note;
      if (!reportedBadRecords_.contains(line))
        logger().syncerError("Error in _getOrganizations " + url + ": flag of the wrong type read as absent: ", note);
      bad.insert(line);
    }
    reportedBadRecords_ = std::move(bad);
    // The version vector of the next poll holds only what was read: what was left out is not claimed as held.
    std::vector<ulvicore::RoomsetVersion> versions;
    versions.reserve(answer.roomsets.size());
    for (const auto& roomset : answer.roomsets) versions.push_back(ulvicore::RoomsetVersion::of(roomset));
    _lastVersions = std::move(versions);
    logger().syncer("sp " + url + " request done");
  } catch (const std::exception& e) {
    _lastVersions.emplace();
    if (disposed()) co_return UlvicoreFleetAnswer{};  // cancelled by the dispose: no failure of the server
    setSp_dataFault(false);
    setSp_unreadCareUnits({});
    logger().syncerError("Error in _getOrganizations " + url + ": ", e);
    // A time-out or a connection lost on the way is no answer; an answer too large to take is one not read.
    if (dynamic_cast<const base::net::HttpBodyTooLargeError*>(&e))
      reportPoll(url, PollExchange::undecodable, e.what());
    else if (dynamic_cast<const base::net::HttpError*>(&e))
      reportPoll(url, PollExchange::unanswered, e.what());
    co_return UlvicoreFleetAnswer{};
  }
  co_return answer;
}

void UlvicoreSPFleet::reportPoll(const std::string& url, PollExchange outcome, const std::string& detail) const {
  reportFleetPoll(services_, url, outcome, detail);
}

}  // namespace ulvi::syncer
