#include "ulvi_common/domain/store/impersonation/impersonation_history_entry.h"

#include <stdexcept>

#include "base/json/json.h"

namespace ulvi {

namespace {

using base::json::Json;

Json orNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

const Json* member(const Json& json, const char* key) {
  const auto found = json.find(key);
  return found == json.end() ? nullptr : &*found;
}

std::string requiredText(const Json& json, const char* key) {
  const Json* value = member(json, key);
  if (!value || !value->is_string())
    throw std::runtime_error(std::string("ImpersonationHistoryEntry: \"") + key + "\" must be a text");
  return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& json, const char* key) {
  const Json* value = member(json, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string())
    throw std::runtime_error(std::string("ImpersonationHistoryEntry: \"") + key + "\" must be a text or null");
  return value->get<std::string>();
}

}  // namespace

Json ImpersonationHistoryEntry::toJson() const {
  Json json = Json::object();
  json["username"] = username;
  json["displayName"] = orNull(displayName);
  json["organizationLabel"] = organizationLabel;
  json["organizationDisplayName"] = orNull(organizationDisplayName);
  json["source"] = source;
  json["role"] = role ? Json(*role) : Json(nullptr);
  json["impersonatedAt"] = wire::formatDateTime(impersonatedAt);
  return json;
}

ImpersonationHistoryEntry ImpersonationHistoryEntry::fromJson(const Json& json) {
  if (!json.is_object()) throw std::runtime_error("ImpersonationHistoryEntry: not a JSON object");
  ImpersonationHistoryEntry entry;
  entry.username = requiredText(json, "username");
  entry.displayName = optionalText(json, "displayName");
  entry.organizationLabel = requiredText(json, "organizationLabel");
  entry.organizationDisplayName = optionalText(json, "organizationDisplayName");
  entry.source = requiredText(json, "source");
  if (const Json* role = member(json, "role"); role && !role->is_null()) {
    if (!role->is_number_integer()) throw std::runtime_error("ImpersonationHistoryEntry: \"role\" must be an integer");
    entry.role = role->get<std::int64_t>();
  }
  const std::string at = requiredText(json, "impersonatedAt");
  const auto parsed = wire::parseDateTime(at);
  if (!parsed) throw std::runtime_error("ImpersonationHistoryEntry: \"impersonatedAt\" is not a date-time");
  entry.impersonatedAt = *parsed;
  return entry;
}

}  // namespace ulvi
