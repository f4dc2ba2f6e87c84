/*
 * Holds the state of a dialog that creates or edits a notification channel, and tells the dialog
 * whether that state differs from a stored starting point. Setters write observable fields inside
 * actions, and computed members derive from those fields what the dialog may offer, whether the
 * form has changed and what validation reports. The starting point is a plain struct of optional
 * values, filled from the fields before the first tracked edit or on request, with a version
 * counter that makes the computed comparison notice a new snapshot. Organization, rooms, user and
 * locale are reached through replaceable functions, which fall back to the service locator.
 */
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_store.h"

#include <algorithm>
#include <array>
#include <exception>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/store/notification_edit_dialog_names.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/onesignal/one_signal_channel_local_storage.h"
#include "ulvi_common/domain/store/onesignal/one_signal_store.h"
#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace tevra::admin::notifications {

// The sends of a save (in notification_edit_dialog_load_save.cpp).
void fillSaveServices(NotificationEditDialogServices& s);

namespace {

using base::json::Json;

using edit_detail::debugName;

// A service from the locator, looked up at its first use and kept.
template <class T>
std::function<std::shared_ptr<T>()> fromLocator() {
  // The outer pointer is shared by copies of the returned function, so one lookup serves them all.
  // That is why the two fleet readers below can each capture a copy and still use one held store.
  // If the locator hands back null, nothing is kept and the next call looks again.
  auto held = std::make_shared<std::shared_ptr<T>>();
  return [held] {
    if (!*held) *held = ulvi::di::ServiceLocator::current().get<T>();
    return *held;
  };
}

// Fills only the functions the caller left empty, so a service passed to the constructor stays in
// place. The defaults assigned here look nothing up yet. Each one asks the locator when it is
// first called, so the stores behind them need not be ready while the struct is being built.
NotificationEditDialogServices withDefaults(NotificationEditDialogServices s) {
  if (!s.currentOrganization || !s.allRooms) {
    // One lookup function is made for the pair and captured by whichever of the two is missing, so
    // both read the same fleet store.
    auto fleet = fromLocator<ulvi::FleetStore>();
    if (!s.currentOrganization) s.currentOrganization = [fleet] { return fleet()->currentOrganization(); };
    if (!s.allRooms) s.allRooms = [fleet] { return fleet()->allRooms(); };
  }
  if (!s.isKarvoAdmin || !s.userRole) {
    auto users = fromLocator<ulvi::UserStore>();
    if (!s.isKarvoAdmin) s.isKarvoAdmin = [users] { return users()->isKarvoAdmin(); };
    if (!s.userRole)
      s.userRole = [users]() -> std::optional<std::int64_t> {
        // Without a user there is no role either, and canEditScript_ takes a missing role as no
        // permission to edit.
        const auto user = users()->user();
        return user ? user->role() : std::nullopt;
      };
  }
  if (!s.locale) {
    auto language = fromLocator<ulvi::LanguageStore>();
    s.locale = [language] { return language()->locale(); };
  }
  if (!s.createNotificationChannel)
    s.createNotificationChannel = fromLocator<ulvi::usecase::CreateNotificationChannelUseCase>();
  if (!s.updateNotificationChannel)
    s.updateNotificationChannel = fromLocator<ulvi::usecase::UpdateNotificationChannelUseCase>();
  if (!s.oneSignalStore) s.oneSignalStore = fromLocator<ulvi::OneSignalStore>();
  // Takes the struct by reference, so whatever it fills in travels with the returned copy.
  fillSaveServices(s);
  return s;
}

// The dial code the phone field starts a country's numbers with; "" for the countries it does not know.
std::string_view dialCodeOf(std::string_view iso2) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kDialCodes{{
      {"BE", "+32"},
      {"FR", "+33"},
      {"DE", "+49"},
      {"NL", "+31"},
      {"GB", "+44"},
      {"US", "+1"},
      {"CA", "+1"},
      {"ES", "+34"},
      {"IT", "+39"},
      {"CH", "+41"},
      {"AT", "+43"},
      {"LU", "+352"},
  }};
  // The match is exact and case-sensitive: "BE" gives "+32", while "be" gives the empty view. The
  // views point at string literals, so a caller may keep them without copying.
  for (const auto& [country, code] : kDialCodes)
    if (country == iso2) return code;
  return {};
}

// Copies the cells, not the row pointers. The rows are shared and edited in place, so a snapshot
// that kept the pointers would change along with the form and never show a difference.
std::vector<std::vector<std::string>> copyRows(const base::rx::ObservableList<MapRow>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : rows) out.push_back(row->toVector());
  return out;
}

// Rows are compared by position and cell by cell, so swapping two rows counts as a change, and so
// does adding an empty one. With no stored rows there is nothing to compare with and the answer is
// false.
bool areMapRowsDirty(const base::rx::ObservableList<MapRow>& rows,
                     const std::optional<std::vector<std::vector<std::string>>>& initial) {
  if (!initial) return false;
  // The sizes must match before the loop, since it indexes the stored rows with the current row's
  // position.
  if (rows.size() != initial->size()) return true;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->items() != (*initial)[i]) return true;
  return false;
}

// The items' start and end time values are not compared, only what the editors set.
bool areTimeSchedulesEqual(const std::vector<ulvi::TimescheduleItem>& current,
                           const std::vector<ulvi::TimescheduleItem>& initial) {
  // Ranges are matched by position: the same two ranges in the other order count as different. The
  // size check also keeps the index valid for both lists.
  if (current.size() != initial.size()) return false;
  for (std::size_t i = 0; i < current.size(); ++i) {
    const auto& a = current[i];
    const auto& b = initial[i];
    if (a.everyday != b.everyday || a.start_hour != b.start_hour || a.start_minute != b.start_minute ||
        a.end_hour != b.end_hour || a.end_minute != b.end_minute || a.days != b.days)
      return false;
  }
  return true;
}

// A field that has no stored value never counts as changed. With "en" stored, "fr" differs and
// "en" does not; with nothing stored, neither does.
template <class T>
bool differs(const T& current, const std::optional<T>& initial) {
  return initial && current != *initial;
}

// The bool branch has to be chosen at compile time. A bool passed to std::to_string would be
// printed as 1 or 0, not as the words the plain bool overload gives.
template <class T>
std::string show(const std::optional<T>& v) {
  if (!v) return "null";
  if constexpr (std::is_same_v<T, bool>)
    return *v ? "true" : "false";
  else
    return std::to_string(*v);
}

// Needed beside the template, because a plain bool does not let the compiler deduce T for an
// optional parameter.
std::string show(bool v) { return v ? "true" : "false"; }

// The separator goes before each item but the first, so {"a", "b"} gives "[a, b]" and an empty
// list gives "[]". Items are not quoted or escaped, so the text is for reading and not for parsing
// back.
std::string show(const std::vector<std::string>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i];
  return out + "]";
}

std::string show(const std::vector<int>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + std::to_string(list[i]);
  return out + "]";
}

// An empty secret stays empty, so the text still tells a field that was never filled in from one
// that holds a value. The fixed three stars do not give away the length.
std::string masked(const std::string& secret) { return secret.empty() ? std::string() : std::string("***"); }

}  // namespace

// The initial values are those of a new, untouched form: enabled, English, a "twilio_call"
// channel, three retries, a Belgian number and no call limits. The computed members at the end
// capture this, so the store must stay at the address where it was built. Code that creates one
// has to build it in place, as the registration function does with make_shared.
NotificationEditDialogStore::NotificationEditDialogStore(NotificationEditDialogServices services)
    : services_(withDefaults(std::move(services))),
      enabled_(true, debugName("enabled")),
      name_(std::string(), debugName("name")),
      preferredLanguage_(std::string("en"), debugName("preferredLanguage")),
      selectedEvents_(debugName("selectedEvents")),
      channelTypeIndex_(std::string("twilio_call"), debugName("channelTypeIndex")),
      phoneNumber_(std::string(), debugName("phoneNumber")),
      selectedRetries_(3, debugName("selectedRetries")),
      selectedTemplate_(std::string("default_template"), debugName("selectedTemplate")),
      answeringMachineDetection_(false, debugName("answeringMachineDetection")),
      callMaxAttempts_(std::nullopt, debugName("callMaxAttempts")),
      callRetryDelaySeconds_(std::nullopt, debugName("callRetryDelaySeconds")),
      callMaxTimeframeSeconds_(std::nullopt, debugName("callMaxTimeframeSeconds")),
      burstRenotifyMinutes_(std::nullopt, debugName("burstRenotifyMinutes")),
      autoAcknowledgeOnCampaignEnd_(std::nullopt, debugName("autoAcknowledgeOnCampaignEnd")),
      isAlwaysEnabled_(true, debugName("isAlwaysEnabled")),
      emailValid_(true, debugName("emailValid")),
      selectedCareUnits_(debugName("selectedCareUnits")),
      availableCareUnits_(debugName("availableCareUnits")),
      selectedRooms_(debugName("selectedRooms")),
      availableCareUnitsList_(debugName("availableCareUnitsList")),
      timeSchedulesList_(debugName("timeSchedulesList")),
      countryCode_(std::string("BE"), debugName("countryCode")),
      phoneValid_(true, debugName("phoneValid")),
      isSaving_(false, debugName("isSaving")),
      savedSuccessfully_(false, debugName("savedSuccessfully")),
      formInitialized_(false, debugName("formInitialized")),
      scriptContent_(std::string(), debugName("scriptContent")),
      allowAdminScriptEdit_(false, debugName("allowAdminScriptEdit")),
      alertCodeMapRows_(debugName("alertCodeMapRows")),
      externalRefIntMapRows_(debugName("externalRefIntMapRows")),
      externalRefStrMapRows_(debugName("externalRefStrMapRows")),
      webhookUrl_(std::string(), debugName("webhookUrl")),
      webhookVerb_(std::string("POST"), debugName("webhookVerb")),
      webhookContent_(std::string(), debugName("webhookContent")),
      webhookAuthType_(std::string("none"), debugName("webhookAuthType")),
      webhookBasicUsername_(std::string(), debugName("webhookBasicUsername")),
      webhookBasicPassword_(std::string(), debugName("webhookBasicPassword")),
      webhookBearerToken_(std::string(), debugName("webhookBearerToken")),
      webhookExecuteFromSensor_(false, debugName("webhookExecuteFromSensor")),
      emailRecipient_(std::string(), debugName("emailRecipient")),
      emailSubject_(std::string(), debugName("emailSubject")),
      emailBody_(std::string(), debugName("emailBody")),
      loadFailed_(false, debugName("loadFailed")),
      notification_(nullptr, debugName("notification")),
      snapshotVersion_(0, debugName("snapshotVersion")),
      isUlviCore_(
          [this] {
            // There may be no current organization. The store then behaves as for the open API,
            // with fewer event kinds and a single time range.
            const auto org = organization();
            return org && org->apiInstanceType() == ulvi::ApiType::ulvicore;
          },
          debugName("isUlviCore")),
      isOneSignalChannel_(
          [this] {
            // No loaded notification means false here, which is the case for a channel that is
            // still being created.
            const auto channel = notification_.get();
            return channel && ulvi::OneSignalChannelLocalStorage::isOneSignalChannel(*channel);
          },
          debugName("isOneSignalChannel")),
      canEditScript_(
          [this] {
            // The checks go from the widest right to the narrowest. The admin check of the
            // services passes regardless of the form. Everyone else needs the form's own switch to
            // be on and, besides that, one of the two listed roles. An admin with the switch off
            // therefore gets false.
            if (services_.isKarvoAdmin()) return true;
            if (!allowAdminScriptEdit_.get()) return false;
            const auto role = services_.userRole();
            return role && (*role == ulvi::ROLES.at("admin") || *role == ulvi::ROLES.at("medAdmin"));
          },
          debugName("canEditScript")),
      supportsSensorStatus_(
          [this] {
            // A loaded e-mail channel is named "mail", the dialog's type list says "email": the same kind.
            const auto& type = channelTypeIndex_.get();
            return type == "email" || type == "mail" || type == "webhook" || type == "alert_script";
          },
          debugName("supportsSensorStatus")),
      isFormDirty_([this] { return computeIsFormDirty(); }, debugName("isFormDirty")),
      validationMessage_([this] { return computeValidationMessage(); }, debugName("validationMessage")),
      callRetryDelayChoice_(
          [this]() -> std::optional<std::int64_t> {
            // Folds two stored settings into the single choice the dialog shows. One attempt means
            // no retry and is shown as 0, whatever delay is stored. Otherwise the delay itself is
            // shown: no attempt limit with a delay of 60 gives 60, and no limit with no delay
            // gives an empty choice. setCallRetryDelayChoice does the reverse.
            if (callMaxAttempts_.get() == std::optional<std::int64_t>(1)) return 0;
            return callRetryDelaySeconds_.get();
          },
          debugName("callRetryDelayChoice")) {}

NotificationEditDialogStore::~NotificationEditDialogStore() = default;

// The result can be null, so callers must check it before use, as isUlviCore_ does.
std::shared_ptr<ulvi::ObservableOrganization> NotificationEditDialogStore::organization() const {
  return services_.currentOrganization();
}

// Builds the list of event kinds that fit the current form, so it changes with the organization
// and the channel type. A phone channel on the open API gives {0, 1}. A webhook on ulvicore gives
// {0, 1, 2, 3, 4, 5}, and the same webhook on the open API gives {0, 1, 4, 5}.
std::vector<int> NotificationEditDialogStore::offeredEvents() const {
  std::vector<int> kinds{0, 1};
  if (isUlviCore()) kinds.insert(kinds.end(), {2, 3});
  if (supportsSensorStatus()) kinds.insert(kinds.end(), {4, 5});
  return kinds;
}

// Decides whether an event kind counts as switched on. For an offered kind the current selection
// is the answer. For one the dialog does not offer, the loaded value is, so a setting the user
// cannot see is not lost. If kind 4 was loaded and the type is now "twilio_call", kind 4 is not
// offered and the result comes from loadedEvents_, even if the selection says otherwise.
bool NotificationEditDialogStore::eventSent(int kind) const {
  const auto offered = offeredEvents();
  if (std::find(offered.begin(), offered.end(), kind) != offered.end()) return selectedEvents_.contains(kind);
  return loadedEvents_.contains(kind);
}

// ---- plain getters ----

std::map<std::string, std::string> NotificationEditDialogStore::serialToLabelMap() const {
  // Rooms without a label are left out here but still appear in availableRoomSerials, so a serial
  // from that list may have no entry in this map. If two rooms share a serial, the later one in
  // the list gives the label.
  std::map<std::string, std::string> out;
  for (const auto& room : services_.allRooms()) {
    const auto serial = room->serial();
    const auto label = room->label();
    // The null check must come first, since the tests after it read the string.
    if (!serial || serial->empty() || *serial == "wtf" || !label) continue;
    out[*serial] = *label;
  }
  return out;
}

std::vector<std::string> NotificationEditDialogStore::availableRoomSerials() const {
  // The set removes duplicate serials and sorts them, so the result does not depend on the order
  // of the rooms.
  std::set<std::string> serials;
  for (const auto& room : services_.allRooms()) {
    const auto serial = room->serial();
    if (serial && !serial->empty() && *serial != "wtf") serials.insert(*serial);
  }
  return {serials.begin(), serials.end()};
}

// ---- editing actions ----

void NotificationEditDialogStore::setName(std::string value) {
  base::rx::action(debugName("setName"), [&] {
    // Must come before the write. The first edit of a form without a snapshot takes one here, and
    // it has to hold the old name. Taken after the write, it would equal the new name and the edit
    // would not show as a change.
    _ensureInitialValuesStored();
    name_.set(std::move(value));
  });
}

void NotificationEditDialogStore::setEnabled(bool value) {
  base::rx::action(debugName("setEnabled"), [&] {
    _ensureInitialValuesStored();
    enabled_.set(value);
  });
}

void NotificationEditDialogStore::setSelectedEvents(std::vector<int> events) {
  base::rx::action(debugName("setSelectedEvents"), [&] {
    _ensureInitialValuesStored();
    // The list is replaced as a whole, and the change check later compares it in order. Selecting
    // {1, 0} where {0, 1} was stored therefore counts as a change.
    selectedEvents_.replaceAll(std::move(events));
  });
}

void NotificationEditDialogStore::setChannelTypeIndex(std::string value) {
  // The lambda captures the parameter by reference and moves from it. This relies on the action
  // running the lambda once, before the setter returns, as do the other setters written this way.
  base::rx::action(debugName("setChannelTypeIndex"), [&] { channelTypeIndex_.set(std::move(value)); });
}

void NotificationEditDialogStore::setPreferredLanguage(std::string value) {
  base::rx::action(debugName("setPreferredLanguage"), [&] { preferredLanguage_.set(std::move(value)); });
}

void NotificationEditDialogStore::setSelectedTemplate(std::string value) {
  base::rx::action(debugName("setSelectedTemplate"), [&] { selectedTemplate_.set(std::move(value)); });
}

void NotificationEditDialogStore::setPhoneNumber(std::string value) {
  base::rx::action(debugName("setPhoneNumber"), [&] {
    _ensureInitialValuesStored();
    phoneNumber_.set(std::move(value));
  });
}

void NotificationEditDialogStore::setPhoneValid(bool value) {
  base::rx::action(debugName("setPhoneValid"), [&] { phoneValid_.set(value); });
}

void NotificationEditDialogStore::setCountryCode(std::string iso2) {
  base::rx::action(debugName("setCountryCode"), [&] {
    // A copy, not a reference, because the next line overwrites the field and the old country is
    // still needed to find the old dial code.
    const std::string previous = countryCode_.peek();
    countryCode_.set(iso2);
    const std::string_view before = dialCodeOf(previous);
    const std::string_view after = dialCodeOf(iso2);
    const std::string& phone = phoneNumber_.peek();
    // Swaps the dial code and keeps the rest of the number. Going from BE to FR turns "+32470"
    // into "+33470". Between US and CA the code is the same, so the number does not change. If the
    // new country is not in the table, the old code is simply removed and "+32470" becomes "470".
    if (!before.empty() && phone.starts_with(before)) {
      phoneNumber_.set(std::string(after) + phone.substr(before.size()));
    } else if (!after.empty() && !phone.starts_with("+")) {
      // Reached when the number does not carry the old country's code. An empty field or a number
      // without a plus sign gets the new code in front, so choosing FR on an empty field gives
      // "+33". A number that starts with some other international code, such as "+4420" while the
      // country was BE, is left as typed.
      phoneNumber_.set(std::string(after) + phone);
    }
  });
}

void NotificationEditDialogStore::setEmailValid(bool value) {
  base::rx::action(debugName("setEmailValid"), [&] { emailValid_.set(value); });
}

void NotificationEditDialogStore::setSelectedRetries(int value) {
  base::rx::action(debugName("setSelectedRetries"), [&] { selectedRetries_.set(value); });
}

void NotificationEditDialogStore::setAnsweringMachineDetection(bool value) {
  base::rx::action(debugName("setAnsweringMachineDetection"), [&] { answeringMachineDetection_.set(value); });
}

void NotificationEditDialogStore::setCallRetryDelayChoice(std::optional<std::int64_t> choice) {
  base::rx::action(debugName("setCallRetryDelayChoice"), [&] {
    // Keeps attempts and delay from being set together. An empty choice clears both, 0 becomes one
    // attempt without a delay, and 60 becomes a delay of 60 with no attempt limit. Whatever
    // attempt count was there before is replaced, so after this call it is either 1 or empty.
    // Writing only one of the two would let callRetryDelayChoice_ read back something other than
    // what was chosen.
    if (!choice) {
      callRetryDelaySeconds_.set(std::nullopt);
      callMaxAttempts_.set(std::nullopt);
    } else if (*choice == 0) {
      callMaxAttempts_.set(1);
      callRetryDelaySeconds_.set(std::nullopt);
    } else {
      callRetryDelaySeconds_.set(*choice);
      callMaxAttempts_.set(std::nullopt);
    }
  });
}

void NotificationEditDialogStore::setCallMaxTimeframeSeconds(std::optional<std::int64_t> value) {
  base::rx::action(debugName("setCallMaxTimeframeSeconds"), [&] { callMaxTimeframeSeconds_.set(value); });
}

void NotificationEditDialogStore::setBurstRenotifyMinutes(std::optional<std::int64_t> value) {
  base::rx::action(debugName("setBurstRenotifyMinutes"), [&] { burstRenotifyMinutes_.set(value); });
}

void NotificationEditDialogStore::setAutoAcknowledgeOnCampaignEnd(std::optional<bool> value) {
  base::rx::action(debugName("setAutoAcknowledgeOnCampaignEnd"), [&] { autoAcknowledgeOnCampaignEnd_.set(value); });
}

void NotificationEditDialogStore::addTimeSchedule(ulvi::TimescheduleItem item) {
  base::rx::action(debugName("addTimeSchedule"), [&] {
    if (!isUlviCore()) {
      // The open API keeps one range, which holds on every day.
      if (!timeSchedulesList_.peek().empty()) return;
      item.everyday = true;
    }
    timeSchedulesList_.push_back(std::move(item));
  });
}

void NotificationEditDialogStore::updateTimeSchedule(std::size_t index, ulvi::TimescheduleItem item) {
  base::rx::action(debugName("updateTimeSchedule"), [&] {
    // An index past the end is ignored, unlike in the map row methods, which throw.
    if (index < timeSchedulesList_.peek().size()) timeSchedulesList_.set(index, std::move(item));
  });
}

void NotificationEditDialogStore::removeTimeSchedule(std::size_t index) {
  base::rx::action(debugName("removeTimeSchedule"), [&] {
    // Same rule as for updating: a stale index, for example from a row that was just removed, does
    // nothing.
    if (index < timeSchedulesList_.peek().size()) timeSchedulesList_.removeAt(index);
  });
}

void NotificationEditDialogStore::setIsAlwaysEnabled(bool value) {
  base::rx::action(debugName("setIsAlwaysEnabled"), [&] {
    isAlwaysEnabled_.set(value);
    // Switching "always" off changes only the flag. The ranges stay, so on the open API the 21:00
    // to 21:00 range set below is still there for the user to edit.
    if (!value) return;
    if (isUlviCore()) {
      // Here "always" is expressed by having no ranges at all, so leftover ones must go.
      timeSchedulesList_.clear();
      return;
    }
    // The open API's "always": one every-day range that starts and ends at the same time.
    const ulvi::TimescheduleItem always(true, {}, 21, 0, 21, 0);
    if (timeSchedulesList_.peek().empty()) {
      timeSchedulesList_.push_back(always);
      return;
    }
    // Changes a copy and writes it back through the list, so that the list itself sees the
    // replacement. A first range of 08:00 to 17:00 becomes 21:00 to 21:00 on every day. Only the
    // range at index 0 is rewritten, and its days list is not touched.
    ulvi::TimescheduleItem first = timeSchedulesList_.peek().front();
    first.everyday = true;
    first.updateStartTime({21, 0});
    first.updateEndTime({21, 0});
    timeSchedulesList_.set(0, std::move(first));
  });
}

void NotificationEditDialogStore::clearSelection() {
  base::rx::action(debugName("clearSelection"), [&] {
    // The selection lives in two places: the id lists and the flags on the units and rooms
    // themselves. Both are reset together, or the tree would show ticks for things that are no
    // longer selected.
    selectedCareUnits_.clear();
    selectedRooms_.clear();
    for (const auto& unit : availableCareUnitsList_.peek()) {
      unit->isSelected = false;
      for (const auto& room : unit->rooms) room->isSelected = false;
    }
  });
}

void NotificationEditDialogStore::selectAllCareUnits() {
  base::rx::action(debugName("selectAllCareUnits"), [&] {
    // The unit keys come from one list, while the flags and room ids below come from the tree of
    // units. The two sources have to describe the same units for the result to agree with itself.
    selectedCareUnits_.replaceAll(availableCareUnits_.peek());
    std::vector<std::string> rooms;
    for (const auto& unit : availableCareUnitsList_.peek()) {
      unit->isSelected = true;
      for (const auto& room : unit->rooms) {
        room->isSelected = true;
        // Ids are added in tree order, unit by unit. That order matters later, because the change
        // check compares the lists by position.
        rooms.push_back(room->id);
      }
    }
    selectedRooms_.replaceAll(std::move(rooms));
  });
}

void NotificationEditDialogStore::setSelectedRoomsNoSync(std::vector<std::string> ids) {
  // Replaces only the id list. The isSelected flags of the rooms are left alone, so the caller is
  // responsible for making them match.
  base::rx::action(debugName("setSelectedRoomsNoSync"), [&] { selectedRooms_.replaceAll(std::move(ids)); });
}

void NotificationEditDialogStore::setSelectedCareUnitsNoSync(std::vector<std::string> keys) {
  // Like its room counterpart, this leaves the flags on the units as they are.
  base::rx::action(debugName("setSelectedCareUnitsNoSync"), [&] { selectedCareUnits_.replaceAll(std::move(keys)); });
}

void NotificationEditDialogStore::setScriptContent(std::string value) {
  base::rx::action(debugName("setScriptContent"), [&] { scriptContent_.set(std::move(value)); });
}

void NotificationEditDialogStore::setAllowAdminScriptEdit(bool value) {
  base::rx::action(debugName("setAllowAdminScriptEdit"), [&] { allowAdminScriptEdit_.set(value); });
}

// Each call makes a separate row with two empty cells. updateRow depends on there being exactly
// columns 0 and 1.
MapRow NotificationEditDialogStore::newRow() {
  return std::make_shared<base::rx::ObservableList<std::string>>(std::vector<std::string>{"", ""}, debugName("mapRow"));
}

void NotificationEditDialogStore::addAlertCodeMapRow() {
  base::rx::action(debugName("addAlertCodeMapRow"), [&] { alertCodeMapRows_.push_back(newRow()); });
}

void NotificationEditDialogStore::addExternalRefIntMapRow() {
  base::rx::action(debugName("addExternalRefIntMapRow"), [&] { externalRefIntMapRows_.push_back(newRow()); });
}

void NotificationEditDialogStore::addExternalRefStrMapRow() {
  base::rx::action(debugName("addExternalRefStrMapRow"), [&] { externalRefStrMapRows_.push_back(newRow()); });
}

// Shared by the three map tables. The action name is used both as the debug label and as the start
// of the error text, so a failure says which table it came from. The parameter hides nothing,
// because the library function is called by its full name.
MapRow NotificationEditDialogStore::removeRow(base::rx::ObservableList<MapRow>& rows, std::size_t index,
                                              const char* action) {
  return base::rx::action(debugName(action), [&] {
    if (index >= rows.peek().size()) throw std::out_of_range(std::string(action) + ": no row " + std::to_string(index));
    // The pointer is copied before the removal, so the row outlives its place in the list and can
    // be handed to the caller.
    MapRow row = rows.peek()[index];
    rows.removeAt(index);
    return row;
  });
}

// Writes one cell and returns the written text. The bounds are checked first, so a bad index or
// column throws before anything has changed: column 2 on an existing row gives "no column 2".
std::string NotificationEditDialogStore::updateRow(base::rx::ObservableList<MapRow>& rows, std::size_t index,
                                                   std::size_t column, std::string value, const char* action) {
  return base::rx::action(debugName(action), [&] {
    if (index >= rows.peek().size()) throw std::out_of_range(std::string(action) + ": no row " + std::to_string(index));
    if (column > 1) throw std::out_of_range(std::string(action) + ": no column " + std::to_string(column));
    // The edit happens inside the row's own observable list; the outer table keeps the same
    // pointer. Code that must notice cell edits therefore has to read the rows' items, as
    // areMapRowsDirty does. The value is copied in and not moved, since it is still returned
    // below.
    rows.peek()[index]->set(column, value);
    return value;
  });
}

// An index without a row throws out_of_range, so callers should take it from the current table.
MapRow NotificationEditDialogStore::removeAlertCodeMapRow(std::size_t index) {
  return removeRow(alertCodeMapRows_, index, "removeAlertCodeMapRow");
}
MapRow NotificationEditDialogStore::removeExternalRefIntMapRow(std::size_t index) {
  return removeRow(externalRefIntMapRows_, index, "removeExternalRefIntMapRow");
}
MapRow NotificationEditDialogStore::removeExternalRefStrMapRow(std::size_t index) {
  return removeRow(externalRefStrMapRows_, index, "removeExternalRefStrMapRow");
}
std::string NotificationEditDialogStore::updateAlertCodeMapRow(std::size_t index, std::size_t column,
                                                               std::string value) {
  return updateRow(alertCodeMapRows_, index, column, std::move(value), "updateAlertCodeMapRow");
}
std::string NotificationEditDialogStore::updateExternalRefIntMapRow(std::size_t index, std::size_t column,
                                                                    std::string value) {
  return updateRow(externalRefIntMapRows_, index, column, std::move(value), "updateExternalRefIntMapRow");
}
std::string NotificationEditDialogStore::updateExternalRefStrMapRow(std::size_t index, std::size_t column,
                                                                    std::string value) {
  return updateRow(externalRefStrMapRows_, index, column, std::move(value), "updateExternalRefStrMapRow");
}

void NotificationEditDialogStore::setWebhookUrl(std::string value) {
  base::rx::action(debugName("setWebhookUrl"), [&] { webhookUrl_.set(std::move(value)); });
}
void NotificationEditDialogStore::setWebhookVerb(std::string value) {
  base::rx::action(debugName("setWebhookVerb"), [&] { webhookVerb_.set(std::move(value)); });
}
void NotificationEditDialogStore::setWebhookContent(std::string value) {
  base::rx::action(debugName("setWebhookContent"), [&] { webhookContent_.set(std::move(value)); });
}
void NotificationEditDialogStore::setWebhookAuthType(std::string value) {
  base::rx::action(debugName("setWebhookAuthType"), [&] { webhookAuthType_.set(std::move(value)); });
}
void NotificationEditDialogStore::setWebhookBasicUsername(std::string value) {
  base::rx::action(debugName("setWebhookBasicUsername"), [&] { webhookBasicUsername_.set(std::move(value)); });
}
void NotificationEditDialogStore::setWebhookBasicPassword(std::string value) {
  base::rx::action(debugName("setWebhookBasicPassword"), [&] { webhookBasicPassword_.set(std::move(value)); });
}
void NotificationEditDialogStore::setWebhookBearerToken(std::string value) {
  base::rx::action(debugName("setWebhookBearerToken"), [&] { webhookBearerToken_.set(std::move(value)); });
}
void NotificationEditDialogStore::setWebhookExecuteFromSensor(bool value) {
  base::rx::action(debugName("setWebhookExecuteFromSensor"), [&] { webhookExecuteFromSensor_.set(value); });
}
void NotificationEditDialogStore::setEmailRecipient(std::string value) {
  base::rx::action(debugName("setEmailRecipient"), [&] { emailRecipient_.set(std::move(value)); });
}
void NotificationEditDialogStore::setEmailSubject(std::string value) {
  base::rx::action(debugName("setEmailSubject"), [&] { emailSubject_.set(std::move(value)); });
}
void NotificationEditDialogStore::setEmailBody(std::string value) {
  base::rx::action(debugName("setEmailBody"), [&] { emailBody_.set(std::move(value)); });
}

// ---- change tracking ----

void NotificationEditDialogStore::_storeInitialValues() {
  base::rx::action(debugName("_storeInitialValues"), [&] {
    // The fields are written straight into the live snapshot, one after another. If something
    // throws halfway, the snapshot holds a mix of old and new values until the catch block below
    // overwrites the fields it lists.
    InitialValues& s = initial_;
    try {
      // Reads here use peek because copying the state must not depend on it: taking a snapshot is
      // a one-time act, not something to repeat when a field changes.
      s.enabled = enabled_.peek();
      s.name = name_.peek();
      s.preferredLanguage = preferredLanguage_.peek();
      s.selectedCareUnits = selectedCareUnits_.peek();
      s.selectedRooms = selectedRooms_.peek();
      s.selectedEvents = selectedEvents_.peek();
      s.channelTypeIndex = channelTypeIndex_.peek();
      s.phoneNumber = phoneNumber_.peek();
      s.countryCode = countryCode_.peek();
      s.selectedRetries = selectedRetries_.peek();
      s.callMaxAttempts = callMaxAttempts_.peek();
      s.callRetryDelaySeconds = callRetryDelaySeconds_.peek();
      s.callMaxTimeframeSeconds = callMaxTimeframeSeconds_.peek();
      s.burstRenotifyMinutes = burstRenotifyMinutes_.peek();
      s.autoAcknowledgeOnCampaignEnd = autoAcknowledgeOnCampaignEnd_.peek();
      s.selectedTemplate = selectedTemplate_.peek();
      s.answeringMachineDetection = answeringMachineDetection_.peek();
      s.isAlwaysEnabled = isAlwaysEnabled_.peek();
      std::vector<ulvi::TimescheduleItem> items;
      // Each item is duplicated with copyWith, so the snapshot has its own items to compare with
      // later.
      for (const auto& item : timeSchedulesList_.peek()) items.push_back(item.copyWith());
      s.timeSchedulesList = std::move(items);
      s.scriptContent = scriptContent_.peek();
      s.allowAdminScriptEdit = allowAdminScriptEdit_.peek();
      // The rows need copyRows, since the tables hold pointers to rows that later edits change in
      // place.
      s.alertCodeMapRows = copyRows(alertCodeMapRows_);
      s.externalRefIntMapRows = copyRows(externalRefIntMapRows_);
      s.externalRefStrMapRows = copyRows(externalRefStrMapRows_);
      s.webhookUrl = webhookUrl_.peek();
      s.webhookVerb = webhookVerb_.peek();
      s.webhookContent = webhookContent_.peek();
      s.webhookAuthType = webhookAuthType_.peek();
      s.webhookBasicUsername = webhookBasicUsername_.peek();
      s.webhookBasicPassword = webhookBasicPassword_.peek();
      s.webhookBearerToken = webhookBearerToken_.peek();
      s.webhookExecuteFromSensor = webhookExecuteFromSensor_.peek();
      s.emailRecipient = emailRecipient_.peek();
      s.emailSubject = emailSubject_.peek();
      s.emailBody = emailBody_.peek();
      ulvi::smartPrint("NotificationEditDialogStore: Initial values stored successfully");
      // Both optionals were filled earlier in this block, so they can be read without a check.
      ulvi::smartPrint("NotificationEditDialogStore: _initialName=\"" + *s.name + "\", _initialPhoneNumber=\"" +
                       *s.phoneNumber + "\"");
    } catch (const std::exception& e) {
      ulvi::smartLogError("NotificationEditDialogStore: Error storing initial values: ", e.what());
      // Falls back to fixed values so that the form stays usable after a failed copy. The
      // selectedEvents field is among them on purpose to note: its presence is what marks a
      // snapshot as taken, so the next edit does not try again.
      s.enabled = false;
      s.name = "";
      s.preferredLanguage = "en";
      s.selectedCareUnits = std::vector<std::string>{};
      s.selectedRooms = std::vector<std::string>{};
      s.selectedEvents = std::vector<int>{};
      s.channelTypeIndex = "twilio_call";
      s.phoneNumber = "";
      s.countryCode = "BE";
      s.selectedRetries = 3;
      s.callMaxAttempts = std::nullopt;
      s.callRetryDelaySeconds = std::nullopt;
      s.callMaxTimeframeSeconds = std::nullopt;
      s.selectedTemplate = "default_template";
      s.answeringMachineDetection = false;
      s.isAlwaysEnabled = true;
    }
    // The snapshot is a plain struct that the computed members cannot observe. Raising the counter
    // is what makes isFormDirty_ run again, and it happens after a failed copy as well, since the
    // snapshot has changed then too.
    snapshotVersion_.set(snapshotVersion_.peek() + 1);
  });
}

void NotificationEditDialogStore::_ensureInitialValuesStored() {
  // The presence of selectedEvents stands for the whole snapshot. An empty list still counts as
  // present, so a form with no events selected is not captured a second time. Any change to the
  // snapshot code must keep filling this field.
  if (initial_.selectedEvents) return;
  _storeInitialValues();
  ulvi::smartPrint("NotificationEditDialogStore: Initial values stored on first change for new notification");
}

void NotificationEditDialogStore::_clearInitialValues() {
  base::rx::action(debugName("_clearInitialValues"), [&] {
    // An empty struct also drops the mark that _ensureInitialValuesStored looks for, so the next
    // tracked edit takes a new snapshot.
    initial_ = InitialValues{};
    snapshotVersion_.set(snapshotVersion_.peek() + 1);
  });
}

bool NotificationEditDialogStore::computeIsFormDirty() const {
  // The value is not used. The read registers a dependency on the counter, and it stands before
  // every return so that a new snapshot triggers a new comparison on each path.
  static_cast<void>(snapshotVersion_.get());
  // While the form is still being filled, fields change without the user having done anything.
  // Until the flag is set, none of that is reported as a change.
  if (!formInitialized_.get()) {
    ulvi::smartPrint("NotificationEditDialogStore: isFormDirty=false (form not initialized)");
    return false;
  }
  const InitialValues& s = initial_;
  if (differs(enabled_.get(), s.enabled)) return true;
  // Outer spaces do not count as an edit: with "Night" stored, typing "Night " leaves the form
  // unchanged. The phone number below is treated the same way.
  if (differs(ulvi::trimmed(name_.get()), s.name)) return true;
  if (differs(preferredLanguage_.get(), s.preferredLanguage)) return true;
  // Lists are compared in order, so the same units picked in another sequence count as a change.
  if (differs(selectedCareUnits_.items(), s.selectedCareUnits)) return true;
  if (differs(selectedRooms_.items(), s.selectedRooms)) return true;
  if (differs(selectedEvents_.items(), s.selectedEvents)) return true;
  if (differs(channelTypeIndex_.get(), s.channelTypeIndex)) return true;
  if (differs(ulvi::trimmed(phoneNumber_.get()), s.phoneNumber)) return true;
  if (differs(countryCode_.get(), s.countryCode)) return true;
  if (differs(selectedRetries_.get(), s.selectedRetries)) return true;
  // None equals only none: no presence condition for these.
  if (callMaxAttempts_.get() != s.callMaxAttempts) return true;
  // These fields are optional themselves, so an empty stored value means "not set" and not
  // "nothing stored". Going from empty to 60, or from 60 to empty, is a change. It also means that
  // a value set while no snapshot exists already makes the form dirty.
  if (callRetryDelaySeconds_.get() != s.callRetryDelaySeconds) return true;
  if (callMaxTimeframeSeconds_.get() != s.callMaxTimeframeSeconds) return true;
  if (burstRenotifyMinutes_.get() != s.burstRenotifyMinutes) return true;
  if (autoAcknowledgeOnCampaignEnd_.get() != s.autoAcknowledgeOnCampaignEnd) return true;
  if (differs(selectedTemplate_.get(), s.selectedTemplate)) return true;
  if (differs(answeringMachineDetection_.get(), s.answeringMachineDetection)) return true;
  if (differs(isAlwaysEnabled_.get(), s.isAlwaysEnabled)) return true;
  // Has its own comparison, because only the fields the editors set should count. Without stored
  // ranges the check is skipped.
  if (s.timeSchedulesList && !areTimeSchedulesEqual(timeSchedulesList_.items(), *s.timeSchedulesList)) return true;
  if (differs(scriptContent_.get(), s.scriptContent)) return true;
  if (differs(allowAdminScriptEdit_.get(), s.allowAdminScriptEdit)) return true;
  if (areMapRowsDirty(alertCodeMapRows_, s.alertCodeMapRows)) return true;
  if (areMapRowsDirty(externalRefIntMapRows_, s.externalRefIntMapRows)) return true;
  if (areMapRowsDirty(externalRefStrMapRows_, s.externalRefStrMapRows)) return true;
  // The webhook and e-mail settings: an edit of any of them alone is a change to save.
  if (differs(webhookUrl_.get(), s.webhookUrl)) return true;
  if (differs(webhookVerb_.get(), s.webhookVerb)) return true;
  if (differs(webhookContent_.get(), s.webhookContent)) return true;
  if (differs(webhookAuthType_.get(), s.webhookAuthType)) return true;
  if (differs(webhookBasicUsername_.get(), s.webhookBasicUsername)) return true;
  if (differs(webhookBasicPassword_.get(), s.webhookBasicPassword)) return true;
  if (differs(webhookBearerToken_.get(), s.webhookBearerToken)) return true;
  if (differs(webhookExecuteFromSensor_.get(), s.webhookExecuteFromSensor)) return true;
  if (differs(emailRecipient_.get(), s.emailRecipient)) return true;
  if (differs(emailSubject_.get(), s.emailSubject)) return true;
  if (differs(emailBody_.get(), s.emailBody)) return true;
  return false;
}

// Turns the snapshot into JSON, using the key names of channel data. Fields that were never stored
// are left out and not written as null, so after _clearInitialValues the result is an empty
// object.
Json NotificationEditDialogStore::_getInitialData() const {
  const InitialValues& s = initial_;
  Json data = Json::object();
  if (s.enabled) data["enabled"] = *s.enabled;
  if (s.name) data["label"] = *s.name;
  if (s.preferredLanguage) data["preferedLanguage"] = *s.preferredLanguage;
  if (s.channelTypeIndex) data["typeString"] = *s.channelTypeIndex;
  if (s.phoneNumber) data["phone"] = *s.phoneNumber;
  if (s.countryCode) data["iso2"] = *s.countryCode;
  if (s.selectedRetries) data["retries"] = *s.selectedRetries;
  if (s.selectedTemplate) data["template"] = *s.selectedTemplate;
  if (s.answeringMachineDetection) data["answeringMachineDetection"] = *s.answeringMachineDetection;
  if (s.isAlwaysEnabled) data["isAlwaysEnabled"] = *s.isAlwaysEnabled;
  if (s.selectedEvents) {
    // Event kinds are stored as a list of numbers but written as one flag per kind. A stored {0,
    // 3} gives true for the fall and no-bed-return flags and false for the two others.
    const auto has = [&](int kind) {
      return std::find(s.selectedEvents->begin(), s.selectedEvents->end(), kind) != s.selectedEvents->end();
    };
    data["enableFallNotification"] = has(0);
    data["enableBedExitNotification"] = has(1);
    data["enableLongTermExitNotification"] = has(2);
    data["enableNoBedReturnNotification"] = has(3);
  }
  // The selected care units go out under the room set key: on this side a unit's key serves as the
  // room set id.
  if (s.selectedCareUnits) data["roomsetIdList"] = *s.selectedCareUnits;
  return data;
}

// ---- text form ----

std::string NotificationEditDialogStore::toString() const {
  // Runs untracked, so printing the store from inside a reaction does not make that reaction
  // depend on every field. This matters for the computed values near the end, which are read
  // through their normal getters and not with peek.
  return base::rx::untracked([&] {
    std::vector<std::pair<std::string, std::string>> lines;
    const auto add = [&](std::string key, std::string value) { lines.emplace_back(std::move(key), std::move(value)); };
    std::vector<std::string> units;
    // Only the labels are printed; a unit's rooms and flags do not appear in the text.
    for (const auto& u : availableCareUnitsList_.peek()) units.push_back(u->label);
    std::vector<std::string> schedules;
    for (const auto& item : timeSchedulesList_.peek()) schedules.push_back(item.toString());
    // Formats each row first and then the list of results, so two rows give "[[1, 2], [3, 4]]". An
    // empty table gives "[]".
    const auto rows = [](const base::rx::ObservableList<MapRow>& list) {
      std::vector<std::string> out;
      for (const auto& row : list.peek()) out.push_back(show(row->peek()));
      return show(out);
    };
    add("enabled", show(enabled_.peek()));
    add("name", name_.peek());
    add("preferredLanguage", preferredLanguage_.peek());
    add("selectedEvents", show(selectedEvents_.peek()));
    add("channelTypeIndex", channelTypeIndex_.peek());
    add("phoneNumber", phoneNumber_.peek());
    add("selectedRetries", std::to_string(selectedRetries_.peek()));
    add("selectedTemplate", selectedTemplate_.peek());
    add("answeringMachineDetection", show(answeringMachineDetection_.peek()));
    add("callMaxAttempts", show(callMaxAttempts_.peek()));
    add("callRetryDelaySeconds", show(callRetryDelaySeconds_.peek()));
    add("callMaxTimeframeSeconds", show(callMaxTimeframeSeconds_.peek()));
    add("burstRenotifyMinutes", show(burstRenotifyMinutes_.peek()));
    add("autoAcknowledgeOnCampaignEnd", show(autoAcknowledgeOnCampaignEnd_.peek()));
    add("isAlwaysEnabled", show(isAlwaysEnabled_.peek()));
    add("emailValid", show(emailValid_.peek()));
    add("selectedCareUnits", show(selectedCareUnits_.peek()));
    add("availableCareUnits", show(availableCareUnits_.peek()));
    add("selectedRooms", show(selectedRooms_.peek()));
    add("availableCareUnitsList", show(units));
    add("timeSchedulesList", show(schedules));
    add("countryCode", countryCode_.peek());
    add("phoneValid", show(phoneValid_.peek()));
    add("isSaving", show(isSaving_.peek()));
    add("savedSuccessfully", show(savedSuccessfully_.peek()));
    add("formInitialized", show(formInitialized_.peek()));
    add("loadFailed", show(loadFailed_.peek()));
    add("scriptContent", scriptContent_.peek());
    add("allowAdminScriptEdit", show(allowAdminScriptEdit_.peek()));
    add("alertCodeMapRows", rows(alertCodeMapRows_));
    add("externalRefIntMapRows", rows(externalRefIntMapRows_));
    add("externalRefStrMapRows", rows(externalRefStrMapRows_));
    add("webhookUrl", webhookUrl_.peek());
    add("webhookVerb", webhookVerb_.peek());
    // The content is free text that may contain credentials, so it passes through the masking
    // helper before it is printed.
    add("webhookContent", ulvi::maskChannelSecretsInText(webhookContent_.peek()));
    add("webhookAuthType", webhookAuthType_.peek());
    add("webhookBasicUsername", webhookBasicUsername_.peek());
    // Only whether a password or token is present can be seen in the output. A new secret field
    // added to this list needs the same treatment.
    add("webhookBasicPassword", masked(webhookBasicPassword_.peek()));
    add("webhookBearerToken", masked(webhookBearerToken_.peek()));
    add("webhookExecuteFromSensor", show(webhookExecuteFromSensor_.peek()));
    add("emailRecipient", emailRecipient_.peek());
    add("emailSubject", emailSubject_.peek());
    add("emailBody", emailBody_.peek());
    add("isUlviCore", show(isUlviCore()));
    add("isOneSignalChannel", show(isOneSignalChannel()));
    add("canEditScript", show(canEditScript()));
    add("supportsLongTermExit", show(supportsLongTermExit()));
    add("supportsNoBedReturn", show(supportsNoBedReturn()));
    add("supportsSensorStatus", show(supportsSensorStatus()));
    add("supportsMultipleTimeSchedules", show(supportsMultipleTimeSchedules()));
    add("supportsAnsweringMachineDetection", show(supportsAnsweringMachineDetection()));
    add("supportsRetries", show(supportsRetries()));
    add("isFormDirty", show(isFormDirty()));
    // A missing message is printed as the word null, like the empty optionals above.
    add("validationMessage", validationMessage().value_or("null"));
    add("canSave", show(canSave()));
    add("callRetryDelayChoice", show(callRetryDelayChoice()));
    std::string out;
    // Entries are joined with a comma and a line break, with none after the last. They appear in
    // the order in which they were added.
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ",\n" : "") + lines[i].first + ": " + lines[i].second;
    return out;
  });
}

// Registers a factory, so the store is built when it is first asked for, and a registration that
// already exists is kept. Because it is a singleton, later users of the same locator get the same
// store with whatever state it holds. Built without arguments, it takes its services from the
// defaults in withDefaults.
void registerNotificationEditDialogStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<NotificationEditDialogStore>(
      [] { return std::make_shared<NotificationEditDialogStore>(); });
}

}  // namespace tevra::admin::notifications
