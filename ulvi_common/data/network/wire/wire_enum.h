#pragma once

// Generated enums: the first member is always swaggerGeneratedUnknown (no wire value, never read nor
// written); every other member has a text or integer wire value. Reading matches wire values in member
// order (texts exactly, numbers numerically: 4.0 matches 4, "4" does not); no match reads as absent.
//
//   enum class SleepQuality { swaggerGeneratedUnknown, good, agitated, interrupted };
//   ULVI_WIRE_ENUM(SleepQuality, sleepQuality)                     // header, after the enum
//   ULVI_WIRE_ENUM_MEMBERS(SleepQuality, sleepQuality,             // .cpp, members after the unknown one,
//                          {"good", "Good"}, {"agitated", "Agitated"}, {"interrupted", "Interrupted"})
//
// gives sleepQualityNullableFromJson(json), toString(SleepQuality::good) == "SleepQuality.good",
// ulvi::wire::enumToJson(SleepQuality::good) == "Good", and std::optional<SleepQuality> record members.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::wire {

struct EnumMember {
  enum class WireKind : std::uint8_t { none, integer, text };

  EnumMember(std::string_view name, int wire) : name(name), kind(WireKind::integer), integer(wire) {}
  EnumMember(std::string_view name, std::int64_t wire) : name(name), kind(WireKind::integer), integer(wire) {}
  EnumMember(std::string_view name, const char* wire) : name(name), kind(WireKind::text), text(wire) {}
  explicit EnumMember(std::string_view name) : name(name) {}

  std::string_view name;
  WireKind kind = WireKind::none;
  std::int64_t integer = 0;
  std::string_view text;
};

class EnumInfo {
 public:
  // `members` are those after swaggerGeneratedUnknown, in the enum's order: member i + 1 of the C++ enum.
  EnumInfo(std::string_view name, std::initializer_list<EnumMember> members);

  std::string_view name() const { return name_; }
  const std::vector<EnumMember>& members() const { return members_; }  // [0] is swaggerGeneratedUnknown
  // Index of the first member whose wire value equals `value`, or 0 when none does.
  int match(const Json& value) const;
  int matchDom(const DomValue& value) const;
  // Writes the wire value; false (nothing written) for swaggerGeneratedUnknown or an index out of range.
  bool write(int index, Json& out) const;
  // "Enum.member".
  std::string text(int index) const;

 private:
  std::string_view name_;
  std::vector<EnumMember> members_;
};

// The wire value of a member (JSON null for swaggerGeneratedUnknown).
template <class E, class J = Json>
requires std::is_enum_v<E> J enumToJson(E value) {
  J out;
  wireEnumInfo(value).write(static_cast<int>(value), out);
  return out;
}

template <class E>
struct EnumFieldOps {
  using Opt = std::optional<E>;
  static const EnumInfo& info() { return wireEnumInfo(E{}); }
  static int index(E e) { return static_cast<int>(e); }

  // V is Json or DomValue: the same reading from either.
  template <class V>
  static int match(const V& v) {
    if constexpr (std::is_same_v<V, DomValue>) {
      return info().matchDom(v);
    } else {
      return info().match(v);
    }
  }
  template <class V>
  static void readOptional(const V& v, void* m) {
    const int i = match(v);
    auto& o = *static_cast<Opt*>(m);
    if (i > 0) {
      o = static_cast<E>(i);
    } else {
      o.reset();
    }
  }
  template <class V>
  static void readRequired(const V& v, void* m);
  static bool presentOptional(const void* m) {
    const auto& o = *static_cast<const Opt*>(m);
    return o.has_value() && index(*o) > 0 && static_cast<std::size_t>(index(*o)) < info().members().size();
  }
  static bool presentRequired(const void* m) {
    const int i = index(*static_cast<const E*>(m));
    return i > 0 && static_cast<std::size_t>(i) < info().members().size();
  }
  static void writeOptional(const void* m, Json& out) { info().write(index(**static_cast<const Opt*>(m)), out); }
  static void writeRequired(const void* m, Json& out) { info().write(index(*static_cast<const E*>(m)), out); }
  template <class M>
  static bool equals(const void* a, const void* b) {
    return *static_cast<const M*>(a) == *static_cast<const M*>(b);
  }
  static std::uint64_t hashOptional(const void* m) {
    const auto& o = *static_cast<const Opt*>(m);
    return o ? detail::mix(static_cast<std::uint64_t>(index(*o))) : detail::kAbsentHash;
  }
  static std::uint64_t hashRequired(const void* m) {
    return detail::mix(static_cast<std::uint64_t>(index(*static_cast<const E*>(m))));
  }

  static constexpr FieldOps kOptional{Kind::enumeration,
                                      Shape::optional,
                                      sizeof(Opt),
                                      alignof(Opt),
                                      nullptr,
                                      &info,
                                      &readOptional<Json>,
                                      &readOptional<DomValue>,
                                      &presentOptional,
                                      &writeOptional,
                                      &equals<Opt>,
                                      &hashOptional,
                                      nullptr};
  static constexpr FieldOps kRequired{
      Kind::enumeration,       Shape::required,  sizeof(E),      alignof(E), nullptr,       &info,  &readRequired<Json>,
      &readRequired<DomValue>, &presentRequired, &writeRequired, &equals<E>, &hashRequired, nullptr};

  static const FieldOps& get(Shape shape) { return shape == Shape::required ? kRequired : kOptional; }
};

namespace detail {
[[noreturn]] void throwUnknownEnumValue(const EnumInfo& info, const Json& value);
[[noreturn]] void throwUnknownDomEnumValue(const EnumInfo& info, const DomValue& value);
}  // namespace detail

template <class E>
template <class V>
void EnumFieldOps<E>::readRequired(const V& v, void* m) {
  const int i = match(v);
  if (i <= 0) {
    if constexpr (std::is_same_v<V, DomValue>) {
      detail::throwUnknownDomEnumValue(info(), v);
    } else {
      detail::throwUnknownEnumValue(info(), v);
    }
  }
  *static_cast<E*>(m) = static_cast<E>(i);
}

}  // namespace ulvi::wire

// Declarations, at the enum's namespace scope in its header.
#define ULVI_WIRE_ENUM(E, readerName)                                            \
  const ::ulvi::wire::EnumInfo& wireEnumInfo(E);                                 \
  const ::ulvi::wire::FieldOps& wireEnumOps(E, ::ulvi::wire::Shape shape);       \
  std::optional<E> readerName##NullableFromJson(const ::base::json::Json& json); \
  inline std::string toString(E value) { return wireEnumInfo(value).text(static_cast<int>(value)); }

// Definitions, at the same namespace scope in the enum's .cpp; the members after swaggerGeneratedUnknown.
#define ULVI_WIRE_ENUM_MEMBERS(E, readerName, ...)                                \
  const ::ulvi::wire::EnumInfo& wireEnumInfo(E) {                                 \
    static const ::ulvi::wire::EnumInfo info(#E, {__VA_ARGS__});                  \
    return info;                                                                  \
  }                                                                               \
  const ::ulvi::wire::FieldOps& wireEnumOps(E, ::ulvi::wire::Shape shape) {       \
    return ::ulvi::wire::EnumFieldOps<E>::get(shape);                             \
  }                                                                               \
  std::optional<E> readerName##NullableFromJson(const ::base::json::Json& json) { \
    const int i = wireEnumInfo(E{}).match(json);                                  \
    return i > 0 ? std::optional<E>(static_cast<E>(i)) : std::nullopt;            \
  }
