#include "ulvi_common/domain/entity/bash/hardware_type.h"

#include <array>
#include <cctype>

namespace ulvi {

namespace {

struct Kind {
  HardwareType type;
  std::int64_t code;
  std::string_view name;
  std::string_view label;
};

constexpr std::array<Kind, 4> kKinds = {{{HardwareType::unknown, 0, "unknown", "Inconnu"},
                                         {HardwareType::kiosk, 1, "kiosk", "Kiosk"},
                                         {HardwareType::orbbecPersee, 2, "orbbecPersee", "Orbbec Persee"},
                                         {HardwareType::orbbecPersee2, 3, "orbbecPersee2", "Orbbec Persee 2"}}};

const Kind& kindOf(HardwareType type) {
  for (const Kind& k : kKinds) {
    if (k.type == type) return k;
  }
  return kKinds[0];
}

bool startsWithUpper(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::int64_t hardwareCode(HardwareType type) { return kindOf(type).code; }

HardwareType hardwareTypeFromValue(std::int64_t code) {
  for (const Kind& k : kKinds) {
    if (k.code == code) return k.type;
  }
  return HardwareType::unknown;
}

std::string_view hardwareTypeLabel(HardwareType type) { return kindOf(type).label; }

std::string toString(HardwareType type) { return "HardwareType." + std::string(kindOf(type).name); }

HardwareType hardwareTypeForHostName(std::string_view hostName) {
  if (startsWithUpper(hostName, "ORBP2R")) return HardwareType::orbbecPersee2;
  if (startsWithUpper(hostName, "ORBPER")) return HardwareType::orbbecPersee;
  return HardwareType::unknown;
}

}  // namespace ulvi
