#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/customization.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using base::json::Json;
using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;
using tevra::test::keysOf;
using Keys = std::vector<std::string>;

constexpr const char* kKeyfile = "[connection]\nid=Ward\ntype=wifi\n[wifi-security]\nkey-mgmt=wpa-psk\npsk=hunter22\n";

TEST(CustomizationTest, ListAnswerRoundTrips) {
  Json answer = json(R"({"data":[{
      "Requests":[{"id":"q1","name":"Ward","organizationLabel":"org","roomsetId":"rs-1","roomId":["r-1","r-2"],
                   "excludedRoomId":["r-3"],"createdAt":"2024-03-01T10:00:00Z","createdByOid":"u1",
                   "CustomizationId":"c1","status":"InProgress"}],
      "Implementations":[{"id":"i1","CustomizationInstallationRequestId":"q1","lastRequestDate":"2024-03-01T10:05:00Z",
                          "status":"Failed","lastStatusChange":"2024-03-01T10:06:00.123456Z","roomId":"r-1",
                          "kioskId":"k1","failCount":2.0,"failMessage":"timeout","attemptCount":3,"task":"Uninstall",
                          "customizationHash":"abc"}],
      "Events":[{"id":"e1","eventDate":"2024-03-01T10:06:00Z","CustomizationInstallationRequestId":"q1",
                 "CustomizationInstallationRequestImplementation":"i1","roomId":"r-1","kioskId":"k1",
                 "description":"failed"}],
      "oid":"c1","name":"Ward","organizationLabel":"org","roomsetOid":"rs-1","createdAt":"2024-03-01T09:00:00",
      "createdByOid":"u1","type":2,"data":"KEYFILE","hash":"abc",
      "request":{"label":"Ward","roomId":["r-1"],"CustomizationId":"c1","status":"New"}},
    {}],"status":200})");
  answer["data"][0]["data"] = kKeyfile;
  Json expected = json(R"({"Requests":[{"id":"q1","name":"Ward","organizationLabel":"org","roomsetId":"rs-1",
      "roomId":["r-1","r-2"],"excludedRoomId":["r-3"],"createdAt":"2024-03-01T10:00:00.000Z","createdByOid":"u1",
      "CustomizationId":"c1","status":"InProgress"}],
      "Implementations":[{"id":"i1","CustomizationInstallationRequestId":"q1",
        "lastRequestDate":"2024-03-01T10:05:00.000Z","status":"Failed",
        "lastStatusChange":"2024-03-01T10:06:00.123456Z","roomId":"r-1","kioskId":"k1","failCount":2,
        "failMessage":"timeout","attemptCount":3,"task":"Uninstall","customizationHash":"abc"}],
      "Events":[{"id":"e1","eventDate":"2024-03-01T10:06:00.000Z","CustomizationInstallationRequestId":"q1",
        "CustomizationInstallationRequestImplementation":"i1","roomId":"r-1","kioskId":"k1","description":"failed"}],
      "oid":"c1","name":"Ward","organizationLabel":"org","roomsetOid":"rs-1","createdAt":"2024-03-01T09:00:00.000",
      "createdByOid":"u1","type":2,"data":"KEYFILE","hash":"abc",
      "request":{"label":"Ward","roomId":["r-1"],"excludedRoomId":[],"CustomizationId":"c1","status":"New"}})");
  expected["data"] = kKeyfile;
  const auto read = ULVIResponseListCustomizationStatus::fromJson(answer);
  ASSERT_EQ(read.data.size(), 2u);
  const CustomizationStatus& c = read.data[0];
  EXPECT_EQ(c.requests.at(0).status, CustomizationInstallationRequestStatus::inprogress);
  EXPECT_EQ(c.implementations.at(0).failCount, 2);
  EXPECT_EQ(c.implementations.at(0).status, CustomizationInstallationRequestImplementationStatus::failed);
  EXPECT_EQ(c.implementations.at(0).task, CustomizationInstallationRequestImplementationTask::uninstall);
  EXPECT_EQ(c.request->status, CustomizationInstallationRequestStatus::new_);
  EXPECT_EQ(c.toJson().dump(), expected.dump());
  EXPECT_EQ(read.data[1].toJson().dump(), R"({"Requests":[],"Implementations":[],"Events":[]})");
  EXPECT_TRUE(ULVIResponseListCustomizationStatus::fromJson(read.toJson()) == read);

  // The text form hides the keyfile and its key, also inside the envelope.
  EXPECT_EQ(read.toString().find("hunter22"), std::string::npos);
  EXPECT_NE(read.toString().find(R"("data":"***")"), std::string::npos);
}

TEST(CustomizationTest, StatusTextsRoundTripAndMatchExactly) {
  struct Case {
    const char* wire;
    const char* text;  // the member's text form, or null when the value matches no member
  };
  for (const Case& c : {Case{"New", "CustomizationInstallationRequestStatus.$new"},
                        Case{"InProgress", "CustomizationInstallationRequestStatus.inprogress"},
                        Case{"Done", "CustomizationInstallationRequestStatus.done"},
                        Case{"Cancelled", "CustomizationInstallationRequestStatus.cancelled"},
                        Case{"Inprogress", nullptr}, Case{"new", nullptr}}) {
    SCOPED_TRACE(c.wire);
    const auto status = customizationInstallationRequestStatusNullableFromJson(Json(c.wire));
    ASSERT_EQ(status.has_value(), c.text != nullptr);
    const auto request =
        CustomizationInstallationRequest::fromJson(json(R"({"status":")" + std::string(c.wire) + "\"}"));
    if (status) {
      EXPECT_EQ(toString(*status), c.text);
      EXPECT_EQ(ulvi::wire::enumToJson(*status), c.wire);
      EXPECT_EQ(request.toJson()["status"], c.wire);
    } else {
      EXPECT_FALSE(request.toJson().contains("status"));
    }
  }
  for (const char* wire : {"Todo", "Requested", "Done", "Failed"}) {
    const auto status = customizationInstallationRequestImplementationStatusNullableFromJson(Json(wire));
    ASSERT_TRUE(status) << wire;
    EXPECT_EQ(ulvi::wire::enumToJson(*status), wire);
  }
  for (const char* wire : {"Install", "Uninstall"}) {
    const auto task = customizationInstallationRequestImplementationTaskNullableFromJson(Json(wire));
    ASSERT_TRUE(task) << wire;
    EXPECT_EQ(ulvi::wire::enumToJson(*task), wire);
  }
  for (const char* bad : {R"("failed")", "4", R"("install")"}) {
    const auto impl = CustomizationInstallationRequestImplementation::fromJson(
        json(R"({"status":)" + std::string(bad) + R"(,"task":)" + bad + "}"));
    EXPECT_FALSE(impl.status) << bad;
    EXPECT_FALSE(impl.task) << bad;
  }
  EXPECT_EQ(toString(CustomizationInstallationRequestImplementationTask::install),
            "CustomizationInstallationRequestImplementationTask.install");
}

TEST(CustomizationTest, RequestListsAreLeftOutOnlyWhenBuiltWithout) {
  const CustomizationRequest built{.label = "Ward",
                                   .organizationLabel = "org",
                                   .roomsetId = "rs-1",
                                   .roomId = std::vector<std::string>{"r-1", "r-2"},
                                   .customizationId = "c1"};
  EXPECT_EQ(
      built.toJson().dump(),
      R"({"label":"Ward","organizationLabel":"org","roomsetId":"rs-1","roomId":["r-1","r-2"],"CustomizationId":"c1"})");

  // Read from the server, absent lists are empty and are written back.
  EXPECT_EQ(CustomizationRequest::fromJson(json(R"({"id":"q1","customizationId":"lower"})")).toJson().dump(),
            R"({"id":"q1","roomId":[],"excludedRoomId":[]})");
  EXPECT_EQ(CustomizationInstallationRequest::fromJson(json("{}")).toJson().dump(),
            R"({"roomId":[],"excludedRoomId":[]})");
  // Lower-case list keys of a customization are not its lists.
  const auto lower = CustomizationStatus::fromJson(json(R"({"requests":[{}],"implementations":[{}],"events":[{}]})"));
  EXPECT_TRUE(lower.requests.empty() && lower.implementations.empty() && lower.events.empty());

  expectRoundTrip<CustomizationRequest>(json(R"({"roomId":["r-1"],"status":"Done","createdAt":"2024-03-01"})"));
}

TEST(CustomizationTest, WrongShapesFailTheRead) {
  expectReadFails<CustomizationInstallationRequest>(json(R"({"roomId":"r-1"})"), "roomId");
  expectReadFails<CustomizationInstallationRequestImplementation>(json(R"({"roomId":["r-1"]})"), "roomId");
  expectReadFails<CustomizationInstallationEvent>(
      json(R"({"CustomizationInstallationRequestImplementation":{"id":"i1"}})"),
      "CustomizationInstallationRequestImplementation");
  expectReadFails<CustomizationStatus>(json(R"({"Events":[{},7]})"), "Events[1]");
  expectReadFails<CustomizationStatus>(json(R"({"request":{"createdAt":"2024-13-01T00:00:00Z"}})"),
                                       "request.createdAt");
  expectReadFails<ULVIResponseListCustomizationStatus>(json(R"({"data":[null]})"), "data[0]");
}

TEST(CustomizationTest, WriteBodyKeysForCreateAndUpdate) {
  const Customization create{.name = "Ward", .organizationLabel = "org", .data = ""};
  EXPECT_EQ(create.toJson().dump(), R"({"name":"Ward","organizationLabel":"org","type":2,"data":""})");

  const Customization createWithRequest{
      .name = "Ward",
      .organizationLabel = "org",
      .data = kKeyfile,
      .request = CustomizationRequest{
          .label = "Ward", .organizationLabel = "org", .roomsetId = "rs-1", .roomId = std::vector<std::string>{"r-1"}}};
  EXPECT_EQ(keysOf(createWithRequest.toJson()), (Keys{"name", "organizationLabel", "type", "data", "request"}));
  EXPECT_EQ(createWithRequest.toJson()["request"].dump(),
            R"({"label":"Ward","organizationLabel":"org","roomsetId":"rs-1","roomId":["r-1"]})");

  const Customization update{
      .oid = "c1", .name = "Ward", .organizationLabel = "org", .roomsetOid = "rs-1", .data = kKeyfile};
  EXPECT_EQ(keysOf(update.toJson()), (Keys{"oid", "name", "organizationLabel", "roomsetOid", "type", "data"}));
  EXPECT_EQ(update.toJson()["data"], kKeyfile);
  EXPECT_EQ(update.toString().find("hunter22"), std::string::npos);
  Customization otherData = update;
  otherData.data = "other";
  EXPECT_FALSE(update == otherData);
}

}  // namespace
}  // namespace ulvicore
