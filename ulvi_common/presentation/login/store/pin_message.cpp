/*
 * Text helpers for the PIN dialogs: filling named placeholders, filtering typed digits and
 * clearing secrets.
 */
#include "ulvi_common/presentation/login/store/pin_message.h"

#include "base/crypto/secure_bytes.h"

namespace ulvi {

std::string fillPlaceholders(std::string text, const std::map<std::string, std::string>& params) {
  for (const auto& [name, value] : params) {
    const std::string mark = "{" + name + "}";
    // The search resumes after the inserted value, so a value that contains its own mark cannot
    // loop forever.
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// "12a345" gives "1234".
std::string pinDigits(const std::string& typed) {
  std::string digits;
  for (char c : typed)
    if (c >= '0' && c <= '9' && digits.size() < 4) digits.push_back(c);
  return digits;
}

void wipe(std::string& secret) {
  // Must come before clear(), which resets the length without overwriting the characters.
  base::crypto::detail::cleanse(secret.data(), secret.size());
  secret.clear();
}

}  // namespace ulvi
