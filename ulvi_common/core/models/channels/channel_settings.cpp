/*
 * Reads and writes the settings of notification channels as JSON, and masks their secrets. Each
 * fromJson refuses anything but an object; each toJson writes its keys even for absent members, as
 * null or, for the authentication type, "None". Type names and integer codes come from one table,
 * apart from the list in toInt. toJson writes the real credentials, so masking is a separate step:
 * maskChannelSecrets walks a value and hands its strings to maskChannelSecretsInText, which parses
 * embedded JSON and calls back.
 */
#include "ulvi_common/core/models/channels/channel_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "base/json/json.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

using base::json::Json;
using T = ChannelNotificationTypes;

// One notification type with the spellings read from input and the two written out. The row number
// is the integer code, so moving or inserting a row changes what existing codes mean, and the list
// in toInt must keep the same order.
struct TypeRow {
  T type;
  std::array<std::string_view, 3> names;  // accepted when parsing; empty slots unused
  std::string_view ulvicore, typeStr;
};

// Code = position in the table.
constexpr std::array<TypeRow, 9> kTypes{{
    {T::twiliocall, {"TwilioCall", "twilio_call", "twiliocall"}, "TwilioCall", "twilio_call"},
    {T::twiliosms, {"TwilioSMS", "twilio_sms", "twiliosms"}, "TwilioSMS", "twilio_sms"},
    {T::webhook, {"WebHook", "webhook", ""}, "WebHook", "webhook"},
    {T::mail, {"Mail", "mail", "email"}, "Mail", "mail"},
    {T::iqmessenger, {"IQMessenger", "iq_messenger", "iqmessenger"}, "IQMessenger", "iq_messenger"},
    {T::microsoftteams, {"MicrosoftTeams", "microsoft_teams", "microsoftteams"}, "MicrosoftTeams", "microsoft_teams"},
    {T::alertscript, {"AlertScript", "alert_script", "alertscript"}, "AlertScript", "alert_script"},
    {T::onesignalmobile, {"OneSignalMobile", "onesignal", ""}, "OneSignalMobile", "onesignal"},
    {T::pushnotification, {"PushNotification", "push", ""}, "PushNotification", "push"},
}};

// Whole names are compared with case kept: "mail" and "email" both give row 3, "MAIL" gives none.
// Empty slots are skipped, otherwise an empty name would be taken for the webhook.
std::optional<std::size_t> rowOfName(std::string_view name) {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    for (auto n : kTypes[i].names)
      if (!n.empty() && n == name) return i;
  return std::nullopt;
}

std::optional<std::size_t> rowOfType(T type) {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i].type == type) return i;
  return std::nullopt;
}

void requireObject(const Json& object, const char* what) {
  if (!object.is_object()) throw std::invalid_argument(std::string(what) + ": not a JSON object");
}

// Expects an optional. The test asks whether a value is there, not what it is, so a present false
// or 0 is written as such.
void put(Json& out, const char* key, const auto& value) {
  if (value)
    out[key] = *value;
  else
    out[key] = nullptr;
}

// An empty object gives an empty map, distinct from an absent one. A single entry that is not a
// string, null included, makes the whole map fail with JsonFieldTypeError.
std::optional<std::map<std::string, std::string>> textMap(const Json& object, const std::string& key) {
  const Json* v = presentValue(object, key);
  if (!v) return std::nullopt;
  if (!v->is_object()) throw JsonFieldTypeError(key);
  std::map<std::string, std::string> out;
  for (const auto& [k, e] : v->items()) {
    if (!e.is_string()) throw JsonFieldTypeError(key);
    out[k] = e.get<std::string>();
  }
  return out;
}

// An integer kept; any other value parsed from its text form; 0 when that fails.
std::int64_t intOf(const Json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  const std::string text = asText(v);
  std::int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars may stop early, so the end is checked too: "12" gives 12, while "12a", "+12" and a
  // number too large for 64 bits give 0.
  return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

std::int64_t intOfKey(const std::string& key) { return intOf(Json(key)); }

// Keeps absent apart from none. Names match in any case, and the numbers 0, 1 and 2 are accepted
// too. An unknown name or number is logged and becomes none; any other JSON type becomes none
// without a log entry.
std::optional<AuthenticationType> parseAuthenticationType(const Json& object) {
  const Json* v = presentValue(object, "AuthenticationType");
  if (!v) return std::nullopt;
  if (v->is_string()) {
    std::string t = v->get<std::string>();
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "none") return AuthenticationType::none;
    if (t == "basicauthentication") return AuthenticationType::basicAuthentication;
    if (t == "bearertoken") return AuthenticationType::bearerToken;
    Logger::instance().user("Unknown AuthenticationType: " + v->get<std::string>());
    return AuthenticationType::none;
  }
  if (v->is_number_integer()) {
    switch (v->get<std::int64_t>()) {
      case 0:
        return AuthenticationType::none;
      case 1:
        return AuthenticationType::basicAuthentication;
      case 2:
        return AuthenticationType::bearerToken;
      default:
        Logger::instance().user("Unknown AuthenticationType index: " + v->dump());
        return AuthenticationType::none;
    }
  }
  return AuthenticationType::none;
}

// An absent type is written like none, so a webhook read without one and written out reads back as
// none.
const char* authName(const std::optional<AuthenticationType>& t) {
  switch (t.value_or(AuthenticationType::none)) {
    case AuthenticationType::basicAuthentication:
      return "BasicAuthentication";
    case AuthenticationType::bearerToken:
      return "BearerToken";
    case AuthenticationType::none:
      break;
  }
  return "None";
}

// The webhook credentials, an open API user's password, a webhook's headers (they may carry tokens), its
// body and an alert script's text (both may embed credentials of the systems they reach).
constexpr std::array<std::string_view, 6> kSecretKeys{
    "BasicPassword", "BearerAuthentication", "password", "HeadersContent", "Content", "script"};

// Whether `text` may hold a secret: it names a key. The plain words ("password", "script", "Content") count
// only as quoted keys, since plain messages say them without holding one.
bool mentionsSecretKey(std::string_view text) {
  for (auto k : kSecretKeys) {
    if (k == "password" || k == "script" || k == "Content") {
      if (text.find("\"" + std::string(k) + "\"") != std::string_view::npos) return true;
    } else if (text.find(k) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- type names ----

ChannelNotificationTypes ChannelTypeUtils::parseToEnum(const Json& value) {
  // Names go through the table and integers are its row numbers: 3 gives mail, while 9 and -1 fail
  // the range check that guards the index and give unknown.
  if (value.is_string()) {
    auto row = rowOfName(value.get<std::string>());
    return row ? kTypes[*row].type : T::unknown;
  }
  if (value.is_number_integer()) {
    const auto code = value.get<std::int64_t>();
    return code >= 0 && code < static_cast<std::int64_t>(kTypes.size()) ? kTypes[code].type : T::unknown;
  }
  return T::unknown;
}

std::int64_t ChannelTypeUtils::parseToInt(const Json& value) {
  // Unlike in parseToEnum, an integer is passed on unchecked, so 42 stays 42. A name missing from
  // the table gives 0, which is also the phone call's code.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    auto row = rowOfName(value.get<std::string>());
    return row ? static_cast<std::int64_t>(*row) : 0;
  }
  return 0;
}

std::int64_t ChannelTypeUtils::toInt(const std::string& dialogName) {
  // Holds only the typeStr spellings, in the order of kTypes: "push" gives 8, while "TwilioCall"
  // is not found and gives 0. "email" is a second name for place 3, so it is handled apart.
  static constexpr std::array<std::string_view, 9> kDialog{"twilio_call",  "twilio_sms",   "webhook",
                                                           "mail",         "iq_messenger", "microsoft_teams",
                                                           "alert_script", "onesignal",    "push"};
  if (dialogName == "email") return 3;
  for (std::size_t i = 0; i < kDialog.size(); ++i)
    if (kDialog[i] == dialogName) return static_cast<std::int64_t>(i);
  return 0;
}

std::optional<std::string> ChannelTypeUtils::ulvicoreName(ChannelNotificationTypes type) {
  auto row = rowOfType(type);
  return row ? std::optional<std::string>(kTypes[*row].ulvicore) : std::nullopt;
}

std::optional<std::string> ChannelTypeUtils::typeStrName(ChannelNotificationTypes type) {
  auto row = rowOfType(type);
  return row ? std::optional<std::string>(kTypes[*row].typeStr) : std::nullopt;
}

// ---- phone call and SMS ----

TwilioCall TwilioCall::fromJson(const Json& o) {
  requireObject(o, "TwilioCall");
  TwilioCall c;
  // Missing texts become empty, except iso2 and language, and repeat becomes 1. countryCode,
  // templateLanguage and the retry settings stay absent, so toJson writes them as null.
  c.text = jsonText(o, "text").value_or("");
  c.iso2 = jsonText(o, "iso2").value_or("BE");
  c.repeat = jsonInt(o, "repeat").value_or(1);
  c.language = jsonText(o, "language").value_or("en");
  c.templateName = jsonText(o, "template").value_or("");
  c.recipient = jsonText(o, "recipient").value_or("");
  c.countryCode = jsonText(o, "countryCode");
  c.phoneNumber = jsonText(o, "phoneNumber").value_or("");
  c.templateLanguage = jsonText(o, "templateLanguage");
  c.activateAnsweringMachineDetection = jsonBool(o, "activateAnsweringMachineDetection").value_or(false);
  c.maxAttempts = jsonInt(o, "maxAttempts");
  c.retryDelaySeconds = jsonInt(o, "retryDelaySeconds");
  c.maxTimeframeSeconds = jsonInt(o, "maxTimeframeSeconds");
  c.burstRenotifyMinutes = jsonInt(o, "burstRenotifyMinutes");
  c.autoAcknowledgeOnCampaignEnd = jsonBool(o, "autoAcknowledgeOnCampaignEnd");
  return c;
}

Json TwilioCall::toJson() const {
  Json o = Json::object();
  put(o, "text", text);
  put(o, "iso2", iso2);
  put(o, "repeat", repeat);
  put(o, "language", language);
  put(o, "template", templateName);
  put(o, "recipient", recipient);
  put(o, "countryCode", countryCode);
  put(o, "phoneNumber", phoneNumber);
  put(o, "templateLanguage", templateLanguage);
  put(o, "activateAnsweringMachineDetection", activateAnsweringMachineDetection);
  put(o, "maxAttempts", maxAttempts);
  put(o, "retryDelaySeconds", retryDelaySeconds);
  put(o, "maxTimeframeSeconds", maxTimeframeSeconds);
  put(o, "burstRenotifyMinutes", burstRenotifyMinutes);
  put(o, "autoAcknowledgeOnCampaignEnd", autoAcknowledgeOnCampaignEnd);
  return o;
}

TwilioSms TwilioCall::toTwilioSms() const {
  TwilioSms s;
  s.phoneNumber = phoneNumber;
  s.text = text;
  s.countryCode = countryCode;
  s.iso2 = iso2;
  return s;
}

TwilioSms TwilioSms::fromJson(const Json& o) {
  requireObject(o, "TwilioSms");
  TwilioSms s;
  // The keys read here begin with a capital, unlike the phone call's, and a missing one stays
  // absent instead of getting a default.
  s.phoneNumber = jsonText(o, "PhoneNumber");
  s.text = jsonText(o, "Text");
  s.countryCode = jsonText(o, "CountryCode");
  s.language = jsonText(o, "Language");
  s.templateName = jsonText(o, "Template");
  s.recipient = jsonText(o, "Recipient");
  s.templateLanguage = jsonText(o, "TemplateLanguage");
  return s;
}

Json TwilioSms::toJson() const {
  Json o = Json::object();
  put(o, "PhoneNumber", phoneNumber);
  put(o, "Text", text);
  put(o, "CountryCode", countryCode);
  put(o, "iso2", iso2);
  put(o, "Language", language);
  put(o, "Template", templateName);
  put(o, "Recipient", recipient);
  put(o, "TemplateLanguage", templateLanguage);
  return o;
}

TwilioCall TwilioSms::toTwilioCall() const {
  TwilioCall c;  // not the reading defaults: only what the SMS can give
  // An absent number stays absent, but an absent iso2, country code or template language becomes
  // an empty string, which toJson writes as "" and not as null.
  c.phoneNumber = phoneNumber;
  c.iso2 = iso2.value_or("");
  c.countryCode = countryCode.value_or("");
  c.templateLanguage = templateLanguage.value_or("");
  return c;
}

// ---- e-mail and Teams ----

EmailNotification EmailNotification::fromJson(const Json& o) {
  requireObject(o, "EmailNotification");
  // The values are positional and share one type, so a swapped pair would still compile. Their
  // order must follow that of the struct's members.
  return {jsonText(o, "Body"), jsonText(o, "Subject"), jsonText(o, "EMailAddress"), jsonText(o, "TemplateLanguage")};
}

Json EmailNotification::toJson() const {
  Json o = Json::object();
  put(o, "Body", body);
  put(o, "Subject", subject);
  put(o, "EMailAddress", emailAddress);
  // Body and address are written a second time under these two keys; fromJson reads them back from
  // Body and EMailAddress only.
  put(o, "Template", body);
  put(o, "Recipient", emailAddress);
  put(o, "TemplateLanguage", templateLanguage);
  return o;
}

std::string EmailNotification::toString() const {
  return "EmailNotification(subject: " + subject.value_or("null") + ", emailAddress: " + emailAddress.value_or("null") +
         ")";
}

MicrosoftTeamsChannel MicrosoftTeamsChannel::fromJson(const Json& o) {
  requireObject(o, "MicrosoftTeamsChannel");
  return {jsonText(o, "Body"), jsonText(o, "Subject"), jsonText(o, "Endpoint")};
}

Json MicrosoftTeamsChannel::toJson() const {
  Json o = Json::object();
  put(o, "Body", body);
  put(o, "Subject", subject);
  put(o, "Endpoint", endpoint);
  return o;
}

std::string MicrosoftTeamsChannel::toString() const {
  return "MicrosoftTeamsChannel(subject: " + subject.value_or("null") + ", endpoint: " + endpoint.value_or("null") +
         ")";
}

// ---- webhook ----

WebhookNotificationChannel WebhookNotificationChannel::fromJson(const Json& o) {
  requireObject(o, "WebhookNotificationChannel");
  WebhookNotificationChannel w;
  w.executeFromSensor = jsonBool(o, "ExecuteFromSensor");
  w.url = jsonText(o, "Url");
  w.verb = jsonText(o, "Verb");
  w.content = jsonText(o, "Content");
  w.authenticationType = parseAuthenticationType(o);
  w.basicAuthentication = jsonText(o, "BasicAuthentication");
  w.basicPassword = jsonText(o, "BasicPassword");
  w.bearerAuthentication = jsonText(o, "BearerAuthentication");
  w.headersContent = textMap(o, "HeadersContent");
  return w;
}

Json WebhookNotificationChannel::toJson() const {
  Json o = Json::object();
  put(o, "ExecuteFromSensor", executeFromSensor);
  put(o, "Url", url);
  put(o, "Verb", verb);
  put(o, "Content", content);
  // Written by name even when it was read as a number: 2 comes back as "BearerToken".
  o["AuthenticationType"] = authName(authenticationType);
  put(o, "BasicAuthentication", basicAuthentication);
  put(o, "BasicPassword", basicPassword);
  put(o, "BearerAuthentication", bearerAuthentication);
  if (headersContent) {
    Json h = Json::object();
    for (const auto& [k, v] : *headersContent) h[k] = v;
    o["HeadersContent"] = std::move(h);
  } else {
    o["HeadersContent"] = nullptr;
  }
  return o;
}

std::string WebhookNotificationChannel::toString() const {
  // Body, headers and credentials are kept out of this text. authName would give "None" for an
  // absent type, so absence is tested first and shown as null.
  return "WebhookNotificationChannel(url: " + url.value_or("null") + ", verb: " + verb.value_or("null") +
         ", authenticationType: " + (authenticationType ? authName(authenticationType) : "null") + ")";
}

// ---- alert script ----

AlertScriptNotificationChannel AlertScriptNotificationChannel::fromJson(const Json& o) {
  requireObject(o, "AlertScriptNotificationChannel");
  AlertScriptNotificationChannel a;
  a.script = jsonText(o, "script");
  a.allowAdminScriptEdit = jsonBool(o, "allowAdminScriptEdit").value_or(false);
  if (const Json* m = presentValue(o, "alertCodeMap")) {
    if (!m->is_object()) throw JsonFieldTypeError("alertCodeMap");
    std::map<std::int64_t, std::string> out;
    // JSON keys are strings, so each is parsed to an integer: {"12": "fire"} maps 12 to "fire".
    // Keys of equal value, such as "7" and "07", share one entry, and the later one read replaces
    // the earlier.
    for (const auto& [k, v] : m->items()) out[intOfKey(k)] = asText(v);
    a.alertCodeMap = std::move(out);
  }
  if (const Json* m = presentValue(o, "externalRefIntMap")) {
    if (!m->is_object()) throw JsonFieldTypeError("externalRefIntMap");
    std::map<std::string, std::int64_t> out;
    // Here "42" and 42 both give 42, and a text that is not a whole number gives 0.
    for (const auto& [k, v] : m->items()) out[k] = intOf(v);
    a.externalRefIntMap = std::move(out);
  }
  a.externalRefStrMap = textMap(o, "externalRefStrMap");
  return a;
}

Json AlertScriptNotificationChannel::toJson() const {
  Json o = Json::object();
  put(o, "script", script);
  put(o, "allowAdminScriptEdit", allowAdminScriptEdit);
  auto writeMap = [&](const char* key, const auto& m) {
    if (!m) {
      o[key] = nullptr;
      return;
    }
    Json j = Json::object();
    for (const auto& [k, v] : *m) {
      // Only alertCodeMap has integer keys, which must become text again for JSON. The choice is
      // made at compile time because neither branch suits both key types.
      if constexpr (std::is_integral_v<std::decay_t<decltype(k)>>)
        j[std::to_string(k)] = v;
      else
        j[k] = v;
    }
    o[key] = std::move(j);
  };
  writeMap("alertCodeMap", alertCodeMap);
  writeMap("externalRefIntMap", externalRefIntMap);
  writeMap("externalRefStrMap", externalRefStrMap);
  return o;
}

std::string AlertScriptNotificationChannel::toString() const {
  // Sizes stand in for contents, since a script may embed credentials. An absent script or map
  // counts as 0, the same as an empty one.
  auto size = [](const auto& m) { return std::to_string(m ? m->size() : 0); };
  return "AlertScriptNotificationChannel(scriptLength: " + std::to_string(script ? script->size() : 0) +
         ", alertCodeMapSize: " + size(alertCodeMap) + ", externalRefIntMapSize: " + size(externalRefIntMap) +
         ", externalRefStrMapSize: " + size(externalRefStrMap) + ")";
}

// ---- secrets ----

Json maskChannelSecrets(const Json& value) {
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [k, v] : value.items()) {
      // Only exact key names count, at any depth. A secret value is replaced whole, whatever its
      // type, so a HeadersContent object becomes a single "***" and its header names disappear
      // too. Null stays null, which still shows that nothing was set.
      const bool secret = std::find(kSecretKeys.begin(), kSecretKeys.end(), k) != kSecretKeys.end();
      out[k] = secret && !v.is_null() ? Json("***") : maskChannelSecrets(v);
    }
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& v : value) out.push_back(maskChannelSecrets(v));
    return out;
  }
  // A string may itself hold JSON: the text {"password":"x"} stored as a value comes back as
  // {"password":"***"}.
  if (value.is_string()) return maskChannelSecretsInText(value.get<std::string>());
  return value;
}

std::string maskChannelSecretsInText(const std::string& text) {
  // Text that names no secret key is returned unchanged and is not parsed, so its layout is kept.
  if (!mentionsSecretKey(text)) return text;
  const auto parsed = base::json::tryParseJsonLenient(text);
  // A text that names a secret key but cannot be read is hidden whole rather than shown in part.
  if (!parsed || !(parsed->is_object() || parsed->is_array())) return "***";
  // The text is rebuilt from the parsed value, so its spacing may differ from the input.
  return maskChannelSecrets(*parsed).dump();
}

}  // namespace ulvi
