#include "ulvi_common/domain/entity/network/nmcli_parser.h"

#include <algorithm>
#include <cctype>

namespace ulvi {
namespace {

std::string nmLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool nmIsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view nmRightTrimmed(std::string_view s) {
  while (!s.empty() && nmIsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool nmBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return nmIsSpace(c); });
}

// The lines of `text` worth reading, right-trimmed (a carriage return goes with the white space), split.
template <class Fn>
void nmForEachLine(std::string_view text, Fn&& fn) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = nmRightTrimmed(text.substr(start, end - start));
    start = end + 1;
    if (nmBlank(line)) continue;
    auto fields = NmcliParser::splitTerse(line);
    if (fields.size() < 2 || fields[0].empty()) continue;
    fn(std::move(fields));
  }
}

}  // namespace

void NmConnectionDetail::set(std::string key, std::string value) {
  for (auto& [k, v] : values_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::move(key), std::move(value));
}

std::optional<std::string> NmConnectionDetail::raw(std::string_view key) const {
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<std::string> NmConnectionDetail::operator[](std::string_view key) const {
  auto v = raw(key);
  if (!v || v->empty() || *v == "--") return std::nullopt;
  return v;
}

bool NmConnectionDetail::isStatic() const {
  if (auto m = ipv4Method(); m && nmLower(*m) == "manual") return true;
  if (auto m = ipv6Method(); m && nmLower(*m) == "manual") return true;
  return false;
}

std::vector<std::string> NmcliParser::splitTerse(std::string_view line) {
  std::vector<std::string> fields;
  std::string current;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      current += line[++i];
    } else if (c == ':') {
      fields.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  fields.push_back(std::move(current));
  return fields;
}

std::vector<NmConnection> NmcliParser::parseConnectionList(std::string_view text) {
  std::vector<NmConnection> out;
  nmForEachLine(text, [&out](std::vector<std::string> f) {
    f.resize(std::max<std::size_t>(f.size(), 5));
    out.push_back(NmConnection{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), std::move(f[4])});
  });
  return out;
}

NmConnectionDetail NmcliParser::parseConnectionDetail(std::string_view text) {
  NmConnectionDetail detail;
  nmForEachLine(text, [&detail](std::vector<std::string> f) {
    std::string value = std::move(f[1]);
    for (std::size_t i = 2; i < f.size(); ++i) value += ":" + f[i];
    detail.set(std::move(f[0]), std::move(value));
  });
  return detail;
}

bool NmcliParser::isEditableKey(std::string_view key) {
  if (key == "connection.uuid" || key == "connection.timestamp" || key == "connection.read-only") return false;
  const auto dot = key.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const auto setting = key.substr(0, dot);
  return nmLower(setting) == setting;
}

NmSettingGroups NmcliParser::editableSettings(const NmOrderedMap& detail) {
  NmSettingGroups groups;
  for (const auto& [key, value] : detail) {
    if (!isEditableKey(key)) continue;
    const auto dot = key.find('.');
    std::string setting = key.substr(0, dot);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == setting; });
    if (it == groups.end()) it = groups.insert(groups.end(), {setting, {}});
    it->second.emplace_back(key.substr(dot + 1), value);
  }
  return groups;
}

std::string NmcliParser::shellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

std::string NmcliParser::buildModifyCommand(std::string_view connectionId, const NmOrderedMap& changes) {
  if (changes.empty()) return {};
  std::string out = "nmcli connection modify " + shellQuote(connectionId);
  for (const auto& [key, value] : changes) out += " " + shellQuote(key) + " " + shellQuote(value);
  return out;
}

std::string NmcliParser::detailCommand(std::string_view uuid) { return "nmcli -t connection show " + shellQuote(uuid); }

std::string NmcliParser::upDownCommand(std::string_view uuid, bool up) {
  return std::string("nmcli connection ") + (up ? "up " : "down ") + shellQuote(uuid);
}

std::string NmcliParser::createCommand(std::string_view type, std::string_view name, std::string_view ssid) {
  std::string out = "nmcli connection add type " + shellQuote(type) + " con-name " + shellQuote(name) + " ";
  out += type == "wifi" ? "ssid " + shellQuote(ssid) : std::string("ifname '*'");
  return out;
}

std::string NmcliParser::keyfileScript(std::string_view uuid) {
  // The FILENAME field is terse output: its backslash escapes are removed before use, and every variable is
  // quoted, so a file name with a space or a colon is read whole.
  return "u=" + shellQuote(uuid) +
         "; f=$(nmcli -t -f UUID,FILENAME connection show 2>/dev/null | while IFS= read -r l; do case \"$l\" in "
         "\"$u\":*) printf '%s\\n' \"${l#\"$u\":}\" | sed 's/\\\\\\(.\\)/\\1/g'; break;; esac; done)"
         "; [ -n \"$f\" ] || f=$(grep -rl -- \"$u\" /etc/NetworkManager/system-connections "
         "/opt/oem/etc/NetworkManager/system-connections /run/NetworkManager/system-connections 2>/dev/null "
         "| head -n 1); if [ -n \"$f\" ] && cat -- \"$f\" 2>/dev/null; then :; else echo __NOKEYFILE__; fi";
}

}  // namespace ulvi
