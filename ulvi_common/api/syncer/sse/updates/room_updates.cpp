// Room messages. The streams never create rooms (fleet polling does); a message for a room the fleet store
// does not hold changes nothing.
#include <stdexcept>
#include <string>
#include <variant>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/shared_source_records.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;
using updates_detail::textMember;

namespace {

// Copies each listed member of `held` into `out` where `out` has none: "incoming, else held".
template <class T, class... M>
void keepHeld(T& out, const T* held, M T::*... members) {
  if (!held) return;
  ((out.*members ? void() : void(out.*members = held->*members)), ...);
}

template <class T>
const T* inner(const std::optional<T>* parent) {
  return parent && *parent ? &**parent : nullptr;
}
template <class T>
const T* inner(const ulvi::wire::SharedRecord<T>* parent) {
  return parent && *parent ? &**parent : nullptr;
}

std::string codeText(const std::optional<ulvicore::StableState>& state) {
  return state && state->code ? std::to_string(*state->code) : "null";
}

// The same alert: the same oid when both carry one, else the same capture.
bool sameAlert(const ulvicore::Alert& a, const ulvicore::Alert& b) {
  if (a.oid && b.oid) return *a.oid == *b.oid;
  return a.captureOID && b.captureOID && *a.captureOID == *b.captureOID;
}

ulvicore::Admission mergeAdmission(const ulvicore::Admission& held, const ulvicore::Admission& incoming,
                                   const std::optional<std::string>& organizationLabel,
                                   const std::optional<std::string>& roomOid) {
  using A = ulvicore::Admission;
  A out = incoming;  // report: the incoming list as it is
  keepHeld(out, &held, &A::id, &A::inDate, &A::outDate, &A::patientExternalID, &A::closeFollowUp, &A::version,
           &A::expectingHandled, &A::expectingHandledCaptureOid, &A::expectingHandledSinceDate, &A::stableState);
  const auto heldCode = held.stableState ? held.stableState->code : std::nullopt;
  const auto incomingCode = incoming.stableState ? incoming.stableState->code : std::nullopt;
  if (heldCode != incomingCode) {
    Logger::instance().debug("🔄 SSE UlviCore [" + organizationLabel.value_or("null") +
                             "] - StableState changed: " + codeText(held.stableState) + " → " +
                             codeText(incoming.stableState) + " (Room: " + roomOid.value_or("null") + ")");
  }
  if (incoming.alert && held.alert && sameAlert(*incoming.alert, *held.alert)) {
    using L = ulvicore::Alert;
    L alert = *incoming.alert;  // triggerContextImages: the incoming list as it is
    keepHeld(alert, &*held.alert, &L::oid, &L::id, &L::code, &L::alertType, &L::triggerImageOID, &L::createdAt,
             &L::captureOID, &L::moderation, &L::autoHandling, &L::handling, &L::handled, &L::snoozed, &L::lastCallAt,
             &L::nextCallAt, &L::version);
    out.alert = std::move(alert);
  } else if (!incoming.alert) {
    out.alert = held.alert;
  }
  // A new alert of the stay is taken as it came: it must not inherit the handled or snoozed state of the
  // alert before it.
  return out;
}

std::int64_t updateCodeOf(const Json& message) {
  for (const char* key : {"popt", "ucode"}) {
    const auto it = message.find(key);
    if (it == message.end() || it->is_null()) continue;
    if (!it->is_number_integer()) throw std::invalid_argument(std::string(key) + " is not an integer");
    return it->get<std::int64_t>();
  }
  throw std::invalid_argument("the room message has neither popt nor ucode");
}

void addRef(RefMap& refs, const std::string& key, const std::string& oid) {
  // Nearly always listed already: look before copying an organization's whole list.
  if (const auto* held = refs.get(key); held && listed(*held, oid)) return;
  auto list = refsOf(refs, key);
  list.push_back(oid);
  refs.set(key, std::move(list));
}

std::optional<bool> flagOrNull(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_boolean()) throw std::invalid_argument("the value is not a boolean");
  return value.get<bool>();
}

std::optional<std::int64_t> integerOrNull(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_number_integer()) throw std::invalid_argument("the value is not an integer");
  return value.get<std::int64_t>();
}

}  // namespace

void StreamUpdates::ProcessRooms(const Json& message) {
  Logger::instance().sse("SSE - ULVICORE - ProcessRooms");
  try {
    ProcessRoom(message);
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - ProcessRooms error", std::current_exception());
  }
}

std::shared_ptr<ObservableRoom> StreamUpdates::findRoom(const Json& message,
                                                        const std::shared_ptr<ObservableOrganization>& current) const {
  const auto oid = textMember(message, "oid");
  if (!oid) return nullptr;
  auto matches = [&](const std::shared_ptr<ObservableRoom>& room) {
    const auto* record = holding<ulvicore::Room>(room->SourceDTO_Rooms().get(sourceKey_));
    return record && record->oid == oid;
  };
  auto firstIn = [&](const auto& rooms) -> std::shared_ptr<ObservableRoom> {
    for (const auto& room : rooms)
      if (room && matches(room)) return room;
    return nullptr;
  };
  if (side_ == StreamSide::Kiosk) {
    if (!current) throw std::runtime_error("no current organization");
    const auto roomsets = current->roomSets();
    if (!roomsets) return nullptr;
    for (const auto& roomset : *roomsets) {
      const auto rooms = roomset ? roomset->rooms() : nullptr;
      if (!rooms) continue;
      if (auto room = firstIn(*rooms)) return room;
    }
    return nullptr;
  }
  const auto label = textMember(message, "organizationLabel");
  if (current && (!label || *label == current->organizationLabel())) {
    if (auto room = roomIndex_.find(current, *oid)) return room;
  }
  for (const auto& organization : fleet()->organizationList()) {
    if (!organization || (label && organization->organizationLabel() != *label)) continue;
    if (auto room = roomIndex_.find(organization, *oid)) return room;
  }
  return nullptr;
}

void StreamUpdates::ProcessRoom(const Json& message) {
  if (!message.is_object()) throw std::invalid_argument("the room message is not an object");
  const auto current = fleet()->currentOrganization();
  const auto room = findRoom(message, current);
  if (!room) return;
  const auto oid = textMember(message, "oid");
  const auto operation = textMember(message, "operation");

  if (operation == "delete") {
    // Removals reach the fleet through polling; the record stays until then.
    Logger::instance().sse("SSE - ULVICORE - ProcessRoom - delete of room " + oid.value_or("null") +
                           " left to fleet polling");
    room->ucode().set(sourceKey_, updateCodeOf(message));
    return;
  }

  if (operation == "patch") {
    _applyJsonPatch(*room, message);
  } else {
    auto incoming = ulvicore::Room::fromJson(message);
    if (const auto* entry = room->SourceDTO_Rooms().get(sourceKey_)) {
      const auto label = side_ == StreamSide::Core ? textMember(message, "organizationLabel") : std::nullopt;
      auto merged = MergeRoom(std::get_if<ulvicore::Room>(entry), incoming, side_, label);
      shareWithOtherSources(*room, sourceKey_, merged);
      room->SourceDTO_Rooms().set(sourceKey_, std::move(merged));
    } else {
      if (side_ == StreamSide::Core) {
        const auto* settings = inner(&incoming.sensor) ? inner(&incoming.sensor->settings) : nullptr;
        const auto bedExit = settings ? settings->enableBedExitDetection : std::nullopt;
        Logger::instance().syncer("🔄 SSE - Première fois pour room " + oid.value_or("null") +
                                  " - Bed Exit: " + (bedExit ? (*bedExit ? "true" : "false") : "null"));
      }
      shareWithOtherSources(*room, sourceKey_, incoming);
      room->SourceDTO_Rooms().set(sourceKey_, std::move(incoming));
    }
  }

  room->ucode().set(sourceKey_, updateCodeOf(message));

  if (side_ != StreamSide::Core || !oid) return;
  if (const auto roomset = room->roomset()) addRef(roomset->SourceDTO_RoomRefs(), sourceKey_, *oid);
  if (current) addRef(current->SourceDTO_RoomRefs(), sourceKey_, *oid);
}

ulvicore::Room StreamUpdates::MergeRoom(const ulvicore::Room* held, const ulvicore::Room& incoming, StreamSide side,
                                        const std::optional<std::string>& organizationLabel) {
  using R = ulvicore::Room;
  R out = incoming;  // authorizedUserOIDList: always the incoming list
  keepHeld(out, held, &R::oid, &R::version, &R::createdAt, &R::dashboardPosition, &R::label, &R::externalID, &R::state,
           &R::lastOrientedDate, &R::lastCalibratedDate, &R::lastPreviewImage, &R::spokenTextOverride, &R::migrationId,
           &R::frontstate);
  // Who installed, oriented and calibrated the sensor, and when, is shown from the room record: a message
  // that leaves it out must not erase it.
  keepHeld(out, held, &R::lastInstalledDate, &R::lastInstalledByUserId, &R::lastInstalledByName,
           &R::lastOrientedByUserId, &R::lastOrientedByName, &R::lastCalibratedByUserId, &R::lastCalibratedByName);

  const ulvicore::RoomSensor* heldSensor = held ? inner(&held->sensor) : nullptr;
  using S = ulvicore::RoomSensor;
  S sensor = incoming.sensor.value_or(S{});
  keepHeld(sensor, heldSensor, &S::status, &S::userOID, &S::recordingCaptureOID, &S::lastPolledAt, &S::isOnline,
           &S::isOnlineLastChangeAt, &S::lastError);
  using T = ulvicore::RoomSensorSettings;
  T settings = incoming.sensor && incoming.sensor->settings ? *incoming.sensor->settings : T{};
  keepHeld(settings, heldSensor ? inner(&heldSensor->settings) : nullptr, &T::enableFallDetection,
           &T::fallScheduleDefinition, &T::enableBedExitDetection, &T::bedExitScheduleDefinition,
           &T::enableLongTermMissingDetection, &T::longTermMissingScheduleDefinition,
           &T::longTermMissingDurationThreshold, &T::enableNoBedReturnDetection, &T::noBedReturnScheduleDefinition,
           &T::noBedReturnDurationThreshold, &T::enableWanderingDetection, &T::wanderingScheduleDefinition,
           &T::wanderingDurationThreshold, &T::enableFollowUp, &T::environmentType, &T::horizontalFlip,
           &T::continuousRecording, &T::mobile4GMode, &T::mobile4GAPN);
  sensor.settings = std::move(settings);
  out.sensor = std::move(sensor);

  using U = ulvicore::Sensor;
  U hardware = incoming.userSensor.value_or(U{});
  keepHeld(hardware, held ? inner(&held->userSensor) : nullptr, &U::duid, &U::macAddress, &U::algoVersion,
           &U::algoTracking, &U::hardware, &U::ip, &U::ipWan, &U::macAddressWan, &U::serialNumber, &U::kernelVersion,
           &U::publicIp, &U::defaultRoutingDevice, &U::wanSsid, &U::wanSignal, &U::wanSecurity, &U::wanChannel,
           &U::wanFreq, &U::wanRate, &U::mobile4GIp, &U::mobile4GIpTamsel, &U::mobile4GStatus, &U::mobile4GICCID,
           &U::mobile4GIMSI, &U::mobile4GModemData, &U::mobile4GSimData, &U::mobile4GBearerData, &U::responseTimeLan,
           &U::responseTimeWlan, &U::responseTime4g);
  out.userSensor = std::move(hardware);

  if (side == StreamSide::Kiosk) return out;  // the incoming admissions, whole

  // A room keeps at most one admission: the incoming one, merged with the held one when it is the same stay.
  const bool incomingHas = !incoming.admissionList.empty();
  const bool heldHas = held && !held->admissionList.empty();
  if (incomingHas && heldHas) {
    const auto& h = held->admissionList.front();
    const auto& n = incoming.admissionList.front();
    if (n.id && h.id && *n.id == *h.id) {
      out.admissionList = std::vector<ulvicore::Admission>{
          mergeAdmission(h, n, organizationLabel, incoming.oid ? incoming.oid : held->oid)};
    } else {
      out.admissionList = std::vector<ulvicore::Admission>{n};
    }
  } else if (incomingHas) {
    out.admissionList = std::vector<ulvicore::Admission>{incoming.admissionList.front()};
  } else if (heldHas) {
    out.admissionList = std::vector<ulvicore::Admission>{held->admissionList.front()};
  } else {
    out.admissionList = {};
  }
  return out;
}

void StreamUpdates::_applyJsonPatch(ObservableRoom& room, const Json& message) {
  if (!room.SourceDTO_Rooms().get(sourceKey_)) {
    Logger::instance().sse("Cannot apply patch: room not found in cache for " + sourceKey_);
    return;
  }
  walkPatchList(message, "No patches found in data", "Error applying JSON patch",
                [&](const std::string& path, const Json& value) { _applyReplacePatch(room, path, value); });
}

void StreamUpdates::_applyReplacePatch(ObservableRoom& room, const std::string& path, const Json& value) {
  if (side_ == StreamSide::Kiosk) {
    applyKioskReplace(room, path, value);
    return;
  }
  if (pathSegments(path).empty()) return;
  const auto* held = holding<ulvicore::Room>(room.SourceDTO_Rooms().get(sourceKey_));
  if (!held) return;
  try {
    Json object = held->toJson();
    patchJsonAtPath(object, path, value);
    auto patched = ulvicore::Room::fromJson(object);
    shareWithOtherSources(room, sourceKey_, patched);
    room.SourceDTO_Rooms().set(sourceKey_, std::move(patched));
    Logger::instance().sse("SSE - ULVICORE - Applied room patch: " + path + " = " + patchValueText(path, value));
  } catch (...) {
    Logger::instance().sseError("Error applying replace patch for path: " + path, std::current_exception());
  }
}

void StreamUpdates::applyKioskReplace(ObservableRoom& room, const std::string& path, const Json& value) {
  const auto segments = pathSegments(path);
  if (segments.empty()) return;
  const auto* held = holding<ulvicore::Room>(room.SourceDTO_Rooms().get(sourceKey_));
  if (!held) return;
  try {
    ulvicore::Room next = *held;
    if (segments[0] == "sensor") {
      if (segments.size() < 2) throw std::invalid_argument("the path ends at sensor");
      if (segments[1] == "settings" && next.sensor && next.sensor->settings) {
        if (segments.size() < 3) throw std::invalid_argument("the path ends at settings");
        auto& settings = *next.sensor->settings;
        const auto& member = segments[2];
        // A null keeps the current value.
        auto setFlag = [&](std::optional<bool>& flag) {
          if (auto v = flagOrNull(value)) flag = v;
        };
        if (member == "enableFallDetection") {
          setFlag(settings.enableFallDetection);
        } else if (member == "enableBedExitDetection") {
          setFlag(settings.enableBedExitDetection);
        } else if (member == "enableLongTermMissingDetection") {
          setFlag(settings.enableLongTermMissingDetection);
        } else if (member == "enableNoBedReturnDetection") {
          setFlag(settings.enableNoBedReturnDetection);
        } else if (member == "enableWanderingDetection") {
          setFlag(settings.enableWanderingDetection);
        } else if (member == "enableFollowUp") {
          setFlag(settings.enableFollowUp);
        } else if (member == "version") {
          if (auto v = integerOrNull(value)) next.version = v;
        }
      }
    } else if (segments[0] == "version") {
      if (auto v = integerOrNull(value)) next.version = v;
    }
    room.SourceDTO_Rooms().set(sourceKey_, std::move(next));
  } catch (...) {
    Logger::instance().sseError("Error applying replace patch for path: " + path, std::current_exception());
  }
}

}  // namespace ulvi::sse
