#pragma once

// Domain entities read and write JSON through a field table, as wire records do, plus what their servers
// need beyond the wire conventions:
//   - several keys per field, tried in order (camel case first, then the capitalised or snake-case
//     spelling); a key holding null counts as missing; the first key is the one written;
//   - defaults for missing keys: the member's initial value, or the codec's `missing` hook;
//   - required keys (a missing one fails the read);
//   - per-field codecs for the lenient readers (a wrong type reads as absent, a time that does not parse
//     reads as absent, numbers sent as text...);
//   - tables that write absent members as null instead of leaving them out.
// Unless a row names a codec, values go through the wire framework's member codecs (texts must be texts,
// numbers are truncated to integers, ISO-8601 date-times, free JSON objects) or, for a nested entity, its
// own fromJson and toJson. Failures are wire::ReadError naming the entity and the key path.
//
//   const JsonTable<Event>& table() {
//     static const JsonTable<Event> t("Event", JsonAbsent::writeNull,
//         {{{"id"}, &Event::id},
//          {{"message", "description"}, &Event::message},
//          {{"eventDate"}, &Event::eventDate, codec::lenientDateTime()}});
//     return t;
//   }
//
// Include this in .cpp files only: it pulls in nlohmann.
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvi {

using base::json::Json;

// How one member is read from a JSON value and written back.
template <class M>
struct JsonCodec {
  void (*read)(const Json& value, M& member);  // `value` is never null; throws wire::ReadError
  bool (*present)(const M& member);            // whether there is a value to write
  void (*write)(const M& member, Json& out);   // only called when present
  void (*missing)(M& member) = nullptr;        // no key holds a value; null keeps the initial value
};

// An entity type with its own JSON forms (a domain entity or a wire record).
template <class R>
concept JsonEntity = requires(const Json& j, const R& r) {
  { R::fromJson(j) } -> std::same_as<R>;
  { r.toJson() } -> std::same_as<Json>;
};

namespace json_table_detail {

// Which of the four shapes of a nested entity a member type is; entity lists read strictly.
template <class M>
struct EntityShape {
  static constexpr int kind = 0;  // not an entity
};
template <class R>
requires JsonEntity<R>
struct EntityShape<R> {
  static constexpr int kind = 1;
  using Entity = R;
};
template <class R>
requires JsonEntity<R>
struct EntityShape<std::optional<R>> {
  static constexpr int kind = 2;
  using Entity = R;
};
template <class R>
requires JsonEntity<R>
struct EntityShape<std::vector<R>> {
  static constexpr int kind = 3;
  using Entity = R;
};
template <class R>
requires JsonEntity<R>
struct EntityShape<std::optional<std::vector<R>>> {
  static constexpr int kind = 4;
  using Entity = R;
};

template <class R>
void readEntityList(const Json& value, std::vector<R>& out, bool skipNonObjects) {
  if (!value.is_array()) throw wire::ReadError(std::string("expected an array, got ") + value.type_name());
  out.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& element = value[i];
    if (skipNonObjects && !element.is_object()) continue;
    try {
      if (element.is_null()) throw wire::ReadError("null element");
      out.push_back(R::fromJson(element));
    } catch (const wire::ReadError& e) {
      throw e.within("[" + std::to_string(i) + "]");
    }
  }
}

template <class R>
void writeEntityList(const std::vector<R>& items, Json& out) {
  out = Json::array();
  for (const R& item : items) out.push_back(item.toJson());
}

}  // namespace json_table_detail

// The codec a row gets when it names none.
template <class M>
JsonCodec<M> defaultCodec() {
  using namespace json_table_detail;
  constexpr int kind = EntityShape<M>::kind;
  if constexpr (kind == 1) {
    return {[](const Json& v, M& m) { m = M::fromJson(v); }, [](const M&) { return true; },
            [](const M& m, Json& out) { out = m.toJson(); }};
  } else if constexpr (kind == 2) {
    using R = typename EntityShape<M>::Entity;
    return {[](const Json& v, M& m) { m = R::fromJson(v); }, [](const M& m) { return m.has_value(); },
            [](const M& m, Json& out) { out = m->toJson(); }};
  } else if constexpr (kind == 3) {
    using R = typename EntityShape<M>::Entity;
    return {[](const Json& v, M& m) { readEntityList<R>(v, m, false); }, [](const M&) { return true; },
            [](const M& m, Json& out) { writeEntityList<R>(m, out); }};
  } else if constexpr (kind == 4) {
    using R = typename EntityShape<M>::Entity;
    return {[](const Json& v, M& m) { readEntityList<R>(v, m.emplace(), false); },
            [](const M& m) { return m.has_value(); }, [](const M& m, Json& out) { writeEntityList<R>(*m, out); }};
  } else {
    return {[](const Json& v, M& m) { wire::opsFor<M>().read(v, &m); },
            [](const M& m) { return wire::opsFor<M>().present(&m); },
            [](const M& m, Json& out) { wire::opsFor<M>().write(&m, out); }};
  }
}

// Marks a row whose key must be present (and not null).
struct JsonRequired {};
inline constexpr JsonRequired jsonRequired{};

// What a table writes for an absent member.
enum class JsonAbsent { omit, writeNull };

// A key that is read for its type only: its value (when not null) must be what `check` accepts, else the read
// fails as for a kept member; nothing is kept or written. `jsonCheckedAs<M>()` checks as a member of type M.
struct JsonChecked {
  void (*check)(const Json& value);  // throws wire::ReadError
};
template <class M>
JsonChecked jsonCheckedAs() {
  return {[](const Json& v) {
    M scratch{};
    defaultCodec<M>().read(v, scratch);
  }};
}

template <class T>
class JsonTable {
 public:
  struct Row {
    template <class M>
    Row(std::initializer_list<std::string_view> keys, M T::*member) : Row(keys, member, defaultCodec<M>()) {}
    template <class M>
    Row(std::initializer_list<std::string_view> keys, M T::*member, JsonRequired)
        : Row(keys, member, defaultCodec<M>(), true) {}
    template <class M>
    Row(std::initializer_list<std::string_view> keys, M T::*member, JsonCodec<M> fieldCodec, bool required = false)
        : keys(keys),
          required(required),
          read([member, fieldCodec](const Json& v, T& t) { fieldCodec.read(v, t.*member); }),
          missing([member, fieldCodec](T& t) {
            if (fieldCodec.missing) fieldCodec.missing(t.*member);
          }),
          present([member, fieldCodec](const T& t) { return fieldCodec.present(t.*member); }),
          write([member, fieldCodec](const T& t, Json& out) { fieldCodec.write(t.*member, out); }) {}
    template <class M>
    Row(std::initializer_list<std::string_view> keys, M T::*member, JsonCodec<M> fieldCodec, JsonRequired)
        : Row(keys, member, fieldCodec, true) {}
    Row(std::initializer_list<std::string_view> keys, JsonChecked checked)
        : keys(keys),
          required(false),
          kept(false),
          read([check = checked.check](const Json& v, T&) { check(v); }),
          missing([](T&) {}),
          present([](const T&) { return false; }),
          write([](const T&, Json&) {}) {}

    std::vector<std::string_view> keys;
    bool required;
    bool kept = true;  // false: a checked key, never written
    std::function<void(const Json&, T&)> read;
    std::function<void(T&)> missing;
    std::function<bool(const T&)> present;
    std::function<void(const T&, Json&)> write;
  };

  JsonTable(std::string name, JsonAbsent absent, std::initializer_list<Row> rows)
      : name_(std::move(name)), absent_(absent), rows_(rows) {}

  const std::string& name() const { return name_; }

  T read(const Json& json) const {
    if (!json.is_object()) {
      throw wire::ReadError(name_, {}, std::string("expected an object, got ") + json.type_name());
    }
    T record{};
    for (const Row& row : rows_) {
      const Json* value = nullptr;
      std::string_view key;
      for (std::string_view k : row.keys) {
        const auto it = json.find(std::string(k));
        if (it != json.end() && !it->is_null()) {
          value = &*it;
          key = k;
          break;
        }
      }
      if (value == nullptr) {
        if (row.required) throw wire::ReadError(name_, std::string(row.keys.front()), "required member is missing");
        row.missing(record);
        continue;
      }
      try {
        row.read(*value, record);
      } catch (const wire::ReadError& e) {
        throw e.within(key).inRecord(name_);
      }
    }
    return record;
  }

  Json write(const T& record) const {
    Json out = Json::object();
    for (const Row& row : rows_) {
      if (!row.kept) continue;
      const std::string key(row.keys.front());
      if (row.present(record)) {
        Json value;
        row.write(record, value);
        out[key] = std::move(value);
      } else if (absent_ == JsonAbsent::writeNull) {
        out[key] = nullptr;
      }
    }
    return out;
  }

 private:
  std::string name_;
  JsonAbsent absent_;
  std::vector<Row> rows_;
};

// The text form of a decoded JSON value, as the servers' loose fields are read: a text as it is, a number
// in decimal, true or false, null as "null", an array or object as compact JSON.
std::string jsonTextForm(const Json& value);

// A decimal integer with an optional sign and nothing else (no blanks, no fraction), or absent.
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

// The codecs of the lenient fields.
namespace codec {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;
using OptTime = std::optional<wire::DateTime>;

template <class M>
bool hasValue(const M& m) {
  return m.has_value();
}

// A text, or absent when the value is of another type.
inline JsonCodec<OptText> lenientText() {
  return {[](const Json& v, OptText& m) { m = v.is_string() ? OptText(v.get<std::string>()) : std::nullopt; },
          &hasValue<OptText>, [](const OptText& m, Json& out) { out = *m; }};
}

// A list whose items are taken by their text forms; absent when the value is not a list.
inline JsonCodec<std::optional<std::vector<std::string>>> textForms() {
  using M = std::optional<std::vector<std::string>>;
  return {[](const Json& v, M& m) {
            if (!v.is_array()) {
              m.reset();
              return;
            }
            auto& items = m.emplace();
            for (const Json& item : v) items.push_back(jsonTextForm(item));
          },
          &hasValue<M>, [](const M& m, Json& out) { out = *m; }};
}

// An ISO-8601 date-time read from the value's text form; absent when it does not parse.
inline JsonCodec<OptTime> lenientDateTime() {
  return {[](const Json& v, OptTime& m) { m = wire::parseDateTime(jsonTextForm(v)); }, &hasValue<OptTime>,
          [](const OptTime& m, Json& out) { out = wire::formatDateTime(*m); }};
}

// A number (fraction dropped) or a decimal integer sent as text; absent for anything else.
inline JsonCodec<OptInt> integerOrDecimalText() {
  return {[](const Json& v, OptInt& m) {
            m.reset();
            if (v.is_number()) {
              try {
                wire::opsFor<OptInt>().read(v, &m);
              } catch (const wire::ReadError&) {
                m.reset();  // out of the 64-bit range
              }
            } else if (v.is_string()) {
              m = parseDecimalInteger(v.get_ref<const std::string&>());
            }
          },
          &hasValue<OptInt>, [](const OptInt& m, Json& out) { out = *m; }};
}

// An integral JSON number; a number with a decimal point, or any other type, fails.
void readWholeNumber(const Json& v, std::int64_t& out);
inline JsonCodec<OptInt> wholeNumber() {
  return {[](const Json& v, OptInt& m) { readWholeNumber(v, m.emplace()); }, &hasValue<OptInt>,
          [](const OptInt& m, Json& out) { out = *m; }};
}
inline JsonCodec<std::int64_t> requiredWholeNumber() {
  return {&readWholeNumber, [](const std::int64_t&) { return true; },
          [](const std::int64_t& m, Json& out) { out = m; }};
}

// A time read as UTC: a text without zone counts as UTC; a value that is not a text, or an empty text, is
// the current time; a text that does not parse fails.
wire::DateTime readUtcTime(const Json& v);
inline JsonCodec<OptTime> utcTime() {
  return {[](const Json& v, OptTime& m) { m = readUtcTime(v); }, &hasValue<OptTime>,
          [](const OptTime& m, Json& out) { out = wire::formatDateTime(*m); }};
}
wire::DateTime currentUtcTime();
// The same, and the current time when no key holds a value.
inline JsonCodec<wire::DateTime> utcTimeOrNow() {
  return {[](const Json& v, wire::DateTime& m) { m = readUtcTime(v); }, [](const wire::DateTime&) { return true; },
          [](const wire::DateTime& m, Json& out) { out = wire::formatDateTime(m); },
          [](wire::DateTime& m) { m = currentUtcTime(); }};
}

// A boolean, or a text that is true when it equals "true" in any letter case; absent for anything else.
inline JsonCodec<std::optional<bool>> booleanOrText() {
  using M = std::optional<bool>;
  return {[](const Json& v, M& m) {
            if (v.is_boolean()) {
              m = v.get<bool>();
            } else if (v.is_string()) {
              std::string s = v.get<std::string>();
              for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
              m = s == "true";
            } else {
              m.reset();
            }
          },
          &hasValue<M>, [](const M& m, Json& out) { out = *m; }};
}

// A nested entity read only when the value is an object; absent otherwise.
template <JsonEntity R>
JsonCodec<std::optional<R>> entityIfObject() {
  using M = std::optional<R>;
  return {[](const Json& v, M& m) {
            if (v.is_object()) {
              m = R::fromJson(v);
            } else {
              m.reset();
            }
          },
          &hasValue<M>, [](const M& m, Json& out) { out = m->toJson(); }};
}

// A list of entities whose items must be objects; a value that is not a list reads as an empty list.
template <JsonEntity R>
JsonCodec<std::vector<R>> entitiesIfList() {
  using M = std::vector<R>;
  return {[](const Json& v, M& m) {
            if (v.is_array()) {
              json_table_detail::readEntityList<R>(v, m, false);
            } else {
              m.clear();
            }
          },
          [](const M&) { return true; }, [](const M& m, Json& out) { json_table_detail::writeEntityList<R>(m, out); }};
}

// A list of entities in which items that are not objects are skipped.
template <JsonEntity R>
JsonCodec<std::optional<std::vector<R>>> objectEntities() {
  using M = std::optional<std::vector<R>>;
  return {[](const Json& v, M& m) { json_table_detail::readEntityList<R>(v, m.emplace(), true); }, &hasValue<M>,
          [](const M& m, Json& out) { json_table_detail::writeEntityList<R>(*m, out); }};
}

}  // namespace codec

}  // namespace ulvi
