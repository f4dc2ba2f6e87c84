#pragma once

// Organization messages with the answers to their click, dismiss and impression paths, the seven-language
// text nested in rooms, and the action nested in the take-in-charge answer.
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvicore_record.h"

namespace ulvicore {

struct MessageDto {
  std::optional<std::string> id{};
  std::optional<std::string> messageCode{};
  std::optional<std::string> category{};
  std::optional<std::int64_t> severity{};
  std::optional<std::string> organizationLabel{};
  std::optional<std::string> title{};
  std::optional<std::string> content{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> effectiveAt{};
  std::optional<DateTime> expiresAt{};
  std::optional<bool> isResolved{};
  std::optional<DateTime> resolvedAt{};
  std::optional<std::string> scope{};
  std::optional<std::string> scopeEntityType{};
  std::optional<std::string> scopeEntityId{};
  std::optional<std::string> actionType{};
  std::optional<std::string> actionData{};
  std::optional<bool> dismissOnAction{};
  std::optional<bool> isDynamic{};
  std::optional<std::int64_t> counterValue{};
  std::vector<std::string> unwatchedAlertIds{};
  std::optional<std::int64_t> impressionCount{};
  std::optional<DateTime> firstImpressionAt{};
  std::optional<DateTime> lastImpressionAt{};
  std::optional<DateTime> clickedAt{};
  std::optional<DateTime> dismissedAt{};
  ULVI_WIRE_RECORD(MessageDto)
};

struct GetMessagesResponse {
  std::vector<MessageDto> messages{};  // "Messages"
  ULVI_WIRE_RECORD(GetMessagesResponse)
};

struct MessageClickResponse {
  std::optional<DateTime> clickedAt{};
  std::optional<DateTime> dismissedAt{};
  ULVI_WIRE_RECORD(MessageClickResponse)
};

struct MessageDismissResponse {
  std::optional<DateTime> dismissedAt{};
  ULVI_WIRE_RECORD(MessageDismissResponse)
};

struct MessageImpressionResponse {
  std::optional<std::int64_t> impressionCount{};
  std::optional<DateTime> firstImpressionAt{};
  std::optional<DateTime> lastImpressionAt{};
  ULVI_WIRE_RECORD(MessageImpressionResponse)
};

// Spanish is "sp", not "es".
struct MultilingualText {
  std::optional<std::string> fr{};
  std::optional<std::string> nl{};
  std::optional<std::string> en{};
  std::optional<std::string> ar{};
  std::optional<std::string> de{};
  std::optional<std::string> sp{};
  std::optional<std::string> pt{};
  ULVI_WIRE_RECORD(MultilingualText)
};

// Keys "Type", "Label", "Url".
struct ItemAction {
  std::optional<std::string> type{};
  std::optional<std::string> label{};
  std::optional<std::string> url{};
  ULVI_WIRE_RECORD(ItemAction)
};

using ULVIResponseGetMessagesResponse = Envelope<std::optional<GetMessagesResponse>>;
using ULVIResponseMessageClickResponse = Envelope<std::optional<MessageClickResponse>>;
using ULVIResponseMessageDismissResponse = Envelope<std::optional<MessageDismissResponse>>;
using ULVIResponseMessageImpressionResponse = Envelope<std::optional<MessageImpressionResponse>>;

}  // namespace ulvicore

// The envelopes' members are compiled once, in message.cpp.
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::GetMessagesResponse>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::MessageClickResponse>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::MessageDismissResponse>>;
extern template struct ulvi::wire::Envelope<std::optional<ulvicore::MessageImpressionResponse>>;
