#include "ulvi_common/utils/label_text.h"

#include <algorithm>

#include "base/json/json.h"

namespace ulvi {

std::string labelText(std::string_view text, std::size_t maxCharacters) {
  // Only the head is looked at: a cut text needs no more than four bytes a character.
  const std::size_t head = maxCharacters * 4 + 4;
  std::string valid = base::json::toValidUtf8(text.substr(0, std::min(text.size(), head)));
  std::size_t characters = 0;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(valid[i]) & 0xC0) == 0x80) continue;
    if (characters++ == maxCharacters) {
      valid.resize(i);
      return valid + "…";
    }
  }
  if (text.size() > head) return valid + "…";
  return valid;
}

}  // namespace ulvi
