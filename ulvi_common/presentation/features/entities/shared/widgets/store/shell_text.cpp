#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"

#include <algorithm>
#include <cstdio>

#include "ulvi_common/core/localization/localization_extension.h"

namespace ulvi::shell_widgets {

std::string formatSize(std::int64_t bytes) {
  char buf[48];
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024) {
    std::snprintf(buf, sizeof buf, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.2f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buf;
}

std::string remoteBaseName(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string trimmed(std::string_view s) {
  const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return std::string(s);
}

namespace {

// The length of the valid UTF-8 sequence at `s[i]`, or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  std::uint32_t min = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  std::uint32_t cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void appendCodePoint(std::string& out, std::uint32_t cp) {
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

std::string displayOutput(std::string_view text, std::string_view more, std::size_t limit, std::size_t wholeSize) {
  wholeSize = std::max(wholeSize, text.size());
  std::string out;
  out.reserve(std::min(text.size(), limit) + 16);
  std::size_t i = 0;
  const std::size_t end = std::min(text.size(), limit);
  while (i < end) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A run of printable ASCII, tabs and line feeds (most output) goes over in one append.
    std::size_t run = i;
    while (run < end && ((text[run] >= 0x20 && text[run] < 0x7F) || text[run] == '\t' || text[run] == '\n')) ++run;
    if (run > i) {
      out.append(text.substr(i, run - i));
      i = run;
      continue;
    }
    if (c < 0x20) {
      appendCodePoint(out, 0x2400 + c);
      ++i;
    } else if (c == 0x7F) {
      appendCodePoint(out, 0x2421);
      ++i;
    } else if (const auto n = utf8Length(text, i); n == 0) {
      appendCodePoint(out, 0xFFFD);
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  if (i < wholeSize) {
    const auto left = (wholeSize - i + 1023) / 1024;
    std::string tail(more);
    if (const auto at = tail.find("{n}"); at != std::string::npos) tail.replace(at, 3, std::to_string(left));
    out += "\n" + tail;
  }
  return out;
}

std::string trWith(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text = ulvi::tr(key);
  for (const auto& [name, value] : values) {
    const std::string mark = "{" + name + "}";
    if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

}  // namespace ulvi::shell_widgets
