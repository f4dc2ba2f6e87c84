#include "base/json/document_text.h"

#include <algorithm>

#include "base/json/json.h"

namespace base::json {

std::string toDocumentText(std::string_view text) {
  std::string valid = toValidUtf8(text);
  // Valid UTF-8 holds no byte under 0x20 but these characters themselves.
  const auto control = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
  };
  if (std::none_of(valid.begin(), valid.end(), control)) return valid;
  std::string out;
  out.reserve(valid.size() + 16);
  for (const char c : valid) {
    if (control(c))
      out += "\xEF\xBF\xBD";
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace base::json
