// Roomset and organization messages. Roomset records from the streams are held whole (never merged field
// by field) in the roomset's per-server records; organizations are never created here.
#include <stdexcept>
#include <string>
#include <variant>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;

namespace {

// A member that must be a text when present: absent or null gives none, another kind throws.
std::optional<std::string> strictText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(std::string(key) + " is not a text");
  return it->get<std::string>();
}

// A missing organization, missing licencing and an unset time all give none, so the callers'
// before and after comparison sees no change between them. Going from none to 900 is a change;
// from none to none is not.
std::optional<std::int64_t> inactivitySeconds(const ulvicore::Organization* organization) {
  if (!organization || !organization->licencing) return std::nullopt;
  return organization->licencing->inactivityLogoutSeconds;
}

// The first listed organization with the label wins. Null means the fleet does not hold it, and
// each caller decides what follows from that.
std::shared_ptr<ObservableOrganization> listedOrganization(const FleetStore& fleet, const std::string& label) {
  for (const auto& organization : fleet.organizationList())
    if (organization && organization->organizationLabel() == label) return organization;
  return nullptr;
}

// The held record patched through its JSON and read back as the same kind. Polling holds core Roomset
// records and the streams PutRoomsetCreateRequest ones: both carry the same keys.
template <class Record>
bool patchRecord(SourceMap<RoomsetSource>& records, const std::string& key, const Record& held, const std::string& path,
                 const Json& value) {
  // held refers to the entry stored in records under this same key, so it is turned into JSON
  // before set replaces it. False means the path could not be applied and nothing was stored; a
  // throw from fromJson also leaves the entry as it was.
  Json object = held.toJson();
  if (!patchJsonAtPath(object, path, value)) return false;
  records.set(key, Record::fromJson(object));
  return true;
}

}  // namespace

// Wrong kinds of label, organizationLabel or oid throw further down and are logged here, so one
// bad message does not reach the caller as an exception.
void StreamUpdates::ProcessRoomsets(const Json& message) {
  Logger::instance().sse("SSE - ULVICORE - ProcessRoomsets");
  try {
    ProcessRoomset(message);
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - ProcessRoomsets error", std::current_exception());
  }
}

// The search goes by the roomset's own oid, not by a record from this server, so a roomset that
// another source supplied is found and gains this server's record instead of a twin.
std::shared_ptr<ObservableRoomset> StreamUpdates::findRoomset(
    const std::string& oid, const std::string& organizationLabel,
    const std::shared_ptr<ObservableOrganization>& current,
    const std::shared_ptr<ObservableOrganization>& named) const {
  auto firstIn = [&](const auto& roomsets) -> std::shared_ptr<ObservableRoomset> {
    for (const auto& roomset : roomsets)
      if (roomset && roomset->oid() == oid) return roomset;
    return nullptr;
  };
  // The kiosk looks among the roomsets its account may access; it falls back on the stored list so that a
  // roomset it cannot see is never created a second time.
  auto lookIn = [&](const std::shared_ptr<ObservableOrganization>& organization) -> std::shared_ptr<ObservableRoomset> {
    if (!organization) return nullptr;
    if (side_ == StreamSide::Kiosk) {
      if (const auto accessible = organization->roomSets())
        if (auto roomset = firstIn(*accessible)) return roomset;
    }
    return firstIn(organization->dtoRoomsets());
  };
  // The current organization may be a different object from the listed one with the same label.
  // Its hit is therefore only kept in reserve: the roomset found in the listed organization wins,
  // and the candidate serves when that search gives none.
  auto candidate = current && current->organizationLabel() == organizationLabel ? lookIn(current) : nullptr;
  if (named)
    if (auto roomset = lookIn(named)) return roomset;
  return candidate;
}

// Finds the roomset or creates it, writes its record, and on the core side lists its oid with the
// organization. Each step depends on the one before: a message without usable labels or without an
// oid touches nothing, and a record that fails to parse adds no reference.
void StreamUpdates::ProcessRoomset(const Json& original) {
  if (!original.is_object()) throw std::invalid_argument("the roomset message is not an object");
  // The time-range step below works on this copy, so the caller's message stays as it came.
  Json message = original;
  const auto label = strictText(message, "label");
  // This check comes before the operation is looked at, so a patch must carry a label too, and one
  // with the deleted prefix is ignored whatever else the message says.
  if (!label || label->starts_with("%$%DELETED")) return;  // the streams remove no roomset
  const auto organizationLabel = strictText(message, "organizationLabel");
  if (!organizationLabel) {
    Logger::instance().sse("SSE - ULVICORE - ProcessRoomset - missing organizationLabel");
    return;
  }
  const auto oidIt = message.find("oid");
  // Presence and kind are kept apart. An absent or null oid is logged as missing and the message
  // is dropped, while an oid such as 42 is present but not a text and throws below.
  const bool hasOid = oidIt != message.end() && !oidIt->is_null();
  const auto oid = hasOid && oidIt->is_string() ? std::optional<std::string>(oidIt->get<std::string>()) : std::nullopt;

  const auto store = fleet();
  const auto current = store->currentOrganization();
  const auto named = listedOrganization(*store, *organizationLabel);
  auto roomset = oid ? findRoomset(*oid, *organizationLabel, current, named) : nullptr;

  if (!roomset) {
    if (!hasOid) {
      Logger::instance().sse("SSE - ULVICORE - ProcessRoomset - missing oid");
      return;
    }
    // Without a text oid no roomset was looked up, so such messages all end in this block. Past
    // it, oid is set and roomset is not null.
    if (!oid) throw std::invalid_argument("oid is not a text");
    // A new roomset belongs to the organization the message names; the current one stands in for it only
    // when it carries that label.
    auto owner = named ? named : (current && current->organizationLabel() == *organizationLabel ? current : nullptr);
    if (!owner) {
      if (!current) {
        Logger::instance().sse("SSE - ULVICORE - ProcessRoomset - currentOrganization is null");
      } else {
        Logger::instance().sse("SSE - ULVICORE - ProcessRoomset - organization " + *organizationLabel +
                               " not held, roomset " + *oid + " dropped");
      }
      return;
    }
    // The roomset is listed with its oid before its data is read, so the next message with that
    // oid finds it and creates no second one.
    roomset = std::make_shared<ObservableRoomset>(store);
    roomset->setOid(*oid);
    roomset->setOrganizationLabel(*organizationLabel);
    owner->dtoRoomsets().push_back(roomset);
  }

  // Errors in the data are caught here and not in ProcessRoomsets, so that the log tells them
  // apart from errors in finding the roomset. The return keeps the reference list below from being
  // changed.
  try {
    fixRoomSensorSettingsTimeRanges(message);
    // Compared as JSON values so that an operation of any kind is accepted: a missing one reads as
    // null, differs from "patch" and is handled as a whole record, without a throw.
    if (message.value("operation", Json()) == Json("patch")) {
      _applyJsonPatchRoomset(*roomset, message);
    } else {
      roomset->SourceDTO_Roomset().set(sourceKey_, ulvicore::PutRoomsetCreateRequest::fromJson(message));
    }
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - ProcessRoomset - error processing data", std::current_exception());
    return;
  }

  // The reference goes to the listed organization that the message names. When only the current
  // organization carried the label, named is null and no reference is written.
  if (side_ != StreamSide::Core || !oid || !named) return;
  // refs is a working copy; the organization sees the added oid only through the set below, and an
  // oid already listed causes no write.
  auto refs = refsOf(named->SourceDTO_RoomsetRefs(), sourceKey_);
  if (listed(refs, oid)) return;
  refs.push_back(*oid);
  named->SourceDTO_RoomsetRefs().set(sourceKey_, std::move(refs));
}

void StreamUpdates::_applyJsonPatchRoomset(ObservableRoomset& roomset, const Json& message) {
  // The roomset may be known from another server alone. A patch has nothing to build on then and
  // is dropped; a whole record has to come first.
  if (!roomset.SourceDTO_Roomset().get(sourceKey_)) {
    Logger::instance().sse("Cannot apply roomset patch: roomset not found in cache for " + sourceKey_);
    return;
  }
  walkPatchList(message, "No patches found in roomset data", "Error applying JSON patch to roomset",
                [&](const std::string& path, const Json& value) { _applyReplacePatchRoomset(roomset, path, value); });
}

// Runs once per patch and reads the held record again each time, so later patches see the earlier
// results. The two branches keep the record's kind: a polled Roomset stays a Roomset, and a create
// request stays a create request.
void StreamUpdates::_applyReplacePatchRoomset(ObservableRoomset& roomset, const std::string& path, const Json& value) {
  if (pathSegments(path).empty()) return;
  auto& records = roomset.SourceDTO_Roomset();
  const auto* held = records.get(sourceKey_);
  if (!held || !isCoreRoomset(*held)) return;
  try {
    bool wrote = false;
    if (const auto* request = std::get_if<ulvicore::PutRoomsetCreateRequest>(held)) {
      wrote = patchRecord(records, sourceKey_, *request, path, value);
    } else if (const auto* core = std::get_if<ulvicore::Roomset>(held)) {
      wrote = patchRecord(records, sourceKey_, *core, path, value);
    }
    // A path that patchJsonAtPath refuses leaves no trace in the record, so it is not logged as
    // applied.
    if (wrote)
      Logger::instance().sse("SSE - ULVICORE - Applied roomset patch: " + path + " = " + patchValueText(path, value));
  } catch (...) {
    Logger::instance().sseError("Error applying replace patch to roomset for path: " + path, std::current_exception());
  }
}

void StreamUpdates::ProcessOrganizations(const Json& message) {
  if (side_ == StreamSide::Kiosk) return;  // the kiosk account follows no organization record
  Logger::instance().sse("SSE - ULVICORE - ProcessOrganizations");
  try {
    ProcessOrganization(message);
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - ProcessOrganizations error", std::current_exception());
  }
}

// The oid of an organization message is looked up as an organization label and goes before
// organizationLabel: with oid "A" and organizationLabel "B", organization "A" is updated. The
// second key is read only when oid is absent or null, since an oid of another kind throws.
void StreamUpdates::ProcessOrganization(const Json& original) {
  if (!original.is_object()) throw std::invalid_argument("the organization message is not an object");
  const Json message = original;
  auto label = strictText(message, "oid");
  if (!label) label = strictText(message, "organizationLabel");
  if (!label) {
    Logger::instance().sse("SSE - ULVICORE - ProcessOrganization - missing organizationLabel");
    return;
  }
  Logger::instance().sse("SSE - ULVICORE - ProcessOrganization for " + *label);
  const auto store = fleet();
  const auto organization = listedOrganization(*store, *label);
  if (!organization) {
    Logger::instance().sse("SSE - ULVICORE - ProcessOrganization - organization " + *label + " not found");
    return;
  }
  const auto data = message.find("data");
  const bool hasData = data != message.end();
  // A patch without data does not enter this block and ends at the object check further down. With
  // data it must be an array, or it is ignored.
  if (message.value("operation", Json()) == Json("patch") && hasData) {
    if (!data->is_array()) return;
    Logger::instance().sse("SSE - ULVICORE - Processing " + std::to_string(data->size()) + " organization patches");
    for (const auto& element : *data) {
      if (!element.is_object()) continue;
      // An op or path that is not a text throws out of the loop: the patches before it stay
      // applied and the rest of the list is not reached. Elements that are not objects are merely
      // skipped.
      const auto op = strictText(element, "op");
      const auto path = strictText(element, "path");
      const auto value = element.value("value", Json());
      Logger::instance().sse("SSE - ULVICORE - Organization patch: op=" + op.value_or("null") +
                             ", path=" + path.value_or("null") + ", value=" + patchValueText(path.value_or(""), value));
      // Operations other than replace are logged above and have no effect.
      if (op == "replace" && path) _applyOrganizationPatch(*organization, *path, value);
    }
    return;
  }
  if (!hasData || !data->is_object()) return;
  try {
    auto next = ulvicore::Organization::fromJson(*data);
    // Both times are read before set, because it replaces the record that before comes from and
    // moves next away.
    const auto before = inactivitySeconds(organization->SourceDTO_ErpData().get(sourceKey_));
    const auto after = inactivitySeconds(&next);
    organization->SourceDTO_ErpData().set(sourceKey_, std::move(next));
    // The notice follows the write, so whoever reads the time in answer finds the new record. A
    // change from 900 to 600 is announced, while a record that repeats 900 is stored quietly.
    if (before != after) store->notifyInactivityConfigChanged();
    Logger::instance().sse("SSE - ULVICORE - Updated full organization data for " + *label);
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - Error parsing organization data", std::current_exception());
  }
}

// Works like the whole-record path but starts from the held record, so without one the patch is
// dropped. Every patch has its own try: a failed one is logged, leaves the held record in place
// and does not stop the next. Each patch that changes the inactivity time sends its own notice, so
// one message can send several.
void StreamUpdates::_applyOrganizationPatch(ObservableOrganization& organization, const std::string& path,
                                            const Json& value) {
  try {
    const auto* held = organization.SourceDTO_ErpData().get(sourceKey_);
    if (!held) {
      Logger::instance().sse("SSE - ULVICORE - Organization DTO not found for patching");
      return;
    }
    Json object = held->toJson();
    if (!patchJsonAtPath(object, path, value)) return;
    auto next = ulvicore::Organization::fromJson(object);
    const auto before = inactivitySeconds(held);
    const auto after = inactivitySeconds(&next);
    organization.SourceDTO_ErpData().set(sourceKey_, std::move(next));
    if (before != after) fleet()->notifyInactivityConfigChanged();
    Logger::instance().sse("SSE - ULVICORE - Applied organization patch: " + path + " = " +
                           patchValueText(path, value));
  } catch (...) {
    Logger::instance().sseError("SSE - ULVICORE - Error applying organization patch for path: " + path,
                                std::current_exception());
  }
}

}  // namespace ulvi::sse
