#pragma once

#include <cstddef>
#include <memory>

#include "base/json/json_fwd.h"

namespace ulvi::wire {

// A free JSON value held by a record ("free value" members): kept exactly as decoded, written back with its
// key order, compared and hashed deeply with objects order-insensitive and numbers numeric (1 == 1.0).
// Immutable and shared, so copying a record does not copy the value.
class JsonValue {
 public:
  JsonValue();  // JSON null
  explicit JsonValue(const base::json::Json& value);
  explicit JsonValue(base::json::Json&& value);

  const base::json::Json& get() const;
  const base::json::Json& operator*() const { return get(); }
  const base::json::Json* operator->() const { return &get(); }
  bool isNull() const;
  std::size_t hash() const;

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  std::shared_ptr<const base::json::Json> value_;  // empty for null
};

// A free JSON object ("map" members): string keys to unconverted JSON values; otherwise as JsonValue.
class JsonObject {
 public:
  JsonObject();  // {}
  // Throws std::invalid_argument when `object` is not a JSON object.
  explicit JsonObject(const base::json::Json& object);
  explicit JsonObject(base::json::Json&& object);

  const base::json::Json& get() const;
  const base::json::Json& operator*() const { return get(); }
  const base::json::Json* operator->() const { return &get(); }
  std::size_t hash() const;

  friend bool operator==(const JsonObject& a, const JsonObject& b);

 private:
  std::shared_ptr<const base::json::Json> value_;  // empty for {}
};

}  // namespace ulvi::wire
