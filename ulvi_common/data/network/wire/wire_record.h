#pragma once

// Wire records: the JSON request and answer records of the core server (namespace ulvicore) and of the open
// API server (namespace openapi). A record is a plain struct whose members' C++ types say their kinds, plus
// one field table in writer order; one generic engine reads, writes, compares, hashes and prints every
// record through its table. There is no per-field reading or writing code. The records under
// `data/network/apis/ulvi_api/records/` are written by hand in this form; the folder only keeps the
// package's layout name.
//
// Adding a record
// ---------------
// Header (light: this header only, no nlohmann):
//
//   #include "ulvi_common/data/network/wire/envelope.h"     // or wire_record.h when there is no envelope
//   namespace ulvicore {
//   struct Badge {
//     std::optional<std::string> id{};                   // text
//     std::optional<std::int64_t> level{};               // integer: any number, 2.9 reads as 2
//     std::optional<double> weight{};                    // real: any number
//     std::optional<bool> active{};                      // boolean
//     std::optional<ulvi::wire::DateTime> issuedAt{};    // date-time: ISO-8601 text
//     std::optional<Sensor> sensor{};                    // nested record: an object
//     std::vector<std::string> tags{};                   // list: absent reads as [], always written
//     std::optional<std::vector<std::int64_t>> slots{};  // list that may be unset: left out when unset
//     ulvi::wire::SharedList<Sensor> history{};          // large list of records: copies share it
//     ulvi::wire::SharedRecord<Sensor> spare{};          // large nested record, optional: copies share it
//     std::optional<ulvi::wire::JsonObject> extra{};     // map: a free JSON object
//     std::optional<ulvi::wire::JsonValue> payload{};    // free value: any JSON
//     std::optional<BadgeKind> kind{};                   // enum: see wire_enum.h
//     std::string owner{};                               // required: absent fails the read
//     ULVI_WIRE_RECORD(Badge)
//   };
//   using ULVIResponseBadge = ulvi::wire::Envelope<std::optional<Badge>>;            // single payload
//   using ULVIResponseIEnumerableBadge = ulvi::wire::Envelope<std::vector<Badge>>;   // list payload
//   }  // namespace ulvicore
//
// Source (the table in writer order, keys exactly as the server spells them):
//
//   #include "ulvi_common/data/network/wire/record_definition.h"
//   namespace ulvicore {
//   ULVI_WIRE_FIELDS(Badge,
//       {"id", &Badge::id}, {"Level", &Badge::level}, {"weight", &Badge::weight},
//       {"active", &Badge::active}, {"issuedAt", &Badge::issuedAt}, {"sensor", &Badge::sensor},
//       {"tags", &Badge::tags}, {"slots", &Badge::slots}, {"history", &Badge::history}, {"spare", &Badge::spare},
//       {"extra", &Badge::extra},
//       {"payload", &Badge::payload}, {"kind", &Badge::kind}, {"owner", &Badge::owner})
//   ULVI_WIRE_REGISTER(ULVIResponseBadge)             // envelopes join the catalog next to their payload
//   ULVI_WIRE_REGISTER(ULVIResponseIEnumerableBadge)
//   }  // namespace ulvicore
//
// A record whose request and changes have the same members (the roomset) declares all three, their tables and
// copyWith from one member list instead: see member_list.h.
//
// A table that misses a member or names a key twice throws std::logic_error when the table is first built
// (the catalog round-trip test builds them all). `{"key", &T::member, ulvi::wire::keepAbsent}` makes an
// optional list stay absent when the JSON lacks it; `{"password", &User::password, ulvi::wire::secret}`
// shows "***" for the value in the text form (so in logs) and changes nothing else. Records are aggregates:
// build them with designated initializers (Badge{.id = "b1", .owner = "u1"}; every member has `{}` so that
// g++ -Wextra accepts the members left out) and copy-then-assign for a changed copy.
//
// Using a record (include base/json/json.h to handle the Json itself):
//
//   Badge b = Badge::fromJson(json);     // throws ulvi::wire::ReadError; pure, so fine on a worker thread
//   Badge t = Badge::fromText(text);     // outside text: parsed by simdjson and read from its DOM, no Json built
//   base::json::Json j = b.toJson();     // ordered keys, absent members left out, never a null
//   std::string text = b.toString();     // compact JSON text of toJson(), secret members masked
//   b == other; b.hashCode(); std::unordered_set<Badge> s;
//   factories.add<ULVIResponseBadge>();  // the REST converter's type-to-factory map (factory_map.h)
//
// Testing: tests/ulvi_common/data/support/wire_checks.h has expectRoundTrip<T>(fixture); every registered
// record also round-trips a generated full sample in the catalog test and is fuzzed by fuzz/wire_records.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/free_json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/schema.h"
#include "ulvi_common/data/network/wire/shared_list.h"
#include "ulvi_common/data/network/wire/shared_record.h"
#include "ulvi_common/data/network/wire/wire_enum.h"

namespace ulvi::wire {

template <class X>
concept WireRecord = requires(const X& x) {
  { X::wireSchema() } -> std::same_as<const Schema&>;
  { x.hashCode() } -> std::same_as<std::size_t>;
};

}  // namespace ulvi::wire

// Declares the generic operations of a record, inside its struct. The struct stays an aggregate.
#define ULVI_WIRE_RECORD(T)                                                                 \
  static const ::ulvi::wire::Schema& wireSchema();                                          \
  static T fromJson(const ::base::json::Json& json) {                                       \
    T record{};                                                                             \
    ::ulvi::wire::readRecord(wireSchema(), json, &record);                                  \
    return record;                                                                          \
  }                                                                                         \
  /* Outside text, read from simdjson's DOM; throws base::json::JsonError or ReadError. */  \
  static T fromText(std::string_view text) {                                                \
    T record{};                                                                             \
    ::ulvi::wire::readRecordText(wireSchema(), text, &record);                              \
    return record;                                                                          \
  }                                                                                         \
  /* A template so that this header needs only the forward-declared Json. */                \
  template <class J = ::base::json::Json>                                                   \
  requires std::is_same_v<J, ::base::json::Json> J toJson()                                 \
  const {                                                                                   \
    J out;                                                                                  \
    ::ulvi::wire::writeRecord(wireSchema(), this, out);                                     \
    return out;                                                                             \
  }                                                                                         \
  std::string toString() const { return ::ulvi::wire::recordToString(wireSchema(), this); } \
  std::size_t hashCode() const { return ::ulvi::wire::recordHash(wireSchema(), this); }     \
  friend bool operator==(const T& a, const T& b) { return ::ulvi::wire::recordEquals(T::wireSchema(), &a, &b); }

// Records and envelopes hash with std::hash, so they work as keys of unordered containers.
template <ulvi::wire::WireRecord T>
struct std::hash<T> {
  std::size_t operator()(const T& record) const { return record.hashCode(); }
};
