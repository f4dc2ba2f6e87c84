// SotraApi against a loopback broker: what each call sends, the 200-only rule, the readers' defaults, and
// the failure records for answers that never come or cannot be read.
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/presentation/common/sotra/sotra_fixture.h"

namespace ulvi::sotra::test {
namespace {

using base::json::Json;
using tevra::test::driveGlib;
using tevra::test::Reply;

// The encoding is checked in the recorded URL because the server sees the path decoded: the slash
// must leave as %2F and the space as %20, or the serial would become two path segments.
TEST_F(SotraApiTest, ResolveSendsTheSerialAsOnePathSegmentWithTheUserJwt) {
  server.route("GET", "/broker/sotra/sensor/*", Reply::json(R"({"serial":"AB/12 3","valid":true,"type":"sotra-v3",
      "inStock":true,"productId":7})"));
  const auto answer = driveGlib(api()->resolve("AB/12 3"));
  EXPECT_EQ(answer, (SotraResolveResult{"AB/12 3", true, std::nullopt, "sotra-v3"}));
  ASSERT_EQ(http->urls.size(), 1u);
  EXPECT_EQ(http->urls[0], server.url("/broker/sotra/sensor/AB%2F12%203/resolve"));
  EXPECT_EQ(server.requests()[0].headers.get("Authorization"), "Bearer user-jwt");

  jwt.reset();  // no token: the request still goes, and the refusal is the answer
  // The same pattern is routed again and the later answer counts. The reason comes from the
  // status, http_401, and the body's message is not used.
  server.route("GET", "/broker/sotra/sensor/*", Reply::json(R"({"message":"no"})", 401));
  EXPECT_EQ(driveGlib(api()->resolve("S1")), (SotraResolveResult{"S1", false, "http_401", std::nullopt}));
  // The header is still sent, with nothing after the scheme. Spaces at its end are cut before the
  // comparison, and a missing header becomes "?" and fails it.
  auto empty = server.requests()[1].headers.get("Authorization").value_or("?");
  while (!empty.empty() && empty.back() == ' ') empty.pop_back();
  EXPECT_EQ(empty, "Bearer");
}

// 201 and 204 are in the list because HTTP counts them as successes and this client does not. The
// routed body is a well-formed swap report, so it gives swap no other reason to fail.
TEST_F(SotraApiTest, OnlyStatus200Succeeds) {
  const std::string swapOk = R"({"overall":"ok","steps":[{"key":"move","status":"ok"}]})";
  for (int status : {201, 204, 404, 500}) {
    SCOPED_TRACE(status);
    server.route("*", "/broker/*", Reply::json(swapOk, status));
    const std::string text = "http_" + std::to_string(status);
    EXPECT_EQ(driveGlib(api()->resolve("S1")), (SotraResolveResult{"S1", false, text, std::nullopt}));
    EXPECT_EQ(driveGlib(api()->swap("R1", "S1")), (SotraSwapResult{"error", text, {}}));
    EXPECT_EQ(driveGlib(api()->swapLocal("R1", "R2")), (SotraSwapResult{"error", text, {}}));
    EXPECT_EQ(driveGlib(api()->addFromStock("RS1", {"S1"}, std::nullopt)), (SotraAddResult{"error", text, {}}));
    // A list has no room for an error text, so a refused request reads the same as a roomset
    // without orders.
    EXPECT_TRUE(driveGlib(api()->pendingOrders("RS1")).empty());
  }
}

TEST_F(SotraApiTest, SwapBodiesAndTheStepReader) {
  // Each entry covers one reading rule: a missing label falls back to the key (wifi, live), an
  // unknown status such as "later" becomes pending, an empty detail stays an empty string instead
  // of an absent one, and entries that are not objects are passed over, so seven entries give five
  // steps.
  server.route("POST", "/broker/sotra/sensor/swap", Reply::json(R"({"overall":"partial","steps":[
      {"key":"move_new","label":"Stock sensor moved","status":"ok"},
      {"key":"wifi","status":"skipped","detail":"no configuration"},
      {"key":"notify","label":"Told the carers","status":"later"},
      {"key":"old","label":"Old sensor","status":"error","detail":""},
      {"key":"live","status":"loading"}, 3, "x"]})"));
  server.route("POST", "/broker/sotra/sensor/swap-local", Reply::json(R"({"error":"busy"})"));
  const auto swap = driveGlib(api()->swap("R1", "S 1"));
  EXPECT_EQ(swap.overall, "partial");
  const std::vector<SotraStepView> steps{{"move_new", "Stock sensor moved", SotraStepStatus::ok, std::nullopt},
                                         {"wifi", "wifi", SotraStepStatus::skipped, "no configuration"},
                                         {"notify", "Told the carers", SotraStepStatus::pending, std::nullopt},
                                         {"old", "Old sensor", SotraStepStatus::error, ""},
                                         {"live", "live", SotraStepStatus::loading, std::nullopt}};
  EXPECT_EQ(swap.steps, steps);
  EXPECT_EQ(Json::parse(server.requests()[0].body), Json::parse(R"({"roomOid":"R1","newSerial":"S 1"})"));

  // No "overall" and no "steps": an error without steps.
  EXPECT_EQ(driveGlib(api()->swapLocal("R1", "R2")), (SotraSwapResult{"error", "busy", {}}));
  EXPECT_EQ(Json::parse(server.requests()[1].body), Json::parse(R"({"roomOid":"R1","replacementRoomOid":"R2"})"));
  // The text form carries the type's name in front, unlike the plain "skipped" of the JSON.
  EXPECT_EQ(toString(SotraStepStatus::skipped), "SotraStepStatus.skipped");
}

TEST_F(SotraApiTest, AddFromStockSendsTheOriginOnlyWhenGiven) {
  server.route("POST", "/broker/sotra/sensor/add-from-stock", Reply::json(R"({"overall":"partial","items":[
      {"serial":"S1","status":"ok","steps":[{"key":"move","status":"ok"}]},
      {"serial":"S2","status":"error","steps":[{"key":"resolve","status":"error","detail":"not_in_stock"}]}, 7]})"));
  const auto added = driveGlib(api()->addFromStock("RS1", {"S1", "S2"}, "SO-1"));
  EXPECT_EQ(added.overall, "partial");
  ASSERT_EQ(added.items.size(), 2u);
  EXPECT_EQ(added.items[1].serial, "S2");
  EXPECT_EQ(added.items[1].steps[0].detail, "not_in_stock");
  // An empty origin and an absent one must give the same body. The whole body is compared below,
  // so an "origin" of null or "" would fail.
  driveGlib(api()->addFromStock("RS1", {"S1"}, std::string()));
  driveGlib(api()->addFromStock("RS1", {"S1"}, std::nullopt));
  EXPECT_EQ(Json::parse(server.requests()[0].body),
            Json::parse(R"({"roomsetOid":"RS1","serials":["S1","S2"],"origin":"SO-1"})"));
  for (int i : {1, 2})
    EXPECT_EQ(Json::parse(server.requests()[i].body), Json::parse(R"({"roomsetOid":"RS1","serials":["S1"]})"));
}

// Quantities are cut to whole numbers, not rounded: 2.7 reads as 2, so the first order totals 2 +
// 1 = 3, where rounding would give 4. The second order shows the defaults: an empty origin, no
// date for an unreadable one, and a line with an empty label and quantity 0. The "x" is not an
// object and is skipped.
TEST_F(SotraApiTest, PendingOrdersAreReadWithTheirLines) {
  server.route("GET", "/broker/sotra/roomset/*", Reply::json(R"({"orders":[
      {"origin":"SO-2026-014","scheduledDate":"2026-03-04T09:00:00Z",
       "lines":[{"productId":7,"typeLabel":"Sotra v3","quantity":2.7},{"typeLabel":"Hub","quantity":1}]},
      {"scheduledDate":"someday","lines":[{"productId":8}]}, "x"]})"));
  const auto orders = driveGlib(api()->pendingOrders("RS 1"));
  EXPECT_EQ(http->urls[0], server.url("/broker/sotra/roomset/RS%201/pending-orders"));
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].summary(), "2 × Sotra v3, 1 × Hub");
  EXPECT_EQ(orders[0].totalQuantity(), 3);
  EXPECT_TRUE(orders[0].scheduledDate);
  EXPECT_EQ(orders[1].origin, "");
  EXPECT_FALSE(orders[1].scheduledDate);
  EXPECT_EQ(orders[1].lines, (std::vector<SotraPendingOrderLine>{{"", 0}}));
  EXPECT_EQ(orders[1].totalQuantity(), 0);
}

// A body that breaks the strict reading, and a server that is gone, give the failure records with the
// "network: " text, so no caller is left waiting.
TEST_F(SotraApiTest, UnreadableAnswersAndDroppedConnectionsGiveTheNetworkRecords) {
  // A search from position 0 backwards can match only at the very start, so this is a prefix test;
  // an absent text does not pass it.
  const auto isNetwork = [](const std::optional<std::string>& text) {
    return text && text->rfind("network: ", 0) == 0;
  };
  // Three ways to be unreadable: not JSON, JSON that is not an object, and an object whose fields
  // have the wrong types. A stray entry inside an array is merely skipped, as the tests above
  // show, but a wrong type in place of the array fails the whole answer.
  for (const char* body : {"<html>busy</html>", R"(["not","an","object"])", R"({"steps":{},"items":{},"orders":1,
       "productId":"7"})"}) {
    SCOPED_TRACE(body);
    server.route("*", "/broker/*", Reply::text(body));
    const auto resolve = driveGlib(api()->resolve("S1"));
    EXPECT_FALSE(resolve.valid);
    EXPECT_TRUE(isNetwork(resolve.reason));
    EXPECT_TRUE(isNetwork(driveGlib(api()->swap("R1", "S1")).error));
    EXPECT_TRUE(isNetwork(driveGlib(api()->addFromStock("RS1", {"S1"}, std::nullopt)).error));
    EXPECT_TRUE(driveGlib(api()->pendingOrders("RS1")).empty());
  }
  // One quantity given as text loses the whole list, while a missing quantity only reads as 0.
  server.route("GET", "/broker/sotra/roomset/*", Reply::json(R"({"orders":[{"lines":[{"quantity":"2"}]}]})"));
  EXPECT_TRUE(driveGlib(api()->pendingOrders("RS1")).empty());

  // Comes last because nothing is served after it. The resolve record still carries the serial
  // that was asked for, though no answer supplied it.
  server.stopListening();
  const auto resolve = driveGlib(api()->resolve("S1"));
  EXPECT_EQ(resolve.serial, "S1");
  EXPECT_TRUE(isNetwork(resolve.reason)) << resolve.reason.value_or("");
  const auto swap = driveGlib(api()->swap("R1", "S1"));
  EXPECT_EQ(swap.overall, "error");
  EXPECT_TRUE(isNetwork(swap.error));
  EXPECT_EQ(driveGlib(api()->addFromStock("RS1", {"S1"}, std::nullopt)).overall, "error");
  EXPECT_TRUE(driveGlib(api()->pendingOrders("RS1")).empty());
}

}  // namespace
}  // namespace ulvi::sotra::test
