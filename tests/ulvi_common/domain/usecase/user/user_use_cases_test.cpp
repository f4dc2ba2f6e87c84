/*
 * Exercises the use cases that change users and roomset rights, check credentials and pass kiosk
 * credentials on. Two helpers build a user holding a core or an open API record, filed under that
 * server's URL. The tests execute a use case, read its result, and often parse the recorded
 * request bodies to see which fields were written and which were left out. Refusals are followed
 * through to the message, the status code and the popups.
 */
#include "ulvi_common/domain/usecase/user/user_use_cases.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/usecase/user/account_use_case_fixture.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/usecase/user/check_credentials_use_case_impl.h"

namespace ulvi::usecase::test {
namespace {

using base::json::Json;
using tevra::test::Reply;

using UserUseCaseTest = AccountUseCaseTest;

// Carries what an update must not disturb: one right, and a notification window from 8:00 to 12:30
// that the language test expects back in the request.
std::shared_ptr<ObservableUlviUser> coreUser(const std::string& url) {
  auto user = std::make_shared<ObservableUlviUser>();
  ulvicore::User record;
  record.oid = "u1";
  record.email = "ann@home.test";
  record.firstName = "Ann";
  record.rights = {"rs1"};
  record.config = ulvicore::UserConfig{};
  record.config->preferredLanguage = "en";
  record.config->fallNotificationScheduledRanges = {ulvicore::NotificationTimeRange{8, 0, 12, 30}};
  user->SourceDTO_Users().set(url, record);
  return user;
}

// Sets two rights and no notification windows; neither list may appear in the open API request of
// the language test.
std::shared_ptr<ObservableUlviUser> openUser(const std::string& url) {
  auto user = std::make_shared<ObservableUlviUser>();
  openapi::User record;
  record.oid = "o1";
  record.email = "bob@home.test";
  record.rights = {"rs1", "rs2"};
  user->SourceDTO_Users().set(url, record);
  return user;
}

TEST_F(UserUseCaseTest, ARefusedUpdateShowsTheStatusPopupAndAPlainMessage) {
  struct Case {
    int status;
    std::string popup;
  };
  // 409, 404 and 400 each have a popup of their own and 500 gives the generic "server". The body's
  // code 1 appears in neither the popup nor the message, so it is the HTTP status that decides
  // here.
  for (const auto& c : std::vector<Case>{{409, "7001"}, {404, "7005"}, {400, "5001"}, {500, "server"}}) {
    SCOPED_TRACE(c.status);
    clearPopups();
    server.route("POST", "/core/user", Reply::json(R"({"code":1})", c.status));
    UpdateUserUseCase useCase(nullptr, source(allServers()));
    auto result = run(useCase.execute({coreUser(coreUrl), Json{{"firstName", "Anna"}}, ApiType::ulvicore}));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "API returned status " + std::to_string(c.status));
    EXPECT_EQ(result.statusCode, c.status);
    EXPECT_EQ(popups(), std::vector<std::string>{c.popup});
  }
}

TEST_F(UserUseCaseTest, ALanguageChangeLeavesRightsAndWindowsAsTheyAre) {
  // Both servers give the same two counters, 7 and 9, so the versions checked below tell which one
  // each kind of user takes: `optLock` on the open API, `version` on the core server.
  server.route("POST", "/open/user", Reply::json(R"({"data":{"oid":"o1","optLock":7,"version":9}})"));
  server.route("POST", "/core/user", Reply::json(R"({"data":{"oid":"u1","optLock":7,"version":9}})"));
  const Json language{{"preferredLanguage", "fr"}};

  // Open API: every list the change does not name is left out.
  auto bob = openUser(openUrl);
  UpdateUserUseCase openUpdate(nullptr, source(allServers()));
  ASSERT_TRUE(run(openUpdate.execute({bob, language, ApiType::openAPI})).success);
  Json sent = Json::parse(server.requestsTo("/open/user").at(0).body);
  EXPECT_EQ(sent["config"]["preferredLanguage"], "fr");
  EXPECT_FALSE(sent.contains("rights"));
  EXPECT_FALSE(sent.contains("extraOrganization"));
  EXPECT_FALSE(sent["config"].contains("fallNotificationScheduledRanges"));
  EXPECT_FALSE(sent.contains("id"));
  EXPECT_EQ(bob->version(), 7);  // optLock before version

  // Core server, whose configuration lists are always written: the held windows go back unchanged.
  auto ann = coreUser(coreUrl);
  UpdateUserUseCase coreUpdate(nullptr, source(allServers()));
  ASSERT_TRUE(run(coreUpdate.execute({ann, language, ApiType::ulvicore})).success);
  sent = Json::parse(server.requestsTo("/core/user").at(0).body);
  EXPECT_EQ(sent["config"]["preferredLanguage"], "fr");
  EXPECT_FALSE(sent.contains("rights"));
  EXPECT_EQ(
      sent["config"]["fallNotificationScheduledRanges"],
      Json::parse(
          R"([{"startHourLocalTime":8,"startMinuteLocalTime":0,"endHourLocalTime":12,"endMinuteLocalTime":30}])"));
  EXPECT_EQ(ann->version(), 9);
}

TEST_F(UserUseCaseTest, AnUpdateWithNothingToChangeStopsBeforeAnyRequest) {
  auto nobody = std::make_shared<ObservableUlviUser>();
  // A record is in place, so it is the empty change that stops the update. The 400 below is made
  // by the use case itself, since no request is sent.
  nobody->SourceDTO_Users().set(coreUrl, ulvicore::User{.oid = "u9"});
  UpdateUserUseCase useCase(nullptr, source(allServers()));
  auto result = run(useCase.execute({nobody, Json::object(), ApiType::ulvicore}));
  EXPECT_EQ(result.message, "No fields to update");
  EXPECT_EQ(result.statusCode, 400);
  EXPECT_EQ(popups(), std::vector<std::string>{"5001"});
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UserUseCaseTest, RightsAreWrittenRoomsetByRoomsetUpToTheFirstRefusal) {
  // The quotes around rs2 make the match exact, and refusing it alone puts the refusal in the
  // middle of the three roomsets.
  server.route("POST", "/core/roomset", [](const tevra::test::RecordedRequest& request) {
    return request.body.find("\"rs2\"") != std::string::npos ? Reply::json("{}", 403) : Reply::json(R"({"data":{}})");
  });
  UpdateUserRightsUseCase useCase([this](const auto&, const std::string& oid) {
    // The target carries no held roomset, so there is no earlier list to compare the new one with.
    return std::optional(UpdateUserRightsUseCase::RoomsetTarget{ApiType::ulvicore, coreUrl, nullptr});
    (void)oid;
  });
  std::vector<Json> rights;
  for (const char* oid : {"rs1", "rs2", "rs3"})
    rights.push_back(Json{{"oid", oid}, {"authorized_users", {"u1", "u2"}}});
  auto result = run(useCase.execute({nullptr, nullptr, rights}));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "API returned status 403");
  // The server's 403 stays in the message, while the result's own code is 400.
  EXPECT_EQ(result.statusCode, 400);
  const auto sent = server.requestsTo("/core/roomset");
  // rs1 is accepted, rs2 refused and rs3 not sent, which makes two requests. The write for rs1
  // stands: no further request takes it back.
  ASSERT_EQ(sent.size(), 2u);
  const Json first = Json::parse(sent[0].body);
  // The input key `authorized_users` becomes `authorizedUserOIDList`, and together with the oid
  // that is the whole body.
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(first["oid"], "rs1");
  EXPECT_EQ(first["authorizedUserOIDList"], Json::parse(R"(["u1","u2"])"));
  EXPECT_TRUE(popups().empty());

  // An organization without that roomset: its popup, then the generic one.
  UpdateUserRightsUseCase unknown;
  result = run(unknown.execute({nullptr, nullptr, {Json{{"oid", "rs9"}, {"authorized_users", Json::array()}}}}));
  EXPECT_EQ(result.message, "Error updating roomset authorized users: Exception: Roomset not found: rs9");
  EXPECT_EQ(popups(), (std::vector<std::string>{"8001", "server"}));
}

TEST_F(UserUseCaseTest, OnlyRoomsetsWhoseAuthorisedListChangesAreRewritten) {
  server.route("POST", "/core/roomset", Reply::json(R"({"data":{}})"));
  std::map<std::string, std::shared_ptr<ObservableRoomset>> held;
  for (const char* oid : {"rs1", "rs2"}) {
    auto roomset = std::make_shared<ObservableRoomset>();
    // Held as u2, u1, so the new list for rs1 differs just in order and the one for rs2 in
    // content; a comparison by position would send both.
    roomset->SourceDTO_Roomset().set(coreUrl,
                                     ulvicore::Roomset{.authorizedUserOIDList = {"u2", "u1"}, .oid = std::string(oid)});
    held[oid] = roomset;
  }
  UpdateUserRightsUseCase useCase([&](const auto&, const std::string& oid) {
    return std::optional(UpdateUserRightsUseCase::RoomsetTarget{ApiType::ulvicore, coreUrl, held.at(oid)});
  });
  // rs1 keeps the same users (in another order); rs2 gains u3.
  std::vector<Json> rights{Json{{"oid", "rs1"}, {"authorized_users", {"u1", "u2"}}},
                           Json{{"oid", "rs2"}, {"authorized_users", {"u1", "u2", "u3"}}}};
  auto result = run(useCase.execute({nullptr, nullptr, rights}));
  EXPECT_TRUE(result.success) << result.message;
  const auto sent = server.requestsTo("/core/roomset");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Json::parse(sent[0].body)["oid"], "rs2");
}

TEST_F(UserUseCaseTest, TheCredentialCheckBuildsTheUserFromTheLogisticAnswerFirst) {
  // The open API answers at once, the logistic instance later: the order of the answers does not matter.
  server.route("POST", "/open/user/authenticate",
               Reply::json(R"({"data":{"username":"open-ann","oid":"o1","role":2}})"));
  // The 30 ms delay lets the open API answer come in first; getting core-ann all the same proves
  // that the rank of the servers, not their speed, picks the user.
  server.route("POST", "/logistic/user/authenticate",
               Reply::json(R"({"data":{"username":"core-ann","oid":"c1","role":2,"jwt":"j"}})")
                   .after(std::chrono::milliseconds(30)));
  server.route("POST", "/broker/user/authenticate", Reply::json("{}", 401));
  CheckCredentialsUseCaseImpl useCase(source(allServers()));
  auto user = run(useCase.execute({"ann", "S3cret-pw", "*"}));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->username(), "core-ann");
  EXPECT_FALSE(logged("S3cret-pw"));

  // Now no server gives a usable answer: the open API and the broker, whose route still stands,
  // say 401, and the logistic text is not JSON. The outcome is an empty user, without a popup.
  server.route("POST", "/open/user/authenticate", Reply::json("{}", 401));
  server.route("POST", "/logistic/user/authenticate", Reply::text("not json", 200));
  EXPECT_FALSE(run(useCase.execute({"ann", "wrong", "*"})));
  EXPECT_TRUE(popups().empty());
}

// HTTPS is accepted for a host that is not loopback, plain HTTP for loopback hosts but not for
// others, and FTP not even on loopback.
TEST_F(UserUseCaseTest, TheKioskCredentialSyncGoesOnlyToHttpsOrLoopback) {
  EXPECT_TRUE(SyncOpenAPICredentialsUseCase::acceptableBaseUrl("https://openapi.example.test"));
  EXPECT_TRUE(SyncOpenAPICredentialsUseCase::acceptableBaseUrl("http://127.0.0.1:8080"));
  EXPECT_TRUE(SyncOpenAPICredentialsUseCase::acceptableBaseUrl("http://localhost"));
  EXPECT_FALSE(SyncOpenAPICredentialsUseCase::acceptableBaseUrl("http://openapi.example.test"));
  EXPECT_FALSE(SyncOpenAPICredentialsUseCase::acceptableBaseUrl("ftp://127.0.0.1"));

  struct Case {
    Reply reply;
    bool accepted;
  };
  // Success takes both an HTTP status of 200 and a `status` of 200 in the body: 200 with 500
  // fails, and so does 201 with 200. A body that is not JSON fails as well.
  for (const auto& c : std::vector<Case>{{Reply::json(R"({"status":200})"), true},
                                         {Reply::json(R"({"status":500})"), false},
                                         {Reply::json(R"({"status":200})", 201), false},
                                         {Reply::text("<html>", 200), false}}) {
    server.route("POST", "/open/kiosk/sync-credentials", c.reply);
    SyncOpenAPICredentialsUseCase::Deps deps;
    deps.openapiUrl = [this] { return std::optional(openUrl); };
    SyncOpenAPICredentialsUseCase useCase(std::move(deps));
    EXPECT_EQ(run(useCase.execute({"kiosk-7", "K1osk-pass", "c7", "*"})), c.accepted);
  }
  // Requests were not cleared between the cases, so the list covers all four and the checks below
  // read the first.
  const auto sent = server.requestsTo("/open/kiosk/sync-credentials");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(Json::parse(sent[0].body)["password"], "K1osk-pass");
  EXPECT_FALSE(sent[0].headers.get("Authorization").has_value());
  EXPECT_FALSE(logged("K1osk-pass"));

  // The same call with an address that `acceptableBaseUrl` turns down: it must return false and
  // leave the server without a request.
  SyncOpenAPICredentialsUseCase::Deps plain;
  plain.openapiUrl = [] { return std::optional<std::string>("http://openapi.example.test"); };
  server.clearRequests();
  EXPECT_FALSE(run(SyncOpenAPICredentialsUseCase(std::move(plain)).execute({"kiosk-7", "K1osk-pass", "", "*"})));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace ulvi::usecase::test
