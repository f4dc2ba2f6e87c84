#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_keys.h"

#include <cctype>

namespace ulvi {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of character `index` (clamped to the text).
std::size_t byteOffset(std::string_view text, int index) {
  std::size_t i = 0;
  for (int n = 0; n < index && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && isContinuation(static_cast<unsigned char>(text[i]))) ++i;
  }
  return i;
}

void insertAt(VirtualKeyboardText& field, std::string_view inserted) {
  const auto at = byteOffset(field.text, field.cursor);
  field.text.insert(at, inserted);
  field.cursor += utf8Length(inserted);
}

}  // namespace

int utf8Length(std::string_view text) {
  int n = 0;
  for (char c : text)
    if (!isContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

std::string virtualKeyText(const VirtualKeyboardKey& key, VirtualKeyboardState state) {
  if (state == VirtualKeyboardState::uppercase) {
    if (key.shiftValue) return *key.shiftValue;
    if (key.value.size() == 1) return std::string(1, static_cast<char>(std::toupper(key.value[0])));
  }
  return key.value;
}

std::string virtualKeyDisplayText(const VirtualKeyboardKey& key, VirtualKeyboardState state) {
  if (key.value == "shift") return "⇧";
  if (key.value == "symbols") return "!#1";
  if (state == VirtualKeyboardState::uppercase && !key.isSpecial) return virtualKeyText(key, state);
  return key.label;
}

VirtualKeyboardOutcome applyVirtualKey(std::string_view keyText, VirtualKeyboardModes& modes,
                                       VirtualKeyboardText& field) {
  using State = VirtualKeyboardState;
  const int length = utf8Length(field.text);
  if (field.cursor < 0 || field.cursor > length) field.cursor = length;

  if (keyText == "backspace") {
    if (field.text.empty() || field.cursor < 1) return VirtualKeyboardOutcome::none;
    const auto from = byteOffset(field.text, field.cursor - 1);
    const auto to = byteOffset(field.text, field.cursor);
    field.text.erase(from, to - from);
    --field.cursor;
    return VirtualKeyboardOutcome::textChanged;
  }
  if (keyText == "space") {
    insertAt(field, " ");
    return VirtualKeyboardOutcome::textChanged;
  }
  if (keyText == "enter") return VirtualKeyboardOutcome::submit;
  if (keyText == "capslock") {
    if (modes.isCapsLockActive) {
      modes.isCapsLockActive = false;
      modes.state = State::lowercase;
    } else {
      modes.isCapsLockActive = true;
      modes.isShiftActive = false;
      modes.isSymbolsActive = false;
      modes.state = State::uppercase;
    }
    return VirtualKeyboardOutcome::modeChanged;
  }
  if (keyText == "shift") {
    if (modes.isShiftActive) {
      modes.isShiftActive = false;
      modes.state = State::lowercase;
    } else {
      modes.isShiftActive = true;
      modes.isCapsLockActive = false;
      modes.isSymbolsActive = false;
      modes.state = State::uppercase;
    }
    return VirtualKeyboardOutcome::modeChanged;
  }
  if (keyText == "symbols") {
    if (modes.isSymbolsActive) {
      modes.isSymbolsActive = false;
      // Back to what caps lock says, as after a character typed in symbols mode: the lock key and the
      // letters then agree.
      modes.state = modes.isCapsLockActive ? State::uppercase : State::lowercase;
    } else {
      modes.isSymbolsActive = true;
      modes.isShiftActive = false;
      modes.state = State::symbols;
    }
    return VirtualKeyboardOutcome::modeChanged;
  }
  insertAt(field, keyText);
  if (modes.isShiftActive || modes.isSymbolsActive) {
    modes.isShiftActive = false;
    modes.isSymbolsActive = false;
    modes.state = modes.isCapsLockActive ? State::uppercase : State::lowercase;
  }
  return VirtualKeyboardOutcome::textChanged;
}

}  // namespace ulvi
