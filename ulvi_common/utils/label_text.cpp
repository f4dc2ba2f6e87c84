#include "ulvi_common/utils/label_text.h"

#include <algorithm>

#include "base/json/json.h"

namespace ulvi {

namespace {

constexpr std::string_view kZeroWidthSpace = "\u200B";

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool breaks(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string labelText(std::string_view text, std::size_t maxCharacters) {
  // Only the head is looked at: a cut text needs no more than four bytes a character.
  const std::size_t head = maxCharacters * 4 + 4;
  std::string valid = base::json::toValidUtf8(text.substr(0, std::min(text.size(), head)));
  std::size_t characters = 0;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if (continuation(valid[i])) continue;
    if (characters++ == maxCharacters) {
      valid.resize(i);
      return valid + "…";
    }
  }
  if (text.size() > head) return valid + "…";
  return valid;
}

std::string bodyText(std::string_view text, std::size_t maxCharacters) {
  const std::string cut = labelText(text, maxCharacters);
  std::string out;
  out.reserve(cut.size() + cut.size() / kUnbrokenRunMax * kZeroWidthSpace.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    const char c = cut[i];
    if (!continuation(c)) {
      if (breaks(c) || std::string_view(cut).substr(i, kZeroWidthSpace.size()) == kZeroWidthSpace) {
        run = 0;
      } else if (run++ == kUnbrokenRunMax) {
        out += kZeroWidthSpace;
        run = 1;
      }
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace ulvi
