#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ulvi {

// The sections of a NetworkManager keyfile as a tolerant reader sees them: section names and keys in the
// order of their first appearance, values as written (no escape sequence is decoded).
class KeyfileSections {
 public:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;

    const std::string* find(std::string_view key) const;
  };

  // Lines are split at line feeds and trimmed; empty lines and lines starting with '#' are skipped;
  // "[name]" opens (or continues) a section; "key=value" (first '=', at position 1 or later) sets a key
  // of the open section, a later value replacing an earlier one. Anything else is ignored.
  static KeyfileSections parse(std::string_view text);

  const std::vector<Section>& sections() const { return sections_; }
  const Section* section(std::string_view name) const;
  // The value of `key` in `section`, or absent when either is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  // One value read straight from the text, section and key compared ignoring case: lines end at a line feed,
  // a carriage return or both; the first line of the section with the key decides, and an empty value is
  // none. A section may be opened again further down; keys before any header belong to none.
  static std::optional<std::string> lookup(std::string_view text, std::string_view section, std::string_view key);

 private:
  std::vector<Section> sections_;
};

// The text without leading and trailing white space (blanks, tabs, carriage returns, line feeds...).
std::string_view trimKeyfileText(std::string_view text);

}  // namespace ulvi
