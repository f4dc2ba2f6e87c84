/*
 * Checks how Wi-Fi credentials are read from and written to JSON, and how a customization's data
 * becomes a WifiConfiguration. That data may be a keyfile, as buildNmConnection writes it, or the
 * JSON itself, and both must end in the same kind of configuration. Unusable data has two
 * outcomes: the filter answers false, while the conversion throws. The last test stands apart and
 * covers what NmConnection derives from its type and state texts.
 */
#include "ulvi_common/domain/entity/network/wifi_configuration.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/domain/entity/network/nm_connection.h"

using namespace ulvi;
using base::json::Json;

// Each field is looked up under its capitalised key and then its lower-case one. A null counts as
// absent, so the null "SSID" gives way to "ssid".
TEST(WifiConfigJson, CapitalisedKeysFirstThenLowerCase) {
  const auto config = WifiConfig::fromJson(Json::parse(
      R"({"SSID": null, "ssid": "Net", "Passkey": "k", "username": "me", "security": "a802", "Hidden": true})"));
  EXPECT_EQ(config,
            (WifiConfig{
                .ssid = "Net", .passkey = "k", .username = "me", .security = WifiSecurityType::A802, .hidden = true}));
  // Without a security entry the network is taken as PSK, not as open. Comparing the whole struct
  // also shows that the other fields keep their defaults.
  EXPECT_EQ(WifiConfig::fromJson(Json::parse(R"({"ssid": "Only"})")),
            (WifiConfig{.ssid = "Only", .security = WifiSecurityType::PSK}));

  struct Case {
    Json security;
    WifiSecurityType expected;
  };
  // Security names match in any case. An unknown name such as "WEP", or a number, falls back to
  // PSK instead of failing the read.
  for (const Case& c : std::vector<Case>{{"Open", WifiSecurityType::Open},
                                         {"oPeN", WifiSecurityType::Open},
                                         {"PSK", WifiSecurityType::PSK},
                                         {"A802", WifiSecurityType::A802},
                                         {"WEP", WifiSecurityType::PSK},
                                         {7, WifiSecurityType::PSK}}) {
    SCOPED_TRACE(c.security.dump());
    EXPECT_EQ(WifiConfig::fromJson(Json{{"Security", c.security}}).security, c.expected);
  }
  // The other fields are strict: a number is not turned into an SSID, nor the text "true" into a
  // flag.
  EXPECT_THROW(WifiConfig::fromJson(Json::parse(R"({"SSID": 12})")), wire::ReadError);
  EXPECT_THROW(WifiConfig::fromJson(Json::parse(R"({"hidden": "true"})")), wire::ReadError);
}

TEST(WifiConfigJson, WritesAllFiveKeysWithNullsForAbsentCredentials) {
  // The dumped text is compared, so the order of the keys is fixed as well as their values.
  EXPECT_EQ(NetworkConfigCustomization::createOpenWifiConfig("Net").toJson().dump(),
            R"({"SSID":"Net","Passkey":null,"Username":null,"Security":"Open","Hidden":false})");
  // Uses every credential field, so one lost or renamed in toJson() or fromJson() would break the
  // equality.
  const auto enterprise = NetworkConfigCustomization::createEnterpriseWifiConfig("Corp", "me", "pw", true);
  EXPECT_EQ(WifiConfig::fromJson(enterprise.toJson()), enterprise);
}

// The keyfile comes from buildNmConnection rather than from fixed text, which ties the reader to
// what the writer produces.
TEST(WifiConfiguration, FromCustomizationReadsKeyfileOrJsonCredentials) {
  const Customization keyfile{.oid = "c1",
                              .name = "Ward A",
                              .organizationLabel = "org",
                              .roomsetOid = "rs",
                              .createdByOid = "u1",
                              .type = 2,
                              .data = NetworkConfigCustomization::buildNmConnection(
                                  "Ward A", NetworkConfigCustomization::createWpaWifiConfig("Net", "k")),
                              .hash = "h1"};
  const auto configuration = WifiConfiguration::fromCustomization(keyfile);
  EXPECT_EQ(configuration.oid, "c1");
  EXPECT_EQ(configuration.roomsetOid, "rs");
  EXPECT_EQ(configuration.hash, "h1");
  EXPECT_EQ(configuration.config.passkey, "k");
  // The text gives the name, SSID and security but leaves out the passkey "k".
  EXPECT_EQ(configuration.toString(), "WifiConfiguration(name: Ward A, ssid: Net, security: WPA/WPA2)");

  // Only the data is needed for the conversion; a customization without oid or name gives a
  // configuration where they are empty.
  const Customization json{.data = R"({"SSID": "Guest", "Security": "Open"})"};
  const auto fromJson = WifiConfiguration::fromCustomization(json);
  EXPECT_EQ(fromJson.oid, "");
  EXPECT_EQ(fromJson.config.security, WifiSecurityType::Open);
  EXPECT_EQ(fromJson.toString(), "WifiConfiguration(name: , ssid: Guest, security: Open)");
}

// The filter must answer false without throwing, even for a numeric SSID, which
// WifiConfig::fromJson rejects with a ReadError. Valid JSON is not enough either: an array, or an
// object without an SSID, is refused.
TEST(WifiConfiguration, WhatIsNoWifiConfiguration) {
  for (const std::optional<std::string>& data : std::vector<std::optional<std::string>>{
           std::nullopt, "", "plain text", "[1, 2]", R"({"SSID": 3})", "[wifi]\nssid=\n", R"({"Security": "Open"})"}) {
    SCOPED_TRACE(data.value_or("(none)"));
    EXPECT_FALSE(WifiConfiguration::isWifiConfigCustomization(Customization{.data = data}));
  }
  // Written as try and catch because the message is checked too. An exception of another type is
  // not caught here and fails the test.
  try {
    (void)WifiConfiguration::fromCustomization(Customization{.data = "plain text"});
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Customization does not contain valid WiFi configuration");
  }
  // An empty SSID is still credentials: the conversion works, the filter keeps it out.
  EXPECT_EQ(WifiConfiguration::fromCustomization(Customization{.data = "[wifi]\nssid=\n"}).config.ssid, "");
}

TEST(NmConnection, DerivedValues) {
  // The state is in capitals because isActive() has to ignore case.
  const NmConnection wifi{.name = "Net", .type = "802-11-wireless", .state = "ACTIVATED"};
  EXPECT_TRUE(wifi.isWifi());
  EXPECT_TRUE(wifi.isActive());
  EXPECT_EQ(wifi.typeLabel(), "Wi-Fi");
  // A connection still being brought up already counts as active.
  const NmConnection wired{.type = "802-3-ethernet", .device = "eth0", .state = "activating"};
  EXPECT_TRUE(wired.isEthernet());
  EXPECT_TRUE(wired.isActive());
  EXPECT_EQ(wired.typeLabel(), "Ethernet");
  EXPECT_EQ((NmConnection{.type = "wifi"}).typeLabel(), "Wi-Fi");
  EXPECT_EQ((NmConnection{.type = "bridge"}).typeLabel(), "bridge");
  // An unknown type is shown as it stands, as "bridge" above; only an empty one gets the French
  // placeholder.
  EXPECT_EQ(NmConnection{}.typeLabel(), "Inconnu");
  // "deactivated" contains "activated", so looking for the word inside the state would wrongly
  // give true.
  EXPECT_FALSE(NmConnection{.state = "deactivated"}.isActive());
}
