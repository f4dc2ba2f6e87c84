/*
 * Holds an organization's event stream of the open API and writes what it carries into the fleet
 * and user stores. A timer starts connectRun, which checks login, organization label and
 * reachability, fetches a stream token, opens the stream and waits for its end, then loops at once
 * or arms the timer again. Meanwhile ProcessMessage routes each message by its type to the user,
 * roomset and room handlers. Records are kept per source, keyed by api().url, and a room is merged
 * field by field with the one held for that key. scopeChange and logout act on a running
 * connection by closing client_.
 */
#include "ulvi_common/api/syncer/sse/sse_oldapi.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

#include "base/async/errors.h"
#include "base/net/url.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/syncer/fleet_merge_rules.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/api/syncer/sse/sse.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/get_sse_url.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/rest/request.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;
using syncer::SSEStatus;
using syncer::fleet_merge::codeText;
using syncer::fleet_merge::keepHeld;
using syncer::fleet_merge::sameAlert;

namespace {

// A member that is absent, null or of another JSON type gives nullopt instead of an exception: an
// oid sent as the number 5 counts as missing.
std::optional<std::string> textMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool flag(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::string positionText(const std::optional<std::int64_t>& position) {
  return position ? std::to_string(*position) : "null";
}

// Combines two records of a resident's stay. The ids decide first: with stored id A and incoming
// id B the incoming record is returned untouched; with A and A, or when either side has no id, the
// members are merged.
openapi::Admission mergeAdmission(const openapi::Admission& stored, const openapi::Admission& incoming,
                                  const std::optional<std::string>& organizationLabel,
                                  const std::optional<std::string>& roomOid) {
  using A = openapi::Admission;
  A out = incoming;  // report: always the incoming list
  // Another stay is taken as it came: it must not inherit the previous resident's data.
  if (stored.id && incoming.id && *stored.id != *incoming.id) return out;
  // Only the members named here can come from the stored stay; one that is left off the list is
  // whatever the incoming message says, even nothing. A field added to Admission has to be added
  // here if partial messages should not wipe it.
  keepHeld(out, &stored, &A::id, &A::inDate, &A::outDate, &A::patientExternalID, &A::closeFollowUp, &A::version,
           &A::expectingHandled, &A::expectingHandledCaptureOid, &A::expectingHandledSinceDate, &A::stableState);
  const auto storedCode = stored.stableState ? stored.stableState->code : std::nullopt;
  const auto incomingCode = incoming.stableState ? incoming.stableState->code : std::nullopt;
  if (storedCode != incomingCode) {
    Logger::instance().debug("🔄 SSE OpenAPI [" + organizationLabel.value_or("null") +
                             "] - StableState changed: " + codeText(stored.stableState) + " → " +
                             codeText(incoming.stableState) + " (Room: " + roomOid.value_or("null") + ")");
  }
  // Three cases: the same alert on both sides is merged, no incoming alert leaves the stored one,
  // and a different alert replaces it. Within one stay a message without an alert therefore does
  // not clear the alert.
  if (incoming.alert && stored.alert && sameAlert(*incoming.alert, *stored.alert)) {
    using L = openapi::Alert;
    L alert = *incoming.alert;
    keepHeld(alert, &*stored.alert, &L::version, &L::oid, &L::code, &L::alertType, &L::triggerImageOID, &L::createdAt,
             &L::captureOID, &L::moderation, &L::autoHandling, &L::handling, &L::handled);
    out.alert = std::move(alert);
  } else if (!incoming.alert) {
    out.alert = stored.alert;
  }
  // A new alert is taken as it came: it must not inherit the handled state of the one before.
  return out;
}

void addRef(RefMap& refs, const std::string& key, const std::string& oid) {
  // Works on a copy and writes it back with set, and only if something is new: a list of a and b
  // stays unwritten for b and becomes a, b, c for c.
  auto list = refsOf(refs, key);
  if (listed(list, oid)) return;
  list.push_back(oid);
  refs.set(key, std::move(list));
}

// Each element of a list in order, or the value itself when it is an object; false for anything else.
template <class F>
bool forEachObject(const Json& data, F&& handle) {
  // Elements are passed on unchecked, so each handler must cope with one that is not an object. An
  // empty array counts as handled and gives true. An exception from handle ends the loop, and the
  // elements after it are not reached.
  if (data.is_array()) {
    for (const auto& element : data) handle(element);
    return true;
  }
  if (data.is_object()) {
    handle(data);
    return true;
  }
  return false;
}

}  // namespace

OldApiSSE::OldApiSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, syncer::SyncerEnvironment env,
                     EventStreamServices services)
    : KarvoDataSyncer(api, false, true, std::move(tokenStore), std::move(env)), services_(std::move(services)) {
  Logger::instance().syncer("SSE started");
  // Throws when the variant holds another client or an empty pointer, so the rest of the class can
  // use openApi_ without a null check.
  if (const auto* open = std::get_if<std::shared_ptr<ulvi_api::Swagger>>(&api.client); open && *open) {
    openApi_ = *open;
  } else {
    throw std::invalid_argument("OldApiSSE needs the open API client");
  }
  fillStreamDefaults(services_);
  if (!services_.updates.fleet) services_.updates.fleet = [this] { return targetFleetStore(); };
  if (!services_.updates.users) {
    services_.updates.users = [] { return di::ServiceLocator::current().get<syncer::StreamUserListInterface>(); };
  }
}

OldApiSSE::~OldApiSSE() {
  // A running Sse keeps itself alive through the shared_ptr that its run() takes, so dropping
  // client_ would not end the connection; close() does.
  subscription_.cancel();
  if (client_) client_->close();
}

std::shared_ptr<OldApiSSE> OldApiSSE::create(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                             syncer::SyncerEnvironment env, EventStreamServices services) {
  std::shared_ptr<OldApiSSE> self(
      new OldApiSSE(std::move(api), std::move(tokenStore), std::move(env), std::move(services)));
  // Has to follow the construction: inside the constructor weak_from_this is still empty, and the
  // timer would find nobody to connect.
  self->_shortPollingScheduler(kFirstConnectDelay);
  return self;
}

std::shared_ptr<syncer::KarvoDataSyncer> makeOldApiSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore) {
  return OldApiSSE::create(std::move(api), std::move(tokenStore));
}

void OldApiSSE::_shortPollingScheduler(std::chrono::milliseconds delay) {
  // Any new schedule replaces the wait for a reachable server. A caller that wants both the timer
  // and gateWake_ must therefore set gateWake_ after this call, as connectRun does.
  gateWake_.cancel();
  timer_ = scheduler().after(delay, [weak = weak_from_this()] {
    if (auto self = weak.lock()) static_cast<OldApiSSE&>(*self).connect().detach();
  });
}

std::shared_ptr<ObservableOrganization> OldApiSSE::currentOrganization() {
  try {
    auto fleet = services_.updates.fleet();
    return fleet ? fleet->currentOrganization() : nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::optional<std::string> OldApiSSE::sessionOrganizationLabel() const {
  if (environment().session) return environment().session->userOrgLabel();
  try {
    auto store = const_cast<OldApiSSE*>(this)->userStore();
    return store ? store->userOrgLabel() : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::async::Task<void> OldApiSSE::connect() {
  return connectRun(std::static_pointer_cast<OldApiSSE>(shared_from_this()));
}

base::async::Task<void> OldApiSSE::connectRun(std::shared_ptr<OldApiSSE> self) {
  // No suspension lies between this test and running_ being set, so two connect() calls in a row
  // cannot both get through.
  if (self->disposed() || self->running_) co_return;
  if (self->client_ && self->client_->readyState() != 2) co_return;
  // Clears running_ on every way out, the early co_returns and exceptions included. Without it,
  // one forgotten path would turn away all later connect() calls.
  struct Running {
    OldApiSSE& s;
    explicit Running(OldApiSSE& syncer) : s(syncer) { s.running_ = true; }
    ~Running() { s.running_ = false; }
  } running(*self);

  const std::string& url = self->api().url;
  // Each pass is one full connection. The organization and the tokens are read afresh, so a change
  // made while a stream was open takes effect in the next pass. When the stream is disabled, the
  // loop ends without arming a timer.
  while (self->sse_enabled() && !self->disposed()) {
    const auto& tokens = self->tokenStore();
    if (!tokens || (!tokens->getUserJWT(url) && !tokens->getKioskJWT(url))) {
      self->_shortPollingScheduler(kRetryDelay);
      co_return;
    }
    // The text "null" stands for no label. The fleet's organization is asked first, and the
    // session's label counts only when there is no such organization.
    std::string label = "null";
    if (auto organization = self->currentOrganization()) {
      label = organization->organizationLabel();
    } else if (auto fromSession = self->sessionOrganizationLabel()) {
      label = *fromSession;
    }
    if (label == "null") {
      Logger::instance().syncer("No organization label found");
      self->_shortPollingScheduler(kRetryDelay);
      co_return;
    }
    if (label == "karvo") {
      Logger::instance().syncer(
          "🏢 Organisation admin détectée (karvo) - pas de connexion SSE utilisateurs [tag: OldApiSSE]");
      self->_shortPollingScheduler(kRetryDelay);
      co_return;
    }
    const std::string& baseUrl = self->openApi_->client()->baseUrl();
    if (!baseUrl.empty()) {
      auto decision = self->services_.shouldAttemptConnection(baseUrl);
      if (!decision.shouldAttempt) {
        const auto delay = gateWait(decision, std::chrono::milliseconds(5000), self->services_.gateWaitCap());
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(delay.count()) / 1000.0);
        Logger::instance().syncer("⏸️ SSE connection delayed: " + decision.reason + " - waiting " + seconds +
                                  "s [tag: OldApiSSE]");
        // The timer first, the wake-up second: _shortPollingScheduler cancels gateWake_, so the
        // other order would drop the wake-up at once. Whichever comes first starts the connection;
        // the wake-up does so by scheduling a timer of 0 ms.
        self->_shortPollingScheduler(delay);
        self->gateWake_ = whenReachable(self->services_, baseUrl, [weak = self->weak_from_this()] {
          auto s = std::static_pointer_cast<OldApiSSE>(weak.lock());
          if (!s || s->disposed() || s->stopping_) return;
          Logger::instance().syncer("Server reachable again, connecting now [tag: OldApiSSE]");
          s->_shortPollingScheduler(std::chrono::milliseconds(0));
        });
        co_return;
      }
    }

    // A pass sets either retry, which arms the timer, or again, which loops. Both live outside the
    // try block because the decision is carried out after it, and a caught exception always gives
    // a retry.
    std::optional<std::chrono::milliseconds> retry;
    bool again = false;
    std::exception_ptr failure;
    try {
      Logger::instance().syncer("Getting SSE token");
      auto response =
          co_await self->openApi_->shortPollingSpsseurlPost(openapi::GetSSEUrlRequest::forOrganization(label));
      const int status = response.statusCode();
      if (!response.isSuccessful()) {
        Logger::instance().syncer("Failed to get SSE token - Status: " + std::to_string(status));
        if (status == 401) {
          Logger::instance().syncer("Authentication failed (401) - user may need to re-login");
          self->setSse_status(SSEStatus::Error);
          retry = kUnauthorizedDelay;
        } else {
          retry = kRefusedDelay;
        }
      } else if (!response.body || !response.body->url || response.body->url->empty()) {
        Logger::instance().syncer("SSE token is null or empty");
        self->setSse_status(SSEStatus::Error);
        retry = kRefusedDelay;
      } else {
        Logger::instance().syncer("SSE token received, connecting to the stream");
        self->setSse_status(SSEStatus::Connecting);
        if (auto previous = std::exchange(self->client_, nullptr)) {
          try {
            previous->close();
          } catch (const std::exception& e) {
            Logger::instance().syncerError("Fermeture de la connexion SSE précédente", e.what());
          }
        }
        self->subscription_.cancel();
        if (self->disposed() || self->stopping_) co_return;
        // The field called url holds the token, which becomes one path segment. Encoding keeps a
        // slash in it from splitting the path: a/b goes out as a%2Fb.
        const std::string streamUrl =
            rest::joinBaseUrl(baseUrl, "/short-polling/spsse/" + base::net::encodePathSegment(*response.body->url));
        std::weak_ptr<OldApiSSE> weakSelf = self;
        auto client = Sse::connect(self, streamUrl, [weakSelf] {
          auto s = weakSelf.lock();
          // exchange returns the old value: the first time a stream opens it gives false and the
          // callback ends; from the second opening on it gives true and a full poll is requested.
          if (!s || !std::exchange(s->openedBefore_, true)) return;
          // What happened while the stream was away is not replayed: the pollers fetch it.
          Logger::instance().syncer("Stream open again, asking for a full poll [tag: OldApiSSE]");
          s->services_.streamReconnected(s->api().url);
        });
        // Stored before the wait below, so that scopeChange and logout can close this connection
        // from outside. The local client keeps the object alive even after logout has reset
        // client_, since summary() is still read from it.
        self->client_ = client;
        std::weak_ptr<OldApiSSE> weak = self;
        self->subscription_ = client->stream().listen(
            [weak](const std::string& data) {
              if (auto s = weak.lock()) s->ProcessMessage(data);
            },
            [](std::exception_ptr error) {
              Logger::instance().syncerError("SSE oldapi stream error", base::async::describeError(error));
            });
        // The run stays suspended here for as long as the stream lives, with running_ set. A
        // connection that ended on an error throws at this point, goes to the catch and waits
        // kRetryDelay, without a look at the summary.
        co_await client->done();
        Logger::instance().syncer("Disconnected from SSE");
        const auto summary = client->summary();
        // At once only after a stream that held or spoke; one that drops at once waits like a failure.
        if (summary.streamedFor >= kHealthyStream || summary.receivedEvent()) {
          again = true;
        } else {
          retry = kRetryDelay;
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      Logger::instance().syncerError("Error getting SSE token", base::async::describeError(failure));
      retry = kRetryDelay;
    }
    // A logout ends the run: the stream it closed is not reopened.
    if (self->disposed() || self->stopping_) co_return;
    // The timer fires after this run has returned and cleared running_; called directly, connect()
    // would be turned away at its first line.
    if (retry) self->_shortPollingScheduler(*retry);
    if (!again) co_return;
  }
}

void OldApiSSE::scopeChange() {
  Logger::instance().syncer("Organization switch");
  // Closing lets a waiting connectRun go on, and its next pass reads the new label. The timer
  // covers the case in which no run was under way; if one has already connected by then, connect()
  // returns early.
  if (client_) client_->close();
  _shortPollingScheduler(kFirstConnectDelay);
}

void OldApiSSE::logout() {
  stopping_ = true;
  if (client_) client_->close();
  timer_.cancel();
  gateWake_.cancel();
  subscription_.cancel();
  client_.reset();
  stopping_ = false;
}

void OldApiSSE::dispose() {
  logout();
  KarvoDataSyncer::dispose();
}

// ---------------------------------------------------------------------------------------------------------
// messages

void OldApiSSE::ProcessMessage(const std::string& raw) {
  try {
    const Json message = base::json::parseJsonLenient(raw);
    if (!message.is_object()) throw std::invalid_argument("message is not a JSON object");
    const auto type = textMember(message, "type");
    Logger::instance().syncer("SSE message received - type: " + type.value_or("null"));
    // A message without data passes null on. The list handlers then log an unknown data type and
    // ProcessAll returns, so none of them needs a check for absence.
    const Json data = message.contains("data") ? message["data"] : Json(nullptr);
    if (type == "all" || type == "organization") {
      ProcessAll(data);
    } else if (type == "roomset" || type == "roomsets") {
      ProcessRoomsets(data);
    } else if (type == "room" || type == "rooms") {
      ProcessRooms(data);
    } else if (type == "alert" || type == "moderation" || type == "handling") {
      ProcessAlert(data);
    } else if (type == "idle") {
      Logger::instance().syncer("SSE - OPENAPI - Idle");
    } else if (type == "user") {
      ProcessUsers(data);
    } else {
      Logger::instance().syncer("Missed type: " + type.value_or("null"));
    }
  } catch (const std::exception& e) {
    Logger::instance().syncerError("Error processing message", e.what());
  }
}

void OldApiSSE::ProcessAll(const Json& data) {
  try {
    if (!data.is_object()) return;
    // Each part may be absent. Roomsets go before rooms, so that when ProcessRoom asks a room for
    // its roomset, those of the same message are already stored.
    if (data.contains("users")) ProcessUsers(data["users"]);
    if (data.contains("roomsetList")) ProcessRoomsets(data["roomsetList"]);
    if (data.contains("rooms")) ProcessRooms(data["rooms"]);
  } catch (const std::exception& e) {
    Logger::instance().syncerError("Error processing all data", e.what());
  }
}

void OldApiSSE::ProcessAlert(const Json& data) {
  Logger::instance().syncer("SSE - OPENAPI - ProcessAlert");
  // Alerts come to the stores through alert polling; the stream's copy is not applied.
  (void)data;
}

// ---- users ----

void OldApiSSE::ProcessUsers(const Json& data) {
  Logger::instance().syncer("SSE - OPENAPI - ProcessUsers");
  try {
    if (!forEachObject(data, [&](const Json& user) { ProcessUser(user); }))
      Logger::instance().syncer("SSE - OPENAPI - ProcessUsers - unknown data type");
  } catch (const std::exception& e) {
    Logger::instance().syncerError("SSE - OPENAPI - ProcessUsers error", e.what());
  }
}

void OldApiSSE::ProcessUser(const Json& data) {
  auto& log = Logger::instance();
  if (!data.is_object()) {
    log.syncer("SSE - OPENAPI - ProcessUser - invalid data format");
    return;
  }
  const auto oid = textMember(data, "oid");
  if (!oid) {
    log.syncer("SSE - OPENAPI - ProcessUser - missing oid");
    return;
  }
  const auto organizationLabel = textMember(data, "organizationLabel");
  if (!organizationLabel) {
    log.syncer("SSE - OPENAPI - ProcessUser - missing organizationLabel");
    return;
  }
  // Tested before the filters below, so a deleted user is removed even if it is a notification
  // user or belongs to another organization.
  if (flag(data, "deleted")) {
    log.syncer("SSE - OPENAPI - ProcessUser - user is deleted, removing from store");
    _removeUserFromStore(*oid);
    return;
  }
  if (flag(data, "isNotificationUser")) {
    log.syncer("SSE - OPENAPI - ProcessUser - skipping notification user with oid: " + *oid);
    return;
  }
  // The integer test comes first: a role sent as the text "7" does not match, and the user is let
  // through.
  if (const auto role = data.find("role"); role != data.end() && role->is_number_integer() && *role == 7) {
    log.syncer("SSE - OPENAPI - ProcessUser - skipping sensor user with oid: " + *oid);
    return;
  }
  const auto current = currentOrganization();
  if (!current || current->organizationLabel() != *organizationLabel) {
    log.syncer("SSE - OPENAPI - ProcessUser - user " + *oid + " not accessible to current organization");
    return;
  }
  if (current->orgIsMigrated()) {
    log.syncer("SSE - OPENAPI - ProcessUser - skipping user " + *oid +
               " because organization is migrated (should use UlviCore)");
    return;
  }
  try {
    auto& users = services_.updates.users()->users();
    std::shared_ptr<ObservableUlviUser> user;
    for (const auto& candidate : users.peek()) {
      if (candidate && (candidate->computedOid() == oid || candidate->computedId() == oid)) {
        user = candidate;
        break;
      }
    }
    if (!user) {
      user = std::make_shared<ObservableUlviUser>();
      user->setOid(*oid);
      user->setId(*oid);
      users.push_back(user);
      log.syncer("SSE - OPENAPI - ProcessUser - created new user with oid: " + *oid);
    }
    user->updateSourceDTOUser(api().url, data);
    // The version comes from optLock when it is an integer: 9 gives 9. An optLock that is present
    // but null or text gives 0. Without optLock the user's version goes up by one, 4 to 5, or
    // starts at 1 when it had none.
    std::int64_t version = 0;
    if (const auto optLock = data.find("optLock"); optLock != data.end()) {
      version = optLock->is_number_integer() ? optLock->get<std::int64_t>() : 0;
      log.syncer("SSE - OPENAPI - ProcessUser - set version from optLock: " + std::to_string(version) +
                 " for user: " + *oid);
    } else {
      version = user->version() ? *user->version() + 1 : 1;
      log.syncer("SSE - OPENAPI - ProcessUser - incremented version: " + std::to_string(version) +
                 " for user: " + *oid);
    }
    user->setVersion(version);
    log.syncer("SSE - OPENAPI - ProcessUser - updated user with oid: " + *oid +
               ", version: " + std::to_string(version));
  } catch (const std::exception& e) {
    log.syncerError("SSE - OPENAPI - ProcessUser - error processing data", e.what());
  }
}

void OldApiSSE::_removeUserFromStore(const std::string& oid) {
  auto& users = services_.updates.users()->users();
  for (std::size_t i = 0; i < users.peek().size(); ++i) {
    const auto& user = users.peek()[i];
    if (user && (user->computedOid() == oid || user->computedId() == oid)) {
      // Only the first match is removed. The return must follow without another use of user,
      // because it refers to an element of the list that has just changed.
      users.removeAt(i);
      Logger::instance().syncer("SSE - OPENAPI - ProcessUser - removed user with oid: " + oid + " from store");
      return;
    }
  }
}

// ---- roomsets ----

void OldApiSSE::ProcessRoomsets(const Json& data) {
  const auto current = currentOrganization();
  Logger::instance().syncer("SSE - OPENAPI - ProcessRoomsets in org " +
                            (current ? current->organizationLabel() : std::string("null")));
  // Also the guard for ProcessRoomset, which uses the fleet without a null check:
  // currentOrganization() gives null when there is no fleet.
  if (!current) {
    Logger::instance().syncer("SSE - OPENAPI - ProcessRoomsets - currentOrganization is null");
    return;
  }
  try {
    if (!forEachObject(data, [&](const Json& roomset) { ProcessRoomset(roomset); }))
      Logger::instance().syncer("SSE - OPENAPI - ProcessRoomsets - unknown data type");
  } catch (const std::exception& e) {
    Logger::instance().syncerError("Error processing roomsets", e.what());
  }
}

void OldApiSSE::ProcessRoomset(const Json& data) {
  // at and get throw when the label is missing or not a string; ProcessRoomsets catches that, and
  // the rest of its list is not handled.
  const auto label = data.at("label").get<std::string>();
  if (label.starts_with("%$%DELETED")) return;
  const auto oid = textMember(data, "oid");
  const auto organizationLabel = textMember(data, "organizationLabel");
  const std::string& key = api().url;
  const auto fleet = services_.updates.fleet();
  const auto current = fleet->currentOrganization();

  auto findIn = [&](const ObservableOrganization& organization) -> std::shared_ptr<ObservableRoomset> {
    for (const auto& roomset : organization.dtoRoomsets())
      if (roomset && oid && roomset->oid() == *oid) return roomset;
    return nullptr;
  };
  std::shared_ptr<ObservableRoomset> roomset;
  // The search covers the current organization first, then the first one in the list with the same
  // label. A match in the list wins over one from the current organization.
  if (current && organizationLabel == current->organizationLabel()) roomset = findIn(*current);
  std::shared_ptr<ObservableOrganization> named;
  for (const auto& organization : fleet->organizationList()) {
    if (organization && organizationLabel == organization->organizationLabel()) {
      named = organization;
      break;
    }
  }
  if (named) {
    if (auto found = findIn(*named)) roomset = found;
  }
  if (!roomset) {
    // Without a label neither search above can succeed, so every such record that gets here ends
    // in this exception and nothing is stored.
    if (!organizationLabel) throw std::invalid_argument("the roomset has no organizationLabel");
    roomset = std::make_shared<ObservableRoomset>(fleet);
    roomset->setOid(oid.value_or("wtf"));
    roomset->setOrganizationLabel(*organizationLabel);
    if (current) {
      current->dtoRoomsets().push_back(roomset);
    } else {
      Logger::instance().syncer("⚠️  Cannot add roomset: currentOrganization is null");
    }
  }
  Json record = data;
  fixRoomSensorSettingsTimeRanges(record);
  // Unlike a room, a roomset is not merged: the record for this source is replaced whole, and
  // members missing from the message are gone.
  roomset->SourceDTO_Roomset().set(key, openapi::PutRoomsetCreateRequest::fromJson(record));
  if (oid && named) addRef(named->SourceDTO_RoomsetRefs(), key, *oid);
}

// ---- rooms ----

void OldApiSSE::ProcessRooms(const Json& data) {
  Logger::instance().syncer("SSE - OPENAPI - ProcessRooms");
  try {
    if (!forEachObject(data, [&](const Json& room) { ProcessRoom(room); }))
      Logger::instance().syncer("SSE - OPENAPI - ProcessRooms - unknown data type");
  } catch (const std::exception& e) {
    Logger::instance().syncerError("Error processing rooms", e.what());
  }
}

void OldApiSSE::ProcessRoom(const Json& data) {
  auto& log = Logger::instance();
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(base::sys::Clock::current().now().time_since_epoch())
          .count();
  if (!data.is_object()) throw std::invalid_argument("the room is not an object");
  const auto oid = textMember(data, "oid");
  const auto organizationLabel = textMember(data, "organizationLabel");
  const std::string& key = api().url;
  const auto fleet = services_.updates.fleet();
  const auto current = fleet->currentOrganization();

  auto findIn = [&](const ObservableOrganization& organization) -> std::shared_ptr<ObservableRoom> {
    for (const auto& room : organization.allRooms())
      if (room && oid && room->oid() == *oid) return room;
    return nullptr;
  };
  std::shared_ptr<ObservableRoom> room;
  // A room without organizationLabel is looked for in the current organization and then in all of
  // them. With label B while A is current, A is passed over and only organizations labelled B are
  // searched.
  if (current && (!organizationLabel || *organizationLabel == current->organizationLabel())) room = findIn(*current);
  if (!room) {
    for (const auto& organization : fleet->organizationList()) {
      if (!organization || (organizationLabel && organization->organizationLabel() != *organizationLabel)) continue;
      if ((room = findIn(*organization))) break;
    }
  }
  // Rooms come with fleet polling; the stream only updates them.
  if (!room) return;

  const auto position = data.find("dashboardPosition");
  const bool hasPosition = position != data.end() && !position->is_null();
  const auto oldPosition = room->currentDashboardPosition();
  if (hasPosition && (!oldPosition || *position != *oldPosition)) {
    log.debug("📡 REORDERING SSE: Room \"" + textMember(data, "label").value_or("null") + "\" (" + oid.value_or("null") +
              ") position " + positionText(oldPosition) + " -> " + position->dump());
  }
  if (const auto sensor = data.find("userSensor"); sensor != data.end() && sensor->is_object()) {
    const auto core = sensor->find("ulvicore");
    log.debug("🔍 Room " + oid.value_or("null") +
              " - userSensor.ulvicore = " + (core == sensor->end() ? std::string("null") : core->dump()));
  }

  auto record = openapi::Room::fromJson(data);
  // The block is asked only when the message carries a position. Parsing again without that member
  // makes the record say nothing about it, so MergeRoom keeps the held one: held 3, incoming 7,
  // result 3.
  if (hasPosition && services_.blockPositionUpdates()) {
    log.debug("🚫 REORDERING SSE BLOCKED: Room \"" + record.label.value_or("null") + "\" (" +
              record.oid.value_or("null") + ") position update ignored (recent reordering)");
    Json withoutPosition = data;
    withoutPosition.erase("dashboardPosition");
    record = openapi::Room::fromJson(withoutPosition);
  }
  const auto* entry = room->SourceDTO_Rooms().get(key);
  if (entry) {
    // The entry can be a record of another type; get_if then gives null and MergeRoom starts from
    // the incoming record alone. The merged room is complete before set runs, so entry is not used
    // after the map changes.
    room->SourceDTO_Rooms().set(key, MergeRoom(std::get_if<openapi::Room>(entry), record, organizationLabel));
  } else {
    room->SourceDTO_Rooms().set(key, std::move(record));
  }
  room->ucode().set(key, now);

  const auto newPosition = room->currentDashboardPosition();
  if (newPosition != oldPosition) {
    log.debug("📡 REORDERING SSE MERGE: Room \"" + room->label().value_or("null") + "\" (" +
              room->oid().value_or("null") + ") position changed after merge: " + positionText(oldPosition) + " -> " +
              positionText(newPosition));
  }
  const auto* held = std::get_if<openapi::Room>(room->SourceDTO_Rooms().get(key));
  std::string stable = "null";
  if (held && !held->admissionList.empty()) {
    const auto& last = held->admissionList[held->admissionList.size() - 1];
    stable = codeText(last.stableState);
  }
  log.debug("🔄 SSE OpenAPI StableState - Room " + oid.value_or("null") + " updated: stableState=" + stable);

  if (!oid) return;
  // Each update of a room comes through here again; addRef ignores an oid it already has, so the
  // lists do not grow.
  if (const auto roomset = room->roomset()) addRef(roomset->SourceDTO_RoomRefs(), key, *oid);
  if (current) addRef(current->SourceDTO_RoomRefs(), key, *oid);
}

// Builds the result in a copy and touches no store. What wins is decided block by block. stored
// may be null, and then the incoming record is returned with its admission list cut to the first.
openapi::Room OldApiSSE::MergeRoom(const openapi::Room* stored, const openapi::Room& incoming,
                                   const std::optional<std::string>& organizationLabel) {
  using R = openapi::Room;
  R out = incoming;  // authorizedUserOIDList: always the incoming list
  keepHeld(out, stored, &R::oid, &R::version, &R::dashboardPosition, &R::label, &R::externalID, &R::lastPreviewImage,
           &R::spokenTextOverride);

  // At most one admission remains, taken from the front. Stored C and incoming A, B gives C merged
  // with A; an empty incoming list gives C; nothing on either side stays empty.
  const bool storedHas = stored && !stored->admissionList.empty();
  if (storedHas && !incoming.admissionList.empty()) {
    out.admissionList = {mergeAdmission(stored->admissionList.front(), incoming.admissionList.front(),
                                        organizationLabel, incoming.oid ? incoming.oid : stored->oid)};
  } else if (!incoming.admissionList.empty()) {
    out.admissionList = {incoming.admissionList.front()};
  } else if (storedHas) {
    out.admissionList = {stored->admissionList.front()};
  }

  if (stored && stored->sensor && incoming.sensor) {
    using S = openapi::RoomSensor;
    S sensor = *incoming.sensor;
    keepHeld(sensor, &*stored->sensor, &S::status, &S::userOID, &S::recordingCaptureOID, &S::lastPolledAt, &S::isOnline,
             &S::isOnlineLastChangeAt, &S::lastError);
    using T = openapi::RoomSensorSettings;
    // Settings missing from the message start out empty and are filled from the stored ones; when
    // there are no stored settings, null is passed. A merged sensor thus always has a settings
    // object.
    T settings = incoming.sensor->settings.value_or(T{});
    keepHeld(settings, stored->sensor->settings ? &*stored->sensor->settings : nullptr, &T::enabled,
             &T::enableBedExitDetection, &T::enableBedExitDetectionType, &T::enableFollowUp, &T::bedExitTimeRanges,
             &T::environmentType, &T::continuousRecording, &T::horizontalMirror, &T::mobile4GMode, &T::mobile4GAPN);
    sensor.settings = std::move(settings);
    out.sensor = std::move(sensor);
  } else if (!incoming.sensor && stored) {
    out.sensor = stored->sensor;
  }

  if (stored && stored->userSensor && incoming.userSensor) {
    using U = openapi::Sensor;
    U hardware = *incoming.userSensor;
    // A message whose userSensor carries only the ip keeps the held macAddress and the rest. A new
    // member of Sensor needs a place in this list, or a userSensor sent without it would clear the
    // stored value.
    keepHeld(hardware, &*stored->userSensor, &U::duid, &U::macAddress, &U::algoVersion, &U::algoTracking, &U::hardware,
             &U::ip, &U::ipWan, &U::macAddressWan, &U::serialNumber, &U::kernelVersion, &U::publicIp,
             &U::defaultRoutingDevice, &U::wanSsid, &U::wanSignal, &U::wanSecurity, &U::wanChannel, &U::wanFreq,
             &U::wanRate, &U::mobile4GIp, &U::mobile4GIpTamsel, &U::mobile4GStatus, &U::mobile4GICCID, &U::mobile4GIMSI,
             &U::mobile4GModemData, &U::mobile4GSimData, &U::mobile4GBearerData, &U::responseTimeLan,
             &U::responseTimeWlan, &U::responseTime4g, &U::ulvicore);
    out.userSensor = std::move(hardware);
  } else if (!incoming.userSensor && stored) {
    out.userSensor = stored->userSensor;
  }
  return out;
}

}  // namespace ulvi::sse
