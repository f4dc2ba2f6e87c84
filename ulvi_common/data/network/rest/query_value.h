#pragma once

// Values of an operation's query map. Each entry of the ordered map is a key and a value; an absent value
// leaves its entry out of the query string entirely (neither key nor "="). Texts, booleans ("true" /
// "false"), integers (decimal) and dates and times (UTC, ISO 8601 ending in "Z") are written as one pair;
// a list repeats its key once per element; a map gives dotted keys ("key.sub=value").
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi::rest {

class QueryValue {
 public:
  using List = std::vector<QueryValue>;
  // Sub-keys in order; a sub-value that is absent is left out like a top-level one.
  struct Map {
    std::vector<std::pair<std::string, QueryValue>> entries;
  };

  QueryValue() = default;  // absent
  QueryValue(std::nullopt_t) {}
  QueryValue(std::string text) : value_(std::move(text)) {}
  QueryValue(std::string_view text) : value_(std::string(text)) {}
  QueryValue(const char* text) : value_(std::string(text)) {}
  QueryValue(bool flag) : value_(flag) {}
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) QueryValue(I number)
      : value_(static_cast<std::int64_t>(number)) {}
  QueryValue(ulvi::wire::DateTime time) : value_(time) {}
  QueryValue(List list) : value_(std::move(list)) {}
  QueryValue(Map map) : value_(std::move(map)) {}
  template <class T>
  QueryValue(const std::optional<T>& value) {
    if (value) *this = QueryValue(*value);
  }
  template <class T>
  requires(!std::same_as<T, QueryValue>) QueryValue(const std::vector<T>& values) {
    List list;
    list.reserve(values.size());
    for (const auto& v : values) list.emplace_back(v);
    value_ = std::move(list);
  }
  // A scalar JSON value (text, boolean, integer; null is absent), e.g. an enumeration's wire value from
  // ulvi::wire::enumToJson. Throws std::invalid_argument for other kinds.
  static QueryValue fromJson(const base::json::Json& value);

  bool absent() const { return std::holds_alternative<std::monostate>(value_); }

  using Storage = std::variant<std::monostate, std::string, bool, std::int64_t, ulvi::wire::DateTime, List, Map>;
  const Storage& storage() const { return value_; }

 private:
  Storage value_;
};

// The operation's query map: keys in the order they are sent.
using Query = std::vector<std::pair<std::string, QueryValue>>;

// "k=v&k2=v2" without a leading '?': keys written unchanged, values percent-encoded (everything but ASCII
// letters, digits and "-._~", as UTF-8 bytes with upper-case hex). Empty when nothing is present.
std::string buildQueryString(const Query& query);

// The value as written into a query: "true"/"false", decimal, UTC ISO 8601 ending in "Z" (a local time is
// converted to UTC on this machine's time zone). Lists and maps have no single text: std::invalid_argument.
std::string queryText(const QueryValue& value);

}  // namespace ulvi::rest
