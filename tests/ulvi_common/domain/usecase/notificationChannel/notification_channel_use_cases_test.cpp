// The channel use cases against the loopback broker, logistic and open API clients, on organizations of
// either server generation with roomsets and rooms, a channel list of the test's own and captured logs.

#include <gtest/gtest.h>

#include "base/net/soup_http_client.h"
#include "tests/ulvi_common/core/models/model_fakes.h"
#include "tests/ulvi_common/domain/usecase/user/account_use_case_fixture.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/delete_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/test_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"

namespace ulvi::usecase::test {
namespace {

using base::json::Json;
using tevra::test::RecordedRequest;
using tevra::test::Reply;

// Shared by the broker's answers and the channels held beforehand, so that replacing or deleting
// by id finds a match.
constexpr const char* kChannelId = "0b1e2c3d-0000-4000-8000-0000000000aa";
// A fixed clock makes generated names predictable, for example "notif_1700000000123".
constexpr std::int64_t kNow = 1700000000123;
// An unusual text, so a search of the logs cannot hit it by chance.
constexpr const char* kPassword = "Zq81-never-in-a-log";
// Holds two different secrets, a password and a bearer token; the log checks look for each of
// them.
constexpr const char* kWebhook =
    R"({"Url":"https://hook.example/x","AuthenticationType":"BearerToken","BasicPassword":"hunter2-pass",)"
    R"("BearerAuthentication":"tok-7f3e9a"})";

// One object plays both the fleet store and the source of the current organization, so a test
// switches organizations by setting `current`.
struct ChannelFleet final : ulvi::test::FakeFleetStore, CurrentOrganizationInterface {
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return current.get(); }
};

// Wires the channel use cases to loopback servers and in-memory stores. Records are filed under
// their server's base URL, so the builders below must use the same openUrl and logisticUrl that
// the constructor puts into the source keys; under another key a record would not be found.
class ChannelUseCaseTest : public AccountUseCaseTest {
 protected:
  ChannelUseCaseTest() {
    // The override is static and outlives this object, which is why the destructor clears it;
    // otherwise these URLs would leak into later tests.
    SourceKeys::setOverride(SourceKeys{.openapi = openUrl, .broker = brokerUrl, .logistic = logisticUrl});
    // The locator shares the fixture's own objects, so what a test changes in `fleet`, `users` or
    // `rights` is also seen by code that resolves them there.
    locator.registerSingleton<FleetStoreInterface>(fleet);
    locator.registerSingleton<UserStoreInterface>(users);
    locator.registerSingleton<UserAccessRightsServiceInterface>(rights);
    auto admin = std::make_shared<User>(storage, passwords);
    // The oid must equal the one currentUserOid gives in services(), and the one the tests put
    // into authorised lists.
    admin->withOid("creator").withRole(5);
    users->users.set(openUrl, admin);
  }
  ~ChannelUseCaseTest() override { SourceKeys::setOverride(std::nullopt); }

  // Gives a fresh set on each call, which a test may alter before building a use case. The
  // functions capture the fixture, so a use case must not outlive it. They read fleet and jwts
  // when called, so later changes reach use cases already built.
  NotificationChannelServices services() {
    NotificationChannelServices s;
    s.servers = source(allServers());
    s.fleet = [this] { return fleet; };
    s.channels = [this] { return &channels; };
    s.currentUserOid = [] { return std::optional<std::string>("creator"); };
    s.userJwt = [this](const std::string& url) -> std::optional<std::string> {
      // No entry for the URL means no token; the test run expects no Authorization header then.
      auto it = jwts.find(url);
      return it == jwts.end() ? std::nullopt : std::optional(it->second);
    };
    s.nowMs = [] { return kNow; };
    s.newPassword = [] { return std::string(kPassword); };
    s.http = [] {
      base::net::SoupHttpClientOptions options;
      // The servers run on loopback, so a proxy configured on the machine must not get in between.
      options.useSystemProxy = false;
      return std::make_shared<base::net::SoupHttpClient>(options);
    };
    return s;
  }

  // An open API organization (current) with its roomsets, each with its authorised users and rooms.
  std::shared_ptr<ObservableOrganization> openOrg() {
    auto org = std::make_shared<ObservableOrganization>();
    org->setOrganizationLabel("elder");
    fleet->orgs.push_back(org);
    // The organization built last becomes the current one; earlier ones stay listed.
    fleet->current.set(org);
    return org;
  }
  std::shared_ptr<ObservableOrganization> coreOrg() {
    auto org = std::make_shared<ObservableOrganization>();
    org->setOrganizationLabel("home");
    // This record under the logistic URL is what sets a core organization apart from the one
    // openOrg() builds.
    org->SourceDTO_ErpData().set(logisticUrl, ulvicore::Organization{.readyToMigrate = true});
    fleet->orgs.push_back(org);
    fleet->current.set(org);
    return org;
  }
  // Each roomset is entered in three places that must agree: its own record, the organization's
  // list of objects, and the organization's references by oid. Rooms follow the same pattern, with
  // the reference held by their roomset. The order of calls is the order in which the tests expect
  // the roomset requests.
  std::shared_ptr<ObservableRoomset> openRoomset(ObservableOrganization& org, const std::string& oid,
                                                 std::vector<std::string> authorized,
                                                 std::vector<std::string> rooms = {}) {
    auto rs = std::make_shared<ObservableRoomset>(fleet);
    rs->setOid(oid);
    rs->setOrganizationLabel(org.organizationLabel());
    rs->SourceDTO_Roomset().set(openUrl, openapi::PutRoomsetCreateRequest{
                                             .oid = oid, .label = "Wing " + oid, .authorizedUserOIDList = authorized});
    org.dtoRoomsets().push_back(rs);
    org.SourceDTO_RoomsetRefs().update(openUrl, [&](auto& refs) { refs.push_back(oid); });
    for (const auto& roomOid : rooms) {
      auto room = std::make_shared<ObservableRoom>();
      room->setOid(roomOid);
      openapi::Room record;
      record.oid = roomOid;
      room->SourceDTO_Rooms().set(openUrl, record);
      org.allRooms().push_back(room);
      rs->SourceDTO_RoomRefs().update(openUrl, [&](auto& refs) { refs.push_back(roomOid); });
    }
    return rs;
  }

  // A new channel as the edit dialog prepares it: one form record under `url`.
  static std::shared_ptr<ObservableNotificationChannel> formChannel(const std::string& url, Json form) {
    auto channel = std::make_shared<ObservableNotificationChannel>();
    channel->updateSourceDTONotificationChannel(url, form);
    return channel;
  }
  // Overwrites id and source in its own copy of the record, so the caller's JSON stays as it was.
  // Since each call uses the same id, hold one such channel at a time.
  std::shared_ptr<ObservableNotificationChannel> heldCoreChannel(Json record) {
    record["id"] = kChannelId;
    record["apiSource"] = "ulvicore";
    auto channel = formChannel(logisticUrl, record);
    channels.push_back(channel);
    return channel;
  }

  // Takes requests of any method on the path, so a PUT and a POST count together. Parsing throws
  // on an empty or malformed body, so use it just for paths that receive JSON.
  std::vector<Json> bodiesTo(const std::string& path) const {
    std::vector<Json> out;
    for (const auto& r : server.requestsTo(path)) out.push_back(Json::parse(r.body));
    return out;
  }
  bool anyLogHolds(const std::string& text) const { return logged(text); }

  std::shared_ptr<ChannelFleet> fleet = std::make_shared<ChannelFleet>();
  std::shared_ptr<ulvi::test::FakeUserStore> users = std::make_shared<ulvi::test::FakeUserStore>();
  std::shared_ptr<ulvi::test::FakeRights> rights = std::make_shared<ulvi::test::FakeRights>();
  InMemoryKeyValueSecretStore storage;
  // Built from `storage`, so it has to be declared after it.
  PasswordManager passwords{storage};
  // The use cases get a pointer to this list, so their changes show up here directly.
  ChannelList channels{"test.channels"};
  std::map<std::string, std::string> jwts;
};

// ---- creation ----

TEST_F(ChannelUseCaseTest, CoreCreationGoesToTheBrokerAndTheStoreHoldsTheAnsweredId) {
  coreOrg();
  // The answer carries just the id and the label; whatever else the created channel holds must
  // come from the form, such as the language "nl" checked below.
  server.route("PUT", "/broker/notificationchannel",
               Reply::json(R"({"data":{"id":")" + std::string(kChannelId) + R"(","label":"Night desk"}})"));
  // Another channel of the same label (here another organization's) stays; only the answered id replaces.
  auto namesake = formChannel(logisticUrl, Json{{"label", "Night desk"}, {"id", "other"}, {"apiSource", "ulvicore"}});
  channels.push_back(namesake);
  // Has the id the broker will answer, so this is the entry the new channel replaces despite its
  // different label.
  heldCoreChannel(Json{{"label", "Day desk"}});
  auto form = formChannel(logisticUrl, Json{{"label", "Night desk"},
                                            {"typeString", "twilio_call"},
                                            {"enableNoBedReturnNotification", true},
                                            {"preferedLanguage", "nl"}});
  CreateNotificationChannelUseCase useCase(services());
  auto created = run(useCase.execute({form, logisticUrl, "home", "ulvicore"}));

  const auto sent = bodiesTo("/broker/notificationchannel");
  ASSERT_EQ(sent.size(), 1u);
  // The form is filed under the logistic URL, yet the save must go to the broker alone.
  EXPECT_EQ(server.requestsTo("/logistic/notificationchannel").size(), 0u);
  EXPECT_EQ(sent[0].at("schedule"), Json(std::vector<bool>(168, true)));
  EXPECT_EQ(sent[0].at("Label"), "Night desk");
  EXPECT_EQ(sent[0].at("ChannelNotificationType"), 0);
  EXPECT_EQ(sent[0].at("OrganizationLabel"), "home");
  // The form does not mention this switch: a new channel starts enabled, while an alert left out,
  // such as the fall notification, is sent as false.
  EXPECT_EQ(sent[0].at("Enabled"), true);
  EXPECT_EQ(sent[0].at("EnableNoBedReturnNotification"), true);
  EXPECT_EQ(sent[0].at("EnableFallNotification"), false);
  ASSERT_TRUE(created);
  // The result is a new object; the form the dialog holds is not the one put into the list.
  EXPECT_NE(created, form);
  EXPECT_EQ(created->computedId(), kChannelId);
  EXPECT_EQ(created->oid(), kChannelId);
  EXPECT_EQ(created->preferedLanguage(), "nl");
  // Two entries before and two after: "Day desk" is gone, the namesake stays and the created
  // channel follows it.
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels.peek()[0], namesake);
  EXPECT_EQ(channels.peek()[1], created);
}

TEST_F(ChannelUseCaseTest, CoreCreationDefaultsAndRefusals) {
  coreOrg();
  server.route("PUT", "/broker/notificationchannel",
               Reply::json(R"({"data":{"id":")" + std::string(kChannelId) + R"("}})"));
  CreateNotificationChannelUseCase useCase(services());
  // Neither name nor type: an SMS channel named after the clock, switched on, every alert off.
  run(useCase.execute({formChannel(logisticUrl, Json::object()), logisticUrl, "home", "ulvicore"}));
  auto sent = bodiesTo("/broker/notificationchannel");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].at("Label"), "notif_" + std::to_string(kNow));
  EXPECT_EQ(sent[0].at("ChannelNotificationType"), 1);
  // A missing description is sent as the text "{}", a string and not a JSON object.
  EXPECT_EQ(sent[0].at("ChannelNotification"), "{}");
  EXPECT_EQ(sent[0].at("Enabled"), true);
  EXPECT_FALSE(sent[0].contains("scheduleBuilderContent"));

  // A type without a save code is refused before anything is sent.
  EXPECT_THROW(
      run(useCase.execute({formChannel(logisticUrl, Json{{"typeString", "fax"}}), logisticUrl, "home", "ulvicore"})),
      ulvicore::ChannelTypeCodeError);
  // A kind that is neither server generation, or no organization label: nothing sent, nothing given.
  EXPECT_EQ(run(useCase.execute({formChannel(logisticUrl, Json::object()), logisticUrl, "home", "broker"})), nullptr);
  EXPECT_EQ(run(useCase.execute({formChannel(logisticUrl, Json::object()), logisticUrl, "", "ulvicore"})), nullptr);
  // Still just the first creation: the unknown type, the unknown kind and the empty label each
  // stopped before sending.
  EXPECT_EQ(server.requestsTo("/broker/notificationchannel").size(), 1u);

  // Without the broker client the failure reaches the caller.
  auto noBroker = services();
  AccountServers servers = allServers();
  // Altered in a copy before source() wraps it, so the other use case keeps its broker. Creation
  // lets this failure through as an exception, whereas an update turns its errors into a result
  // message.
  servers.broker = nullptr;
  noBroker.servers = source(servers);
  CreateNotificationChannelUseCase without(noBroker);
  EXPECT_THROW(run(without.execute({formChannel(logisticUrl, Json::object()), logisticUrl, "home", "ulvicore"})),
               std::runtime_error);
}

TEST_F(ChannelUseCaseTest, OpenapiCreationMakesANotificationUserAndAuthorisesItWhereChosen) {
  auto org = openOrg();
  // Does not list the creator, so although it comes first it cannot be the new user's home
  // roomset.
  openRoomset(*org, "rsA", {"someone"});
  auto home = openRoomset(*org, "rsB", {"creator"}, {"r1"});
  // Already lists the user about to be created, so choosing it through r2 must not cause a
  // request.
  auto already = openRoomset(*org, "rsC", {"creator", "u-new"}, {"r2"});
  server.route("PUT", "/open/user", Reply::json(R"({"status":200,"data":{"oid":"u-new","username":"NOTIF_1"}})"));
  server.route("POST", "/open/roomset", Reply::json(R"({"status":200})"));
  auto form = formChannel(openUrl, Json{{"label", "Night nurse"},
                                        {"phone", "+32470123456"},
                                        {"isCall", true},
                                        {"roomsetIdList", {"rsA", "gone"}},
                                        {"rooms", {"r1", "r2"}}});
  CreateNotificationChannelUseCase useCase(services());
  auto created = run(useCase.execute({form, openUrl, "elder", "openapi"}));

  const auto users = bodiesTo("/open/user");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].at("username"), "NOTIF_" + std::to_string(kNow));
  EXPECT_EQ(users[0].at("email"), "NOTIF_" + std::to_string(kNow) + "@" + std::string(kNotificationMailDomain));
  // Creation puts the whole label into the first name; it does not split it at the space as the
  // update request does.
  EXPECT_EQ(users[0].at("firstName"), "Night nurse");
  EXPECT_EQ(users[0].at("lastName"), "");
  EXPECT_EQ(users[0].at("roomsetOID"), "rsB");  // the first roomset the creator is authorised on
  // The generated password has to reach the server, while the end of this test checks that it
  // reaches no log.
  EXPECT_EQ(users[0].at("password"), kPassword);
  EXPECT_EQ(users[0].at("role"), 3);
  EXPECT_EQ(users[0].at("rights"), Json::array());
  // rsA chosen, rsB through r1; rsC (through r2) already lists the user; "gone" no longer exists.
  const auto rights = bodiesTo("/open/roomset");
  // Four choices lead to two requests. The user is appended, so those authorised before keep their
  // access.
  ASSERT_EQ(rights.size(), 2u);
  EXPECT_EQ(rights[0], Json::parse(R"({"oid":"rsA","authorizedUserOIDList":["someone","u-new"]})"));
  EXPECT_EQ(rights[1], Json::parse(R"({"oid":"rsB","authorizedUserOIDList":["creator","u-new"]})"));
  // The local record follows the server's, so a later save starts from the current list.
  EXPECT_EQ(home->authorized_users(), (std::vector<std::string>{"creator", "u-new"}));
  EXPECT_EQ(already->authorized_users(), (std::vector<std::string>{"creator", "u-new"}));
  EXPECT_TRUE(logged("Roomset not found: gone"));
  ASSERT_TRUE(created);
  // The channel's id is the oid the server gave the user, not the generated username.
  EXPECT_EQ(created->computedId(), "u-new");
  EXPECT_EQ(created->label(), "Night nurse");
  EXPECT_FALSE(logged(kPassword));
}

TEST_F(ChannelUseCaseTest, OpenapiCreationWithABadPhoneSendsNothing) {
  auto org = openOrg();
  openRoomset(*org, "rsA", {"creator"});
  CreateNotificationChannelUseCase useCase(services());
  // One number per kind of failure: too short, not a number, and without a country prefix. The
  // first is judged invalid, the other two cannot be parsed, hence the two different log lines
  // below.
  for (const char* phone : {"+3247012", "abc", "0470123456"}) {
    auto form = formChannel(openUrl, Json{{"label", "x"}, {"phone", phone}});
    EXPECT_EQ(run(useCase.execute({form, openUrl, "elder", "openapi"})), nullptr) << phone;
  }
  // The phone is checked before anything is sent; a later check would leave a user without a
  // usable number on the server.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(logged("Invalid phone number for notification channel: +3247012"));
  EXPECT_TRUE(logged("Phone validation error in usecase: "));
}

// ---- update ----

NotificationChannelUpdateData coreEdit() {
  // Matches the channel of heldCoreChannel() by id and the organization of coreOrg() by label. No
  // phone, rooms or roomsets are set, so tests for the open API add what they need.
  NotificationChannelUpdateData d;
  d.channelId = kChannelId;
  d.label = "Night desk";
  d.enabled = true;
  d.preferedLanguage = "fr";
  d.typeString = "twilio_sms";
  d.type = 1;
  d.channelDescription = R"({"PhoneNumber":"+32470123456"})";
  d.scheduleBuilderType = "gtkmm";
  d.organizationLabel = "home";
  return d;
}

TEST_F(ChannelUseCaseTest, CoreUpdatePatchesTheStoreWithTheEditedSwitches) {
  coreOrg();
  // Both extra entries are missing from the edit and from the answer, and they end differently:
  // the switch falls back to the edit's unset value, while scheduleId is kept because the record
  // is patched and not replaced.
  auto held = heldCoreChannel(Json{{"label", "Old"}, {"enableNoBedReturnNotification", true}, {"scheduleId", "s1"}});
  // An update is a POST on the path where a creation is a PUT.
  server.route("POST", "/broker/notificationchannel",
               Reply::json(R"({"data":{"id":")" + std::string(kChannelId) + R"(","label":"Night desk"}})"));
  UpdateNotificationChannelUseCase useCase(services());
  auto result = run(useCase.execute({ApiType::ulvicore, coreEdit(), logisticUrl}));

  EXPECT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Notification channel updated successfully");
  ASSERT_EQ(bodiesTo("/broker/notificationchannel").size(), 1u);
  // The held object itself changes, so whoever holds this pointer sees the new label; a creation
  // swaps in another object instead.
  EXPECT_EQ(held->label(), "Night desk");
  EXPECT_FALSE(held->enableNoBedReturnNotification());  // the answer did not mention it
  EXPECT_EQ(held->preferedLanguage(), "fr");
  EXPECT_EQ(channelRecordUnder(*held, logisticUrl)->at("scheduleId"), "s1");
  EXPECT_TRUE(popups().empty());
}

TEST_F(ChannelUseCaseTest, UpdateFailures) {
  coreOrg();
  auto held = heldCoreChannel(Json{{"label", "Old"}});
  server.route("POST", "/broker/notificationchannel", Reply::json(R"({"code":5001})", 400));
  UpdateNotificationChannelUseCase useCase(services());

  auto refused = run(useCase.execute({ApiType::ulvicore, coreEdit(), logisticUrl}));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.message, "API returned status 400");
  // The server's body is handed on even on failure, so the caller can read its error code.
  EXPECT_EQ(refused.responseData, Json::parse(R"({"code":5001})"));
  // The store is patched after a successful answer only, so a refused save leaves the old label.
  EXPECT_EQ(held->label(), "Old");

  NotificationChannelUpdateData noLabel = coreEdit();
  noLabel.organizationLabel.reset();
  EXPECT_EQ(run(useCase.execute({ApiType::ulvicore, noLabel, logisticUrl})).message,
            "Validation failed: Organization label is required");
  EXPECT_EQ(run(useCase.execute({ApiType::unknown, coreEdit(), logisticUrl})).message,
            "Error updating notification channel: Exception: Unknown API type: ApiType.unknown");
  NotificationChannelUpdateData badType = coreEdit();
  badType.typeString = "fax";
  EXPECT_NE(run(useCase.execute({ApiType::ulvicore, badType, logisticUrl}))
                .message.find("Error updating notification channel: notification channel type \"fax\""),
            std::string::npos);
  // A conversion error is caught as well and reported as a failed result, not thrown at the
  // caller.
  NotificationChannelUpdateData badConfig = coreEdit();
  badConfig.openapiConfig = Json{{"enableFallNotification", "yes"}};
  EXPECT_FALSE(run(useCase.execute({ApiType::openAPI, badConfig, openUrl})).success);
  // Just the first save reached the server; the other four failed before sending.
  EXPECT_EQ(server.requests().size(), 1u);
  // An update reports through its result alone, unlike a deletion, which also raises popups.
  EXPECT_TRUE(popups().empty());
}

TEST_F(ChannelUseCaseTest, OpenapiUpdateWithNothingChosenRemovesTheUserWhereverItWasListed) {
  auto org = openOrg();
  // The user starts on rsA and rsC but not on rsB, so the test can tell a removal from a needless
  // rewrite.
  auto a = openRoomset(*org, "rsA", {"u7", "other"});
  auto b = openRoomset(*org, "rsB", {"other"});
  auto c = openRoomset(*org, "rsC", {"u7"}, {"r1"});
  server.route("POST", "/open/user", Reply::json(R"({"status":200,"data":{"oid":"u7","firstName":"Ann"}})"));
  server.route("POST", "/open/roomset", Reply::json(R"({"status":200})"));
  // Neither rooms nor roomsets are set in this edit, which means the user belongs nowhere and has
  // to be taken off each list.
  NotificationChannelUpdateData d = coreEdit();
  d.channelId = "u7";
  d.organizationLabel = "elder";
  d.phone = "+32470123456";
  d.isCall = false;
  UpdateNotificationChannelUseCase useCase(services());
  EXPECT_TRUE(run(useCase.execute({ApiType::openAPI, d, openUrl})).success);

  const auto sent = bodiesTo("/open/roomset");
  ASSERT_EQ(sent.size(), 2u);  // rsB never listed the user: its list is not rewritten
  EXPECT_EQ(sent[0], Json::parse(R"({"oid":"rsA","authorizedUserOIDList":["other"]})"));
  EXPECT_EQ(sent[1], Json::parse(R"({"oid":"rsC","authorizedUserOIDList":[]})"));
  EXPECT_EQ(a->authorized_users(), std::vector<std::string>{"other"});
  EXPECT_TRUE(c->authorized_users().empty());

  // Chosen again through its room: only rsC changes.
  d.rooms = std::vector<std::string>{"r1"};
  EXPECT_TRUE(run(useCase.execute({ApiType::openAPI, d, openUrl})).success);
  const auto again = bodiesTo("/open/roomset");
  // The count includes the two earlier requests, so this save sent one. rsA lost the user in the
  // first save and has nothing left to remove.
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[2], Json::parse(R"({"oid":"rsC","authorizedUserOIDList":["u7"]})"));
  EXPECT_EQ(b->authorized_users(), std::vector<std::string>{"other"});
}

TEST_F(ChannelUseCaseTest, WebhookCredentialsStayOutOfTheLogsOfASave) {
  coreOrg();
  // The secrets also sit in the held channel, under another key and with the type in another
  // letter case, so logging the stored record would expose them as well.
  heldCoreChannel(Json{{"label", "Hook"}, {"typeString", "WebHook"}, {"jsonChannelDescription", kWebhook}});
  // The trailing comma keeps this body from being valid JSON, so the update has to cope with an
  // unreadable answer on top of the status 500. The creation below gets a readable one.
  server.route("POST", "/broker/notificationchannel", Reply::json(R"({"code":9},)", 500));
  server.route("PUT", "/broker/notificationchannel", Reply::json(R"({"message":"no"})", 500));
  NotificationChannelUpdateData d = coreEdit();
  d.typeString = "webhook";
  d.channelDescription = kWebhook;
  UpdateNotificationChannelUseCase update(services());
  EXPECT_FALSE(run(update.execute({ApiType::ulvicore, d, logisticUrl})).success);
  CreateNotificationChannelUseCase create(services());
  run(create.execute({formChannel(logisticUrl, Json{{"typeString", "webhook"}, {"channelDescription", kWebhook}}),
                      logisticUrl, "home", "ulvicore"}));
  // One request per use case, the update first. Without this check the log assertions could pass
  // simply because nothing was saved.
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_NE(server.requests()[0].body.find("hunter2-pass"), std::string::npos);  // the server does get them
  EXPECT_FALSE(logged("hunter2-pass"));
  EXPECT_FALSE(logged("tok-7f3e9a"));
}

// ---- deletion ----

TEST_F(ChannelUseCaseTest, DeletionRemovesOnlyWhatTheServerDeleted) {
  coreOrg();
  heldCoreChannel(Json{{"label", "Hook"}});
  DeleteNotificationChannelUseCase useCase(services());

  // An empty id is refused before any request, since the id is the last part of the deletion path.
  auto empty = run(useCase.execute({ApiType::ulvicore, ""}));
  EXPECT_EQ(empty.message, "Notification channel ID is required");
  EXPECT_EQ(popups(), std::vector<std::string>{"5001"});
  EXPECT_TRUE(server.requests().empty());

  // Popups add up over the test, so they are cleared before each step that compares the whole
  // list.
  clearPopups();
  server.route("DELETE", "/broker/notificationchannel/*", Reply::json(R"({"code":7005})", 403));
  auto refused = run(useCase.execute({ApiType::ulvicore, kChannelId}));
  EXPECT_EQ(refused.message, "API returned status 403");
  EXPECT_EQ(popups(), std::vector<std::string>{"7005"});
  // A refused deletion leaves the channel in the list, since it still exists on the server.
  EXPECT_EQ(channels.size(), 1u);

  server.route("DELETE", "/broker/notificationchannel/*", Reply::json(R"({"status":200,"data":true})"));
  // Wraps the same use case for the store and gives a plain bool instead of a result.
  StoreChannelDeletion forStore(std::make_shared<DeleteNotificationChannelUseCase>(services()));
  EXPECT_TRUE(run(forStore.execute({ApiType::ulvicore, kChannelId})));
  EXPECT_EQ(server.requests().back().path, "/broker/notificationchannel/" + std::string(kChannelId));
  EXPECT_EQ(channels.size(), 0u);

  // Already gone on the server: done, without an error popup, and gone here too.
  clearPopups();
  heldCoreChannel(Json{{"label", "Hook"}});
  // The same error code as in the refusal above, but with status 404: it is the status that
  // decides, not the code.
  server.route("DELETE", "/broker/notificationchannel/*", Reply::json(R"({"code":7005})", 404));
  EXPECT_TRUE(run(useCase.execute({ApiType::ulvicore, kChannelId})).success);
  EXPECT_TRUE(popups().empty());
  EXPECT_EQ(channels.size(), 0u);

  clearPopups();
  // An open API channel is a user, so deleting it goes to the user path. No such channel is held
  // here, and that does not make the deletion fail.
  server.route("DELETE", "/open/user/*", Reply::json(R"({"status":200})"));
  EXPECT_TRUE(run(useCase.execute({ApiType::openAPI, "u7"})).success);
  EXPECT_EQ(server.requests().back().path, "/open/user/u7");
  EXPECT_EQ(run(useCase.execute({ApiType::unknown, "u7"})).message,
            "Error deleting notification channel: Exception: Unknown API type: ApiType.unknown");
  // These come from the unknown type alone; the successful deletion before it added none.
  EXPECT_EQ(popups(), (std::vector<std::string>{"10001", "server"}));
}

// ---- test ----

TEST_F(ChannelUseCaseTest, TestRunsOnlyForCoreOrganizationsWithEncodedQueryAndTheUsersJwt) {
  openOrg();
  TestNotificationChannelUseCase useCase(services());
  EXPECT_FALSE(useCase.isTestAvailable());
  // The use case checks availability itself, so a caller that skips isTestAvailable() still sends
  // nothing.
  auto unavailable = run(useCase.executeDraft(Json::object(), 0, "r1"));
  EXPECT_EQ(unavailable.message, "Test functionality is not available for the current API type");
  EXPECT_EQ(popups(), std::vector<std::string>{"10001"});
  EXPECT_TRUE(server.requests().empty());

  // The same use case now answers differently, because it asks for the current organization on
  // each call.
  coreOrg();
  EXPECT_TRUE(useCase.isTestAvailable());
  server.route("POST", "/broker/notificationchannel/test", Reply::json(R"({"data":"test-42"})"));
  const Json request = Json::parse(kWebhook);
  // Unencoded, this room id would add a second alertType to the query. Encoded, the blank becomes
  // %20, & becomes %26 and = becomes %3D, so 2 remains the one alert type.
  auto ok = run(useCase.executeDraft(request, 2, "room 1&alertType=9"));
  EXPECT_TRUE(ok.success);
  EXPECT_EQ(ok.responseData->at("data"), "test-42");
  const RecordedRequest sent = server.requests().back();
  EXPECT_EQ(sent.query, "roomOid=room%201%26alertType%3D9&alertType=2");
  EXPECT_EQ(sent.headers.get("Content-Type"), "application/json");
  EXPECT_FALSE(sent.headers.has("Authorization"));
  EXPECT_EQ(Json::parse(sent.body), request);

  // The token is looked up under the broker's URL, the server that runs the test, and the use case
  // built earlier picks it up.
  jwts[brokerUrl] = "jwt-abc";
  // Here a 404 is a plain failure with a popup, whereas a deletion takes it as done.
  server.route("POST", "/broker/notificationchannel/test", Reply::json(R"({"code":7005})", 404));
  clearPopups();
  auto refused = run(useCase.executeDraft(request, 0, "r1"));
  EXPECT_EQ(refused.message, "API returned status 404");
  EXPECT_EQ(popups(), std::vector<std::string>{"7005"});
  EXPECT_EQ(server.requests().back().headers.get("Authorization"), "Bearer jwt-abc");
  // Both the user's token and the webhook's password were sent, so neither may appear in a log,
  // even after a failure.
  EXPECT_FALSE(logged("jwt-abc"));
  EXPECT_FALSE(logged("hunter2-pass"));
}

}  // namespace
}  // namespace ulvi::usecase::test
