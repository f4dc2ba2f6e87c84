#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ulvi {

// The texts of one locale: key to text, in the order the keys were first stored (statistics list
// them so). Storing a key again replaces its text and keeps its place.
class TranslationTable {
 public:
  void set(std::string key, std::string text);
  // Every entry of `other` stored in its order, as set would (taken whole when this table is empty).
  void merge(TranslationTable&& other);
  void reserve(std::size_t keys) {
    entries_.reserve(keys);
    index_.reserve(keys);
  }
  // The key's text, or nullptr.
  const std::string* find(std::string_view key) const;
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  std::vector<std::string> keys() const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::pair<std::string, std::string>> entries_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

}  // namespace ulvi
