/*
 * Turns the edited values of a channel into one of two server bodies, and into a JSON and a text
 * form. The core server's path reads roomset scopes through scopeOf, which passes over what it
 * cannot read. The open API's path reads its settings through openapiConfigOf, which throws when
 * an entry has the wrong kind, except that a range entry which is no list counts as absent.
 * Neither conversion runs validationErrors, so a caller that needs the ids present checks first.
 * Both hash and operator== work on toJson, so a field left out there would count in neither.
 */
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_update_data.h"

#include <stdexcept>
#include <utility>

#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"

namespace ulvi::usecase {

namespace {

using Json = base::json::Json;

// An empty text counts as missing just like an absent one, so a cleared form field does not pass
// as an id.
bool missing(const std::optional<std::string>& text) { return !text || text->empty(); }

// The lenient reader: a value that is no string reads as absent, where configText throws for the
// same case.
std::optional<std::string> textEntry(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The words between single blanks: two blanks in a row make an empty word.
std::vector<std::string> words(const std::string& text) {
  // The result has at least one word, since the rest after the last blank is added even when
  // empty. "" gives one empty word, and "Ann  Lee" with two blanks gives "Ann", "" and "Lee".
  // toOpenapiRequest relies on this when it calls parts.front().
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', start)) {
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  out.push_back(text.substr(start));
  return out;
}

// Does not return, so the readers below can fetch the value right after their kind check without
// an else branch.
[[noreturn]] void wrongKind(const std::string& key, const char* kind) {
  throw std::invalid_argument("openapiConfig entry \"" + key + "\" is not " + kind);
}

// The entry, or null when absent (a JSON null counts as absent).
const Json* entry(const Json& config, const char* key) {
  // The pointer returned points into `config` and owns nothing; use it only while that object
  // lives unchanged.
  auto it = config.find(key);
  if (it == config.end() || it->is_null()) return nullptr;
  return &*it;
}

// Three outcomes: absent or null gives none, a bool gives its value, and another kind throws. A
// text "true" is therefore refused, not converted.
std::optional<bool> boolEntry(const Json& config, const char* key) {
  const Json* v = entry(config, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongKind(key, "a bool");
  return v->get<bool>();
}

std::optional<std::string> configText(const Json& config, const char* key) {
  const Json* v = entry(config, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKind(key, "a text");
  return v->get<std::string>();
}

// One element that is no text refuses the whole list, so a room is not silently lost from the
// update. An empty list stays a present, empty list, which differs from an absent one.
std::optional<std::vector<std::string>> configTextList(const Json& config, const char* key) {
  const Json* v = entry(config, key);
  if (!v) return std::nullopt;
  if (!v->is_array()) wrongKind(key, "a list of texts");
  std::vector<std::string> out;
  for (const Json& e : *v) {
    if (!e.is_string()) wrongKind(key, "a list of texts");
    out.push_back(e.get<std::string>());
  }
  return out;
}

// A list gives one range per element (each an object); anything else gives no range list.
std::optional<std::vector<openapi::UserUpdateScheduledRange>> ranges(const Json& config, const char* key) {
  const Json* v = entry(config, key);
  // The kind check is uneven on purpose of the rule above: a text or a number in place of the list
  // gives none without throwing, while a wrong element inside a list does throw.
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<openapi::UserUpdateScheduledRange> out;
  for (const Json& e : *v) {
    if (!e.is_object()) wrongKind(key, "a list of objects");
    // Reads one bound of the range. An absent bound stays unset, and the value is not checked
    // against the hours of a day or the minutes of an hour. The error names the full path, such as
    // "bedNotificationScheduledRanges.endHourLocalTime".
    auto number = [&](const char* name) -> std::optional<std::int64_t> {
      const Json* n = entry(e, name);
      if (!n) return std::nullopt;
      if (!n->is_number_integer()) wrongKind(std::string(key) + "." + name, "an integer");
      return n->get<std::int64_t>();
    };
    out.push_back({.startHourLocalTime = number("startHourLocalTime"),
                   .startMinuteLocalTime = number("startMinuteLocalTime"),
                   .endHourLocalTime = number("endHourLocalTime"),
                   .endMinuteLocalTime = number("endMinuteLocalTime")});
  }
  return out;
}

// Copies the nine entries named here and drops others without notice, so a new setting must be
// added here to reach the server. The first entry of a wrong kind ends the conversion, and no
// partly filled configuration is returned.
openapi::UserUpdateConfig openapiConfigOf(const Json& config) {
  if (!config.is_object()) throw std::invalid_argument("openapiConfig is not an object");
  openapi::UserUpdateConfig c;
  c.preferredLanguage = configText(config, "preferredLanguage");
  c.enableFallNotification = boolEntry(config, "enableFallNotification");
  c.enableBedExitNotification = boolEntry(config, "enableBedExitNotification");
  c.isFallNotificationScheduled = boolEntry(config, "isFallNotificationScheduled");
  c.fallNotificationScheduledRanges = ranges(config, "fallNotificationScheduledRanges");
  c.isBedNotificationScheduled = boolEntry(config, "isBedNotificationScheduled");
  c.bedNotificationScheduledRanges = ranges(config, "bedNotificationScheduledRanges");
  c.isNotificationSourceCustomRoomList = boolEntry(config, "isNotificationSourceCustomRoomList");
  c.notificationSourceCustomRoomList = configTextList(config, "notificationSourceCustomRoomList");
  return c;
}

// Does not throw on a wrong shape: a scope that is no object gives an empty request, so the list
// built by toUlvicoreRequest keeps one entry per scope given.
ulvicore::RoomsetScopeRequest scopeOf(const Json& object) {
  ulvicore::RoomsetScopeRequest scope;
  if (!object.is_object()) return scope;
  scope.roomsetId = textEntry(object, "roomsetId");
  scope.mode = textEntry(object, "mode");
  auto it = object.find("roomIds");
  if (it != object.end() && it->is_array()) {
    // Elements that are no text are skipped: ["a", 3, "b"] gives "a" and "b". roomIds is set when
    // the entry is a list, even an empty one, and stays unset otherwise.
    std::vector<std::string> ids;
    for (const Json& id : *it)
      if (id.is_string()) ids.push_back(id.get<std::string>());
    scope.roomIds = std::move(ids);
  }
  return scope;
}

// Text for toString. A string is returned as it is, without the quotes that dump would add, so an
// absent value and the text "null" look alike; lists come out as JSON.
template <class T>
std::string shown(const std::optional<T>& value) {
  if (!value) return "null";
  if constexpr (std::is_same_v<T, std::string>) {
    return *value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return *value ? "true" : "false";
  } else {
    return Json(*value).dump();
  }
}

}  // namespace

// The messages come in a fixed order and both can appear. The other fields, such as phone or
// typeString, are not looked at here.
std::vector<std::string> NotificationChannelUpdateData::validationErrors() const {
  std::vector<std::string> errors;
  if (missing(channelId)) errors.emplace_back("Channel ID is required");
  if (missing(organizationLabel)) errors.emplace_back("Organization label is required");
  return errors;
}

ulvicore::NotificationChannelModel NotificationChannelUpdateData::toUlvicoreRequest() const {
  ulvicore::NotificationChannelModel m;
  m.id = channelId;
  m.label = label;
  // An absent list stays absent in the body, while a present but empty one is sent as an empty
  // list; the emplace before the loop keeps the two apart.
  if (roomsetScopes) {
    m.roomsetScopes.emplace();
    for (const Json& scope : *roomsetScopes) m.roomsetScopes->push_back(scopeOf(scope));
  }
  // The dialog's number comes from a lookup that reads an unknown name as 0, a phone call: the name decides.
  m.channelNotificationType = ulvicore::channelTypeCodeForSave(typeString);
  m.channelNotification = channelDescription;
  // The same schedule goes out for each channel, whatever the user edited; the edited hours travel
  // as text in scheduleBuilderContent below.
  m.schedule = ulvicore::allHoursChannelSchedule();
  m.enableFallNotification = enableFallNotification;
  m.enableBedExitNotification = enableBedExitNotification;
  m.enableLongTermExitNotification = enableLongTermExitNotification;
  m.enableNoBedReturnNotification = enableNoBedReturnNotification;
  m.enableSensorConnectionUpNotification = enableSensorConnectionUpNotification;
  m.enableSensorConnectionDownNotification = enableSensorConnectionDownNotification;
  m.enableSensorReorientationNotification = enableSensorReorientationNotification;
  m.enableSensorDefectNotification = enableSensorDefectNotification;
  m.enabled = enabled;
  m.organizationLabel = organizationLabel;
  // A schedule another tool wrote goes back under its own builder type, so neither side misreads it.
  m.scheduleBuilderType =
      scheduleBuilderType.empty() ? std::string(ulvicore::kScheduleBuilderType) : scheduleBuilderType;
  m.scheduleBuilderContent = scheduleBuilderContent;
  return m;
}

openapi::UserUpdateRequest NotificationChannelUpdateData::toOpenapiRequest() const {
  // The label is split into a first name and the rest. "Anna Maria Smith" gives the words "Anna",
  // "Maria" and "Smith", so the last name becomes "Maria Smith"; a label of one word gives an
  // empty last name.
  const std::vector<std::string> parts = words(label);
  std::string last;
  // A blank goes before each word but the first one added, which puts back the text after the
  // label's first blank exactly, double blanks included.
  for (std::size_t i = 1; i < parts.size(); ++i) last += (i > 1 ? " " : "") + parts[i];
  openapi::UserUpdateRequest r;
  r.oid = channelId;
  // A username that is present but empty is used as it stands; the label steps in only when the
  // field is absent. firstName below follows the same rule, and it does not change the last name
  // taken from the label.
  r.username = openapiUsername ? *openapiUsername : label;
  r.email = "";
  r.phone = phone;
  r.isCall = isCall;
  r.firstName = firstName ? *firstName : parts.front();
  r.lastName = last;
  r.isNotificationUser = true;
  if (openapiConfig) r.config = openapiConfigOf(*openapiConfig);
  // Sets the field to an empty list, which is not the same as leaving it unset.
  r.rights = std::vector<std::string>{};
  return r;
}

// Keeps credentials as they are, unlike toString, so use the text form for output that people or
// logs will see.
base::json::Json NotificationChannelUpdateData::toJson() const {
  Json j = Json::object();
  // Leaves the key out when there is no value. An absent firstName and an empty one thus give
  // different JSON: no key against an empty text.
  auto optional = [&](const char* key, const auto& value) {
    if (value) j[key] = *value;
  };
  optional("channelId", channelId);
  j["label"] = label;
  j["enabled"] = enabled;
  j["preferedLanguage"] = preferedLanguage;
  j["enableFallNotification"] = enableFallNotification;
  j["enableBedExitNotification"] = enableBedExitNotification;
  j["enableLongTermExitNotification"] = enableLongTermExitNotification;
  j["enableNoBedReturnNotification"] = enableNoBedReturnNotification;
  j["enableSensorConnectionUpNotification"] = enableSensorConnectionUpNotification;
  j["enableSensorConnectionDownNotification"] = enableSensorConnectionDownNotification;
  j["enableSensorReorientationNotification"] = enableSensorReorientationNotification;
  j["enableSensorDefectNotification"] = enableSensorDefectNotification;
  j["scheduleBuilderType"] = scheduleBuilderType;
  j["scheduleBuilderContent"] = scheduleBuilderContent;
  optional("roomsetIdList", roomsetIdList);
  optional("rooms", rooms);
  optional("roomsetScopes", roomsetScopes);
  j["channelDescription"] = channelDescription;
  j["type"] = type;
  j["typeString"] = typeString;
  optional("organizationLabel", organizationLabel);
  optional("phone", phone);
  optional("isCall", isCall);
  optional("firstName", firstName);
  j["version"] = version;
  optional("openapiUsername", openapiUsername);
  optional("openapiConfig", openapiConfig);
  return j;
}

// Written out by hand and not built from toJson, so a new field must be added in both. Absent
// values show as null here, where toJson drops them.
std::string NotificationChannelUpdateData::toString() const {
  std::string out = "NotificationChannelUpdateData(channelId: " + shown(channelId);
  auto add = [&](const char* name, const std::string& value) { out += std::string(", ") + name + ": " + value; };
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  add("label", label);
  add("enabled", flag(enabled));
  add("preferedLanguage", preferedLanguage);
  add("enableFallNotification", flag(enableFallNotification));
  add("enableBedExitNotification", flag(enableBedExitNotification));
  add("enableLongTermExitNotification", flag(enableLongTermExitNotification));
  add("enableNoBedReturnNotification", flag(enableNoBedReturnNotification));
  add("enableSensorConnectionUpNotification", flag(enableSensorConnectionUpNotification));
  add("enableSensorConnectionDownNotification", flag(enableSensorConnectionDownNotification));
  add("enableSensorReorientationNotification", flag(enableSensorReorientationNotification));
  add("enableSensorDefectNotification", flag(enableSensorDefectNotification));
  add("scheduleBuilderType", scheduleBuilderType);
  add("scheduleBuilderContent", scheduleBuilderContent);
  add("roomsetIdList", shown(roomsetIdList));
  add("rooms", shown(rooms));
  add("roomsetScopes", shown(roomsetScopes));
  // A webhook's settings carry its password or bearer token.
  add("channelDescription", maskChannelSecretsInText(channelDescription));
  add("type", std::to_string(type));
  add("typeString", typeString);
  add("organizationLabel", shown(organizationLabel));
  add("phone", shown(phone));
  add("isCall", shown(isCall));
  add("firstName", shown(firstName));
  add("version", std::to_string(version));
  add("openapiUsername", shown(openapiUsername));
  // Masking works on the JSON value before it is dumped, since this field is held parsed, while
  // channelDescription is held as text.
  add("openapiConfig", openapiConfig ? maskChannelSecrets(*openapiConfig).dump() : std::string("null"));
  return out + ")";
}

// Builds the whole JSON form at each call, so keep the result when it is needed often.
std::size_t NotificationChannelUpdateData::hash() const { return base::json::jsonHash(toJson()); }

// Uses the same JSON as hash, so both look at the same fields; keep the two on one form if either
// changes.
bool operator==(const NotificationChannelUpdateData& a, const NotificationChannelUpdateData& b) {
  return base::json::jsonEquals(a.toJson(), b.toJson());
}

}  // namespace ulvi::usecase
