#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ulvi {

struct CodeEntry {
  std::string_view key;
  int code;
};

// A fixed map from text to integer that keeps its declaration order; built at compile time, so it
// can be used from any static initialiser.
template <std::size_t N>
class CodeTable {
 public:
  constexpr explicit CodeTable(std::array<CodeEntry, N> entries) : entries_(entries) {}

  constexpr std::optional<int> find(std::string_view key) const {
    for (const auto& e : entries_)
      if (e.key == key) return e.code;
    return std::nullopt;
  }
  constexpr bool contains(std::string_view key) const { return find(key).has_value(); }
  // Throws std::out_of_range for a key the table does not hold.
  int at(std::string_view key) const {
    if (auto c = find(key)) return *c;
    throw std::out_of_range("no code for key \"" + std::string(key) + "\"");
  }
  // The first key with this code.
  constexpr std::optional<std::string_view> keyOf(int code) const {
    for (const auto& e : entries_)
      if (e.code == code) return e.key;
    return std::nullopt;
  }

  constexpr std::size_t size() const { return N; }
  constexpr auto begin() const { return entries_.begin(); }
  constexpr auto end() const { return entries_.end(); }

 private:
  std::array<CodeEntry, N> entries_;
};

}  // namespace ulvi
