/*
 * Turns a record's member declarations into a run-time field table. Each row takes a member
 * pointer, from which MemberTraits derives the element type and shape, opsFor picks a table of
 * type-erased functions, and FieldRow computes the offset. makeSchema packs the rows into a
 * Schema, which the macros at the end keep in a static inside wireSchema() and register in the
 * catalog. The ops templates handle members that are records themselves, calling the engine with
 * the nested record's schema.
 */
#pragma once

// What a record's .cpp needs to define the record: the field table builder and the ops templates.
// Still light (no nlohmann header): all JSON work happens in the engine (schema.cpp, scalar_ops.cpp).
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/schema.h"
#include "ulvi_common/data/network/wire/shared_list.h"
#include "ulvi_common/data/network/wire/shared_record.h"
#include "ulvi_common/data/network/wire/wire_enum.h"
#include "ulvi_common/data/network/wire/wire_record.h"

namespace ulvi::wire {

// The return type must match exactly. A type whose wireSchema() returns a Schema by value is not a
// record here, and opsFor would go on to try it as an enum or a scalar.
template <class X>
concept WireRecordType = requires {
  { X::wireSchema() } -> std::same_as<const Schema&>;
};

// Declared ahead because opsFor names them; the definitions below must be complete by the time a
// field row instantiates opsFor.
template <class R>
struct RecordFieldOps;
template <class R>
struct SharedRecordListOps;
template <class R>
struct SharedRecordOps;

// Member type -> element type and shape.
template <class M>
struct MemberTraits {
  using Element = M;
  // The fallback: a member type that matches no specialisation below is one value of its own type
  // and is required.
  static constexpr Shape shape = Shape::required;
};
template <class X>
struct MemberTraits<std::optional<X>> {
  using Element = X;
  static constexpr Shape shape = Shape::optional;
};
template <class X>
struct MemberTraits<std::vector<X>> {
  using Element = X;
  static constexpr Shape shape = Shape::list;
};
// More specialised than the optional and vector cases, so it wins over both. For
// std::optional<std::vector<std::string>> the element is std::string with shape optionalList, not
// a vector with shape optional.
template <class X>
struct MemberTraits<std::optional<std::vector<X>>> {
  using Element = X;
  static constexpr Shape shape = Shape::optionalList;
};
// A SharedList<R> is a list of records on the wire; only its ops differ from those of std::vector<R>.
template <class X>
struct MemberTraits<SharedList<X>> {
  using Element = X;
  static constexpr Shape shape = Shape::list;
  // Only the SharedList specialisations declare this member, and SharedListMember tests for it;
  // for other types the lookup fails and the concept is simply false.
  static constexpr bool shared = true;
};
template <class X>
struct MemberTraits<std::optional<SharedList<X>>> {
  using Element = X;
  static constexpr Shape shape = Shape::optionalList;
  static constexpr bool shared = true;
};
template <class M>
concept SharedListMember = requires {
  requires MemberTraits<M>::shared;
};
// A SharedRecord<R> is an optional record on the wire; only its ops differ from those of std::optional<R>.
template <class X>
struct MemberTraits<SharedRecord<X>> {
  using Element = X;
  static constexpr Shape shape = Shape::optional;
  static constexpr bool sharedRecord = true;
};
template <class M>
concept SharedRecordMember = requires {
  requires MemberTraits<M>::sharedRecord;
};

// Picks the ops table for a member declared as M. The caller keeps the address of the result, so
// whatever is returned here must have static lifetime.
template <class M>
const FieldOps& opsFor() {
  using Traits = MemberTraits<M>;
  using X = typename Traits::Element;
  // The shared wrappers are tested before WireRecordType because their element is a record as
  // well. In the later branch a SharedList<R> member would get the ops of std::vector<R>, which
  // cast the member's address to the wrong type.
  if constexpr (SharedListMember<M>) {
    static_assert(WireRecordType<X>, "SharedList holds records only");
    return Traits::shape == Shape::list ? SharedRecordListOps<X>::kList : SharedRecordListOps<X>::kOptionalList;
  } else if constexpr (SharedRecordMember<M>) {
    static_assert(WireRecordType<X>, "SharedRecord holds records only");
    return SharedRecordOps<X>::kOptional;
  } else if constexpr (WireRecordType<X>) {
    // Instantiated here, at the member's use, and only in the shape used.
    if constexpr (Traits::shape == Shape::optional) {
      return RecordFieldOps<X>::kOptional;
    } else if constexpr (Traits::shape == Shape::required) {
      return RecordFieldOps<X>::kRequired;
    } else if constexpr (Traits::shape == Shape::list) {
      return RecordFieldOps<X>::kList;
    } else {
      return RecordFieldOps<X>::kOptionalList;
    }
  } else if constexpr (std::is_enum_v<X>) {
    // Rejects a vector of enums while compiling, at the field row that names the member.
    static_assert(Traits::shape == Shape::optional || Traits::shape == Shape::required,
                  "lists of enums are not supported");
    return wireEnumOps(X{}, Traits::shape);
  } else {
    return scalarOps(ScalarTag<X>{}, Traits::shape);
  }
}

// A default-constructed record of each type, to turn member pointers into offsets once, at table building.
template <class T>
const T& layoutProbe() {
  // Only its addresses matter, not its values. T must be default-constructible, and the object is
  // built once, when the first row of T's table is made.
  static const T probe{};
  return probe;
}

// One row of a field table: {"jsonKey", &Record::member} or {"jsonKey", &Record::member, wire::keepAbsent}.
template <class T>
struct FieldRow {
  // M is deduced from the member pointer, so changing a member from R to std::optional<R> switches
  // its shape and ops without touching the table.
  template <class M>
  FieldRow(std::string_view key, M T::*member, FieldFlags flags = FieldFlags::none)
      : key(key), flags(flags), ops(&opsFor<M>()) {
    const T& probe = layoutProbe<T>();
    // Distance in bytes from the start of the record to the member: a member 32 bytes into the
    // probe gives 32, wherever the probe itself lies. The ops later work on a bare pointer to the
    // member, so offset and ops must come from the same member.
    offset = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&(probe.*member)) -
                                        reinterpret_cast<std::uintptr_t>(&probe));
  }

  // A view, not a copy: the characters must outlive the row. A string literal does, and so does
  // the #name text made by the macro below.
  std::string_view key;
  std::uint32_t offset = 0;
  FieldFlags flags;
  const FieldOps* ops;
};

template <class T>
Schema makeSchema(std::initializer_list<FieldRow<T>> rows, std::string name = {}) {
  std::vector<Field> fields;
  fields.reserve(rows.size());
  // Keeps the order of the rows, which is the writer order.
  for (const auto& s : rows) fields.push_back(Field{s.key, s.offset, s.flags, s.ops});
  // Without an explicit name the C++ type name is used. RecordCatalog::all() sorts by the
  // resulting schema name.
  if (name.empty()) name = detail::typeName(typeid(T).name());
  return Schema(std::move(name), typeid(T).hash_code(), std::move(fields),
                Schema::Layout{sizeof(T), alignof(T), std::is_empty_v<T>});
}

// The ops of a record type R as a member of another record, in the four shapes.
template <class R>
struct RecordFieldOps {
  using Opt = std::optional<R>;
  using Vec = std::vector<R>;
  using OptVec = std::optional<Vec>;

  static const Schema& schema() { return R::wireSchema(); }

  // V is Json or DomValue: the same reading from either.
  template <class V>
  static void readFieldsOf(const V& v, void* record) {
    // Decided at compile time, so each instantiation calls only the engine function for its own
    // input type.
    if constexpr (std::is_same_v<V, DomValue>) {
      detail::readDomFields(schema(), v, record);
    } else {
      detail::readFields(schema(), v, record);
    }
  }
  template <class V>
  static void readOptional(const V& v, void* m) {
    // emplace() discards an earlier value and starts from a default-constructed R. If reading then
    // throws, the optional stays engaged with a partly read record, so the enclosing record must
    // be dropped.
    readFieldsOf(v, &static_cast<Opt*>(m)->emplace());
  }
  template <class V>
  static void readRequired(const V& v, void* m) {
    // Reads over the R already in place. Unlike the optional shape it makes no fresh value, so a
    // field that the reader leaves alone keeps what it held before.
    readFieldsOf(v, m);
  }
  static void readInto(const Json& v, Vec& out) {
    // Taken before the clear, so if this call throws, out still has its old elements.
    const std::size_t n = detail::expectArray(v);
    out.clear();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      detail::readRecordElement(schema(), detail::elementAt(v, i), &out.emplace_back(), i);
  }
  static void readDomInto(const DomValue& v, Vec& out) {
    // The lambdas capture nothing and get the vector back through the void* argument, which keeps
    // R out of the interface of readDomArray. The first receives the element count and prepares
    // the vector; the second appends one default R and fills it in place.
    detail::readDomArray(
        v, &out,
        [](void* o, std::size_t n) {
          auto& vec = *static_cast<Vec*>(o);
          vec.clear();
          vec.reserve(n);
        },
        [](const DomValue& e, void* o, std::size_t i) {
          detail::readDomRecordElement(schema(), e, &static_cast<Vec*>(o)->emplace_back(), i);
        });
  }
  // The common entry for list reading; SharedRecordListOps uses it too, so both kinds of list
  // accept the same input.
  template <class V>
  static void readAny(const V& v, Vec& out) {
    if constexpr (std::is_same_v<V, DomValue>) {
      readDomInto(v, out);
    } else {
      readInto(v, out);
    }
  }
  template <class V>
  static void readList(const V& v, void* m) {
    readAny(v, *static_cast<Vec*>(m));
  }
  template <class V>
  static void readOptionalList(const V& v, void* m) {
    // Engaged before the elements are read, so a present [] becomes an empty vector and stays
    // distinct from an absent list.
    readAny(v, static_cast<OptVec*>(m)->emplace());
  }

  static bool presentOptional(const void* m) { return static_cast<const Opt*>(m)->has_value(); }
  // Used for required records and plain lists, which have no absent state: an empty vector still
  // counts as present.
  static bool presentAlways(const void*) { return true; }
  static bool presentOptionalList(const void* m) { return static_cast<const OptVec*>(m)->has_value(); }

  // Needs an engaged optional, since dereferencing an empty one is undefined; presentOptional has
  // to be true first. writeOptionalList has the same condition with presentOptionalList.
  static void writeOptional(const void* m, Json& out) { writeRecord(schema(), &**static_cast<const Opt*>(m), out); }
  static void writeRequired(const void* m, Json& out) { writeRecord(schema(), m, out); }
  static void writeVec(const Vec& v, Json& out) {
    // Done before the loop, so a vector without elements still writes an array.
    detail::makeEmptyArray(out);
    for (const R& e : v) writeRecord(schema(), &e, detail::appendElement(out));
  }
  static void writeList(const void* m, Json& out) { writeVec(*static_cast<const Vec*>(m), out); }
  static void writeOptionalList(const void* m, Json& out) { writeVec(**static_cast<const OptVec*>(m), out); }

  template <class M>
  static bool equals(const void* a, const void* b) {
    // Uses the operator== of the whole member type M. For an optional, two absent values are equal
    // and an absent one differs from an engaged one, even if that holds an empty list.
    return *static_cast<const M*>(a) == *static_cast<const M*>(b);
  }

  static std::uint64_t hashVec(const Vec& v) {
    // Starts from the length, then folds in the record hashes in list order. An empty vector gives
    // mix(0), whereas an absent optional list gives kAbsentHash.
    std::uint64_t h = detail::mix(v.size());
    for (const R& e : v) h = detail::combineOrdered(h, recordHash(schema(), &e));
    return h;
  }
  static std::uint64_t hashOptional(const void* m) {
    const auto& o = *static_cast<const Opt*>(m);
    return o ? recordHash(schema(), &*o) : detail::kAbsentHash;
  }
  static std::uint64_t hashRequired(const void* m) { return recordHash(schema(), m); }
  static std::uint64_t hashList(const void* m) { return hashVec(*static_cast<const Vec*>(m)); }
  static std::uint64_t hashOptionalList(const void* m) {
    const auto& o = *static_cast<const OptVec*>(m);
    return o ? hashVec(*o) : detail::kAbsentHash;
  }
  // Filled in only by the optional-list tables; the other shapes hold nullptr in this slot, so
  // test it before calling.
  static void setEmpty(void* m) { static_cast<OptVec*>(m)->emplace(); }

  // The initialisers are positional and must follow the member order of FieldOps. Size and
  // alignment describe the member as stored, so this one gives sizeof(Opt), not sizeof(R).
  static constexpr FieldOps kOptional{Kind::record,     Shape::optional, sizeof(Opt),         alignof(Opt),
                                      &schema,          nullptr,         &readOptional<Json>, &readOptional<DomValue>,
                                      &presentOptional, &writeOptional,  &equals<Opt>,        &hashOptional,
                                      nullptr};
  static constexpr FieldOps kRequired{Kind::record,   Shape::required, sizeof(R),           alignof(R),
                                      &schema,        nullptr,         &readRequired<Json>, &readRequired<DomValue>,
                                      &presentAlways, &writeRequired,  &equals<R>,          &hashRequired,
                                      nullptr};
  static constexpr FieldOps kList{
      Kind::record,        Shape::list,    sizeof(Vec), alignof(Vec), &schema,   nullptr, &readList<Json>,
      &readList<DomValue>, &presentAlways, &writeList,  &equals<Vec>, &hashList, nullptr};
  static constexpr FieldOps kOptionalList{Kind::record,
                                          Shape::optionalList,
                                          sizeof(OptVec),
                                          alignof(OptVec),
                                          &schema,
                                          nullptr,
                                          &readOptionalList<Json>,
                                          &readOptionalList<DomValue>,
                                          &presentOptionalList,
                                          &writeOptionalList,
                                          &equals<OptVec>,
                                          &hashOptionalList,
                                          &setEmpty};
};

// The ops of a SharedList<R> member and of its std::optional: read into a fresh vector that is then shared,
// written, compared and hashed like the std::vector<R> of the same records.
template <class R>
struct SharedRecordListOps {
  using List = SharedList<R>;
  using OptList = std::optional<List>;
  using Vec = std::vector<R>;

  static const Schema& schema() { return R::wireSchema(); }
  template <class V>
  static List read(const V& v) {
    // Read into a local vector first. If an element fails, the exception leaves before the
    // assignment in readList or readOptionalList, and the member keeps its former list.
    Vec items;
    RecordFieldOps<R>::readAny(v, items);
    return List(std::move(items));
  }
  template <class V>
  static void readList(const V& v, void* m) {
    *static_cast<List*>(m) = read(v);
  }
  template <class V>
  static void readOptionalList(const V& v, void* m) {
    *static_cast<OptList*>(m) = read(v);
  }
  static bool presentAlways(const void*) { return true; }
  static bool presentOptionalList(const void* m) { return static_cast<const OptList*>(m)->has_value(); }
  static void writeList(const void* m, Json& out) {
    // Hands the inner vector to the plain list writer, so both list types produce the same JSON
    // for the same records.
    RecordFieldOps<R>::writeVec(static_cast<const List*>(m)->items(), out);
  }
  static void writeOptionalList(const void* m, Json& out) {
    // Two dereferences, from the pointer to the optional and from that to the list; valid only
    // while presentOptionalList is true.
    RecordFieldOps<R>::writeVec((**static_cast<const OptList*>(m)).items(), out);
  }
  template <class M>
  static bool equals(const void* a, const void* b) {
    return *static_cast<const M*>(a) == *static_cast<const M*>(b);
  }
  static std::uint64_t hashList(const void* m) {
    return RecordFieldOps<R>::hashVec(static_cast<const List*>(m)->items());
  }
  static std::uint64_t hashOptionalList(const void* m) {
    const auto& o = *static_cast<const OptList*>(m);
    // Shares hashVec and kAbsentHash with the std::vector ops, so replacing a vector member by a
    // SharedList leaves its hash unchanged.
    return o ? RecordFieldOps<R>::hashVec(o->items()) : detail::kAbsentHash;
  }
  static void setEmpty(void* m) { static_cast<OptList*>(m)->emplace(); }

  // Reports the same kind and shape as the std::vector table; the size and alignment are those of
  // the SharedList object, not of a vector.
  static constexpr FieldOps kList{
      Kind::record,        Shape::list,    sizeof(List), alignof(List), &schema,   nullptr, &readList<Json>,
      &readList<DomValue>, &presentAlways, &writeList,   &equals<List>, &hashList, nullptr};
  static constexpr FieldOps kOptionalList{Kind::record,
                                          Shape::optionalList,
                                          sizeof(OptList),
                                          alignof(OptList),
                                          &schema,
                                          nullptr,
                                          &readOptionalList<Json>,
                                          &readOptionalList<DomValue>,
                                          &presentOptionalList,
                                          &writeOptionalList,
                                          &equals<OptList>,
                                          &hashOptionalList,
                                          &setEmpty};
};

// The ops of a SharedRecord<R> member: read into a fresh value of its own, written, compared and hashed like
// the std::optional<R> of the same record.
template <class R>
struct SharedRecordOps {
  using Held = SharedRecord<R>;

  static const Schema& schema() { return R::wireSchema(); }
  template <class V>
  static void readOptional(const V& v, void* m) {
    // emplace() comes first, so reading fills a new value and not one that another holder may
    // still refer to.
    RecordFieldOps<R>::readFieldsOf(v, &static_cast<Held*>(m)->emplace());
  }
  static bool presentOptional(const void* m) { return static_cast<const Held*>(m)->has_value(); }
  // Valid only while presentOptional is true, as the held record is dereferenced unchecked.
  static void writeOptional(const void* m, Json& out) { writeRecord(schema(), &**static_cast<const Held*>(m), out); }
  static bool equals(const void* a, const void* b) {
    return *static_cast<const Held*>(a) == *static_cast<const Held*>(b);
  }
  static std::uint64_t hashOptional(const void* m) {
    const auto& o = *static_cast<const Held*>(m);
    return o ? recordHash(schema(), &*o) : detail::kAbsentHash;
  }

  static constexpr FieldOps kOptional{Kind::record,
                                      Shape::optional,
                                      sizeof(Held),
                                      alignof(Held),
                                      &schema,
                                      nullptr,
                                      &readOptional<Json>,
                                      &readOptional<DomValue>,
                                      &presentOptional,
                                      &writeOptional,
                                      &equals,
                                      &hashOptional,
                                      nullptr};
};

}  // namespace ulvi::wire

// The field table of a record declared with ULVI_WIRE_RECORD, in writer order, at the record's namespace
// scope in its .cpp. Also registers the record in the catalog.
#define ULVI_WIRE_FIELDS(T, ...)                                                           \
  const ::ulvi::wire::Schema& T::wireSchema() {                                            \
    static const ::ulvi::wire::Schema schema = ::ulvi::wire::makeSchema<T>({__VA_ARGS__}); \
    return schema;                                                                         \
  }                                                                                        \
  ULVI_WIRE_REGISTER(T)

// The field table of a record declared from a member list (member_list.h): one row per member, keyed by its
// name, in the list's order.
#define ULVI_WIRE_FIELD_ROW(Type, name) {#name, &WireSelf::name},
// WireSelf lets the row macro name the record, as a member list passes it only the type and the
// name. All three kinds map to the same row: label becomes {"label", &WireSelf::label}. The Type
// argument is ignored there, so a LIST member declared as std::optional<Type> in a request still
// gets shape optionalList, deduced from the member itself.
#define ULVI_WIRE_FIELD_LIST(T, MEMBERS)                                                                       \
  const ::ulvi::wire::Schema& T::wireSchema() {                                                                \
    using WireSelf = T;                                                                                        \
    static const ::ulvi::wire::Schema schema =                                                                 \
        ::ulvi::wire::makeSchema<T>({MEMBERS(ULVI_WIRE_FIELD_ROW, ULVI_WIRE_FIELD_ROW, ULVI_WIRE_FIELD_ROW)}); \
    return schema;                                                                                             \
  }                                                                                                            \
  ULVI_WIRE_REGISTER(T)
