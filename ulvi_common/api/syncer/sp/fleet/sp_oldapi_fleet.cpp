/*
 * Polls the open API on a timer, decodes the roomset list on a background worker and merges it
 * into the fleet store under the API's URL as source key. A tick runs one exchange and then arms
 * the next tick. Position 0 of the cycle asks for everything and ends with the removal of roomsets
 * the answer lacks; the other positions send a request built from the kept answer. The merge goes
 * from organization to roomset to room, and its record writes are checked against stamps taken
 * before the request. A request that throws leaves the store, the kept answer and the position as
 * they were.
 */
#include "ulvi_common/api/syncer/sp/fleet/sp_oldapi_fleet.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "base/async/background.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/syncer/fleet_merge_rules.h"
#include "ulvi_common/api/syncer/sp/fleet/held_stamps.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/room_position_update_blocker.h"
#include "ulvi_common/domain/store/fleet/user_store_fleet_session.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {

using base::json::Json;
using namespace fleet_merge;

namespace {

constexpr std::string_view kFailure = "Error in sp_oldapi_fleet";

// Appends `id` to the key's list by writing back a changed copy; true when it was added. With [a,
// b] held, b returns false and writes nothing, while c writes [a, b, c].
bool addRef(RefMap& refs, const std::string& key, const std::string& id) {
  if (const auto* held = refs.get(key); held && listed(*held, id)) return false;
  auto list = refsOf(refs, key);
  list.push_back(id);
  refs.set(key, std::move(list));
  return true;
}

// The answer's roomset list: `data.roomsetList` when `data` is a map, else an empty list.
bool hasDataObject(const std::optional<Json>& body) {
  // An answer whose `data` is a map passes even when it has no roomset list in it: that is an
  // answer with nothing to merge, not an unreadable one.
  if (!body || !body->is_object()) return false;
  const auto data = body->find("data");
  return data != body->end() && data->is_object();
}

// Moves the list out of `body` instead of copying it. `data` itself stays a map, so hasDataObject
// still gives the right result when called afterwards. The result is never null, whatever the body
// holds.
std::shared_ptr<Json> roomsetListOf(std::optional<Json>& body) {
  auto out = std::make_shared<Json>(Json::array());
  if (!body || !body->is_object()) return out;
  const auto data = body->find("data");
  if (data == body->end() || !data->is_object()) return out;
  const auto list = data->find("roomsetList");
  if (list != data->end() && list->is_array()) *out = std::move(*list);
  return out;
}

// Used only for two admissions of the same id; MergeRoom takes an admission with another id whole,
// without coming here.
openapi::Admission mergeAdmission(const openapi::Admission& held, const openapi::Admission& incoming,
                                  const std::optional<std::string>& organizationLabel,
                                  const std::optional<std::string>& roomOid) {
  using A = openapi::Admission;
  A out = incoming;  // report: the incoming one
  // The fields listed fall back to the held value when the incoming admission leaves them out. A
  // field that is not listed is taken as it came, even when absent.
  keepHeld(out, &held, &A::id, &A::inDate, &A::outDate, &A::patientExternalID, &A::closeFollowUp, &A::version,
           &A::expectingHandled, &A::expectingHandledCaptureOid, &A::expectingHandledSinceDate, &A::stableState);
  // The comparison feeds the log alone. It reads the two inputs, because `out` already has the
  // merged state.
  const auto heldCode = held.stableState ? held.stableState->code : std::nullopt;
  const auto incomingCode = incoming.stableState ? incoming.stableState->code : std::nullopt;
  if (heldCode != incomingCode) {
    logger().debug("🔄 SP OpenAPI [" + organizationLabel.value_or("null") +
                   "] - StableState changed: " + codeText(held.stableState) + " → " + codeText(incoming.stableState) +
                   " (Room: " + roomOid.value_or("null") + ")");
  }
  // Three cases: the same alert on both sides is merged field by field; no incoming alert keeps
  // the held one; a different alert, or one where none was held, stays as it came in `out`, so the
  // handling of an earlier alert does not pass to a new one.
  if (incoming.alert && held.alert && sameAlert(*incoming.alert, *held.alert)) {
    using L = openapi::Alert;
    L alert = *incoming.alert;  // triggerContextImages: the incoming ones
    keepHeld(alert, &*held.alert, &L::version, &L::oid, &L::code, &L::alertType, &L::triggerImageOID, &L::createdAt,
             &L::captureOID, &L::moderation, &L::autoHandling, &L::handling, &L::handled);
    out.alert = std::move(alert);
  } else if (!incoming.alert) {
    out.alert = held.alert;
  }
  return out;
}

}  // namespace

// Decodes each element on its own, so one bad value costs one record and not the whole answer. The
// elements keep the list's order and number, each with either a record or an error text. A null or
// non-array list gives no elements. Nothing of the syncer is touched here, which lets the function
// run off the loop, and the list travels back in the result.
OldApiFleetAnswer decodeOldApiRoomsetList(std::shared_ptr<Json> list) {
  OldApiFleetAnswer out;
  if (list && list->is_array()) {
    out.elements.reserve(list->size());
    std::size_t index = 0;
    for (const auto& element : *list) {
      OldApiFleetAnswer::Element e;
      if (!element.is_object()) {
        e.error = "roomsetList[" + std::to_string(index) + "] is not a map";
      } else {
        // Read ahead of the decoding, which may throw, so that a broken record still carries the
        // oid that protects its roomset from the cleanup.
        if (const auto it = element.find("oid"); it != element.end() && it->is_string()) e.oid = it->get<std::string>();
        try {
          e.record = openapi::PutRoomsetCreateRequest::fromJsonWithTimeRangeRepair(element);
        } catch (const wire::ReadError& r) {
          // For the third element and a path of `label` the text starts with
          // "roomsetList[2].label: ". The text is also the key of the log-once map, so the same
          // bad value at another index is logged again.
          e.error = "roomsetList[" + std::to_string(index) + "]" + (r.path().empty() ? "" : "." + r.path()) + ": " +
                    r.problem();
        } catch (const std::exception& x) {
          e.error = "roomsetList[" + std::to_string(index) + "]: " + x.what();
        }
      }
      out.elements.push_back(std::move(e));
      ++index;
    }
  }
  out.list = std::move(list);
  return out;
}

std::shared_ptr<OldApiSPFleet> OldApiSPFleet::create(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                     SyncerEnvironment environment, FleetPollServices services) {
  // The first poll is armed here and not in the constructor, because a tick calls
  // shared_from_this, which needs a shared_ptr that already owns the object. An instance made any
  // other way has no timer running.
  auto syncer = std::make_shared<OldApiSPFleet>(std::move(api), std::move(tokenStore), std::move(environment),
                                                std::move(services));
  syncer->expectFirstAnswer();
  syncer->_shortPollingScheduler(kFirstPollDelay);
  return syncer;
}

std::shared_ptr<KarvoDataSyncer> makeOldApiSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore) {
  return OldApiSPFleet::create(std::move(api), std::move(tokenStore));
}

OldApiSPFleet::OldApiSPFleet(ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, SyncerEnvironment environment,
                             FleetPollServices services)
    : KarvoDataSyncer(std::move(api), true, false, std::move(tokenStore), std::move(environment)),
      services_(std::move(services)) {
  // The client is held as a variant. Another alternative or a null pointer ends the construction,
  // so the rest of the class uses _ulviOpenApi without a check.
  const auto* open = std::get_if<std::shared_ptr<ulvi_api::Swagger>>(&this->api().client);
  if (!open || !*open) throw std::invalid_argument("OldApiSPFleet needs the open API client");
  _ulviOpenApi = *open;
  if (!services_.currentApp) services_.currentApp = [] { return KarvoApp::currentApp(); };
  session_ = this->environment().session;
  setSp_maximum(kMaximum);
  logger().syncer("Short Polling started");
}

OldApiSPFleet::~OldApiSPFleet() = default;

// Builds the session from the user store at first use when the environment gave none, then keeps
// that one.
std::shared_ptr<FleetSessionInterface> OldApiSPFleet::session() {
  if (!session_) session_ = std::make_shared<UserStoreFleetSession>(userStore());
  return session_;
}

// A user login or a kiosk login is enough to poll. It is asked again after the request, since the
// login can end while the answer is on its way.
bool OldApiSPFleet::loggedIn() {
  const auto s = session();
  return s->isLoggedIn() || s->isKioskLoggedIn();
}

// Narrows the request to the current organization for an admin only. Other users, and an admin
// without a current organization, send no label.
std::optional<std::string> OldApiSPFleet::requestLabel() {
  if (!session()->isKarvoAdmin()) return std::nullopt;
  const auto current = targetFleetStore()->currentOrganization();
  if (!current) return std::nullopt;
  return current->organizationLabel();
}

// Replaces the pending tick with an early one. If a poll is running then, the early tick returns
// at the sp_loading check and the running poll arms the next.
void OldApiSPFleet::scopeChange() {
  logger().syncer("Organization switch");
  _shortPollingScheduler(kScopeChangeDelay);
}

void OldApiSPFleet::stopSyncStrategy() { _pollTimer.cancel(); }

// Keeps at most one tick pending by cancelling the old timer first. Once the syncer is disposed
// nothing is armed, which ends the chain of polls. The callback holds a bare `this`, so the timer
// must not outlive the syncer.
void OldApiSPFleet::_shortPollingScheduler(std::chrono::milliseconds ms) {
  _pollTimer.cancel();
  if (disposed()) return;
  _pollTimer = scheduler().after(ms, [this] { _shortPollingImpl(); });
}

// The task is detached, so nobody receives an exception from it; tick has to catch and log the
// failures of a poll itself.
void OldApiSPFleet::_shortPollingImpl() { tick().detach(); }

base::async::Task<void> OldApiSPFleet::tick() {
  // Holds the syncer alive across the await, because the detached coroutine goes on using its
  // members after it resumes.
  auto keep = shared_from_this();
  if (disposed()) co_return;
  try {
    // Without a login the tick only arms a retry. Each early way out must arm the timer, except
    // disposal and a poll already running, or polling would stop for good.
    if (!loggedIn()) {
      _shortPollingScheduler(kLoginRetry);
      co_return;
    }
  } catch (const std::exception& e) {
    logger().syncerError(kFailure, e);
    _shortPollingScheduler(kLoginRetry);
    co_return;
  }
  if (sp_loading()) co_return;  // the running poll arms the next tick
  setSp_loading(true);
  try {
    co_await getOrganizations();
  } catch (const std::exception& e) {
    // Logged and not passed on, so that the loading flag is cleared and the next tick armed after
    // a failure too.
    logger().syncerError(kFailure, e);
  }
  firstAnswerCame();
  setSp_loading(false);
  // Read again after each poll, so another edition's delay applies from the next tick. The delay
  // counts from the end of a poll: at 5000, polls that take 2 seconds start 7 seconds apart.
  setSp_delay(fleetPollDelay(services_.currentApp()));
  _shortPollingScheduler(std::chrono::milliseconds(sp_delay()));
}

base::async::Task<void> OldApiSPFleet::getOrganizations() {
  auto& clock = base::sys::Clock::current();
  const auto start = clock.now();
  if (!loggedIn()) {
    // An empty kept answer makes the next request a full one, so it does not build on what was
    // received under the earlier login.
    kept_ = std::make_shared<Json>(Json::array());
    co_return;
  }
  const bool full = sp_position() == 0;
  // Must come before the await. Stamps taken after it would already include the changes made
  // meanwhile, and the older answer would overwrite them.
  HeldStamps stampsAtRequest = HeldStamps::take(*targetFleetStore(), api().url);
  std::optional<OldApiFleetAnswer> answer = co_await _getOrganizations(full);
  // A failed request merges nothing and keeps the cycle where it was; the kept answer stays the version
  // vector of the next poll. Disposed while it was out (a restart of the syncers), the request was cancelled.
  if (!answer || disposed()) co_return;
  // The login ended while the request was out. Without elements the merge writes nothing, and the
  // cleanup's guards keep it from removing anything.
  if (!loggedIn()) answer->elements.clear();

  // One value for the whole answer, so the organizations and roomsets written from it carry the
  // same update code.
  const std::int64_t updateCode = epochMillis(clock.now());
  std::vector<std::string> answerOids;
  std::size_t records = 0;
  std::size_t present = 0;  // the care units the answer names, decoded or not
  // One batch for the whole answer: the views recompute once, not once per written record. A record another
  // writer changed while the request was out keeps what it holds (HeldStamps).
  stamps_ = &stampsAtRequest;
  // stamps_ points to a local of this coroutine, so it is cleared on each way out, exceptions
  // included. While it is null, HeldStamps::write writes without a check.
  struct Reset {
    HeldStamps*& slot;
    ~Reset() { slot = nullptr; }
  } reset{stamps_};
  base::rx::action("OldApiSPFleet.mergeAnswer", [&] {
    for (const auto& element : answer->elements) {
      if (!element.record) {
        // One unreadable value must not make the care unit (and its live alerts) vanish at the next full poll's
        // cleanup: its oid counts as answered and its held record stays, as the core poller does.
        if (element.oid) {
          answerOids.push_back(*element.oid);
          ++present;
        }
        // Logged once: the same bad value comes back with every poll.
        if (reportedBadRecords_.emplace(element.error, true).second) logger().syncerError(kFailure, element.error);
        continue;
      }
      ++present;
      ++records;
      answerOids.push_back(element.record->oid.value_or(std::string()));
      // Caught per record, so the records after a failing one are still merged. Its oid is already
      // noted, which keeps its roomset from being cleaned up.
      try {
        updateOrganization(*element.record, updateCode);
      } catch (const std::exception& e) {
        logger().syncerError(kFailure, e);
      }
    }
  });
  // The cleanup takes a roomset missing from the answer for a deleted one, so it runs only at the
  // position that asked for everything. It has to stand before the position moves on.
  if (sp_position() == 0) _guardedCleanup(answerOids, present);
  // Set when at least one element did not decode: 10 elements with 9 records set it, and the next
  // answer that decodes in full clears it. A record that decoded but failed to merge does not
  // count.
  setSp_dataFault(answer->elements.size() > records);

  // Reached only once an answer was taken in. If kMaximum were 4, the positions would run 0, 1, 2,
  // 3, 0, with one planned full poll in four.
  setSp_position((sp_position() + 1) % kMaximum);
  setSp_last(clock.now());
  setSp_lastDuration(std::chrono::duration_cast<SyncDuration>(clock.now() - start));
  auto fleet = targetFleetStore();
  if (!fleet->initialized()) fleet->setInitializationDone();
  logger().syncer("getOrganizations done");
  // The store counts as initialized after any answer taken in, even an empty one, while the syncer
  // itself waits for an answer with at least one decoded record.
  if (!isInitialized() && records > 0) markAsInitialized();
}

openapi::ShortPollRequest OldApiSPFleet::extractShortPollRequest(const Json& keptAnswer,
                                                                 std::optional<std::string> organizationLabel) {
  return openapi::ShortPollRequest::incremental(keptAnswer, std::move(organizationLabel));
}

// Nullopt means that the request threw. A response with an error status comes back as an answer
// without elements instead; it also becomes the kept answer, so the next poll asks for everything.
base::async::Task<std::optional<OldApiFleetAnswer>> OldApiSPFleet::_getOrganizations(bool full) {
  const auto label = requestLabel();
  // Starts as the full request, which is replaced only when the kept answer holds roomsets and a
  // request can be built from it.
  auto body = openapi::ShortPollRequest::full(label);
  if (!full) {
    if (kept_ && !kept_->empty()) {
      try {
        body = extractShortPollRequest(*kept_, label);
        logger().syncer("🔄 ShortPolling incrémental OpenAPI avec " + std::to_string(kept_->size()) + " roomsets");
      } catch (const std::exception& e) {
        // A kept answer that gives no version vector asks for everything.
        logger().syncerError(kFailure, e);
      }
    } else {
      logger().syncer("🔄 Pas de dernier résultat OpenAPI, forçant un full sync");
    }
  }
  std::shared_ptr<Json> list;
  try {
    auto sending = startRequest([&] { return _ulviOpenApi->shortPollingPost(std::move(body)); });
    auto response = co_await sending;
    if (response.isSuccessful()) {
      // Both counters change in one batch, so a view that shows the two does not see the new size
      // with the old count.
      base::rx::action("_KarvoDataSyncer.received", [&] {
        setReceived_total(received_total() + static_cast<std::int64_t>(response.bodyString.size()));
        setReceived_count(received_count() + 1);
      });
      list = roomsetListOf(response.body);
      // An answer without its data object (empty, not JSON) is as much a failed exchange as a time-out; the
      // client has recorded the request and its status, and a transport failure, itself.
      const bool readable = hasDataObject(response.body);
      if (!readable) logger().syncerError(kFailure, std::string("answer without its data object"));
      // The outcome speaks of the data object alone; elements that fail to decode later do not
      // change what was reported.
      reportFleetPoll(services_, api().url, readable ? PollExchange::decoded : PollExchange::undecodable,
                      readable ? std::string() : "answer without its data object");
      logger().syncer("sp openapi request done");
    } else {
      logger().syncer("sp request error");
      list = std::make_shared<Json>(Json::array());
    }
  } catch (const std::exception& e) {
    if (!disposed()) logger().syncerError(kFailure, e);  // disposed: cancelled, no failure of the server
    co_return std::nullopt;
  }
  // The records are read off the loop; the worker owns the list until it hands it back.
  auto decoding = base::async::runInBackground([list]() { return decodeOldApiRoomsetList(list); }, scheduler());
  list.reset();
  OldApiFleetAnswer answer = co_await decoding;
  // Set only once the decoding is through, so a failure in the worker leaves the former answer in
  // place for the next request.
  kept_ = answer.list;
  co_return answer;
}

// ---- merge ----

void OldApiSPFleet::updateOrganization(const openapi::PutRoomsetCreateRequest& record, std::int64_t updateCode) {
  // The checks run before the batch opens, so a refused record writes nothing, and mergeRoomset
  // can dereference organizationLabel without asking. A label with the deleted marker is passed
  // over without an error.
  if (!record.label) throw std::invalid_argument("the roomset has no label");
  if (record.label->starts_with(kDeletedMarker)) return;
  if (!record.organizationLabel) throw std::invalid_argument("the roomset has no organizationLabel");
  // One batch: the views recompute once per roomset, not once per written record.
  base::rx::action("OldApiSPFleet.updateOrganization", [&] { mergeRoomset(record, updateCode); });
}

// Finds or creates the organization by its label and the roomset by its oid, writes the same
// record to both under this source's key, then merges the rooms. An organization has one entry per
// source, so with several roomsets it holds the record written last.
void OldApiSPFleet::mergeRoomset(const openapi::PutRoomsetCreateRequest& record, std::int64_t updateCode) {
  const std::string& key = api().url;
  const std::string& orgLabel = *record.organizationLabel;
  auto fleet = targetFleetStore();

  std::shared_ptr<ObservableOrganization> organization;
  for (const auto& o : fleet->organizationList().peek())
    if (o && o->organizationLabel() == orgLabel) {
      organization = o;
      break;
    }
  if (!organization) {
    organization = std::make_shared<ObservableOrganization>();
    // The label is set before the organization joins the list, so whatever reacts to the list
    // finds it labelled.
    organization->setOrganizationLabel(orgLabel);
    auto list = fleet->organizationList().toVector();
    list.push_back(organization);
    fleet->setOrganizationList(std::move(list));
  }

  const std::string oid = record.oid.value_or("wtf");
  std::shared_ptr<ObservableRoomset> roomset;
  for (const auto& r : organization->dtoRoomsets().peek())
    if (r && r->oid() == oid) {
      roomset = r;
      break;
    }
  if (!roomset) {
    roomset = std::make_shared<ObservableRoomset>(fleet);
    roomset->setOid(oid);
    roomset->setOrganizationLabel(record.organizationLabel);
    organization->dtoRoomsets().push_back(roomset);
  }

  // The update code moves only together with the record: when the write is held back, the code
  // keeps its old value too.
  if (HeldStamps::write(stamps_, organization->SourceDTO_Organization(), "organization", orgLabel,
                        [&] { organization->SourceDTO_Organization().set(key, record); }))
    organization->ucode().set(key, updateCode);
  if (record.oid) {
    // Added even when the record's write was held back, because the cleanup learns from this list
    // which roomsets the source has named.
    if (addRef(organization->SourceDTO_RoomsetRefs(), key, *record.oid)) {
      logger().syncer("DEBUG: Added roomset " + *record.oid + " to " + key +
                      ", total refs: " + std::to_string(refsOf(organization->SourceDTO_RoomsetRefs(), key).size()));
    } else {
      logger().syncer("DEBUG: Roomset " + *record.oid + " already exists in " + key);
    }
    logger().syncer("DEBUG: SourceDTO_RoomsetRefs for " + key + ": " +
                    joined(refsOf(organization->SourceDTO_RoomsetRefs(), key)));
  }
  if (HeldStamps::write(stamps_, roomset->SourceDTO_Roomset(), "roomset", oid,
                        [&] { roomset->SourceDTO_Roomset().set(key, record); }))
    roomset->ucode().set(key, updateCode);

  // An absent list says nothing about the rooms, so they stay as they are.
  if (!record.roomList) return;
  // The pool by oid, built once per roomset, so each room does not walk the whole pool.
  std::unordered_map<std::string, std::shared_ptr<ObservableRoom>> pool;
  // If two rooms share an oid the first one wins, as emplace does not replace an entry.
  for (const auto& r : organization->allRooms().peek())
    if (r)
      if (const auto oid = r->oid()) pool.emplace(*oid, r);
  for (const auto& listed : *record.roomList) {
    try {
      // A copy, because the record is const and the ranges may be changed below. A room that comes
      // without settings is left alone here and so keeps its held ranges.
      openapi::Room room = listed;
      // Ranges the record leaves out read as none at all, so the held ranges do not survive the merge.
      if (room.sensor && room.sensor->settings && !room.sensor->settings->bedExitTimeRanges)
        room.sensor->settings->bedExitTimeRanges.emplace();
      mergeRoom(*organization, *roomset, room, pool);
    } catch (const std::exception& e) {
      logger().syncerError("Error updating room", e);
    }
  }
}

// A record without a position has nothing to block, so the blocker is asked only when one is
// present.
bool OldApiSPFleet::_shouldBlockPositionUpdate(const openapi::Room& record) {
  return record.dashboardPosition && RoomPositionUpdateBlocker::shouldBlockPositionUpdates();
}

// Merges a single room on the same path as a whole answer, building for it the pool that
// mergeRoomset builds once per roomset.
void OldApiSPFleet::updateRoom(ObservableOrganization& organization, ObservableRoomset& roomset,
                               const openapi::Room& incoming) {
  std::unordered_map<std::string, std::shared_ptr<ObservableRoom>> pool;
  for (const auto& r : organization.allRooms().peek())
    if (r)
      if (const auto oid = r->oid()) pool.emplace(*oid, r);
  mergeRoom(organization, roomset, incoming, pool);
}

// The room object lives in the organization's pool; the roomset and the organization refer to it
// by oid. `pool` must mirror allRooms: a room created here goes into both, so a later entry with
// the same oid finds it instead of making a second one.
void OldApiSPFleet::mergeRoom(ObservableOrganization& organization, ObservableRoomset& roomset,
                              const openapi::Room& incoming,
                              std::unordered_map<std::string, std::shared_ptr<ObservableRoom>>& pool) {
  if (!incoming.oid) throw std::invalid_argument("the room has no oid");
  const std::string& key = api().url;
  const std::string& oid = *incoming.oid;
  std::shared_ptr<ObservableRoom> room;
  if (auto it = pool.find(oid); it != pool.end()) room = it->second;
  if (!room) {
    room = std::make_shared<ObservableRoom>(targetFleetStore());
    room->setOid(oid);
    organization.allRooms().push_back(room);
    pool.emplace(oid, room);
  }

  const openapi::Room* record = &incoming;
  // Declared outside the block because `record` may point to it until the write. The room is
  // copied only when its position has to be dropped.
  openapi::Room withoutPosition;
  if (_shouldBlockPositionUpdate(incoming)) {
    logger().debug("🚫 REORDERING SP BLOCKED: Room \"" + incoming.label.value_or("null") + "\" (" + oid +
                   ") position update ignored (recent reordering)");
    withoutPosition = incoming;
    // With the position absent MergeRoom keeps the held one; a room this source does not hold yet
    // is stored without a position.
    withoutPosition.dashboardPosition.reset();
    record = &withoutPosition;
  }

  HeldStamps::write(stamps_, room->SourceDTO_Rooms(), "room", oid, [&] {
    // Only this source's own entry is merged with; what other sources hold of the room is not
    // read. If the entry is of another record type, get_if gives null and MergeRoom has no held
    // room to fall back on.
    if (const auto* held = room->SourceDTO_Rooms().get(key)) {
      try {
        room->SourceDTO_Rooms().set(
            key, MergeRoom(std::get_if<openapi::Room>(held), *record, organization.organizationLabel()));
      } catch (const std::exception& e) {
        logger().syncerError(kFailure, e);
      }
    } else {
      room->SourceDTO_Rooms().set(key, *record);
    }
  });
  // Both references are added even when the write was held back or the merge failed, since the
  // answer did list the room.
  addRef(roomset.SourceDTO_RoomRefs(), key, oid);
  addRef(organization.SourceDTO_RoomRefs(), key, oid);
}

// Builds a new room and changes neither input. It starts from the incoming room and falls back to
// the held one part by part: a part that is absent keeps the held one whole, a part present on
// both sides is merged field by field. A held label A and an incoming room with no label give
// label A.
openapi::Room OldApiSPFleet::MergeRoom(const openapi::Room* held, const openapi::Room& incoming,
                                       const std::optional<std::string>& organizationLabel) {
  using R = openapi::Room;
  R out = incoming;  // authorizedUserOIDList: the incoming list (absent reads as empty)
  // The field lists here and below decide what survives an answer that leaves it out. A new field
  // missing from its list is cleared by such an answer.
  keepHeld(out, held, &R::oid, &R::version, &R::dashboardPosition, &R::label, &R::externalID, &R::lastPreviewImage,
           &R::spokenTextOverride);

  // Null both for no held room and for a held room without a sensor, so in either case the
  // incoming sensor stands as it came.
  const auto* heldSensor = held ? inner(held->sensor) : nullptr;
  if (incoming.sensor && heldSensor) {
    using S = openapi::RoomSensor;
    S sensor = *incoming.sensor;
    keepHeld(sensor, heldSensor, &S::status, &S::userOID, &S::recordingCaptureOID, &S::lastPolledAt, &S::isOnline,
             &S::isOnlineLastChangeAt, &S::lastError);
    using T = openapi::RoomSensorSettings;
    // Absent settings start as an empty value that the held ones then fill. Without this, a sensor
    // sent without settings would wipe them.
    T settings = incoming.sensor->settings.value_or(T{});
    keepHeld(settings, inner(heldSensor->settings), &T::enabled, &T::enableBedExitDetection,
             &T::enableBedExitDetectionType, &T::enableFollowUp, &T::bedExitTimeRanges, &T::environmentType,
             &T::continuousRecording, &T::horizontalMirror, &T::mobile4GMode, &T::mobile4GAPN);
    sensor.settings = std::move(settings);
    out.sensor = std::move(sensor);
  } else if (!incoming.sensor && heldSensor) {
    out.sensor = *heldSensor;
  }

  // Follows the same pattern as the sensor above, without a nested settings part.
  const auto* heldHardware = held ? inner(held->userSensor) : nullptr;
  if (incoming.userSensor && heldHardware) {
    using U = openapi::Sensor;
    U hardware = *incoming.userSensor;
    keepHeld(hardware, heldHardware, &U::duid, &U::macAddress, &U::algoVersion, &U::algoTracking, &U::hardware, &U::ip,
             &U::ipWan, &U::macAddressWan, &U::serialNumber, &U::kernelVersion, &U::publicIp, &U::defaultRoutingDevice,
             &U::wanSsid, &U::wanSignal, &U::wanSecurity, &U::wanChannel, &U::wanFreq, &U::wanRate, &U::mobile4GIp,
             &U::mobile4GIpTamsel, &U::mobile4GStatus, &U::mobile4GICCID, &U::mobile4GIMSI, &U::mobile4GModemData,
             &U::mobile4GSimData, &U::mobile4GBearerData, &U::responseTimeLan, &U::responseTimeWlan, &U::responseTime4g,
             &U::ulvicore);
    out.userSensor = std::move(hardware);
  } else if (!incoming.userSensor && heldHardware) {
    out.userSensor = *heldHardware;
  }

  // Only the first admission of each list counts, and the result has at most one. With a held,
  // incoming [a, b] gives a merged with the held a, incoming [c] gives c as it came, and an empty
  // list keeps a. A missing id on either side counts as different.
  const bool incomingHas = !incoming.admissionList.empty();
  const bool heldHas = held && !held->admissionList.empty();
  if (incomingHas && heldHas) {
    const auto& h = held->admissionList.front();
    const auto& n = incoming.admissionList.front();
    if (n.id && h.id && *n.id == *h.id) {
      out.admissionList = std::vector<openapi::Admission>{
          mergeAdmission(h, n, organizationLabel, incoming.oid ? incoming.oid : held->oid)};
    } else {
      out.admissionList = std::vector<openapi::Admission>{n};
    }
  } else if (incomingHas) {
    out.admissionList = std::vector<openapi::Admission>{incoming.admissionList.front()};
  } else if (heldHas) {
    out.admissionList = std::vector<openapi::Admission>{held->admissionList.front()};
  }
  return out;
}

// ---- deleted roomsets ----

void OldApiSPFleet::_guardedCleanup(const std::vector<std::string>& answerOids, std::size_t answerCount) {
  // Looks at the current organization alone; without one nothing is removed.
  try {
    const auto current = targetFleetStore()->currentOrganization();
    if (!current) return;
    // A truncated answer must not remove care units (and their live alerts) from the kiosk.
    const auto known = refsOf(current->SourceDTO_RoomsetRefs(), api().url);
    // If the ratio were 0.5 with 10 roomsets known, 4 in the answer would skip the cleanup and 5
    // would let it run. Elements that named an oid but did not decode count as present, so bad
    // values alone do not trip the guard.
    if (!known.empty() && static_cast<double>(answerCount) < kCleanupGuardRatio * static_cast<double>(known.size())) {
      logger().syncer("⚠️ PROTECTION OpenAPI: Réponse API suspecte (" + std::to_string(answerCount) + "/" +
                      std::to_string(known.size()) + " roomsets) - skip cleanup pour éviter la purge");
      return;
    }
    _cleanupDeletedRoomsets(answerOids);
  } catch (const std::exception& e) {
    logger().syncerError("Error in _cleanupDeletedRoomsets", e);
  }
}

// Expects the oids of a full answer, after its merge. Removes the roomsets that this source's
// reference list names and the answer does not.
void OldApiSPFleet::_cleanupDeletedRoomsets(const std::vector<std::string>& answerOids) {
  try {
    const std::string& key = api().url;
    const auto current = targetFleetStore()->currentOrganization();
    if (!current) return;
    auto known = refsOf(current->SourceDTO_RoomsetRefs(), key);
    // Without this check each known roomset would become a candidate.
    if (answerOids.empty()) {
      logger().syncer(
          "⚠️ PROTECTION OpenAPI: Réponse API vide - skip cleanup pour éviter les conflits avec UlviCore");
      return;
    }
    std::vector<std::string> candidates;
    // With a, b and c known and a, c and x in the answer, b is the only candidate; x, of another
    // organization, plays no part.
    for (const auto& id : known)
      if (std::find(answerOids.begin(), answerOids.end(), id) == answerOids.end()) candidates.push_back(id);
    std::size_t removed = 0;
    for (const auto& id : candidates) {
      // The reference list is not proof enough: the roomset must also hold an entry under this
      // source's key. If not, both the roomset and its reference stay.
      bool ours = false;
      for (const auto& r : current->dtoRoomsets().peek())
        if (r && r->oid() == id && r->SourceDTO_Roomset().get(key)) ours = true;
      if (!ours) {
        logger().syncer("⚠️ PROTECTION OpenAPI: Roomset " + id + " n'appartient pas à cette source - skip cleanup");
        continue;
      }
      // Takes out the roomset object itself, not just this source's entry in it.
      current->dtoRoomsets().removeWhere([&](const auto& r) { return r && r->oid() == id; });
      known.erase(std::remove(known.begin(), known.end(), id), known.end());
      // Written back inside the loop, so if a later removal throws, the list already matches the
      // roomsets removed so far.
      current->SourceDTO_RoomsetRefs().set(key, known);
      ++removed;
      logger().syncer("🧹 CLEANUP OpenAPI: Removed deleted roomset " + id + " from cache (not in API response)");
    }
    if (candidates.empty()) {
      logger().syncer("✅ CLEANUP OpenAPI: Aucun roomset à supprimer - synchronisation OK");
    } else {
      logger().syncer("🧹 CLEANUP OpenAPI: Removed " + std::to_string(removed) + " deleted roomsets from cache");
    }
  } catch (const std::exception& e) {
    logger().syncerError("Error in _cleanupDeletedRoomsets", e);
  }
}

}  // namespace ulvi::syncer
