#pragma once

#include <chrono>
#include <string>

namespace ulvi {

// The kind of a popup banner, in this order.
enum class TevraPopupType { error, info, success };

// "TevraPopupType." followed by the value's name.
std::string toString(TevraPopupType type);
// How long a popup of the type stays: 8 s for an error, 3 s otherwise.
std::chrono::milliseconds dismissalDelay(TevraPopupType type);

}  // namespace ulvi
