// The channel payloads NotificationEditDialogStore builds from its form, for both server generations: the
// type's settings (channel description), the care-unit scopes, the schedule content, the open API user's
// configuration, the source records a save writes into the channel, the update data and the core-server test
// request. Pure reads of the form.
//
// Only the trigger kinds the dialog offers for the type and organization are written (a new channel's
// preset holds the sensor-up kind even where it is not offered), and only the chosen webhook
// authentication's credentials.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>
#include <system_error>

#include "base/json/json.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_names.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_update_data.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::admin::notifications {

namespace {

using base::json::Json;

template <class T>
Json orNull(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

std::string clock(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

Json scheduleItem(const ulvi::TimescheduleItem& item) {
  Json out = Json::object();
  out["enableAllDays"] = item.everyday;
  out["enabledDays"] = item.everyday ? Json::array() : Json(item.days);
  out["startTime"] = clock(item.start_hour, item.start_minute);
  out["endTime"] = clock(item.end_hour, item.end_minute);
  return out;
}

Json range(int startHour, int startMinute, int endHour, int endMinute) {
  return Json{{"startHourLocalTime", startHour},
              {"startMinuteLocalTime", startMinute},
              {"endHourLocalTime", endHour},
              {"endMinuteLocalTime", endMinute}};
}

Json rangeOf(const ulvi::TimescheduleItem& item) {
  return range(item.start_hour, item.start_minute, item.end_hour, item.end_minute);
}

// A whole decimal number, else 0 (the form refuses such a value before a save).
std::int64_t wholeNumberOr0(const std::string& text) {
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

// A mapping table as one JSON map: blank keys left out, a later row of the same key wins; none when empty.
std::optional<Json> rowsToMap(const base::rx::ObservableList<MapRow>& rows, bool integerValues) {
  Json map = Json::object();
  for (const auto& row : rows.peek()) {
    const auto& cells = row->peek();
    const std::string key = ulvi::trimmed(cells.size() > 0 ? cells[0] : std::string());
    if (key.empty()) continue;
    const std::string value = ulvi::trimmed(cells.size() > 1 ? cells[1] : std::string());
    map[key] = integerValues ? Json(wholeNumberOr0(value)) : Json(value);
  }
  if (map.empty()) return std::nullopt;
  return map;
}

using edit_detail::isEmailType;

ulvi::AuthenticationType authenticationTypeOf(const std::string& storeText) {
  if (storeText == "basicAuthentication") return ulvi::AuthenticationType::basicAuthentication;
  if (storeText == "bearerToken") return ulvi::AuthenticationType::bearerToken;
  return ulvi::AuthenticationType::none;
}

}  // namespace

std::optional<std::string> NotificationEditDialogStore::organizationLabel() const {
  const auto org = organization();
  if (!org || org->organizationLabel().empty()) return std::nullopt;
  return org->organizationLabel();
}

std::int64_t NotificationEditDialogStore::channelTypeCode() const {
  return ulvicore::channelTypeCodeForSave(channelTypeIndex_.peek());
}

// ---- channel descriptions ----

Json NotificationEditDialogStore::alertScriptDescription() const {
  Json out = Json::object();
  out["script"] = scriptContent_.peek();
  out["allowAdminScriptEdit"] = allowAdminScriptEdit_.peek();
  if (auto m = rowsToMap(alertCodeMapRows_, false)) out["alertCodeMap"] = std::move(*m);
  if (auto m = rowsToMap(externalRefIntMapRows_, true)) out["externalRefIntMap"] = std::move(*m);
  if (auto m = rowsToMap(externalRefStrMapRows_, false)) out["externalRefStrMap"] = std::move(*m);
  return out;
}

Json NotificationEditDialogStore::requestWebhookDescription() const {
  const std::string& auth = webhookAuthType_.peek();
  const bool basic = auth == "basicAuthentication";
  const bool bearer = auth == "bearerToken";
  Json out = Json::object();
  out["Url"] = ulvi::trimmed(webhookUrl_.peek());
  out["Verb"] = webhookVerb_.peek();
  out["Content"] = webhookContent_.peek();
  out["ExecuteFromSensor"] = webhookExecuteFromSensor_.peek();
  out["BasicAuthentication"] = basic ? webhookBasicUsername_.peek() : std::string();
  out["BasicPassword"] = basic ? webhookBasicPassword_.peek() : std::string();
  out["BearerAuthentication"] = bearer ? webhookBearerToken_.peek() : std::string();
  out["AuthenticationType"] = auth;
  return out;
}

Json NotificationEditDialogStore::emailDescription() const {
  ulvi::EmailNotification mail;
  mail.body = emailBody_.peek();
  mail.subject = emailSubject_.peek();
  mail.emailAddress = ulvi::trimmed(emailRecipient_.peek());
  mail.templateLanguage = preferredLanguage_.peek();
  return mail.toJson();
}

std::string NotificationEditDialogStore::_buildChannelDescription() const {
  try {
    const std::string& type = channelTypeIndex_.peek();
    const bool core = isUlviCore();
    Json out = Json::object();
    if (type == "twilio_call") {
      out["type"] = "twilio_call";
      out["phoneNumber"] = ulvi::trimmed(phoneNumber_.peek());
      out["text"] = "";
      out["isCall"] = true;
      out["repeat"] = core ? selectedRetries_.peek() : 1;
      out["language"] = preferredLanguage_.peek();
      out["iso2"] = countryCode_.peek();
      out["countryCode"] = countryCode_.peek();
      out["activateAnsweringMachineDetection"] = core && answeringMachineDetection_.peek();
      out["maxAttempts"] = core ? orNull(callMaxAttempts_.peek()) : Json(nullptr);
      out["retryDelaySeconds"] = core ? orNull(callRetryDelaySeconds_.peek()) : Json(nullptr);
      out["maxTimeframeSeconds"] = core ? orNull(callMaxTimeframeSeconds_.peek()) : Json(nullptr);
      out["burstRenotifyMinutes"] = core ? orNull(burstRenotifyMinutes_.peek()) : Json(nullptr);
      out["autoAcknowledgeOnCampaignEnd"] = core ? orNull(autoAcknowledgeOnCampaignEnd_.peek()) : Json(nullptr);
      out["template"] = "default_template";
      out["templateLanguage"] = preferredLanguage_.peek();
    } else if (type == "twilio_sms") {
      out["type"] = "twilio_sms";
      out["phoneNumber"] = ulvi::trimmed(phoneNumber_.peek());
      out["text"] = "";
      out["isCall"] = false;
      out["iso2"] = countryCode_.peek();
      out["countryCode"] = countryCode_.peek();
      out["template"] = "default_template";
      out["templateLanguage"] = preferredLanguage_.peek();
    } else if (type == "alert_script") {
      out = alertScriptDescription();
    } else if (type == "webhook") {
      out = requestWebhookDescription();
    } else if (isEmailType(type)) {
      out = emailDescription();
    }
    return out.dump();
  } catch (const std::exception& e) {
    ulvi::logger().userError("Error preparing channel description JSON: ", e);
    return "{}";
  }
}

Json NotificationEditDialogStore::_buildUlviCoreRecordDescription() const {
  const std::string& type = channelTypeIndex_.peek();
  const auto org = organization();
  const bool migrated = org && org->orgIsMigrated();
  if (type == "twilio_call") {
    ulvi::TwilioCall call;
    call.iso2 = countryCode_.peek();
    call.phoneNumber = ulvi::trimmed(phoneNumber_.peek());
    call.templateLanguage = preferredLanguage_.peek();
    call.repeat = migrated ? selectedRetries_.peek() : 1;
    call.templateName = "default_template";
    call.activateAnsweringMachineDetection = migrated && answeringMachineDetection_.peek();
    if (migrated) {
      call.maxAttempts = callMaxAttempts_.peek();
      call.retryDelaySeconds = callRetryDelaySeconds_.peek();
      call.maxTimeframeSeconds = callMaxTimeframeSeconds_.peek();
    }
    return call.toJson().dump();
  }
  if (type == "twilio_sms") {
    ulvi::TwilioSms sms;
    sms.phoneNumber = ulvi::trimmed(phoneNumber_.peek());
    sms.iso2 = countryCode_.peek();
    sms.templateName = "default_template";
    sms.templateLanguage = preferredLanguage_.peek();
    return sms.toJson().dump();
  }
  if (type == "alert_script") return alertScriptDescription().dump();
  if (type == "webhook") {
    const auto auth = authenticationTypeOf(webhookAuthType_.peek());
    const bool basic = auth == ulvi::AuthenticationType::basicAuthentication;
    const bool bearer = auth == ulvi::AuthenticationType::bearerToken;
    ulvi::WebhookNotificationChannel hook;
    hook.authenticationType = auth;
    hook.basicAuthentication = basic ? webhookBasicUsername_.peek() : std::string();
    hook.basicPassword = basic ? webhookBasicPassword_.peek() : std::string();
    hook.bearerAuthentication = bearer ? webhookBearerToken_.peek() : std::string();
    hook.content = webhookContent_.peek();
    hook.executeFromSensor = webhookExecuteFromSensor_.peek();
    hook.url = ulvi::trimmed(webhookUrl_.peek());
    hook.verb = webhookVerb_.peek();
    return hook.toJson().dump();
  }
  if (isEmailType(type)) return emailDescription().dump();
  return nullptr;
}

// ---- scopes ----

Json NotificationEditDialogStore::_calculateSmartScope() const {
  ulvi::smartPrint("NotificationEditDialogStore: Calcul du scope intelligent");
  Json roomsetIds = Json::array();
  Json roomIds = Json::array();
  const auto org = organization();
  const auto& keys = selectedCareUnits_.peek();
  for (const auto& unit : availableCareUnitsList_.peek()) {
    const bool listed = std::find(keys.begin(), keys.end(), unit->label) != keys.end();
    if (!listed && !unit->isSelected) continue;
    if (unit->selectionMode == RoomSelectionMode::allRooms) {
      std::optional<std::string> found;
      if (const auto roomsets = org ? org->roomSets() : nullptr) {
        for (const auto& roomset : roomsets->peek())
          if (roomset->label() == unit->label) {
            found = roomset->roomsetOid();
            break;
          }
      }
      if (found && !found->empty()) {
        ulvi::smartPrint("NotificationEditDialogStore: Unité de soins entière " + unit->label + " -> " + *found);
        roomsetIds.push_back(*found);
      } else {
        ulvi::smartPrint("NotificationEditDialogStore: Aucun roomset trouvé pour l'unité de soins " + unit->label);
      }
    } else {
      for (const auto& room : unit->rooms)
        if (room->isSelected) roomIds.push_back(room->id);
      ulvi::smartPrint("NotificationEditDialogStore: Chambres choisies dans " + unit->label);
    }
  }
  ulvi::smartPrint("NotificationEditDialogStore: Scope intelligent: " + std::to_string(roomsetIds.size()) +
                   " roomsets, " + std::to_string(roomIds.size()) + " chambres");
  Json out = Json::object();
  out["roomsetIds"] = std::move(roomsetIds);
  out["roomIds"] = std::move(roomIds);
  return out;
}

Json NotificationEditDialogStore::_calculateUlviCoreRoomsetScopes() const {
  ulvi::smartPrint("NotificationEditDialogStore: Calcul des scopes UlviCore");
  Json scopes = Json::array();
  for (const auto& unit : availableCareUnitsList_.peek()) {
    if (!unit->isSelected) continue;
    if (unit->selectionMode == RoomSelectionMode::allRooms) {
      scopes.push_back(Json{{"roomsetId", unit->id}, {"mode", "AllRooms"}, {"roomIds", nullptr}});
      continue;
    }
    Json rooms = Json::array();
    for (const auto& room : unit->rooms)
      if (room->isSelected) rooms.push_back(room->id);
    if (rooms.empty()) {
      ulvi::smartPrint("NotificationEditDialogStore: Attention, aucune chambre choisie dans " + unit->label +
                       ", unité ignorée");
      continue;
    }
    scopes.push_back(Json{{"roomsetId", unit->id}, {"mode", "SpecificRooms"}, {"roomIds", std::move(rooms)}});
  }
  return scopes;
}

// ---- schedules ----

Json NotificationEditDialogStore::scheduleContent(bool recordVariant) const {
  const bool always = isAlwaysEnabled_.peek();
  const bool core = isUlviCore();
  const auto& list = timeSchedulesList_.peek();
  Json items = Json::array();
  if (always && recordVariant) {
    items.push_back(scheduleItem(ulvi::TimescheduleItem(true, {}, 21, 0, 7, 0)));
  } else if (always && !core) {
    items.push_back(scheduleItem(ulvi::TimescheduleItem(true, {}, 0, 0, 0, 0)));
  } else if (core || recordVariant) {
    for (const auto& item : list) items.push_back(scheduleItem(item));
  } else if (!list.empty()) {
    items.push_back(scheduleItem(list.front()));
  }
  Json out = Json::object();
  out["items"] = std::move(items);
  out["alwaysEnabled"] = always;
  return out;
}

std::string NotificationEditDialogStore::_buildScheduleBuilderContent() const { return scheduleContent(false).dump(); }

std::string NotificationEditDialogStore::_buildScheduleBuilderContentForUlviCore() const {
  return scheduleContent(true).dump();
}

// ---- open API configurations ----

Json NotificationEditDialogStore::_buildOpenApiConfig() const {
  const Json roomIds = _calculateSmartScope()["roomIds"];
  Json out = Json::object();
  out["preferredLanguage"] = preferredLanguage_.peek();
  out["enableFallNotification"] = eventSent(0);
  out["enableBedExitNotification"] = eventSent(1);
  out["isNotificationSourceCustomRoomList"] = !roomIds.empty();
  out["notificationSourceCustomRoomList"] = roomIds;
  const auto& list = timeSchedulesList_.peek();
  if (list.empty()) return out;
  // "Always" is both schedules off, with ranges of zeros.
  const bool always = isAlwaysEnabled_.peek();
  const Json ranges = Json::array({always ? range(0, 0, 0, 0) : rangeOf(list.front())});
  out["isFallNotificationScheduled"] = !always;
  out["fallNotificationScheduledRanges"] = ranges;
  out["isBedNotificationScheduled"] = !always;
  out["bedNotificationScheduledRanges"] = ranges;
  return out;
}

Json NotificationEditDialogStore::openApiRecordConfig() const {
  Json out = Json::object();
  out["preferredLanguage"] = preferredLanguage_.peek();
  out["enableFallNotification"] = eventSent(0);
  out["enableBedExitNotification"] = eventSent(1);
  out["isNotificationSourceCustomRoomList"] = !selectedRooms_.peek().empty();
  out["notificationSourceCustomRoomList"] = selectedRooms_.peek();
  const auto& list = timeSchedulesList_.peek();
  if (!isAlwaysEnabled_.peek() && !list.empty() && !(list.front().start_time() == list.front().end_time())) {
    const Json ranges = Json::array({rangeOf(list.front())});
    out["isFallNotificationScheduled"] = true;
    out["fallNotificationScheduledRanges"] = ranges;
    out["isBedNotificationScheduled"] = true;
    out["bedNotificationScheduledRanges"] = ranges;
  }
  return out;
}

// ---- source records ----

Json NotificationEditDialogStore::_buildUlviCoreSourceRecord(Json record, bool isCreating,
                                                             const std::optional<std::string>& channelId) const {
  if (!record.is_object()) record = Json::object();
  record["label"] = ulvi::trimmed(name_.peek());
  record["enabled"] = enabled_.peek();
  record["preferedLanguage"] = preferredLanguage_.peek();
  record["typeString"] = channelTypeIndex_.peek();
  record["type"] = channelTypeCode();
  record["enableFallNotification"] = eventSent(0);
  record["enableBedExitNotification"] = eventSent(1);
  record["enableLongTermExitNotification"] = eventSent(2);
  record["enableNoBedReturnNotification"] = eventSent(3);
  record["enableSensorConnectionUpNotification"] = eventSent(4);
  record["enableSensorConnectionDownNotification"] = eventSent(5);
  record["enableSensorReorientationNotification"] = eventSent(6);
  record["enableSensorDefectNotification"] = eventSent(7);
  record["channelDescription"] = _buildUlviCoreRecordDescription();
  record["roomsetScopes"] = _calculateUlviCoreRoomsetScopes();
  record["scheduleBuilderType"] = std::string(ulvicore::kScheduleBuilderType);
  record["scheduleBuilderContent"] = _buildScheduleBuilderContentForUlviCore();
  record["organizationLabel"] = orNull(organizationLabel());
  if (!isCreating) record["id"] = orNull(channelId);
  return record;
}

Json NotificationEditDialogStore::_buildOpenApiSourceRecord(const Json* existing, bool isCreating,
                                                            const std::optional<std::string>& oid) const {
  Json record = existing && existing->is_object() ? *existing : Json::object();
  const std::string name = ulvi::trimmed(name_.peek());
  record["label"] = name;
  record["enabled"] = enabled_.peek();
  record["preferedLanguage"] = preferredLanguage_.peek();
  record["typeString"] = channelTypeIndex_.peek();
  if (isCreating) {
    record["needNewPassword"] = true;
    record["role"] = 3;
  } else if (existing && existing->is_object()) {
    const auto it = existing->find("username");
    record["username"] = it != existing->end() && it->is_string() ? *it : Json("");
  }
  if (const auto org = organization()) {
    if (const auto roomsets = org->roomSets(); roomsets && !roomsets->peek().empty()) {
      if (const auto first = roomsets->peek().front()->roomsetOid()) record["roomsetOID"] = *first;
    }
  }
  record["phone"] = ulvi::trimmed(phoneNumber_.peek());
  record["isCall"] = channelTypeIndex_.peek() == "twilio_call";
  record["firstName"] = name;
  record["lastName"] = "";
  record["isNotificationUser"] = true;
  record["config"] = openApiRecordConfig();
  const Json scope = _calculateSmartScope();
  record["roomsetIdList"] = scope["roomsetIds"];
  record["rooms"] = scope["roomIds"];
  record["scheduleBuilderType"] = std::string(ulvicore::kScheduleBuilderType);
  record["scheduleBuilderContent"] = _buildScheduleBuilderContentForUlviCore();
  if (!isCreating) record["oid"] = orNull(oid);
  return record;
}

// ---- update and test ----

ulvi::usecase::NotificationChannelUpdateData NotificationEditDialogStore::_buildUpdateData(
    const ulvi::ObservableNotificationChannel& channel) const {
  const bool openApi = channel.apiInstanceType() == ulvi::ApiType::openAPI;
  const Json scope = _calculateSmartScope();
  ulvi::usecase::NotificationChannelUpdateData data;
  data.channelId = openApi ? channel.oid() : channel.id();
  data.label = ulvi::trimmed(name_.peek());
  data.enabled = enabled_.peek();
  data.preferedLanguage = preferredLanguage_.peek();
  data.enableFallNotification = eventSent(0);
  data.enableBedExitNotification = eventSent(1);
  data.enableLongTermExitNotification = eventSent(2);
  data.enableNoBedReturnNotification = eventSent(3);
  data.enableSensorConnectionUpNotification = eventSent(4);
  data.enableSensorConnectionDownNotification = eventSent(5);
  data.enableSensorReorientationNotification = eventSent(6);
  data.enableSensorDefectNotification = eventSent(7);
  data.scheduleBuilderType = std::string(ulvicore::kScheduleBuilderType);
  data.scheduleBuilderContent = _buildScheduleBuilderContent();
  data.roomsetIdList = scope["roomsetIds"].get<std::vector<std::string>>();
  data.rooms = scope["roomIds"].get<std::vector<std::string>>();
  if (!openApi) {
    std::vector<Json> scopes;
    for (const auto& s : _calculateUlviCoreRoomsetScopes()) scopes.push_back(s);
    data.roomsetScopes = std::move(scopes);
  }
  data.channelDescription = _buildChannelDescription();
  data.type = channelTypeCode();
  data.typeString = channelTypeIndex_.peek();
  data.organizationLabel = organizationLabel();
  if (openApi) {
    data.phone = ulvi::trimmed(phoneNumber_.peek());
    data.isCall = channelTypeIndex_.peek() == "twilio_call";
    data.firstName = data.label;
    const auto username = channel.openapi_username();
    if (username && !username->empty()) data.openapiUsername = *username;
    data.openapiConfig = _buildOpenApiConfig();
  }
  data.version = channel.currentVersion();
  return data;
}

Json NotificationEditDialogStore::buildUlviCoreTestRequestJson() const {
  ulvicore::NotificationChannelCreateRequest request;
  const std::string name = ulvi::trimmed(name_.peek());
  request.label = name.empty() ? "test" : name;
  std::vector<ulvicore::RoomsetScopeRequest> scopes;
  for (const auto& s : _calculateUlviCoreRoomsetScopes()) {
    ulvicore::RoomsetScopeRequest scope;
    scope.roomsetId = s["roomsetId"].get<std::string>();
    scope.mode = s["mode"].get<std::string>();
    if (s["roomIds"].is_array()) scope.roomIds = s["roomIds"].get<std::vector<std::string>>();
    scopes.push_back(std::move(scope));
  }
  request.roomsetScopes = std::move(scopes);
  request.channelNotificationType = channelTypeCode();
  request.channelNotification = _buildChannelDescription();
  request.enableFallNotification = eventSent(0);
  request.enableBedExitNotification = eventSent(1);
  request.enableLongTermExitNotification = eventSent(2);
  request.enableNoBedReturnNotification = eventSent(3);
  request.enableSensorConnectionUpNotification = eventSent(4);
  request.enableSensorConnectionDownNotification = eventSent(5);
  request.enableSensorReorientationNotification = eventSent(6);
  request.enableSensorDefectNotification = eventSent(7);
  request.enabled = enabled_.peek();
  request.organizationLabel = organizationLabel();
  request.scheduleBuilderType = std::string(ulvicore::kScheduleBuilderType);
  request.scheduleBuilderContent = _buildScheduleBuilderContent();
  return request.toJson();
}

}  // namespace tevra::admin::notifications
