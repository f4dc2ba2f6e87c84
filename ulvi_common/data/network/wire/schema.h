#pragma once

// The type-erased description of a wire record (its field table) and the one generic engine that reads,
// writes, compares, hashes and prints every record through it. Light: no nlohmann header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/json_fwd.h"

namespace ulvi::wire {

using base::json::Json;

class Schema;
class EnumInfo;
struct DateTime;
class JsonValue;
class JsonObject;
// A value of the parsed DOM of outside text (dom_value.h): records read it directly, without building a Json.
struct DomValue;

// The JSON kind of a member; follows from its C++ type.
enum class Kind : std::uint8_t { text, integer, real, boolean, dateTime, record, enumeration, object, value };

// How a member holds its kind; follows from its C++ type.
enum class Shape : std::uint8_t {
  optional,      // std::optional<X>: absent or null reads as absent; absent is left out when written
  required,      // X: absent or null fails the read; always written
  list,          // std::vector<X>: absent or null reads as empty; always written
  optionalList,  // std::optional<std::vector<X>>: absent or null reads as empty (or, with keepAbsent,
                 // stays absent); an unset list is left out when written
};

enum class FieldFlags : std::uint8_t {
  none = 0,
  // Only for std::optional<std::vector<X>>: an absent list stays absent when read.
  keepAbsent = 1,
  // The member holds a secret (password, token, key): the text form shows "***" in place of a present
  // value, at any depth, so logs of a record never carry it. Reader, writer, equality and hash unchanged.
  secret = 2,
};
inline constexpr FieldFlags keepAbsent = FieldFlags::keepAbsent;
inline constexpr FieldFlags secret = FieldFlags::secret;
inline constexpr bool hasFlag(FieldFlags flags, FieldFlags flag) {
  return (static_cast<unsigned>(flags) & static_cast<unsigned>(flag)) != 0;
}

// What the engine needs to know of one member type. One constant table per member type, not per field.
struct FieldOps {
  Kind kind;
  Shape shape;
  std::uint32_t size;
  std::uint32_t align;
  const Schema& (*schema)();      // record kind: the nested record's schema
  const EnumInfo& (*enumInfo)();  // enumeration kind
  // `value` is never JSON null. Throws ReadError. The two read the same way; one from a Json, one from the DOM.
  void (*read)(const Json& value, void* member);
  void (*readDom)(const DomValue& value, void* member);
  bool (*present)(const void* member);
  // Only called when present; `out` is null on entry.
  void (*write)(const void* member, Json& out);
  bool (*equals)(const void* a, const void* b);
  std::uint64_t (*hash)(const void* member);
  // optionalList only: makes the member an empty list.
  void (*setEmpty)(void* member);
};

struct Field {
  std::string_view key;
  std::uint32_t offset;
  FieldFlags flags;
  const FieldOps* ops;
};

// The field table of one record type, in writer order, with a key index for the reader.
class Schema {
 public:
  struct Layout {
    std::size_t size;
    std::size_t align;
    bool empty;
  };
  // Checks the table: distinct keys, flags that fit their members, and members that tile the record (a
  // member missing from the table is a programming error). Throws std::logic_error.
  Schema(std::string name, std::uint64_t typeHash, std::vector<Field> fields, Layout layout);

  const std::string& name() const { return name_; }
  std::uint64_t typeHash() const { return typeHash_; }
  const std::vector<Field>& fields() const { return fields_; }
  // Index of the field with `key`, or -1; `hint` is tried first (servers tend to send our order).
  int find(std::string_view key, std::size_t hint) const;
  const std::vector<std::uint16_t>& requiredFields() const { return required_; }
  const std::vector<std::uint16_t>& listsFilledWhenAbsent() const { return filledLists_; }

 private:
  std::string name_;
  std::uint64_t typeHash_;
  std::vector<Field> fields_;
  void indexKeys();

  std::vector<std::uint16_t> slots_;  // open-addressed key index (find)
  std::size_t mask_ = 0;
  std::vector<std::uint16_t> required_;
  std::vector<std::uint16_t> filledLists_;
};

// The generic record operations. `record` points to the record the schema describes.
// readRecord starts from a default-constructed record; a ReadError names the record and the path.
void readRecord(const Schema& schema, const Json& json, void* record);
void readDomRecord(const Schema& schema, const DomValue& json, void* record);
// Parses outside text (base::json::ParsedJson: simdjson, under the depth bound) and reads the record from its DOM.
// Throws base::json::JsonError for text that is not JSON, ReadError as readRecord.
void readRecordText(const Schema& schema, std::string_view text, void* record);
// readRecord, except that a std::optional<std::vector<...>> member whose key is absent or null stays unset
// instead of reading as [], at every depth (std::vector members still read as []). For a request read from
// a map of edited values, so that a list the map never gave can be told from one given empty.
void readRecordKeepingAbsentLists(const Schema& schema, const Json& json, void* record);
// While one lives, on this thread, a record of `schema` read with a required member absent or null keeps that
// member's default instead of failing. For a repair that fills in defaults (the open API's time ranges), so
// that the repaired value reads as it would once rebuilt, without rebuilding it.
class DefaultsForMissingMembers {
 public:
  explicit DefaultsForMissingMembers(const Schema& schema);
  ~DefaultsForMissingMembers();
  DefaultsForMissingMembers(const DefaultsForMissingMembers&) = delete;
  DefaultsForMissingMembers& operator=(const DefaultsForMissingMembers&) = delete;

 private:
  const Schema* previous_;
};
// While one lives, on this thread, an optional boolean member (a flag) of the wrong JSON type reads as absent
// instead of failing its record, and is noted: one wrong flag must not cost a list answer its whole record.
// Notes name the record type and the key ("Roomset.featureFallEnabled: expected a boolean, got number"),
// never the value. Readers stay pure: the caller logs the notes.
class AbsentForMistypedFlags {
 public:
  AbsentForMistypedFlags();
  ~AbsentForMistypedFlags();
  AbsentForMistypedFlags(const AbsentForMistypedFlags&) = delete;
  AbsentForMistypedFlags& operator=(const AbsentForMistypedFlags&) = delete;
  const std::vector<std::string>& notes() const { return notes_; }
  // The notes so far, handed over and cleared.
  std::vector<std::string> takeNotes() { return std::exchange(notes_, {}); }

 private:
  friend struct MistypedFlagSink;
  AbsentForMistypedFlags* previous_;
  std::vector<std::string> notes_;
};
void writeRecord(const Schema& schema, const void* record, Json& out);
bool recordEquals(const Schema& schema, const void* a, const void* b);
std::size_t recordHash(const Schema& schema, const void* record);
// The compact JSON text of writeRecord, with the values of secret members (FieldFlags::secret) masked.
std::string recordToString(const Schema& schema, const void* record);

// Ops of the built-in member types, chosen by overload on the tag; a member of any other type that is not
// a record or an enum does not compile.
template <class S>
struct ScalarTag {};
const FieldOps& scalarOps(ScalarTag<std::string>, Shape shape);   // text
const FieldOps& scalarOps(ScalarTag<std::int64_t>, Shape shape);  // integer
const FieldOps& scalarOps(ScalarTag<double>, Shape shape);        // real
const FieldOps& scalarOps(ScalarTag<bool>, Shape shape);          // boolean
const FieldOps& scalarOps(ScalarTag<DateTime>, Shape shape);      // date-time
const FieldOps& scalarOps(ScalarTag<JsonObject>, Shape shape);    // map (free JSON object)
const FieldOps& scalarOps(ScalarTag<JsonValue>, Shape shape);     // free value

// Building blocks of the record and enum ops templates (record_definition.h, wire_enum.h). The DOM forms have
// names of their own: an overload on DomValue, incomplete here, would break overload resolution for a Json.
namespace detail {
void readFields(const Schema& schema, const Json& json, void* record);  // errors carry a relative path
void readDomFields(const Schema& schema, const DomValue& json, void* record);
std::size_t expectArray(const Json& value);  // its size; throws ReadError
const Json& elementAt(const Json& array, std::size_t index);
void readRecordElement(const Schema& schema, const Json& element, void* record, std::size_t index);
void readDomRecordElement(const Schema& schema, const DomValue& element, void* record, std::size_t index);
// Reads a DOM array: `reserve(out, size)`, then `element(value, out, index)` for each element in order. Throws
// ReadError when `array` is not an array.
void readDomArray(const DomValue& array, void* out, void (*reserve)(void* out, std::size_t size),
                  void (*element)(const DomValue& value, void* out, std::size_t index));
void makeEmptyArray(Json& out);
Json& appendElement(Json& array);
std::uint64_t mix(std::uint64_t x);
std::uint64_t combineOrdered(std::uint64_t seed, std::uint64_t value);
inline constexpr std::uint64_t kAbsentHash = 0x5be0cd19137e2179ULL;
std::string typeName(const char* mangled);
std::string envelopeName(const FieldOps& data);
}  // namespace detail

}  // namespace ulvi::wire
