#pragma once

// The channel type names and codes, and the typed settings each kind of notification channel keeps as JSON
// text on the core server (its channel description). Settings are plain values: built once, never changed.
// fromJson throws on a value of the wrong kind; the channel record catches and logs it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"

namespace ulvi {

using ulvicore::ChannelNotificationTypes;

struct ChannelTypeUtils {
  // Exact names (case and underscores count) or the codes 0..8; anything else gives `unknown`.
  static ChannelNotificationTypes parseToEnum(const base::json::Json& value);
  // An integer unchanged; a name's code; anything else 0.
  static std::int64_t parseToInt(const base::json::Json& value);
  // The channel dialog's type names ("twilio_call", "mail" or "email", "push", ...); any other 0.
  static std::int64_t toInt(const std::string& dialogName);
  // Names the channel record shows: "TwilioCall" / "twilio_call" ...; none for `unknown` and the placeholder.
  static std::optional<std::string> ulvicoreName(ChannelNotificationTypes type);
  static std::optional<std::string> typeStrName(ChannelNotificationTypes type);
};

struct TwilioSms;

struct TwilioCall {
  std::optional<std::string> text{}, iso2{};
  std::optional<std::int64_t> repeat{};
  std::optional<std::string> language{}, templateName{}, recipient{}, countryCode{}, phoneNumber{}, templateLanguage{};
  std::optional<bool> activateAnsweringMachineDetection{};
  std::optional<std::int64_t> maxAttempts{}, retryDelaySeconds{}, maxTimeframeSeconds{}, burstRenotifyMinutes{};
  std::optional<bool> autoAcknowledgeOnCampaignEnd{};

  static TwilioCall fromJson(const base::json::Json& object);
  base::json::Json toJson() const;
  TwilioSms toTwilioSms() const;
  std::string nationalPhoneNumber() const { return phoneNumber.value_or(std::string()); }
  friend bool operator==(const TwilioCall&, const TwilioCall&) = default;
};

struct TwilioSms {
  std::optional<std::string> phoneNumber{}, text{}, countryCode{}, iso2{}, language{}, templateName{}, recipient{},
      templateLanguage{};

  // "iso2" is never read: a decoded SMS has no iso2.
  static TwilioSms fromJson(const base::json::Json& object);
  base::json::Json toJson() const;
  TwilioCall toTwilioCall() const;
  std::string nationalPhoneNumber() const { return phoneNumber.value_or(std::string()); }
  friend bool operator==(const TwilioSms&, const TwilioSms&) = default;
};

struct EmailNotification {
  std::optional<std::string> body{}, subject{}, emailAddress{}, templateLanguage{};

  static EmailNotification fromJson(const base::json::Json& object);
  // Body and address are written twice ("Body"/"Template", "EMailAddress"/"Recipient").
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const EmailNotification&, const EmailNotification&) = default;
};

struct MicrosoftTeamsChannel {
  std::optional<std::string> body{}, subject{}, endpoint{};

  static MicrosoftTeamsChannel fromJson(const base::json::Json& object);
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const MicrosoftTeamsChannel&, const MicrosoftTeamsChannel&) = default;
};

enum class AuthenticationType { none, basicAuthentication, bearerToken };

struct WebhookNotificationChannel {
  std::optional<bool> executeFromSensor{};
  std::optional<std::string> url{}, verb{}, content{};
  std::optional<AuthenticationType> authenticationType{};
  std::optional<std::string> basicAuthentication{}, basicPassword{}, bearerAuthentication{};
  std::optional<std::map<std::string, std::string>> headersContent{};

  static WebhookNotificationChannel fromJson(const base::json::Json& object);
  base::json::Json toJson() const;
  // Without the password and the token.
  std::string toString() const;
  friend bool operator==(const WebhookNotificationChannel&, const WebhookNotificationChannel&) = default;
};

struct AlertScriptNotificationChannel {
  std::optional<std::string> script{};
  std::optional<bool> allowAdminScriptEdit{};
  std::optional<std::map<std::int64_t, std::string>> alertCodeMap{};
  std::optional<std::map<std::string, std::int64_t>> externalRefIntMap{};
  std::optional<std::map<std::string, std::string>> externalRefStrMap{};

  static AlertScriptNotificationChannel fromJson(const base::json::Json& object);
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const AlertScriptNotificationChannel&, const AlertScriptNotificationChannel&) = default;
};

// The JSON keys that hold secrets (the webhook credentials and headers, an open API user's "password"), and a
// copy of `value` with them replaced by "***" at any depth; a text that holds a JSON object is masked inside.
// For every text form and log line of a channel.
base::json::Json maskChannelSecrets(const base::json::Json& value);
std::string maskChannelSecretsInText(const std::string& jsonText);

}  // namespace ulvi
