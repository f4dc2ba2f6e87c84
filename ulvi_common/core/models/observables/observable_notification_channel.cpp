/*
 * Turns raw channel records from several sources into one typed view of a notification channel.
 * updateSourceDTONotificationChannel normalizes a value to a JSON object, tags it with an
 * apiSource and stores it under its source key. chooseBest then picks one stored record, and the
 * Computed cells built in the constructor read their values from that record through getBest. The
 * typed settings take a second step: type() selects the one class that may parse
 * channelDescription(). Record and description texts pass through masking before they reach the
 * debug dump.
 */
#include "ulvi_common/core/models/observables/observable_notification_channel.h"

#include <array>
#include <cctype>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

using Json = base::json::Json;
using T = ChannelNotificationTypes;

// Puts the class prefix before a member name, so that cells and the update action share one naming
// scheme.
std::string channelMember(const char* member) { return std::string("_ObservableNotificationChannel.") + member; }

// Decides which source chooseBest looks for. A missing registration, no current organization and
// an exception all give false, which makes "openapi" the wanted source.
bool currentOrgIsMigrated() {
  try {
    auto& locator = di::ServiceLocator::current();
    // Asked before get(), so that an unregistered interface gives a plain false without relying on
    // the catch below.
    if (!locator.isRegistered<CurrentOrganizationInterface>()) return false;
    auto org = locator.get<CurrentOrganizationInterface>()->currentOrganization();
    return org && org->orgIsMigrated();
  } catch (...) {
    return false;  // whatever fails on the way counts as not migrated
  }
}

// Prefers "id" over "oid", the reverse of the oid_ cell: for {"id":"a","oid":"b"} this gives "a"
// while oid() gives "b".
std::optional<std::string> idOf(const Json& m) {
  auto id = jsonText(m, "id");
  return id ? id : jsonText(m, "oid");
}

// A record without a tag gives empty text, which matches none of the known tags and so takes the
// fallback branch of each caller.
std::string tagOf(const Json& m) { return jsonText(m, "apiSource").value_or(""); }

// Identifier test; a wrong-kind identifier counts as failing here, where no value may throw.
bool isCore(const Json& m) {
  try {
    return ObservableNotificationChannel::_isUlviCoreId(idOf(m));
  } catch (...) {
    return false;
  }
}

// The phone is added only when there is one: "Desk" with "123" gives "Desk (123)", and "Desk"
// without a phone stays "Desk".
std::string openApiLabel(const Json& m) {
  const std::string first = jsonText(m, "firstName").value_or("");
  const std::string phone = jsonText(m, "phone").value_or("");
  return phone.empty() ? first : first + " (" + phone + ")";
}

// Only a real boolean false means SMS. A missing value, or one of another kind such as the text
// "false", counts as a call.
bool isCallOf(const Json& m) {
  const Json* v = presentValue(m, "isCall");
  return !v || !v->is_boolean() || v->get<bool>();
}

// The push channel of this device is typed by its own record, never read as a phone call.
std::optional<T> localType(const Json& m) {
  // Tries "typeString" first and goes on to "type" when the first is missing or parses to unknown.
  // With neither usable the result is onesignalmobile, so the returned optional is never empty.
  for (const char* key : {"typeString", "type"})
    if (const Json* v = presentValue(m, key)) {
      auto t = ChannelTypeUtils::parseToEnum(*v);
      if (t != T::unknown) return t;
    }
  return T::onesignalmobile;
}

// Each entry serves as the JSON key, as the cell's name and as the label in toString, which pairs
// it with switches_ by index. The size is fixed at 8: change it along with the list, since a
// shorter list would leave null pointers at the end.
const std::array<const char*, 8> kSwitches{"enableFallNotification",
                                           "enableBedExitNotification",
                                           "enableLongTermExitNotification",
                                           "enableNoBedReturnNotification",
                                           "enableSensorConnectionUpNotification",
                                           "enableSensorConnectionDownNotification",
                                           "enableSensorReorientationNotification",
                                           "enableSensorDefectNotification"};

// The error text for a log line: a parser's message can quote the text it read, so it is not shown.
std::string safeError(const std::exception& e) {
  // Both the wrapper's own error type and the library's parse_error are matched; other exceptions
  // keep their message.
  if (dynamic_cast<const base::json::JsonError*>(&e) || dynamic_cast<const nlohmann::json::parse_error*>(&e))
    return "invalid JSON";
  return e.what();
}

// Parses the description as S only when the channel has the type that S belongs to. A cell for
// another type therefore gives nullopt quietly, without a parse attempt or a log line.
template <class S>
std::optional<S> typedSettings(const std::optional<T>& type, T own, const std::optional<std::string>& description,
                               const char* name) {
  // An empty type also differs from own, so a channel without a type stops here too.
  if (type != own || !description) return std::nullopt;
  try {
    // Parsing and conversion share one try, so malformed text and a well-formed object that S
    // rejects both end as a logged error and nullopt.
    return S::fromJson(base::json::parseJsonLenient(*description));
  } catch (const std::exception& e) {
    Logger::instance().userError(std::string("Error decoding/deserializing channelDescription for ") + name,
                                 safeError(e));
    return std::nullopt;
  }
}

}  // namespace

// The 8-4-4-4-12 hexadecimal form, either letter case, nothing around it; checked by hand because every
// value asks it and a regular expression costs far more.
bool ObservableNotificationChannel::_isUlviCoreId(const std::optional<std::string>& id) {
  // 36 is 32 hexadecimal digits plus 4 hyphens. The length check comes first, so the fixed
  // positions below are known to exist.
  if (!id || id->size() != 36) return false;
  for (std::size_t i = 0; i < id->size(); ++i) {
    const char c = (*id)[i];
    // The hyphens follow 8, 4, 4 and 4 digits: 8, then 8+1+4 = 13, then 18, then 23. The 12 places
    // from 24 to 35 must be digits.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      // Reached for any non-digit outside the hyphen places. The cast to unsigned char above
      // matters because isxdigit is undefined for negative values, which a plain char can hold.
      return false;
    }
  }
  return true;
}

// Returns the record together with the source key it came from. An absent notificationChannel
// means that there is no source at all, which is why the cells test it before reading.
BestChannel ObservableNotificationChannel::getBest() const { return best_.get(); }

namespace {

// Takes the first object tagged with the wanted source, else the first entry whatever its tag.
// With an "openapi" and a "ulvicore" record stored, a migrated organization gets the second; with
// only the "openapi" record it gets that one.
BestChannel chooseBest(const SourceMap<Json>& sources_) {
  const std::string wanted = currentOrgIsMigrated() ? "ulvicore" : "openapi";
  for (const auto& [key, map] : sources_) {
    if (!map.is_object()) continue;
    const Json* tag = presentValue(map, "apiSource");
    if (tag && tag->is_string() && tag->get<std::string>() == wanted) return {map, key};
  }
  // This entry has not been checked for being an object, so the cells have to repeat is_object()
  // themselves.
  auto first = firstEntry(sources_);
  if (!first) return {};
  return {first->second, first->first};
}

}  // namespace

// Out of line: inline, every file that makes or drops one would compile the destruction of all its cells.
ObservableNotificationChannel::~ObservableNotificationChannel() = default;

// Each cell gets a function that captures this and a name for the cell. The functions read other
// members of the same object, so they are valid only as long as it stays alive at this address.
ObservableNotificationChannel::ObservableNotificationChannel()
    : best_([this] { return chooseBest(sources_); }, channelMember("getBest")),
      apiInstance_(
          [this] {
            auto b = getBest();
            // The same test opens most cells below: with no usable record a cell gives its own
            // neutral default, here "unknown", instead of failing.
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::string("unknown");
            const Json* t = presentValue(*b.notificationChannel, "apiSource");
            return t && t->is_string() ? t->get<std::string>() : std::string("unknown");
          },
          channelMember("apiInstance")),
      apiInstanceType_(
          [this] {
            const std::string t = apiInstance();
            // Only the two exact tags map to an API. Any other tag, "local" included, gives
            // ApiType::unknown.
            return t == "ulvicore" ? ApiType::ulvicore : t == "openapi" ? ApiType::openAPI : ApiType::unknown;
          },
          channelMember("apiInstanceType")),
      apiInstanceUrl_([this] { return getBest().key; }, channelMember("apiInstanceUrl")),
      oid_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            // Here "oid" wins and "id" is the substitute, the opposite of idOf.
            auto o = jsonText(*b.notificationChannel, "oid");
            return o ? o : jsonText(*b.notificationChannel, "id");
          },
          channelMember("oid")),
      id_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            return idOf(*b.notificationChannel);
          },
          channelMember("computedId")),
      openapiUsername_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            // Whether a record belongs to the core server is judged by the form of its identifier
            // and not by its tag. A record with a core identifier has no username here, even if it
            // is tagged "openapi".
            if (!b.notificationChannel || !b.notificationChannel->is_object() || isCore(*b.notificationChannel))
              return std::nullopt;
            const Json* v = presentValue(*b.notificationChannel, "username");
            return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
          },
          channelMember("openapi_username")),
      openapiConfig_(
          [this]() -> std::optional<Json> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object() || isCore(*b.notificationChannel))
              return std::nullopt;
            const Json* v = presentValue(*b.notificationChannel, "config");
            return v && v->is_object() ? std::optional<Json>(*v) : std::nullopt;
          },
          channelMember("openapi_config")),
      label_(
          [this] {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::string();
            const Json& m = *b.notificationChannel;
            const std::string tag = tagOf(m);
            // A known tag settles the matter first. The identifier is consulted only for other
            // tags, so a "local" record uses "label" if its identifier has the core form and the
            // name with phone if not.
            if (tag == "ulvicore") return jsonText(m, "label").value_or("");
            if (tag == "openapi") return openApiLabel(m);
            if (_isUlviCoreId(idOf(m))) return jsonText(m, "label").value_or("");
            return openApiLabel(m);
          },
          channelMember("label")),
      enabled_(
          [this] {
            auto b = getBest();
            // No record at all reads as enabled, unlike a push channel record that lacks the
            // value.
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return true;
            const Json& m = *b.notificationChannel;
            // The push channel is recognized by its identifier or by its tag, and it is off until
            // its record says otherwise: {"id":"onesignal_mobile"} gives false, adding "enabled":
            // true gives true, and another channel without the value gives true.
            const bool pushChannel = idOf(m) == "onesignal_mobile" || tagOf(m) == "local";
            return jsonBool(m, "enabled").value_or(!pushChannel);
          },
          channelMember("enabled")),
      preferedLanguage_(
          [this] {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::string("en");
            const Json* v = presentValue(*b.notificationChannel, "preferedLanguage");
            return v && v->is_string() ? v->get<std::string>() : std::string("en");
          },
          channelMember("preferedLanguage")),
      organizationLabel_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            return jsonText(*b.notificationChannel, "organizationLabel");
          },
          channelMember("organizationLabel")),
      email_(
          [this] {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::string();
            return jsonText(*b.notificationChannel, "email").value_or("");
          },
          channelMember("email")),
      phone_(
          [this] {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::string();
            const Json& m = *b.notificationChannel;
            // A record from outside the core server carries its phone directly. A core record
            // keeps it in the settings inside its description, so it has to be reached through the
            // typed cells.
            if (!isCore(m)) {
              const Json* v = presentValue(m, "phone");
              return v && v->is_string() ? v->get<std::string>() : std::string();
            }
            // At most one of these two has a value, because each requires its own channel type; a
            // core mail channel falls through to empty text.
            if (auto c = twilioCall()) return c->phoneNumber.value_or("");
            if (auto s = twilioSms()) return s->phoneNumber.value_or("");
            return std::string();
          },
          channelMember("phone")),
      scheduleBuilderType_(
          [this] {
            // The known builder type is the answer for every case without a usable value, so a
            // missing type does not by itself make schedule_ discard the content.
            const std::string tag(ulvicore::kScheduleBuilderType);
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object() || !isCore(*b.notificationChannel))
              return tag;
            const Json* v = presentValue(*b.notificationChannel, "scheduleBuilderType");
            return v && v->is_string() ? v->get<std::string>() : tag;
          },
          channelMember("scheduleBuilderType")),
      scheduleBuilderContent_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object() || !isCore(*b.notificationChannel))
              return std::nullopt;
            const Json* v = presentValue(*b.notificationChannel, "scheduleBuilderContent");
            return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
          },
          channelMember("scheduleBuilderContent")),
      schedule_(
          [this] {
            // The pair holds the items and the "alwaysEnabled" flag, so one parse of the content
            // serves both.
            std::pair<std::vector<TimescheduleItem>, bool> out{{}, false};
            auto content = scheduleBuilderContent();
            // Content written by another builder type is not parsed, since its layout may differ;
            // it gives no items and false, the same as missing or empty content.
            if (scheduleBuilderType() != ulvicore::kScheduleBuilderType || !content || content->empty()) return out;
            try {
              Json j = base::json::parseJsonLenient(*content);
              if (j.is_object() && j.contains("items")) {
                for (const auto& item : j.at("items")) out.first.push_back(TimescheduleItem::fromJson(item));
              }
              // Read after the items, so a failing item skips it. If the second of three items
              // fails, the result is one item and false, even where the text says "alwaysEnabled":
              // true.
              if (j.is_object()) out.second = jsonBool(j, "alwaysEnabled").value_or(false);
            } catch (const std::exception& e) {
              Logger::instance().userError("Error decoding schedule content", safeError(e));
              out.second = false;  // the items read before the failing one stay
            }
            return out;
          },
          channelMember("notifScheduleList")),
      roomsetIdList_(
          [this] {
            std::vector<std::string> out;
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object() || !isCore(*b.notificationChannel))
              return out;
            const Json* v = presentValue(*b.notificationChannel, "roomsetIdList");
            if (v && v->is_array())
              for (const auto& e : *v) out.push_back(asText(e));
            return out;
          },
          channelMember("roomsetIdList")),
      roomsetScopes_(
          [this] {
            std::vector<Json> out;
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object() || !isCore(*b.notificationChannel))
              return out;
            const Json* v = presentValue(*b.notificationChannel, "roomsetScopes");
            // The scopes are copied as raw JSON, so their structure is left for the reader to
            // check.
            if (v && v->is_array()) out.assign(v->begin(), v->end());
            return out;
          },
          channelMember("roomsetScopes")),
      rooms_(
          [this]() -> std::optional<std::vector<std::string>> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            const Json& m = *b.notificationChannel;
            const Json* v = presentValue(m, "onlyOnRoomList");
            // nullopt and an empty list differ: a record without "onlyOnRoomList", or without a
            // core identifier, gives nullopt, while an empty array gives an empty list.
            if (!_isUlviCoreId(idOf(m)) || !v || !v->is_array()) return std::nullopt;
            std::vector<std::string> out;
            for (const auto& e : *v) out.push_back(asText(e));
            return out;
          },
          channelMember("rooms")),
      type_(
          [this]() -> std::optional<T> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            const Json& m = *b.notificationChannel;
            const std::string tag = tagOf(m);
            // The tag has to be tested in this order. Below, every tag other than "ulvicore" is
            // read as a phone channel, so a local record would come out as a call.
            if (tag == "local") return localType(m);
            if (tag != "ulvicore") return isCallOf(m) ? T::twiliocall : T::twiliosms;
            // The first key present decides, even if it parses to unknown. This differs from
            // localType, which goes on to the second key in that case.
            for (const char* key : {"typeString", "type"})
              if (const Json* v = presentValue(m, key)) return ChannelTypeUtils::parseToEnum(*v);
            return std::nullopt;
          },
          channelMember("type")),
      channelNotificationType_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            const Json& m = *b.notificationChannel;
            const std::string tag = tagOf(m);
            // Captures m by reference, which is fine because the lambda is only called within this
            // evaluation.
            auto coreName = [&]() -> std::optional<std::string> {
              auto t = jsonText(m, "typeString");
              return t ? t : jsonText(m, "channelNotificationType");
            };
            if (tag == "ulvicore" || tag == "local") return coreName();
            // An untagged or unfamiliar record is judged by its identifier: with a core identifier
            // it goes on to its own type name, otherwise isCall picks the name. For example,
            // {"apiSource":"openapi","isCall":false} gives "twilio_sms".
            if (tag == "openapi" || !_isUlviCoreId(idOf(m)))
              return std::string(isCallOf(m) ? "twilio_call" : "twilio_sms");
            return coreName();
          },
          channelMember("channelNotificationType")),
      channelNotificationTypeInt_(
          [this]() -> std::optional<std::int64_t> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            const Json& m = *b.notificationChannel;
            // Must come before the isCore test, because a local record without a core identifier
            // would otherwise get the code of a call or an SMS.
            if (tagOf(m) == "local") return ulvicore::channelTypeCode(localType(m).value_or(T::onesignalmobile));
            // Records from outside the core server are numbered 0 for a call and 1 for an SMS.
            if (!isCore(m)) return isCallOf(m) ? 0 : 1;
            // An integer "type" is taken as it stands. A "type" of another kind is passed over,
            // and the type name is tried next.
            if (const Json* v = presentValue(m, "type"); v && v->is_number_integer()) return v->get<std::int64_t>();
            // Both spellings of the key are accepted, the capitalized one first; the description
            // below is looked up in the same way.
            const Json* name = presentValue(m, "TypeString");
            if (!name) name = presentValue(m, "typeString");
            if (name && name->is_string()) return ChannelTypeUtils::parseToInt(*name);
            // Last resort: the type may be named inside the description text. A text that does not
            // parse is logged and ends in nullopt like a missing one.
            const Json* desc = presentValue(m, "JsonChannelDescription");
            if (!desc) desc = presentValue(m, "jsonChannelDescription");
            if (!desc || !desc->is_string()) return std::nullopt;
            try {
              Json d = base::json::parseJsonLenient(desc->get<std::string>());
              const Json* t = presentValue(d, "type");
              if (t && t->is_string()) return ChannelTypeUtils::parseToInt(*t);
            } catch (const std::exception& e) {
              Logger::instance().userError("channelNotificationTypeInt - JSON decode error", safeError(e));
            }
            return std::nullopt;
          },
          channelMember("channelNotificationTypeInt")),
      channelDescription_(
          [this]() -> std::optional<std::string> {
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return std::nullopt;
            const Json& m = *b.notificationChannel;
            // Core records may hold the description as text or as an object. The object is dumped,
            // so readers get text in both cases, and "{}" stands in when neither is present.
            if (isCore(m)) {
              const Json* v = presentValue(m, "jsonChannelDescription");
              if (!v) v = presentValue(m, "channelDescription");
              if (v && v->is_string()) return v->get<std::string>();
              if (v && v->is_object()) return v->dump();
              return std::string("{}");
            }
            const Json* p = presentValue(m, "phone");
            // Builds the description that a core phone channel would carry, so twilioCall and
            // twilioSms can parse both kinds of record alike. {"phone":"123","isCall":false}
            // becomes an object with phoneNumber "123", empty text and isCall false.
            Json d = Json::object();
            d["phoneNumber"] = p && p->is_string() ? p->get<std::string>() : std::string();
            d["text"] = "";
            d["isCall"] = isCallOf(m);
            return d.dump();
          },
          channelMember("channelDescription")),
      twilioCall_(
          [this] { return typedSettings<TwilioCall>(type(), T::twiliocall, channelDescription(), "TwilioCall"); },
          channelMember("twilioCall")),
      twilioSms_([this] { return typedSettings<TwilioSms>(type(), T::twiliosms, channelDescription(), "TwilioSms"); },
                 channelMember("twilioSms")),
      emailNotification_(
          [this] {
            // The typed cells each ask for a different type, so at most one of them has a value
            // for a given channel.
            return typedSettings<EmailNotification>(type(), T::mail, channelDescription(), "EmailNotification");
          },
          channelMember("emailNotification")),
      teams_(
          [this] {
            return typedSettings<MicrosoftTeamsChannel>(type(), T::microsoftteams, channelDescription(),
                                                        "MicrosoftTeamsChannel");
          },
          channelMember("microsoftTeamsChannel")),
      webhook_(
          [this] {
            return typedSettings<WebhookNotificationChannel>(type(), T::webhook, channelDescription(),
                                                             "WebhookNotificationChannel");
          },
          channelMember("webhookNotification")),
      alertScript_(
          [this] {
            return typedSettings<AlertScriptNotificationChannel>(type(), T::alertscript, channelDescription(),
                                                                 "AlertScript");
          },
          channelMember("alertScriptNotification")),
      derivedCall_(
          [this]() -> std::optional<TwilioCall> {
            // Gives call settings for an SMS channel as well as for a call channel, unlike
            // twilioCall, which is empty for an SMS. Channels of other types give nullopt.
            auto d = channelDescription();
            if (!d) return std::nullopt;
            try {
              const auto t = type();
              if (t == T::twiliocall) return TwilioCall::fromJson(base::json::parseJsonLenient(*d));
              // The SMS settings are parsed in their own form first and then converted, so the SMS
              // class stays the only reader of SMS text.
              if (t == T::twiliosms) return TwilioSms::fromJson(base::json::parseJsonLenient(*d)).toTwilioCall();
            } catch (const std::exception& e) {
              Logger::instance().userError("Error deriving TwilioCall", safeError(e));
            }
            return std::nullopt;
          },
          channelMember("derivedTwilioCall")),
      derivedSms_(
          [this]() -> std::optional<TwilioSms> {
            // The mirror of derivedCall_: SMS settings are parsed directly, and call settings are
            // parsed as a call and then converted.
            auto d = channelDescription();
            if (!d) return std::nullopt;
            try {
              const auto t = type();
              if (t == T::twiliosms) return TwilioSms::fromJson(base::json::parseJsonLenient(*d));
              if (t == T::twiliocall) return TwilioCall::fromJson(base::json::parseJsonLenient(*d)).toTwilioSms();
            } catch (const std::exception& e) {
              Logger::instance().userError("Error deriving TwilioSms", safeError(e));
            }
            return std::nullopt;
          },
          channelMember("derivedTwilioSms")),
      version_(
          [this]() -> std::int64_t {
            // Prefers the update time, in milliseconds since the epoch, over the counters: one
            // second after the epoch gives 1000. Without a usable time it takes "version", then
            // "optLock", then 0.
            auto b = getBest();
            if (!b.notificationChannel || !b.notificationChannel->is_object()) return 0;
            const Json& m = *b.notificationChannel;
            if (const Json* u = presentValue(m, "updatedAt")) {
              // Stays empty for a value that is not text as well as for text that does not parse.
              // Both are logged below and fall back to the counters.
              std::optional<wire::DateTime> at;
              if (u->is_string()) at = wire::parseDateTime(u->get<std::string>());
              if (at) {
                return std::chrono::duration_cast<std::chrono::milliseconds>(instantOf(*at).time_since_epoch()).count();
              }
              Logger::instance().userError("Error parsing updatedAt as epoch: " + asText(*u),
                                           "not an ISO-8601 date-time");
            }
            auto v = jsonInt(m, "version");
            return v ? *v : jsonInt(m, "optLock").value_or(0);
          },
          channelMember("version")) {
  // Filled in the order of kSwitches, which toString relies on when it pairs names with cells by
  // index.
  switches_.reserve(kSwitches.size());
  for (const char* key : kSwitches) {
    // Each cell is allocated on its own, so its address does not depend on the vector. The key is
    // captured as a pointer to a string literal, which lives as long as the program.
    switches_.push_back(std::make_unique<C<bool>>(
        [this, key] {
          auto b = getBest();
          if (!b.notificationChannel || !b.notificationChannel->is_object() || !isCore(*b.notificationChannel))
            return false;
          const Json* v = presentValue(*b.notificationChannel, key);
          // Only a boolean true switches it on; a missing value or the text "true" gives false.
          return v && v->is_boolean() && v->get<bool>();
        },
        channelMember(key)));
  }
}

// Accepts a JSON object or text that holds one. Anything else is logged and still stored as an
// otherwise empty object tagged "openapi", so the entry for this key exists after the call.
void ObservableNotificationChannel::updateSourceDTONotificationChannel(const std::string& sourceKey,
                                                                       const Json& value) {
  base::rx::action(channelMember("updateSourceDTONotificationChannel"), [&] {
    Json map = Json::object();
    if (value.is_object()) {
      map = value;
    } else if (value.is_string()) {
      // The parser reports failure by an empty result and not by an exception, so bad text does
      // not leave the action early. Valid JSON that is not an object, such as "[1]", is refused as
      // well.
      auto parsed = base::json::tryParseJsonLenient(value.get<std::string>());
      if (parsed && parsed->is_object())
        map = std::move(*parsed);
      else
        Logger::instance().userError("Failed to convert value to Map: " + maskChannelSecretsInText(value.dump()),
                                     "not a JSON object");
    } else {
      // A value that is neither object nor text is masked as JSON, while the text case above masks
      // the dumped string. Both happen before the value reaches the log.
      Logger::instance().userError("Failed to convert value to Map: " + maskChannelSecrets(value).dump(),
                                   "not a JSON object");
    }
    // A non-empty text tag is kept, which is how "local" survives. A missing, empty or non-text
    // tag is replaced according to the identifier, since chooseBest and type() both depend on it.
    const Json* tag = presentValue(map, "apiSource");
    if (!tag || !tag->is_string() || tag->get<std::string>().empty())
      map["apiSource"] = isCore(map) ? "ulvicore" : "openapi";
    // Comes last, so the map receives the record with its tag already set.
    sources_.set(sourceKey, std::move(map));
  });
}

// Falls back to "twilio_call" both when the channel has no type and when its type has no name in
// this scheme.
std::string ObservableNotificationChannel::typeStr() const {
  auto t = type();
  auto n = t ? ChannelTypeUtils::typeStrName(*t) : std::nullopt;
  return n.value_or("twilio_call");
}

std::string ObservableNotificationChannel::ulvicoreType() const {
  auto t = type();
  auto n = t ? ChannelTypeUtils::ulvicoreName(*t) : std::nullopt;
  return n.value_or("Unknown");
}

// Starts from the type name instead of type(), so the two can differ for a record whose tag is
// unfamiliar. The name is wrapped in Json because the parser takes a JSON value.
ChannelNotificationTypes ObservableNotificationChannel::ulvicoreTypeFromStr() const {
  auto n = channelNotificationType();
  return n ? ChannelTypeUtils::parseToEnum(Json(*n)) : T::unknown;
}

// Gives -1 when the record yields no type name at all.
std::int64_t ObservableNotificationChannel::ulvicoreTypeFromStrInt() const {
  auto n = channelNotificationType();
  return n ? ChannelTypeUtils::parseToInt(Json(*n)) : -1;
}

// Writes the parsed settings back to text, so the result has the form that the settings class
// produces and not the stored text that channelDescription() returns. Settings that failed to
// parse, a missing type and types without a case here all give "{}".
std::string ObservableNotificationChannel::ulvicoreChannelDescription() const {
  switch (type().value_or(T::unknown)) {
    case T::twiliocall:
      if (auto v = twilioCall()) return v->toJson().dump();
      break;
    case T::twiliosms:
      if (auto v = twilioSms()) return v->toJson().dump();
      break;
    case T::webhook:
      if (auto v = webhookNotification()) return v->toJson().dump();
      break;
    case T::mail:
      if (auto v = emailNotification()) return v->toJson().dump();
      break;
    case T::microsoftteams:
      if (auto v = microsoftTeamsChannel()) return v->toJson().dump();
      break;
    case T::alertscript:
      if (auto v = alertScriptNotification()) return v->toJson().dump();
      break;
    default:
      break;
  }
  return "{}";
}

std::string ObservableNotificationChannel::toString() const {
  // The sources are gathered in one JSON object, so that a single masking call covers all of them
  // before the dump.
  Json srcs = Json::object();
  for (const auto& [k, v] : sources_) srcs[k] = v;
  Json codes = Json::object();
  for (const auto& [k, v] : ucode_) codes[k] = v;
  DebugDump dump;
  dump.line("SourceDTO_NotificationChannels", maskChannelSecrets(srcs).dump())
      .line("ucode", codes.dump())
      .add("apiInstance", apiInstance())
      .add("apiInstanceUrl", apiInstanceUrl())
      .add("oid", oid())
      .add("id", id())
      .add("openapi_username", openapi_username())
      .add("label", label())
      .add("enabled", enabled())
      .add("preferedLanguage", preferedLanguage());
  // Relies on switches_ having one cell for each entry of kSwitches, in the same order.
  for (std::size_t i = 0; i < kSwitches.size(); ++i) dump.add(kSwitches[i], switches_[i]->get());
  // The two room lists are dumped as JSON arrays, while the description below goes through text
  // masking and stays absent when there is none.
  dump.add("scheduleBuilderType", scheduleBuilderType())
      .add("scheduleBuilderContent", scheduleBuilderContent())
      .line("roomsetIdList", Json(roomsetIdList()).dump())
      .line("roomsetScopes", Json(roomsetScopes()).dump())
      .add("channelDescription", channelDescription()
                                     ? std::optional<std::string>(maskChannelSecretsInText(*channelDescription()))
                                     : std::nullopt)
      .add("channelNotificationType", channelNotificationType())
      .add("typeStr", typeStr())
      .add("organizationLabel", organizationLabel())
      .add("version", version())
      .add("currentVersion", currentVersion())
      .add("email", email())
      .add("phone", phone());
  // These lines appear only for the channel type that has such settings, so their absence from a
  // dump tells the reader that the type differs or that the settings did not parse.
  if (auto w = webhookNotification()) dump.line("webhookNotification", w->toString());
  if (auto e = emailNotification()) dump.line("emailNotification", e->toString());
  if (auto t = microsoftTeamsChannel()) dump.line("microsoftTeamsChannel", t->toString());
  if (auto a = alertScriptNotification()) dump.line("alertScriptNotification", a->toString());
  // Only the number of schedule items is shown here, which keeps a long schedule from filling the
  // dump.
  return dump.line("notifScheduleList", std::to_string(notifScheduleList().size()) + " items")
      .add("notifScheduleListEnabled", notifScheduleListEnabled())
      .add("ulvicoreType", ulvicoreType())
      .add("ulvicoreTypeFromStrInt", ulvicoreTypeFromStrInt())
      .add("totalRoomsetIDSelected", totalRoomsetIDSelected())
      .add("totalRoomsSelected", totalRoomsSelected())
      .add("ulvicoreChannelDescription", maskChannelSecretsInText(ulvicoreChannelDescription()))
      .block();
}

}  // namespace ulvi
