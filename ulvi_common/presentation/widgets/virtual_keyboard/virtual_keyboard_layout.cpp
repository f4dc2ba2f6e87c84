#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_layout.h"

namespace ulvi {
namespace {

VirtualKeyboardKey plain(std::string v) { return {v, v, std::nullopt, false, false}; }
VirtualKeyboardKey shifted(std::string v, std::string s) { return {v, v, std::move(s), false, false}; }
VirtualKeyboardKey special(std::string v, std::string label, bool wide = false) {
  return {std::move(v), std::move(label), std::nullopt, true, wide};
}

// "a" -> a/A for every letter of `letters`.
VirtualKeyboardRow letterRow(std::string_view letters) {
  VirtualKeyboardRow row;
  for (char c : letters) {
    const std::string v(1, c);
    row.push_back(shifted(v, std::string(1, static_cast<char>(c - 'a' + 'A'))));
  }
  return row;
}

VirtualKeyboardRow plainRow(std::initializer_list<const char*> values) {
  VirtualKeyboardRow row;
  for (const char* v : values) row.push_back(plain(v));
  return row;
}

const VirtualKeyboardKey kBackspace = special("backspace", "⌫");
const VirtualKeyboardKey kShift = special("shift", "⇧");
const VirtualKeyboardKey kSymbols = special("symbols", "!#1");
const VirtualKeyboardKey kCapsLock = special("capslock", "🔒");

VirtualKeyboardRow bottomRow(const char* space, const char* enter) {
  return {kShift, kSymbols, special("space", space, true), special("enter", enter, true)};
}

VirtualKeyboardRow digitRow(std::initializer_list<const char*> shifts) {
  VirtualKeyboardRow row{plain("@")};
  const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  int i = 0;
  for (const char* s : shifts) row.push_back(shifted(digits[i++], s));
  row.push_back(kBackspace);
  return row;
}

VirtualKeyboardRow fourthRow(std::string_view letters) {
  VirtualKeyboardRow row{kCapsLock};
  for (auto& k : letterRow(letters)) row.push_back(std::move(k));
  row.push_back(shifted(",", "<"));
  row.push_back(shifted(".", ">"));
  row.push_back(shifted("/", "?"));
  return row;
}

const VirtualKeyboardRow& symbolRow(int i) {
  static const VirtualKeyboardRow rows[] = {
      plainRow({"!", "#", "$", "%", "^", "*", ")", "=", "+", "["}),
      plainRow({"]", "\\", "|", ";", ":", "`", "~", ",", ".", "<"}),
      plainRow({">", "/", "?", "{", "}", "§", "°", "€", "£", "¥"}),
  };
  return rows[i];
}

VirtualKeyboardTable symbols(const VirtualKeyboardTable& letters) {
  return {letters[0], symbolRow(0), symbolRow(1), symbolRow(2), letters[4]};
}

const VirtualKeyboardTable& qwertyLetters() {
  static const VirtualKeyboardTable t{digitRow({"!", "@", "#", "$", "%", "^", "&", "*", "(", ")"}),
                                      letterRow("qwertyuiop"), letterRow("asdfghjkl"), fourthRow("zxcvbnm"),
                                      bottomRow("Space", "Enter")};
  return t;
}

const VirtualKeyboardTable& azertyLetters() {
  static const VirtualKeyboardTable t{digitRow({"&", "é", "\"", "'", "(", "-", "è", "_", "ç", "à"}),
                                      letterRow("azertyuiop"), letterRow("qsdfghjkl"), fourthRow("wxcvbnm"),
                                      bottomRow("Espace", "Entrée")};
  return t;
}

const VirtualKeyboardTable& numericTable() {
  static const VirtualKeyboardTable t{
      plainRow({"1", "2", "3"}), plainRow({"4", "5", "6"}), plainRow({"7", "8", "9"}),
      VirtualKeyboardRow{plain("+"), plain("0"), kBackspace},
      VirtualKeyboardRow{special("space", "Space", true), special("enter", "Enter", true)}};
  return t;
}

}  // namespace

const VirtualKeyboardTable& virtualKeyboardTable(VirtualKeyboardLayout layout, VirtualKeyboardState state) {
  static const VirtualKeyboardTable qwertySymbols = symbols(qwertyLetters());
  static const VirtualKeyboardTable azertySymbols = symbols(azertyLetters());
  switch (layout) {
    case VirtualKeyboardLayout::numeric:
      return numericTable();
    case VirtualKeyboardLayout::azerty:
      return state == VirtualKeyboardState::symbols ? azertySymbols : azertyLetters();
    case VirtualKeyboardLayout::qwerty:
      break;
  }
  return state == VirtualKeyboardState::symbols ? qwertySymbols : qwertyLetters();
}

std::string_view layoutName(VirtualKeyboardLayout layout) {
  switch (layout) {
    case VirtualKeyboardLayout::azerty:
      return "azerty";
    case VirtualKeyboardLayout::numeric:
      return "numeric";
    case VirtualKeyboardLayout::qwerty:
      break;
  }
  return "qwerty";
}

}  // namespace ulvi
