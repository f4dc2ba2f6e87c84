/*
 * Builds the short-poll request, either without any held roomsets or from the last received
 * roomset list. For the second case the received JSON is cut down level by level, roomset to room
 * to admission, to identifiers and versions, and the result is read as a ShortPollRequest. Both
 * ways send user version 0, and the organization label is set from the caller's argument.
 */
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/short_poll_request.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/copy_with.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace openapi {

using base::json::Json;

ULVI_WIRE_FIELDS(AlertVersion, {"id", &AlertVersion::id}, {"version", &AlertVersion::version})

ULVI_WIRE_FIELDS(AdmissionVersion, {"id", &AdmissionVersion::id}, {"version", &AdmissionVersion::version},
                 {"alertVersion", &AdmissionVersion::alertVersion})

ULVI_WIRE_FIELDS(RoomVersion, {"oid", &RoomVersion::oid}, {"version", &RoomVersion::version},
                 {"admissionList", &RoomVersion::admissionList})

ULVI_WIRE_FIELDS(RoomsetVersion, {"oid", &RoomsetVersion::oid}, {"version", &RoomsetVersion::version},
                 {"roomList", &RoomsetVersion::roomList})

ULVI_WIRE_FIELDS(UserVersion, {"version", &UserVersion::version})

ULVI_WIRE_FIELDS(ShortPollRequest, {"roomsetList", &ShortPollRequest::roomsetList}, {"user", &ShortPollRequest::user},
                 {"augmented", &ShortPollRequest::augmented},
                 {"organizationLabel", &ShortPollRequest::organizationLabel})

namespace {

using Project = Json (*)(const Json&);

// The listed keys of an object. A value of another shape is passed on unchanged, for the reader to reject.
Json pick(const Json& from, std::initializer_list<const char*> keys) {
  if (!from.is_object()) return from;
  Json out = Json::object();
  for (const char* key : keys) {
    // A missing key stays missing instead of becoming null; a key that is present with null is
    // copied as null.
    if (const auto it = from.find(key); it != from.end()) out[key] = *it;
  }
  return out;
}

// Changes the object in place. A missing key or a value that is not a list is left as it is, so
// the reader decides about it.
void projectList(Json& object, const char* key, Project project) {
  if (!object.is_object()) return;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return;
  for (Json& element : *it) element = project(element);
}

Json admissionVersion(const Json& admission) { return pick(admission, {"id", "version"}); }

// For example,
// {"oid":"a","version":3,"label":"x","admissionList":[{"id":"b","version":1,"note":"y"}]} becomes
// {"oid":"a","version":3,"admissionList":[{"id":"b","version":1}]}.
Json roomVersion(const Json& room) {
  Json out = pick(room, {"oid", "version", "admissionList"});
  projectList(out, "admissionList", &admissionVersion);
  return out;
}

Json roomsetVersion(const Json& roomset) {
  Json out = pick(roomset, {"oid", "version", "roomList"});
  projectList(out, "roomList", &roomVersion);
  return out;
}

}  // namespace

ShortPollRequest ShortPollRequest::copyWith(Changes changes) const {
  ShortPollRequest out = *this;
  ulvi::wire::replaceIfGiven(out.organizationLabel, changes.organizationLabel);
  return out;
}

// Names no roomsets, so the request tells the server of no held versions.
ShortPollRequest ShortPollRequest::full(std::optional<std::string> organizationLabel) {
  return {.user = UserVersion{.version = 0}, .augmented = true, .organizationLabel = std::move(organizationLabel)};
}

ShortPollRequest ShortPollRequest::incremental(const Json& lastRoomsetList,
                                               std::optional<std::string> organizationLabel) {
  Json versions = Json::object();
  // Works on a copy, so the trimming below does not touch the caller's list.
  versions["roomsetList"] = lastRoomsetList;
  projectList(versions, "roomsetList", &roomsetVersion);
  versions["user"] = Json::object({{"version", 0}});
  // The label is not part of the JSON built above and is added after the read; when none is given,
  // the request stays as read.
  return fromJson(versions).copyWith({.organizationLabel = std::move(organizationLabel)});
}

}  // namespace openapi
