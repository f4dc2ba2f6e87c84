/*
 * Turns a login record into JSON, back again, and into readable text. fromJson reads through small
 * helpers that treat a missing key like a null one and name the offending key when they throw, so
 * a record comes back complete or not at all. The key strings are written out separately in toJson
 * and fromJson and must stay the same in both.
 */
#include "ulvi_common/domain/store/login/user_login_record.h"

#include <stdexcept>

#include "base/json/json.h"

namespace ulvi {
namespace {

using base::json::Json;

// Being [[noreturn]], it lets the callers use a pointer or optional right after their check.
[[noreturn]] void invalid(const char* key, const char* expected) {
  throw std::runtime_error(std::string("UserLoginRecord: \"") + key + "\" " + expected);
}

// The result points into `json`, so it must not be kept longer than that value.
const Json* present(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

// An empty text passes; a missing or null key fails with the same message as a wrong type.
std::string requiredText(const Json& json, const char* key) {
  const Json* v = present(json, key);
  if (!v || !v->is_string()) invalid(key, "must be a text");
  return v->get<std::string>();
}

ulvi::wire::DateTime dateOf(const std::string& text, const char* key) {
  auto parsed = ulvi::wire::parseDateTime(text);
  if (!parsed) invalid(key, "is not an ISO-8601 date-time");
  return *parsed;
}

// A number 1 or a text "true" is refused, not converted.
bool flag(const Json& json, const char* key) {
  const Json* v = present(json, key);
  if (!v) return false;
  if (!v->is_boolean()) invalid(key, "must be a boolean");
  return v->get<bool>();
}

const char* recordYesNo(bool b) { return b ? "true" : "false"; }

}  // namespace

Json UserLoginRecord::toJson() const {
  Json j = Json::object();
  j["username"] = username;
  j["organizationLabel"] = organizationLabel;
  j["lastLogin"] = ulvi::wire::formatDateTime(lastLogin);
  j["createdAt"] = ulvi::wire::formatDateTime(createdAt);
  j["hasPassword"] = hasPassword;
  j["hasBiometrics"] = hasBiometrics;
  j["hasPattern"] = hasPattern;
  j["hasPin"] = hasPin;
  j["hasBadge"] = hasBadge;
  return j;
}

UserLoginRecord UserLoginRecord::fromJson(const Json& json) {
  if (!json.is_object()) throw std::runtime_error("UserLoginRecord: expected an object");
  UserLoginRecord r;
  r.username = requiredText(json, "username");
  r.organizationLabel = requiredText(json, "organizationLabel");
  r.lastLogin = dateOf(requiredText(json, "lastLogin"), "lastLogin");
  // lastLogin must have been read before this point, since it is the fallback. A "createdAt" that
  // is there but malformed still throws; it does not fall back.
  if (const Json* created = present(json, "createdAt")) {
    if (!created->is_string()) invalid("createdAt", "must be a text");
    r.createdAt = dateOf(created->get<std::string>(), "createdAt");
  } else {
    r.createdAt = r.lastLogin;
  }
  r.hasPassword = flag(json, "hasPassword");
  r.hasBiometrics = flag(json, "hasBiometrics");
  r.hasPattern = flag(json, "hasPattern");
  r.hasPin = flag(json, "hasPin");
  r.hasBadge = flag(json, "hasBadge");
  return r;
}

std::string UserLoginRecord::toString() const {
  return "username: " + username + ",\norganizationLabel: " + organizationLabel +
         ",\nlastLogin: " + ulvi::wire::formatDateTime(lastLogin) +
         ",\ncreatedAt: " + ulvi::wire::formatDateTime(createdAt) + ",\nhasPassword: " + recordYesNo(hasPassword) +
         ",\nhasBiometrics: " + recordYesNo(hasBiometrics) + ",\nhasPattern: " + recordYesNo(hasPattern) +
         ",\nhasPin: " + recordYesNo(hasPin) + ",\nhasBadge: " + recordYesNo(hasBadge);
}

}  // namespace ulvi
