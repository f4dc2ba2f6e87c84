#include "ulvi_common/domain/entity/network/keyfile_sections.h"

#include <cctype>

namespace ulvi {

std::string_view trimKeyfileText(std::string_view text) {
  constexpr std::string_view kBlank = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

const std::string* KeyfileSections::Section::find(std::string_view key) const {
  for (const auto& [k, v] : entries) {
    if (k == key) return &v;
  }
  return nullptr;
}

KeyfileSections KeyfileSections::parse(std::string_view text) {
  KeyfileSections out;
  Section* current = nullptr;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimKeyfileText(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      const std::string_view name = line.substr(1, line.size() - 2);
      current = nullptr;
      for (Section& s : out.sections_) {
        if (s.name == name) current = &s;
      }
      if (current == nullptr) current = &out.sections_.emplace_back(Section{std::string(name), {}});
      continue;
    }
    if (current == nullptr) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    std::string key(trimKeyfileText(line.substr(0, eq)));
    std::string value(trimKeyfileText(line.substr(eq + 1)));
    bool replaced = false;
    for (auto& entry : current->entries) {
      if (entry.first == key) {
        entry.second = std::move(value);
        replaced = true;
        break;
      }
    }
    if (!replaced) current->entries.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

const KeyfileSections::Section* KeyfileSections::section(std::string_view name) const {
  for (const Section& s : sections_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::optional<std::string> KeyfileSections::value(std::string_view section, std::string_view key) const {
  const Section* s = this->section(section);
  if (s == nullptr) return std::nullopt;
  const std::string* v = s->find(key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

namespace {

std::string lowerKeyfileText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> KeyfileSections::lookup(std::string_view text, std::string_view section,
                                                   std::string_view key) {
  if (text.empty()) return std::nullopt;
  const std::string header = "[" + lowerKeyfileText(section) + "]";
  const std::string wanted = lowerKeyfileText(key);
  bool inside = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimKeyfileText(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      inside = lowerKeyfileText(line) == header;
      continue;
    }
    if (!inside) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    if (lowerKeyfileText(trimKeyfileText(line.substr(0, eq))) != wanted) continue;
    const std::string_view value = trimKeyfileText(line.substr(eq + 1));
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace ulvi
