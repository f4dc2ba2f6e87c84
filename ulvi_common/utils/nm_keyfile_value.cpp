#include "ulvi_common/utils/nm_keyfile_value.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace ulvi::nm_keyfile {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct KeyFileFree {
  void operator()(GKeyFile* f) const { g_key_file_free(f); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

KeyFile loaded(std::string_view text) {
  KeyFile file(g_key_file_new());
  GError* error = nullptr;
  if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, &error)) {
    g_clear_error(&error);
    return nullptr;
  }
  return file;
}

}  // namespace

std::optional<std::string> escapeValue(std::string_view value) {
  if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) return std::nullopt;
  // Blanks at either end are dropped by the reader unless escaped.
  std::size_t lead = 0;
  while (lead < value.size() && isBlank(value[lead])) ++lead;
  std::size_t trail = value.size();
  while (trail > lead && isBlank(value[trail - 1])) --trail;
  std::string out;
  out.reserve(value.size() + 4);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 && c != '\t') return std::nullopt;
    if (c == 0x7f) return std::nullopt;
    if (c == '\\') {
      out += "\\\\";
    } else if (i < lead || i >= trail) {
      out += c == ' ' ? "\\s" : "\\t";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> escapeSsid(std::string_view ssid) {
  if (ssid.size() > kMaxSsidBytes) return std::nullopt;
  std::string withSemicolons;
  withSemicolons.reserve(ssid.size() + 4);
  for (char c : ssid) {
    if (c == ';') withSemicolons += '\\';
    withSemicolons += c;
  }
  return escapeValue(withSemicolons);
}

std::string ssidFromUnescaped(std::string_view s) {
  // A byte list: only digits, blanks and ';', each number of one to three digits below 256 followed by ';'.
  bool mayBeList = !s.empty();
  for (char c : s)
    if (!g_ascii_isspace(c) && !g_ascii_isdigit(c) && c != ';') mayBeList = false;
  if (mayBeList) {
    std::string bytes;
    std::size_t i = 0;
    bool ok = true;
    while (true) {
      while (i < s.size() && g_ascii_isspace(s[i])) ++i;
      if (i == s.size()) break;
      int n = 0;
      int digits = 0;
      while (i < s.size() && g_ascii_isdigit(s[i]) && digits < 3) {
        n = n * 10 + (s[i++] - '0');
        ++digits;
      }
      if (digits == 0 || n > 255) {
        ok = false;
        break;
      }
      while (i < s.size() && g_ascii_isspace(s[i])) ++i;
      if (i == s.size() || s[i] != ';') {
        ok = false;
        break;
      }
      ++i;
      bytes += static_cast<char>(n);
    }
    if (ok && !bytes.empty()) return bytes;
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == ';') ++i;
    out += s[i];
  }
  return out;
}

std::optional<Reader> Reader::load(std::string_view text) {
  if (!loaded(text)) return std::nullopt;
  return Reader(std::string(text));
}

std::optional<std::string> Reader::value(std::string_view group, std::string_view key) const {
  const KeyFile file = loaded(text_);
  if (!file) return std::nullopt;
  GError* error = nullptr;
  gchar* raw = g_key_file_get_string(file.get(), std::string(group).c_str(), std::string(key).c_str(), &error);
  // A value with an escape GLib does not know comes back as written, with an error set beside it: freed either way.
  g_clear_error(&error);
  if (!raw) return std::nullopt;
  std::string out(raw);
  g_free(raw);
  return out;
}

std::optional<std::string> Reader::ssid(std::string_view group, std::string_view key) const {
  const auto unescaped = value(group, key);
  if (!unescaped) return std::nullopt;
  return ssidFromUnescaped(*unescaped);
}

Writer::~Writer() {
  std::fill(text_.begin(), text_.end(), '\0');
  for (auto& e : expected_) std::fill(e.value.begin(), e.value.end(), '\0');
}

Writer& Writer::group(std::string_view name) {
  if (!text_.empty()) text_ += '\n';
  text_ += "[" + std::string(name) + "]\n";
  group_ = std::string(name);
  return *this;
}

Writer& Writer::fixed(std::string_view key, std::string_view value) {
  text_ += std::string(key) + "=" + std::string(value) + "\n";
  return *this;
}

Writer& Writer::text(std::string_view key, std::string_view value) {
  const auto escaped = escapeValue(value);
  if (!escaped) {
    if (!unwritten_) unwritten_ = Failure{group_, std::string(key), Fault::unwritable};
    return *this;
  }
  text_ += std::string(key) + "=" + *escaped + "\n";
  expected_.push_back({group_, std::string(key), std::string(value), false});
  return *this;
}

Writer& Writer::ssid(std::string_view key, std::string_view value) {
  const auto escaped = escapeSsid(value);
  if (!escaped) {
    const Fault fault = value.size() > kMaxSsidBytes ? Fault::ssidTooLong : Fault::unwritable;
    if (!unwritten_) unwritten_ = Failure{group_, std::string(key), fault};
    return *this;
  }
  text_ += std::string(key) + "=" + *escaped + "\n";
  expected_.push_back({group_, std::string(key), std::string(value), true});
  return *this;
}

std::optional<Writer::Failure> Writer::failure() const {
  if (unwritten_) return unwritten_;
  const auto reader = Reader::load(text_);
  for (const auto& e : expected_) {
    const auto got = !reader ? std::nullopt : e.isSsid ? reader->ssid(e.group, e.key) : reader->value(e.group, e.key);
    if (got != e.value) return Failure{e.group, e.key, Fault::readsBackDifferently};
  }
  return std::nullopt;
}

}  // namespace ulvi::nm_keyfile
