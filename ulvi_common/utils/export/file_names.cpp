/*
 * Turns outside text into a single file name and finds a free variant of it in a folder. Cutting
 * and numbering both split the name at the same point, so the extension stays at the end in either
 * case.
 */
#include "ulvi_common/utils/export/file_names.h"

#include <system_error>

namespace ulvi::file_export {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The byte length of `s` cut to at most `max` bytes without splitting a UTF-8 sequence.
std::size_t utf8Cut(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s.size();
  // s[n] is the first byte left out; while it is a continuation byte, the cut lies inside a
  // character. For "aé" (3 bytes) and a limit of 2, n steps back to 1 and only "a" remains.
  std::size_t n = max;
  while (n > 0 && isContinuation(static_cast<unsigned char>(s[n]))) --n;
  return n;
}

std::size_t extensionStart(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name.size();
  return dot;
}

}  // namespace

std::string safeFileComponent(std::string_view name, std::size_t maxBytes) {
  if (maxBytes == 0) maxBytes = 1;
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
      out.push_back('_');
    else
      out.push_back(ch);
  }
  // This is enough for the special names: "." becomes "_" and ".." becomes "_.".
  if (!out.empty() && out.front() == '.') out.front() = '_';
  if (out.size() > maxBytes) {
    const std::size_t ext = extensionStart(out);
    const std::string_view extension = std::string_view(out).substr(ext);
    // The extension is kept only when it is shorter than half the limit, which leaves the stem the
    // larger share. With a limit of 200, a 250-byte name ending in ".xlsx" keeps 195 bytes of
    // stem.
    if (!extension.empty() && extension.size() < maxBytes / 2) {
      const std::size_t stem = utf8Cut(std::string_view(out).substr(0, ext), maxBytes - extension.size());
      out = out.substr(0, stem) + std::string(extension);
    } else {
      out.resize(utf8Cut(out, maxBytes));
    }
  }
  if (out.empty()) out = "_";
  return out;
}

std::string numberedName(std::string_view name, int n) {
  const std::size_t ext = extensionStart(name);
  return std::string(name.substr(0, ext)) + " (" + std::to_string(n) + ")" + std::string(name.substr(ext));
}

std::filesystem::path uniqueNameIn(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  auto candidate = folder / std::string(name);
  // symlink_status looks at the link itself, so a dangling link counts as a taken name.
  for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)); ++n)
    candidate = folder / numberedName(name, n);
  return candidate;
}

bool hasExtension(const std::filesystem::path& path, std::string_view extension) {
  const std::string s = path.filename().string();
  if (s.size() < extension.size()) return false;
  const std::string_view tail = std::string_view(s).substr(s.size() - extension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(tail[i]) != lower(extension[i])) return false;
  }
  return true;
}

}  // namespace ulvi::file_export
