/*
 * Builds debug text from named values, joined by a separator.
 */
#include "ulvi_common/utils/debug_dump.h"

#include <sstream>

namespace ulvi {

std::string debugText(std::string_view v) { return std::string(v); }

std::string debugText(double v) {
  std::ostringstream s;
  // Default stream precision keeps six significant digits: 3.14159265 gives "3.14159".
  s << v;
  return s.str();
}

std::string debugText(const std::vector<std::string>& items) {
  std::string s = "[";
  for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + items[i];
  return s + "]";
}

DebugDump& DebugDump::line(std::string_view name, std::string_view value) {
  // Placed before every entry but the first, so none trails.
  if (!out_.empty()) out_ += separator_;
  out_.append(name).append(": ").append(value);
  return *this;
}

}  // namespace ulvi
