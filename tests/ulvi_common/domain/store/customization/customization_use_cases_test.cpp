/*
 * Calls the customization use cases one at a time and checks both sides: the request that leaves
 * and the result or French error text that comes back. The status, retry and applied use cases
 * build their own URLs, need a user token and send through the recording client. Creating and
 * installing go through the broker client of the fake servers, or the logistic one when creating
 * without a broker. Routes are set again within a test to change the answer for the next call.
 */
#include "ulvi_common/domain/usecase/customization/customization_use_cases.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/domain/store/customization/customization_fixture.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"

namespace ulvi::usecase::test {
namespace {

using base::json::Json;
using tevra::test::Reply;

class CustomizationUseCasesTest : public CustomizationTest {};

// Gives valid parameters by default, so a test changes just the part it is about; an empty label
// stands for no organization selected.
CreateCustomizationParams creation(std::string label = "acme") {
  CreateCustomizationParams p;
  p.name = "Home";
  p.currentOrgLabel = std::move(label);
  p.data = "[wifi]\nssid=HomeNet\n";
  return p;
}

TEST_F(CustomizationUseCasesTest, TheStatusLoadNeedsTheUsersBrokerJwt) {
  GetCustomizationStatusUseCase useCase(servers, http);
  servers->jwts[coreUrl] = "";  // an empty token is none
  const auto result = run(useCase.execute({"acme"}));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error, std::optional<std::string>("Pas de session active"));
  // Both the client's record and the server's are empty, so the refusal comes before any sending.
  EXPECT_TRUE(http->urls.empty());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_NE(shownPopup(), "");

  // Through the store: the same text in its error.
  organizations->select("acme");
  run(store().loadCustomizationStatuses());
  EXPECT_EQ(store().error(), std::optional<std::string>("Pas de session active"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CustomizationUseCasesTest, TheStatusAnswerKeepsObjectEntriesOnly) {
  servers->jwts[coreUrl] = "user-jwt";
  // Two objects and the number 3: the number is skipped without failing the load, which leaves 2
  // entries.
  server.route("GET", "/core/customization/*", Reply::json(R"({"data":[{"oid":"a"},{"oid":"b"},3]})"));
  GetCustomizationStatusUseCase useCase(servers, http);
  const auto result = run(useCase.execute({"acme"}));
  ASSERT_TRUE(result.success);
  ASSERT_EQ(result.customizations->size(), 2u);
  EXPECT_EQ(server.requests()[0].headers.get("Authorization"), std::optional<std::string>("Bearer user-jwt"));

  // An object where the array should be fails the whole answer, unlike a single odd entry within
  // the array.
  server.route("GET", "/core/customization/*", Reply::json(R"({"data":{}})"));
  EXPECT_EQ(run(useCase.execute({"acme"})).error, std::optional<std::string>("Réponse inattendue"));
  server.route("GET", "/core/customization/*", Reply::json(R"({})", 401));
  EXPECT_EQ(run(useCase.execute({"acme"})).error, std::optional<std::string>("HTTP 401"));
}

// Identifiers go into the URL as one percent-encoded segment; those that would name another path are refused.
TEST_F(CustomizationUseCasesTest, IdentifiersArePercentEncodedPathSegments) {
  servers->jwts[coreUrl] = "user-jwt";
  server.route("*", "/core/customization/*", Reply::json(R"({"data":[]})"));
  RetryImplementationUseCase retry(servers, http);
  MarkImplementationAppliedUseCase applied(servers, http);
  GetCustomizationStatusUseCase status(servers, http);

  // The slash and the question mark would otherwise split the path and begin a query: "im/1?x"
  // must become "im%2F1%3Fx", followed by /retry.
  EXPECT_TRUE(run(retry.execute("im/1?x")));
  EXPECT_TRUE(run(applied.execute("im 2", true)));
  EXPECT_TRUE(run(status.execute({"A/B C#"})).success);
  EXPECT_EQ(http->urls, (std::vector<std::string>{coreUrl + "/customization/implementation/im%2F1%3Fx/retry",
                                                  coreUrl + "/customization/implementation/im%202/applied",
                                                  coreUrl + "/customization/A%2FB%20C%23"}));

  http->urls.clear();
  // The log is emptied with the URLs so that the checks below see only the refused calls.
  logger.clearLogHistory();
  // Percent-encoding leaves these three as they are. With "..", the path "implementation/../retry"
  // would resolve to "customization/retry", and an empty identifier would leave an empty segment.
  for (const std::string id : {"", ".", ".."}) {
    EXPECT_FALSE(run(retry.execute(id)));
    EXPECT_FALSE(run(applied.execute(id, true)));
  }
  EXPECT_FALSE(run(status.execute({""})).success);
  EXPECT_TRUE(http->urls.empty());
  // These refusals write no log line, unlike a missing token.
  EXPECT_TRUE(logger.logHistory().empty());
}

TEST_F(CustomizationUseCasesTest, MarkAppliedSendsTheFlagAndTheDescriptionOnlyWhenGiven) {
  servers->jwts[coreUrl] = "user-jwt";
  server.route("POST", "/core/customization/implementation/*", Reply::json(R"({"data":true})"));
  MarkImplementationAppliedUseCase applied(servers, http);

  // The flag is the outcome being reported, so false is sent as such and the call itself still
  // succeeds.
  EXPECT_TRUE(run(applied.execute("im1", false)));
  EXPECT_TRUE(run(applied.execute("im2", true, "applied over Bluetooth")));
  const auto& requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The exact text shows that the description key is left out altogether, not sent as null or
  // empty.
  EXPECT_EQ(requests[0].body, R"({"success":false})");
  EXPECT_EQ(requests[0].headers.get("Content-Type"), std::optional<std::string>("application/json"));
  EXPECT_EQ(requests[1].body, R"({"success":true,"description":"applied over Bluetooth"})");
  EXPECT_TRUE(logged("MarkImplementationAppliedUseCase: implementation im1 marked Failed"));

  servers->jwts.clear();
  // Without a token the call gives false and sends nothing, so the count below stays at 2.
  EXPECT_FALSE(run(applied.execute("im3", true)));
  EXPECT_TRUE(logged("MarkImplementationAppliedUseCase: no JWT for broker " + coreUrl));
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CustomizationUseCasesTest, TheBrokerClientIsUsedElseTheLogisticOneElseNothingIsSent) {
  // The leading wildcard lets one route answer under both /core and /logistic.
  server.route("PUT", "*/customization", Reply::json(R"({"data":true})"));
  CreateCustomizationUseCase create(servers);

  EXPECT_TRUE(run(create.execute(creation())).success);
  servers->brokerClient = nullptr;
  // Made over the inner client, so its requests do not show up in the recorded URLs.
  servers->logisticClient = ulvi_api::SwaggerUlvicore::create(logisticUrl, http->inner, {});
  const auto viaLogistic = run(create.execute(creation()));
  ASSERT_TRUE(viaLogistic.success);
  // The server answers only true, so the returned customization has no oid until the list is
  // loaded.
  EXPECT_EQ(viaLogistic.customization->oid, std::nullopt);
  // creation() sets no type, so the 2 is filled in by the code under test.
  EXPECT_EQ(viaLogistic.customization->type, std::optional<std::int64_t>(2));
  EXPECT_EQ(server.requests()[0].path, "/core/customization");
  EXPECT_EQ(server.requests()[1].path, "/logistic/customization");

  servers->logisticClient = nullptr;
  EXPECT_EQ(run(create.execute(creation())).error, std::optional<std::string>("API Ulvicore non disponible"));
  // The client is missing here as well, yet the label's error is returned: the organization is
  // checked first.
  EXPECT_EQ(run(create.execute(creation(""))).error, std::optional<std::string>("Aucune organisation sélectionnée"));
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CustomizationUseCasesTest, AnswersThatAreNotAcceptedFailWithTheServersWordOrTheFixedText) {
  CreateCustomizationUseCase create(servers);
  InstallCustomizationUseCase install(servers);
  // The server's message is used when there is one. Without it, a data of false and a 400 that has
  // only a code both give the fixed text.
  const struct {
    Reply reply;
    std::string error;
  } cases[] = {
      {Reply::json(R"({"data":false,"message":"Nom déjà utilisé"})"), "Nom déjà utilisé"},
      {Reply::json(R"({"data":false})"), "Erreur lors de la création de la customization"},
      {Reply::json(R"({"code":4001})", 400), "Erreur lors de la création de la customization"},
  };
  for (const auto& c : cases) {
    server.route("PUT", "/core/customization", c.reply);
    EXPECT_EQ(run(create.execute(creation())).error, std::optional<std::string>(c.error));
  }

  // The body is plain text and not JSON, so the error is made of the status and the raw text, and
  // the log shows the body's fields as null.
  server.route("PUT", "/core/customization/request", Reply::text("boom", 500));
  InstallCustomizationParams params;
  params.customizationId = "c1";
  params.label = "Étage 1";
  params.currentOrgLabel = "acme";
  params.roomIds = std::vector<std::string>{"r1", "r2"};
  EXPECT_EQ(run(install.execute(params)).error, std::optional<std::string>("HTTP 500 boom"));
  EXPECT_TRUE(
      logged("InstallCustomizationUseCase failure: statusCode=500 isSuccessful=false body.data=null body.message=null "
             "body.code=null errorRaw=\"boom\""));

  server.route("PUT", "/core/customization/request", Reply::json(R"({"data":true})"));
  const auto installed = run(install.execute(params));
  ASSERT_TRUE(installed.success);
  // The answer is again only true, so the status and the rooms of the returned request are filled
  // in on the client's side.
  EXPECT_EQ(installed.request->status, std::optional<std::int64_t>(1));
  EXPECT_EQ(installed.request->roomId, params.roomIds);
  const Json body = base::json::parseJsonLenient(server.requests().back().body);
  // The key is sent with a capital C, while roomId begins with a small letter.
  EXPECT_EQ(body["CustomizationId"], "c1");
  EXPECT_EQ(body["roomId"], Json::array({"r1", "r2"}));
}

TEST_F(CustomizationUseCasesTest, TextFormsNeverShowTheData) {
  auto params = creation();
  // The pass key lies inside the data, so the text form has to mask the whole field; "data: ***"
  // shows that the field is still named.
  params.data = "[wifi-security]\npsk=hunter2\n";
  EXPECT_EQ(params.toString().find("hunter2"), std::string::npos);
  EXPECT_NE(params.toString().find("data: ***"), std::string::npos);
  UpdateCustomizationParams update;
  update.data = params.data;
  EXPECT_EQ(update.toString().find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace ulvi::usecase::test
