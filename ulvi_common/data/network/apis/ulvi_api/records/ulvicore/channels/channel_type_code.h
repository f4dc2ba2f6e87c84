#pragma once

// The integer channel-type codes that the channel save bodies carry (0 phone call, 1 SMS, 2 webhook,
// 3 e-mail, 4 IQ Messenger, 5 Microsoft Teams, 6 alert script, 7 OneSignal mobile, 8 push). A type that
// maps to no code gives no code: falling back to 0 would silently turn the channel into a phone call.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"

namespace ulvicore {

// None for `unknown` and swaggerGeneratedUnknown.
std::optional<std::int64_t> channelTypeCode(ChannelNotificationTypes type);
// Exact, case included: the wire texts ("TwilioCall", "TwilioSMS", "WebHook", "Mail", ...) and the names
// the channel forms use ("twilio_call", "twiliocall", "webhook", "mail", "email", "onesignal", "push", ...).
// Any other text gives none.
std::optional<std::int64_t> channelTypeCode(std::string_view typeName);

// A channel save that has no type code to send.
class ChannelTypeCodeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The code a channel save writes: that of `typeName` when it names a known type; else the code the channel
// already has on the server (`stored`'s typeString, else its type); else throws ChannelTypeCodeError, so
// the save is refused rather than sent as a phone call.
std::int64_t channelTypeCodeForSave(std::string_view typeName, const NotificationChannelDto* stored = nullptr);

}  // namespace ulvicore
