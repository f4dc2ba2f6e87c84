/*
 * Checks network keyfile text in both directions: settings are built into a keyfile, a keyfile is
 * parsed back into settings, and a captured one is given placeholders. Building is strict and
 * refuses control characters in the values it writes, whereas parsing tolerates comments, stray
 * lines and repeated keys. What the builder writes must parse back to equal settings, so a change
 * of format or escaping has to be made on both sides. The static address and interface checks read
 * their answers from the keyfile's sections.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"

using namespace ulvi;
using NC = NetworkConfigCustomization;

namespace {

// Counts line breaks plus one, so text that ends in a line break has an empty last line that
// counts too.
std::size_t countLines(const std::string& text) {
  std::size_t n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST(Keyfile, HiddenPskNetworkHasTheExactLayout) {
  // The passkey holds an equals sign and is written unescaped, which works because the parser
  // splits a line at its first one.
  const auto text = NC::buildNmConnection("Office", NC::createWpaWifiConfig("Care-Net", "s3cret=x", true));
  EXPECT_EQ(text,
            "[connection]\nid=Office\ntype=wifi\ninterface-name=%%INTERFACENAME%%\n\n"
            "[wifi]\nmode=infrastructure\nssid=Care-Net\nhidden=true\n\n"
            "[wifi-security]\nkey-mgmt=wpa-psk\npsk=s3cret=x\n\n"
            "[ipv4]\nmethod=auto\n\n[ipv6]\nmethod=auto\n");
}

TEST(Keyfile, OpenVisibleNetworkHasOnlyTheAlwaysRows) {
  const auto text = NC::buildNmConnection("Guest", NC::createOpenWifiConfig("Guest"));
  EXPECT_EQ(countLines(text), 15u);  // fifteen elements, the last one empty
  EXPECT_EQ(text.back(), '\n');
  // Defaults are left out, not written as off: an open network gets no security section and a
  // visible one no hidden line.
  EXPECT_EQ(text.find("wifi-security"), std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);
}

TEST(Keyfile, BuildThenParseGivesTheCredentialsBack) {
  // Open, passphrase and enterprise security, with values that could upset the format: blanks, an
  // equals sign, a backslash, a semicolon and quotes.
  const std::vector<WifiConfig> configs = {
      NC::createOpenWifiConfig("Lobby", true),
      NC::createWpaWifiConfig("Care Net", "pa ss=word"),
      NC::createEnterpriseWifiConfig("Corp", "DOMAIN\\nurse", "p@ss;'\"$(x)", true),
  };
  for (const WifiConfig& config : configs) {
    SCOPED_TRACE(config.ssid);
    const auto back = NC::parseNmConnection(NC::buildNmConnection("Name", config));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, config);
  }
  const auto enterprise = NC::buildNmConnection("Corp", configs[2]);
  // The one backslash in the identity is doubled in the file, and the parser has to undo that or
  // the comparison above would fail. The four in this literal stand for two in the text.
  EXPECT_NE(enterprise.find("[wifi-security]\nkey-mgmt=wpa-eap\n\n[802-1x]\neap=peap\nidentity=DOMAIN\\\\nurse\n"),
            std::string::npos);
  // phase2-auth is the last key of its section, so nothing may follow it before [ipv4].
  EXPECT_NE(enterprise.find("phase2-auth=mschapv2\n\n[ipv4]"), std::string::npos);
}

TEST(Keyfile, ControlCharactersInWrittenValuesAreRefused) {
  struct Case {
    std::string name;
    WifiConfig config;
    // Empty if the name and settings are acceptable as they stand.
    std::optional<KeyfileField> refused;
  };
  // A line break inside a value would start a new key or section in the file, as "[ipv4]" would
  // after "Office". Tabs are refused as well. The explicit length 5 keeps the zero byte and the x
  // behind it in the passkey.
  const std::vector<Case> cases = {
      {"Office\n[ipv4]", NC::createOpenWifiConfig("Net"), KeyfileField::connectionName},
      {"Office", NC::createOpenWifiConfig("Net\r\nhidden=true"), KeyfileField::ssid},
      {"Office", NC::createWpaWifiConfig("Net", std::string("key\0x", 5)), KeyfileField::passkey},
      {"Office", NC::createWpaWifiConfig("Net", "key\twith tab"), KeyfileField::passkey},
      {"Office", NC::createEnterpriseWifiConfig("Net", "nurse\n[802-1x]", "pw"), KeyfileField::identity},
      {"Office", NC::createEnterpriseWifiConfig("Net", "nurse", "pw\x1b"), KeyfileField::passkey},
      // Values that the security does not write, and printable text of any script, are fine.
      {"Office", WifiConfig{.ssid = "Net", .passkey = "old\nkey", .security = WifiSecurityType::Open}, std::nullopt},
      {"Bureau d'\u00e9t\u00e9 #2", NC::createWpaWifiConfig("Caf\u00e9 \u2615", "\u00fcber=key"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.config.ssid);
    // Reports the problem as a value, while buildNmConnection throws it. Callers may use either,
    // so both have to name the same field.
    const auto invalid = NC::findInvalidValue(c.name, c.config);
    if (!c.refused) {
      EXPECT_FALSE(invalid.has_value());
      EXPECT_NO_THROW((void)NC::buildNmConnection(c.name, c.config));
      continue;
    }
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(invalid->field(), *c.refused);
    EXPECT_NE(std::string(invalid->what()).find("control characters"), std::string::npos);
    try {
      (void)NC::buildNmConnection(c.name, c.config);
      // Reached only if nothing was thrown; without it the case would pass unnoticed.
      ADD_FAILURE() << "built a keyfile with a control character";
    } catch (const InvalidKeyfileValue& e) {
      EXPECT_EQ(e.field(), *c.refused);
    }
  }
}

TEST(Keyfile, ParsingIsTolerant) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<WifiConfig> expected;
  };
  // hidden accepts TRUE as well as 1, and with key-mgmt=sae the network reads as open and its psk
  // is dropped. In the longest text "Before" precedes any section and is ignored, the two [wifi]
  // sections count as one, and the later "Second" replaces "First" with its blanks trimmed.
  // psk=a=b== keeps everything after the first equals sign.
  const std::vector<Case> cases = {
      {"carriage returns", "[wifi]\r\nssid=Net\r\nhidden=TRUE\r\n[wifi-security]\r\nkey-mgmt=wpa-psk\r\npsk=k\r\n",
       WifiConfig{.ssid = "Net", .passkey = "k", .security = WifiSecurityType::PSK, .hidden = true}},
      {"sae is not a known key management", "[wifi]\nssid=Net\n[wifi-security]\nkey-mgmt=sae\npsk=k\n",
       WifiConfig{.ssid = "Net", .security = WifiSecurityType::Open}},
      {"an 802-1x section alone is enterprise", "[wifi]\nssid=Net\nhidden=1\n[802-1x]\nidentity=me\n",
       WifiConfig{.ssid = "Net", .username = "me", .security = WifiSecurityType::A802}},
      {"blanks, comments, stray lines, repeated sections and keys",
       "ssid=Before\n# comment\n  [wifi]  \n = nokey\nnoequals\nssid = First\n[ipv4]\nmethod=auto\n[wifi]\n"
       "ssid=  Second  \n[wifi-security]\nkey-mgmt=wpa-psk\npsk=a=b==\n",
       WifiConfig{.ssid = "Second", .passkey = "a=b==", .security = WifiSecurityType::PSK}},
      {"section names are case-sensitive", "[connection]\n[WIFI]\nssid=Net\n", std::nullopt},
      {"no keyfile at all", "ssid=Net\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NC::parseNmConnection(c.text), c.expected);
  }
  // The second [a] joins the first instead of becoming a third section: k keeps its place and
  // takes the value 2, then j is added behind it. [b] has no entries and still counts.
  const auto sections = NC::parseSections("[a]\nk=1\n[b]\n[a]\nk=2\nj=3\n");
  ASSERT_EQ(sections.sections().size(), 2u);
  EXPECT_EQ(sections.sections()[0].name, "a");
  EXPECT_EQ(sections.sections()[0].entries, (std::vector<std::pair<std::string, std::string>>{{"k", "2"}, {"j", "3"}}));
}

TEST(Keyfile, StaticAddressingAndInterface) {
  auto withData = [](std::optional<std::string> data) { return Customization{.data = std::move(data)}; };
  // Static means method=manual, in any letter case, under [ipv4] or [ipv6]. The same line under
  // [connection] does not count, and one manual family is enough even if the other is automatic.
  EXPECT_FALSE(NC::isStaticIpCustomization(withData(std::nullopt)));
  EXPECT_FALSE(NC::isStaticIpCustomization(withData("")));
  EXPECT_FALSE(NC::isStaticIpCustomization(withData("[connection]\nmethod=manual\n")));
  EXPECT_FALSE(NC::isStaticIpCustomization(withData("[ipv4]\nmethod=auto\n[ipv6]\nmethod=ignore\n")));
  EXPECT_TRUE(NC::isStaticIpCustomization(withData("[ipv4]\nmethod=Manual\n")));
  EXPECT_TRUE(NC::isStaticIpCustomization(withData("[ipv4]\nmethod=auto\n[ipv6]\nmethod=manual\n")));

  // Only the type key under [connection] leads to eth0, whatever its letter case. A missing type
  // gives wlan0, and so does an [ethernet] section on its own.
  EXPECT_EQ(NC::interfaceForKeyfile("[connection]\ntype=802-3-Ethernet\n"), "eth0");
  EXPECT_EQ(NC::interfaceForKeyfile("[connection]\ntype=wifi\n"), "wlan0");
  EXPECT_EQ(NC::interfaceForKeyfile("[connection]\nid=x\n"), "wlan0");
  EXPECT_EQ(NC::interfaceForKeyfile("[ethernet]\n"), "wlan0");
}

// A replaced line is written anew as a whole, so it loses its indentation and its carriage return,
// while its neighbours keep theirs. Whether the keyfile is static has to be known before the
// address lines are handled: in the third case the IPv4 address stands ahead of the method=manual
// that causes its replacement, so deciding line by line would miss it.
TEST(Keyfile, CapturedKeyfileGetsPlaceholders) {
  // No interface line: one is inserted right after [connection].
  EXPECT_EQ(NC::prepareCapturedKeyfile("[connection]\nid=Office\ntype=wifi\n\n[wifi]\nssid=Net"),
            "[connection]\ninterface-name=%%INTERFACENAME%%\nid=Office\ntype=wifi\n\n[wifi]\nssid=Net");
  // Every interface line of [connection] is replaced, other sections and untouched lines are kept as
  // they are (indentation, carriage returns); automatic addressing keeps its address line.
  EXPECT_EQ(NC::prepareCapturedKeyfile("[connection]\r\n  interface-name=wlan1\r\nid=A\r\n[wifi]\r\n"
                                       "interface-name=keep\r\n[ipv4]\r\nmethod=auto\r\naddresses=10.0.0.2/24\r\n"),
            "[connection]\r\ninterface-name=%%INTERFACENAME%%\nid=A\r\n[wifi]\r\ninterface-name=keep\r\n[ipv4]\r\n"
            "method=auto\r\naddresses=10.0.0.2/24\r\n");
  // Manual IPv6 makes the keyfile static: the IPv4 address line is replaced, the IPv6 one kept.
  EXPECT_EQ(NC::prepareCapturedKeyfile("[connection]\ninterface-name=eth0\n[ipv4]\naddresses=10.0.0.2/24\n"
                                       "[ipv6]\nmethod=manual\naddresses=fd00::2/64\n"),
            "[connection]\ninterface-name=%%INTERFACENAME%%\n[ipv4]\naddresses=%%STATICIP%%\n"
            "[ipv6]\nmethod=manual\naddresses=fd00::2/64\n");
  // Without a [connection] line nothing is inserted.
  EXPECT_EQ(NC::prepareCapturedKeyfile("[wifi]\nssid=Net\n"), "[wifi]\nssid=Net\n");
}
