/*
 * Runs the customization store and the Wi-Fi store over real use cases against a loopback server
 * that holds a small list in memory. Tests put entries in that list or send them through the
 * stores, then compare what the server received with what the stores show. Covered are creating,
 * updating and renaming, filtering by type and content, following the current organization, and
 * the separate life of the statuses. The list and the statuses are both read with a GET on the
 * organization's path, so one route serves the two loads.
 */
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/customization/customization_fixture.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/domain/usecase/customization/customization_use_case_registration.h"

namespace ulvi::usecase::test {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

// Tests search logs and text forms for this exact value, so it must not occur there by chance.
constexpr const char* kPassKey = "s3cr3t-Passphrase";

// Builds stored data with the production code, so the keyfiles the server holds have the form that
// the stores write themselves.
std::string wifiKeyfile(const std::string& name, const std::string& ssid) {
  return NetworkConfigCustomization::buildNmConnection(name,
                                                       NetworkConfigCustomization::createWpaWifiConfig(ssid, kPassKey));
}

// A core server that keeps the customizations of "acme": PUT adds one under a server oid, GET lists them.
class CustomizationStoresTest : public CustomizationTest {
 protected:
  CustomizationStoresTest() {
    // The handler reads the list when a request comes in, so a test can add entries after the
    // routes are set.
    server.route("GET", "/core/customization/acme", [this](const RecordedRequest&) {
      return Reply::json(base::json::dumpJson(Json{{"data", held}}));
    });
    server.route("PUT", "/core/customization", [this](const RecordedRequest& r) {
      Json body = base::json::parseJsonLenient(r.body);
      // The oid comes from the count before the addition: the first PUT on an empty list gives
      // "srv-1", the next "srv-2".
      body["oid"] = "srv-" + std::to_string(held.size() + 1);
      held.push_back(body);
      // The answer carries no oid, so a client can learn it only by listing again.
      return Reply::json(R"({"data":true})");
    });
    // Accepts an update without changing the held list, so a later GET would still return the old
    // values.
    server.route("POST", "/core/customization", Reply::json(R"({"data":true})"));
  }

  // Starts as an array so that an empty list is sent as [] and not as null.
  Json held = Json::array();
};

TEST_F(CustomizationStoresTest, CreatedWifiConfigurationIsSentAsAKeyfileAndListedWithTheServerOid) {
  organizations->select("acme");
  const bool created =
      run(wifi().createWifiConfiguration("Home", NetworkConfigCustomization::createWpaWifiConfig("HomeNet", kPassKey)));
  ASSERT_TRUE(created);

  // Listing uses the path ending in /acme, so only the creation is counted here.
  const auto puts = server.requestsTo("/core/customization");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].method, "PUT");
  const Json body = base::json::parseJsonLenient(puts[0].body);
  EXPECT_EQ(body["type"], 2);
  EXPECT_EQ(body["name"], "Home");
  EXPECT_EQ(body["organizationLabel"], "acme");
  // The oid is the server's to give, so a creation must not send one.
  EXPECT_FALSE(body.contains("oid"));
  const std::string data = body["data"].get<std::string>();
  EXPECT_NE(data.find("[wifi]"), std::string::npos);
  EXPECT_NE(data.find("ssid=HomeNet"), std::string::npos);
  EXPECT_NE(data.find(std::string("psk=") + kPassKey), std::string::npos);

  ASSERT_EQ(wifi().wifiConfigurations().size(), 1u);
  const WifiConfiguration& listed = wifi().wifiConfigurations()[0];
  // "srv-1" exists only in the server's list, which shows that the store loaded it again after the
  // PUT.
  EXPECT_EQ(listed.oid, "srv-1");
  EXPECT_EQ(listed.config.ssid, "HomeNet");
  EXPECT_EQ(wifi().wifiConfigurationsByCurrentOrg().size(), 1u);
  EXPECT_EQ(store().customizations()[0].oid, std::optional<std::string>("srv-1"));

  // The pass key is in the keyfile sent, and nowhere in the logs or the stores' text forms.
  EXPECT_TRUE(logged("WiFi configuration \"Home\" created successfully"));
  for (const auto& line : loggedTexts()) EXPECT_EQ(line.find(kPassKey), std::string::npos) << line;
  EXPECT_EQ(store().toString().find(kPassKey), std::string::npos);
  EXPECT_EQ(wifi().toString().find(kPassKey), std::string::npos);
}

TEST_F(CustomizationStoresTest, ValuesWithControlCharactersAreRefusedBeforeAnythingIsSent) {
  organizations->select("acme");
  // A keyfile is read line by line, so a line break inside a value would begin a new line of its
  // own. The three cases put one in the SSID, in the name, where "[connection]" would read as a
  // section header, and in the pass key, where "psk=other" would read as a second setting.
  const struct {
    std::string name;
    WifiConfig settings;
  } cases[] = {
      {"Home", NetworkConfigCustomization::createWpaWifiConfig("Home\nNet", kPassKey)},
      {"Home\n[connection]", NetworkConfigCustomization::createWpaWifiConfig("HomeNet", kPassKey)},
      {"Home", NetworkConfigCustomization::createWpaWifiConfig("HomeNet", "key\r\npsk=other")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run(wifi().createWifiConfiguration(c.name, c.settings)));
    ASSERT_TRUE(wifi().error().has_value());
    EXPECT_NE(wifi().error()->find("must not contain control characters"), std::string::npos) << *wifi().error();
  }
  // No request at all is expected, which covers a listing GET as well as the PUT.
  EXPECT_TRUE(server.requests().empty());

  WifiConfiguration edited;
  // An update is held to the same rule as a creation, even with an oid filled in.
  edited.oid = "srv-1";
  edited.name = "Home";
  edited.config = NetworkConfigCustomization::createWpaWifiConfig("Home\nNet", kPassKey);
  EXPECT_FALSE(run(wifi().updateWifiConfiguration(edited)));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CustomizationStoresTest, OnlyNetworkConfigurationsWithAWifiNetworkAreOffered) {
  // Three entries differ in one respect at a time: type 2 with a Wi-Fi network, type 2 with a
  // wired one, and type 7 with a valid Wi-Fi keyfile. The customization store keeps 3, the filter
  // on type 2 leaves 2, and the Wi-Fi store offers 1, since both the type and the content must
  // fit.
  held.push_back({{"oid", "wifi"},
                  {"name", "Home"},
                  {"organizationLabel", "acme"},
                  {"type", 2},
                  {"data", wifiKeyfile("Home", "HomeNet")}});
  held.push_back({{"oid", "wired"},
                  {"name", "Wired"},
                  {"organizationLabel", "acme"},
                  {"type", 2},
                  {"data", "[connection]\nid=Wired\ntype=ethernet\n"}});
  held.push_back({{"oid", "other"},
                  {"name", "Other"},
                  {"organizationLabel", "acme"},
                  {"type", 7},
                  {"data", wifiKeyfile("Other", "OtherNet")}});
  organizations->select("acme");
  run(wifi().loadWifiConfigurations());

  EXPECT_EQ(store().customizations().size(), 3u);
  EXPECT_EQ(store().getCustomizationsByType(2).size(), 2u);
  ASSERT_EQ(wifi().wifiConfigurations().size(), 1u);
  EXPECT_EQ(wifi().wifiConfigurations()[0].oid, "wifi");
}

TEST_F(CustomizationStoresTest, AnUpdateReplacesTheEntryOfThatOid) {
  // The data is a bare "x" because this test stays with the customization store and needs no
  // readable keyfile.
  held.push_back({{"oid", "c1"}, {"name", "Old"}, {"organizationLabel", "acme"}, {"type", 2}, {"data", "x"}});
  organizations->select("acme");
  run(store().loadCustomizations());

  UpdateCustomizationParams params;
  params.oid = "c1";
  params.currentOrgLabel = "acme";
  params.name = "New";
  params.data = "y";
  ASSERT_TRUE(run(store().updateCustomization(params)));
  // Still one entry, so the update replaced it and did not append. The server goes on holding
  // "Old", so "New" can only come from the store's own change.
  ASSERT_EQ(store().customizations().size(), 1u);
  EXPECT_EQ(store().customizations()[0].name, std::optional<std::string>("New"));
  EXPECT_EQ(server.requestsTo("/core/customization")[0].method, "POST");
}

// A superseded version is renamed with its stored keyfile sent back untouched: the id= line sensors applied
// and the server's hash stay, where an update would rebuild the keyfile from the new name.
TEST_F(CustomizationStoresTest, ARenameSendsTheStoredKeyfileUnchanged) {
  const std::string stored = wifiKeyfile("Office", "OfficeNet");
  held.push_back({{"oid", "c1"}, {"name", "Office"}, {"organizationLabel", "acme"}, {"type", 2}, {"data", stored}});
  organizations->select("acme");
  // The list is loaded first so that "c1" is known; the rename is given only an oid and a name,
  // and the keyfile has to come from the loaded entry.
  run(wifi().loadWifiConfigurations());

  ASSERT_TRUE(run(wifi().renameWifiConfiguration("c1", "Office (replaced 05/03/26 14:07)")));
  const auto posts = server.requestsTo("/core/customization");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  const Json body = base::json::parseJsonLenient(posts[0].body);
  EXPECT_EQ(body["oid"], "c1");
  EXPECT_EQ(body["name"], "Office (replaced 05/03/26 14:07)");
  // The whole text is compared, so even a changed id= line would fail here.
  EXPECT_EQ(body["data"], stored);

  // An unknown oid or a name with a control character sends nothing.
  EXPECT_FALSE(run(wifi().renameWifiConfiguration("gone", "x")));
  EXPECT_FALSE(run(wifi().renameWifiConfiguration("c1", "Office\n[connection]")));
  // The count is still the one POST of the successful rename.
  EXPECT_EQ(server.requestsTo("/core/customization").size(), 1u);
}

TEST_F(CustomizationStoresTest, SwitchingToNoOrganizationEmptiesBothListsAndKeepsTheStatuses) {
  held.push_back({{"oid", "wifi"},
                  {"name", "Home"},
                  {"organizationLabel", "acme"},
                  {"type", 2},
                  {"data", wifiKeyfile("Home", "HomeNet")}});
  // The status load needs a user token for the broker's URL; the customization list does not.
  servers->jwts[coreUrl] = "user-jwt";
  wifi();  // both stores follow the organization from now on
  organizations->select("acme");
  // Lets the loads started by the switch finish before the test asks for its own.
  pumpUntil([&] { return !store().isLoading() && !wifi().isLoading(); });
  run(wifi().loadWifiConfigurations());
  run(store().loadCustomizationStatuses());
  // The three lists must hold something first, or finding them empty later would prove nothing.
  ASSERT_EQ(store().customizations().size(), 1u);
  ASSERT_EQ(wifi().wifiConfigurations().size(), 1u);
  ASSERT_EQ(store().customizationStatuses().size(), 1u);

  organizations->selectNone();
  // Checked without pumping the loop: the lists must be empty as soon as the organization changes.
  EXPECT_TRUE(store().customizations().empty());
  EXPECT_TRUE(wifi().wifiConfigurations().empty());
  EXPECT_FALSE(store().hasError());
  EXPECT_FALSE(wifi().hasError());
  EXPECT_EQ(store().customizationStatuses().size(), 1u);
  EXPECT_TRUE(store().customizationsByCurrentOrg().empty());
  EXPECT_TRUE(wifi().wifiConfigurationsByCurrentOrg().empty());
}

// What the stores load by themselves, following the organization on screen: nothing for a role the server would
// refuse (a nurse), and a refusal all the same is logged, never a popup; a person's own load still says it.
TEST_F(CustomizationStoresTest, BackgroundLoadsAskNothingARoleMayNotReadAndNeverShowAPopup) {
  bool administrator = false;
  // The lambda refers to the local flag, so changing the flag later changes the role's answer
  // without making new stores. It is set before wifi() because the store receives it when it is
  // made.
  mayRead = [&] { return administrator; };
  wifi();
  organizations->select("acme");
  pumpUntil([&] { return !store().isLoading() && !wifi().isLoading(); });
  EXPECT_TRUE(server.requestsTo("/core/customization/acme").empty());
  EXPECT_EQ(shownPopup(), "");

  // Takes the place of the fixture's listing route, so from here on the server refuses.
  server.route("GET", "/core/customization/acme", Reply::json(R"({"code":1100})", 403));
  administrator = true;
  organizations->select("acme");  // another organization record: the stores load again
  pumpUntil([&] { return !store().isLoading() && !wifi().isLoading(); });
  // Both stores follow the organization, yet together they cause a single GET.
  EXPECT_EQ(server.requestsTo("/core/customization/acme").size(), 1u);
  EXPECT_TRUE(store().hasError());
  EXPECT_EQ(shownPopup(), "");

  // The same refusal, now on a load asked for directly: a second GET goes out and the popup
  // appears.
  run(store().loadCustomizations());
  EXPECT_EQ(server.requestsTo("/core/customization/acme").size(), 2u);
  EXPECT_NE(shownPopup(), "");
}

TEST_F(CustomizationStoresTest, AStatusAnswerThatDoesNotDecodeKeepsThePreviousStatuses) {
  servers->jwts[coreUrl] = "user-jwt";
  organizations->select("acme");
  int calls = 0;
  // The first call gets an answer that decodes, later ones an entry whose type is text.
  server.route("GET", "/core/customization/acme", [&](const RecordedRequest&) {
    if (++calls == 1) return Reply::json(R"({"data":[{"oid":"c1","name":"Home","organizationLabel":"acme"}]})");
    return Reply::json(R"({"data":[{"oid":"c2","type":"two"}]})");  // a type must be an integer
  });
  run(store().loadCustomizationStatuses());
  ASSERT_EQ(store().customizationStatuses().size(), 1u);
  EXPECT_FALSE(store().hasError());

  run(store().loadCustomizationStatuses());
  ASSERT_EQ(store().customizationStatuses().size(), 1u);
  // "c1" is from the first answer; nothing of the second, not even its oid "c2", may reach the
  // list.
  EXPECT_EQ(store().customizationStatuses()[0].oid, "c1");
  ASSERT_TRUE(store().error().has_value());
  // Only the prefix is fixed, since the rest depends on the decoding error.
  EXPECT_TRUE(store().error()->starts_with("Erreur: ")) << *store().error();
  // The loading flag must be lowered on failure too, or the load would look as if it never ended.
  EXPECT_FALSE(store().isLoadingStatuses());
}

// The logout's clear (not the organization's: see above) empties the statuses; an answer asked before it is the
// ended session's and is dropped, and a later load fills the list again.
TEST_F(CustomizationStoresTest, TheLogoutEmptiesTheStatusesAndDropsAnAnswerAskedBeforeIt) {
  servers->jwts[coreUrl] = "user-jwt";
  held.push_back({{"oid", "c1"}, {"name", "Home"}, {"organizationLabel", "acme"}});
  organizations->select("acme");
  run(store().loadCustomizationStatuses());
  ASSERT_EQ(store().customizationStatuses().size(), 1u);

  store().clearCustomizationStatuses();
  EXPECT_TRUE(store().customizationStatuses().empty());

  // The task is made before the clear and waited for after it, so its answer arrives when the list
  // has already been emptied.
  auto asked = store().loadCustomizationStatuses();
  store().clearCustomizationStatuses();
  run(std::move(asked));
  EXPECT_TRUE(store().customizationStatuses().empty());
  // A dropped answer still ends the load, and it does not count as an error.
  EXPECT_FALSE(store().isLoadingStatuses());
  EXPECT_FALSE(store().hasError());

  // Only the earlier answer is dropped; a load begun after the clear fills the list as usual.
  run(store().loadCustomizationStatuses());
  EXPECT_EQ(store().customizationStatuses().size(), 1u);
}

// The registrations resolve each other lazily: the Wi-Fi store over the customization store over the use cases.
TEST_F(CustomizationStoresTest, RegisteredStoresWorkOverTheRegisteredUseCases) {
  // The fakes are registered under their interfaces, and the stores come from the locator instead
  // of from store() and wifi().
  locator.registerSingleton<CustomizationServers>(servers);
  locator.registerSingleton<CurrentOrganizationInterface>(organizations);
  registerCustomizationUseCases(locator);
  registerCustomizationStore(locator);
  registerWifiConfigurationStore(locator);
  held.push_back({{"oid", "wifi"},
                  {"name", "Home"},
                  {"organizationLabel", "acme"},
                  {"type", 2},
                  {"data", wifiKeyfile("Home", "HomeNet")}});
  organizations->select("acme");
  auto registered = locator.get<WifiConfigurationStore>();
  run(registered->loadWifiConfigurations());
  EXPECT_EQ(registered->wifiConfigurations().size(), 1u);
  // The entry was loaded through the Wi-Fi store, so finding it here shows that both work on one
  // shared customization store.
  EXPECT_EQ(locator.get<CustomizationStore>()->customizations().size(), 1u);
  // The session's logout reaches the same store.
  EXPECT_EQ(locator.get<CustomizationStatusesSessionInterface>().get(),
            static_cast<CustomizationStatusesSessionInterface*>(locator.get<CustomizationStore>().get()));
}

}  // namespace
}  // namespace ulvi::usecase::test
