#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ulvi {

// The kind of device a bash template is meant for. `unknown` stands for any kind in filters.
enum class HardwareType { unknown, kiosk, orbbecPersee, orbbecPersee2 };

// The kind's integer code on the wire.
std::int64_t hardwareCode(HardwareType type);
// The first kind whose code is `code`; `unknown` for a code that none has.
HardwareType hardwareTypeFromValue(std::int64_t code);
// "Inconnu", "Kiosk", "Orbbec Persee", "Orbbec Persee 2".
std::string_view hardwareTypeLabel(HardwareType type);
// "HardwareType.kiosk" and the like.
std::string toString(HardwareType type);
// The kind of a sensor from its host name: one starting with ORBP2R (any case) is an orbbecPersee2, with
// ORBPER an orbbecPersee; any other is unknown.
HardwareType hardwareTypeForHostName(std::string_view hostName);

}  // namespace ulvi
