#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/ticket.h"

#include <utility>

#include "base/crypto/encoding.h"
#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(TicketListItemDto, {"Id", &TicketListItemDto::id}, {"Subject", &TicketListItemDto::subject},
                 {"StageId", &TicketListItemDto::stageId}, {"StageName", &TicketListItemDto::stageName},
                 {"IsClosed", &TicketListItemDto::isClosed}, {"CreateDate", &TicketListItemDto::createDate},
                 {"WriteDate", &TicketListItemDto::writeDate}, {"AuthorPartnerId", &TicketListItemDto::authorPartnerId},
                 {"AuthorName", &TicketListItemDto::authorName}, {"AuthorEmail", &TicketListItemDto::authorEmail},
                 {"Priority", &TicketListItemDto::priority}, {"AssigneeUserId", &TicketListItemDto::assigneeUserId},
                 {"AssigneeName", &TicketListItemDto::assigneeName}, {"KanbanState", &TicketListItemDto::kanbanState})

ULVI_WIRE_FIELDS(TicketFollowerDto, {"Id", &TicketFollowerDto::id}, {"Name", &TicketFollowerDto::name},
                 {"Email", &TicketFollowerDto::email}, {"IsMe", &TicketFollowerDto::isMe})

ULVI_WIRE_FIELDS(CreateTicketRequest, {"Subject", &CreateTicketRequest::subject},
                 {"DescriptionHtml", &CreateTicketRequest::descriptionHtml},
                 {"Priority", &CreateTicketRequest::priority}, {"AttachmentIds", &CreateTicketRequest::attachmentIds})

ULVI_WIRE_FIELDS(PostTicketMessageRequest, {"BodyHtml", &PostTicketMessageRequest::bodyHtml},
                 {"AttachmentIds", &PostTicketMessageRequest::attachmentIds})

ULVI_WIRE_FIELDS(BluetoothLogSensorContext, {"Serial", &BluetoothLogSensorContext::serial},
                 {"Hostname", &BluetoothLogSensorContext::hostname},
                 {"RoomLabel", &BluetoothLogSensorContext::roomLabel},
                 {"OrgLabel", &BluetoothLogSensorContext::orgLabel})

ULVI_WIRE_FIELDS(CreateTicketFromBluetoothLogsRequest, {"FileName", &CreateTicketFromBluetoothLogsRequest::fileName},
                 {"Base64Bytes", &CreateTicketFromBluetoothLogsRequest::base64Bytes},
                 {"MimeType", &CreateTicketFromBluetoothLogsRequest::mimeType},
                 {"SensorContext", &CreateTicketFromBluetoothLogsRequest::sensorContext})

CreateTicketFromBluetoothLogsRequest CreateTicketFromBluetoothLogsRequest::ofLogText(
    std::string fileName, std::string_view logText, BluetoothLogSensorContext sensorContext) {
  return {.fileName = std::move(fileName),
          .base64Bytes = base::crypto::base64Encode(logText),
          .sensorContext = std::move(sensorContext)};
}

}  // namespace ulvicore
