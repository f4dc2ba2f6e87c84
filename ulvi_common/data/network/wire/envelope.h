#pragma once

// The answer envelope of the servers (ULVIResponse...): one template over the payload, instantiated under
// the names the servers use:
//   Envelope<std::optional<R>>           one record; absent when the key is absent or null
//   Envelope<std::vector<R>>             a list of records; absent or null reads as [], always written
//   Envelope<std::optional<bool>>        ULVIResponseBoolean
//   Envelope<std::optional<std::string>> ULVIResponseString
// `status` and `code` read from any JSON number (200.0 reads as 200). Everything is inline and goes
// through the generic engine; a record's header declares its envelopes `extern template` and its .cpp
// instantiates them, so their members are compiled once rather than in every file that sends or reads one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ulvi_common/data/network/wire/record_definition.h"
#include "ulvi_common/data/network/wire/wire_record.h"

namespace ulvi::wire {

template <class Data>
struct Envelope {
  Data data{};
  std::optional<std::int64_t> status{};
  std::optional<std::string> message{};
  std::optional<std::int64_t> code{};

  static const Schema& wireSchema() {
    static const Schema schema = makeSchema<Envelope>({{"data", &Envelope::data},
                                                       {"status", &Envelope::status},
                                                       {"message", &Envelope::message},
                                                       {"code", &Envelope::code}},
                                                      detail::envelopeName(opsFor<Data>()));
    return schema;
  }
  static Envelope fromJson(const Json& json) {
    Envelope envelope;
    readRecord(wireSchema(), json, &envelope);
    return envelope;
  }
  static Envelope fromText(std::string_view text) {
    Envelope envelope;
    readRecordText(wireSchema(), text, &envelope);
    return envelope;
  }
  template <class J = Json>
  requires std::is_same_v<J, Json> J toJson()
  const {
    J out;
    writeRecord(wireSchema(), this, out);
    return out;
  }
  std::string toString() const { return recordToString(wireSchema(), this); }
  std::size_t hashCode() const { return recordHash(wireSchema(), this); }
  friend bool operator==(const Envelope& a, const Envelope& b) { return recordEquals(wireSchema(), &a, &b); }
};

}  // namespace ulvi::wire
