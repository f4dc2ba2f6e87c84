/*
 * Checks hiding and grouping of alerts over HTTP against two loopback servers, each with its own
 * base URL and user JWT. A test sets the servers' replies, runs a call through send, then looks at
 * the requests that arrived, the returned value and the marks left on the alert objects. A route
 * keeps giving the same reply until it is registered again, so one reply may serve several calls.
 * The token store reaches the API through the service locator, so it must be registered before a
 * call is made.
 */
#include "ulvi_common/api/alert_curation_api.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "tests/support/net/fake_server.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "ulvi_common/api/http_client_with_timeout.h"

namespace ulvi::api::test {
namespace {

using base::json::Json;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<ObservableAlert> alertOf(std::string id, std::string instanceUrl,
                                         std::optional<std::string> roomOid = std::nullopt) {
  auto alert = std::make_shared<ObservableAlert>(AlertInit{.id = std::move(id), .instanceUrl = std::move(instanceUrl)});
  alert->setRoomOid(std::move(roomOid));
  return alert;
}

class AlertCurationApiTest : public ApiTest {
 protected:
  // The base SetUp creates the token store, so it must run before the store is registered. Each
  // server gets a different user JWT, which lets a test tell whose token a request carried.
  void SetUp() override {
    ApiTest::SetUp();
    env_.set("ENABLE_LOG_ALERT", "true");
    locator.registerSingleton<TokenStore>(tokens);
    tokens->setUserJWT(a.baseUrl(), "jwt-a");
    tokens->setUserJWT(b.baseUrl(), "jwt-b");
  }

  // Runs the loopback sockets on the real loop and the request's time-out timers on virtual time.
  template <class T>
  T send(base::async::Task<T> task) {
    const bool done = tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return task.isReady();
    });
    // An unfinished task has no result to take, so a pump that gave up ends the test here.
    if (!done) throw std::runtime_error("curation request did not finish");
    return task.get();
  }

  // Reads the whole history without clearing it, so lines from earlier calls in the same test are
  // still included.
  std::vector<std::string> alertErrors() {
    std::vector<std::string> out;
    for (const auto& e : logger_.logHistory())
      if (e.category == "ALERT") out.push_back(e.message);
    return out;
  }

  FakeServer a;
  FakeServer b;
  AlertCurationApi api{std::make_shared<HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>())};
};

TEST_F(AlertCurationApiTest, HideSendsTheIdsWithTheServersUserJwtAndGivesTheUpdatedCount) {
  a.route("POST", "/report/alerts/hide", Reply::json(R"({"status":200,"data":{"updated":2}})"));
  EXPECT_EQ(send(api.setHidden({"a1", "a2"}, true, a.baseUrl())), 2);

  ASSERT_EQ(a.requests().size(), 1u);
  const auto& sent = a.requests().front();
  EXPECT_EQ(sent.headers.get("Authorization"), "Bearer jwt-a");
  EXPECT_EQ(sent.headers.get("Accept"), "application/json");
  EXPECT_EQ(sent.headers.get("Content-Type"), "application/json");
  EXPECT_EQ(Json::parse(sent.body), Json::parse(R"({"alertIds":["a1","a2"],"hidden":true})"));

  // This reply has no "status" member and still counts: the result comes from "data". Ungrouping
  // also hands back the group id the server sent.
  a.route("POST", "/report/alerts/group", Reply::json(R"({"data":{"updated":3,"groupId":"g7"}})"));
  EXPECT_EQ(send(api.setGrouped({"a1"}, false, a.baseUrl())), (AlertGroupingResult{"g7", 3}));
  EXPECT_EQ(Json::parse(a.requestsTo("/report/alerts/group").front().body),
            Json::parse(R"({"alertIds":["a1"],"grouped":false})"));
}

TEST_F(AlertCurationApiTest, AnswersThatAreNotA2xxJsonObjectWithDataGiveNone) {
  struct Case {
    int status;
    std::string body;
    std::optional<std::int64_t> hidden;
    std::optional<AlertGroupingResult> grouped;
  };
  // Hiding needs a numeric "updated", while grouping accepts any "data" object and replaces a
  // missing or wrongly typed member: {"updated":"2","groupId":5} gives no result for hiding, but a
  // count of 0 and no group id for grouping. An array at the top or under "data" fails both.
  const std::vector<Case> cases = {
      {200, R"({"data":{}})", std::nullopt, AlertGroupingResult{std::nullopt, 0}},
      {200, R"({"data":{"updated":"2","groupId":5}})", std::nullopt, AlertGroupingResult{std::nullopt, 0}},
      {500, R"({"data":{"updated":2}})", std::nullopt, std::nullopt},
      {404, "", std::nullopt, std::nullopt},
      {200, "<html>not json</html>", std::nullopt, std::nullopt},
      {200, R"([{"data":{"updated":2}}])", std::nullopt, std::nullopt},
      {200, R"({"data":[1]})", std::nullopt, std::nullopt},
      {200, R"({"updated":2})", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    a.route("POST", "/report/alerts/*", Reply::json(c.body, c.status));
    EXPECT_EQ(send(api.setHidden({"x"}, true, a.baseUrl())), c.hidden);
    EXPECT_EQ(send(api.setGrouped({"x"}, true, a.baseUrl())), c.grouped);
  }
  const auto lines = alertErrors();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AlertCurationApi: /report/alerts/hide a répondu 500"), lines.end());
}

TEST_F(AlertCurationApiTest, WithoutAUserJwtNothingIsSent) {
  FakeServer c;
  tokens->setKioskJWT(c.baseUrl(), "kiosk-jwt");  // never used for curation
  EXPECT_EQ(send(api.setHidden({"x"}, true, c.baseUrl())), std::nullopt);
  EXPECT_EQ(send(api.setGrouped({"x"}, true, c.baseUrl())), std::nullopt);
  // An empty result could also come from a refused request; the empty request list shows that the
  // call stopped before the network.
  EXPECT_TRUE(c.requests().empty());
  const auto lines = alertErrors();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AlertCurationApi: pas de JWT pour " + c.baseUrl()), lines.end());
}

TEST_F(AlertCurationApiTest, ASelectionOverTwoServersSendsOneRequestEachAndMarksOnlyWhatSucceeded) {
  a.route("POST", "/report/alerts/hide", Reply::json(R"({"data":{"updated":2}})"));
  b.route("POST", "/report/alerts/hide", Reply::json(R"({"message":"forbidden"})", 403));
  auto a1 = alertOf("a1", a.baseUrl());
  auto a2 = alertOf("a2", "");  // a child without its own URL goes with its parent
  a1->setChildren(AlertList{a2});
  auto b1 = alertOf("b1", b.baseUrl());
  // b1 starts out hidden by someone else, so either an overwrite or a reset after the refusal
  // would show.
  b1->setClientHiddenAt(wire::DateTime{1, true});
  b1->setClientHiddenBy("earlier@example.com");

  // a2 is selected twice, as a child of a1 and by itself, yet its id must go out once: server a
  // gets ["a1","a2"]. The 403 from b must not stop or undo the work on a.
  const auto outcome = send(api.hideSelection({a1, b1, a2}, true, "ann@example.com"));
  EXPECT_EQ(outcome.succeeded, std::vector<std::string>{a.baseUrl()});
  EXPECT_EQ(outcome.failed, std::vector<std::string>{b.baseUrl()});
  EXPECT_FALSE(outcome.allSucceeded());
  ASSERT_EQ(a.requests().size(), 1u);
  ASSERT_EQ(b.requests().size(), 1u);
  EXPECT_EQ(Json::parse(a.requests().front().body)["alertIds"], Json::parse(R"(["a1","a2"])"));
  EXPECT_EQ(Json::parse(b.requests().front().body)["alertIds"], Json::parse(R"(["b1"])"));
  EXPECT_EQ(b.requests().front().headers.get("Authorization"), "Bearer jwt-b");
  for (const auto& hidden : {a1, a2}) {
    EXPECT_TRUE(hidden->clientHiddenAt().has_value());
    EXPECT_EQ(hidden->clientHiddenBy(), "ann@example.com");
  }
  EXPECT_EQ(b1->clientHiddenAt(), (wire::DateTime{1, true}));  // its server refused: unchanged
  EXPECT_EQ(b1->clientHiddenBy(), "earlier@example.com");

  // Only a1 is selected, but its child is cleared with it. The reply's count of 1 plays no part in
  // which alerts change.
  a.route("POST", "/report/alerts/hide", Reply::json(R"({"data":{"updated":1}})"));
  EXPECT_TRUE(send(api.hideSelection({a1}, false, "ann@example.com")).allSucceeded());
  EXPECT_EQ(a1->clientHiddenAt(), std::nullopt);
  EXPECT_EQ(a2->clientHiddenBy(), std::nullopt);
}

TEST_F(AlertCurationApiTest, GroupingSetsTheClientKeyOnlyWhereAGroupIdCameBack) {
  a.route("POST", "/report/alerts/group", Reply::json(R"({"data":{"updated":2,"groupId":"g1"}})"));
  b.route("POST", "/report/alerts/group", Reply::json(R"({"data":{}})"));
  auto a1 = alertOf("a1", a.baseUrl());
  auto a2 = alertOf("a2", a.baseUrl());
  auto b1 = alertOf("b1", b.baseUrl());
  b1->setGroupKey("server-key");
  EXPECT_TRUE(send(api.groupSelection({a1, a2, b1}, true)).allSucceeded());
  EXPECT_EQ(a1->groupKey(), "client:g1");
  EXPECT_EQ(a2->groupKey(), "client:g1");
  EXPECT_EQ(b1->groupKey(), "server-key");  // success without a group id: no client key

  // Server b still answers with its first reply, an empty "data". For ungrouping that is enough to
  // clear the key, even one the client did not set, while the failed request leaves a1's key as it
  // was.
  a.route("POST", "/report/alerts/group", Reply::json("{}", 502));
  const auto outcome = send(api.groupSelection({a1, b1}, false));
  EXPECT_EQ(outcome.failed, std::vector<std::string>{a.baseUrl()});
  EXPECT_EQ(a1->groupKey(), "client:g1");
  EXPECT_EQ(b1->groupKey(), std::nullopt);
}

// Two unknown rooms do not count as the same room, and an empty selection shares nothing: the
// result is true only when each alert names the same room.
TEST(AlertsShareOneRoom, HoldsForExactlyOneKnownRoom) {
  auto in = [](std::optional<std::string> room) { return alertOf("x", "u", std::move(room)); };
  EXPECT_FALSE(alertsShareOneRoom({}));
  EXPECT_TRUE(alertsShareOneRoom({in("r1"), in("r1")}));
  EXPECT_FALSE(alertsShareOneRoom({in("r1"), in("r2")}));
  EXPECT_FALSE(alertsShareOneRoom({in(std::nullopt), in(std::nullopt)}));
  EXPECT_FALSE(alertsShareOneRoom({in("r1"), in(std::nullopt)}));
}

}  // namespace
}  // namespace ulvi::api::test
