// The NetworkManager block and its editors over a transport answering exact command texts, headless.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "tests/ulvi_common/presentation/features/entities/shared/widgets/shell_fakes.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/domain/entity/network/nmcli_parser.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_connections_block_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_edit_dialog_stores.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_settings_schema.h"

namespace ulvi::shell_widgets {
namespace {

using test::ScriptedTransport;

constexpr const char* kList =
    "Home:u-home:802-11-wireless:wlan0:activated\n"
    "Wired:u-wired:802-3-ethernet::\n";
constexpr const char* kHomeDetail =
    "connection.id:Home\n"
    "connection.uuid:u-home\n"
    "802-11-wireless.ssid:Home\n"
    "802-11-wireless.mode:mesh\n"
    "802-11-wireless-security.psk:<hidden>\n"
    "ipv4.method:auto\n"
    "ipv4.gateway:--\n"
    "ipv6.addresses:fd00\\:\\:42/64\n"
    "GENERAL.STATE:activated\n";

// Answers exact command texts; anything else is "not scripted".
class MapTransport final : public RemoteShellTransport {
 public:
  std::map<std::string, ShellCommandResult> answers;
  std::vector<std::string> sent;
  std::vector<std::string> confidential;
  std::string name = "Pivar openapi · SN1";

  base::async::Task<ShellCommandResult> sendCommand(std::string command, std::int64_t) override {
    sent.push_back(command);
    auto it = answers.find(command);
    if (it == answers.end()) co_return ShellCommandResult{"", "not scripted", 127, 1};
    co_return it->second;
  }
  base::async::Task<ShellCommandResult> sendConfidentialCommand(std::string command, std::int64_t t) override {
    confidential.push_back(command);
    auto sending = sendCommand(std::move(command), t);
    co_return co_await std::move(sending);
  }
  base::async::Task<void> refreshStatus() override { co_return; }
  bool isOnline() const override { return true; }
  std::string displayName() const override { return name; }
  ShellCapabilities caps() const override { return {}; }
};

class FakeDialogs final : public NmBlockDialogs {
 public:
  std::vector<std::pair<std::string, bool>> snacks;
  std::vector<std::string> asked;  // "lockout Name bt|pivar", "apply …"
  bool confirm = true;
  std::optional<NmIpEditResult> ip;
  bool fullSaved = false;
  std::optional<NmCreateResult> created;
  std::optional<std::string> name;
  std::optional<std::size_t> pick;
  std::optional<std::string> staticIp;
  std::vector<Customization> offered;

  base::async::Task<bool> confirmLockoutRisk(std::string n, bool bt) override {
    asked.push_back("lockout " + n + (bt ? " bt" : " pivar"));
    co_return confirm;
  }
  base::async::Task<bool> confirmApply(std::string n, bool bt) override {
    asked.push_back("apply " + n + (bt ? " bt" : " pivar"));
    co_return confirm;
  }
  base::async::Task<std::optional<NmIpEditResult>> editIp(NmConnectionDetail) override { co_return ip; }
  base::async::Task<bool> editFull(std::string, std::string) override { co_return fullSaved; }
  base::async::Task<std::optional<NmCreateResult>> create() override { co_return created; }
  base::async::Task<std::optional<std::string>> promptName(std::string initial) override {
    asked.push_back("name " + initial);
    co_return name;
  }
  base::async::Task<std::optional<Customization>> pickConfiguration(std::vector<Customization> list) override {
    offered = list;
    if (!pick) co_return std::nullopt;
    co_return list.at(*pick);
  }
  base::async::Task<std::optional<std::string>> promptStaticIp() override { co_return staticIp; }
  // The text and whether it shows on red; plain notices are kept apart.
  void snack(std::string text, NmSnackKind kind) override {
    if (kind == NmSnackKind::plain) plain.push_back(text);
    snacks.emplace_back(std::move(text), kind == NmSnackKind::error);
  }
  std::vector<std::string> plain;
};

class NmStoreTest : public ::testing::Test {
 protected:
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  test::EnglishTexts texts{scheduler};
  std::shared_ptr<MapTransport> transport = std::make_shared<MapTransport>();
  std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
  std::vector<usecase::CreateCustomizationParams> createdConfigs;
  std::vector<Customization> stored;

  NmStoreTest() {
    transport->answers[std::string(NmcliParser::kListCommand)] = {kList, "", 0, 5};
    transport->answers["nmcli -t connection show 'u-home'"] = {kHomeDetail, "", 0, 5};
  }

  std::shared_ptr<NmConnectionsBlockStore> block(std::shared_ptr<RemoteShellTransport> t = nullptr) {
    NmConnectionsBlockStore::Options o;
    o.serial = "SN1";
    o.transport = t ? t : transport;
    o.dialogs = dialogs;
    o.createCustomization = [this](usecase::CreateCustomizationParams p) -> base::async::Task<bool> {
      createdConfigs.push_back(p);
      co_return true;
    };
    o.loadCustomizations = []() -> base::async::Task<void> { co_return; };
    o.networkConfigurations = [this] { return stored; };
    o.organizationLabel = [] { return std::string("tilleuls"); };
    auto s = NmConnectionsBlockStore::create(std::move(o));
    return s;
  }
  void run(base::async::Task<void> t) {
    t.detach();
    scheduler.runUntilIdle();
  }
  NmConnection home() { return NmcliParser::parseConnectionList(kList)[0]; }
  NmConnection wired() { return NmcliParser::parseConnectionList(kList)[1]; }
};

TEST_F(NmStoreTest, ListLoadsAndAFailedReloadKeepsTheListBehindTheError) {
  auto s = block();
  run(s->loadConnections());
  ASSERT_EQ(s->connections().size(), 2u);
  EXPECT_FALSE(s->loading());
  transport->answers[std::string(NmcliParser::kListCommand)] = {"", "", 8, 5};
  run(s->loadConnections());
  EXPECT_EQ(s->error(), "nmcli returned code 8");
  EXPECT_EQ(s->connections().size(), 2u);
  transport->answers[std::string(NmcliParser::kListCommand)] = {"", " Error: NetworkManager is not running.\n", 8, 5};
  run(s->loadConnections());
  EXPECT_EQ(s->error(), "Error: NetworkManager is not running.");
}

TEST_F(NmStoreTest, OnlyTheNewestListAnswerIsApplied) {
  auto scripted = std::make_shared<ScriptedTransport>();
  auto s = block(scripted);
  s->loadConnections().detach();
  s->loadConnections().detach();
  ASSERT_EQ(scripted->pending.size(), 2u);
  // The newer answer first, then the older one, slow: the older is stale.
  auto older = scripted->pending.front();
  scripted->pending.pop_front();
  scripted->reply({"New:u-new:ethernet::\n", "", 0, 1});
  older.complete(ShellCommandResult{"Old:u-old:ethernet::\n", "", 0, 1});
  scheduler.runUntilIdle();
  ASSERT_EQ(s->connections().size(), 1u);
  EXPECT_EQ(s->connections()[0].name, "New");
  EXPECT_FALSE(s->loading());
}

TEST_F(NmStoreTest, ADetailAnswerForAConnectionNoLongerOpenIsDropped) {
  auto scripted = std::make_shared<ScriptedTransport>();
  auto s = block(scripted);
  s->toggleDetail(home()).detach();
  s->toggleDetail(wired()).detach();
  ASSERT_EQ(scripted->pending.size(), 2u);
  scripted->reply({"ipv4.method:auto\n", "", 0, 1});  // A's answer, late
  scheduler.runUntilIdle();
  EXPECT_FALSE(s->detail());
  EXPECT_TRUE(s->detailLoading());
  scripted->reply({"ipv4.method:manual\n", "", 0, 1});
  scheduler.runUntilIdle();
  EXPECT_EQ(s->expandedUuid(), "u-wired");
  ASSERT_TRUE(s->detail());
  EXPECT_EQ(s->detail()->ipv4Method(), "manual");
  // Closed and opened again before the answer: only the latest request counts.
  for (int i = 0; i < 4; ++i) s->toggleDetail(wired()).detach();  // closed, opened, closed, opened
  ASSERT_EQ(scripted->pending.size(), 2u);
  scripted->fail("link lost");  // the first, stale
  scheduler.runUntilIdle();
  EXPECT_TRUE(s->detailLoading());
  scripted->fail("link lost");
  scheduler.runUntilIdle();
  ASSERT_TRUE(s->detail());
  EXPECT_TRUE(s->detail()->values().empty());
}

TEST_F(NmStoreTest, QuickIpEditSendsTheFourPairsAndOffersToApplyAnActiveConnection) {
  auto s = block();
  transport->answers
      ["nmcli connection modify 'u-home' 'ipv4.method' 'manual' 'ipv4.addresses' '192.168.1.50/24' 'ipv4.gateway' "
       "'192.168.1.1' 'ipv4.dns' ''"] = {"", "", 0, 5};
  transport->answers
      ["nmcli connection modify 'u-home' 'ipv4.method' 'auto' 'ipv4.addresses' '' 'ipv4.gateway' '' "
       "'ipv4.dns' ''"] = {"", "", 0, 5};
  transport->answers["nmcli connection up 'u-home'"] = {"", "boom", 4, 5};
  run(s->toggleDetail(home()));
  dialogs->ip = NmIpEditResult{false, "192.168.1.50/24", "192.168.1.1", ""};
  run(s->editIp(home()));
  dialogs->ip = NmIpEditResult{true, "ignored", "ignored", "ignored"};
  dialogs->confirm = false;
  run(s->editIp(home()));
  EXPECT_EQ(dialogs->snacks, (std::vector<std::pair<std::string, bool>>{{"Configuration saved", false},
                                                                        {"Configuration saved", false}}));
  EXPECT_EQ(dialogs->asked, (std::vector<std::string>{"apply Home pivar", "apply Home pivar"}));
  // The failed up reports nothing; the list and the open detail are read again after each edit.
  const std::vector<std::string> after{std::string(NmcliParser::kListCommand), "nmcli -t connection show 'u-home'"};
  ASSERT_GE(transport->sent.size(), 8u);
  EXPECT_EQ(transport->sent[2], "nmcli connection up 'u-home'");
  EXPECT_EQ(std::vector<std::string>(transport->sent.begin() + 3, transport->sent.begin() + 5), after);
  EXPECT_FALSE(s->busy());
}

TEST_F(NmStoreTest, QuickIpEditFailuresAreSnacksWithoutReload) {
  auto s = block();
  dialogs->ip = NmIpEditResult{false, "10.0.0.7/24", "", ""};
  run(s->editIp(wired()));  // not scripted: exit 127 with "not scripted"
  EXPECT_EQ(dialogs->snacks.back(), (std::pair<std::string, bool>{"not scripted", true}));
  EXPECT_EQ(transport->sent.size(), 1u);
  EXPECT_FALSE(s->busy());
}

TEST_F(NmStoreTest, DeactivatingAsksFirstInTheWordsOfTheLink) {
  auto s = block();
  transport->answers["nmcli connection down 'u-home'"] = {"", "", 0, 5};
  dialogs->confirm = false;
  run(s->setConnectionActive(home(), false));
  EXPECT_TRUE(transport->sent.empty());
  transport->name = "Bluetooth · AA:BB";
  dialogs->confirm = true;
  run(s->setConnectionActive(home(), false));
  EXPECT_EQ(dialogs->asked, (std::vector<std::string>{"lockout Home pivar", "lockout Home bt"}));
  EXPECT_EQ(transport->sent.front(), "nmcli connection down 'u-home'");
  EXPECT_EQ(dialogs->snacks.back(), (std::pair<std::string, bool>{"Connection deactivated", false}));
}

TEST_F(NmStoreTest, KeyfileCaptureStoresThePreparedTemplateUnderTheTrimmedName) {
  auto s = block();
  const std::string script = NmcliParser::keyfileScript("u-wired");
  transport->answers[script] = {
      "[connection]\nid=Wired\ntype=ethernet\ninterface-name=eth0\n[ipv4]\nmethod=manual\n"
      "addresses=10.0.0.5/24\n",
      "", 0, 5};
  dialogs->name = "  Bureau fixe ";
  run(s->captureToCustomization(wired()));
  EXPECT_EQ(dialogs->asked, (std::vector<std::string>{"name Wired"}));
  ASSERT_EQ(createdConfigs.size(), 1u);
  EXPECT_EQ(createdConfigs[0].name, "Bureau fixe");
  EXPECT_EQ(createdConfigs[0].type, 2);
  EXPECT_EQ(createdConfigs[0].currentOrgLabel, "tilleuls");
  EXPECT_EQ(createdConfigs[0].data,
            NetworkConfigCustomization::prepareCapturedKeyfile(transport->answers[script].stdOut));
  EXPECT_EQ(dialogs->snacks.back().first, "Static config saved (manual deployment only)");
  // The keyfile travelled as a confidential command.
  EXPECT_EQ(transport->confidential, (std::vector<std::string>{script}));
  // No keyfile: the connection is named, nothing stored.
  transport->answers[NmcliParser::keyfileScript("u-home")] = {"__NOKEYFILE__\n", "", 0, 5};
  run(s->captureToCustomization(home()));
  EXPECT_EQ(dialogs->snacks.back(), (std::pair<std::string, bool>{"No keyfile found for “Home”", true}));
  EXPECT_EQ(createdConfigs.size(), 1u);
}

TEST_F(NmStoreTest, StaticConfigApplySendsTheAddressWithItsPrefixAndRefusesABadOne) {
  auto s = block();
  Customization c;
  c.name = "Bureau";
  c.type = 2;
  c.data = "[connection]\nid=Bureau\ninterface-name=%%INTERFACENAME%%\n[ipv4]\nmethod=manual\naddresses=%%STATICIP%%\n";
  stored = {c};
  dialogs->pick = 0;
  dialogs->staticIp = "10.0.0.7/24";
  const auto command = NetworkConfigCustomization::buildApplyKeyfileCommand(*c.data, "Bureau", "10.0.0.7/24");
  transport->answers[command] = {"", "", 0, 5};
  run(s->applyStoredConfig());
  EXPECT_EQ(transport->sent.front(), command);
  EXPECT_EQ(dialogs->snacks.back(), (std::pair<std::string, bool>{"Configuration applied", false}));
  // Refused by the command builder: nothing sent.
  transport->sent.clear();
  dialogs->staticIp = "10.0.0.7/24; reboot";
  run(s->applyStoredConfig());
  EXPECT_TRUE(transport->sent.empty());
  EXPECT_EQ(dialogs->snacks.back(), (std::pair<std::string, bool>{"Invalid address", true}));
  // Nothing stored: said, nothing asked.
  stored.clear();
  run(s->applyStoredConfig());
  EXPECT_EQ(dialogs->snacks.back().first, "No saved network configuration");
}

TEST_F(NmStoreTest, ATransportFailureWhileApplyingIsAPlainNotice) {
  auto scripted = std::make_shared<ScriptedTransport>();
  auto s = block(scripted);
  Customization c;
  c.name = "Maison";
  c.data = "[connection]\nid=Maison\n[wifi]\nssid=Maison\n[ipv4]\nmethod=auto\n";
  stored = {c};
  dialogs->pick = 0;
  s->applyStoredConfig().detach();
  scheduler.runUntilIdle();
  scripted->fail("link lost");
  scheduler.runUntilIdle();
  EXPECT_EQ(dialogs->plain, (std::vector<std::string>{"Command sent (answer cut off?): link lost"}));
  EXPECT_FALSE(s->busy());
  // The reload that follows is still waiting on the link: end it, so that nothing outlives the test.
  s->close();
  while (!scripted->pending.empty()) {
    scripted->fail("closed");
    scheduler.runUntilIdle();
  }
}

TEST_F(NmStoreTest, AClosedPanelShowsNothingOfACommandStillRunning) {
  auto scripted = std::make_shared<ScriptedTransport>();
  auto s = block(scripted);
  dialogs->created = NmCreateResult{"wifi", "Guest", "Guest"};
  s->createConnection().detach();
  scheduler.runUntilIdle();
  ASSERT_EQ(scripted->pending.size(), 1u);
  EXPECT_EQ(scripted->sent[0].first, "nmcli connection add type 'wifi' con-name 'Guest' ssid 'Guest'");
  s->close();
  scripted->reply({"", "", 0, 1});
  scheduler.runUntilIdle();
  EXPECT_TRUE(dialogs->snacks.empty());
  EXPECT_EQ(scripted->sent.size(), 1u);  // no reload either
}

// ---- dialogs' state ----

TEST(NmEditDialogs, QuickEditorOpeningAndAnswer) {
  EXPECT_FALSE(nmIpEditInitial(NmConnectionDetail(NmOrderedMap{{"ipv4.method", "MANUAL"}})).dhcp);
  EXPECT_TRUE(nmIpEditInitial(NmConnectionDetail()).dhcp);
  const struct {
    const char* address;
    std::optional<std::string> refusal;
    std::string answered;
  } cases[] = {
      {"192.168.1.50", std::nullopt, "192.168.1.50/24"},
      {" 10.0.0.1/16 ", std::nullopt, "10.0.0.1/16"},
      {"abcdef", "nm.invalid_address", ""},
      {"  ", "nm.required", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(nmAddressRefusal(c.address), c.refusal);
    if (c.refusal) continue;
    const auto r = nmIpEditAnswer(NmIpEditState{false, c.address, " ", ""});
    EXPECT_EQ(r, (NmIpEditResult{false, c.answered, "", ""}));
  }
}

TEST(NmEditDialogs, CreateAnswerNeedsAnSsidOnlyForWifi) {
  EXPECT_EQ(nmCreateAnswer("ethernet", " Wired ", ""), (NmCreateResult{"ethernet", "Wired", ""}));
  EXPECT_EQ(nmCreateAnswer("wifi", "Guest", "   "), std::nullopt);
  EXPECT_EQ(nmCreateAnswer("wifi", " ", "Guest"), std::nullopt);
}

TEST_F(NmStoreTest, FullEditorSendsOnlyWhatChanged) {
  std::vector<std::string> errors;
  auto editor = NmFullEditStore::create({transport, "u-home", "Home", [&](std::string e) { errors.push_back(e); }});
  run(editor->fetch());
  ASSERT_FALSE(editor->loading());
  std::vector<std::string> settings;
  for (const auto& g : editor->groups()) settings.push_back(g.first);
  EXPECT_EQ(settings,
            (std::vector<std::string>{"connection", "802-11-wireless", "802-11-wireless-security", "ipv4", "ipv6"}));
  EXPECT_EQ(editor->value("ipv4.gateway"), "");  // "--" shows empty
  EXPECT_EQ(editor->value("802-11-wireless.mode"), "mesh");
  // Untouched: nothing to send, the dialog closes saying so.
  auto nothing = editor->save();
  scheduler.runUntilIdle();
  EXPECT_EQ(nothing.get(), std::optional<bool>(false));
  EXPECT_EQ(transport->sent.size(), 1u);
  // One typed property: only it goes out, the hidden secret and the "--" stay home.
  editor->setValue("ipv4.gateway", "192.168.1.1");
  const std::string command = "nmcli connection modify 'u-home' 'ipv4.gateway' '192.168.1.1'";
  auto failing = editor->save();
  scheduler.runUntilIdle();
  EXPECT_EQ(transport->sent.back(), command);
  EXPECT_EQ(failing.get(), std::nullopt);  // "not scripted": stays open with the edit
  EXPECT_EQ(errors, (std::vector<std::string>{"not scripted"}));
  EXPECT_EQ(editor->value("ipv4.gateway"), "192.168.1.1");
  EXPECT_FALSE(editor->saving());
  transport->answers[command] = {"", "", 0, 5};
  auto saving = editor->save();
  scheduler.runUntilIdle();
  EXPECT_EQ(saving.get(), std::optional<bool>(true));
}

// ---- schema ----

// The help texts are read in English.
TEST_F(NmStoreTest, SchemaTablesAndLookups) {
  EXPECT_EQ(nmSchema().size(), 32u);
  EXPECT_EQ(nmSchema().front().key, "connection.id");
  EXPECT_EQ(nmSchemaEntry("802-11-wireless.mode")->options,
            (std::vector<std::string>{"infrastructure", "ap", "adhoc"}));
  EXPECT_EQ(nmFieldKindName(NmFieldKind::secret), "_Kind.secret");
  std::vector<std::string> settings{"ipv4", "zzz", "connection", "aaa"};
  std::sort(settings.begin(), settings.end(), [](const auto& a, const auto& b) { return nmSettingLess(a, b); });
  EXPECT_EQ(settings, (std::vector<std::string>{"connection", "ipv4", "aaa", "zzz"}));
  const std::string flags =
      "Secret storage: 0 = stored in the profile, 1 = ask an agent, 2 = not saved, 4 = not required.";
  EXPECT_EQ(nmAdvancedHelpFor("802-11-wireless-security.psk-flags"), flags);
  EXPECT_EQ(nmAdvancedHelpFor("connection.type"), "Connection type (wifi, ethernet…), set at creation.");
  EXPECT_EQ(nmAdvancedHelpFor("ipv4.route-metric"), "Priority of this connection’s routes (lower wins).");
  EXPECT_EQ(nmAdvancedHelpFor("connection.nothing-known"), std::nullopt);
}

}  // namespace
}  // namespace ulvi::shell_widgets
