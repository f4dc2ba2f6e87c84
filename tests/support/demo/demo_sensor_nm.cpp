/*
 * Answers a fixed set of `nmcli` command lines from profiles held in memory, without starting a
 * process. A command is split into words, matched against known shapes and turned into output
 * text, error text and an exit code; an unrecognised shape gives no answer at all. Profiles are
 * seeded per serial on first use, and modify, up, down, add and delete change them, so later
 * listings, details and keyfiles show the effect of earlier commands. A profile's property list
 * and its separate fields overlap and have to be changed together.
 */
#include "tests/support/demo/demo_sensor_nm.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <regex>

namespace tevra::demo {
namespace {

// nmcli's terse escaping of a field: colons and backslashes.
std::string nmTerse(const std::string& text) {
  // "Filaire: bureau" leaves as "Filaire\: bureau", so a reader that splits the line at bare
  // colons still finds the right fields.
  std::string out;
  for (char c : text) {
    if (c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Keeps the low `digits` hex digits: the number is zero-padded to at least that width, then its
// tail is cut out. With 4 digits, 0x7 gives 0007 and 0x12345 gives 2345.
std::string nmHex(std::size_t value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*zx", digits, value);
  std::string s = buf;
  return s.substr(s.size() - static_cast<std::size_t>(digits));
}

// The same serial and number give the same UUID throughout a run. The groups have 8, 4, 4, 4 and
// 12 digits, with a fixed 4 and 8 opening the third and fourth. They are overlapping slices of one
// hash, so they vary no more than the hash does.
std::string nmUuidFor(const std::string& serial, int n) {
  const std::size_t h = std::hash<std::string>{}(serial + "#" + std::to_string(n));
  return nmHex(h >> 32, 8) + "-" + nmHex(h >> 16, 4) + "-4" + nmHex(h, 3) + "-8" + nmHex(h >> 8, 3) + "-" +
         nmHex(h, 12);
}

// The profile that starts active. Its secret stands in `psk`, which `keyfileOf` reads, while the
// property list holds the mask that a detail prints.
DemoNmProfile nmSeedWifi(const std::string& serial) {
  DemoNmProfile p;
  p.name = "Maison Tilleuls";
  p.uuid = nmUuidFor(serial, 1);
  p.type = "802-11-wireless";
  p.device = "wlan0";
  p.state = "activated";
  p.fileName = "/etc/NetworkManager/system-connections/Maison Tilleuls.nmconnection";
  p.psk = "tilleuls-demo-2024";
  p.properties = {{"connection.id", p.name},
                  {"connection.uuid", p.uuid},
                  {"connection.type", "802-11-wireless"},
                  {"connection.interface-name", "--"},
                  {"connection.autoconnect", "yes"},
                  {"connection.autoconnect-priority", "0"},
                  {"connection.timestamp", "1772440000"},
                  {"connection.zone", "--"},
                  {"802-11-wireless.ssid", "Demo-network"},
                  {"802-11-wireless.mode", "infrastructure"},
                  {"802-11-wireless.band", "--"},
                  {"802-11-wireless.hidden", "no"},
                  {"802-11-wireless.powersave", "0"},
                  {"802-11-wireless-security.key-mgmt", "wpa-psk"},
                  {"802-11-wireless-security.psk", "<hidden>"},
                  {"802-11-wireless-security.psk-flags", "0"},
                  {"ipv4.method", "auto"},
                  {"ipv4.addresses", "--"},
                  {"ipv4.gateway", "--"},
                  {"ipv4.dns", "--"},
                  {"ipv4.route-metric", "-1"},
                  {"ipv6.method", "auto"},
                  {"ipv6.addresses", "--"},
                  {"ipv6.dns", "fd00::1"},
                  {"proxy.method", "none"}};
  return p;
}

// Starts inactive, since `state` and `device` stay empty, so a `down` before any `up` is refused.
// Its manual method gives the details a static case beside the automatic Wi-Fi one.
DemoNmProfile nmSeedEthernet(const std::string& serial) {
  DemoNmProfile p;
  p.name = "Filaire bureau";
  p.uuid = nmUuidFor(serial, 2);
  p.type = "802-3-ethernet";
  // A colon in the file name: the listing escapes it.
  p.fileName = "/etc/NetworkManager/system-connections/Filaire: bureau.nmconnection";
  p.properties = {{"connection.id", p.name},
                  {"connection.uuid", p.uuid},
                  {"connection.type", "802-3-ethernet"},
                  {"connection.interface-name", "eth0"},
                  {"connection.autoconnect", "yes"},
                  {"connection.timestamp", "0"},
                  {"802-3-ethernet.mtu", "auto"},
                  {"802-3-ethernet.cloned-mac-address", "--"},
                  {"ipv4.method", "manual"},
                  {"ipv4.addresses", "10.20.0.15/24"},
                  {"ipv4.gateway", "10.20.0.1"},
                  {"ipv4.dns", "10.20.0.1"},
                  {"ipv6.method", "ignore"},
                  {"proxy.method", "none"}};
  return p;
}

// Serves detail and modify; up, down and delete also exit with 10 for an unknown UUID but word the
// message themselves.
DemoNmAnswer nmNoProfile(const std::string& uuid) {
  return {"", "Error: " + uuid + " - no such connection profile.\n", 10};
}

// `property` returns "--" for a stored "--" and for a missing key alike, so both come back empty
// here and the caller can drop the line.
std::string nmKeyfileValue(const DemoNmProfile& p, const std::string& key) {
  const std::string v = p.property(key);
  return v == "--" ? std::string() : v;
}

}  // namespace

std::string DemoNmProfile::property(const std::string& key) const {
  for (const auto& [k, v] : properties)
    if (k == key) return v;
  return "--";
}

// Replaces in place, so a changed property keeps its position in the printed detail; a new key
// goes to the end. `name`, `psk` and the other fields are left for the caller to update.
void DemoNmProfile::set(const std::string& key, const std::string& value) {
  for (auto& [k, v] : properties) {
    if (k == key) {
      v = value;
      return;
    }
  }
  properties.emplace_back(key, value);
}

// Seeds Wi-Fi first and Ethernet second, an order the listing keeps. A sensor whose profiles have
// all been deleted stays empty and is not seeded again. The reference survives the seeding of
// other serials, because a map does not move its elements, but adding or deleting a profile can
// invalidate pointers into the vector.
std::vector<DemoNmProfile>& DemoSensorNm::profilesOf(const std::string& serial) {
  auto it = profiles_.find(serial);
  if (it == profiles_.end())
    it = profiles_.emplace(serial, std::vector{nmSeedWifi(serial), nmSeedEthernet(serial)}).first;
  return it->second;
}

// Id, UUID, type and secret come from the fields, the rest from the property list. The type is
// shortened on the way: 802-11-wireless becomes wifi, and any other becomes ethernet.
std::string DemoSensorNm::keyfileOf(const DemoNmProfile& p) {
  const bool wifi = p.type == "802-11-wireless";
  std::string out = "[connection]\nid=" + p.name + "\nuuid=" + p.uuid + "\ntype=" + (wifi ? "wifi" : "ethernet") + "\n";
  if (const auto ifname = nmKeyfileValue(p, "connection.interface-name"); !ifname.empty())
    out += "interface-name=" + ifname + "\n";
  if (wifi) {
    out += "\n[wifi]\nmode=" + nmKeyfileValue(p, "802-11-wireless.mode") +
           "\nssid=" + nmKeyfileValue(p, "802-11-wireless.ssid") + "\n";
    // A Wi-Fi profile without key management, such as one just added, gets no security section.
    // Otherwise the secret is written in clear from `psk`, since the list holds just the mask.
    if (const auto mgmt = nmKeyfileValue(p, "802-11-wireless-security.key-mgmt"); !mgmt.empty())
      out += "\n[wifi-security]\nkey-mgmt=" + mgmt + "\npsk=" + p.psk + "\n";
  } else {
    out += "\n[ethernet]\n";
  }
  out += "\n[ipv4]\nmethod=" + nmKeyfileValue(p, "ipv4.method") + "\n";
  if (const auto a = nmKeyfileValue(p, "ipv4.addresses"); !a.empty()) out += "addresses=" + a + "\n";
  if (const auto g = nmKeyfileValue(p, "ipv4.gateway"); !g.empty()) out += "gateway=" + g + "\n";
  if (const auto d = nmKeyfileValue(p, "ipv4.dns"); !d.empty()) out += "dns=" + d + ";\n";
  out += "\n[ipv6]\nmethod=" + nmKeyfileValue(p, "ipv6.method") + "\n";
  return out;
}

// Adjacent pieces join into one word: 'a'\''b' is read as the run a, an escaped quote and the run
// b, giving a'b. The special characters tested below reject the whole line when they stand outside
// quotes, as does a quote that is not closed.
std::optional<std::vector<std::string>> DemoSensorNm::shellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string current;
  // Tells an empty quoted word from no word: '' has to yield an empty argument, while repeated
  // spaces yield nothing.
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\'') {
      const auto end = line.find('\'', i + 1);
      if (end == std::string::npos) return std::nullopt;
      current += line.substr(i + 1, end - i - 1);
      inWord = true;
      // Resumes after the closing quote; what lies between was copied untouched, semicolons and
      // newlines included.
      i = end;
    } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\'') {
      current += '\'';
      inWord = true;
      ++i;
    } else if (c == ' ') {
      if (inWord) words.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before the next word starts.
      current.clear();
      inWord = false;
    } else if (std::string_view(";|&$`\"<>()\\*?\n").find(c) != std::string_view::npos) {
      return std::nullopt;
    } else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(current));
  return words;
}

// Seeding comes before the command is looked at, so even an unrecognised one creates the sensor's
// profiles. None means the command is not handled here; an `nmcli` command that is recognised but
// fails returns an answer with a non-zero exit code.
std::optional<DemoNmAnswer> DemoSensorNm::run(const std::string& serial, const std::string& command) {
  auto& profiles = profilesOf(serial);
  auto byUuid = [&profiles](const std::string& uuid) -> DemoNmProfile* {
    for (auto& p : profiles)
      if (p.uuid == uuid) return &p;
    return nullptr;
  };
  // The keyfile script: the listing and the file, read in one go.
  static const std::regex script(
      R"(^u='([^']*)'; f=\$\(nmcli -t -f UUID,FILENAME connection show .*__NOKEYFILE__; fi$)");
  // The script has to be tried before `shellWords`, which would refuse it for its semicolons and
  // dollar signs. The one group captures the UUID.
  std::smatch m;
  if (std::regex_match(command, m, script)) {
    const DemoNmProfile* p = byUuid(m[1].str());
    // A missing profile is told by the marker in the output, not by the exit code, which stays 0.
    if (!p) return DemoNmAnswer{"__NOKEYFILE__\n", "", 0};
    return DemoNmAnswer{keyfileOf(*p), "", 0};
  }
  if (command.rfind("nmcli ", 0) != 0) return std::nullopt;
  const auto words = shellWords(command);
  if (!words) return std::nullopt;
  const auto& w = *words;
  // Compares the leading words only, so each use adds its own check of the word count.
  const auto is = [&w](std::initializer_list<const char*> head) {
    if (w.size() < head.size()) return false;
    return std::equal(head.begin(), head.end(), w.begin(), [](const char* a, const std::string& b) { return b == a; });
  };
  if (w == std::vector<std::string>{"nmcli", "-t", "-f", "NAME,UUID,TYPE,DEVICE,STATE", "connection", "show"}) {
    std::string out;
    for (const auto& p : profiles)
      out += nmTerse(p.name) + ":" + p.uuid + ":" + p.type + ":" + p.device + ":" + p.state + "\n";
    return DemoNmAnswer{out, "", 0};
  }
  if (w == std::vector<std::string>{"nmcli", "-t", "-f", "UUID,FILENAME", "connection", "show"}) {
    std::string out;
    for (const auto& p : profiles) out += p.uuid + ":" + nmTerse(p.fileName) + "\n";
    return DemoNmAnswer{out, "", 0};
  }
  if (is({"nmcli", "-t", "connection", "show"}) && w.size() == 5) {
    const DemoNmProfile* p = byUuid(w[4]);
    if (!p) return nmNoProfile(w[4]);
    std::string out;
    for (const auto& [k, v] : p->properties) out += k + ":" + nmTerse(v) + "\n";
    // These run-time lines are printed for an active profile only. The address is the profile's
    // own when the method is manual, and a fixed one otherwise.
    if (p->state == "activated") {
      out += "GENERAL.STATE:activated\nGENERAL.DEVICES:" + p->device + "\n";
      out +=
          "IP4.ADDRESS[1]:" +
          (p->property("ipv4.method") == "manual" ? p->property("ipv4.addresses") : std::string("192.168.50.20/24")) +
          "\n";
    }
    return DemoNmAnswer{out, "", 0};
  }
  // Four leading words and then pairs of property and value, hence an even count of at least 6.
  if (is({"nmcli", "connection", "modify"}) && w.size() >= 6 && w.size() % 2 == 0) {
    DemoNmProfile* p = byUuid(w[3]);
    if (!p) return nmNoProfile(w[3]);
    // Names are checked in a pass of their own before anything is written, so one bad name leaves
    // the profile unchanged: "ipv4.method auto bogus 1" exits with 2 and the method stays as it
    // was. A name passes if it contains a dot.
    for (std::size_t i = 4; i + 1 < w.size(); i += 2) {
      if (w[i].find('.') == std::string::npos) return DemoNmAnswer{"", "Error: invalid property '" + w[i] + "'.\n", 2};
    }
    for (std::size_t i = 4; i + 1 < w.size(); i += 2) {
      const std::string& key = w[i];
      // An empty value clears the property, which is stored as the "--" mark.
      const std::string value = w[i + 1].empty() ? std::string("--") : w[i + 1];
      // The new secret goes to the field and the mask to the list, so the next detail still prints
      // "<hidden>" while the keyfile has the new value.
      if (key == "802-11-wireless-security.psk") {
        p->psk = w[i + 1];
        p->set(key, "<hidden>");
      } else {
        p->set(key, value);
      }
      // The listing prints `name` and not the property, so a rename has to reach both.
      if (key == "connection.id") p->name = w[i + 1];
    }
    return DemoNmAnswer{"", "", 0};
  }
  if ((is({"nmcli", "connection", "up"}) || is({"nmcli", "connection", "down"})) && w.size() == 4) {
    DemoNmProfile* p = byUuid(w[3]);
    if (!p) return DemoNmAnswer{"", "Error: unknown connection '" + w[3] + "'.\n", 10};
    if (w[2] == "up") {
      p->state = "activated";
      // The device follows from the type alone.
      p->device = p->type == "802-11-wireless" ? "wlan0" : "eth0";
      return DemoNmAnswer{
          "Connection successfully activated (D-Bus active path: /org/freedesktop/NetworkManager/ActiveConnection/9)\n",
          "", 0};
    }
    // An empty state marks a profile as inactive, so a second `down` in a row fails.
    if (p->state.empty()) return DemoNmAnswer{"", "Error: '" + w[3] + "' is not an active connection.\n", 10};
    p->state.clear();
    p->device.clear();
    return DemoNmAnswer{"Connection '" + p->name + "' successfully deactivated.\n", "", 0};
  }
  if (is({"nmcli", "connection", "add", "type"}) && w.size() == 9 && w[5] == "con-name") {
    const std::string& type = w[4];
    if (type != "wifi" && type != "ethernet")
      return DemoNmAnswer{"", "Error: invalid connection type '" + type + "'.\n", 2};
    DemoNmProfile p;
    p.name = w[6];
    // The counter is shared by all serials and only goes up, so a deleted profile's number is not
    // used again. The "+added" suffix keeps the hashed text apart from that of the seeded
    // profiles.
    p.uuid = nmUuidFor(serial + "+added", ++added_);
    p.type = type == "wifi" ? "802-11-wireless" : "802-3-ethernet";
    // A slash would read as a folder in the path: Bureau/2 is filed as Bureau_2.nmconnection.
    std::string file = p.name;
    std::replace(file.begin(), file.end(), '/', '_');
    p.fileName = "/etc/NetworkManager/system-connections/" + file + ".nmconnection";
    p.properties = {{"connection.id", p.name},
                    {"connection.uuid", p.uuid},
                    {"connection.type", p.type},
                    {"connection.interface-name", type == "wifi" ? "--" : "--"},
                    {"connection.autoconnect", "yes"}};
    if (type == "wifi") {
      // Nothing has been stored yet, so a refused add leaves the list as it was.
      if (w[7] != "ssid") return DemoNmAnswer{"", "Error: 'ssid' is required.\n", 2};
      p.properties.emplace_back("802-11-wireless.ssid", w[8]);
      p.properties.emplace_back("802-11-wireless.mode", "infrastructure");
    } else if (w[7] != "ifname") {
      return DemoNmAnswer{"", "Error: 'ifname' is required.\n", 2};
    }
    p.properties.emplace_back("ipv4.method", "auto");
    p.properties.emplace_back("ipv6.method", "auto");
    // Composed before the move below, after which `p` can no longer be read.
    const std::string answer = "Connection '" + p.name + "' (" + p.uuid + ") successfully added.\n";
    profiles.push_back(std::move(p));
    return DemoNmAnswer{answer, "", 0};
  }
  if (is({"nmcli", "connection", "delete"}) && w.size() == 4) {
    auto it = std::find_if(profiles.begin(), profiles.end(), [&](const DemoNmProfile& p) { return p.uuid == w[3]; });
    if (it == profiles.end()) return DemoNmAnswer{"", "Error: unknown connection '" + w[3] + "'.\n", 10};
    // Taken first, because erasing destroys the profile that `it` points to.
    const std::string answer = "Connection '" + it->name + "' (" + it->uuid + ") successfully deleted.\n";
    profiles.erase(it);
    return DemoNmAnswer{answer, "", 0};
  }
  return std::nullopt;
}

}  // namespace tevra::demo
