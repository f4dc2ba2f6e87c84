/*
 * Keeps the texts in a vector for their order and finds them through a hash index from key to
 * vector position.
 */
#include "ulvi_common/core/localization/translation_table.h"

#include <utility>

namespace ulvi {

void TranslationTable::set(std::string key, std::string text) {
  if (auto it = index_.find(key); it != index_.end()) {
    entries_[it->second].second = std::move(text);
    return;
  }
  // The position is the size before the append, and the key is copied here before the next line
  // moves it away.
  index_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), std::move(text));
}

void TranslationTable::merge(TranslationTable&& other) {
  if (entries_.empty()) {
    *this = std::move(other);
    return;
  }
  for (auto& [key, text] : other.entries_) set(std::move(key), std::move(text));
  other = TranslationTable();
}

// The pointer may dangle once the table is changed.
const std::string* TranslationTable::find(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

std::vector<std::string> TranslationTable::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [key, text] : entries_) out.push_back(key);
  return out;
}

}  // namespace ulvi
