// Loading a channel into NotificationEditDialogStore, the form's validation and the save to either server
// generation (or, for this machine's push channel, to the local storage).

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <map>
#include <stdexcept>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_names.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"
#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/schedule_definition.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/onesignal/one_signal_channel_local_storage.h"
#include "ulvi_common/domain/store/onesignal/one_signal_service.h"
#include "ulvi_common/domain/store/onesignal/one_signal_store.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/models/notification_channel_params.h"
#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"
#include "ulvi_common/utils/email_address.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::admin::notifications {

namespace {

using base::json::Json;
using Channel = ulvi::ObservableNotificationChannel;

using edit_detail::debugName;

// The two types whose number is checked by computeValidationMessage and saveNotification. Other
// types may carry a stale or empty number without being refused for it.
bool isPhoneType(const std::string& type) { return type == "twilio_call" || type == "twilio_sms"; }
using edit_detail::isEmailType;

// A record member read strictly: absent or null gives the fallback, a value of another kind is a fault of
// the record that ends the load (so the defaults are never mistaken for the channel).
[[noreturn]] void wrongKind(std::string_view key, std::string_view kind) {
  throw std::runtime_error("\"" + std::string(key) + "\" is not " + std::string(kind));
}
// Absent and null both come back as nullptr, so callers need one test. The pointer leads into the
// record itself: it holds only while that record lives and is not changed.
const Json* member(const Json& record, std::string_view key) {
  const auto it = record.find(std::string(key));
  if (it == record.end() || it->is_null()) return nullptr;
  return &*it;
}
std::string textOr(const Json& record, std::string_view key, std::string fallback) {
  const Json* v = member(record, key);
  if (!v) return fallback;
  if (!v->is_string()) wrongKind(key, "a text");
  return v->get<std::string>();
}
std::optional<bool> optBool(const Json& record, std::string_view key) {
  const Json* v = member(record, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongKind(key, "a boolean");
  return v->get<bool>();
}
// A fraction such as 2.5 or a quoted "3" is refused by wrongKind instead of being rounded or
// converted, because a converted value would be written back by the next save as if the channel
// had held it.
std::optional<std::int64_t> optInt(const Json& record, std::string_view key) {
  const Json* v = member(record, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) wrongKind(key, "a whole number");
  return v->get<std::int64_t>();
}
// Ids and map values may be stored as numbers or as texts. Both 12 and "12" give the text 12 here,
// without quotes, so they compare equal to the ids of the care units and rooms.
std::string jsonText(const Json& v) { return v.is_string() ? v.get<std::string>() : base::json::dumpJson(v); }

// The channel's record under `key` when it is a map.
const Json* recordUnder(const Channel& channel, const std::string& key) {
  const Json* r = channel.SourceDTO_NotificationChannels().get(key);
  return r && r->is_object() ? r : nullptr;
}

// An absolute http(s) URL with a host, as GLib parses it.
bool hasBlankOrControl(std::string_view text) {
  // The cast to unsigned matters: with a signed char, each byte of a UTF-8 letter (0x80 and above)
  // would be negative and would count as a control character.
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

// GLib takes a host with blanks in it ("hooks example org"): no server of that name can be asked.
bool isHostName(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[' || host.find(':') != std::string_view::npos) return true;  // an IPv6 address
  return std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           static_cast<unsigned char>(c) >= 0x80;  // an internationalized name
  });
}

bool isWebhookUrl(const std::string& text) {
  const std::string url = ulvi::trimmed(text);
  if (url.empty() || hasBlankOrControl(url)) return false;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const char* host = g_uri_get_host(uri);
  const bool ok = (scheme == "http" || scheme == "https") && host && isHostName(host);
  g_uri_unref(uri);
  return ok;
}

// The names a webhook body may hold between braces. webhookBodyProblem replaces them before it
// parses; a name not listed here stays in the body as it was typed.
constexpr std::string_view kWebhookPlaceholders[] = {"{EVENT_TEXT}", "{ROOM_LABEL}", "{ROOMSET_LABEL}",
                                                     "{ORGANIZATION_LABEL}"};

// Compares position by position, so the same ranges in another order count as different.
// scheduleEdited relies on it to tell whether the user touched the schedule, so a new field of the
// item that the form can edit has to be compared here as well.
bool sameSchedules(const std::vector<ulvi::TimescheduleItem>& a, const std::vector<ulvi::TimescheduleItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].everyday != b[i].everyday || a[i].start_hour != b[i].start_hour ||
        a[i].start_minute != b[i].start_minute || a[i].end_hour != b[i].end_hour ||
        a[i].end_minute != b[i].end_minute || a[i].days != b[i].days)
      return false;
  return true;
}

// A free coroutine that takes its arguments by value: its frame owns the use case and the
// parameters until the request ends, whatever becomes of the caller's copies. A null result of the
// use case means that nothing was created.
base::async::Task<bool> createVia(std::shared_ptr<ulvi::usecase::CreateNotificationChannelUseCase> useCase,
                                  ulvi::usecase::CreateNotificationChannelParams params) {
  if (!useCase) throw std::runtime_error("no CreateNotificationChannelUseCase");
  const auto saved = co_await useCase->execute(std::move(params));
  co_return saved != nullptr;
}

// Holds its arguments in its own frame as createVia does. A refusal without a stated reason
// becomes a default RequestFailure, so the outcome is still a failure and not a success.
base::async::Task<ulvi::ChangeOutcome> updateVia(
    std::shared_ptr<ulvi::usecase::UpdateNotificationChannelUseCase> useCase,
    ulvi::usecase::UpdateNotificationChannelParams params) {
  if (!useCase) throw std::runtime_error("no UpdateNotificationChannelUseCase");
  const auto result = co_await useCase->execute(std::move(params));
  if (result.success) co_return true;
  co_return result.why.value_or(ulvi::RequestFailure{});
}

// Without a storage this throws, which _saveOneSignalChannel turns into its error result.
base::async::Task<void> saveLocalVia(std::shared_ptr<ulvi::OneSignalChannelLocalStorage> storage, bool enabled) {
  if (!storage) throw std::runtime_error("no OneSignalChannelLocalStorage");
  co_await storage->saveLocalChannel(enabled);
}

// Clears isSaving however the save ends (also when its task is dropped mid-way).
struct SavingFlag {
  // A reference to the store's own observable, so the store has to outlive the coroutine that
  // holds this guard.
  base::rx::Observable<bool>& flag;
  ~SavingFlag() {
    base::rx::action(debugName("saveNotification.done"), [&] { flag.set(false); });
  }
};

}  // namespace

// ---- loading ----

std::string NotificationEditDialogStore::saveKey() const {
  // The key under which a server's record of the channel is kept in
  // SourceDTO_NotificationChannels. Loading, saving and putting back a refused record all use it,
  // so they must agree on it. Without an organization or a URL it is the empty text.
  const auto org = organization();
  return org ? org->apiInstanceUrl().value_or(std::string()) : std::string();
}

// Looks at the start of the number once blanks, dots and hyphens are removed: "+32 470-12.34"
// becomes "+324701234" and gives BE. A number without the plus sign, such as "0470", names no
// country. No listed prefix is the beginning of another, so the order of the table does not matter
// now; a shorter one that begins a longer one would have to stand after it.
std::optional<std::string> NotificationEditDialogStore::_countryFromPhonePrefix(std::string_view phone) {
  if (phone.empty()) return std::nullopt;
  std::string cleaned;
  for (const char c : phone)
    if (!g_ascii_isspace(c) && c != '.' && c != '-') cleaned += c;
  static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"+352", "LU"}, {"+351", "PT"}, {"+262", "RE"}, {"+31", "NL"}, {"+32", "BE"}, {"+33", "FR"},
      {"+34", "ES"},  {"+39", "IT"},  {"+41", "CH"},  {"+44", "GB"}, {"+45", "DK"}, {"+49", "DE"},
  };
  for (const auto& [prefix, country] : kPrefixes)
    if (cleaned.starts_with(prefix)) return std::string(country);
  return std::nullopt;
}

// Every field back to the constructor's value, so nothing of the previous opening (a webhook password, a
// script, mapping rows) shows in, or is saved into, the next channel. formInitialized stays.
void NotificationEditDialogStore::resetForm() {
  enabled_.set(true);
  name_.set(std::string());
  preferredLanguage_.set(std::string("en"));
  selectedEvents_.clear();
  loadedEvents_.clear();
  channelTypeIndex_.set(std::string("twilio_call"));
  phoneNumber_.set(std::string());
  selectedRetries_.set(3);
  selectedTemplate_.set(std::string("default_template"));
  answeringMachineDetection_.set(false);
  callMaxAttempts_.set(std::nullopt);
  callRetryDelaySeconds_.set(std::nullopt);
  callMaxTimeframeSeconds_.set(std::nullopt);
  burstRenotifyMinutes_.set(std::nullopt);
  autoAcknowledgeOnCampaignEnd_.set(std::nullopt);
  isAlwaysEnabled_.set(true);
  emailValid_.set(true);
  selectedCareUnits_.clear();
  availableCareUnits_.clear();
  selectedRooms_.clear();
  availableCareUnitsList_.clear();
  timeSchedulesList_.clear();
  countryCode_.set(std::string("BE"));
  phoneValid_.set(true);
  isSaving_.set(false);
  savedSuccessfully_.set(false);
  scriptContent_.set(std::string());
  allowAdminScriptEdit_.set(false);
  alertCodeMapRows_.clear();
  externalRefIntMapRows_.clear();
  externalRefStrMapRows_.clear();
  webhookUrl_.set(std::string());
  webhookVerb_.set(std::string("POST"));
  webhookContent_.set(std::string());
  webhookAuthType_.set(std::string("none"));
  webhookBasicUsername_.set(std::string());
  webhookBasicPassword_.set(std::string());
  webhookBearerToken_.set(std::string());
  webhookExecuteFromSensor_.set(false);
  emailRecipient_.set(std::string());
  emailSubject_.set(std::string());
  emailBody_.set(std::string());
  loadFailed_.set(false);
  foreignSchedule_.reset();
}

// The whole load runs inside one action, so the fields change together as one step. The old form
// and the old initial values go first; only then is the channel read. Any std::exception thrown
// while reading ends in the catch below, which drops the half-filled form and shows defaults with
// loadFailed_ set.
void NotificationEditDialogStore::initialize(std::shared_ptr<Channel> channel) {
  base::rx::action(debugName("initialize"), [&] {
    resetForm();
    notification_.set(channel);
    _clearInitialValues();
    try {
      bool isNew = true;
      // Which id proves that the server knows the channel depends on the channel's own type: id
      // for ulvicore, oid for the others. An ulvicore channel that has an oid but no id therefore
      // opens as a new one, and so does a null channel. saveNotificationOpenAPI repeats this rule
      // when it chooses between create and update.
      if (channel) isNew = channel->apiInstanceType() == ulvi::ApiType::ulvicore ? !channel->id() : !channel->oid();
      if (isNew) {
        _setDefaultValues();
      } else {
        _populateFormFields(*channel);
        // Taken once the form is filled, so the blank schedule row that the load may add belongs
        // to the starting state and is not taken for an edit. A new channel gets no such values,
        // and scheduleEdited then answers true.
        _storeInitialValues();
      }
      formInitialized_.set(true);
      ulvi::smartDebugPrint(std::string("NotificationEditDialogStore: Form initialized successfully for ") +
                            (isNew ? "new" : "existing") + " notification");
      ulvi::smartDebugPrint(std::string("NotificationEditDialogStore: isOneSignalChannel = ") +
                            (isOneSignalChannel() ? "true" : "false"));
    } catch (const std::exception& e) {
      ulvi::smartLogError("NotificationEditDialogStore: Error during initialization: ", e);
      // The defaults are shown, but never saved over the channel that could not be read.
      resetForm();
      _clearInitialValues();
      _setDefaultValues();
      // Has to follow resetForm, which sets this flag to false. While it is true,
      // computeValidationMessage gives the load error before any other message, and
      // saveNotification refuses to send the channel.
      loadFailed_.set(true);
      formInitialized_.set(true);
    }
  });
}

// Mostly the same values as resetForm, but the language comes from the services' locale instead of
// "en", and the care units are offered with column 0, in which nothing is selected beforehand. It
// also serves as the form shown after a failed load.
void NotificationEditDialogStore::_setDefaultValues() {
  enabled_.set(true);
  name_.set(std::string());
  preferredLanguage_.set(services_.locale());
  selectedEvents_.clear();
  loadedEvents_.clear();
  channelTypeIndex_.set(std::string("twilio_call"));
  phoneNumber_.set(std::string());
  selectedRetries_.set(3);
  callMaxAttempts_.set(std::nullopt);
  callRetryDelaySeconds_.set(std::nullopt);
  callMaxTimeframeSeconds_.set(std::nullopt);
  burstRenotifyMinutes_.set(std::nullopt);
  autoAcknowledgeOnCampaignEnd_.set(std::nullopt);
  selectedTemplate_.set(std::string("default_template"));
  answeringMachineDetection_.set(false);
  isAlwaysEnabled_.set(true);
  countryCode_.set(std::string("BE"));
  phoneValid_.set(true);
  emailValid_.set(true);
  selectedCareUnits_.clear();
  selectedRooms_.clear();
  timeSchedulesList_.clear();
  loadCareUnits(0);
}

// The organization's type, not the channel's, decides which reader is used; without an
// organization it is the OpenAPI one. saveNotification makes the same choice for writing, and the
// two must stay alike, or a form filled by one reader would be saved by the other generation's
// builder.
void NotificationEditDialogStore::_populateFormFields(const Channel& channel) {
  enabled_.set(channel.enabled());
  ulvi::smartDebugPrint("NotificationEditDialogStore: _populateFormFields - SourceDTO data:");
  std::string keys;
  for (const auto& key : channel.SourceDTO_NotificationChannels().keys()) keys += (keys.empty() ? "" : ", ") + key;
  ulvi::smartDebugPrint("  - SourceDTO keys: [" + keys + "]");
  // A record can hold webhook passwords and tokens, so each one goes through maskChannelSecrets
  // before it is logged. A new log of record data needs the same step.
  for (const auto& [key, record] : channel.SourceDTO_NotificationChannels())
    ulvi::logger().user("  - " + key + ": " + ulvi::maskChannelSecrets(record).dump());
  const auto org = organization();
  if (org && org->apiInstanceType() == ulvi::ApiType::ulvicore)
    _populateFormFieldsUlviCore(channel);
  else
    _populateFormFieldsOpenAPI(channel);
}

// Reads from two places: the record under saveKey for the name and the phone, and openapi_config
// for the language, events, rooms and schedule. The channel's own label and phone are used only
// when there is no record at all. A record that lacks "firstName" gives an empty name, not the
// label.
void NotificationEditDialogStore::_populateFormFieldsOpenAPI(const Channel& channel) {
  enabled_.set(channel.enabled());
  const Json* record = recordUnder(channel, saveKey());
  name_.set(record ? textOr(*record, "firstName", std::string()) : channel.label());
  selectedEvents_.clear();
  const auto config = channel.openapi_config();
  const bool hasConfig = config && config->is_object();
  // The numbers are the form's event kinds, 0 for fall and 1 for bed exit, the same as the first
  // two positions of the ulvicore switches. This generation's config is read for these two alone.
  std::vector<int> events;
  if (!hasConfig) {
    preferredLanguage_.set(std::string("en"));
  } else {
    preferredLanguage_.set(textOr(*config, "preferredLanguage", "en"));
    if (optBool(*config, "enableFallNotification").value_or(false)) events.push_back(0);
    if (optBool(*config, "enableBedExitNotification").value_or(false)) events.push_back(1);
  }
  selectedEvents_.replaceAll(std::move(events));
  channelTypeIndex_.set(channel.typeStr());
  const std::string phone = record ? textOr(*record, "phone", std::string()) : channel.phone();
  phoneNumber_.set(phone);
  // The number's own country first (a Swiss number is Swiss), "BE" for what names none.
  countryCode_.set(ulvi::usecase::regionOfNumber(phone).value_or(_countryFromPhonePrefix(phone).value_or("BE")));
  // Here a number counts as valid as soon as it is not empty; its format is not examined during
  // the load.
  phoneValid_.set(!phone.empty());
  selectedRetries_.set(1);
  selectedTemplate_.set(std::string("default_template"));
  answeringMachineDetection_.set(false);

  // Here the scope is found from the other side: each roomset lists the users it serves, and those
  // listing this channel's computed id are selected. They are collected by label, which is why
  // loadCareUnits is called with column 1, where units are matched by label and not by id.
  std::vector<std::string> units;
  const auto org = organization();
  const auto userId = channel.computedId();
  if (org && org->roomSets() && userId) {
    for (const auto& rs : *org->roomSets()) {
      const auto authorized = rs->getAuthorizedUserIdList().value_or(std::vector<std::string>{});
      if (std::find(authorized.begin(), authorized.end(), *userId) != authorized.end())
        units.push_back(rs->label().value_or(std::string()));
    }
  }
  selectedCareUnits_.replaceAll(std::move(units));
  std::vector<std::string> rooms;
  if (hasConfig)
    if (const Json* list = member(*config, "notificationSourceCustomRoomList"); list && list->is_array())
      for (const auto& id : *list) rooms.push_back(jsonText(id));
  selectedRooms_.replaceAll(std::move(rooms));
  // Must come after both selections are set, because refreshCareUnits reads them to decide which
  // units and rooms start out selected.
  loadCareUnits(1);

  timeSchedulesList_.clear();
  if (hasConfig && (optBool(*config, "isFallNotificationScheduled").value_or(false) ||
                    optBool(*config, "isBedNotificationScheduled").value_or(false))) {
    // The fall ranges are preferred, and the bed ranges are read only if the fall key does not
    // exist. The test is on the key, not the value: a fall key that holds null gives no range and
    // does not lead to the bed ranges.
    const Json* ranges = member(*config, "fallNotificationScheduledRanges");
    if (!config->contains("fallNotificationScheduledRanges"))
      ranges = member(*config, "bedNotificationScheduledRanges");
    // Only the first range is shown, as one row for every day. Hours or minutes that are absent
    // fall back to 21:00 to 07:00, so a range holding just startHourLocalTime 22 becomes 22:00 to
    // 07:00.
    if (ranges && ranges->is_array() && !ranges->empty() && ranges->front().is_object()) {
      const Json& r = ranges->front();
      const int sh = static_cast<int>(optInt(r, "startHourLocalTime").value_or(21));
      const int sm = static_cast<int>(optInt(r, "startMinuteLocalTime").value_or(0));
      const int eh = static_cast<int>(optInt(r, "endHourLocalTime").value_or(7));
      const int em = static_cast<int>(optInt(r, "endMinuteLocalTime").value_or(0));
      timeSchedulesList_.push_back(ulvi::TimescheduleItem(true, {}, sh, sm, eh, em));
    }
  }
  if (!timeSchedulesList_.empty()) {
    const auto& first = timeSchedulesList_.peek().front();
    // Equal start and end stand for no restriction: 08:00 to 08:00 turns on the always-enabled
    // switch, 21:00 to 07:00 turns it off. Without any range the switch is on, and a default row
    // is added so that the list is not empty.
    isAlwaysEnabled_.set(first.start_hour == first.end_hour && first.start_minute == first.end_minute);
  } else {
    isAlwaysEnabled_.set(true);
    addTimeSchedule(ulvi::TimescheduleItem());
  }
}

// Fills the form from the channel's typed members and goes to the raw record where those say
// nothing. What lies in the channel description depends on the type, so one branch reads it per
// type. A member of the wrong kind in the raw record throws out of this method and makes
// initialize fail the load.
void NotificationEditDialogStore::_populateFormFieldsUlviCore(const Channel& channel) {
  enabled_.set(channel.enabled());
  name_.set(channel.label());
  preferredLanguage_.set(channel.preferedLanguage());
  const Json* record = recordUnder(channel, saveKey());

  // The four alert kinds and the four sensor kinds, as the channel's switches hold them.
  const bool switches[8] = {channel.enableFallNotification(),
                            channel.enableBedExitNotification(),
                            channel.enableLongTermExitNotification(),
                            channel.enableNoBedReturnNotification(),
                            channel.enableSensorConnectionUpNotification(),
                            channel.enableSensorConnectionDownNotification(),
                            channel.enableSensorReorientationNotification(),
                            channel.enableSensorDefectNotification()};
  // The position in the array is the event kind kept in the form, so switches and kKeys must have
  // the same order. With fall and sensor defect on, events becomes 0 and 7. The raw record is
  // asked only when no switch is on.
  std::vector<int> events;
  for (int kind = 0; kind < 8; ++kind)
    if (switches[kind]) events.push_back(kind);
  if (events.empty() && record) {
    static constexpr std::string_view kKeys[8] = {"enableFallNotification",
                                                  "enableBedExitNotification",
                                                  "enableLongTermExitNotification",
                                                  "enableNoBedReturnNotification",
                                                  "enableSensorConnectionUpNotification",
                                                  "enableSensorConnectionDownNotification",
                                                  "enableSensorReorientationNotification",
                                                  "enableSensorDefectNotification"};
    for (int kind = 0; kind < 8; ++kind)
      if (optBool(*record, kKeys[kind]).value_or(false)) events.push_back(kind);
  }
  // Copied before the next line moves the list away; after that move the events could no longer be
  // read from it.
  loadedEvents_ = std::set<int>(events.begin(), events.end());
  selectedEvents_.replaceAll(std::move(events));
  channelTypeIndex_.set(channel.typeStr());
  const std::string type = channel.typeStr();

  // Call settings win over sms settings when a channel has both. Their presence alone sends the
  // channel to loadPhoneAndCountry, whatever its type says, and so does a type that is neither
  // script, webhook nor email.
  const auto call = channel.twilioCall();
  const auto sms = call ? std::nullopt : channel.twilioSms();
  const auto description = channel.channelDescription();
  const bool hasDescription = description && !description->empty();
  if (call || sms || (type != "alert_script" && type != "webhook" && !isEmailType(type))) {
    loadPhoneAndCountry(channel);
  } else if (type == "alert_script" && hasDescription) {
    try {
      const Json d = base::json::parseJsonLenient(*description);
      scriptContent_.set(textOr(d, "script", std::string()));
      allowAdminScriptEdit_.set(optBool(d, "allowAdminScriptEdit").value_or(false));
      // Turns a JSON map into rows of two cells, key and value, both as text: {"12": 5} gives a
      // row with 12 and 5. computeValidationMessage relies on this cell order for
      // externalRefIntMapRows_. A key that is absent, or that holds something other than a map,
      // leaves no rows.
      const auto rowsOf = [&](std::string_view key, base::rx::ObservableList<MapRow>& rows) {
        rows.clear();
        if (const Json* map = member(d, key); map && map->is_object())
          for (const auto& [k, v] : map->items()) {
            auto row = newRow();
            row->replaceAll({k, jsonText(v)});
            rows.push_back(row);
          }
      };
      rowsOf("alertCodeMap", alertCodeMapRows_);
      rowsOf("externalRefIntMap", externalRefIntMapRows_);
      rowsOf("externalRefStrMap", externalRefStrMapRows_);
    } catch (const std::exception& e) {
      ulvi::smartDebugPrint(std::string("Error loading AlertScript data: ") + e.what());
    }
  } else if (type == "webhook" && hasDescription) {
    try {
      const Json d = base::json::parseJsonLenient(*description);
      webhookUrl_.set(textOr(d, "Url", std::string()));
      webhookVerb_.set(textOr(d, "Verb", "POST"));
      webhookContent_.set(textOr(d, "Content", std::string()));
      webhookExecuteFromSensor_.set(optBool(d, "ExecuteFromSensor").value_or(false));
      webhookBasicUsername_.set(textOr(d, "BasicAuthentication", std::string()));
      webhookBasicPassword_.set(textOr(d, "BasicPassword", std::string()));
      webhookBearerToken_.set(textOr(d, "BearerAuthentication", std::string()));
      // The stored name is compared without regard to case and put into the form's own spelling,
      // so "BASICAUTHENTICATION" becomes "basicAuthentication". A name that matches neither leaves
      // "none". The ASCII function keeps the result independent of the system's language.
      std::string auth = "none";
      if (const Json* a = member(d, "AuthenticationType"); a && a->is_string()) {
        std::string lower = a->get<std::string>();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
        if (lower == "basicauthentication") auth = "basicAuthentication";
        if (lower == "bearertoken") auth = "bearerToken";
      }
      webhookAuthType_.set(auth);
    } catch (const std::exception& e) {
      ulvi::smartDebugPrint(std::string("Error loading Webhook data: ") + e.what());
    }
  } else if (isEmailType(type)) {
    if (const auto mail = channel.emailNotification()) {
      emailRecipient_.set(mail->emailAddress.value_or(std::string()));
      emailSubject_.set(mail->subject.value_or(std::string()));
      emailBody_.set(mail->body.value_or(std::string()));
    }
  }

  // The retry settings come from the call settings, then sms, then the raw record; if none is
  // there, the values from resetForm stay. Of the call settings, an absent repeat becomes 3 and an
  // absent answering machine switch becomes false, while the other limits stay empty, so the form
  // can tell "not set" from a number.
  if (call) {
    selectedRetries_.set(static_cast<int>(call->repeat.value_or(3)));
    answeringMachineDetection_.set(call->activateAnsweringMachineDetection.value_or(false));
    callMaxAttempts_.set(call->maxAttempts);
    callRetryDelaySeconds_.set(call->retryDelaySeconds);
    callMaxTimeframeSeconds_.set(call->maxTimeframeSeconds);
    burstRenotifyMinutes_.set(call->burstRenotifyMinutes);
    autoAcknowledgeOnCampaignEnd_.set(call->autoAcknowledgeOnCampaignEnd);
  } else if (sms) {
    selectedRetries_.set(1);
    answeringMachineDetection_.set(false);
    callMaxAttempts_.set(std::nullopt);
    callRetryDelaySeconds_.set(std::nullopt);
    callMaxTimeframeSeconds_.set(std::nullopt);
    burstRenotifyMinutes_.set(std::nullopt);
    autoAcknowledgeOnCampaignEnd_.set(std::nullopt);
  } else if (record) {
    selectedRetries_.set(static_cast<int>(optInt(*record, "repeat").value_or(3)));
    answeringMachineDetection_.set(optBool(*record, "activateAnsweringMachineDetection").value_or(false));
    callMaxAttempts_.set(optInt(*record, "maxAttempts"));
    callRetryDelaySeconds_.set(optInt(*record, "retryDelaySeconds"));
    callMaxTimeframeSeconds_.set(optInt(*record, "maxTimeframeSeconds"));
    burstRenotifyMinutes_.set(optInt(*record, "burstRenotifyMinutes"));
    autoAcknowledgeOnCampaignEnd_.set(optBool(*record, "autoAcknowledgeOnCampaignEnd"));
  }

  std::vector<std::string> units;
  std::vector<std::string> rooms;
  const auto scopes = channel.roomsetScopes();
  // Scopes win over the older lists, and the two are not mixed. A scope with mode "AllRooms" adds
  // its roomset to the units; one with "SpecificRooms" adds only its rooms, and refreshCareUnits
  // later selects the unit because one of its rooms is selected. For example, roomset 7 with rooms
  // 12 and 13 gives no unit and the rooms 12 and 13. Other modes add nothing.
  if (!scopes.empty()) {
    ulvi::smartDebugPrint("NotificationEditDialogStore: Loading from roomsetScopes (new format)");
    for (const auto& scope : scopes) {
      if (!scope.is_object()) continue;
      const Json* roomset = member(scope, "roomsetId");
      if (!roomset) continue;
      const std::string mode = textOr(scope, "mode", std::string());
      if (mode == "AllRooms") {
        units.push_back(jsonText(*roomset));
      } else if (mode == "SpecificRooms") {
        if (const Json* ids = member(scope, "roomIds"); ids && ids->is_array())
          for (const auto& id : *ids) rooms.push_back(jsonText(id));
      }
    }
  } else {
    ulvi::smartDebugPrint("NotificationEditDialogStore: Loading from old format (roomsetIdList + rooms)");
    units = channel.roomsetIdList();
    const auto listed = channel.rooms();
    std::string shown;
    for (const auto& r : listed.value_or(std::vector<std::string>{})) shown += (shown.empty() ? "" : ", ") + r;
    ulvi::smartDebugPrint("NotificationEditDialogStore: notification.rooms = [" + shown + "]");
    if (listed) rooms = *listed;
  }
  selectedCareUnits_.replaceAll(std::move(units));
  selectedRooms_.replaceAll(std::move(rooms));
  // Column 2 matches the units by id, since the scopes and roomsetIdList hold ids and not labels.
  loadCareUnits(2);

  // A schedule another tool wrote is not ours to read; it is kept as it is unless the user edits it.
  const std::string builder = channel.scheduleBuilderType();
  const auto content = channel.scheduleBuilderContent();
  // Kept only when the schedule has content and was written under another builder type. Both save
  // paths put this pair back for as long as scheduleEdited answers false.
  if (builder != ulvicore::kScheduleBuilderType && content && !content->empty())
    foreignSchedule_ = std::make_pair(builder, *content);
  timeSchedulesList_.replaceAll(channel.notifScheduleList());
  isAlwaysEnabled_.set(channel.notifScheduleListEnabled());
  if (timeSchedulesList_.empty()) addTimeSchedule(ulvi::TimescheduleItem());
}

// Collects a number and a country hint, from the call or sms settings first and then from the
// channel description for whatever is still absent. A number found in the settings is not replaced
// by the one in the description. A description that cannot be parsed is logged, and the number
// found so far is kept.
void NotificationEditDialogStore::loadPhoneAndCountry(const Channel& channel) {
  const auto call = channel.twilioCall();
  const auto sms = call ? std::nullopt : channel.twilioSms();
  const bool withSettings = call || sms;
  std::string phone;
  std::optional<std::string> hint;
  if (call) {
    phone = call->phoneNumber.value_or(std::string());
    hint = call->iso2;
  } else if (sms) {
    phone = sms->phoneNumber.value_or(std::string());
    hint = sms->iso2;
  } else {
    phone = channel.phone();
  }
  bool valid = !phone.empty();
  const auto description = channel.channelDescription();
  if ((!withSettings || !hint || hint->empty() || phone.empty()) && description && !description->empty()) {
    try {
      const Json d = base::json::parseJsonLenient(*description);
      if (!d.is_object()) throw std::runtime_error("not an object");
      if (phone.empty()) {
        // Two spellings of each key are accepted. The choice goes by whether the first key exists,
        // so a "PhoneNumber" holding null is not followed by a look at "phoneNumber"; the same
        // goes for "iso2" and "countryCode".
        const Json* p = d.contains("PhoneNumber") ? member(d, "PhoneNumber") : member(d, "phoneNumber");
        if (p && p->is_string() && !p->get<std::string>().empty()) {
          phone = p->get<std::string>();
          valid = true;
        }
      }
      if (!hint || hint->empty()) {
        const Json* h = d.contains("iso2") ? member(d, "iso2") : member(d, "countryCode");
        hint = h && h->is_string() ? std::optional<std::string>(h->get<std::string>()) : std::nullopt;
      }
    } catch (const std::exception& e) {
      const char* what = call  ? "Error parsing channelDescription for Call phone: "
                         : sms ? "Error parsing channelDescription for SMS phone: "
                               : "Error parsing channelDescription for phone: ";
      ulvi::smartDebugPrint(std::string(what) + e.what());
      if (!withSettings) hint.reset();
    }
  }
  phoneNumber_.set(phone);
  phoneValid_.set(valid);
  // The number itself has the first say, by regionOfNumber and then by the prefix table. Only when
  // both find nothing does the stored hint count, in upper case, so "fr" becomes "FR"; without a
  // hint the answer is BE. A hint that contradicts the number therefore has no effect.
  std::optional<std::string> country = ulvi::usecase::regionOfNumber(phone);
  if (!country) country = _countryFromPhonePrefix(phone);
  if (!country && hint && !hint->empty()) {
    std::string upper = *hint;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return g_ascii_toupper(c); });
    country = upper;
  }
  countryCode_.set(country.value_or("BE"));
}

// The column says how saved selections are matched: 0 for none, 1 by label, 2 by id. Both lists
// are emptied first, because refreshCareUnits keeps the state of units it already finds there, and
// those belong to the form shown before. The reaction is made once and serves later loads too,
// since it reads careUnitsColumn_ each time it runs.
void NotificationEditDialogStore::loadCareUnits(int column) {
  careUnitsColumn_ = column;
  availableCareUnitsList_.clear();
  availableCareUnits_.clear();
  refreshCareUnits();
  if (!followCareUnits_) {
    followCareUnits_ = base::rx::reaction([this] { return careUnitsShape(); }, [this] { refreshCareUnits(); },
                                          {.name = debugName("followCareUnits")});
  }
}

namespace {

// Roomsets without a label, or with one that starts with an underscore, are not offered. The
// methods below dereference the label right after this test, so it must go on refusing roomsets
// that have none.
bool offeredUnit(const std::shared_ptr<ulvi::ObservableRoomset>& rs) {
  const auto label = rs->label();
  return label && !label->starts_with("_");
}

}  // namespace

// Lists what the reaction in loadCareUnits watches, one text per unit and per room, such as "u 7
// North" followed by "r 12 Bath". Adding, removing, renaming or moving a unit or room changes the
// list and triggers a refresh. Anything else that refreshCareUnits should follow has to be read
// here, or its change goes unnoticed.
std::vector<std::string> NotificationEditDialogStore::careUnitsShape() const {
  std::vector<std::string> shape;
  const auto org = organization();
  if (!org || !org->roomSets()) return shape;
  for (const auto& rs : *org->roomSets()) {
    if (!offeredUnit(rs)) continue;
    shape.push_back("u " + rs->roomsetOid().value_or(std::string()) + " " + *rs->label());
    if (!rs->rooms()) continue;
    for (const auto& r : *rs->rooms())
      shape.push_back("r " + r->roomOid().value_or(std::string()) + " " + r->label().value_or(std::string()));
  }
  return shape;
}

// Rebuilds the offered units from the organization's roomsets and carries over the objects already
// on show. Saved selections are applied only to units and rooms that appear for the first time;
// for a known one, the person's later choice stands. Units no longer in the organization drop out
// because they are not copied to the new list.
void NotificationEditDialogStore::refreshCareUnits() {
  const int column = careUnitsColumn_;
  const auto org = organization();
  if (!org || !org->roomSets()) {
    availableCareUnitsList_.clear();
    availableCareUnits_.clear();
    return;
  }
  const auto& selectedUnits = selectedCareUnits_.peek();
  const auto& selectedRooms = selectedRooms_.peek();
  const auto contains = [](const std::vector<std::string>& list, const std::string& v) {
    return std::find(list.begin(), list.end(), v) != list.end();
  };
  // A unit or room offered already keeps its object, and so what the person chose and opened in it.
  std::map<std::string, CareUnitPtr> shown;
  for (const auto& unit : availableCareUnitsList_.peek()) shown.emplace(unit->id, unit);
  std::vector<CareUnitPtr> units;
  for (const auto& rs : *org->roomSets()) {
    if (!offeredUnit(rs)) continue;
    const std::string id = rs->roomsetOid().value_or(std::string());
    const auto before = shown.find(id);
    const bool known = before != shown.end();
    auto unit = known ? before->second : std::make_shared<CareUnit>();
    // Each shown unit is handed out once. If two roomsets share an id, the second gets a new
    // object, so the list does not hold the same unit twice.
    if (known) shown.erase(before);
    std::map<std::string, RoomPtr> shownRooms;
    // The old rooms must be gathered before unit->rooms is cleared below; for a known unit this
    // map is then what keeps their objects, and with them their selection, alive.
    for (const auto& room : unit->rooms) shownRooms.emplace(room->id, room);
    unit->id = id;
    unit->label = *rs->label();
    unit->rooms.clear();
    // Rooms are collected from every roomset with this id, not just from the current one, so a
    // unit split over several roomsets shows all its rooms.
    for (const auto& other : *org->roomSets()) {
      if (other->roomsetOid().value_or(std::string()) != unit->id || !other->rooms()) continue;
      for (const auto& r : *other->rooms()) {
        const std::string roomId = r->roomOid().value_or(std::string());
        const auto old = shownRooms.find(roomId);
        auto room = old != shownRooms.end() ? old->second : std::make_shared<Room>();
        if (old == shownRooms.end()) {
          room->id = roomId;
          // Also applies to a room that turns up later in a unit already shown: it starts out
          // selected if the saved list names it. With column 0 it starts unselected.
          room->isSelected = column != 0 && contains(selectedRooms, room->id);
        } else {
          shownRooms.erase(old);
        }
        room->label = r->label().value_or(column == 0 ? "??" : "no_room");
        unit->rooms.push_back(room);
      }
    }
    // A new unit is selected if the saved units name it or if one of its rooms is selected, and a
    // selected room decides the mode. Unit 7 named by itself becomes allRooms and stays closed;
    // unit 7 with room 12 selected becomes customList and is opened, even if the unit is named as
    // well.
    if (!known && column != 0) {
      const bool byKey = contains(selectedUnits, column == 1 ? unit->label : unit->id);
      const bool byRoom =
          std::any_of(unit->rooms.begin(), unit->rooms.end(), [](const RoomPtr& r) { return r->isSelected; });
      unit->isSelected = byKey || byRoom;
      if (unit->isSelected) {
        // A unit chosen whole stays whole even while it has no rooms: as a custom list without rooms the
        // next save would drop it from the scope.
        const bool whole = !byRoom;
        unit->selectionMode = whole ? RoomSelectionMode::allRooms : RoomSelectionMode::customList;
        unit->isExpanded = !whole;
      }
    }
    units.push_back(unit);
  }
  // The labels follow the organization's sorted order, while the units keep the order of roomSets,
  // so a position in one list does not point to the same unit in the other.
  std::vector<std::string> labels;
  for (const auto& rs : org->roomSetsSorted())
    if (offeredUnit(rs)) labels.push_back(*rs->label());
  // Both lists are replaced in one action, so an observer does not meet new units beside old
  // labels.
  base::rx::action(debugName("refreshCareUnits"), [&] {
    availableCareUnitsList_.replaceAll(std::move(units));
    availableCareUnits_.replaceAll(std::move(labels));
  });
}

// ---- validation ----

bool NotificationEditDialogStore::_isPhoneRequiredForChannelType() const {
  return isPhoneType(channelTypeIndex_.get());
}

// One check per type: a stale verdict of another type's field never blocks nor passes this one.
std::optional<std::string> NotificationEditDialogStore::computeValidationMessage() const {
  // Gives the key of the first problem found, or nothing when the form can be saved; the order of
  // the tests is thus the order in which the user meets the messages. A failed load comes before
  // all else. This machine's push channel needs only an event, as it has no name or scope to check
  // here.
  if (loadFailed_.get()) return "admin.notification.load_failed_error";
  if (isOneSignalChannel()) {
    if (selectedEvents_.empty()) return "admin.notification.no_triggering_events";
    return std::nullopt;
  }
  if (ulvi::trimmed(name_.get()).empty()) return "tevra.label_required_error";
  if (selectedEvents_.empty()) return "admin.notification.no_triggering_events";
  if (selectedCareUnits_.empty() && selectedRooms_.empty()) return "admin.notification.no_scope_defined";
  const std::string& type = channelTypeIndex_.get();
  if (isPhoneType(type)) {
    const std::string phone = ulvi::trimmed(phoneNumber_.get());
    if (phone.empty()) return "tevra.phone_number_required_error";
    if (!phoneValid_.get()) return "tevra.invalid_phone_number_error";
  } else if (isEmailType(type)) {
    if (!ulvi::isValidEmailAddress(ulvi::trimmed(emailRecipient_.get()))) return "tevra.invalid_email_error";
  } else if (type == "webhook") {
    if (auto problem = webhookUrlProblem(webhookUrl_.get())) return problem;
    if (auto problem = webhookBodyProblem(webhookContent_.get())) return problem;
  } else if (type == "alert_script") {
    if (ulvi::trimmed(scriptContent_.get()).empty()) return "admin.notification.script_required_error";
    // A row the save keeps (its key is not blank) must hold a whole number: it is never written as 0.
    for (const auto& row : externalRefIntMapRows_.items()) {
      const auto& cells = row->items();
      if (cells.size() < 2 || ulvi::trimmed(cells[0]).empty()) continue;
      if (!isWholeMappingNumber(cells[1])) return "admin.notification.invalid_integer_mapping_error";
    }
  }
  if (!emailValid_.get()) return "tevra.invalid_email_error";
  return std::nullopt;
}

bool NotificationEditDialogStore::isValidWebhookUrl(std::string_view text) { return isWebhookUrl(std::string(text)); }

std::optional<std::string> NotificationEditDialogStore::webhookUrlProblem(std::string_view text) {
  if (isWebhookUrl(std::string(text))) return std::nullopt;
  const std::string url = ulvi::trimmed(text);
  if (!url.empty() && hasBlankOrControl(url)) return "admin.notification.webhook_url_blank_error";
  return "admin.notification.invalid_webhook_url_error";
}

// An empty body is accepted. Otherwise the text must parse as JSON once the placeholders are
// filled: {"text": "{EVENT_TEXT}"} becomes {"text": "x"} and passes, while {"text": {EVENT_TEXT}}
// becomes {"text": x} and is refused. Only the local copy is changed, not the form's text.
std::optional<std::string> NotificationEditDialogStore::webhookBodyProblem(std::string_view text) {
  std::string body = ulvi::trimmed(text);
  if (body.empty()) return std::nullopt;
  // Each placeholder becomes a text of letters: inside quotes that is what the server writes, outside them it is
  // no JSON value.
  for (const auto placeholder : kWebhookPlaceholders) {
    // The search goes on one character further, just behind the "x" put in, so the loop moves
    // forward with each replacement and ends.
    for (auto at = body.find(placeholder); at != std::string::npos; at = body.find(placeholder, at + 1))
      body.replace(at, placeholder.size(), "x");
  }
  if (base::json::tryParseJsonLenient(body)) return std::nullopt;
  return "admin.notification.invalid_webhook_body_error";
}

// The whole trimmed text must be a number that fits 64 bits. " 42 " and "-7" pass. "12a" and "3.5"
// fail because from_chars stops before the end, "+5" because it takes no plus sign, and
// 9223372036854775808 because it is one above the largest value.
bool NotificationEditDialogStore::isWholeMappingNumber(std::string_view text) {
  const std::string value = ulvi::trimmed(text);
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  return !value.empty() && ec == std::errc() && end == value.data() + value.size();
}

// ---- saving ----

bool NotificationEditDialogStore::scheduleEdited() const {
  // Without stored starting values the schedule counts as edited, so the form's own rows are
  // saved. Otherwise the current values are compared with the loaded ones: a change that the user
  // took back is no edit, and a foreign schedule is then still kept.
  if (!initial_.timeSchedulesList || !initial_.isAlwaysEnabled) return true;
  return isAlwaysEnabled_.peek() != *initial_.isAlwaysEnabled ||
         !sameSchedules(timeSchedulesList_.peek(), *initial_.timeSchedulesList);
}

// Waits half a second, checks the form as it then stands, and hands it to the writer for the
// organization's type. Each outcome is returned as a result with a message key; a std::exception
// on the way, including the one for a null channel, ends in "something_went_wrong_during_save".
base::async::Task<SaveNotificationResult> NotificationEditDialogStore::saveNotification(
    std::shared_ptr<Channel> channel) {
  // Tested and set with no suspension between: a second click during the wait is refused.
  if (isSaving_.peek()) co_return SaveNotificationResult{false, "Already saving"};
  base::rx::action(debugName("saveNotification"), [&] { isSaving_.set(true); });
  // Made only after the refusal above, so a refused second call does not clear the flag of the
  // save still running. It stands outside the try and before the first co_await, which makes it
  // cover all the ways out from here on.
  SavingFlag clearOnExit{isSaving_};
  try {
    auto& scheduler = services_.scheduler ? *services_.scheduler : base::async::Scheduler::current();
    co_await base::async::delay(std::chrono::milliseconds(500), {}, scheduler);
    if (!channel) throw std::runtime_error("no channel to save");
    // The local push channel leaves here, before the tests for name, phone and scope, which do not
    // concern it.
    if (isOneSignalChannel()) co_return co_await _saveOneSignalChannel();

    if (loadFailed_.peek()) co_return SaveNotificationResult{false, "admin.notification.load_failed_error"};
    if (!emailValid_.peek() && !channel->id()) co_return SaveNotificationResult{false, "invalid_email_error"};
    // These tests run before computeValidationMessage and have message keys of their own for some
    // of the same problems: a blank name gives "first_name_required_error" here, not
    // "tevra.label_required_error". Moving them after it would change the keys the caller
    // receives. An empty phone number passes here and is caught by the later call.
    if (ulvi::trimmed(name_.peek()).empty()) co_return SaveNotificationResult{false, "first_name_required_error"};
    if (isPhoneType(channelTypeIndex_.peek()) && !ulvi::trimmed(phoneNumber_.peek()).empty() && !phoneValid_.peek())
      co_return SaveNotificationResult{false, "invalid_phone_number_error"};
    if (selectedCareUnits_.empty() && selectedRooms_.empty())
      co_return SaveNotificationResult{false, "admin.notification.no_scope_defined"};
    if (selectedEvents_.empty()) co_return SaveNotificationResult{false, "admin.notification.no_triggering_events"};
    // The form may have changed during the wait: the type's own rule decides at this moment.
    if (const auto message = computeValidationMessage()) co_return SaveNotificationResult{false, *message};

    ulvi::smartDebugPrint("NotificationEditDialogStore: Notification properties:");
    ulvi::smartDebugPrint("  - notification.id: " + channel->id().value_or("null"));
    ulvi::smartDebugPrint("  - notification.oid: " + channel->oid().value_or("null"));
    ulvi::smartDebugPrint("  - notification.apiInstanceType: " +
                          std::string(ulvi::toString(channel->apiInstanceType())));

    const auto org = organization();
    SaveNotificationResult result;
    if (org && org->apiInstanceType() == ulvi::ApiType::ulvicore)
      result = co_await saveNotificationUlviCore(!channel->id(), channel);
    else
      result = co_await saveNotificationOpenAPI(channel);
    if (result.success) base::rx::action(debugName("saveNotification.saved"), [&] { savedSuccessfully_.set(true); });
    co_return result;
  } catch (const std::exception& e) {
    ulvi::smartLogError("Error saving notification: ", e);
  }
  co_return SaveNotificationResult{false, "something_went_wrong_during_save"};
}

// Builds the new record on top of the channel's previous one, or on an empty object if there was
// none or it was not a map. A failure while building is reported under its own key, and nothing
// has been written to the channel by then.
base::async::Task<SaveNotificationResult> NotificationEditDialogStore::saveNotificationUlviCore(
    bool isCreating, std::shared_ptr<Channel> channel) {
  const std::string key = saveKey();
  const auto previous = channel->SourceDTO_NotificationChannels().lookup(key);
  Json record;
  try {
    record = _buildUlviCoreSourceRecord(previous && previous->is_object() ? *previous : Json::object(), isCreating,
                                        channel->id());
  } catch (const std::exception& e) {
    ulvi::smartLogError("Error preparing channel description JSON: ", e);
    co_return SaveNotificationResult{false, "error_processing_channel_details"};
  }
  // Has to follow the build, since it overwrites the schedule members with the pair read at load
  // time. _saveNotificationToService does the same for the update data; both places must agree, or
  // the record kept in the list would differ from what is sent.
  if (foreignSchedule_ && !scheduleEdited()) {
    record["scheduleBuilderType"] = foreignSchedule_->first;
    record["scheduleBuilderContent"] = foreignSchedule_->second;
  }
  ulvi::smartDebugPrint("NotificationEditDialogStore: Final data before API call:");
  ulvi::smartDebugPrint(std::string("  - isCreating: ") + (isCreating ? "true" : "false"));
  ulvi::smartDebugPrint("  - updatedData: " + ulvi::maskChannelSecrets(record).dump());
  // The previous record is passed on even if it is not a map, so a refusal can restore exactly
  // what was there. The pointer leads into this coroutine's own variable, which stays alive while
  // the call is awaited.
  co_return co_await sendRecord(isCreating, channel, previous ? &*previous : nullptr, std::move(record));
}

base::async::Task<SaveNotificationResult> NotificationEditDialogStore::saveNotificationOpenAPI(
    std::shared_ptr<Channel> channel) {
  const std::string key = saveKey();
  const auto previous = channel->SourceDTO_NotificationChannels().lookup(key);
  // Unlike the ulvicore path, this decides by the channel's own type, with the same rule as
  // initialize. An exception from the builder below is not caught here and reaches the general
  // handler of saveNotification.
  const bool isCreating = channel->apiInstanceType() == ulvi::ApiType::ulvicore ? !channel->id() : !channel->oid();
  Json record =
      _buildOpenApiSourceRecord(previous && previous->is_object() ? &*previous : nullptr, isCreating, channel->oid());
  ulvi::smartDebugPrint("NotificationEditDialogStore: Final data before API call:");
  ulvi::smartDebugPrint(std::string("  - isCreating: ") + (isCreating ? "true" : "false"));
  ulvi::smartDebugPrint("  - updatedData: " + ulvi::maskChannelSecrets(record).dump());
  co_return co_await sendRecord(isCreating, channel, previous ? &*previous : nullptr, std::move(record));
}

// Writes the record (the create use case reads it during its request) and sends it; a refusal puts back
// the whole record as it was before, so nothing unsaved stays in the list as if saved.
base::async::Task<SaveNotificationResult> NotificationEditDialogStore::sendRecord(bool isCreating,
                                                                                  std::shared_ptr<Channel> channel,
                                                                                  const Json* previous, Json record) {
  // Taken once, before the request. If the current organization changes during the wait, the
  // record is still put back under the key it was written to.
  const std::string key = saveKey();
  // An own copy, empty when the channel had no record under this key. That difference decides
  // whether a refusal restores the old record or erases the new one.
  const std::optional<Json> before = previous ? std::optional<Json>(*previous) : std::nullopt;
  channel->updateSourceDTONotificationChannel(key, record);
  // The callee turns std::exceptions from the sends into failed outcomes, so a broken request also
  // reaches the restore step below instead of leaving the unsaved record in place.
  const ulvi::ChangeOutcome saved = co_await _saveNotificationToService(isCreating, channel);
  if (!saved.done()) {
    if (before)
      channel->updateSourceDTONotificationChannel(key, *before);
    else
      channel->SourceDTO_NotificationChannels().erase(key);
    // Why, when the request told it (a create says only that it failed).
    std::optional<ulvi::RequestFailure> why;
    if (saved.failure->cause != ulvi::FailureCause::notSent) why = saved.failure;
    co_return SaveNotificationResult{false, "error_saving_notification", why};
  }
  co_return SaveNotificationResult{true, "notification_saved_successfully"};
}

// Sends the record that sendRecord has just written: a create passes the channel itself, an update
// passes data built from it. Errors in building the data or in the request are logged and returned
// as a failure, not thrown, because sendRecord needs the outcome to undo its change.
base::async::Task<ulvi::ChangeOutcome> NotificationEditDialogStore::_saveNotificationToService(
    bool isCreating, std::shared_ptr<Channel> channel) {
  const auto org = organization();
  if (!org) {
    // Without an organization there is no server to send to.
    ulvi::smartDebugPrint("NotificationEditDialogStore: no current organization, nothing sent");
    co_return false;
  }
  const bool core = org->apiInstanceType() == ulvi::ApiType::ulvicore;
  if (isCreating) {
    ulvi::usecase::CreateNotificationChannelParams params;
    params.notification = channel;
    params.currentOrgApiInstanceUrl = org->apiInstanceUrl().value_or(std::string());
    params.currentOrgLabel = org->organizationLabel();
    params.currentOrgApiInstanceType = core ? "ulvicore" : "openapi";
    try {
      co_return co_await services_.sendCreate(std::move(params));
    } catch (const std::exception& e) {
      ulvi::smartLogError("Error creating notification channel: ", e);
    }
    co_return false;
  }
  ulvi::usecase::UpdateNotificationChannelParams params;
  try {
    if (channel->apiInstanceType() != ulvi::ApiType::openAPI)
      ulvi::smartDebugPrint("NotificationEditDialogStore: UlviCore Update - notification.id: " +
                            channel->id().value_or("null"));
    auto data = _buildUpdateData(*channel);
    // The channel's own type decides whether the schedule is put back, while params.apiType below
    // takes the organization's type. The pair must be set after _buildUpdateData, as it replaces
    // that data's schedule members.
    if (channel->apiInstanceType() != ulvi::ApiType::openAPI && foreignSchedule_ && !scheduleEdited()) {
      data.scheduleBuilderType = foreignSchedule_->first;
      data.scheduleBuilderContent = foreignSchedule_->second;
    }
    params.apiType = org->apiInstanceType();
    params.channelData = std::move(data);
    params.apiInstanceUrl = org->apiInstanceUrl().value_or(std::string());
  } catch (const std::exception& e) {
    ulvi::smartLogError("Error in _saveNotificationToService: ", e);
    co_return false;
  }
  try {
    co_return co_await services_.sendUpdate(std::move(params));
  } catch (const std::exception& e) {
    ulvi::smartLogError("Error updating notification channel: ", e);
  }
  co_return false;
}

// Stores the switch locally first, then the push settings, and tells the running OneSignal store
// last, so the store does not change if the local save throws. _updateOneSignalSettings logs its
// own errors and returns normally, so a failure there does not change the result given here.
base::async::Task<SaveNotificationResult> NotificationEditDialogStore::_saveOneSignalChannel() {
  ulvi::smartPrint("[NotificationEditDialogStore] Saving OneSignal channel locally...");
  // Read once before the first wait: the storage and the store get the same value even if the
  // switch is moved in between.
  const bool on = enabled_.peek();
  try {
    co_await services_.saveLocalPushChannel(on);
    co_await _updateOneSignalSettings();
    if (const auto store = services_.oneSignalStore()) store->setEnabled(on);
    ulvi::smartPrint("[NotificationEditDialogStore] OneSignal channel saved successfully");
    ulvi::smartPrint(std::string("[NotificationEditDialogStore] OneSignalStore updated with enabled=") +
                     (on ? "true" : "false"));
    co_return SaveNotificationResult{true, "notification_saved_successfully"};
  } catch (const std::exception& e) {
    ulvi::smartLogError("[NotificationEditDialogStore] Error saving OneSignal channel: ", e);
  }
  co_return SaveNotificationResult{false, "error_saving_onesignal_channel"};
}

base::async::Task<void> NotificationEditDialogStore::_updateOneSignalSettings() {
  try {
    const auto org = organization();
    if (!org) {
      ulvi::smartPrint("[NotificationEditDialogStore] No current organization found");
      co_return;
    }
    // The settings are stored per target: the selected care units, or the organization's label
    // when none is selected.
    std::vector<std::string> targets = selectedCareUnits_.peek();
    if (targets.empty()) targets.push_back(org->organizationLabel());
    // The same keys as the push settings dialog: fall "subscribeEvent_4", bed exit "subscribeEvent_5".
    Json flags = Json::object();
    flags["subscribeEvent_4"] = selectedEvents_.contains(0);
    flags["subscribeEvent_5"] = selectedEvents_.contains(1);
    flags["subscribeEvent_6"] = selectedEvents_.contains(2);
    flags["subscribeEvent_7"] = selectedEvents_.contains(3);
    flags["subscribeSensorUp"] = false;
    flags["subscribeSensorDown"] = false;
    const auto roomsets = org->roomSets();
    // The loop below starts from the first roomset, so an empty list has to be refused before it
    // is indexed.
    if (!roomsets || roomsets->empty()) throw std::runtime_error("the organization has no roomsets");
    ulvi::OneSignalNotificationSettings settings;
    for (const auto& target : targets) {
      // A target takes the roomset with the same label, otherwise the first one. With roomsets
      // South and North, the target "North" gives {"North": flags}, while a target that is the
      // organization's label and matches neither gives {"South": flags}.
      std::shared_ptr<ulvi::ObservableRoomset> chosen = (*roomsets)[0];
      for (const auto& rs : *roomsets)
        if (rs->label() == target) {
          chosen = rs;
          break;
        }
      settings.eventSettingsByOrgAndRoomset[target] = Json{{chosen->label().value_or(std::string()), flags}};
    }
    settings.notificationOrganizations = targets;
    settings.enabled = enabled_.peek();
    co_await services_.savePushSettings(std::move(settings));
    Json shown = Json::object();
    for (const auto& [k, v] : flags.items()) shown[k] = Json{{"enabled", v}};
    ulvi::smartPrint("[NotificationEditDialogStore] OneSignal settings updated successfully");
    ulvi::smartPrint("[NotificationEditDialogStore] Organizations: " + Json(targets).dump());
    ulvi::smartPrint("[NotificationEditDialogStore] Event settings: " + shown.dump());
  } catch (const std::exception& e) {
    ulvi::smartLogError("[NotificationEditDialogStore] Error updating OneSignal settings: ", e);
  }
}

// Fills in the sends of a save that a caller left empty.
void fillSaveServices(NotificationEditDialogServices& s) {
  // Only empty members are filled, so a send supplied by the caller is kept. The lambda copies the
  // getter, so it does not depend on s afterwards, and asks it for the use case at each send. It
  // is not a coroutine itself: it passes everything by value to createVia, so the running task
  // does not use the lambda's captures.
  if (!s.sendCreate)
    s.sendCreate = [get = s.createNotificationChannel](ulvi::usecase::CreateNotificationChannelParams p) {
      return createVia(get(), std::move(p));
    };
  if (!s.sendUpdate)
    s.sendUpdate = [get = s.updateNotificationChannel](ulvi::usecase::UpdateNotificationChannelParams p) {
      return updateVia(get(), std::move(p));
    };
  // The storage is looked up at each save and not when the services are filled, so it may be
  // registered later than this call.
  if (!s.saveLocalPushChannel)
    s.saveLocalPushChannel = [](bool enabled) {
      return saveLocalVia(ulvi::di::ServiceLocator::current().tryGet<ulvi::OneSignalChannelLocalStorage>(), enabled);
    };
  if (!s.savePushSettings)
    s.savePushSettings = [](ulvi::OneSignalNotificationSettings settings) {
      return ulvi::OneSignalService::instance()->saveNotificationSettings(std::move(settings));
    };
}

}  // namespace tevra::admin::notifications
