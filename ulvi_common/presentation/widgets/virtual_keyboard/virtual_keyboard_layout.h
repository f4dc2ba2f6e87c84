#pragma once

// The on-screen keyboard's key tables: QWERTY and AZERTY (letters and symbols) and the numeric pad.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi {

enum class VirtualKeyboardLayout { qwerty, azerty, numeric };
enum class VirtualKeyboardState { lowercase, uppercase, symbols };

struct VirtualKeyboardKey {
  std::string value;  // inserted text, or "backspace", "space", "enter", "shift", "symbols", "capslock"
  std::string label;
  std::optional<std::string> shiftValue;
  bool isSpecial = false;
  bool isWide = false;
};

using VirtualKeyboardRow = std::vector<VirtualKeyboardKey>;
using VirtualKeyboardTable = std::vector<VirtualKeyboardRow>;

// The table drawn for a layout in a state (the numeric pad has no states).
const VirtualKeyboardTable& virtualKeyboardTable(VirtualKeyboardLayout layout, VirtualKeyboardState state);

// "qwerty", "azerty", "numeric".
std::string_view layoutName(VirtualKeyboardLayout layout);

}  // namespace ulvi
