/*
 * Turns the results of a Bluetooth diagnostic into labelled rows, text and a JSON document,
 * without touching a widget. payloadLayout() picks the panel for a check, and the matching builder
 * reads the loosely shaped payload through the small field helpers, which turn a missing key into
 * no row or a placeholder. The summary and the document walk the same list of checks in its order.
 * The caller passes in the time, so the skew and the stamps of one call rest on one moment.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_diagnostic_report.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/utils/export/file_names.h"

namespace tevra::admin::sotra {

using base::json::Json;

namespace {

// rfind() limited to position 0 compares only at the start and does not search the rest of the
// text.
bool reportStartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// The pointer leads into `map` and holds only while that value lives unchanged. Null means no such
// key or not an object; a key that holds JSON null still gives a pointer, so callers that care
// must test for it.
const Json* reportField(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

// Only a missing key gives nullopt. A JSON null comes back as the text "null", and a number as its
// digits: 1500 gives "1500".
std::optional<std::string> reportTextOf(const Json& map, const char* key) {
  const auto* v = reportField(map, key);
  if (!v) return std::nullopt;
  return jsonText(*v);
}

void reportAddRow(std::vector<KvRow>& rows, const char* label, const Json& map, const char* key) {
  if (auto v = reportTextOf(map, key)) rows.push_back({label, *v});
}

// The search goes on behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty: an empty one matches everywhere and the loop would not
// end.
std::string reportReplaceAll(std::string text, std::string_view what, std::string_view with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

std::string reportUpper(std::string s) {
  // toupper() is undefined for negative values, which a plain char may hold for bytes above 127,
  // hence the cast.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A text that is missing, blank or a placeholder counts as missing.
std::optional<std::string> reportPresent(const std::optional<std::string>& v) {
  if (!v || v->find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  return v;
}

IfaceCardModel reportIfaceCard(const Json& iface) {
  IfaceCardModel card;
  const auto name = reportTextOf(iface, "ifname");
  card.name = name && !name->empty() ? *name : "?";
  card.oper = "oper " + reportTextOf(iface, "operstate").value_or("?");
  std::vector<std::string> v4, v6;
  if (const auto* infos = reportField(iface, "addr_info"); infos && infos->is_array()) {
    for (const auto& info : *infos) {
      if (!info.is_object()) continue;
      const auto family = reportTextOf(info, "family");
      const auto line = [&] {
        return reportReplaceAll(
            reportTextOf(info, "local").value_or("null") + "/" + reportTextOf(info, "prefixlen").value_or("null"),
            "null", "?");
      };
      if (family == "inet") v4.push_back(line());
      // Only global IPv6 addresses are listed, so link-local ones do not fill the row; IPv4 is
      // taken whatever its scope.
      if (family == "inet6" && reportTextOf(info, "scope") == "global") v6.push_back(line());
    }
  }
  const auto joined = [](const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
  };
  // An IPv4 address is enough, so an interface whose operstate is "UNKNOWN" still counts as up
  // when it has one.
  card.up = !v4.empty() || reportUpper(reportTextOf(iface, "operstate").value_or("")) == "UP";
  if (!v4.empty()) card.rows.push_back({"IPv4", joined(v4)});
  if (!v6.empty()) card.rows.push_back({"IPv6", joined(v6)});
  reportAddRow(card.rows, "MAC", iface, "address");
  reportAddRow(card.rows, "MTU", iface, "mtu");
  return card;
}

std::string reportIsoUtc(std::chrono::system_clock::time_point at) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  return ulvi::wire::formatDateTime(ulvi::wire::DateTime{micros, true});
}

std::int64_t reportMsOf(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

Json reportTextOrNull(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

// A string is returned without quotes. Other values are dumped on one line, and the `replace`
// handler puts a substitute character for invalid UTF-8 inside them, where the default handler
// would throw.
std::string jsonText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A payload of JSON null counts as none, and a check that is still running stays closed even if it
// already carries one.
bool checkExpandable(const BtCheck& check) {
  return check.payload && !check.payload->is_null() && services::bluetooth::isFinal(check.state);
}

// Id and shape must both fit, so a panel builder gets the kind of value it reads. A "reach_" check
// whose payload is an array, for example, falls through to raw.
PayloadLayout payloadLayout(const BtCheck& check) {
  if (!check.payload) return PayloadLayout::raw;
  const auto& p = *check.payload;
  if (check.id == "ifaces" && p.is_array()) return PayloadLayout::ifaces;
  if (check.id == "clock" && p.is_object()) return PayloadLayout::clock;
  if (reportStartsWith(check.id, "reach_") && p.is_object()) return PayloadLayout::reach;
  if (reportStartsWith(check.id, "tr_") && p.is_object()) return PayloadLayout::traceroute;
  return PayloadLayout::raw;
}

std::vector<IfaceCardModel> ifaceCards(const Json& payload) {
  std::vector<IfaceCardModel> out;
  if (!payload.is_array()) return out;
  const auto nameOf = [](const Json& e) {
    return e.is_object() ? reportTextOf(e, "ifname").value_or("") : std::string();
  };
  // One pass over the payload for each preferred name, then one for the rest: lo, usb0, wlan0,
  // eth0 comes out as eth0, wlan0, usb0. The last loop must skip the two preferred names, or they
  // would appear twice. Entries without a name get no card.
  for (const char* first : {"eth0", "wlan0"})
    for (const auto& e : payload)
      if (nameOf(e) == first) out.push_back(reportIfaceCard(e));
  for (const auto& e : payload) {
    const auto name = nameOf(e);
    if (name.empty() || name == "eth0" || name == "wlan0" || name == "lo" || name == "sit0" ||
        reportStartsWith(name, "docker") || reportStartsWith(name, "br-"))
      continue;
    out.push_back(reportIfaceCard(e));
  }
  return out;
}

// The sign picks the word and zero counts as ahead. The unit changes at 60000 ms: 59999 gives
// "60.0s", 60000 gives "1.0min", and -12000 gives "12.0s laptop behind sensor".
std::string clockSkewText(std::int64_t d) {
  const char* word = d < 0 ? "behind" : "ahead";
  const auto magnitude = static_cast<double>(std::llabs(d));
  if (std::llabs(d) > 59999) return fmt::format("{:.1f}min laptop {} sensor", magnitude / 60000.0, word);
  return fmt::format("{:.1f}s laptop {} sensor", magnitude / 1000.0, word);
}

std::vector<KvRow> clockRows(const Json& payload, std::chrono::system_clock::time_point now) {
  std::vector<KvRow> rows;
  if (auto v = reportTextOf(payload, "date_utc")) {
    rows.push_back({"Sensor UTC", *v});
  } else if (auto iso = reportTextOf(payload, "iso_utc")) {
    rows.push_back({"Sensor UTC", *iso});
  }
  reportAddRow(rows, "Epoch", payload, "epoch");
  reportAddRow(rows, "Timezone", payload, "tz");
  reportAddRow(rows, "NTP synced", payload, "ntp_synced");
  // The epoch is in seconds and may have a fraction, so it is scaled as a double: 1000.5 becomes
  // 1000500 ms. An epoch sent as text still gets its own row above, but no skew.
  if (const auto* epoch = reportField(payload, "epoch"); epoch && epoch->is_number()) {
    const auto sensorMs = static_cast<std::int64_t>(epoch->get<double>() * 1000.0);
    rows.push_back({"Skew", clockSkewText(reportMsOf(now) - sensorMs)});
  }
  rows.push_back({"Laptop UTC", reportIsoUtc(now)});
  return rows;
}

ReachModel reachModel(const Json& p) {
  ReachModel m;
  reportAddRow(m.rows, "URL", p, "url");
  reportAddRow(m.rows, "HTTP code", p, "http_code");
  reportAddRow(m.rows, "HTTP version", p, "http_version");
  if (auto ip = reportTextOf(p, "remote_ip")) {
    if (auto port = reportTextOf(p, "remote_port")) *ip += ":" + *port;
    m.rows.push_back({"Peer", *ip});
  }
  if (auto size = reportTextOf(p, "size_download")) m.rows.push_back({"Body size", *size + " B"});
  if (const auto* verify = reportField(p, "ssl_verify_result")) {
    // A non-zero integer is shown in red with its code, so 20 reads "FAILED (code 20)". Without
    // the key there is no row at all.
    if (verify->is_number_integer() && verify->get<std::int64_t>() != 0)
      m.rows.push_back({"TLS verify", "FAILED (code " + jsonText(*verify) + ")", KvTone::red});
    else
      m.rows.push_back({"TLS verify", "OK"});
  }
  if (const auto* n = reportField(p, "num_redirects"); n && n->is_number_integer() && n->get<std::int64_t>() > 0)
    m.rows.push_back({"Redirects", jsonText(*n)});
  if (auto url = reportTextOf(p, "redirect_url"); url && !url->empty()) m.rows.push_back({"Last redirect → ", *url});
  if (auto error = reportTextOf(p, "error")) m.rows.push_back({"Error", *error, KvTone::red});
  const std::pair<const char*, const char*> timings[] = {
      {"DNS", "time_dns_ms"}, {"Connect", "time_connect_ms"}, {"TLS", "time_tls_ms"}, {"Total", "time_total_ms"}};
  // All four timings are listed even when absent, so the table keeps its shape; a missing or null
  // time shows a dash, while 0 shows "0 ms". The label is compared through string_view because
  // `==` on the bare pointers would compare addresses.
  for (const auto& [label, key] : timings) {
    const auto* v = reportField(p, key);
    m.timings.push_back({label, v && !v->is_null() ? jsonText(*v) + " ms" : "—", std::string_view(label) == "Total"});
  }
  m.headers = reportTextOf(p, "response_headers").value_or("");
  // "response_preview" is used only when "body_preview" is missing; one that is present but empty
  // still wins.
  m.bodyPreview = reportTextOf(p, "body_preview").value_or(reportTextOf(p, "response_preview").value_or(""));
  return m;
}

TracerouteModel tracerouteModel(const Json& p) {
  TracerouteModel m;
  reportAddRow(m.rows, "Host", p, "host");
  reportAddRow(m.rows, "Resolved IP", p, "resolved_ip");
  // Port and hop limit are added only to a known probe type: tcp, 443 and 30 give "tcp/443 · up to
  // 30 hops".
  if (auto probe = reportTextOf(p, "probe_type")) {
    if (auto port = reportTextOf(p, "probe_port")) *probe += "/" + *port;
    if (auto hops = reportTextOf(p, "max_hops")) *probe += " · up to " + *hops + " hops";
    m.rows.push_back({"Probe", *probe});
  }
  const auto* reached = reportField(p, "reached");
  // Only a JSON true counts as reached; a missing or differently typed value reads "no" in orange.
  const bool yes = reached && reached->is_boolean() && reached->get<bool>();
  m.rows.push_back({"Destination reached", yes ? "yes" : "no", yes ? KvTone::teal : KvTone::orange});
  if (const auto* hops = reportField(p, "hops"); hops && hops->is_array()) {
    // An entry that is not an object is read as this empty one, so it still gets its row, with no
    // ttl and "*" for address and time. Being static, it can be bound by reference without a copy
    // for each hop.
    static const Json kEmptyHop = Json::object();
    for (const auto& entry : *hops) {
      const Json& hop = entry.is_object() ? entry : kEmptyHop;
      HopRowModel row;
      row.ttl = reportTextOf(hop, "ttl").value_or("");
      const auto addr = reportTextOf(hop, "addr");
      const bool known = addr && !addr->empty();
      row.address = known ? *addr : "*";
      const auto* rtt = reportField(hop, "rtt_ms");
      // A negative time is treated like a missing one and shown as "*".
      row.rtt = rtt && rtt->is_number() && rtt->get<double>() >= 0 ? jsonText(*rtt) + " ms" : "*";
      const auto* hopReached = reportField(hop, "reached");
      // The reached flag comes before the address test, so a hop marked reached keeps that tone
      // even without an address.
      row.tone = hopReached && hopReached->is_boolean() && hopReached->get<bool>() ? HopTone::reached
                 : known                                                           ? HopTone::known
                                                                                   : HopTone::unknown;
      m.hops.push_back(std::move(row));
    }
  }
  return m;
}

std::string composeSummary(const std::vector<BtCheck>& checks) {
  std::string out;
  for (const auto& c : checks) {
    // Each state adds its own glyph; a state without a case here would leave its line starting
    // with the space.
    switch (c.state) {
      case BtCheckState::pending:
        out += "·";
        break;
      case BtCheckState::running:
        out += "⌛";
        break;
      case BtCheckState::success:
        out += "✅";
        break;
      case BtCheckState::warning:
        out += "🟠";
        break;
      case BtCheckState::failure:
        out += "❌";
        break;
      case BtCheckState::skipped:
        out += "⤵\uFE0F";
        break;
    }
    out += " " + c.label;
    if (c.detail && !c.detail->empty()) out += " — " + *c.detail;
    out += "\n";
  }
  return out;
}

// An empty address becomes nullopt, so the document carries null for it and not an empty text.
SensorFacts SensorFacts::of(const ulvi::ObservableRoom& room) {
  SensorFacts f;
  f.oid = room.oid();
  f.label = room.label();
  f.serial = room.serial();
  f.hostname = room.hostname();
  const auto lan = room.lan_ip();
  const auto wan = room.wlan_ip();
  if (!lan.empty()) f.ipLan = lan;
  if (!wan.empty()) f.ipWan = wan;
  return f;
}

Json diagnosticDocument(const std::vector<BtCheck>& checks, const SensorFacts& s,
                        std::chrono::system_clock::time_point capturedAt) {
  Json doc = Json::object();
  doc["kind"] = "bt_diagnostic";
  doc["capturedAt"] = reportIsoUtc(capturedAt);
  Json sensor = Json::object();
  // Absent facts are written as null and not left out, so the sensor object has the same six keys
  // for every room.
  sensor["oid"] = reportTextOrNull(s.oid);
  sensor["label"] = reportTextOrNull(s.label);
  sensor["serial"] = reportTextOrNull(s.serial);
  sensor["hostname"] = reportTextOrNull(s.hostname);
  sensor["ipLan"] = reportTextOrNull(s.ipLan);
  sensor["ipWan"] = reportTextOrNull(s.ipWan);
  doc["sensor"] = std::move(sensor);
  Json list = Json::array();
  for (const auto& c : checks) {
    Json item = Json::object();
    item["id"] = c.id;
    item["label"] = c.label;
    // "BtCheckState.success" -> "success"
    auto state = services::bluetooth::toString(c.state);
    if (const auto dot = state.find('.'); dot != std::string::npos) state = state.substr(dot + 1);
    item["state"] = state;
    item["detail"] = reportTextOrNull(c.detail);
    // The payload is copied whole, also for checks whose row does not open, and the checks
    // themselves stay unchanged.
    item["payload"] = c.payload ? *c.payload : Json(nullptr);
    list.push_back(std::move(item));
  }
  doc["checks"] = std::move(list);
  return doc;
}

std::string diagnosticFileName(const SensorFacts& s, std::chrono::system_clock::time_point at) {
  // A blank serial falls back to the host name, and a blank host name to "sensor". Serial A12 at
  // 1700000000000 ms gives "btdiag-A12-1700000000000.json" before the name is made safe.
  const auto who = reportPresent(s.serial).value_or(reportPresent(s.hostname).value_or("sensor"));
  // The serial and host name come from the server: one path component whatever they hold.
  return ulvi::file_export::safeFileComponent("btdiag-" + who + "-" + std::to_string(reportMsOf(at)) + ".json");
}

std::string bluetoothLogsFileName(const std::optional<std::string>& serial, std::chrono::system_clock::time_point at) {
  auto who = reportPresent(serial).value_or("unknown");
  if (who == "wtf") who = "unknown";
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  // localtime_r() fills the caller's own struct, where localtime() would share one between
  // threads.
  localtime_r(&seconds, &local);
  // The stamp takes 19 characters and a terminator, such as "2024-05-01T09-30-00", so 32 bytes are
  // enough.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &local);
  return ulvi::file_export::safeFileComponent("sensor-logs-" + who + "-" + stamp + ".json");
}

// Gives the bare number without a unit: 1536 characters read "1.5".
std::string kiloCharacters(std::size_t characters) {
  return fmt::format("{:.1f}", static_cast<double>(characters) / 1024.0);
}

}  // namespace tevra::admin::sotra
