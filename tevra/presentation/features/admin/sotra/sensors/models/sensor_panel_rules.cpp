#include "tevra/presentation/features/admin/sotra/sensors/models/sensor_panel_rules.h"

#include <cctype>

namespace tevra::admin::sotra {

bool isStockLikeLabel(const std::optional<std::string>& label) {
  if (!label || label->empty()) return false;
  const std::string& l = *label;
  if (l.front() == '_') return true;
  return l.size() >= 4 && std::tolower(static_cast<unsigned char>(l[0])) == 'e' && l[1] == '2' &&
         std::tolower(static_cast<unsigned char>(l[2])) == 'e' && (l[3] == '-' || l[3] == '_');
}

bool isUlvicoreOid(std::string_view id) {
  static constexpr std::size_t kGroups[] = {8, 4, 4, 4, 12};
  std::size_t at = 0;
  for (std::size_t g = 0; g < 5; ++g) {
    if (g > 0) {
      if (at >= id.size() || id[at] != '-') return false;
      ++at;
    }
    for (std::size_t i = 0; i < kGroups[g]; ++i, ++at) {
      if (at >= id.size() || !std::isxdigit(static_cast<unsigned char>(id[at]))) return false;
    }
  }
  return at == id.size();
}

std::string PanelError::text(std::string (*translate)(std::string_view)) const {
  if (key.empty()) return arg;
  std::string out = translate(key);
  for (auto at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + arg.size()))
    out.replace(at, 3, arg);
  return out;
}

}  // namespace tevra::admin::sotra
