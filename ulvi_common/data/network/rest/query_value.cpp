/*
 * Flattens an ordered query map into one string of key=value pairs. buildQueryString hands each
 * entry to append, which unfolds lists and maps by recursion until it reaches single values;
 * queryText then gives their text, with local times moved to UTC, and the result is
 * percent-encoded.
 */
#include "ulvi_common/data/network/rest/query_value.h"

#include <glib.h>

#include <stdexcept>

#include "base/json/json.h"
#include "base/net/url.h"

namespace ulvi::rest {

namespace {

// A local wall-clock value as the UTC instant it denotes on this machine's time zone.
ulvi::wire::DateTime toUtc(const ulvi::wire::DateTime& value) {
  if (value.utc) return value;
  const ulvi::wire::CivilTime c = ulvi::wire::civilTimeOf(value);
  GTimeZone* zone = g_time_zone_new_local();
  // Built from whole seconds; the microseconds are added back as an integer below, which keeps
  // them clear of floating-point rounding. At UTC+2, 10:00:00.250000 becomes 08:00:00.250000.
  GDateTime* local = g_date_time_new(zone, static_cast<gint>(c.year), c.month, c.day, c.hour, c.minute,
                                     static_cast<gdouble>(c.second));
  g_time_zone_unref(zone);
  if (!local) return ulvi::wire::DateTime{value.micros, true};  // outside GLib's years: keep the fields
  const std::int64_t micros = g_date_time_to_unix(local) * 1'000'000 + c.micro;
  g_date_time_unref(local);
  return ulvi::wire::DateTime{micros, true};
}

// Key f with the map {a: 1, b: [2, 3]} gives f.a=1&f.b=2&f.b=3. Empty lists and maps write
// nothing, whereas an empty text is present and writes "f=".
void append(std::string& out, const std::string& key, const QueryValue& value) {
  const auto& storage = value.storage();
  if (value.absent()) return;
  if (const auto* list = std::get_if<QueryValue::List>(&storage)) {
    for (const QueryValue& element : *list) append(out, key, element);
    return;
  }
  if (const auto* map = std::get_if<QueryValue::Map>(&storage)) {
    for (const auto& [sub, subValue] : map->entries) append(out, key + "." + sub, subValue);
    return;
  }
  // Tested at the moment of writing, so skipped values leave no stray separator.
  if (!out.empty()) out += '&';
  out += key;
  out += '=';
  out += base::net::encodeQueryValue(queryText(value));
}

}  // namespace

QueryValue QueryValue::fromJson(const base::json::Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return QueryValue(value.get<std::string>());
  if (value.is_boolean()) return QueryValue(value.get<bool>());
  if (value.is_number_integer()) return QueryValue(value.get<std::int64_t>());
  // Fractions, arrays and objects end here.
  throw std::invalid_argument(std::string("a query value cannot be a JSON ") + value.type_name());
}

std::string queryText(const QueryValue& value) {
  const auto& storage = value.storage();
  if (const auto* text = std::get_if<std::string>(&storage)) return *text;
  if (const auto* flag = std::get_if<bool>(&storage)) return *flag ? "true" : "false";
  if (const auto* number = std::get_if<std::int64_t>(&storage)) return std::to_string(*number);
  if (const auto* time = std::get_if<ulvi::wire::DateTime>(&storage)) return ulvi::wire::formatDateTime(toUtc(*time));
  // append filters absent values out beforehand, so this concerns direct callers.
  if (value.absent()) throw std::invalid_argument("an absent query value has no text");
  throw std::invalid_argument("a list or map query value has no single text");
}

std::string buildQueryString(const Query& query) {
  std::string out;
  for (const auto& [key, value] : query) append(out, key, value);
  return out;
}

}  // namespace ulvi::rest
