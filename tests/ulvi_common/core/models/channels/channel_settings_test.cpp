/*
 * Checks how notification channel settings are read from loosely typed JSON, converted and written
 * back. The tests build their input inline and share no state. Unknown type names and codes are
 * expected to fall back to a default, whereas a text in the numeric repeat field or a number in
 * the string map must throw JsonFieldTypeError. Secrets are kept in the parsed objects but must
 * not show up in the text made from them.
 */
#include "ulvi_common/core/models/channels/channel_settings.h"

#include <gtest/gtest.h>

#include "ulvi_common/core/models/observables/json_fields.h"

namespace ulvi {
namespace {

using base::json::Json;
using T = ChannelNotificationTypes;

// Names match without regard to case or underscores, so "TwilioSMS" and "twilio_sms" are the same
// type. Codes outside the known range, such as 9 and -1, give unknown instead of an error, and
// true is not taken for the number 1.
TEST(ChannelSettingsTypes, NamesAndCodes) {
  const std::vector<std::pair<Json, T>> enums = {{"Email", T::unknown},
                                                 {"email", T::mail},
                                                 {"Mail", T::mail},
                                                 {8, T::pushnotification},
                                                 {9, T::unknown},
                                                 {-1, T::unknown},
                                                 {true, T::unknown},
                                                 {"TwilioSMS", T::twiliosms},
                                                 {"twilio_sms", T::twiliosms},
                                                 {"onesignal", T::onesignalmobile},
                                                 {nullptr, T::unknown}};
  for (const auto& [value, want] : enums) EXPECT_EQ(ChannelTypeUtils::parseToEnum(value), want) << value.dump();

  // An integer passes through parseToInt without a range check, so 42 stays 42, though parseToEnum
  // would not know it. Unknown names and null give 0.
  EXPECT_EQ(ChannelTypeUtils::parseToInt(42), 42);
  EXPECT_EQ(ChannelTypeUtils::parseToInt("teams"), 0);
  EXPECT_EQ(ChannelTypeUtils::parseToInt("OneSignalMobile"), 7);
  EXPECT_EQ(ChannelTypeUtils::parseToInt(Json()), 0);
  // toInt also takes the short names "email" and "push", while parseToEnum above reads "email" as
  // mail but "Email" as unknown.
  EXPECT_EQ(ChannelTypeUtils::toInt("email"), 3);
  EXPECT_EQ(ChannelTypeUtils::toInt("mail"), 3);
  EXPECT_EQ(ChannelTypeUtils::toInt("push"), 8);
  EXPECT_EQ(ChannelTypeUtils::toInt(""), 0);
}

TEST(ChannelSettingsCall, ReadingDefaultsAndConversions) {
  auto call = TwilioCall::fromJson(Json::object());
  EXPECT_EQ(call.text, "");
  EXPECT_EQ(call.phoneNumber, "");
  EXPECT_EQ(call.iso2, "BE");
  EXPECT_EQ(call.repeat, 1);
  EXPECT_EQ(call.language, "en");
  EXPECT_EQ(call.activateAnsweringMachineDetection, false);
  EXPECT_FALSE(call.countryCode);
  Json j = call.toJson();
  // Unset fields are written as null rather than left out, so the object keeps all 15 keys even
  // when 7 of them have no value.
  EXPECT_EQ(j.size(), 15u);
  EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const Json& v) { return v.is_null(); }), 7);
  EXPECT_THROW(TwilioCall::fromJson(Json{{"repeat", "twice"}}), JsonFieldTypeError);

  // The SMS record takes its number from "PhoneNumber" but does not take the key "iso2", so that
  // field stays unset.
  auto sms = TwilioSms::fromJson(Json{{"PhoneNumber", "+32470"}, {"iso2", "FR"}});
  EXPECT_FALSE(sms.iso2);
  // The conversion turns the missing country fields into empty strings but leaves repeat unset, so
  // the defaults of TwilioCall::fromJson do not apply on this path.
  auto back = sms.toTwilioCall();
  EXPECT_EQ(back.phoneNumber, "+32470");
  EXPECT_EQ(back.iso2, "");  // empty, neither absent nor the reading default
  EXPECT_EQ(back.countryCode, "");
  EXPECT_FALSE(back.repeat);
}

TEST(ChannelSettingsOthers, EmailWritesTwinKeysAndWebhookKeepsSecretsOutOfText) {
  Json mail = EmailNotification{.body = "b", .subject = "s", .emailAddress = "a@x"}.toJson();
  EXPECT_EQ(mail["Template"], "b");
  EXPECT_EQ(mail["Recipient"], "a@x");

  const std::vector<std::pair<Json, std::optional<AuthenticationType>>> auth = {
      {"BASICAUTHENTICATION", AuthenticationType::basicAuthentication},
      {"bearertoken", AuthenticationType::bearerToken},
      {"digest", AuthenticationType::none},
      {5, AuthenticationType::none},
      {Json(), std::nullopt}};
  for (const auto& [value, want] : auth) {
    // A null in the table stands for a missing key, which must stay distinct from a value that is
    // present but not recognised: the first gives nullopt, the second none.
    Json o = value.is_null() ? Json::object() : Json{{"AuthenticationType", value}};
    EXPECT_EQ(WebhookNotificationChannel::fromJson(o).authenticationType, want) << value.dump();
  }
  EXPECT_EQ(WebhookNotificationChannel{}.toJson()["AuthenticationType"], "None");

  auto hook = WebhookNotificationChannel::fromJson(
      Json{{"Url", "https://h"}, {"BasicPassword", "pw-secret"}, {"BearerAuthentication", "tok-secret"}});
  // The object itself must keep the real password, since masking belongs to the text forms only.
  // Both test values contain the word "secret", so one search below checks the two of them.
  EXPECT_EQ(hook.basicPassword, "pw-secret");
  EXPECT_EQ(hook.toString().find("secret"), std::string::npos);
  const std::string masked = maskChannelSecretsInText(hook.toJson().dump());
  EXPECT_EQ(masked.find("secret"), std::string::npos);
  EXPECT_NE(masked.find("https://h"), std::string::npos);
  EXPECT_EQ(maskChannelSecretsInText(R"({"BasicPassword":"pw-secret")"), "***");  // unreadable: hidden whole
}

// The key "12" becomes 12 and "x" becomes 0, while the value 7 becomes the text "7". In the
// integer map "5" is read as 5 and "no" as 0. The string map is strict and rejects a number.
TEST(ChannelSettingsOthers, AlertScriptMapsReadKeysAndValuesByTheirText) {
  auto a = AlertScriptNotificationChannel::fromJson(Json::parse(
      R"({"script":"abc","alertCodeMap":{"12":7,"x":"y"},"externalRefIntMap":{"a":"5","b":"no"},"externalRefStrMap":{"k":"v"}})"));
  EXPECT_EQ(a.alertCodeMap, (std::map<std::int64_t, std::string>{{0, "y"}, {12, "7"}}));
  EXPECT_EQ(a.externalRefIntMap, (std::map<std::string, std::int64_t>{{"a", 5}, {"b", 0}}));
  EXPECT_EQ(a.allowAdminScriptEdit, false);
  // The text form gives sizes only, such as 3 for the script "abc", so neither the script nor the
  // map contents appear in it.
  EXPECT_EQ(a.toString(),
            "AlertScriptNotificationChannel(scriptLength: 3, alertCodeMapSize: 2, externalRefIntMapSize: 2, "
            "externalRefStrMapSize: 1)");
  EXPECT_THROW(AlertScriptNotificationChannel::fromJson(Json::parse(R"({"externalRefStrMap":{"k":1}})")),
               JsonFieldTypeError);
}

}  // namespace
}  // namespace ulvi
