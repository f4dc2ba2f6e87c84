#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;

TEST(TicketTest, ListRowsReadAndWriteBack) {
  expectRoundTrip<TicketListItemDto>(json(R"({"Id":41,"Subject":"Sensor offline","StageId":3,"StageName":"Open",
      "IsClosed":false,"CreateDate":"2024-03-01T10:00:00Z","WriteDate":"2024-03-02T11:00:00.5+01:00",
      "AuthorPartnerId":7,"AuthorName":"A","AuthorEmail":"a@example.org","Priority":2.0,"AssigneeUserId":9,
      "AssigneeName":"B","KanbanState":"normal"})"));
  expectRoundTrip<TicketFollowerDto>(json(R"({"Id":3,"Name":"N","Email":"n@example.org","IsMe":true})"));

  EXPECT_EQ(TicketListItemDto::fromJson(json(R"({"Id":41,"id":42,"subject":"lower"})")).toJson().dump(),
            R"({"Id":41})");
  const auto row = TicketListItemDto::fromJson(json(R"({"Priority":2.0,"WriteDate":"2024-03-02T11:00:00+01:00"})"));
  EXPECT_EQ(row.priority, 2);
  EXPECT_EQ(row.toJson().dump(), R"({"WriteDate":"2024-03-02T10:00:00.000Z","Priority":2})");

  expectReadFails<TicketListItemDto>(json(R"({"Id":"41"})"), "Id");
  expectReadFails<TicketListItemDto>(json(R"({"IsClosed":0})"), "IsClosed");
  expectReadFails<TicketFollowerDto>(json(R"({"IsMe":"yes"})"), "IsMe");
}

TEST(TicketTest, RequestBodiesAlwaysWriteTheirKeys) {
  EXPECT_EQ((CreateTicketRequest{.subject = "Hardware - bed sensor", .descriptionHtml = "<p>x</p>", .priority = 3})
                .toJson()
                .dump(),
            R"({"Subject":"Hardware - bed sensor","DescriptionHtml":"<p>x</p>","Priority":3,"AttachmentIds":[]})");
  EXPECT_EQ(PostTicketMessageRequest{}.toJson().dump(), R"({"BodyHtml":"","AttachmentIds":[]})");
  EXPECT_EQ((PostTicketMessageRequest{.bodyHtml = "ok", .attachmentIds = {5, 6}}).toJson().dump(),
            R"({"BodyHtml":"ok","AttachmentIds":[5,6]})");
}

TEST(TicketTest, BluetoothLogsBodyEncodesTheUtf8TextAndLeavesOutUnknownContext) {
  const auto body = CreateTicketFromBluetoothLogsRequest::ofLogText(
      "bt.json", "caf\xc3\xa9 \xe2\x9c\x93",  // "café ✓"
      BluetoothLogSensorContext{.serial = "SN1", .roomLabel = "101", .orgLabel = "org"});
  EXPECT_EQ(body.toJson().dump(), R"({"FileName":"bt.json","Base64Bytes":"Y2Fmw6kg4pyT","MimeType":"application/json",)"
                                  R"("SensorContext":{"Serial":"SN1","RoomLabel":"101","OrgLabel":"org"}})");
  EXPECT_EQ(CreateTicketFromBluetoothLogsRequest{}.toJson().dump(),
            R"({"FileName":"","Base64Bytes":"","MimeType":"application/json","SensorContext":{}})");
}

}  // namespace
}  // namespace ulvicore
