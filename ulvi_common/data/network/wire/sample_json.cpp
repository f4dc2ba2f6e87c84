/*
 * Walks a schema's field table and fills one JSON object, giving each field a number derived from
 * `variant` and its position and letting sampleElement turn that number into a value of the
 * field's kind. Nested records come back through sampleJson with a smaller depth, so the two
 * functions recurse into each other. Nothing is random: the same schema, variant and depth give
 * the same object.
 */
#include "ulvi_common/data/network/wire/sample_json.h"

#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/wire_enum.h"

namespace ulvi::wire {

using base::json::Json;

namespace {

// One element of a member's kind, or false when the kind has no value to give (an enum without wire values,
// a record below the depth limit).
bool sampleElement(const Field& field, std::uint64_t variant, int depth, bool mustGive, Json& out) {
  const FieldOps& ops = *field.ops;
  const std::int64_t n = static_cast<std::int64_t>(variant % 100000);
  switch (ops.kind) {
    case Kind::text:
      out = std::string(field.key) + "-" + std::to_string(variant);
      return true;
    case Kind::integer:
      out = n * 7 - 3;
      return true;
    case Kind::real:
      out = static_cast<double>(n) + 0.25;
      return true;
    case Kind::boolean:
      out = variant % 2 == 0;
      return true;
    case Kind::dateTime: {
      // Every other value carries microseconds, to exercise the six-digit fraction.
      const std::int64_t micros = 1'709'287'200'000'000 + n * 3'600'000'123 + (variant % 2 ? 456 : 0);
      out = formatDateTime(DateTime{micros, variant % 3 != 0});
      return true;
    }
    case Kind::enumeration: {
      const auto& members = ops.enumInfo().members();
      // Starts at a member picked by `variant` and tries the others in turn until one has a wire
      // value; index 0 is not tried. With four members and variant 5 the order is 3, 1, 2.
      for (std::size_t k = 0; k + 1 < members.size(); ++k) {
        const std::size_t i = 1 + (variant + k) % (members.size() - 1);
        if (ops.enumInfo().write(static_cast<int>(i), out)) return true;
      }
      return false;
    }
    case Kind::object:
      out = Json::object();
      out["n"] = n;
      out["nested"] = Json::array({1, "x", Json::object({{"b", true}})});
      return true;
    case Kind::value:
      out = Json::array({n, "v", 1.5});
      return true;
    case Kind::record:
      // A required record is given even past the depth limit, since readMembers normally refuses a
      // record without it.
      if (depth <= 0 && !mustGive) return false;
      out = sampleJson(ops.schema(), variant + 1, depth - 1);
      return true;
  }
  return false;
}

}  // namespace

Json sampleJson(const Schema& schema, std::uint64_t variant, int depth) {
  Json out = Json::object();
  std::uint64_t index = 0;
  for (const Field& f : schema.fields()) {
    // With variant 0 the first two fields get 1 and 2.
    const std::uint64_t v = variant * 31 + ++index;
    const bool list = f.ops->shape == Shape::list || f.ops->shape == Shape::optionalList;
    if (list) {
      Json array = Json::array();
      for (std::uint64_t k = 0; k < 2; ++k) {
        Json element;
        if (sampleElement(f, v + k, depth, false, element)) array.push_back(std::move(element));
      }
      out[std::string(f.key)] = std::move(array);
      continue;
    }
    Json value;
    if (sampleElement(f, v, depth, f.ops->shape == Shape::required, value)) out[std::string(f.key)] = std::move(value);
  }
  return out;
}

}  // namespace ulvi::wire
