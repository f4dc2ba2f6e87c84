// The Bluetooth diagnostic's report without a display: which rows open, the payload panels' rows over
// small fixtures, the summary, the support document and the tools' file names.
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_diagnostic_report.h"

#include <gtest/gtest.h>

#include <chrono>

#include "base/json/json.h"

namespace tevra::admin::sotra {
namespace {

using base::json::Json;
using std::chrono::milliseconds;
using std::chrono::system_clock;

// Checks the functions that turn a diagnostic check's JSON payload into rows, cards, hops, text
// and file names. check() builds a check from JSON text, and rowNamed() finds a row by its label,
// so a test depends on a row's position only where the order matters. Many fixtures leave fields
// out or give them a wrong type, to fix what is shown then. kNow takes the place of the laptop's
// clock and is passed in, so the skew, the capture time and the diagnostic's file name are the
// same on every run.
const system_clock::time_point kNow = system_clock::time_point(milliseconds(1767225600000));  // 2026-01-01Z

// A null `payload` leaves the check without one, which is not the same as "{}": only the latter
// can be opened. The id doubles as the label, since the layout is chosen by the id.
BtCheck check(std::string id, BtCheckState state, const char* payload, std::optional<std::string> detail = {}) {
  BtCheck c;
  c.id = std::move(id);
  c.label = c.id;
  c.state = state;
  c.detail = std::move(detail);
  if (payload) c.payload = std::make_shared<const Json>(Json::parse(payload));
  return c;
}

// Returns a copy of the first match, so the result stays valid when the rows passed in were a
// temporary.
std::optional<KvRow> rowNamed(const std::vector<KvRow>& rows, const std::string& label) {
  for (const auto& r : rows)
    if (r.label == label) return r;
  return std::nullopt;
}

TEST(BtDiagnosticReport, OnlyFinishedChecksWithAPayloadOpenAndOtherShapesShowRaw) {
  EXPECT_FALSE(checkExpandable(check("clock", BtCheckState::running, "{}")));
  EXPECT_FALSE(checkExpandable(check("clock", BtCheckState::pending, "{}")));
  EXPECT_FALSE(checkExpandable(check("clock", BtCheckState::success, nullptr)));
  // Skipped counts as finished: what matters is that the check no longer runs or waits and that it
  // has a payload.
  EXPECT_TRUE(checkExpandable(check("tr_openapi", BtCheckState::skipped, R"({"hops":[]})")));
  // The id suggests the layout, by its full name or by a prefix such as reach_ or tr_, and the
  // payload's shape must fit as well. "ifaces" needs an array, so an object under that id is shown
  // raw; for tr_x it is the array that does not fit.
  EXPECT_EQ(payloadLayout(check("ifaces", BtCheckState::success, "[]")), PayloadLayout::ifaces);
  EXPECT_EQ(payloadLayout(check("ifaces", BtCheckState::success, "{}")), PayloadLayout::raw);
  EXPECT_EQ(payloadLayout(check("reach_x", BtCheckState::failure, "{}")), PayloadLayout::reach);
  EXPECT_EQ(payloadLayout(check("tr_x", BtCheckState::warning, "[1]")), PayloadLayout::raw);
  EXPECT_EQ(payloadLayout(check("other", BtCheckState::success, "{}")), PayloadLayout::raw);
}

TEST(BtDiagnosticReport, InterfacesComeEthWlanThenTheRestWithoutVirtualOnes) {
  const auto cards = ifaceCards(Json::parse(R"([
    {"ifname":"lo","addr_info":[{"family":"inet","local":"127.0.0.1","prefixlen":8}]},
    {"ifname":"docker0","operstate":"UP"}, {"ifname":"br-1a2b"}, {"ifname":"sit0"},
    {"ifname":"usb0","operstate":"down"},
    {"ifname":"wlan0","operstate":"DOWN","address":"aa:bb","mtu":1500,"addr_info":[
      {"family":"inet","local":"10.0.0.9"},
      {"family":"inet6","local":"fe80::1","prefixlen":64,"scope":"link"},
      {"family":"inet6","local":"2001:db8::9","prefixlen":64,"scope":"global"}]},
    {"ifname":"eth0","operstate":"up"}, 7, {"ifname":""}])"));
  // Of the nine entries, lo, docker0, br-1a2b and sit0 are left out as virtual, and the 7 and the
  // empty name are no usable interfaces. The three left arrive as usb0, wlan0, eth0 and are put in
  // order.
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].name, "eth0");
  EXPECT_EQ(cards[1].name, "wlan0");
  EXPECT_EQ(cards[2].name, "usb0");
  EXPECT_TRUE(cards[0].up);  // "up" in any case
  EXPECT_TRUE(cards[1].up);  // an IPv4 address, whatever "operstate" says
  EXPECT_FALSE(cards[2].up);
  EXPECT_EQ(cards[2].oper, "oper down");
  EXPECT_EQ(cards[1].rows, (std::vector<KvRow>{{"IPv4", "10.0.0.9/?"},      // no prefixlen
                                               {"IPv6", "2001:db8::9/64"},  // the link-local one left out
                                               {"MAC", "aa:bb"},
                                               {"MTU", "1500"}}));
}

TEST(BtDiagnosticReport, ClockSkewSwitchesToMinutesAbove59999Ms) {
  // The value is laptop time minus sensor time in milliseconds. 59999 is still shown in seconds
  // and rounds to 60.0s; 60000 is the first value in minutes, and 150000 / 60000 gives 2.5. The
  // sign only picks "ahead" or "behind", and zero counts as ahead.
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {59999, "60.0s laptop ahead sensor"},    {60000, "1.0min laptop ahead sensor"},
      {-60000, "1.0min laptop behind sensor"}, {150000, "2.5min laptop ahead sensor"},
      {0, "0.0s laptop ahead sensor"},
  };
  for (const auto& [d, text] : cases) EXPECT_EQ(clockSkewText(d), text) << d;
  // A sensor one minute ahead of this machine.
  const auto rows = clockRows(Json::parse(R"({"epoch":1767225660,"iso_utc":"x","tz":"UTC","ntp_synced":false})"), kNow);
  // The sensor's epoch is in seconds: 1767225600 - 1767225660 = -60, so the laptop is 60000 ms
  // behind.
  EXPECT_EQ(rowNamed(rows, "Skew")->value, "1.0min laptop behind sensor");
  EXPECT_EQ(rowNamed(rows, "Sensor UTC")->value, "x");
  EXPECT_EQ(rowNamed(rows, "NTP synced")->value, "false");
  EXPECT_EQ(rows.back().label, "Laptop UTC");
  // An epoch that is not a number gives no skew row, rather than a skew worked out from a made-up
  // time.
  EXPECT_FALSE(rowNamed(clockRows(Json::parse(R"({"epoch":"soon"})"), kNow), "Skew"));
}

TEST(BtDiagnosticReport, ReachRowsRateTlsAndLeaveOutEmptyRedirects) {
  auto m = reachModel(Json::parse(R"({"url":"https://a/alive","remote_ip":"1.2.3.4","remote_port":443,
      "size_download":12,"ssl_verify_result":20,"num_redirects":0,"redirect_url":"","time_total_ms":120,
      "time_dns_ms":null,"body_preview":"ok"})"));
  EXPECT_EQ(rowNamed(m.rows, "Peer")->value, "1.2.3.4:443");
  EXPECT_EQ(rowNamed(m.rows, "Body size")->value, "12 B");
  // Zero is the only result here shown as OK; another code is shown in red with its number.
  EXPECT_EQ(*rowNamed(m.rows, "TLS verify"), (KvRow{"TLS verify", "FAILED (code 20)", KvTone::red}));
  // A count of zero and an empty address say nothing, so they get no row instead of an empty one.
  EXPECT_FALSE(rowNamed(m.rows, "Redirects"));
  EXPECT_FALSE(rowNamed(m.rows, "Last redirect → "));
  // The four timings keep their places even when the payload has no value for them: time_dns_ms is
  // null and shows a dash, and the total comes last.
  ASSERT_EQ(m.timings.size(), 4u);
  EXPECT_EQ(m.timings[0].value, "—");
  EXPECT_EQ(m.timings[3].value, "120 ms");
  EXPECT_TRUE(m.timings[3].total);
  EXPECT_EQ(m.bodyPreview, "ok");
  m = reachModel(Json::parse(R"({"ssl_verify_result":0,"num_redirects":2,"error":"boom"})"));
  EXPECT_EQ(rowNamed(m.rows, "TLS verify")->value, "OK");
  EXPECT_EQ(rowNamed(m.rows, "Redirects")->value, "2");
  EXPECT_EQ(rowNamed(m.rows, "Error")->tone, KvTone::red);
}

TEST(BtDiagnosticReport, TracerouteHopsShowStarsForUnknownsAndNoHopsAtAll) {
  const auto m = tracerouteModel(Json::parse(R"({"host":"h","probe_type":"tcp","probe_port":443,"max_hops":20,
      "reached":true,"hops":[{"ttl":1,"addr":"10.0.0.1","rtt_ms":1.5},{"ttl":2,"rtt_ms":-1},"x",
      {"ttl":3,"addr":"9.9.9.9","rtt_ms":20,"reached":true}]})"));
  EXPECT_EQ(rowNamed(m.rows, "Probe")->value, "tcp/443 · up to 20 hops");
  EXPECT_EQ(*rowNamed(m.rows, "Destination reached"), (KvRow{"Destination reached", "yes", KvTone::teal}));
  // Each element of the list keeps its place, even the "x", so the row count matches what the
  // sensor sent.
  ASSERT_EQ(m.hops.size(), 4u);
  EXPECT_EQ(m.hops[0].rtt, "1.5 ms");
  EXPECT_EQ(m.hops[0].tone, HopTone::known);
  EXPECT_EQ(m.hops[1].address, "*");
  // A negative time means no answer was measured, so -1 is shown as a star and not as "-1 ms".
  EXPECT_EQ(m.hops[1].rtt, "*");
  EXPECT_EQ(m.hops[1].tone, HopTone::unknown);
  EXPECT_EQ(m.hops[2].ttl, "");  // not an object: an empty hop
  // This tone comes from the hop's own "reached", not from the one for the whole trace.
  EXPECT_EQ(m.hops[3].tone, HopTone::reached);
  const auto none = tracerouteModel(Json::parse(R"({"reached":false})"));
  // A missing hop list gives an empty one, and the rows above it are still filled.
  EXPECT_TRUE(none.hops.empty());
  EXPECT_EQ(rowNamed(none.rows, "Destination reached")->tone, KvTone::orange);
}

TEST(BtDiagnosticReport, SummaryGivesOneLineFeedEndedLinePerCheck) {
  const std::vector<BtCheck> checks{check("a", BtCheckState::success, nullptr, "fine"),
                                    check("b", BtCheckState::failure, nullptr, ""),
                                    check("c", BtCheckState::skipped, nullptr)};
  // An empty detail is treated like none: no dash follows the label. The escape spells out the
  // invisible variation selector after the arrow, which would be easy to lose when editing the
  // text.
  EXPECT_EQ(composeSummary(checks), "✅ a — fine\n❌ b\n⤵\uFE0F c\n");
  EXPECT_EQ(composeSummary({}), "");
}

TEST(BtDiagnosticReport, DocumentKeepsItsKeysInOrderAndFileNamesStayInTheirFolder) {
  SensorFacts facts;
  facts.label = "Room 1";
  const auto doc = diagnosticDocument({check("clock", BtCheckState::warning, R"({"epoch":1})", "skew")}, facts, kNow);
  // The text comparison fixes the key order. Sensor facts that are not set are written as null,
  // not left out, and the payload is nested as JSON rather than as a quoted string.
  EXPECT_EQ(doc.dump(),
            R"({"kind":"bt_diagnostic","capturedAt":"2026-01-01T00:00:00.000Z","sensor":{"oid":null,"label":"Room 1",)"
            R"("serial":null,"hostname":null,"ipLan":null,"ipWan":null},"checks":[{"id":"clock","label":"clock",)"
            R"("state":"warning","detail":"skew","payload":{"epoch":1}}]})");
  // With no host name or serial to use, the word "sensor" fills the middle; the number is kNow in
  // milliseconds.
  EXPECT_EQ(diagnosticFileName(facts, kNow), "btdiag-sensor-1767225600000.json");
  facts.hostname = "ORBPER-9";
  EXPECT_EQ(diagnosticFileName(facts, kNow), "btdiag-ORBPER-9-1767225600000.json");
  facts.serial = "../x";
  // A slash would make the name a path, and "../x" would then lead out of the chosen folder.
  EXPECT_EQ(diagnosticFileName(facts, kNow).find('/'), std::string::npos);

  const auto logs = bluetoothLogsFileName(std::string("wtf"), kNow);
  EXPECT_EQ(
      logs.rfind("sensor-logs-unknown-2026-01-01T", 0) == 0 || logs.rfind("sensor-logs-unknown-2025-12-31T", 0) == 0,
      true)
      << logs;
  // The time part must not bring in colons, which Windows does not allow in file names.
  EXPECT_EQ(logs.find(':'), std::string::npos);
  EXPECT_EQ(bluetoothLogsFileName(std::string("a/b"), kNow).find('/'), std::string::npos);
  // One kilo is 1024 here: 1536 / 1024 = 1.5.
  EXPECT_EQ(kiloCharacters(1536), "1.5");
}

}  // namespace
}  // namespace tevra::admin::sotra
