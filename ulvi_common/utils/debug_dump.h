#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi {

// The value texts of the debug dumps: a text as it is, true/false, a number in decimal, a list as
// "[a, b]", an absent value as null. A type with its own text form is written by the caller.
std::string debugText(std::string_view v);
inline std::string debugText(const std::string& v) { return v; }
inline std::string debugText(const char* v) { return v; }
inline std::string debugText(bool v) { return v ? "true" : "false"; }
template <std::integral T>
requires(!std::same_as<T, bool>) std::string debugText(T v) { return std::to_string(v); }
std::string debugText(double v);
std::string debugText(const std::vector<std::string>& items);
template <class T>
std::string debugText(const std::optional<T>& v) {
  return v ? debugText(*v) : std::string("null");
}
// A list of records as "[a, b]", each by its own toString().
template <class T>
std::string debugRecords(const std::vector<T>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i].toString();
  return out + "]";
}
// Lists of records by key as "{k: [a, b], l: []}".
template <class Map>
std::string debugRecordsByKey(const Map& byKey) {
  std::string out = "{";
  for (const auto& [key, items] : byKey) out += (out.size() > 1 ? ", " : "") + key + ": " + debugRecords(items);
  return out + "}";
}

// The debug dump of a model or store (its toString(), for logs and the debug overlay): one line per field or
// computed value, its name, ": " and its value, the lines joined by ",\n" (the records) or, for the stores and
// services that list one value a line, by a bare line break (`DebugDump::lines()`).
//   return DebugDump().add("oid", oid()).add("label", label()).text();
class DebugDump {
 public:
  DebugDump() = default;
  static DebugDump lines() { return DebugDump("\n"); }

  template <class T>
  DebugDump& add(std::string_view name, const T& value) {
    return line(name, debugText(value));
  }
  DebugDump& line(std::string_view name, std::string_view value);

  // The lines joined.
  std::string text() const { return out_; }
  // The lines joined, then a line break and four blanks: the ending of the records' multi-line dumps.
  std::string block() const { return out_ + "\n    "; }

 private:
  explicit DebugDump(const char* separator) : separator_(separator) {}

  const char* separator_ = ",\n";
  std::string out_;
};

}  // namespace ulvi
