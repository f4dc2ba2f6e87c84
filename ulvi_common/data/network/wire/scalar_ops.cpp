// Reading, writing, comparing and hashing of the built-in member types in their four shapes.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/data/network/wire/free_json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/schema.h"
#include "ulvi_common/data/network/wire/value_access.h"

namespace ulvi::wire {

namespace {

// The same questions of a Json and of a DOM value, so that each codec reads both in one text.
enum class Number { none, signedInt, unsignedInt, floating };

const char* typeNameOf(const Json& v) { return v.type_name(); }
const char* typeNameOf(const DomValue& v) { return base::json::typeName(v.element); }
bool isNull(const Json& v) { return v.is_null(); }
bool isNull(const DomValue& v) { return v.element.is_null(); }
bool isBoolean(const Json& v) { return v.is_boolean(); }
bool isBoolean(const DomValue& v) { return v.element.is_bool(); }
bool booleanOf(const Json& v) { return v.get<bool>(); }
// value_unsafe skips simdjson's error check, so this and the other DOM getters below may be called
// only after the matching type test.
bool booleanOf(const DomValue& v) { return v.element.get_bool().value_unsafe(); }
bool isObject(const Json& v) { return v.is_object(); }
bool isObject(const DomValue& v) { return v.element.is_object(); }
// The two sources can class one number differently: 5 parsed from text is unsigned for nlohmann
// but INT64 for simdjson, which keeps UINT64 for values above the signed range. Callers therefore
// have to handle both integer cases.
Number numberOf(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return Number::signedInt;
    case Json::value_t::number_unsigned:
      return Number::unsignedInt;
    case Json::value_t::number_float:
      return Number::floating;
    default:
      return Number::none;
  }
}
Number numberOf(const DomValue& v) {
  using Type = simdjson::dom::element_type;
  switch (v.element.type()) {
    case Type::INT64:
      return Number::signedInt;
    case Type::UINT64:
      return Number::unsignedInt;
    case Type::DOUBLE:
      return Number::floating;
    default:
      return Number::none;
  }
}
std::int64_t signedOf(const Json& v) { return v.get<std::int64_t>(); }
std::int64_t signedOf(const DomValue& v) { return v.element.get_int64().value_unsafe(); }
std::uint64_t unsignedOf(const Json& v) { return v.get<std::uint64_t>(); }
std::uint64_t unsignedOf(const DomValue& v) { return v.element.get_uint64().value_unsafe(); }
double floatingOf(const Json& v) { return v.get<double>(); }
double floatingOf(const DomValue& v) { return v.element.get_double().value_unsafe(); }
// Any number as a double, as nlohmann's get<double> converts.
template <class V>
double realOf(const V& v) {
  // The value must already be known to be a number, because `none` also falls into the default
  // branch. Integers beyond 2^53 may be rounded.
  switch (numberOf(v)) {
    case Number::signedInt:
      return static_cast<double>(signedOf(v));
    case Number::unsignedInt:
      return static_cast<double>(unsignedOf(v));
    default:
      return floatingOf(v);
  }
}
Json freeValueOf(const Json& v) { return v; }
Json freeValueOf(const DomValue& v) { return base::json::buildJson(v.element); }

// Names the two types only, for example "expected a number, got string"; the callers above add the
// path as the error passes through them.
template <class V>
[[noreturn]] void typeError(const char* expected, const V& got) {
  throw ReadError(std::string("expected ") + expected + ", got " + typeNameOf(got));
}

// What ScalarOps needs to know of one value type: its kind, how to read it from either source,
// write it and hash it, and whether a held value counts as absent. `make` is optional; ScalarOps
// tests for it at compile time and otherwise falls back to `read`.
template <class S>
struct Codec;

template <>
struct Codec<std::string> {
  static constexpr Kind kind = Kind::text;
  template <class V>
  static void read(const V& v, std::string& out) {
    if (!isString(v)) typeError("a string", v);
    out = textOf(v);
  }
  // A new member's text, built once from the value's (rather than assigned into an empty string).
  template <class V>
  static std::string_view make(const V& v) {
    // The result is a view that owns no text, so it has to be copied while the source value is
    // alive; readOptional and readInto build the string in the same expression.
    if (!isString(v)) typeError("a string", v);
    return textOf(v);
  }
  static void write(const std::string& s, Json& out) { out = s; }
  static std::uint64_t hash(const std::string& s) { return std::hash<std::string>{}(s); }
  static bool absent(const std::string&) { return false; }
};

template <>
struct Codec<std::int64_t> {
  static constexpr Kind kind = Kind::integer;
  // Any JSON number; a fraction is truncated toward zero. A number outside the 64-bit range is an error
  // rather than a wrapped or undefined conversion.
  template <class V>
  static void read(const V& v, std::int64_t& out) {
    switch (numberOf(v)) {
      case Number::signedInt:
        out = signedOf(v);
        return;
      case Number::unsignedInt: {
        const auto u = unsignedOf(v);
        // Checked before the cast: 9223372036854775807 still fits, 9223372036854775808 is refused.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          throw ReadError("integer out of the 64-bit range");
        }
        out = static_cast<std::int64_t>(u);
        return;
      }
      case Number::floating: {
        const double t = std::trunc(floatingOf(v));
        // The upper bound is exclusive because 2^63 is itself a double but one more than the
        // largest int64, while -2^63 fits exactly. Written as a negation so that NaN, which fails
        // both comparisons, is refused too. The cast below is undefined outside this range. -2.9
        // has become -2 by now.
        if (!(t >= -0x1p63 && t < 0x1p63)) throw ReadError("integer out of the 64-bit range");
        out = static_cast<std::int64_t>(t);
        return;
      }
      case Number::none:
        break;
    }
    typeError("a number", v);
  }
  static void write(std::int64_t i, Json& out) { out = i; }
  static std::uint64_t hash(std::int64_t i) { return detail::mix(static_cast<std::uint64_t>(i)); }
  static bool absent(std::int64_t) { return false; }
};

template <>
struct Codec<double> {
  static constexpr Kind kind = Kind::real;
  template <class V>
  static void read(const V& v, double& out) {
    // Has to come before realOf, which would otherwise make an unchecked double access on a string
    // or a boolean.
    if (numberOf(v) == Number::none) typeError("a number", v);
    out = realOf(v);
  }
  static void write(double d, Json& out) { out = d; }
  static std::uint64_t hash(double d) {
    // The hash is taken from the bit pattern, where the two zeros differ in the sign bit; equal
    // values must hash alike.
    if (d == 0) d = 0;  // -0.0 == 0.0
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return detail::mix(bits);
  }
  static bool absent(double) { return false; }
};

template <>
struct Codec<bool> {
  static constexpr Kind kind = Kind::boolean;
  template <class V>
  static void read(const V& v, bool& out) {
    if (!isBoolean(v)) typeError("a boolean", v);
    out = booleanOf(v);
  }
  static void write(bool b, Json& out) { out = b; }
  static std::uint64_t hash(bool b) { return detail::mix(b ? 2 : 1); }
  static bool absent(bool) { return false; }
};

template <>
struct Codec<DateTime> {
  static constexpr Kind kind = Kind::dateTime;
  template <class V>
  static void read(const V& v, DateTime& out) {
    if (!isString(v)) typeError("an ISO-8601 string", v);
    const std::string_view text = textOf(v);
    auto parsed = parseDateTime(text);
    if (!parsed) {
      throw ReadError("not an ISO-8601 date-time: \"" +
                      (text.size() > 64 ? std::string(text.substr(0, 64)) + "..." : std::string(text)) + "\"");
    }
    out = *parsed;
  }
  static void write(const DateTime& d, Json& out) { out = formatDateTime(d); }
  // Doubling leaves the lowest bit free for the flag: micros 5 gives 10 or 11. The cast to
  // unsigned comes first, so negative times wrap in a defined way.
  static std::uint64_t hash(const DateTime& d) { return detail::mix(static_cast<std::uint64_t>(d.micros) * 2 + d.utc); }
  static bool absent(const DateTime&) { return false; }
};

template <>
struct Codec<JsonObject> {
  static constexpr Kind kind = Kind::object;
  template <class V>
  static void read(const V& v, JsonObject& out) {
    if (!isObject(v)) typeError("an object", v);
    out = JsonObject(freeValueOf(v));
  }
  static void write(const JsonObject& o, Json& out) { out = o.get(); }
  static std::uint64_t hash(const JsonObject& o) { return o.hash(); }
  static bool absent(const JsonObject&) { return false; }
};

template <>
struct Codec<JsonValue> {
  static constexpr Kind kind = Kind::value;
  template <class V>
  static void read(const V& v, JsonValue& out) {
    // No type test, as every JSON kind is accepted. Nulls do not get here from the record readers:
    // they skip null members, and readInto refuses null elements.
    out = JsonValue(freeValueOf(v));
  }
  static void write(const JsonValue& o, Json& out) { out = o.get(); }
  static std::uint64_t hash(const JsonValue& o) { return o.hash(); }
  // A caller-built value holding null is left out: no writer writes a JSON null.
  static bool absent(const JsonValue& o) { return o.isNull(); }
};

// The elements of a list, from either source: `each(index, element)` in order.
template <class Each>
std::size_t forEachElement(const Json& v, Each each) {
  const std::size_t n = detail::expectArray(v);
  for (std::size_t i = 0; i < n; ++i) each(i, detail::elementAt(v, i));
  return n;
}
template <class Each>
std::size_t forEachElement(const DomValue& v, Each each) {
  simdjson::dom::array array;
  // `get` returns an error code, so a true result means that the value is not an array.
  if (v.element.get(array)) typeError("an array", v);
  std::size_t i = 0;
  for (simdjson::dom::element e : array) each(i++, DomValue{e});
  return i;
}
// Gives 0 rather than an error for a value that is not an array; forEachElement, called right
// after, reports that.
std::size_t sizeHint(const Json& v) { return v.is_array() ? v.size() : 0; }
std::size_t sizeHint(const DomValue& v) {
  simdjson::dom::array array;
  // simdjson caps this count for very large arrays. It is used only to reserve space, so a low
  // figure costs a reallocation, not elements.
  return v.element.get(array) ? 0 : array.size();
}

// The type-erased functions behind a FieldOps table, for one value type in all four shapes. Each
// `void*` is the address of the member itself, and its real type follows from the shape: Opt, S,
// Vec or OptVec. Nothing checks the casts at run time, so a table must pair each shape with its
// own functions.
template <class S>
struct ScalarOps {
  using C = Codec<S>;
  using Opt = std::optional<S>;
  using Vec = std::vector<S>;
  using OptVec = std::optional<Vec>;

  template <class V>
  static void readOptional(const V& v, void* m) {
    // With `make`, a type error is thrown before the optional is touched. Without it, the optional
    // is engaged first and then read into, so a failed read leaves it holding a default value,
    // such as false for a boolean; that is why readMembers resets a mistyped optional flag before
    // it goes on.
    if constexpr (requires { C::make(v); }) {
      static_cast<Opt*>(m)->emplace(C::make(v));
    } else {
      C::read(v, static_cast<Opt*>(m)->emplace());
    }
  }
  template <class V>
  static void readRequired(const V& v, void* m) {
    C::read(v, *static_cast<S*>(m));
  }
  template <class V>
  static void readInto(const V& v, Vec& out) {
    // A list read into a used record replaces the old elements instead of adding to them. If an
    // element fails, those read before it stay in the vector.
    out.clear();
    out.reserve(sizeHint(v));
    forEachElement(v, [&](std::size_t i, const V& e) {
      try {
        // The vector has no way to hold an absent element, and dropping it would shift the ones
        // after it. Thrown inside the try so that the error gets its index as well.
        if (isNull(e)) throw ReadError("null element");
        if constexpr (requires { C::make(e); }) {
          out.emplace_back(C::make(e));
        } else {
          // Read into a local first, because std::vector<bool> packs its elements and has no bool&
          // to hand to `read`.
          S s{};
          C::read(e, s);
          out.push_back(std::move(s));
        }
      } catch (const ReadError& err) {
        // For ["a", 5] in a text list the error leaves here with [1] in its path, and readMembers
        // then puts the member's key in front.
        throw err.within("[" + std::to_string(i) + "]");
      }
    });
  }
  template <class V>
  static void readList(const V& v, void* m) {
    readInto(v, *static_cast<Vec*>(m));
  }
  template <class V>
  static void readOptionalList(const V& v, void* m) {
    // Engaged before reading, so an empty array in the JSON gives an empty list, which stays
    // distinct from no list at all.
    readInto(v, static_cast<OptVec*>(m)->emplace());
  }

  // writeRecord asks this before it writes. The write functions below dereference the optional
  // without a check and rely on that order.
  static bool presentOptional(const void* m) {
    const auto& o = *static_cast<const Opt*>(m);
    return o.has_value() && !C::absent(*o);
  }
  static bool presentRequired(const void* m) { return !C::absent(*static_cast<const S*>(m)); }
  // A plain list has no absent state, so an empty one is written as [].
  static bool presentList(const void*) { return true; }
  static bool presentOptionalList(const void* m) { return static_cast<const OptVec*>(m)->has_value(); }

  static void writeOptional(const void* m, Json& out) { C::write(**static_cast<const Opt*>(m), out); }
  static void writeRequired(const void* m, Json& out) { C::write(*static_cast<const S*>(m), out); }
  static void writeVec(const Vec& v, Json& out) {
    // Makes `out` an array even when there are no elements; it would otherwise stay as the caller
    // passed it, and a new Json is null.
    detail::makeEmptyArray(out);
    // The reference from appendElement is good only until the next append, which may move the
    // elements, so each is written at once.
    for (const auto& e : v) C::write(e, detail::appendElement(out));
  }
  static void writeList(const void* m, Json& out) { writeVec(*static_cast<const Vec*>(m), out); }
  static void writeOptionalList(const void* m, Json& out) { writeVec(**static_cast<const OptVec*>(m), out); }

  template <class M>
  static bool equals(const void* a, const void* b) {
    // Compares the whole member, so an absent list and an empty one are unequal. The hash
    // functions below must give equal members equal hashes.
    return *static_cast<const M*>(a) == *static_cast<const M*>(b);
  }

  static std::uint64_t hashVec(const Vec& v) {
    // Starts from the length and then folds in each element in order, so that [1, 2] and [2, 1]
    // normally hash differently.
    std::uint64_t h = detail::mix(v.size());
    for (const auto& e : v) h = detail::combineOrdered(h, C::hash(e));
    return h;
  }
  static std::uint64_t hashOptional(const void* m) {
    const auto& o = *static_cast<const Opt*>(m);
    return o ? C::hash(*o) : detail::kAbsentHash;
  }
  static std::uint64_t hashRequired(const void* m) { return C::hash(*static_cast<const S*>(m)); }
  static std::uint64_t hashList(const void* m) { return hashVec(*static_cast<const Vec*>(m)); }
  static std::uint64_t hashOptionalList(const void* m) {
    const auto& o = *static_cast<const OptVec*>(m);
    return o ? hashVec(*o) : detail::kAbsentHash;
  }
  // readMembers calls this for a list that is still absent after reading, unless the field is
  // marked keepAbsent or absent lists are being kept.
  static void setEmpty(void* m) { static_cast<OptVec*>(m)->emplace(); }

  // The initialisers are positional and must follow the order of FieldOps's members. Size and
  // alignment feed the Schema constructor's check that the fields tile the record. The last entry
  // is setEmpty, null here and in the next two tables because only optional lists are ever filled
  // when absent.
  static constexpr FieldOps kOptional{C::kind,          Shape::optional, sizeof(Opt),         alignof(Opt),
                                      nullptr,          nullptr,         &readOptional<Json>, &readOptional<DomValue>,
                                      &presentOptional, &writeOptional,  &equals<Opt>,        &hashOptional,
                                      nullptr};
  static constexpr FieldOps kRequired{C::kind,          Shape::required, sizeof(S),           alignof(S),
                                      nullptr,          nullptr,         &readRequired<Json>, &readRequired<DomValue>,
                                      &presentRequired, &writeRequired,  &equals<S>,          &hashRequired,
                                      nullptr};
  static constexpr FieldOps kList{
      C::kind,      Shape::list, sizeof(Vec),  alignof(Vec), nullptr, nullptr, &readList<Json>, &readList<DomValue>,
      &presentList, &writeList,  &equals<Vec>, &hashList,    nullptr};
  static constexpr FieldOps kOptionalList{C::kind,
                                          Shape::optionalList,
                                          sizeof(OptVec),
                                          alignof(OptVec),
                                          nullptr,
                                          nullptr,
                                          &readOptionalList<Json>,
                                          &readOptionalList<DomValue>,
                                          &presentOptionalList,
                                          &writeOptionalList,
                                          &equals<OptVec>,
                                          &hashOptionalList,
                                          &setEmpty};

  // Returns a reference to a static table, so callers may keep it for the life of the program.
  static const FieldOps& get(Shape shape) {
    switch (shape) {
      case Shape::optional:
        return kOptional;
      case Shape::required:
        return kRequired;
      case Shape::list:
        return kList;
      case Shape::optionalList:
        // Leaves the switch for the final return, which gives the function a result on every path
        // without a `default` label.
        break;
    }
    return kOptionalList;
  }
};

}  // namespace

// The tag's type selects the overload at compile time and the shape selects the table at run time.
// The codecs are private to this source file, so a new scalar type needs both a Codec above and an
// overload here.
const FieldOps& scalarOps(ScalarTag<std::string>, Shape shape) { return ScalarOps<std::string>::get(shape); }
const FieldOps& scalarOps(ScalarTag<std::int64_t>, Shape shape) { return ScalarOps<std::int64_t>::get(shape); }
const FieldOps& scalarOps(ScalarTag<double>, Shape shape) { return ScalarOps<double>::get(shape); }
const FieldOps& scalarOps(ScalarTag<bool>, Shape shape) { return ScalarOps<bool>::get(shape); }
const FieldOps& scalarOps(ScalarTag<DateTime>, Shape shape) { return ScalarOps<DateTime>::get(shape); }
const FieldOps& scalarOps(ScalarTag<JsonObject>, Shape shape) { return ScalarOps<JsonObject>::get(shape); }
const FieldOps& scalarOps(ScalarTag<JsonValue>, Shape shape) { return ScalarOps<JsonValue>::get(shape); }

}  // namespace ulvi::wire
