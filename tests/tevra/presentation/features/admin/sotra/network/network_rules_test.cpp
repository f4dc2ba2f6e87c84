/*
 * Checks the rules that turn customization statuses, scan output and typed Wi-Fi fields into what
 * the network screens show. The tests call the rules directly on hand-built values, with no
 * server, and pass a null organization wherever one is asked for. Statuses come from statusWith,
 * whose request id and default hash match the defaults of impl and the hashes used here, so an
 * implementation counts as current unless a test gives it another hash. Texts go through fakeTr,
 * so an expectation shows either a filled template or the bare key. The time zone is the one
 * process-wide setting changed, and it is put back within its test.
 */
#include "tevra/presentation/features/admin/sotra/network/model/network_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

namespace tevra::admin::sotra::network {
namespace {

using ulvi::CustomizationInstallationEvent;
using ulvi::CustomizationInstallationRequestImplementation;
using ulvi::CustomizationRequest;
using ulvi::CustomizationStatus;
using ulvi::WifiSecurityType;

// Each key as a template naming its placeholders, so a test sees what was put in.
std::string fakeTr(std::string_view key) {
  // The transparent comparator lets find take the string_view directly, without building a
  // std::string for the lookup.
  static const std::map<std::string, std::string, std::less<>> texts = {
      {"sotra.wifi_form.deployments.event.retry_requested", "RETRY {user}"},
      {"sotra.wifi_form.deployments.event.applied", "APPLIED"},
      {"sotra.wifi_form.deployments.event.apply_failed", "FAILED {code} [{detail}]"},
      {"sotra.wifi_form.deployments.event.applied_bt", "BT {user}"},
      {"sotra.wifi_form.deployments.event.apply_failed_bt", "BTFAIL [{detail}]"},
      {"sotra.wifi_form.deployments.event.attempt", "ATTEMPT {n}"},
      {"sotra.wifi_form.deployments.event.gave_up", "GAVEUP {n}"},
      {"sotra.wifi_form.deployments.event.scheduled", "SCHEDULED"},
      {"sotra.wifi_form.deployments.event.removed", "REMOVED"},
      {"sotra.wifi_form.scan.results", "{count} found"},
      {"sotra.wifi_form.deployments.kiosk", "KIOSK {id}"},
      {"sotra.wifi_form.scanning", "Scanning"}};
  // A key without a template comes back as itself, so a rule that asks for a text missing here
  // shows its key in the failed comparison.
  const auto it = texts.find(key);
  return it != texts.end() ? it->second : std::string(key);
}

// The default request id "r1" is the one statusWith gives its request, which ties the
// implementation to it. Without a hash, a done implementation names no version.
CustomizationInstallationRequestImplementation impl(std::string id, std::string room, std::int64_t status,
                                                    std::optional<std::string> hash = std::nullopt,
                                                    std::string request = "r1") {
  CustomizationInstallationRequestImplementation i;
  i.id = std::move(id);
  i.roomId = std::move(room);
  i.status = status;
  i.customizationHash = std::move(hash);
  i.customizationInstallationRequestId = std::move(request);
  return i;
}

// The request's id is overwritten with "r1" whatever the caller set. Passing no request leaves the
// requests field unset rather than an empty list, which is how a customization that was never
// deployed is built here.
CustomizationStatus statusWith(std::vector<CustomizationInstallationRequestImplementation> impls,
                               std::optional<CustomizationRequest> request, std::optional<std::string> hash = "h1") {
  CustomizationStatus s;
  s.oid = "c1";
  s.name = "Office";
  s.hash = std::move(hash);
  s.implementations = std::move(impls);
  if (request) {
    request->id = "r1";
    s.requests = std::vector<CustomizationRequest>{*request};
  }
  return s;
}

// Neither a roomset nor rooms are set, and that absence is what makes the scope the whole
// organization. Tests narrow it by adding roomsetId or roomId to the returned copy.
CustomizationRequest organizationWide() {
  CustomizationRequest r;
  r.organizationLabel = "horizon";
  return r;
}

TEST(NetworkRulesTest, HumanizesEachServerMessageInRuleOrder) {
  // Attempt numbers in the server's messages count from zero and are shown from one, so "opkg
  // attempt 4" reads as attempt 5. The number in "5 attempts exhausted" is already a total and
  // stays 5. Blanks around a recognized message, and around the detail taken from it, are dropped.
  const std::pair<const char*, const char*> cases[] = {
      {"Manual retry requested by alice", "RETRY alice"},
      {"  Applied via BASH bypass ", "APPLIED"},
      {"BASH bypass failed (exit -1): timeout ", "FAILED -1 [timeout]"},
      {"Applied via Bluetooth by bob", "BT bob"},
      {"Bluetooth apply failed:   no link", "BTFAIL [no link]"},
      {"nmconnection attempt 0", "ATTEMPT 1"},
      {"opkg attempt 4", "ATTEMPT 5"},
      {"Marked Failed: 5 attempts exhausted", "GAVEUP 5"},
      {"Marked Failed: 1 attempt exhausted", "GAVEUP 1"},
      {"Create CustomizationInstallationRequestImplementation", "SCHEDULED"},
      {"Successfully uninstalled customization abc", "REMOVED"},
      {"Successfully installed customization abc", "APPLIED"},
      // Case-sensitive, whole-message patterns; anything else is shown as received, blanks included.
      {"manual retry requested by alice", "manual retry requested by alice"},
      {"  something else  ", "  something else  "},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(humanizeEvent(message, fakeTr), expected) << message;
}

TEST(NetworkRulesTest, EventDatesAreShownAsParsed) {
  {
    // The server's UTC trail on the local clock: Brussels is an hour ahead in March.
    const char* previous = std::getenv("TZ");
    // The value is copied because the pointer from getenv may no longer hold it once setenv has
    // changed the variable.
    const std::string saved = previous ? previous : "";
    setenv("TZ", "Europe/Brussels", 1);
    tzset();
    const std::string shown = eventDateText(ulvi::wire::parseDateTime("2025-03-04T05:06:07Z"));
    // An unset TZ and an empty one mean different zones to the C library, so a variable that was
    // not there is removed rather than set to an empty text.
    if (previous) {
      setenv("TZ", saved.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library must reread TZ after the restore too, or later tests in this process could
    // still run on Brussels time.
    tzset();
    EXPECT_EQ(shown, "2025-03-04 06:06:07");
  }
  EXPECT_EQ(eventDateText(std::nullopt), "—");
}

TEST(NetworkRulesTest, ReadsNmcliTerseLines) {
  Sightings s;
  // The fields are access point address, SSID, signal and security, split at colons that no
  // backslash precedes. The doubled backslashes are C++ escapes: the parser receives one before
  // each colon of the address. Six lines give four networks, since the hidden one and the blank
  // one are dropped.
  s.addOutput(
      "AA\\:BB\\:CC\\:DD\\:EE\\:01:Caf\\:e:70:WPA2\n"             // an escaped colon in the SSID
      "AA\\:BB\\:CC\\:DD\\:EE\\:02:Back\\\\slash:55:WPA1 WPA2\n"  // an escaped backslash before a separator
      "AA\\:BB\\:CC\\:DD\\:EE\\:03:NoSecurity:40\n"
      "AA\\:BB\\:CC\\:DD\\:EE\\:04::80:WPA2\n"  // a hidden network
      "   \n"
      "AA\\:BB\\:CC\\:DD\\:EE\\:05:Guests:30:--\n",
      "this device");
  ASSERT_EQ(s.entries().size(), 4u);
  EXPECT_EQ(s.entries()[0].first, "Caf:e");
  EXPECT_EQ(s.entries()[1].first, "Back\\slash");
  EXPECT_EQ(s.entries()[1].second[0].signal, "55");
  EXPECT_EQ(s.entries()[2].first, "NoSecurity");
  // A line that ends after the signal is still accepted, with an empty security. The "--" of an
  // open network is kept as received, and inferSecurity reads both as open.
  EXPECT_EQ(s.entries()[2].second[0].security, "");
  EXPECT_EQ(s.entries()[3].second[0].security, "--");
  // One sighting per source: the first access point seen from a source stays.
  s.addLine("X:Guests:99:--", "this device");
  // The preceding line, at 99, comes from a source that has already seen Guests and is ignored, so
  // the first signal stays 30. This one comes from another source and is added, which makes two
  // sightings.
  s.addLine("X:Guests:81:--", "sotra-1");
  EXPECT_EQ(s.find("Guests")->size(), 2u);
  EXPECT_EQ(s.find("Guests")->front().signal, "30");
  // Suggestions ignore case, and an empty text offers the four known networks.
  EXPECT_EQ(s.suggestions("GUE"), std::vector<std::string>{"Guests"});
  EXPECT_EQ(s.suggestions("").size(), 4u);
}

TEST(NetworkRulesTest, AveragesSignalsAndColoursThem) {
  const std::vector<Sighting> two = {{"this device", "40", "WPA2"}, {"sotra-1", "81", "WPA2"}};
  // The mean of 40 and 81 is 60.5 and is cut to 60, which keeps it orange; rounding up to 61 would
  // turn it green.
  EXPECT_EQ(averageSignal(two), 60);
  EXPECT_EQ(signalColour(60), SignalColour::orange);
  // A signal that is not a number counts as 0 but still takes part in the division: (0 + 50) / 2
  // is 25.
  EXPECT_EQ(averageSignal({{"a", "?", ""}, {"b", "50", ""}}), 25);
  // Red ends at 30, orange runs from 31 to 60 and green starts at 61.
  EXPECT_EQ(signalColour(30), SignalColour::red);
  EXPECT_EQ(signalColour(31), SignalColour::orange);
  EXPECT_EQ(signalColour(61), SignalColour::green);
}

TEST(NetworkRulesTest, InfersTheSecurityOfAPickedNetwork) {
  // The 802.1X mark wins over the WPA2 beside it, so the enterprise check has to come before the
  // passphrase one.
  EXPECT_EQ(inferSecurity("WPA2 802.1X"), WifiSecurityType::A802);
  EXPECT_EQ(inferSecurity("WPA-EAP"), WifiSecurityType::A802);
  EXPECT_EQ(inferSecurity("WPA1 WPA2"), WifiSecurityType::PSK);
  EXPECT_EQ(inferSecurity("--"), WifiSecurityType::Open);
  EXPECT_EQ(inferSecurity(""), WifiSecurityType::Open);
  // WEP matches none of the known types, and the result is empty rather than a guess at open or
  // passphrase.
  EXPECT_EQ(inferSecurity("WEP"), std::nullopt);
}

TEST(NetworkRulesTest, ScanStatusLine) {
  // While no source is counted yet, the total of 0 hides the progress figures. Once there is a
  // total, progress is shown and the networks found so far (3 on the next line) are left out until
  // the scan ends.
  EXPECT_EQ(scanStatusLine(true, 0, 0, 0, fakeTr), "Scanning");
  EXPECT_EQ(scanStatusLine(true, 1, 2, 3, fakeTr), "Scanning 1/2");
  EXPECT_EQ(scanStatusLine(false, 2, 2, 0, fakeTr), "0 found");
}

TEST(NetworkRulesTest, ChecksWifiFieldsBeforeAnythingIsSent) {
  // A fault is the translation key of its message, and an empty result means the field is
  // accepted.
  EXPECT_EQ(requiredFault("   "), "sotra.wifi_form.required");
  EXPECT_EQ(requiredFault(" x "), std::nullopt);
  EXPECT_EQ(ssidFault(std::string(32, 'a')), std::nullopt);
  EXPECT_EQ(ssidFault(std::string(33, 'a')), "sotra.wifi_form.ssid_too_long");
  // The accented letter takes two bytes, so these 32 characters are refused: the limit of 32
  // counts bytes.
  EXPECT_EQ(ssidFault("Caf\xc3\xa9" + std::string(28, 'a')), "sotra.wifi_form.ssid_too_long");  // 33 bytes
  EXPECT_EQ(pskFault("1234567"), "sotra.wifi_form.psk_invalid");
  EXPECT_EQ(pskFault(" 12345678 "), std::nullopt);  // spaces count: a passphrase is taken as typed
  EXPECT_EQ(pskFault(std::string(63, 'x')), std::nullopt);
  // A passphrase has 8 to 63 characters. At 64 the text must be a hexadecimal key, which "x"
  // repeated is not and "a" repeated is.
  EXPECT_EQ(pskFault(std::string(64, 'x')), "sotra.wifi_form.psk_invalid");
  EXPECT_EQ(pskFault(std::string(64, 'a')), std::nullopt);  // the key itself, in hex
}

// Status 3 means done, and a delivery still at 2 does not count. A done implementation whose hash
// is "old" runs another version than "h1", so it does not make this one in use. When the
// implementation carries no hash there is nothing to contradict it, and it counts.
TEST(NetworkRulesTest, InUseWhenADoneImplementationRunsThisVersion) {
  EXPECT_FALSE(isInUse(std::nullopt));
  EXPECT_FALSE(isInUse(statusWith({impl("i1", "room1", 2)}, organizationWide())));
  EXPECT_FALSE(isInUse(statusWith({impl("i1", "room1", 3, "old")}, organizationWide())));
  EXPECT_TRUE(isInUse(statusWith({impl("i1", "room1", 3, "h1")}, organizationWide())));
  EXPECT_TRUE(isInUse(statusWith({impl("i1", "room1", 3, "old")}, organizationWide(), std::string())));
  EXPECT_TRUE(isInUse(statusWith({impl("i1", "room1", 3)}, organizationWide())));
}

TEST(NetworkRulesTest, SupersededNameCarriesTheLocalDate) {
  // A tm counts years from 1900 and months from 0, so month 2 is March and the date reads
  // 05/03/26, day first.
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 14;
  t.tm_min = 7;
  EXPECT_EQ(supersededName("Office", " (replaced {date})", t), "Office (replaced 05/03/26 14:07)");
}

TEST(NetworkRulesTest, ScopeHydrationAndChips) {
  CustomizationRequest roomset = organizationWide();
  roomset.roomsetId = "rs-1";
  roomset.roomId = std::vector<std::string>{"room1"};
  CustomizationRequest manual = organizationWide();
  manual.roomId = std::vector<std::string>{"room1"};
  EXPECT_EQ(hydrateScope(statusWith({}, organizationWide())).first, DeployScope::organization);
  // A hand-picked set opens with no scope, even with a roomset beside it.
  EXPECT_EQ(hydrateScope(statusWith({}, roomset)).first, DeployScope::none);
  EXPECT_EQ(hydrateScope(statusWith({}, std::nullopt)).first, DeployScope::none);
  // The chip and the form read the same request differently: with both a roomset and rooms,
  // hydrateScope gives no scope while resolveScope still shows the roomset.
  const auto rs = statusWith({}, roomset), hand = statusWith({}, manual), org = statusWith({}, organizationWide());
  EXPECT_EQ(resolveScope(&rs, nullptr).icon, ScopeIcon::roomset);
  EXPECT_EQ(resolveScope(&rs, nullptr).name, "rs-1");  // no organization: the identifier stands in
  EXPECT_EQ(resolveScope(&hand, nullptr).icon, ScopeIcon::manual);
  EXPECT_EQ(resolveScope(&org, nullptr).icon, ScopeIcon::organization);
  EXPECT_EQ(resolveScope(nullptr, nullptr).icon, ScopeIcon::manual);
  EXPECT_EQ(denominatorFor(&hand, nullptr), std::nullopt);
}

TEST(NetworkRulesTest, BadgesCountDonePendingFailed) {
  // A null status shows no badges, whereas a status without implementations is known to be not
  // deployed and says so.
  EXPECT_FALSE(badgeCounts(nullptr, std::nullopt).shown);
  const auto empty = statusWith({}, std::nullopt);
  EXPECT_TRUE(badgeCounts(&empty, std::nullopt).notDeployed);
  std::vector<CustomizationInstallationRequestImplementation> impls;
  for (int i = 0; i < 5; ++i) impls.push_back(impl("d" + std::to_string(i), "room" + std::to_string(i), 3, "h1"));
  impls.push_back(impl("p1", "room5", 1));
  impls.push_back(impl("p2", "room6", 2));
  impls.push_back(impl("f1", "room7", 4));
  const auto status = statusWith(impls, organizationWide());
  // The 12 passed in is the denominator, so five done read "5/12" although there are eight
  // implementations. Statuses 1 and 2 both count as pending, and 4 as failed. Without a
  // denominator the bare count is shown.
  const BadgeCounts b = badgeCounts(&status, 12);
  EXPECT_EQ(b.doneText(), "5/12");
  EXPECT_EQ(b.pending, 2);
  EXPECT_EQ(b.failed, 1);
  EXPECT_EQ(badgeCounts(&status, std::nullopt).doneText(), "5");
}

TEST(NetworkRulesTest, RowsOfEachModeWithoutOrganization) {
  CustomizationRequest manual = organizationWide();
  manual.roomId = std::vector<std::string>{"room1"};
  // The kiosk is given first to the builder and must come out last. Its label keeps the first
  // eight characters of the identifier, then an ellipsis.
  CustomizationInstallationRequestImplementation kiosk;
  kiosk.id = "k1";
  kiosk.kioskId = "abcdef0123456";
  kiosk.status = 0;
  kiosk.customizationInstallationRequestId = "r1";
  // Existing: the latest request is automatic; one row per implementation, kiosks after rooms.
  const auto existing =
      buildDeploymentList(statusWith({kiosk, impl("i1", "room1", 3, "h1"), impl("i2", "room2", 4)}, organizationWide()),
                          nullptr, DeployScope::none, std::nullopt, fakeTr);
  EXPECT_EQ(existing.mode, DeploymentMode::existing);
  ASSERT_EQ(existing.rows.size(), 3u);
  EXPECT_EQ(existing.rows[2].label, "KIOSK abcdef01…");
  EXPECT_EQ(existing.rows[2].statusKey(), "sotra.wifi_form.deployments.status.todo");
  EXPECT_TRUE(existing.rows[2].showsRetry());
  EXPECT_FALSE(existing.rows[0].showsRetry());  // done: no action even with retry offered
  EXPECT_EQ(existing.rows[1].statusKey(), "sotra.wifi_form.deployments.status.failed");
  EXPECT_EQ(existing.done, 1);
  // With no organization to count rooms from, the total is the three implementations, of which the
  // one at status 3 is done.
  EXPECT_EQ(existing.total, 3);
  // Never deployed or deployed by hand: manual mode (no organization here, so no rooms to list).
  EXPECT_EQ(buildDeploymentList(std::nullopt, nullptr, DeployScope::none, std::nullopt, fakeTr).mode,
            DeploymentMode::manual);
  EXPECT_EQ(buildDeploymentList(statusWith({impl("i1", "room1", 2)}, manual), nullptr, DeployScope::none, std::nullopt,
                                fakeTr)
                .mode,
            DeploymentMode::manual);
}

TEST(NetworkRulesTest, RowPillsAndActions) {
  DeploymentRow row;
  row.canDeploy = true;
  EXPECT_EQ(row.statusKey(), "sotra.wifi_form.deployments.status.not_deployed");
  EXPECT_TRUE(row.showsDeploy());
  // A row waiting for the save says so even though it could be deployed and has no implementation
  // yet.
  row.pendingSave = true;
  EXPECT_EQ(row.statusKey(), "sotra.wifi_form.deployments.status.pending_save");
  for (std::int64_t s : {0, 1, 7}) {
    DeploymentRow r;
    r.canRetry = true;
    r.implementation = impl("i", "room", s);
    EXPECT_EQ(r.statusKey(), "sotra.wifi_form.deployments.status.todo") << s;
    EXPECT_TRUE(r.showsRetry()) << s;
  }
}

// Tiles are computed for an organization, so a configuration alone gives none.
TEST(NetworkRulesTest, NoOrganizationNoTiles) {
  ulvi::WifiConfiguration c;
  c.oid = "a";
  EXPECT_TRUE(computeTiles({c}, {}, nullptr).empty());
}

}  // namespace
}  // namespace tevra::admin::sotra::network
