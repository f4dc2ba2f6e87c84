#pragma once

// A user message of the PIN dialogs: a translation key, the values of its "{name}" placeholders (plain text) and
// how it is shown.
#include <map>
#include <string>

namespace ulvi {

enum class PinMessageKind { success, warning, error };

struct PinMessage {
  std::string key;
  std::map<std::string, std::string> params;
  PinMessageKind kind = PinMessageKind::error;
  // Shown after the key's text and a space (a user name), untranslated.
  std::string trailing{};
  friend bool operator==(const PinMessage&, const PinMessage&) = default;
};

// Each "{name}" of `text` replaced by its value in `params`.
std::string fillPlaceholders(std::string text, const std::map<std::string, std::string>& params);

// Keeps the digits 0 to 9 of `typed`, at most 4 of them.
std::string pinDigits(const std::string& typed);

// Overwrites the characters of `secret` and empties it.
void wipe(std::string& secret);

}  // namespace ulvi
