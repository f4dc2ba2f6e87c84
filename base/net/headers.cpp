/*
 * Finds and edits header fields by scanning one vector in order, matching names through
 * equalsIgnoreCase, so repeated fields can stand side by side.
 */
#include "base/net/headers.h"

#include <algorithm>

namespace base::net {
namespace {
// Folds only A to Z, whatever the locale; all other bytes must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

void Headers::set(std::string name, std::string value) {
  // The old fields go first and the new one is appended, so a replaced field moves to the end.
  remove(name);
  add(std::move(name), std::move(value));
}

void Headers::remove(std::string_view name) {
  std::erase_if(entries_, [&](const Entry& e) { return equalsIgnoreCase(e.first, name); });
}

std::optional<std::string> Headers::get(std::string_view name) const {
  for (const auto& [n, v] : entries_)
    if (equalsIgnoreCase(n, name)) return v;
  return std::nullopt;
}

std::vector<std::string> Headers::all(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : entries_)
    if (equalsIgnoreCase(n, name)) out.push_back(v);
  return out;
}

}  // namespace base::net
