/*
 * Exercises the installation history of a customization: which request counts as the latest, which
 * rooms are done, pending or stale, and how the models read and write JSON. One fixture feeds both
 * the query test and the decode-write-decode test, so an entry changed there affects both. The
 * queries link implementations to requests by id and to rooms by roomId. The models differ in
 * strictness: CustomizationRequest drops values it cannot read, whereas Customization and
 * CustomizationStatus raise wire::ReadError on wrong types.
 */
#include "ulvi_common/domain/entity/customization/customization_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/domain/entity/customization/customization_codes.h"

using namespace ulvi;
using base::json::Json;

namespace {

// A customization installed three times: an old request (r1) that reached rooms A, B and C, and the
// latest one (r2) after the customization changed (hash h2). A cancelled request (r3) is newer still.
const char* kStatusFixture = R"({
  "oid": "c1", "name": "Ward Wi-Fi", "organizationLabel": "org", "hash": "h2", "type": 2,
  "Requests": [
    {"Id": "r1", "Label": "first", "CreatedAt": "2025-01-01T10:00:00Z", "Status": 3},
    {"id": "r2", "label": "second", "createdAt": "2025-02-01T10:00:00Z", "status": "2"},
    {"id": "r3", "createdAt": "2025-03-01T10:00:00Z", "status": 4},
    "not an object"
  ],
  "Implementations": [
    {"id": "i1", "CustomizationInstallationRequestId": "r1", "roomId": "A", "status": 3,
     "lastStatusChange": "2025-01-02T00:00:00Z", "customizationHash": "h1"},
    {"id": "i2", "customizationInstallationRequestId": "r1", "roomId": "B", "status": 3,
     "lastStatusChange": "2025-01-02T00:00:00Z", "customizationHash": "h1"},
    {"id": "i3", "customizationInstallationRequestId": "r1", "roomId": "C", "status": 3,
     "lastStatusChange": "2025-01-02T00:00:00Z"},
    {"id": "i4", "customizationInstallationRequestId": "r2", "roomId": "A", "status": 3,
     "lastStatusChange": "2025-02-02T00:00:00Z", "customizationHash": "h2"},
    {"id": "i5", "customizationInstallationRequestId": "r2", "roomId": "B", "status": 4,
     "lastStatusChange": "2025-02-03T00:00:00Z", "failMessage": "timeout"},
    {"id": "i6", "customizationInstallationRequestId": "r2", "roomId": "D", "status": 1},
    {"id": "i7", "customizationInstallationRequestId": "r2", "roomId": "D", "status": 2,
     "lastStatusChange": "not a date"},
    {"id": "i8", "customizationInstallationRequestId": "r1", "status": 1},
    42
  ],
  "Events": [{"id": "e1", "description": "installed", "eventDate": "garbage", "roomId": "A"}]
})";

// Reduces implementations to their ids in list order, so the comparisons check order as well as
// membership.
std::vector<std::string> ids(const std::vector<CustomizationInstallationRequestImplementation>& list) {
  std::vector<std::string> out;
  for (const auto& i : list) out.push_back(i.id);
  return out;
}

}  // namespace

TEST(CustomizationStatus, QueriesOnAnInstallationHistory) {
  const auto status = CustomizationStatus::fromJson(Json::parse(kStatusFixture));
  ASSERT_EQ(status.requests->size(), 3u);  // the item that is no object is skipped
  // i8 has no roomId and still counts; only the bare 42 is dropped.
  ASSERT_EQ(status.implementations->size(), 8u);

  const auto latest = status.latestActiveRequest();
  ASSERT_TRUE(latest.has_value());
  EXPECT_EQ(latest->id, "r2");  // r3 is newer but cancelled
  // r2 carries its status as the string "2", which is read as a number.
  EXPECT_EQ(latest->status, 2);
  EXPECT_EQ(ids(status.implementationsForLatestRequest()), (std::vector<std::string>{"i4", "i5", "i6", "i7"}));
  // Statuses 1 and 2 both count as pending, and i7 stays in although its lastStatusChange is no
  // date.
  EXPECT_EQ(status.implementationsPending(), 2);  // i6, i7; not i8 of the older request
  EXPECT_EQ(status.implementationsFailed(), 1);
  // Latest per room: A done (i4), B failed after its success (i5), C done by the old request (i3), D pending.
  EXPECT_EQ(status.implementationsDone(), 2);
  // B's newest done installation carried h1; C's recorded none, so it is not stale.
  EXPECT_EQ(status.staleRoomIds(), std::vector<std::string>{"B"});
  // For room B the failed i5 is passed over in favour of the older success i2. The fresh variant
  // also refuses a hash that differs from the current h2: i2 carries h1 and gives nothing, while
  // i3 carries none and is accepted. Room D has pending entries only, so it has no last success.
  EXPECT_EQ(status.lastDoneForRoom("A")->id, "i4");
  EXPECT_EQ(status.lastDoneForRoom("B")->id, "i2");
  EXPECT_FALSE(status.lastDoneForRoom("D").has_value());
  EXPECT_EQ(status.lastFreshDoneForRoom("A")->id, "i4");
  EXPECT_FALSE(status.lastFreshDoneForRoom("B").has_value());
  EXPECT_EQ(status.lastFreshDoneForRoom("C")->id, "i3");
  EXPECT_EQ(ids(status.pendingForRoom("D")), (std::vector<std::string>{"i6", "i7"}));

  // Without a hash nothing is stale and every last done installation counts as fresh.
  CustomizationStatus unhashed = status;
  // With h2 gone there is nothing for the h1 of i2 to differ from, so room B, stale above, yields
  // i2 again.
  unhashed.hash.reset();
  EXPECT_TRUE(unhashed.staleRoomIds().empty());
  EXPECT_EQ(unhashed.lastFreshDoneForRoom("B")->id, "i2");

  EXPECT_EQ(status.toString(),
            "CustomizationStatus(oid: c1, name: Ward Wi-Fi, organizationLabel: org, type: 2, events: 1)");
  // The event's description is read into message, and an unreadable eventDate is left empty
  // instead of failing the whole status.
  EXPECT_EQ(status.events->at(0).message, "installed");
  EXPECT_FALSE(status.events->at(0).eventDate.has_value());
}

TEST(CustomizationStatus, LatestActiveRequestChoices) {
  // Decodes a status that holds just the given requests array and names the chosen one: its id,
  // "?" if it has no id, or "none" if nothing was chosen.
  auto latestOf = [](const char* requests) {
    const auto status = CustomizationStatus::fromJson(Json::parse(std::string(R"({"requests": )") + requests + "}"));
    const auto latest = status.latestActiveRequest();
    return latest ? latest->id.value_or("?") : std::string("none");
  };
  EXPECT_EQ(latestOf("[]"), "none");
  EXPECT_EQ(latestOf(R"([{"id": "a", "status": 4, "createdAt": "2025-01-01T00:00:00Z"},
                         {"id": "b", "status": 4, "createdAt": "2025-02-01T00:00:00Z"}])"),
            "b");  // all cancelled: the newest of them
  // A request without a date loses to a dated one, however old; here the undated one even stands
  // first in the list.
  EXPECT_EQ(latestOf(R"([{"id": "a"}, {"id": "b", "createdAt": "2020-01-01T00:00:00Z"}])"), "b");
  // Instants compare across zones: 10:00+02:00 is before 09:00Z.
  EXPECT_EQ(latestOf(R"([{"id": "a", "createdAt": "2025-01-01T09:00:00Z"},
                         {"id": "b", "createdAt": "2025-01-01T10:00:00+02:00"}])"),
            "a");
  // No implementation belongs to a latest request without id.
  const auto status = CustomizationStatus::fromJson(
      Json::parse(R"({"requests": [{"label": "x"}], "implementations": [{"status": 1}]})"));
  // The implementation names no request and the latest request has no id; two absent ids must not
  // be taken for a match.
  EXPECT_TRUE(status.implementationsForLatestRequest().empty());
}

TEST(CustomizationRequest, NeverFailsToDecode) {
  // A key may come in two spellings, and a null under one does not hide the other: customizationId
  // is null, so CustomizationId supplies "c". A numeric id is dropped, yet numbers and booleans
  // inside the roomId list turn into text. A list given as a bare string is dropped too.
  const auto request = CustomizationRequest::fromJson(Json::parse(
      R"({"id": 5, "Label": "l", "roomId": [1, "b", true], "ExcludedRoomId": "x", "createdAt": "yesterday",
          "status": "done", "customizationId": null, "CustomizationId": "c"})"));
  EXPECT_FALSE(request.id.has_value());
  EXPECT_EQ(request.label, "l");
  EXPECT_EQ(request.roomId, (std::vector<std::string>{"1", "b", "true"}));
  EXPECT_FALSE(request.excludedRoomId.has_value());
  EXPECT_FALSE(request.createdAt.has_value());
  EXPECT_FALSE(request.status.has_value());
  EXPECT_EQ(request.customizationId, "c");
  // A number is cut to an integer, so 3.7 gives 3. A string must be an integer from its first
  // character to its last, which rules out " 3" and "3.0", and a boolean is not taken as 1.
  for (const auto& [value, expected] : std::vector<std::pair<Json, std::optional<std::int64_t>>>{
           {"3", 3}, {"-2", -2}, {3.7, 3}, {" 3", std::nullopt}, {"3.0", std::nullopt}, {true, std::nullopt}}) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(CustomizationRequest::fromJson(Json{{"Status", value}}).status, expected);
  }
  // Fields that could not be read leave no key behind, and those read from capitalised keys are
  // written in lower camel case.
  EXPECT_EQ(request.toJson().dump(), R"({"label":"l","roomId":["1","b","true"],"customizationId":"c"})");
  EXPECT_EQ(request.toString(), "CustomizationRequest(id: null, label: l, organizationLabel: null)");
}

TEST(Customization, StrictDecodingAndPresentFieldsOnlyWritten) {
  const auto c = Customization::fromJson(Json::parse(
      R"({"hash": "h", "type": 2.9, "name": "Ward", "oid": "c1", "createdAt": "2025-01-01T10:00:00Z", "extra": 1,
          "request": {"Id": "r1", "RoomId": ["a"]}, "data": "[wifi]\nssid=x\npsk=secret"})"));
  // The fraction is cut off here, whereas CustomizationStatus refuses 2.5 for the same key.
  EXPECT_EQ(c.type, 2);
  // The output follows the class's key order, not the input's, and createdAt gains milliseconds.
  // The text is therefore normalised by the first round trip, which is why the second one below
  // can be compared for equality.
  EXPECT_EQ(c.toJson().dump(),
            R"({"oid":"c1","name":"Ward","createdAt":"2025-01-01T10:00:00.000Z","type":2,)"
            R"("data":"[wifi]\nssid=x\npsk=secret","hash":"h","request":{"id":"r1","roomId":["a"]}})");
  EXPECT_EQ(c.toString(), "Customization(oid: c1, name: Ward, organizationLabel: null)");  // never the data
  EXPECT_EQ(Customization::fromJson(c.toJson()).toJson(), c.toJson());

  // A wrong type or an unreadable date in a present field fails the whole object, while absent
  // fields, such as all the others here, are accepted.
  for (const char* bad : {R"({"name": 5})", R"({"createdAt": "soon"})", R"({"type": "2"})", R"({"data": {}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)Customization::fromJson(Json::parse(bad)), wire::ReadError);
  }
}

TEST(CustomizationStatus, DecodingRulesAndWriting) {
  const auto implementation = CustomizationInstallationRequestImplementation::fromJson(Json::parse(R"({})"));
  EXPECT_TRUE(implementation.isPending());  // a pending install by default
  EXPECT_EQ(implementation.task, 1);
  // Empty fields are written as null here, unlike in Customization and CustomizationRequest, which
  // leave them out.
  EXPECT_EQ(implementation.toJson().dump(),
            R"({"id":"","customizationInstallationRequestId":"","status":1,"task":1,"lastRequestDate":null,)"
            R"("lastStatusChange":null,"roomId":null,"kioskId":null,"failCount":0,"failMessage":null,)"
            R"("attemptCount":0,"customizationHash":null})");

  // events must hold objects only, while requests skips items that are none; even so, requests
  // itself has to be a list.
  for (const char* bad : {R"({"type": 2.5})", R"({"events": [1]})", R"({"oid": 1})",
                          R"({"implementations": [{"failCount": "1"}]})", R"({"requests": {}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)CustomizationStatus::fromJson(Json::parse(bad)), wire::ReadError);
  }

  const auto status = CustomizationStatus::fromJson(Json::parse(kStatusFixture));
  const Json written = status.toJson();
  std::vector<std::string> keys;
  // Gathers the keys as written, so the comparison fails on a changed order as well as on a
  // missing key. data is absent from the fixture and is still listed.
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"oid", "name", "organizationLabel", "data", "hash", "type", "createdAt",
                                            "createdByOid", "events", "requests", "implementations"}));
  EXPECT_TRUE(written["data"].is_null());
  const auto again = CustomizationStatus::fromJson(written);
  EXPECT_EQ(again.toJson(), written);
  // A field that toJson forgot would be missing on both sides of the comparison above. The done
  // count is worked out from the decoded implementations, so it can still reveal such a loss.
  EXPECT_EQ(again.implementationsDone(), status.implementationsDone());
  EXPECT_EQ(CustomizationStatus::fromJson(Json::parse("{}")).toString(),
            "CustomizationStatus(oid: , name: , organizationLabel: , type: null, events: 0)");
}

TEST(CustomizationCodes, NamesAndUnknownCodes) {
  EXPECT_EQ(toString(*customizationInstallationRequestStatusFromCode(1)), "CustomizationInstallationRequestStatus.new");
  EXPECT_EQ(toString(*customizationInstallationRequestImplementationStatusFromCode(4)),
            "CustomizationInstallationRequestImplementationStatus.failed");
  EXPECT_EQ(toString(*customizationInstallationRequestImplementationTaskFromCode(2)),
            "CustomizationInstallationRequestImplementationTask.uninstall");
  // An unknown code gives an empty optional here, not a default value, so callers have to test the
  // result before using it.
  EXPECT_FALSE(customizationInstallationRequestStatusFromCode(0).has_value());
  EXPECT_FALSE(customizationInstallationRequestImplementationTaskFromCode(3).has_value());
}
