/*
 * Keeps immutable JSON behind a shared pointer, with an empty pointer standing for null or {}. The
 * accessors turn that pointer back into a static value, so reading, hashing and comparing need no
 * separate case.
 */
#include "ulvi_common/data/network/wire/free_json.h"

#include <stdexcept>

#include "base/json/json.h"

namespace ulvi::wire {

using base::json::Json;

namespace {

const Json& nullJson() {
  static const Json value;
  return value;
}

const Json& emptyObject() {
  static const Json value = Json::object();
  return value;
}

}  // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const Json& value) : JsonValue(Json(value)) {}
JsonValue::JsonValue(Json&& value) {
  if (!value.is_null()) value_ = std::make_shared<const Json>(std::move(value));
}
const Json& JsonValue::get() const { return value_ ? *value_ : nullJson(); }
bool JsonValue::isNull() const { return get().is_null(); }
std::size_t JsonValue::hash() const { return base::json::jsonHash(get()); }
bool operator==(const JsonValue& a, const JsonValue& b) {
  // One shared pointer, or two empty ones, settles equality without walking the values.
  return a.value_ == b.value_ || base::json::jsonEquals(a.get(), b.get());
}

JsonObject::JsonObject() = default;
JsonObject::JsonObject(const Json& object) : JsonObject(Json(object)) {}
JsonObject::JsonObject(Json&& object) {
  // Must come before the empty() test: [] and null are empty too and would otherwise pass as {}.
  if (!object.is_object()) throw std::invalid_argument("JsonObject needs a JSON object");
  if (!object.empty()) value_ = std::make_shared<const Json>(std::move(object));
}
const Json& JsonObject::get() const { return value_ ? *value_ : emptyObject(); }
std::size_t JsonObject::hash() const { return base::json::jsonHash(get()); }
bool operator==(const JsonObject& a, const JsonObject& b) {
  return a.value_ == b.value_ || base::json::jsonEquals(a.get(), b.get());
}

}  // namespace ulvi::wire
