#pragma once

// Support tickets: the rows of the ticket and follower lists, and the bodies that create a ticket, answer
// one and create one from a sensor's Bluetooth logs. Every key is PascalCase. The ticketing store writes the
// list rows back to JSON for its own models; the answers of the three POSTs are read as raw JSON.
#include <string_view>

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

// An element of GET /ticketing.
struct TicketListItemDto {
  std::optional<std::int64_t> id{};  // "Id": the ticket number
  std::optional<std::string> subject{};
  std::optional<std::int64_t> stageId{};
  std::optional<std::string> stageName{};
  std::optional<bool> isClosed{};
  std::optional<DateTime> createDate{};
  std::optional<DateTime> writeDate{};
  std::optional<std::int64_t> authorPartnerId{};
  std::optional<std::string> authorName{};
  std::optional<std::string> authorEmail{};
  std::optional<std::int64_t> priority{};
  std::optional<std::int64_t> assigneeUserId{};
  std::optional<std::string> assigneeName{};
  std::optional<std::string> kanbanState{};
  ULVI_WIRE_RECORD(TicketListItemDto)
};

// An element of GET /ticketing/{id}/followers.
struct TicketFollowerDto {
  std::optional<std::int64_t> id{};
  std::optional<std::string> name{};
  std::optional<std::string> email{};
  std::optional<bool> isMe{};  // the follower is the logged-in user
  ULVI_WIRE_RECORD(TicketFollowerDto)
};

// Body of POST /ticketing; every key always written.
struct CreateTicketRequest {
  std::string subject{};
  std::string descriptionHtml{};
  std::int64_t priority = 0;  // 0 to 3
  std::vector<std::int64_t> attachmentIds{};
  ULVI_WIRE_RECORD(CreateTicketRequest)
};

// Body of POST /ticketing/{id}/message; both keys always written.
struct PostTicketMessageRequest {
  std::string bodyHtml{};
  std::vector<std::int64_t> attachmentIds{};
  ULVI_WIRE_RECORD(PostTicketMessageRequest)
};

// The sensor a Bluetooth log comes from; each key written only when present.
struct BluetoothLogSensorContext {
  std::optional<std::string> serial{};
  std::optional<std::string> hostname{};
  std::optional<std::string> roomLabel{};
  std::optional<std::string> orgLabel{};
  ULVI_WIRE_RECORD(BluetoothLogSensorContext)
};

inline constexpr std::string_view kBluetoothLogMimeType = "application/json";

// Body of POST /ticketing/tickets/from-bluetooth-logs; every key always written.
struct CreateTicketFromBluetoothLogsRequest {
  std::string fileName{};
  std::string base64Bytes{};  // standard Base64 of the file's bytes
  std::string mimeType{kBluetoothLogMimeType};
  BluetoothLogSensorContext sensorContext{};

  // The body for a downloaded log text: Base64 of its UTF-8 bytes, exactly as given.
  static CreateTicketFromBluetoothLogsRequest ofLogText(std::string fileName, std::string_view logText,
                                                        BluetoothLogSensorContext sensorContext);
  ULVI_WIRE_RECORD(CreateTicketFromBluetoothLogsRequest)
};

}  // namespace ulvicore
