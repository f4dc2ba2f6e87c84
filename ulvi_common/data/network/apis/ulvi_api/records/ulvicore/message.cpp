#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(MessageDto, {"id", &MessageDto::id}, {"messageCode", &MessageDto::messageCode},
                 {"category", &MessageDto::category}, {"severity", &MessageDto::severity},
                 {"organizationLabel", &MessageDto::organizationLabel}, {"title", &MessageDto::title},
                 {"content", &MessageDto::content}, {"createdAt", &MessageDto::createdAt},
                 {"effectiveAt", &MessageDto::effectiveAt}, {"expiresAt", &MessageDto::expiresAt},
                 {"isResolved", &MessageDto::isResolved}, {"resolvedAt", &MessageDto::resolvedAt},
                 {"scope", &MessageDto::scope}, {"scopeEntityType", &MessageDto::scopeEntityType},
                 {"scopeEntityId", &MessageDto::scopeEntityId}, {"actionType", &MessageDto::actionType},
                 {"actionData", &MessageDto::actionData}, {"dismissOnAction", &MessageDto::dismissOnAction},
                 {"isDynamic", &MessageDto::isDynamic}, {"counterValue", &MessageDto::counterValue},
                 {"unwatchedAlertIds", &MessageDto::unwatchedAlertIds},
                 {"impressionCount", &MessageDto::impressionCount},
                 {"firstImpressionAt", &MessageDto::firstImpressionAt},
                 {"lastImpressionAt", &MessageDto::lastImpressionAt}, {"clickedAt", &MessageDto::clickedAt},
                 {"dismissedAt", &MessageDto::dismissedAt})

ULVI_WIRE_FIELDS(GetMessagesResponse, {"Messages", &GetMessagesResponse::messages})

ULVI_WIRE_FIELDS(MessageClickResponse, {"clickedAt", &MessageClickResponse::clickedAt},
                 {"dismissedAt", &MessageClickResponse::dismissedAt})

ULVI_WIRE_FIELDS(MessageDismissResponse, {"dismissedAt", &MessageDismissResponse::dismissedAt})

ULVI_WIRE_FIELDS(MessageImpressionResponse, {"impressionCount", &MessageImpressionResponse::impressionCount},
                 {"firstImpressionAt", &MessageImpressionResponse::firstImpressionAt},
                 {"lastImpressionAt", &MessageImpressionResponse::lastImpressionAt})

ULVI_WIRE_FIELDS(MultilingualText, {"fr", &MultilingualText::fr}, {"nl", &MultilingualText::nl},
                 {"en", &MultilingualText::en}, {"ar", &MultilingualText::ar}, {"de", &MultilingualText::de},
                 {"sp", &MultilingualText::sp}, {"pt", &MultilingualText::pt})

ULVI_WIRE_FIELDS(ItemAction, {"Type", &ItemAction::type}, {"Label", &ItemAction::label}, {"Url", &ItemAction::url})

ULVI_WIRE_REGISTER(ULVIResponseGetMessagesResponse)
ULVI_WIRE_REGISTER(ULVIResponseMessageClickResponse)
ULVI_WIRE_REGISTER(ULVIResponseMessageDismissResponse)
ULVI_WIRE_REGISTER(ULVIResponseMessageImpressionResponse)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::GetMessagesResponse>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::MessageClickResponse>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::MessageDismissResponse>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::MessageImpressionResponse>>;
