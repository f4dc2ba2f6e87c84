// The demonstration server against the program's own API clients (demo_contract_fixture.h). Writes the administration
// screens make: room, roomset, user and channel edits show in polls and streams, kiosk discovery, bad input, tokens'
// expiry, the scenario's falls, seeded channels and care units.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/crypto/encoding.h"
#include "base/crypto/rsa.h"
#include "tests/support/demo/demo_contract_fixture.h"
#include "tests/support/demo/demo_wire.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/coverage/notification_coverage.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"

namespace tevra::demo::contract {
namespace {

// One continuous story on a single seeded server: every edit changes the state the next block
// counts on, so the order of the blocks matters. The expected numbers (9 and 11 rooms, 4 and 5
// units, 5 and 6 channels) hold only after the edits above them. Each later login() changes whose
// rights apply, and the core client fetched at the start keeps serving across those logins.
TEST_F(DemoContractTest, RoomRoomsetUserAndChannelEditsShowInPollsAndStreams) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->logistic();
  auto url =
      driveGlib(core->shortPollingSpsseurlPost({.fingerprint = "", .organizationLabel = "tilleuls", .tool = "tevra"}));
  ASSERT_TRUE(url.body && url.body->url);
  // Opened before the first edit so that the edit's pushes land in it. The idle message is read
  // off here, which leaves the loop further down with what the room move causes.
  auto stream = openStream(server->logisticUrl() + "/short-polling/spsse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");

  // A room renamed and moved to the front of another care unit.
  const auto before = corePoll("tilleuls");
  // The last room of the first unit goes to the front of the second, so both the unit and the
  // place in the unit change in one request. The oids are copied out of the poll and stay usable
  // for the later delete.
  const std::string roomOid = before[0].roomList.back().oid.value();
  const std::string target = before[1].oid.value();
  auto moved =
      driveGlib(core->roomPost({.oid = roomOid, .roomsetOID = target, .dashboardPosition = 0, .label = "Chambre 1"}));
  ASSERT_TRUE(moved.body && moved.body->data) << moved.bodyString;
  EXPECT_EQ(moved.body->data->label, "Chambre 1");
  const auto after = corePoll("tilleuls");
  // One room left the first unit and joined the second: 10 and 10 before the move, 9 and 11 after
  // it.
  EXPECT_EQ(after[0].roomList.size(), 9u);
  ASSERT_EQ(after[1].roomList.size(), 11u);
  EXPECT_EQ(after[1].roomList.front().oid, roomOid);
  // The room (with its alert when it has one) and both care units are pushed.
  std::set<std::string> kinds;
  int roomsets = 0;
  // Messages are read until the second roomset push, one for the unit left and one for the unit
  // joined. Whatever comes in between is only noted by type, so the room message has to arrive
  // before that second roomset for the check after the loop to hold.
  while (roomsets < 2) {
    const Json m = stream.next();
    kinds.insert(m["type"].get<std::string>());
    if (m["type"] == "roomset") ++roomsets;
  }
  EXPECT_TRUE(kinds.contains("room"));

  // A new care unit, renamed, then deleted once empty.
  auto made = driveGlib(core->roomsetPut({.label = "Unité Lys", .organizationLabel = "tilleuls"}));
  ASSERT_TRUE(made.body && made.body->data) << made.bodyString;
  // Only the oid and the new label are set, so this is an update of the unit just created and not
  // a second creation.
  ulvicore::PutRoomsetCreateRequest rename;
  rename.oid = made.body->data->oid;
  rename.label = "Unité Lotus";
  auto renamed = driveGlib(core->roomsetPost(rename));
  ASSERT_TRUE(renamed.body && renamed.body->data) << renamed.bodyString;
  EXPECT_EQ(corePoll("tilleuls").size(), 5u);  // with "_Stock"
  // The target unit now holds 11 rooms, so its deletion is refused with a conflict. The renamed
  // unit never received a room and goes, which brings the count from 5 back to 4.
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(target)).statusCode(), 409);
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(*rename.oid)).statusCode(), 200);
  EXPECT_EQ(corePoll("tilleuls").size(), 4u);

  // Channels: created, changed, removed, as the channel list shows.
  auto channel = driveGlib(core->notificationchannelPut(
      {.label = "Garde", .channelNotificationType = 1, .channelNotification = R"({"target":"+32 470 11"})"}));
  ASSERT_TRUE(channel.body && channel.body->data) << channel.bodyString;
  // This record is reused for the second update below, so the label and the switched-off state set
  // here are sent again there.
  ulvicore::NotificationChannelModel change;
  change.id = channel.body->data->id;
  change.label = "Garde de nuit";
  change.enabled = false;
  auto changed = driveGlib(core->notificationchannelPost(change));
  ASSERT_TRUE(changed.body && changed.body->data) << changed.bodyString;
  EXPECT_EQ(changed.body->data->label, "Garde de nuit");
  // A full update is kept whole: type, switches, scopes and a schedule of another builder, as written.
  const std::string script = R"({"script":"run"})";
  // The type changes from 1 to 6 and is read back by name: the list is expected to show 6 as
  // "AlertScript". The description has to come back as the same string, character for character.
  change.channelNotificationType = 6;
  change.channelNotification = script;
  change.enableNoBedReturnNotification = true;
  change.enableSensorDefectNotification = true;
  // Two scopes of different shape: the first covers a whole unit and names no rooms, the second
  // lists a single room. The unit and room ids are made up for the test, and the update is still
  // expected to keep them.
  change.roomsetScopes = std::vector<ulvicore::RoomsetScopeRequest>{
      {.roomsetId = "rs-x", .mode = "AllRooms"}, {.roomsetId = "rs-y", .mode = "SpecificRooms", .roomIds = {{"r-1"}}}};
  change.scheduleBuilderType = "web-1";
  change.scheduleBuilderContent = R"({"rules":[1]})";
  ASSERT_TRUE(driveGlib(core->notificationchannelPost(change)).body);
  bool found = false;
  // The answer is held in a variable because the loop walks a list inside it. Looping directly
  // over a member of the temporary answer would leave the loop with a destroyed list.
  const auto list = driveGlib(core->orgNotificationsOrgIdGet("tilleuls"));
  ASSERT_TRUE(list.body);
  for (const auto& held : list.body->data) {
    // The seeded channels are skipped, so without the found flag a list lacking the edited channel
    // would pass with nothing compared.
    if (held.id != change.id) continue;
    found = true;
    EXPECT_EQ(held.typeString, std::optional<std::string>("AlertScript"));
    EXPECT_EQ(held.jsonChannelDescription, std::optional<std::string>(script));
    EXPECT_EQ(held.enableNoBedReturnNotification, std::optional<bool>(true));
    EXPECT_EQ(held.enableSensorDefectNotification, std::optional<bool>(true));
    // The edit never sets the fall switch. It is expected back as a present false, not as an
    // absent value.
    EXPECT_EQ(held.enableFallNotification, std::optional<bool>(false));
    ASSERT_EQ(held.roomsetScopes.size(), 2u);
    EXPECT_EQ(held.roomsetScopes[0].mode, std::optional<std::string>("AllRooms"));
    EXPECT_EQ(held.roomsetScopes[1].roomIds, std::vector<std::string>{"r-1"});
    EXPECT_EQ(held.scheduleBuilderType, std::optional<std::string>("web-1"));
    EXPECT_EQ(held.scheduleBuilderContent, std::optional<std::string>(R"({"rules":[1]})"));
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(driveGlib(core->orgNotificationsOrgIdGet("tilleuls")).body->data.size(), 6u);
  EXPECT_EQ(driveGlib(core->notificationchannelNotificationChannelIdDelete(*change.id)).statusCode(), 200);
  EXPECT_EQ(driveGlib(core->orgNotificationsOrgIdGet("tilleuls")).body->data.size(), 5u);

  // An administrator renames a user but cannot move the kiosk; the maker's staff can.
  const std::string kioskOid = server->state().user("kiosk@tilleuls.demo.example")->oid;
  auto renamedUser = driveGlib(core->userPost(
      {.oid = std::string(server->state().user("medecin@tilleuls.demo.example")->oid), .firstName = "Docteur"}));
  ASSERT_TRUE(renamedUser.body && renamedUser.body->data) << renamedUser.bodyString;
  EXPECT_EQ(renamedUser.body->data->firstName, "Docteur");
  // The refused attempt comes first, while the kiosk still belongs to the administrator's own
  // organization. The same request succeeds after the next login, so the difference lies in the
  // caller's rights and not in the request.
  EXPECT_EQ(driveGlib(core->userPost({.oid = kioskOid, .organizationLabel = "horizon"})).statusCode(), 403);
  login("support@karvo.demo.example");
  auto kioskMoved = driveGlib(core->userPost({.oid = kioskOid, .organizationLabel = "horizon"}));
  ASSERT_EQ(kioskMoved.statusCode(), 200) << kioskMoved.bodyString;
  // The login asks for "*" and names no organization, so "horizon" in the answer can only come
  // from the moved account.
  auto kioskLogin = driveGlib(core->userAuthenticatePost(
      {.username = "kiosk@tilleuls.demo.example", .password = "demo-pass-27", .organizationLabel = "*"}));
  ASSERT_TRUE(kioskLogin.body && kioskLogin.body->data);
  EXPECT_EQ(kioskLogin.body->data->organizationLabel, "horizon");

  // The open API moves the account too (back to stock), for the maker's staff only.
  auto openMove = driveGlib(api->openapi()->userPost({.oid = kioskOid, .organizationLabel = "karvo"}));
  ASSERT_EQ(openMove.statusCode(), 200) << openMove.bodyString;
  EXPECT_EQ(server->state().user("kiosk@tilleuls.demo.example")->organizationLabel, "karvo");
  // The account is already in "karvo" after the previous request. Moving it to where it stands is
  // accepted and answers 200 again.
  EXPECT_EQ(driveGlib(api->openapi()->userPost({.oid = kioskOid, .organizationLabel = "karvo"})).statusCode(), 200);
  login("medecin@tilleuls.demo.example");
  EXPECT_EQ(driveGlib(api->openapi()->userPost({.oid = kioskOid, .organizationLabel = "tilleuls"})).statusCode(), 403);

  // The open API's administrator changes a person's role from the users screen, whose record names the person's
  // own organization: no move.
  login("admin@beaulieu.demo.example");
  const std::string doctor = server->state().user("medecin@beaulieu.demo.example")->oid;
  // The request carries an organization label, which would be refused from this caller if it meant
  // a move. Since it equals the doctor's current organization, the role is changed and the
  // organization stays.
  auto promoted = driveGlib(api->openapi()->userPost({.oid = doctor, .role = 4, .organizationLabel = "beaulieu"}));
  ASSERT_EQ(promoted.statusCode(), 200) << promoted.bodyString;
  EXPECT_EQ(server->state().user("medecin@beaulieu.demo.example")->role, 4);
  EXPECT_EQ(server->state().user("medecin@beaulieu.demo.example")->organizationLabel, "beaulieu");
}

// Follows the link between a unit's list of authorized people and each person's own rights. A
// person with empty rights is listed in every unit; once taken off one unit, that person holds an
// explicit list of the others. The counts rest on the four units of "tilleuls", the stock unit
// included.
TEST_F(DemoContractTest, UserConfigRoomsetRightsAndResetLinksOnTheCore) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // A reference to the server's live state, so each later read through it shows what the requests
  // in between have changed.
  auto& state = server->state();
  const std::string doctor = state.user("medecin@tilleuls.demo.example")->oid;
  const std::string medadmin = state.user("medadmin@tilleuls.demo.example")->oid;
  const auto units = corePoll("tilleuls");
  std::map<std::string, std::vector<std::string>> listed;
  // Units are keyed by label, and one without a label falls under the empty string. Two units
  // sharing a label would merge into one entry, which the size check would show.
  for (const auto& rs : units) listed[rs.label.value_or("")] = rs.authorizedUserOIDList;
  ASSERT_EQ(listed.size(), 4u);  // the three units and "_Stock"
  for (const auto& [label, people] : listed) {
    EXPECT_NE(std::find(people.begin(), people.end(), doctor), people.end()) << label;
    const bool medadminListed = std::find(people.begin(), people.end(), medadmin) != people.end();
    // An equality of two conditions, so it fails both when the person is missing from one of the
    // two named units and when the person turns up in another.
    EXPECT_EQ(medadminListed, label == "Aile Nord" || label == "_Stock") << label;
  }
  // Two explicit rights match the two units this person is listed in. The doctor's rights are
  // empty although the loop found the doctor in all four, so empty means no restriction.
  EXPECT_EQ(state.user("medadmin@tilleuls.demo.example")->coreRights.size(), 2u);
  EXPECT_TRUE(state.user("medecin@tilleuls.demo.example")->coreRights.empty());

  // The profile's config is kept; a maker administrator's role is the maker's to give.
  auto core = api->broker();
  ulvicore::UserUpdateRequest update;
  update.oid = doctor;
  update.config = ulvicore::UserUpdateConfig{.preferredLanguage = "nl", .receiveWeeklyReport = true};
  auto updated = driveGlib(core->userPost(update));
  ASSERT_EQ(updated.statusCode(), 200) << updated.bodyString;
  ASSERT_TRUE(updated.body && updated.body->data && updated.body->data->config);
  EXPECT_EQ(updated.body->data->config->preferredLanguage, std::optional<std::string>("nl"));
  EXPECT_EQ(updated.body->data->config->receiveWeeklyReport, std::optional<bool>(true));
  // The refusal alone would not show that nothing was written, so the stored role is read as well
  // and has to be 3 still.
  EXPECT_EQ(driveGlib(core->userPost({.oid = doctor, .role = 5})).statusCode(), 403);
  EXPECT_EQ(state.user("medecin@tilleuls.demo.example")->role, 3);

  // Rights written on one unit: its list and the people's rights change together.
  const auto sud = std::find_if(units.begin(), units.end(), [](const auto& rs) { return rs.label == "Aile Sud"; });
  ASSERT_NE(sud, units.end());
  std::vector<std::string> kept = sud->authorizedUserOIDList;
  // The erase needs the doctor to be in the list, which the loop above has checked for every unit.
  kept.erase(std::find(kept.begin(), kept.end(), doctor));
  // Only the oid and the list are sent. The answer still has to carry the label "Aile Sud", so a
  // field left out of the request keeps its stored value.
  ulvicore::PutRoomsetCreateRequest rights;
  rights.oid = sud->oid;
  rights.authorizedUserOIDList = kept;
  auto written = driveGlib(core->roomsetPost(rights));
  ASSERT_EQ(written.statusCode(), 200) << written.bodyString;
  ASSERT_TRUE(written.body && written.body->data);
  EXPECT_EQ(written.body->data->authorizedUserOIDList, kept);
  EXPECT_EQ(written.body->data->label, std::optional<std::string>("Aile Sud"));
  // The doctor started with empty rights, which stood for all four units. Removal from one turns
  // them into a written list of the other three: 4 - 1 = 3, without the oid of "Aile Sud".
  const auto& doctorRights = state.user("medecin@tilleuls.demo.example")->coreRights;
  EXPECT_EQ(doctorRights.size(), 3u);
  EXPECT_EQ(std::find(doctorRights.begin(), doctorRights.end(), *sud->oid), doctorRights.end());
  // The oid stays that of "Aile Sud" and only the list changes, so the 400 comes from the person
  // the server does not know.
  rights.authorizedUserOIDList = std::vector<std::string>{"user-unknown"};
  EXPECT_EQ(driveGlib(core->roomsetPost(rights)).statusCode(), 400);

  // A reset link: the address is logged, nothing else.
  auto reset = rawPost(server->logisticUrl(), "/user/rset", Json{{"email", "medecin@tilleuls.demo.example"}});
  EXPECT_EQ(reset.status, 200) << reset.body;
  const auto& lines = server->logLines();
  // Looks for the text inside each line and not for an equal line, so anything the log puts before
  // or after it does not matter.
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) {
                           return l.find("logistic password reset link requested for medecin@tilleuls.demo.example") !=
                                  std::string::npos;
                         }),
            lines.end());
}

// Plays a kiosk's first start: read the private key, ask for the account, decrypt the answer, log
// in, open the stream. There is no login() call before the discovery, so the request has to be
// served without a user's login.
TEST_F(DemoContractTest, KioskDiscoveryHandsOutTheKioskAccountEncryptedForTheKeyOfTheRun) {
  onGlib.emplace(glib);
  startClients();
  const std::string keyFile = (dir() / "home/.ssh/id_rsa_private.pem").string();
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: a regular file with mode 0100600
  // gives 0600, meaning read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::stringstream pem;
  pem << std::ifstream(keyFile).rdbuf();
  EXPECT_NE(pem.str().find("BEGIN RSA PRIVATE KEY"), std::string::npos);

  auto discovered = driveGlib(api->logistic()->kioskDiscoverPut({.duid = "demo-duid", .hostname = "kiosk-1"}));
  ASSERT_TRUE(discovered.body && discovered.body->data) << discovered.error.value_or(discovered.bodyString);
  // The answer is base64 text around an RSA-OAEP block. The hash has to be the one used for the
  // encryption, SHA-256 here, or the decryption fails even with the right key.
  const auto plain = base::crypto::rsaOaepDecrypt(pem.str(), base::crypto::base64Decode(*discovered.body->data),
                                                  base::crypto::OaepHash::Sha256);
  // The decrypted bytes are a JSON object with the username and the password, and both go
  // unchanged into the login below.
  const Json credentials = Json::parse(std::string(plain.begin(), plain.end()));
  EXPECT_EQ(credentials["username"], "kiosk@tilleuls.demo.example");

  // The kiosk account logs in with them and gets its own stream.
  auto login = driveGlib(api->logistic()->userAuthenticatePost({.username = credentials["username"].get<std::string>(),
                                                                .password = credentials["password"].get<std::string>(),
                                                                .organizationLabel = "*"}));
  ASSERT_TRUE(login.body && login.body->data && login.body->data->jwt);
  EXPECT_EQ(login.body->data->role, 0);
  tokens->setUserJWT(server->logisticUrl(), *login.body->data->jwt);
  // The answer holds only the last part of the stream's path, which is appended to the kiosk route
  // below. That route differs from the one the room screens listen on.
  auto url = driveGlib(api->logistic()->kioskSseurlGet());
  ASSERT_TRUE(url.body && url.body->url) << url.error.value_or(url.bodyString);
  auto stream = openStream(server->logisticUrl() + "/kiosk/sse/" + *url.body->url);
  EXPECT_EQ(stream.next()["type"], "idle");
}

TEST_F(DemoContractTest, BadInputAnswersJsonErrorsAndIsLogged) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // One row per bad request. An empty errorPath means the path is not compared, which suits the
  // 404 and the body that is not JSON, where there is no field to point at.
  struct Case {
    std::string method, path, body;
    int status;
    std::string errorPath;  // the reader's path in a 400
  };
  // The two rows with a path send well-formed JSON with a value of the wrong kind: a number for
  // "org" and an object for "roomsetList". The answer has to name exactly that field.
  const std::vector<Case> cases{
      {"GET", "/no/such/route", "", 404, ""},
      {"POST", "/report/ng_alerts", R"({"org":7,"since":"","to":""})", 400, "org"},
      {"POST", "/report/ng_alerts", "not json", 400, ""},
      {"POST", "/short-polling", R"({"roomsetList":{}})", 400, "roomsetList"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
    // The request is put together by hand so that the body goes out as written, broken JSON
    // included. The token is a valid one, which keeps a 401 from hiding the status under test.
    base::net::HttpRequest req;
    req.method = c.method;
    req.url = server->logisticUrl() + c.path;
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->logisticUrl()).value_or("")},
                   {"Content-Type", "application/json"}};
    req.body = c.body;
    const auto r = driveGlib(http->send(req));
    EXPECT_EQ(r.status, c.status);
    // Parsing throws on anything but JSON, so this line alone requires a JSON body for every
    // error, the unknown route included. The status inside the body has to repeat the HTTP status.
    const Json body = Json::parse(r.body);
    EXPECT_EQ(body["status"], c.status);
    if (!c.errorPath.empty()) {
      EXPECT_EQ(body["path"], c.errorPath);
    }
  }
  // Compares the whole log line, so the text has to be exactly this, with the method and the path
  // without the server's address.
  EXPECT_NE(std::find(serverLines.begin(), serverLines.end(), "logistic unknown route: GET /no/such/route"),
            serverLines.end());
  // Without a token nothing but the open routes answers.
  const auto anonymous = driveGlib(http->send(get(server->logisticUrl() + "/user/whoami")));
  EXPECT_EQ(anonymous.status, 401);
  // And the server still serves.
  EXPECT_EQ(driveGlib(http->send(get(server->logisticUrl() + "/alive"))).status, 200);
}

// Every server's who-am-I answer carries the token's lifetime (the debug overlay's token section shows them).
TEST_F(DemoContractTest, WhoAmIAnswersCarryTheTokensExpiry) {
  startClients();
  login("support@karvo.demo.example");
  // One login has to leave a token for each of the three servers. A missing one becomes an empty
  // bearer value, and the status check below then stops the test.
  for (const auto& url : {server->logisticUrl(), server->brokerUrl(), server->openapiUrl()}) {
    SCOPED_TRACE(url);
    base::net::HttpRequest req;
    req.url = url + "/user/whoami";
    req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(url).value_or("")}, {"Accept", "application/json"}};
    const auto r = driveGlib(http->send(req));
    ASSERT_EQ(r.status, 200);
    const Json data = Json::parse(r.body)["data"];
    // 43200 seconds are 12 hours, the same span the two dates below are compared against.
    EXPECT_EQ(data["secondsUntilExpiration"], 43200);
    const auto expires = ulvi::wire::parseDateTime(data["tokenExpiresAt"].get<std::string>());
    const auto last = ulvi::wire::parseDateTime(data["lastActionDateAfterExtend"].get<std::string>());
    ASSERT_TRUE(expires && last);
    // The dates are compared with each other, so the check needs no fixed time of day. 12 hours
    // are 43,200,000,000 microseconds, more than 32 bits hold, hence the LL on the first factor.
    EXPECT_EQ(expires->micros - last->micros, 12LL * 3600 * 1'000'000);
  }
}

// The live scenario on virtual time: a fall every two minutes, left open falls handled after ten.
TEST_F(DemoContractTest, TheScenarioRaisesAFallEveryTwoMinutesOnTheManualScheduler) {
  // Counts falls still open that were created at or after the start of the virtual time. Seeded
  // alerts from before that moment stay out, even those nobody has handled.
  auto openFalls = [&] {
    int n = 0;
    for (const auto& a : server->state().alerts)
      if (!a.handledAt && a.createdAt >= kNow) ++n;
    return n;
  };
  const auto alertsBefore = server->state().alerts.size();
  server->startScenario();
  // One second short of the interval: nothing may be raised yet, neither at the start nor early.
  // The next second completes the 120 and brings the first fall.
  scheduler_.advance(std::chrono::seconds(119));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore);
  scheduler_.advance(std::chrono::seconds(1));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 1);
  EXPECT_EQ(openFalls(), 1);
  // The clock now stands at minute 12, with falls at minutes 2, 4, 6, 8, 10 and 12, six in all.
  // The fall of minute 2 is exactly ten minutes old and already counts as handled, which leaves
  // five open.
  scheduler_.advance(std::chrono::minutes(10));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 6);
  // The first of them was open for ten minutes at the last step and is handled by now.
  EXPECT_EQ(openFalls(), 5);
  // The newest alert sits at the end of the list and bears the virtual time of its own step,
  // minute 12, not the time of the start.
  const auto& last = server->state().alerts.back();
  EXPECT_EQ(last.createdAt, kNow + 12LL * 60 * 1'000'000);
  server->stopScenario();
  // Ten minutes would bring five more falls if the scenario were still running, so an unchanged
  // count shows that the stop took effect.
  scheduler_.advance(std::chrono::minutes(10));
  EXPECT_EQ(server->state().alerts.size(), alertsBefore + 6);
}

// The seeded channels of both server generations read as the client's channel records read them: the core
// channels with their scopes, switches and schedules (the coverage of "tilleuls" has gaps, so the
// notifications screen's banner shows), the open API's notification users as calls and SMS.
TEST_F(DemoContractTest, SeededChannelsOfBothServersDecodeWithTheirSettings) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  // Fetched as plain JSON and not through the typed client, because the channel object takes the
  // raw record.
  base::net::HttpRequest req = get(server->brokerUrl() + "/org_notifications/tilleuls");
  req.headers = {{"Authorization", "Bearer " + tokens->getUserJWT(server->brokerUrl()).value_or("")},
                 {"Accept", "application/json"}};
  const auto answer = driveGlib(http->send(req));
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json list = Json::parse(answer.body)["data"];
  ASSERT_EQ(list.size(), 5u);
  std::vector<ulvi::CoverageChannelFacts> facts;
  for (const auto& record : list) {
    ulvi::ObservableNotificationChannel c;
    c.updateSourceDTONotificationChannel(server->brokerUrl(), record);
    SCOPED_TRACE(c.label());
    EXPECT_EQ(c.apiInstanceType(), ulvi::ApiType::ulvicore);
    EXPECT_TRUE(c.enableFallNotification() && c.enableBedExitNotification() && c.enableLongTermExitNotification());
    // Both sides are conditions, so this holds in two directions: "Appel direction" has no scope,
    // and every other channel has at least one.
    EXPECT_EQ(c.roomsetScopes().empty(), c.label() == "Appel direction");
    // Only the night call relays sensor reorientation and defects.
    EXPECT_EQ(c.enableSensorReorientationNotification() && c.enableSensorDefectNotification(),
              c.label() == "Appel de nuit");
    // rfind with position 0 can match only at the start of the label, so this is a starts-with
    // test. Channels whose label begins with "SMS" and "Appel direction" have no schedule; the
    // others have exactly one.
    const bool scheduled = c.label() != "Appel direction" && c.label().rfind("SMS", 0) != 0;
    EXPECT_EQ(c.notifScheduleList().size(), scheduled ? 1u : 0u);
    // A disabled channel notifies nobody and must not count as coverage. Five channels are read
    // and four kept, so one of the seeded ones is switched off.
    if (c.enabled()) facts.push_back(ulvi::CoverageChannelFacts::of(c));
  }
  EXPECT_EQ(facts.size(), 4u);
  std::vector<ulvi::CoverageRoomFacts> rooms;
  for (const auto& [oid, room] : server->state().rooms)
    if (room.organizationLabel == "tilleuls")
      rooms.push_back(
          {room.oid,
           room.roomsetOid,
           {room.fallDetection, room.bedExitDetection, room.longTermMissingDetection, room.noBedReturnDetection}});
  EXPECT_FALSE(ulvi::computeCoverageGaps(facts, rooms).empty());

  login("admin@beaulieu.demo.example");
  auto users = driveGlib(api->openapi()->userGet("beaulieu"));
  ASSERT_TRUE(users.body) << users.bodyString;
  std::vector<std::pair<std::string, bool>> notificationUsers;
  // Each entry is read twice from the same JSON: as a user, to tell notification users from
  // people, and as a channel, the way the client shows it.
  for (const auto& u : (*users.body)["data"]) {
    const auto user = openapi::User::fromJson(u);
    // A user without the flag counts as a person and is skipped.
    if (!user.isNotificationUser.value_or(false)) continue;
    ulvi::ObservableNotificationChannel c;
    c.updateSourceDTONotificationChannel(server->openapiUrl(), u);
    EXPECT_EQ(c.apiInstanceType(), ulvi::ApiType::openAPI);
    EXPECT_FALSE(c.phone().empty());
    ASSERT_TRUE(user.config);
    EXPECT_EQ(user.config->fallNotificationScheduledRanges.size(), 1u);
    // A missing isCall is taken as true, so the SMS entry matches only if the server sends an
    // explicit false.
    notificationUsers.emplace_back(user.firstName.value_or(""), user.isCall.value_or(true));
  }
  // Compares the whole list, so a third notification user or another order fails as well.
  EXPECT_EQ(notificationUsers,
            (std::vector<std::pair<std::string, bool>>{{"Garde de nuit", true}, {"SMS de jour", false}}));
}

// Care units on both generations: a creation keeps the zone it was given (and none when it named none), a
// unit with rooms is refused, an empty one is deleted.
TEST_F(DemoContractTest, RoomsetsAreCreatedWithTheirZoneAndDeletedWhenEmptyOnBothServers) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  auto core = api->broker();
  // Fills only the label, the zone and the organization. With no zone passed the field stays
  // unset, which is the case the second creation needs.
  auto coreUnit = [](std::string label, std::optional<std::string> zone) {
    ulvicore::PutRoomsetCreateRequest r;
    r.label = std::move(label);
    r.timezone = std::move(zone);
    r.organizationLabel = "tilleuls";
    return r;
  };
  auto withSwitches = coreUnit("Unité Lys", "Europe/Paris");
  withSwitches.featureCloseFollowUpEnabled = true;
  withSwitches.featureCloseFollowUpAlways = true;
  auto created = driveGlib(core->roomsetPut(withSwitches));
  ASSERT_EQ(created.statusCode(), 200) << created.bodyString;
  ASSERT_TRUE(created.body && created.body->data && created.body->data->oid);
  const std::string lys = *created.body->data->oid;
  // Lookups by oid return nothing for an unknown unit. The same call proves the creation here and
  // the deletion further down.
  ASSERT_TRUE(server->state().roomset(lys));
  EXPECT_EQ(server->state().roomset(lys)->timezone, std::optional<std::string>("Europe/Paris"));
  // The switches of "Add care unit" are kept as sent.
  EXPECT_EQ(server->state().roomset(lys)->featureCloseFollowUpEnabled, std::optional<bool>(true));
  EXPECT_EQ(server->state().roomset(lys)->featureCloseFollowUpAlways, std::optional<bool>(true));
  auto plain = driveGlib(core->roomsetPut(coreUnit("Unité Lotus", std::nullopt)));
  ASSERT_EQ(plain.statusCode(), 200) << plain.bodyString;
  // No default may be filled in: a creation without a zone has to leave the stored zone empty.
  EXPECT_EQ(server->state().roomset(*plain.body->data->oid)->timezone, std::nullopt);
  // The first seeded unit has rooms and is refused with 409, while the unit created above has none
  // and can be deleted.
  const std::string full = server->state().roomsetsOf("tilleuls").front()->oid;
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(full)).statusCode(), 409);
  EXPECT_EQ(driveGlib(core->roomsetRoomsetOIDDelete(lys)).statusCode(), 200);
  EXPECT_FALSE(server->state().roomset(lys));

  login("admin@beaulieu.demo.example");
  auto open = api->openapi();
  openapi::PutRoomsetCreateRequest request;
  request.label = "Aile Est";
  request.timezone = "Europe/Paris";
  request.organizationLabel = "beaulieu";
  request.featureCloseFollowUpEnabled = true;
  auto made = driveGlib(open->roomsetPut(request));
  ASSERT_EQ(made.statusCode(), 200) << made.bodyString;
  ASSERT_TRUE(made.body);
  // The open API client hands back plain JSON here, so the new oid is picked out by key, unlike
  // the typed answer of the core.
  const std::string est = (*made.body)["data"]["oid"].get<std::string>();
  ASSERT_TRUE(server->state().roomset(est));
  EXPECT_EQ(server->state().roomset(est)->featureCloseFollowUpEnabled, std::optional<bool>(true));
  EXPECT_EQ(server->state().roomset(est)->timezone, std::optional<std::string>("Europe/Paris"));
  EXPECT_EQ(driveGlib(open->roomsetRoomsetOIDDelete(server->state().roomsetsOf("beaulieu").front()->oid)).statusCode(),
            409);
  EXPECT_EQ(driveGlib(open->roomsetRoomsetOIDDelete(est)).statusCode(), 200);
  EXPECT_FALSE(server->state().roomset(est));
}

// What the care unit editor writes: a roomset update keeps every setting sent, and only those, on both servers,
// and shows in the next poll; a reorder within a unit keeps the positions sent (counted from 1); the open API
// takes POST /room and its bed-exit switch.
TEST_F(DemoContractTest, CareUnitEditsKeepTheirSettingsAndRoomPositionsOnBothServers) {
  onGlib.emplace(glib);
  startClients();
  login("admin@tilleuls.demo.example");
  const DemoRoomset* nord = server->state().roomsetsOf("tilleuls").front();
  const std::string nordOid = nord->oid;
  // A copy, not a reference: the swap below changes the stored order, and the checks compare
  // against the order from before it. Two rooms are the least the swap needs.
  const auto order = nord->roomOids;
  ASSERT_GE(order.size(), 2u);
  ulvicore::PutRoomsetCreateRequest update;
  update.oid = nordOid;
  update.label = nord->label;
  update.timezone = "Europe/Paris";
  update.featureCloseFollowUpEnabled = true;
  // An explicit false, as opposed to a field left unset, so the poll has to show it as a present
  // false.
  update.featureCloseFollowUpAlways = false;
  update.featureWeeklyReportEnabled = true;
  ASSERT_EQ(driveGlib(api->broker()->roomsetPost(update)).statusCode(), 200);
  // Starts again from an empty record. Keeping the old one would send the zone and the switches a
  // second time and would not show that a rename leaves them alone.
  update = ulvicore::PutRoomsetCreateRequest{};
  update.oid = nordOid;
  update.label = "Aile Nord Est";  // a rename alone leaves the rest as it was
  ASSERT_EQ(driveGlib(api->broker()->roomsetPost(update)).statusCode(), 200);
  bool polled = false;
  for (const auto& rs : corePoll("tilleuls")) {
    if (rs.oid != nordOid) continue;
    polled = true;
    EXPECT_EQ(rs.label, "Aile Nord Est");
    EXPECT_EQ(rs.timezone, "Europe/Paris");
    EXPECT_EQ(rs.featureCloseFollowUpEnabled, true);
    EXPECT_EQ(rs.featureCloseFollowUpAlways, false);
    EXPECT_EQ(rs.featureWeeklyReportEnabled, true);
  }
  EXPECT_TRUE(polled);
  // The first two rooms swapped, as the editor saves them: one request per room, positions from 1.
  ASSERT_EQ(rawPost(server->brokerUrl(), "/room", Json{{"oid", order[1]}, {"dashboardPosition", 1}}).status, 200);
  ASSERT_EQ(rawPost(server->brokerUrl(), "/room", Json{{"oid", order[0]}, {"dashboardPosition", 2}}).status, 200);
  const auto& now = server->state().roomset(nordOid)->roomOids;
  EXPECT_EQ(now.at(0), order[1]);
  EXPECT_EQ(now.at(1), order[0]);
  // The stored position is the number sent, 2, while the room's index in the unit's list is 1.
  EXPECT_EQ(server->state().room(order[0])->position, 2);

  login("admin@beaulieu.demo.example");
  const DemoRoomset* ground = server->state().roomsetsOf("beaulieu").front();
  const std::string groundOid = ground->oid;
  const auto openOrder = ground->roomOids;
  // Carries the oid and one switch only, the smallest update there is, and the switch is set to
  // false so that it differs from an absent value.
  openapi::PutRoomsetCreateRequest open;
  open.oid = groundOid;
  open.featureBedexitEnabled = false;
  ASSERT_EQ(driveGlib(api->openapi()->roomsetPost(open)).statusCode(), 200);
  EXPECT_EQ(server->state().roomset(groundOid)->featureBedexitEnabled, std::optional<bool>(false));
  EXPECT_EQ(server->state().roomset(groundOid)->label, ground->label);
  // The position is kept as sent, so 5 is read back as 5.
  ASSERT_EQ(rawPost(server->openapiUrl(), "/room", Json{{"oid", openOrder[0]}, {"dashboardPosition", 5}}).status, 200);
  EXPECT_EQ(server->state().room(openOrder[0])->position, 5);
  // The route itself names the setting and its new value, so the body is an empty object. The
  // stored room has to show the switch off afterwards.
  const std::string bedExitOff = "/room/" + openOrder[0] + "/sensor/settings/enable-bed-exit-detection-off";
  ASSERT_EQ(rawPost(server->openapiUrl(), bedExitOff, Json::object()).status, 200);
  EXPECT_FALSE(server->state().room(openOrder[0])->bedExitDetection);
}

}  // namespace
}  // namespace tevra::demo::contract
