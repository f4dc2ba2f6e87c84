/*
 * Holds the decisions behind the network configuration screens: tile order, deployment scope, form
 * checks, Wi-Fi scan parsing, event texts and the per-room deployment list. Most scope decisions
 * start from a status's latest active request and ask whether it names a roomset, single rooms or
 * the whole organization. Scan output is collected in Sightings, whose entries feed the signal
 * average and the security guess. Event messages pass through an ordered rule table, and
 * buildDeploymentList joins rooms, implementations and events into rows. Validators and rules
 * return translation keys or use the translator they are given.
 */
#include "tevra/presentation/features/admin/sotra/network/model/network_rules.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>

#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace tevra::admin::sotra::network {
namespace {

using ulvi::CustomizationInstallationRequestImplementation;
using ulvi::CustomizationStatus;
using ulvi::ObservableOrganization;
using ulvi::ObservableRoom;

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of non-ASCII text are where char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Absent and empty count as the same thing throughout the scope rules, so an empty id or an empty
// room list never selects a scope.
bool nonEmpty(const std::optional<std::string>& s) { return s && !s->empty(); }
bool nonEmpty(const std::optional<std::vector<std::string>>& v) { return v && !v->empty(); }

// Entries are copied as they are and may be null, so callers test each pointer before using it.
std::vector<std::shared_ptr<ulvi::ObservableRoomset>> roomsetsOf(const ObservableOrganization* organization,
                                                                 bool admin) {
  std::vector<std::shared_ptr<ulvi::ObservableRoomset>> out;
  if (!organization) return out;
  const auto list = admin ? organization->adminRoomsets() : organization->roomSets();
  if (list)
    for (const auto& rs : list->peek()) out.push_back(rs);
  return out;
}

std::shared_ptr<ulvi::ObservableRoomset> adminRoomset(const ObservableOrganization* organization,
                                                      std::string_view oid) {
  for (const auto& rs : roomsetsOf(organization, true))
    if (rs && rs->oid() == oid) return rs;
  return nullptr;
}

std::vector<std::shared_ptr<ObservableRoom>> roomsOfRoomset(const ulvi::ObservableRoomset& rs) {
  std::vector<std::shared_ptr<ObservableRoom>> out;
  if (const auto rooms = rs.rooms())
    for (const auto& r : rooms->peek()) out.push_back(r);
  return out;
}

// Absent for "", "unkown" and "unknown", after trimming.
std::optional<std::string> cleaned(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string t = trimmed(*value);
  if (t.empty() || t == "unkown" || t == "unknown") return std::nullopt;
  return t;
}

std::shared_ptr<ObservableRoom> roomById(const ObservableOrganization* organization, std::string_view id) {
  if (!organization) return nullptr;
  for (const auto& r : organization->allRooms().peek())
    if (r && r->oid() && *r->oid() == id) return r;
  return nullptr;
}

// Gives the best name available for a room id. A room "Lab" in roomset "Floor 2" reads "Floor
// 2/Lab"; without both labels it falls back to the room's own label, host name, serial and finally
// the id. An id that matches no room is returned unchanged, and only an absent id gives no label.
std::optional<std::string> roomLabel(const ObservableOrganization* organization, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  const auto room = roomById(organization, *id);
  if (!room) return *id;
  const auto roomsetLabel = room->roomset() ? room->roomset()->label() : std::nullopt;
  if (nonEmpty(roomsetLabel) && nonEmpty(room->label())) return *roomsetLabel + "/" + *room->label();
  if (room->label()) return *room->label();
  if (room->hostname()) return *room->hostname();
  if (room->serial()) return *room->serial();
  return *id;
}

struct Facts {
  std::optional<std::string> serial, ip, mac;
  std::optional<std::int64_t> online, signal;
};

// An absent or unknown id leaves every fact absent. The IP prefers the wireless address and falls
// back to the wired one, while the MAC is the wireless one only.
Facts factsOf(const ObservableOrganization* organization, const std::optional<std::string>& id) {
  Facts out;
  if (!id) return out;
  const auto room = roomById(organization, *id);
  if (!room) return out;
  out.serial = cleaned(room->serial());
  out.ip = cleaned(room->wlan_ip());
  if (!out.ip) out.ip = cleaned(room->lan_ip());
  out.mac = cleaned(room->wlan_mac());
  out.online = room->isOnline();
  out.signal = room->wlan_signal();
  return out;
}

// True when the request addresses a group and not a list of rooms. A roomset decides at once; an
// organization label counts only if no rooms are named, so a request with both rooms and a label
// is manual.
bool autoScoped(const std::optional<ulvi::CustomizationRequest>& request) {
  return request &&
         (nonEmpty(request->roomsetId) || (!nonEmpty(request->roomId) && nonEmpty(request->organizationLabel)));
}

// An undated event counts as 0 and so lands behind events with a positive timestamp in the
// newest-first history.
std::int64_t eventMicros(const ulvi::CustomizationInstallationEvent& e) {
  return e.eventDate ? e.eventDate->micros : 0;
}

}  // namespace

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  // Cannot be npos here, because the search above has already found a character that is not
  // whitespace.
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

std::optional<CustomizationStatus> statusFor(const std::vector<CustomizationStatus>& statuses, std::string_view oid) {
  for (const auto& s : statuses)
    if (s.oid == oid) return s;
  return std::nullopt;
}

// The number of rooms the latest active request is meant to reach, or nothing if that is unknown.
// A roomset that is not among the administered ones gives nothing, with no fallback to the
// organization, and a request for single rooms has no denominator either.
std::optional<int> denominatorFor(const CustomizationStatus* status, const ObservableOrganization* organization) {
  if (!status) return std::nullopt;
  const auto request = status->latestActiveRequest();
  if (!request) return std::nullopt;
  if (nonEmpty(request->roomsetId)) {
    const auto rs = adminRoomset(organization, *request->roomsetId);
    if (!rs) return std::nullopt;
    return static_cast<int>(roomsOfRoomset(*rs).size());
  }
  if (nonEmpty(request->roomId)) return std::nullopt;
  if (nonEmpty(request->organizationLabel) && organization) return static_cast<int>(organization->rooms().size());
  return std::nullopt;
}

std::vector<NetworkTileData> computeTiles(const std::vector<ulvi::WifiConfiguration>& configurations,
                                          const std::vector<CustomizationStatus>& statuses,
                                          const ObservableOrganization* organization) {
  std::vector<NetworkTileData> tiles;
  if (!organization) return tiles;
  for (const auto& c : configurations) {
    NetworkTileData tile{c, statusFor(statuses, c.oid), std::nullopt};
    // The pointer refers to the tile's own status and is used only during this call, before the
    // tile is moved into the list.
    tile.denominator = denominatorFor(tile.status ? &*tile.status : nullptr, organization);
    tiles.push_back(std::move(tile));
  }
  // Sorts work in progress first, then failures, then names regardless of case. Tiles with
  // (pending, failed) of (0, 0), (0, 3) and (2, 0) come out as (2, 0), (0, 3), (0, 0). A tile
  // without a status counts as (0, 0), and equal keys keep their input order.
  struct Key {
    int pending, failed;
    std::string name;
  };
  auto key = [](const NetworkTileData& t) {
    return Key{t.status ? t.status->implementationsPending() : 0, t.status ? t.status->implementationsFailed() : 0,
               lower(t.configuration.name)};
  };
  std::stable_sort(tiles.begin(), tiles.end(), [&](const NetworkTileData& a, const NetworkTileData& b) {
    const Key ka = key(a), kb = key(b);
    if (ka.pending != kb.pending) return ka.pending > kb.pending;
    if (ka.failed != kb.failed) return ka.failed > kb.failed;
    return ka.name < kb.name;
  });
  return tiles;
}

ScopeChip resolveScope(const CustomizationStatus* status, const ObservableOrganization* organization) {
  const auto request = status ? status->latestActiveRequest() : std::nullopt;
  if (request && nonEmpty(request->roomsetId)) {
    // The id stands in as the name until a roomset with a label is found.
    std::string name = *request->roomsetId;
    for (const auto& rs : roomsetsOf(organization, true))
      if (rs && (rs->oid() == name || rs->roomsetOid() == name)) {
        // The loop compares against name, so it has to stop once name may hold a label in place of
        // the id.
        if (nonEmpty(rs->label())) name = *rs->label();
        break;
      }
    return {ScopeIcon::roomset, "sotra.network_configurations.scope.roomset", name};
  }
  if (request && nonEmpty(request->roomId)) return {ScopeIcon::manual, "sotra.network_configurations.scope.manual", ""};
  if (request && nonEmpty(request->organizationLabel))
    return {ScopeIcon::organization, "sotra.network_configurations.scope.organization", ""};
  return {ScopeIcon::manual, "sotra.network_configurations.scope.manual", ""};
}

// With 3 done this reads "3/12" for a denominator of 12 and plain "3" without one.
std::string BadgeCounts::doneText() const {
  return std::to_string(done) + (denominator ? "/" + std::to_string(*denominator) : std::string());
}

BadgeCounts badgeCounts(const CustomizationStatus* status, std::optional<int> denominator) {
  BadgeCounts out;
  if (!status) return out;
  out.shown = true;
  out.done = status->implementationsDone();
  out.pending = status->implementationsPending();
  out.failed = status->implementationsFailed();
  out.denominator = denominator;
  // Separates a status that exists but has no implementations in any of the three counts from a
  // missing status, which returns earlier with the defaults.
  out.notDeployed = out.done == 0 && out.pending == 0 && out.failed == 0;
  return out;
}

// Tells whether at least one finished installation (status 3) runs the current content. With a
// current hash "b2", a finished one carrying "a1" does not count, while one carrying "b2" does. If
// either side has no hash, no difference can be shown and the installation counts as in use.
bool isInUse(const std::optional<CustomizationStatus>& status) {
  if (!status || !status->implementations) return false;
  const bool noHash = !nonEmpty(status->hash);
  for (const auto& impl : *status->implementations) {
    if (impl.status != 3) continue;
    if (noHash || !nonEmpty(impl.customizationHash) || *impl.customizationHash == *status->hash) return true;
  }
  return false;
}

std::string supersededName(const std::string& name, const std::string& suffixTemplate, const std::tm& t) {
  char date[32];
  // tm_mon starts at 0 and tm_year counts from 1900, hence the + 1 and the % 100: day 5, month 2,
  // year 125, 14:07 gives "05/03/25 14:07".
  std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100, t.tm_hour,
                t.tm_min);
  std::string suffix = suffixTemplate;
  // The 6 is the length of "{date}". A template without the placeholder is appended unchanged.
  if (const auto at = suffix.find("{date}"); at != std::string::npos) suffix.replace(at, 6, date);
  return name + suffix;
}

std::pair<DeployScope, std::optional<std::string>> hydrateScope(const std::optional<CustomizationStatus>& status) {
  const auto request = status ? status->latestActiveRequest() : std::nullopt;
  // Named rooms are tested first, so such a request gives no scope even if it also names a
  // roomset; resolveScope and autoScoped let the roomset win.
  if (!request || nonEmpty(request->roomId)) return {DeployScope::none, std::nullopt};
  if (nonEmpty(request->roomsetId)) return {DeployScope::roomset, request->roomsetId};
  if (nonEmpty(request->organizationLabel)) return {DeployScope::organization, std::nullopt};
  return {DeployScope::none, std::nullopt};
}

// The validators return a translation key for the fault, or nothing when the value is acceptable.
std::optional<std::string> requiredFault(std::string_view value) {
  if (trimmed(value).empty()) return std::string("sotra.wifi_form.required");
  return std::nullopt;
}

std::optional<std::string> ssidFault(std::string_view ssid) {
  // Not trimmed, unlike the other required fields, because spaces are legal in an SSID. The limit
  // below counts bytes, not characters: 17 times "ü" is 34 bytes in UTF-8 and is refused.
  if (ssid.empty()) return std::string("sotra.wifi_form.required");
  // An SSID is at most 32 bytes on the air; NetworkManager refuses a longer one.
  if (ssid.size() > 32) return std::string("sotra.wifi_form.ssid_too_long");
  return std::nullopt;
}

std::optional<std::string> pskFault(std::string_view psk) {
  if (trimmed(psk).empty()) return std::string("sotra.wifi_form.required");
  // WPA takes a passphrase of 8 to 63 characters, or the key itself as 64 hex digits.
  const bool hex =
      psk.size() == 64 && std::all_of(psk.begin(), psk.end(), [](unsigned char c) { return std::isxdigit(c); });
  // Lengths 8 and 63 pass while 7 fails. At 64 only hex digits pass, since any other text of that
  // length is over the passphrase limit.
  if (!hex && (psk.size() < 8 || psk.size() > 63)) return std::string("sotra.wifi_form.psk_invalid");
  return std::nullopt;
}

// ---- the scan ----

void Sightings::add(const std::string& ssid, Sighting sighting) {
  // A linear search over a vector keeps the networks in first-seen order, which suggestions hands
  // on.
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == ssid; });
  if (it == entries_.end()) {
    entries_.emplace_back(ssid, std::vector<Sighting>{});
    // emplace_back may reallocate and invalidate the iterator, so it is taken again.
    it = entries_.end() - 1;
  }
  for (const auto& s : it->second)
    if (s.source == sighting.source) return;  // the first access point seen from a source stays
  it->second.push_back(std::move(sighting));
}

void Sightings::addLine(std::string_view line, const std::string& source) {
  if (trimmed(line).empty()) return;
  // nmcli's terse escaping: "\:" is a colon and "\\" a backslash inside a field.
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // An escaped pair yields its second character, and ++i steps past it so that the colon does
    // not split the field. The line "x:Cafe\:1:72:WPA2" gives "x", "Cafe:1", "72" and "WPA2". A
    // backslash at the end of the line or before any other character is kept.
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == ':' || line[i + 1] == '\\')) {
      fields.back() += line[++i];
    } else if (c == ':') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // The second field is the SSID, the third the signal and the fourth the security; the first is
  // not used. Lines without a network name, as hidden networks produce, are dropped. A missing
  // signal becomes "?", which averageSignal counts as 0.
  const std::string ssid = fields.size() >= 2 ? trimmed(fields[1]) : std::string();
  if (ssid.empty()) return;
  add(ssid, Sighting{source, fields.size() >= 3 ? trimmed(fields[2]) : std::string("?"),
                     fields.size() >= 4 ? trimmed(fields[3]) : std::string()});
}

void Sightings::addOutput(std::string_view output, const std::string& source) {
  std::size_t start = 0;
  while (start < output.size()) {
    // find returns npos on a last line without a newline; min turns that into the end of the text,
    // so this line is read too and the loop then ends.
    const std::size_t end = std::min(output.find('\n', start), output.size());
    addLine(output.substr(start, end - start), source);
    start = end + 1;
  }
}

// Matches any part of the name regardless of case, so "gu" finds both "Guest" and "Lagune". An
// empty query lists every network.
std::vector<std::string> Sightings::suggestions(std::string_view query) const {
  std::vector<std::string> out;
  const std::string q = lower(query);
  for (const auto& [ssid, list] : entries_)
    if (q.empty() || lower(ssid).find(q) != std::string::npos) out.push_back(ssid);
  return out;
}

// Compares exactly, including case. The pointer leads into entries_, so a later add can invalidate
// it.
const std::vector<Sighting>* Sightings::find(std::string_view ssid) const {
  for (const auto& [s, list] : entries_)
    if (s == ssid) return &list;
  return nullptr;
}

int averageSignal(const std::vector<Sighting>& sightings) {
  if (sightings.empty()) return 0;
  long sum = 0;
  for (const auto& s : sightings) {
    int v = 0;
    const auto* end = s.signal.data() + s.signal.size();
    const auto r = std::from_chars(s.signal.data(), end, v);
    // Only a string that is a number from start to end adds to the sum, yet each sighting counts
    // in the divisor: "70", "50" and "?" give 120 / 3 = 40. The division drops any fraction.
    if (r.ec == std::errc() && r.ptr == end) sum += v;
  }
  return static_cast<int>(sum / static_cast<long>(sightings.size()));
}

SignalColour signalColour(int average) {
  // The upper bounds are inclusive: 30 is red, 31 and 60 are orange, 61 is green.
  if (average <= 30) return SignalColour::red;
  if (average <= 60) return SignalColour::orange;
  return SignalColour::green;
}

std::optional<ulvi::WifiSecurityType> inferSecurity(std::string_view security) {
  const std::string s(security);
  // Has to come before the WPA test, because enterprise networks are listed as "WPA2 802.1X" and
  // would otherwise be taken for PSK. Text that fits no case, such as "WEP", gives no guess.
  if (s.find("802") != std::string::npos || s.find("EAP") != std::string::npos) return ulvi::WifiSecurityType::A802;
  if (s.find("WPA") != std::string::npos || s.find("PSK") != std::string::npos) return ulvi::WifiSecurityType::PSK;
  if (s.empty() || s == "--") return ulvi::WifiSecurityType::Open;
  return std::nullopt;
}

std::string scanStatusLine(bool scanning, int done, int total, std::size_t count, const Translate& tr) {
  if (!scanning) {
    std::string text = tr("sotra.wifi_form.scan.results");
    if (const auto at = text.find("{count}"); at != std::string::npos) text.replace(at, 7, std::to_string(count));
    return text;
  }
  // Without a known total the progress is left out; otherwise 3 of 5 sources adds " 3/5".
  if (total == 0) return tr("sotra.wifi_form.scanning");
  return tr("sotra.wifi_form.scanning") + " " + std::to_string(done) + "/" + std::to_string(total);
}

// ---- events ----

namespace {

struct EventRule {
  // The groups of the pattern fill the placeholders by position, so both have to change together.
  const char* pattern;  // anchored, case-sensitive
  const char* key;
  std::vector<const char*> placeholders;  // "{user}" = group 1, ...
};

// Compiled once, in rule order; equality and containment rules sit between them as in the table.
const std::vector<std::pair<GRegex*, const EventRule*>>& compiledRules() {
  // Static because the compiled list points into this array. The position of a rule is its index
  // in matchRule, and humanizeEvent addresses them as 0 and 1 to 5, so adding or moving a rule
  // means adapting those numbers.
  static const EventRule rules[] = {
      {"^Manual retry requested by (.+)$", "sotra.wifi_form.deployments.event.retry_requested", {"{user}"}},
      {"^BASH bypass failed \\(exit (-?\\d+)\\):\\s*(.*)$",
       "sotra.wifi_form.deployments.event.apply_failed",
       {"{code}", "{detail}"}},
      {"^Applied via Bluetooth by (.+)$", "sotra.wifi_form.deployments.event.applied_bt", {"{user}"}},
      {"^Bluetooth apply failed:\\s*(.*)$", "sotra.wifi_form.deployments.event.apply_failed_bt", {"{detail}"}},
      {"^(?:opkg|nmconnection|customization)\\s+attempt\\s+(\\d+)$",
       "sotra.wifi_form.deployments.event.attempt",
       {"{n}"}},
      {"^Marked Failed:\\s*(\\d+)\\s+attempts? exhausted$", "sotra.wifi_form.deployments.event.gave_up", {"{n}"}},
  };
  // Kept for the whole process (never destroyed, so the compiled patterns stay reachable to the end).
  static const auto* compiled = [] {
    auto* out = new std::vector<std::pair<GRegex*, const EventRule*>>();
    // G_REGEX_DOLLAR_ENDONLY makes "$" match only at the very end, not before a final newline. A
    // pattern that fails to compile is stored as null, and matchRule treats it as no match.
    for (const auto& rule : rules)
      out->emplace_back(g_regex_new(rule.pattern, G_REGEX_DOLLAR_ENDONLY, GRegexMatchFlags(0), nullptr), &rule);
    return out;
  }();
  return *compiled;
}

std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
  // The search resumes behind the inserted value. Otherwise a value that contains the placeholder
  // itself would be replaced again without end.
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

std::optional<std::string> matchRule(std::size_t index, const std::string& message, const Translate& tr) {
  const auto& [regex, rule] = compiledRules()[index];
  if (!regex) return std::nullopt;
  GMatchInfo* info = nullptr;
  std::optional<std::string> out;
  if (g_regex_match(regex, message.c_str(), GRegexMatchFlags(0), &info)) {
    std::string text = tr(rule->key);
    for (std::size_t g = 0; g < rule->placeholders.size(); ++g) {
      // Group 0 is the whole match, so placeholder g takes group g + 1. The fetched string is a
      // new allocation that has to be released; g_free accepts null.
      gchar* raw = g_match_info_fetch(info, static_cast<gint>(g + 1));
      std::string value = raw ? raw : "";
      g_free(raw);
      const std::string_view name = rule->placeholders[g];
      if (name == "{detail}") value = trimmed(value);
      if (std::string_view(rule->key) == "sotra.wifi_form.deployments.event.attempt") {
        int n = 0;
        const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
        // The attempt is shown one higher than the message says: "opkg attempt 2" is displayed as
        // 3. A number too large for int is shown as 1.
        value = std::to_string(r.ec == std::errc() ? n + 1 : 1);
      }
      text = replaced(text, name, value);
    }
    out = text;
  }
  // GLib creates the match info even when nothing matched, so it is released on both paths.
  g_match_info_free(info);
  return out;
}

}  // namespace

std::string humanizeEvent(const std::string& message, const Translate& tr) {
  // The patterns are anchored at both ends, so surrounding whitespace would stop them from
  // matching. If no rule applies, the message is returned untrimmed.
  const std::string m = trimmed(message);
  if (auto t = matchRule(0, m, tr)) return *t;
  if (m == "Applied via BASH bypass") return tr("sotra.wifi_form.deployments.event.applied");
  for (std::size_t i = 1; i <= 5; ++i)
    if (auto t = matchRule(i, m, tr)) return *t;
  if (m == "Create CustomizationInstallationRequestImplementation")
    return tr("sotra.wifi_form.deployments.event.scheduled");
  // Must be tested before the next line, because "uninstalled customization" contains "installed
  // customization" and a removal would be shown as applied.
  if (m.find("uninstalled customization") != std::string::npos) return tr("sotra.wifi_form.deployments.event.removed");
  if (m.find("installed customization") != std::string::npos) return tr("sotra.wifi_form.deployments.event.applied");
  return message;
}

std::string eventDateText(const std::optional<ulvi::wire::DateTime>& date) {
  if (!date) return "—";
  // The server's trail is in UTC; a person reads it on the local clock.
  return ulvi::DateTimeHelper::formatUtcToLocalVeryShort(*date);
}

// ---- the deployment list ----

std::string DeploymentRow::statusKey() const {
  if (pendingSave) return "sotra.wifi_form.deployments.status.pending_save";
  if (!implementation) return "sotra.wifi_form.deployments.status.not_deployed";
  switch (implementation->status) {
    case 2:
      return "sotra.wifi_form.deployments.status.requested";
    case 3:
      return "sotra.wifi_form.deployments.status.done";
    case 4:
      return "sotra.wifi_form.deployments.status.failed";
    default:
      return "sotra.wifi_form.deployments.status.todo";
  }
}

// Builds the rows in one of three modes. A scope of organization or roomset, with an organization
// present, previews that scope's rooms. Otherwise a group request lists its existing
// implementations, and everything else lists the organization's rooms for manual deployment.
DeploymentList buildDeploymentList(const std::optional<CustomizationStatus>& status,
                                   const ObservableOrganization* organization, DeployScope scope,
                                   const std::optional<std::string>& roomsetId, const Translate& tr) {
  DeploymentList out;
  const auto request = status ? status->latestActiveRequest() : std::nullopt;
  const bool isAuto = autoScoped(request);
  std::vector<CustomizationInstallationRequestImplementation> impls;
  if (status) {
    // A group request shows only what belongs to the latest request; in the manual case the
    // implementations of all requests count.
    if (isAuto)
      impls = status->implementationsForLatestRequest();
    else if (status->implementations)
      impls = *status->implementations;
  }
  // Rooms sort by their label in lower case; the "zzz_" prefixes push entries without a room
  // behind ordinary labels.
  auto sortKey = [&](const CustomizationInstallationRequestImplementation& i) {
    if (i.roomId) return lower(roomLabel(organization, i.roomId).value_or(""));
    if (i.kioskId) return "zzz_kiosk_" + *i.kioskId;
    return "zzz_" + i.id;
  };
  std::stable_sort(impls.begin(), impls.end(), [&](const auto& a, const auto& b) { return sortKey(a) < sortKey(b); });

  std::optional<std::vector<std::shared_ptr<ObservableRoom>>> targets;
  if (organization) {
    if (scope == DeployScope::organization) {
      targets = organization->rooms();
    } else if (scope == DeployScope::roomset) {
      // An empty list differs from an absent one: a roomset scope with no roomset chosen, or an
      // unknown one, is still a preview, just without rows.
      targets.emplace();
      if (nonEmpty(roomsetId))
        if (const auto rs = adminRoomset(organization, *roomsetId)) targets = roomsOfRoomset(*rs);
    }
  }
  out.mode = targets ? DeploymentMode::preview : (!isAuto ? DeploymentMode::manual : DeploymentMode::existing);
  out.done = out.mode == DeploymentMode::preview ? 0 : (status ? status->implementationsDone() : 0);

  const std::vector<ulvi::CustomizationInstallationEvent> events =
      status && status->events ? *status->events : std::vector<ulvi::CustomizationInstallationEvent>{};
  auto historyOf = [&](auto matches) {
    std::vector<ulvi::CustomizationInstallationEvent> h;
    for (const auto& e : events)
      if (matches(e)) h.push_back(e);
    // Newest first; events with equal timestamps keep the order in which the status lists them.
    std::stable_sort(h.begin(), h.end(), [](const auto& a, const auto& b) { return eventMicros(a) > eventMicros(b); });
    return h;
  };

  if (out.mode == DeploymentMode::existing) {
    out.total = static_cast<int>(impls.size());
    for (const auto& impl : impls) {
      DeploymentRow row;
      if (impl.roomId) {
        row.label = roomLabel(organization, impl.roomId).value_or("—");
      } else if (impl.kioskId) {
        row.label = tr("sotra.wifi_form.deployments.kiosk");
        // Only the first eight characters of the id are shown: "abcdefgh1234" becomes "abcdefgh…".
        // The 4 is the length of "{id}".
        if (const auto at = row.label.find("{id}"); at != std::string::npos)
          row.label.replace(at, 4, impl.kioskId->substr(0, 8) + "…");
      } else {
        row.label = "—";
      }
      const Facts f = factsOf(organization, impl.roomId);
      row.serial = f.serial;
      row.ip = f.ip;
      row.mac = f.mac;
      row.online = f.online;
      row.signal = f.signal;
      row.implementation = impl;
      row.canRetry = true;
      row.roomId = impl.roomId;
      // Takes the first id present, so a row without a room still has a key of its own.
      row.key = impl.roomId ? *impl.roomId : impl.kioskId ? *impl.kioskId : impl.id;
      row.history = historyOf([&](const ulvi::CustomizationInstallationEvent& e) {
        // The presence tests are needed because two absent optionals compare equal: without them,
        // a row that has no room would collect every event that has none.
        return (impl.roomId && e.roomId == impl.roomId) || (impl.kioskId && e.roomsetId == impl.kioskId) ||
               (!impl.id.empty() && e.customizationInstallationRequestId == impl.id);
      });
      out.rows.push_back(std::move(row));
    }
    return out;
  }

  // Preview and manual mode share the code from here on, with one row per room whether or not it
  // has an implementation.
  std::vector<std::shared_ptr<ObservableRoom>> rooms;
  if (targets)
    rooms = *targets;
  else if (organization)
    rooms = organization->rooms();
  out.total = targets ? static_cast<int>(rooms.size())
                      : (organization ? static_cast<int>(rooms.size()) : static_cast<int>(impls.size()));
  std::stable_sort(rooms.begin(), rooms.end(), [&](const auto& a, const auto& b) {
    return lower(roomLabel(organization, a->oid()).value_or("")) <
           lower(roomLabel(organization, b->oid()).value_or(""));
  });
  for (const auto& room : rooms) {
    if (!room) continue;
    DeploymentRow row;
    const auto id = room->oid();
    row.label =
        roomLabel(organization, id).value_or(room->label().value_or(room->hostname().value_or(id.value_or("—"))));
    // The first implementation of the room wins. The earlier sort was stable, so among several for
    // one room this is the first in the status's own order.
    for (const auto& impl : impls)
      if (id && impl.roomId == id) {
        row.implementation = impl;
        break;
      }
    const Facts f = factsOf(organization, id);
    row.serial = f.serial;
    row.ip = f.ip;
    row.mac = f.mac;
    row.online = f.online;
    // Read from the room directly, so a room without an id, for which factsOf finds nothing, still
    // shows its signal.
    row.signal = room->wlan_signal();
    row.roomId = id;
    // In a preview, rooms without an implementation wait for the save and the others can be
    // retried. In manual mode a retry is offered unless the installation is done (status 3), and a
    // first deployment only for rooms that have an id.
    if (out.mode == DeploymentMode::preview) {
      row.pendingSave = !row.implementation;
      row.canRetry = row.implementation.has_value();
    } else {
      row.canRetry = row.implementation && row.implementation->status != 3;
      row.canDeploy = !row.implementation && id;
    }
    row.key = id ? *id : row.label;
    const auto implId = row.implementation ? std::optional<std::string>(row.implementation->id) : std::nullopt;
    row.history = historyOf([&](const ulvi::CustomizationInstallationEvent& e) {
      // Matches by room or by implementation, so an event that carries only one of the two ids
      // still appears. The presence tests again keep absent ids from matching each other.
      return (id && e.roomId == id) || (implId && e.customizationInstallationRequestId == implId);
    });
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace tevra::admin::sotra::network
