#pragma once

// What a key press does to the keyboard's modes and to the edited text, with no widget involved.
#include <string>
#include <string_view>

#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_layout.h"

namespace ulvi {

// The panel's modes; they start again from lowercase each time the keyboard is shown.
struct VirtualKeyboardModes {
  VirtualKeyboardState state = VirtualKeyboardState::lowercase;
  bool isShiftActive = false;
  bool isSymbolsActive = false;
  bool isCapsLockActive = false;
  bool operator==(const VirtualKeyboardModes&) const = default;
};

// A field's text (UTF-8) and its cursor, counted in characters as text fields count them.
struct VirtualKeyboardText {
  std::string text;
  int cursor = 0;
  bool operator==(const VirtualKeyboardText&) const = default;
};

enum class VirtualKeyboardOutcome { none, modeChanged, textChanged, submit };

// The text a tap on `key` applies in `state`: the shift value, or a single character upper-cased, in the
// uppercase state; the value otherwise.
std::string virtualKeyText(const VirtualKeyboardKey& key, VirtualKeyboardState state);
// The text shown on the key.
std::string virtualKeyDisplayText(const VirtualKeyboardKey& key, VirtualKeyboardState state);

// Applies the text of a pressed key (see virtualKeyText) to the modes and the field. A cursor outside the
// text counts as the end of the text. Text goes in at the cursor; a selection is not replaced.
VirtualKeyboardOutcome applyVirtualKey(std::string_view keyText, VirtualKeyboardModes& modes,
                                       VirtualKeyboardText& field);

// Characters in UTF-8 text.
int utf8Length(std::string_view text);

}  // namespace ulvi
