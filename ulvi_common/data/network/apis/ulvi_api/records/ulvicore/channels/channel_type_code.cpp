#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"

#include <array>
#include <string>

namespace ulvicore {

namespace {

struct TypeName {
  std::string_view name;
  std::int64_t code;
};

constexpr std::array<TypeName, 24> kTypeNames{{
    {"TwilioCall", 0},      {"twilio_call", 0},    {"twiliocall", 0},       {"TwilioSMS", 1},    {"twilio_sms", 1},
    {"twiliosms", 1},       {"WebHook", 2},        {"webhook", 2},          {"Mail", 3},         {"mail", 3},
    {"email", 3},           {"IQMessenger", 4},    {"iq_messenger", 4},     {"iqmessenger", 4},  {"MicrosoftTeams", 5},
    {"microsoft_teams", 5}, {"microsoftteams", 5}, {"AlertScript", 6},      {"alert_script", 6}, {"alertscript", 6},
    {"OneSignalMobile", 7}, {"onesignal", 7},      {"PushNotification", 8}, {"push", 8},
}};

}  // namespace

std::optional<std::int64_t> channelTypeCode(ChannelNotificationTypes type) {
  switch (type) {
    case ChannelNotificationTypes::twiliocall:
      return 0;
    case ChannelNotificationTypes::twiliosms:
      return 1;
    case ChannelNotificationTypes::webhook:
      return 2;
    case ChannelNotificationTypes::mail:
      return 3;
    case ChannelNotificationTypes::iqmessenger:
      return 4;
    case ChannelNotificationTypes::microsoftteams:
      return 5;
    case ChannelNotificationTypes::alertscript:
      return 6;
    case ChannelNotificationTypes::onesignalmobile:
      return 7;
    case ChannelNotificationTypes::pushnotification:
      return 8;
    case ChannelNotificationTypes::swaggerGeneratedUnknown:
    case ChannelNotificationTypes::unknown:
      break;
  }
  return std::nullopt;
}

std::optional<std::int64_t> channelTypeCode(std::string_view typeName) {
  for (const TypeName& t : kTypeNames) {
    if (t.name == typeName) return t.code;
  }
  return std::nullopt;
}

std::int64_t channelTypeCodeForSave(std::string_view typeName, const NotificationChannelDto* stored) {
  if (auto code = channelTypeCode(typeName)) return *code;
  if (stored != nullptr) {
    if (stored->typeString) {
      if (auto code = channelTypeCode(*stored->typeString)) return *code;
    }
    if (stored->type) {
      if (auto code = channelTypeCode(*stored->type)) return *code;
    }
  }
  throw ChannelTypeCodeError("notification channel type \"" + std::string(typeName) +
                             "\" has no type code; the channel is not saved");
}

}  // namespace ulvicore
