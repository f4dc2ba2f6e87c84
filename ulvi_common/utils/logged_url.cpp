#include "ulvi_common/utils/logged_url.h"

namespace ulvi {

std::string maskTokenSegments(std::string_view path) {
  std::string out(path);
  for (std::string_view prefix : kTokenPathPrefixes) {
    std::size_t from = 0;
    while (true) {
      const auto at = out.find(prefix, from);
      if (at == std::string::npos) break;
      const auto start = at + prefix.size();
      const auto end = out.find_first_of("/?#", start);
      const auto stop = end == std::string::npos ? out.size() : end;
      // An empty segment has nothing to mask and stays as it is.
      if (start < stop) out.replace(start, stop - start, "***");
      // Resumes at the mask rather than after the next slash, since that slash may itself begin
      // another prefix.
      from = start;
    }
  }
  return out;
}

std::string loggedUrl(std::string_view url) {
  std::string out = maskTokenSegments(url.substr(0, url.find_first_of("?#")));
  if (url.find_first_of("?#") != std::string_view::npos) out += "?…";
  return out;
}

std::string logSafe(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole.
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      // High half first: 0x1b gives '1', then 'b'.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace ulvi
