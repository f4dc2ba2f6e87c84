// Reading, writing, comparing and hashing of the built-in member types in their four shapes.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/free_json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::wire {

namespace {

[[noreturn]] void typeError(const char* expected, const Json& got) {
  throw ReadError(std::string("expected ") + expected + ", got " + got.type_name());
}

template <class S>
struct Codec;

template <>
struct Codec<std::string> {
  static constexpr Kind kind = Kind::text;
  static void read(const Json& v, std::string& out) {
    if (!v.is_string()) typeError("a string", v);
    out = v.get_ref<const std::string&>();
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
  static void read(const Json& v, std::int64_t& out) {
    switch (v.type()) {
      case Json::value_t::number_integer:
        out = v.get<std::int64_t>();
        return;
      case Json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          throw ReadError("integer out of the 64-bit range");
        }
        out = static_cast<std::int64_t>(u);
        return;
      }
      case Json::value_t::number_float: {
        const double t = std::trunc(v.get<double>());
        if (!(t >= -0x1p63 && t < 0x1p63)) throw ReadError("integer out of the 64-bit range");
        out = static_cast<std::int64_t>(t);
        return;
      }
      default:
        typeError("a number", v);
    }
  }
  static void write(std::int64_t i, Json& out) { out = i; }
  static std::uint64_t hash(std::int64_t i) { return detail::mix(static_cast<std::uint64_t>(i)); }
  static bool absent(std::int64_t) { return false; }
};

template <>
struct Codec<double> {
  static constexpr Kind kind = Kind::real;
  static void read(const Json& v, double& out) {
    if (!v.is_number()) typeError("a number", v);
    out = v.get<double>();
  }
  static void write(double d, Json& out) { out = d; }
  static std::uint64_t hash(double d) {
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
  static void read(const Json& v, bool& out) {
    if (!v.is_boolean()) typeError("a boolean", v);
    out = v.get<bool>();
  }
  static void write(bool b, Json& out) { out = b; }
  static std::uint64_t hash(bool b) { return detail::mix(b ? 2 : 1); }
  static bool absent(bool) { return false; }
};

template <>
struct Codec<DateTime> {
  static constexpr Kind kind = Kind::dateTime;
  static void read(const Json& v, DateTime& out) {
    if (!v.is_string()) typeError("an ISO-8601 string", v);
    const auto& text = v.get_ref<const std::string&>();
    auto parsed = parseDateTime(text);
    if (!parsed) {
      throw ReadError("not an ISO-8601 date-time: \"" + (text.size() > 64 ? text.substr(0, 64) + "..." : text) + "\"");
    }
    out = *parsed;
  }
  static void write(const DateTime& d, Json& out) { out = formatDateTime(d); }
  static std::uint64_t hash(const DateTime& d) { return detail::mix(static_cast<std::uint64_t>(d.micros) * 2 + d.utc); }
  static bool absent(const DateTime&) { return false; }
};

template <>
struct Codec<JsonObject> {
  static constexpr Kind kind = Kind::object;
  static void read(const Json& v, JsonObject& out) {
    if (!v.is_object()) typeError("an object", v);
    out = JsonObject(v);
  }
  static void write(const JsonObject& o, Json& out) { out = o.get(); }
  static std::uint64_t hash(const JsonObject& o) { return o.hash(); }
  static bool absent(const JsonObject&) { return false; }
};

template <>
struct Codec<JsonValue> {
  static constexpr Kind kind = Kind::value;
  static void read(const Json& v, JsonValue& out) { out = JsonValue(v); }
  static void write(const JsonValue& o, Json& out) { out = o.get(); }
  static std::uint64_t hash(const JsonValue& o) { return o.hash(); }
  // A caller-built value holding null is left out: no writer writes a JSON null.
  static bool absent(const JsonValue& o) { return o.isNull(); }
};

template <class S>
struct ScalarOps {
  using C = Codec<S>;
  using Opt = std::optional<S>;
  using Vec = std::vector<S>;
  using OptVec = std::optional<Vec>;

  static void readOptional(const Json& v, void* m) { C::read(v, static_cast<Opt*>(m)->emplace()); }
  static void readRequired(const Json& v, void* m) { C::read(v, *static_cast<S*>(m)); }
  static void readInto(const Json& v, Vec& out) {
    const std::size_t n = detail::expectArray(v);
    out.clear();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Json& e = detail::elementAt(v, i);
      try {
        if (e.is_null()) throw ReadError("null element");
        S s{};
        C::read(e, s);
        out.push_back(std::move(s));
      } catch (const ReadError& err) {
        throw err.within("[" + std::to_string(i) + "]");
      }
    }
  }
  static void readList(const Json& v, void* m) { readInto(v, *static_cast<Vec*>(m)); }
  static void readOptionalList(const Json& v, void* m) { readInto(v, static_cast<OptVec*>(m)->emplace()); }

  static bool presentOptional(const void* m) {
    const auto& o = *static_cast<const Opt*>(m);
    return o.has_value() && !C::absent(*o);
  }
  static bool presentRequired(const void* m) { return !C::absent(*static_cast<const S*>(m)); }
  static bool presentList(const void*) { return true; }
  static bool presentOptionalList(const void* m) { return static_cast<const OptVec*>(m)->has_value(); }

  static void writeOptional(const void* m, Json& out) { C::write(**static_cast<const Opt*>(m), out); }
  static void writeRequired(const void* m, Json& out) { C::write(*static_cast<const S*>(m), out); }
  static void writeVec(const Vec& v, Json& out) {
    detail::makeEmptyArray(out);
    for (const auto& e : v) C::write(e, detail::appendElement(out));
  }
  static void writeList(const void* m, Json& out) { writeVec(*static_cast<const Vec*>(m), out); }
  static void writeOptionalList(const void* m, Json& out) { writeVec(**static_cast<const OptVec*>(m), out); }

  template <class M>
  static bool equals(const void* a, const void* b) {
    return *static_cast<const M*>(a) == *static_cast<const M*>(b);
  }

  static std::uint64_t hashVec(const Vec& v) {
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
  static void setEmpty(void* m) { static_cast<OptVec*>(m)->emplace(); }

  static constexpr FieldOps kOptional{C::kind,        Shape::optional, sizeof(Opt),   alignof(Opt),
                                      nullptr,        nullptr,         &readOptional, &presentOptional,
                                      &writeOptional, &equals<Opt>,    &hashOptional, nullptr};
  static constexpr FieldOps kRequired{C::kind,        Shape::required, sizeof(S),     alignof(S),
                                      nullptr,        nullptr,         &readRequired, &presentRequired,
                                      &writeRequired, &equals<S>,      &hashRequired, nullptr};
  static constexpr FieldOps kList{C::kind,   Shape::list,  sizeof(Vec), alignof(Vec), nullptr,   nullptr,
                                  &readList, &presentList, &writeList,  &equals<Vec>, &hashList, nullptr};
  static constexpr FieldOps kOptionalList{
      C::kind,           Shape::optionalList,  sizeof(OptVec),     alignof(OptVec), nullptr,           nullptr,
      &readOptionalList, &presentOptionalList, &writeOptionalList, &equals<OptVec>, &hashOptionalList, &setEmpty};

  static const FieldOps& get(Shape shape) {
    switch (shape) {
      case Shape::optional:
        return kOptional;
      case Shape::required:
        return kRequired;
      case Shape::list:
        return kList;
      case Shape::optionalList:
        break;
    }
    return kOptionalList;
  }
};

}  // namespace

const FieldOps& scalarOps(ScalarTag<std::string>, Shape shape) { return ScalarOps<std::string>::get(shape); }
const FieldOps& scalarOps(ScalarTag<std::int64_t>, Shape shape) { return ScalarOps<std::int64_t>::get(shape); }
const FieldOps& scalarOps(ScalarTag<double>, Shape shape) { return ScalarOps<double>::get(shape); }
const FieldOps& scalarOps(ScalarTag<bool>, Shape shape) { return ScalarOps<bool>::get(shape); }
const FieldOps& scalarOps(ScalarTag<DateTime>, Shape shape) { return ScalarOps<DateTime>::get(shape); }
const FieldOps& scalarOps(ScalarTag<JsonObject>, Shape shape) { return ScalarOps<JsonObject>::get(shape); }
const FieldOps& scalarOps(ScalarTag<JsonValue>, Shape shape) { return ScalarOps<JsonValue>::get(shape); }

}  // namespace ulvi::wire
