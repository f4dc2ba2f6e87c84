/*
 * Looks up map members without throwing and renders a value as short text, descending into lists
 * and maps.
 */
#include "engine/value.h"

#include <cstdio>

namespace engine {

const Value& Value::operator[](std::string_view key) const {
  // A miss returns a reference to this one shared null, which outlives the call, so lookups can be
  // chained: v["a"]["b"] is null when "a" is absent.
  static const Value null;
  const auto* map = getIf<Map>();
  if (!map) return null;
  // The map's std::less<> compares a string_view with the keys directly, without building a
  // string.
  auto it = map->find(key);
  return it == map->end() ? null : it->second;
}

std::string Value::toString() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      // %g keeps six significant digits, so 1234567.0 prints as 1.23457e+06.
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const Bytes& b) const { return "bytes[" + std::to_string(b.size()) + "]"; }
    std::string operator()(const List& l) const {
      std::string out = "[";
      for (std::size_t i = 0; i < l.size(); ++i) out += (i ? ", " : "") + l[i].toString();
      return out + "]";
    }
    std::string operator()(const Map& m) const {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, v] : m) {
        out += (first ? "" : ", ") + k + ": " + v.toString();
        first = false;
      }
      return out + "}";
    }
  };
  return std::visit(Visitor{}, v_);
}

}  // namespace engine
