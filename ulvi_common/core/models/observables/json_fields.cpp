#include "ulvi_common/core/models/observables/json_fields.h"

namespace ulvi {

const base::json::Json* presentValue(const base::json::Json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> jsonText(const base::json::Json& object, const std::string& key) {
  const auto* v = presentValue(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw JsonFieldTypeError(key);
  return v->get<std::string>();
}

std::optional<std::int64_t> jsonInt(const base::json::Json& object, const std::string& key) {
  const auto* v = presentValue(object, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) throw JsonFieldTypeError(key);
  return v->get<std::int64_t>();
}

std::optional<bool> jsonBool(const base::json::Json& object, const std::string& key) {
  const auto* v = presentValue(object, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) throw JsonFieldTypeError(key);
  return v->get<bool>();
}

std::optional<wire::DateTime> jsonDate(const base::json::Json& object, const std::string& key) {
  const auto* v = presentValue(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return wire::parseDateTime(v->get<std::string>());
}

std::string asText(const base::json::Json& value) {
  return value.is_string() ? value.get<std::string>() : base::json::dumpJson(value);
}

}  // namespace ulvi
