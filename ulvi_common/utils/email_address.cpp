/*
 * Checks an address by its text alone: it is split at the last "@" and each side is tested by its
 * own rules. The character tests compare ASCII ranges, so the locale has no influence and accented
 * letters are refused.
 */
#include "ulvi_common/utils/email_address.h"

#include <cstring>

namespace ulvi {
namespace {

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The characters RFC 5322 allows unquoted in a local part, dots aside.
bool isAtext(char c) { return isAlnum(c) || (c != '\0' && std::strchr("!#$%&'*+/=?^_`{|}~-", c) != nullptr); }

bool isValidLocalPart(std::string_view local) {
  if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') return false;
  char previous = 0;
  for (char c : local) {
    // A dot passes unless the character before it was one too: "a.b" is accepted, "a..b" fails at
    // its second dot.
    if (c == '.' ? previous == '.' : !isAtext(c)) return false;
    previous = c;
  }
  return true;
}

bool isValidLabel(std::string_view label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!isAlnum(c) && c != '-') return false;
  return true;
}

bool isValidDomain(std::string_view domain) {
  if (domain.empty() || domain.size() > 253) return false;
  std::size_t labels = 0;
  std::string_view last;
  // For "mail.example.com" `start` goes 0, 5, 13, and the piece without a dot ends the loop. A
  // trailing dot leaves an empty last label, which isValidLabel refuses.
  for (std::size_t start = 0;;) {
    const auto dot = domain.find('.', start);
    const auto label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!isValidLabel(label)) return false;
    ++labels;
    last = label;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A top-level domain is never all digits (that would be an IP address written wrongly).
  bool allDigits = true;
  for (char c : last) allDigits = allDigits && c >= '0' && c <= '9';
  return labels >= 2 && last.size() >= 2 && !allDigits;
}

}  // namespace

bool isValidEmailAddress(std::string_view text) {
  const auto at = text.rfind('@');
  if (at == std::string_view::npos) return false;
  return isValidLocalPart(text.substr(0, at)) && isValidDomain(text.substr(at + 1));
}

}  // namespace ulvi
