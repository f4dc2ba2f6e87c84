// The core server's account, kiosk, version and administration operations against a loopback FakeServer:
// what goes on the wire, and what comes back decoded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/sys/clock.h"
#include "tests/support/drive.h"
#include "tests/support/net/fake_server.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/short_poll_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/rest/cache_buster_interceptor.h"
#include "ulvi_common/data/network/rest/rest_client.h"

namespace ulvi::ulvi_api {
namespace {

using tevra::test::driveGlib;
using tevra::test::FakeServer;
using tevra::test::Reply;

std::shared_ptr<SwaggerUlvicore> coreService(const std::string& baseUrl) {
  base::net::SoupHttpClientOptions options;
  options.useSystemProxy = false;
  // As the client factory builds them: the cache buster first.
  return SwaggerUlvicore::create(baseUrl, std::make_shared<base::net::SoupHttpClient>(options),
                                 {std::make_shared<rest::CacheBusterInterceptor>()});
}

class UlvicoreAccountOperationsTest : public ::testing::Test {
 protected:
  FakeServer server;
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  std::shared_ptr<SwaggerUlvicore> core = coreService(server.url("/api/"));

  std::string nowMillis() const {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
  }
};

TEST_F(UlvicoreAccountOperationsTest, RequestsOnTheWire) {
  server.route("*", "*", Reply::json("{}"));
  server.route("GET", "/api/admin/odoo/*", Reply::json("[]"));
  struct Case {
    const char* name;
    // Runs the operation to completion; gives the URL that answered.
    std::function<std::string(SwaggerUlvicore&)> run;
    std::string method;
    std::string path;   // as sent, after the base path, percent-encoding kept
    std::string query;  // "_t" stands for the cache buster's value
    std::string body;   // JSON, empty for none
  };
  const auto url = [](auto&& task) { return driveGlib(std::move(task)).http.finalUrl; };
  const std::vector<Case> cases = {
      {"whoami", [&](SwaggerUlvicore& s) { return url(s.userWhoamiGet()); }, "GET", "/user/whoami", "", ""},
      {"delete user", [&](SwaggerUlvicore& s) { return url(s.userUserOidDelete("u/1?x")); }, "DELETE",
       "/user/u%2F1%3Fx", "", ""},
      {"reset token check", [&](SwaggerUlvicore& s) { return url(s.userPrTokenGet("a/b?c d")); }, "GET",
       "/user/pr/a%2Fb%3Fc%20d", "", ""},
      {"invitation token check", [&](SwaggerUlvicore& s) { return url(s.userInvitationTokenGet("t/1#top")); }, "GET",
       "/user/invitation/t%2F1%23top", "", ""},
      {"authenticate",
       [&](SwaggerUlvicore& s) {
         return url(s.userAuthenticatePost({.username = "ann", .password = "pw", .organizationLabel = "home"}));
       },
       "POST", "/user/authenticate", "", R"({"username":"ann","password":"pw","organizationLabel":"home"})"},
      {"accept invitation",
       [&](SwaggerUlvicore& s) {
         return url(s.userInvitationTokenPost("tk/1", {.password = "pw", .prefferedLanguage = "fr"}));
       },
       "POST", "/user/invitation/tk%2F1", "",
       R"({"firstname":"","lastname":"","password":"pw","prefferedLanguage":"fr","receiveWeeklyReport":false,)"
       R"("receiveMonthlyReport":false,)"
       R"("receiveYearlyReport":false})"},
      {"save organization settings",
       [&](SwaggerUlvicore& s) {
         return url(s.adminEntitiesEnrichedOrganizationsOrganizationIdPut(
             "o/7", {.label = "home", .odooTicketingPartnerIds = std::vector<std::int64_t>{}}));
       },
       "PUT", "/admin/entities/enriched/organizations/o%2F7", "", R"({"label":"home","odooTicketingPartnerIds":[]})"},
      {"event-stream URL",
       [&](SwaggerUlvicore& s) {
         return url(s.shortPollingSpsseurlPost({.organizationLabel = "home", .tool = "tevra"}));
       },
       "POST", "/short-polling/spsseurl", "", R"({"fingerprint":"","organizationLabel":"home","tool":"tevra"})"},
      {"invitations", [&](SwaggerUlvicore& s) { return url(s.userInvitationGet("a&b")); }, "GET", "/user/invitation",
       "organizationLabel=a%26b", ""},
      {"invitations without label", [&](SwaggerUlvicore& s) { return url(s.userInvitationGet(std::nullopt)); }, "GET",
       "/user/invitation", "", ""},
      {"version", [&](SwaggerUlvicore& s) { return url(s.versionGet("linux")); }, "GET", "/version",
       "environment=staging&platform=linux&_t", ""},
      {"version without platform", [&](SwaggerUlvicore& s) { return url(s.versionGet(std::nullopt)); }, "GET",
       "/version", "environment=staging&_t", ""},
      {"organization report", [&](SwaggerUlvicore& s) { return url(s.adminReportOrganizationsGet()); }, "GET",
       "/admin/report/organizations", "includeOpenapi=false", ""},
      {"admin users", [&](SwaggerUlvicore& s) { return url(s.adminEntitiesUsersGet("Home 1")); }, "GET",
       "/admin/entities/users", "sortBy=username&sortDesc=false&organizationLabel=Home%201&take=200", ""},
      {"admin users without label", [&](SwaggerUlvicore& s) { return url(s.adminEntitiesUsersGet(std::nullopt)); },
       "GET", "/admin/entities/users", "sortBy=username&sortDesc=false&take=200", ""},
      {"partners", [&](SwaggerUlvicore& s) { return url(s.adminOdooPartnersGet("3,5")); }, "GET",
       "/admin/odoo/partners", "ids=3%2C5", ""},
      {"partner search", [&](SwaggerUlvicore& s) { return url(s.adminOdooPartnersSearchGet("é x")); }, "GET",
       "/admin/odoo/partners/search", "query=%C3%A9%20x&limit=20", ""},
      {"partner search without text",
       [&](SwaggerUlvicore& s) { return url(s.adminOdooPartnersSearchGet(std::nullopt)); }, "GET",
       "/admin/odoo/partners/search", "limit=20", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    clock.advance(std::chrono::milliseconds(7));
    std::string query = c.query;
    if (query.ends_with("_t")) query += "=" + nowMillis();
    const std::string sent = c.run(*core);
    EXPECT_EQ(sent, server.url("/api" + c.path) + (query.empty() ? "" : "?" + query));
    ASSERT_EQ(server.requests().size(), 1u);
    const tevra::test::RecordedRequest& seen = server.requests()[0];
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.query, query);
    if (c.body.empty()) {
      EXPECT_EQ(seen.body, "");
      EXPECT_FALSE(seen.headers.has("content-type"));
    } else {
      EXPECT_EQ(base::json::Json::parse(seen.body), base::json::Json::parse(c.body)) << seen.body;
      EXPECT_EQ(seen.headers.get("content-type"), "application/json");
    }
  }
}

TEST_F(UlvicoreAccountOperationsTest, RecordListAndRawJsonAnswersAreDecoded) {
  server.route("POST", "/api/user/authenticate",
               Reply::json(R"({"data":{"oid":"u1","jwt":"j","role":2,"rights":["a","b"]},"status":200})"));
  server.route("GET", "/api/kiosk/sseurl", Reply::json(R"({"wka":30000,"ska":15000,"url":"s/1"})"));
  server.route("GET", "/api/admin/odoo/partners/search",
               Reply::json(R"([{"Id":3,"Name":"North"},null,{"Id":5,"IsCompany":true}])"));
  server.route("GET", "/api/admin/report/organizations",
               Reply::json(R"({"organizations":[{"label":"home","rooms":[1,null,2]}],"total":1})"));

  rest::Response<ulvicore::ULVIResponseUserAuthenticateAnswer> login =
      driveGlib(core->userAuthenticatePost({.username = "ann", .password = "pw", .organizationLabel = "home"}));
  ASSERT_TRUE(login.body);
  EXPECT_EQ(login.body->status, 200);
  ASSERT_TRUE(login.body->data);
  EXPECT_EQ(login.body->data->oid, "u1");
  EXPECT_EQ(login.body->data->role, 2);
  EXPECT_EQ(login.body->data->rights, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(login.error);

  // A bare record, no envelope.
  rest::Response<ulvicore::GetSSEUrlAnswer> stream = driveGlib(core->kioskSseurlGet());
  ASSERT_TRUE(stream.body);
  EXPECT_EQ(stream.body->ska, 15000);
  EXPECT_EQ(stream.body->url, "s/1");

  rest::Response<std::vector<ulvicore::OdooPartnerSummary>> partners = driveGlib(core->adminOdooPartnersSearchGet("n"));
  ASSERT_TRUE(partners.body);
  ASSERT_EQ(partners.body->size(), 2u);  // the null element dropped
  EXPECT_EQ((*partners.body)[0].name, "North");
  EXPECT_EQ((*partners.body)[1].id, 5);
  EXPECT_EQ((*partners.body)[1].isCompany, true);

  rest::Response<base::json::Json> report = driveGlib(core->adminReportOrganizationsGet());
  ASSERT_TRUE(report.body);
  // An object is delivered as it came, nulls inside it kept.
  EXPECT_EQ(base::json::dumpJson(*report.body), R"({"organizations":[{"label":"home","rooms":[1,null,2]}],"total":1})");
}

TEST_F(UlvicoreAccountOperationsTest, FailedAnswersGiveTheRawTextAsError) {
  const std::string refusal = R"({"data":null,"status":404,"message":"unknown token","code":41})";
  server.route("GET", "/api/user/pr/*", Reply::json(refusal, 404));
  server.route("GET", "/api/admin/report/organizations", Reply::text("maintenance", 503));
  server.route("GET", "/api/admin/odoo/partners", Reply::json(R"({"message":"forbidden"})", 403));

  rest::Response<ulvicore::ULVIResponseBoolean> token = driveGlib(core->userPrTokenGet("gone"));
  EXPECT_EQ(token.statusCode(), 404);
  EXPECT_FALSE(token.isSuccessful());
  EXPECT_FALSE(token.body);
  EXPECT_EQ(token.error, refusal);

  rest::Response<base::json::Json> report = driveGlib(core->adminReportOrganizationsGet());
  EXPECT_EQ(report.statusCode(), 503);
  EXPECT_FALSE(report.body);
  EXPECT_EQ(report.error, "maintenance");

  // A list operation given an object on failure does not try to decode it.
  rest::Response<std::vector<ulvicore::OdooPartnerSummary>> partners = driveGlib(core->adminOdooPartnersGet("1"));
  EXPECT_EQ(partners.statusCode(), 403);
  EXPECT_FALSE(partners.body);
  EXPECT_EQ(partners.error, R"({"message":"forbidden"})");
}

}  // namespace
}  // namespace ulvi::ulvi_api
