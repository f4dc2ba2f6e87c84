#pragma once

// NotificationEditDialogStore: everything the notification channel dialog edits, in one observable store
// shared by every opening of the dialog (a lazy singleton, never disposed). The dialog, its sections and
// forms hold no values of their own: they read the fields below and call the actions. The store also
// keeps the snapshot of the form as it was loaded (the dirty test) and turns the form into the channel
// payloads of either server generation: the core server and the open API server (a channel there is a
// notification user).
//
// The care-unit and room items are shared mutable objects: the scope selectors change their flags in place
// and the payloads read them. Webhook credentials never appear in the text form nor in a log line.
//
// Loop thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"
#include "ulvi_common/services/request_failure.h"

namespace ulvi {
class ObservableNotificationChannel;
class ObservableOrganization;
class ObservableRoom;
class OneSignalStore;
struct OneSignalNotificationSettings;
namespace di {
class ServiceLocator;
}
namespace usecase {
class CreateNotificationChannelUseCase;
class UpdateNotificationChannelUseCase;
struct NotificationChannelUpdateData;
struct CreateNotificationChannelParams;
struct UpdateNotificationChannelParams;
}  // namespace usecase
}  // namespace ulvi

namespace base::async {
class Scheduler;
}

namespace tevra::admin::notifications {

enum class RoomSelectionMode { allRooms, customList };

// One room of a care unit as the scope selectors show it (apart from the server's room record).
struct Room {
  std::string id;     // the room's object id, "" without one
  std::string label;  // the room's label
  bool isSelected = false;
};

// One care unit offered in the scope, with its rooms.
struct CareUnit {
  std::string id;     // the roomset's object id, "" without one
  std::string label;  // the roomset's label
  std::vector<std::shared_ptr<Room>> rooms;
  bool isExpanded = false;
  bool isSelected = false;
  RoomSelectionMode selectionMode = RoomSelectionMode::customList;
};

using CareUnitPtr = std::shared_ptr<CareUnit>;
using RoomPtr = std::shared_ptr<Room>;
// One row of a mapping table: exactly two texts, the key (0) and the value (1).
using MapRow = std::shared_ptr<base::rx::ObservableList<std::string>>;

// What the store reads of the rest of the program. Empty members are filled from the service locator at
// their first use: FleetStore, UserStore, LanguageStore, the channel use cases, OneSignalStore.
struct NotificationEditDialogServices {
  // The current organization (tracked); null before one is chosen.
  std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization;
  // The rooms of the current organization as the fleet store limits them (tracked).
  std::function<std::vector<std::shared_ptr<ulvi::ObservableRoom>>()> allRooms;
  // A maker administrator is logged in (tracked).
  std::function<bool()> isKarvoAdmin;
  // The role code of the first logged-in user; none when nobody is logged in or it has no role (tracked).
  std::function<std::optional<std::int64_t>()> userRole;
  // The interface language ("en", "fr", ...): a new channel's language.
  std::function<std::string()> locale;
  std::function<std::shared_ptr<ulvi::usecase::CreateNotificationChannelUseCase>()> createNotificationChannel;
  std::function<std::shared_ptr<ulvi::usecase::UpdateNotificationChannelUseCase>()> updateNotificationChannel;
  std::function<std::shared_ptr<ulvi::OneSignalStore>()> oneSignalStore;
  // The sends of a save. Empty: the create and update use cases. Create: true when a channel came back;
  // update: the result's success. Both may throw; the store turns that into a failed save.
  std::function<base::async::Task<bool>(ulvi::usecase::CreateNotificationChannelParams)> sendCreate;
  std::function<base::async::Task<ulvi::ChangeOutcome>(ulvi::usecase::UpdateNotificationChannelParams)> sendUpdate;
  // The machine's own push channel and its subscriptions. Empty: OneSignalChannelLocalStorage and
  // OneSignalService (which keeps nothing on this desktop).
  std::function<base::async::Task<void>(bool)> saveLocalPushChannel;
  std::function<base::async::Task<void>(ulvi::OneSignalNotificationSettings)> savePushSettings;
  // Where the save's short wait runs; null: the current scheduler.
  base::async::Scheduler* scheduler = nullptr;
};

// The outcome of every save: `message` is a translation key (or "Already saving") the dialog shows.
struct SaveNotificationResult {
  bool success = false;
  std::string message;
  // A request that failed: why (the dialog's one message says it).
  std::optional<ulvi::RequestFailure> why{};
  friend bool operator==(const SaveNotificationResult&, const SaveNotificationResult&) = default;
};

class NotificationEditDialogStore {
 public:
  using Json = base::json::Json;

  explicit NotificationEditDialogStore(NotificationEditDialogServices services = {});
  ~NotificationEditDialogStore();
  NotificationEditDialogStore(const NotificationEditDialogStore&) = delete;
  NotificationEditDialogStore& operator=(const NotificationEditDialogStore&) = delete;

  // ---- observable fields (tracked reads) ----
  bool enabled() const { return enabled_.get(); }
  const std::string& name() const { return name_.get(); }
  const std::string& preferredLanguage() const { return preferredLanguage_.get(); }
  // Trigger kinds: 0 fall, 1 bed exit, 2 long-term missing, 3 no bed return, 4 sensor up, 5 sensor down,
  // 6 sensor reorientation, 7 sensor defect.
  const base::rx::ObservableList<int>& selectedEvents() const { return selectedEvents_; }
  // The channel type's wire name ("twilio_call", "twilio_sms", "email", "webhook", "alert_script", ...).
  const std::string& channelTypeIndex() const { return channelTypeIndex_.get(); }
  const std::string& phoneNumber() const { return phoneNumber_.get(); }
  int selectedRetries() const { return selectedRetries_.get(); }
  const std::string& selectedTemplate() const { return selectedTemplate_.get(); }
  bool answeringMachineDetection() const { return answeringMachineDetection_.get(); }
  // Absent: the server's default.
  std::optional<std::int64_t> callMaxAttempts() const { return callMaxAttempts_.get(); }
  std::optional<std::int64_t> callRetryDelaySeconds() const { return callRetryDelaySeconds_.get(); }
  std::optional<std::int64_t> callMaxTimeframeSeconds() const { return callMaxTimeframeSeconds_.get(); }
  std::optional<std::int64_t> burstRenotifyMinutes() const { return burstRenotifyMinutes_.get(); }
  std::optional<bool> autoAcknowledgeOnCampaignEnd() const { return autoAcknowledgeOnCampaignEnd_.get(); }
  bool isAlwaysEnabled() const { return isAlwaysEnabled_.get(); }
  // The label field's last verdict (false: the save is refused).
  bool emailValid() const { return emailValid_.get(); }
  // Core server: care-unit ids; open API: care-unit labels.
  const base::rx::ObservableList<std::string>& selectedCareUnits() const { return selectedCareUnits_; }
  const base::rx::ObservableList<std::string>& availableCareUnits() const { return availableCareUnits_; }
  const base::rx::ObservableList<std::string>& selectedRooms() const { return selectedRooms_; }
  const base::rx::ObservableList<CareUnitPtr>& availableCareUnitsList() const { return availableCareUnitsList_; }
  const base::rx::ObservableList<ulvi::TimescheduleItem>& timeSchedulesList() const { return timeSchedulesList_; }
  const std::string& countryCode() const { return countryCode_.get(); }
  // The recipient field's last verdict (phone field, or the e-mail address).
  bool phoneValid() const { return phoneValid_.get(); }
  bool isSaving() const { return isSaving_.get(); }
  bool savedSuccessfully() const { return savedSuccessfully_.get(); }
  bool formInitialized() const { return formInitialized_.get(); }
  const std::string& scriptContent() const { return scriptContent_.get(); }
  bool allowAdminScriptEdit() const { return allowAdminScriptEdit_.get(); }
  const base::rx::ObservableList<MapRow>& alertCodeMapRows() const { return alertCodeMapRows_; }
  const base::rx::ObservableList<MapRow>& externalRefIntMapRows() const { return externalRefIntMapRows_; }
  const base::rx::ObservableList<MapRow>& externalRefStrMapRows() const { return externalRefStrMapRows_; }
  const std::string& webhookUrl() const { return webhookUrl_.get(); }
  const std::string& webhookVerb() const { return webhookVerb_.get(); }
  const std::string& webhookContent() const { return webhookContent_.get(); }
  // "none", "basicAuthentication" or "bearerToken".
  const std::string& webhookAuthType() const { return webhookAuthType_.get(); }
  const std::string& webhookBasicUsername() const { return webhookBasicUsername_.get(); }
  const std::string& webhookBasicPassword() const { return webhookBasicPassword_.get(); }
  const std::string& webhookBearerToken() const { return webhookBearerToken_.get(); }
  bool webhookExecuteFromSensor() const { return webhookExecuteFromSensor_.get(); }
  // An e-mail channel's settings.
  const std::string& emailRecipient() const { return emailRecipient_.get(); }
  const std::string& emailSubject() const { return emailSubject_.get(); }
  const std::string& emailBody() const { return emailBody_.get(); }

  // The channel could not be read (a record value of the wrong kind): save and test stay off, so the
  // defaults shown are never written over it. Reset by the next opening.
  bool loadFailed() const { return loadFailed_.get(); }

  // The channel being edited; null before the first opening.
  std::shared_ptr<ulvi::ObservableNotificationChannel> notification() const { return notification_.get(); }

  // ---- computed values (cached) ----
  bool isUlviCore() const { return isUlviCore_.get(); }
  bool isOneSignalChannel() const { return isOneSignalChannel_.get(); }
  bool canEditScript() const { return canEditScript_.get(); }
  // A maker administrator is logged in (tracked): the dialog offers every channel type then.
  bool isKarvoAdmin() const { return services_.isKarvoAdmin(); }
  bool supportsLongTermExit() const { return isUlviCore(); }
  bool supportsNoBedReturn() const { return isUlviCore(); }
  bool supportsSensorStatus() const { return supportsSensorStatus_.get(); }
  bool supportsMultipleTimeSchedules() const { return isUlviCore(); }
  bool supportsAnsweringMachineDetection() const { return isUlviCore(); }
  bool supportsRetries() const { return isUlviCore(); }
  bool isFormDirty() const { return isFormDirty_.get(); }
  // The translation key of the first rule the form breaks; none when it may be saved.
  std::optional<std::string> validationMessage() const { return validationMessage_.get(); }
  bool canSave() const { return !validationMessage_.get().has_value(); }
  // 0 when a call is never retried (at most one attempt), else the retry delay (absent included).
  std::optional<std::int64_t> callRetryDelayChoice() const { return callRetryDelayChoice_.get(); }
  // The trigger kinds the dialog offers for this type and organization, in order: 0 and 1, then 2 and 3 on
  // the core server, then 4 and 5 for e-mail, webhook and alert-script channels. Only these are saved.
  std::vector<int> offeredEvents() const;

  // ---- plain getters (recomputed at each read) ----
  // Sensor serial to room label over the fleet store's rooms; a later room of the same serial wins.
  std::map<std::string, std::string> serialToLabelMap() const;
  // The distinct usable serials, in code-unit order.
  std::vector<std::string> availableRoomSerials() const;

  // ---- editing actions ----
  void setName(std::string value);
  void setEnabled(bool value);
  void setSelectedEvents(std::vector<int> events);
  void setChannelTypeIndex(std::string value);
  void setPreferredLanguage(std::string value);
  void setSelectedTemplate(std::string value);
  void setPhoneNumber(std::string value);
  void setPhoneValid(bool value);
  // Also moves the number's dial code from the previous country's to the new one's.
  void setCountryCode(std::string iso2);
  void setEmailValid(bool value);
  void setSelectedRetries(int value);
  void setAnsweringMachineDetection(bool value);
  // Absent: both settings to the server's default; 0: one attempt only; another value: that delay.
  void setCallRetryDelayChoice(std::optional<std::int64_t> choice);
  void setCallMaxTimeframeSeconds(std::optional<std::int64_t> value);
  void setBurstRenotifyMinutes(std::optional<std::int64_t> value);
  void setAutoAcknowledgeOnCampaignEnd(std::optional<bool> value);
  // Core server: appended. Open API: one schedule only, every day; a second is ignored.
  void addTimeSchedule(ulvi::TimescheduleItem item);
  // Replaces the item at `index` (the schedule tile reports an edited item this way); nothing out of range.
  void updateTimeSchedule(std::size_t index, ulvi::TimescheduleItem item);
  // Nothing out of range.
  void removeTimeSchedule(std::size_t index);
  // True on the core server empties the schedules; on the open API it makes the first item 21:00 to 21:00
  // every day (adding it when there is none), the open API's form of "always".
  void setIsAlwaysEnabled(bool value);
  // Empties both scope lists and clears every care unit's and room's selection.
  void clearSelection();
  // Every care unit (by label) and every room.
  void selectAllCareUnits();
  // Only the lists: the selectors set the item flags themselves.
  void setSelectedRoomsNoSync(std::vector<std::string> ids);
  void setSelectedCareUnitsNoSync(std::vector<std::string> keys);
  void setScriptContent(std::string value);
  void setAllowAdminScriptEdit(bool value);
  void addAlertCodeMapRow();
  void addExternalRefIntMapRow();
  void addExternalRefStrMapRow();
  // Throw std::out_of_range for a row or column that does not exist, changing nothing.
  MapRow removeAlertCodeMapRow(std::size_t index);
  MapRow removeExternalRefIntMapRow(std::size_t index);
  MapRow removeExternalRefStrMapRow(std::size_t index);
  std::string updateAlertCodeMapRow(std::size_t index, std::size_t column, std::string value);
  std::string updateExternalRefIntMapRow(std::size_t index, std::size_t column, std::string value);
  std::string updateExternalRefStrMapRow(std::size_t index, std::size_t column, std::string value);
  void setWebhookUrl(std::string value);
  void setWebhookVerb(std::string value);
  void setWebhookContent(std::string value);
  void setWebhookAuthType(std::string value);
  void setWebhookBasicUsername(std::string value);
  void setWebhookBasicPassword(std::string value);
  void setWebhookBearerToken(std::string value);
  void setWebhookExecuteFromSensor(bool value);
  void setEmailRecipient(std::string value);
  void setEmailSubject(std::string value);
  void setEmailBody(std::string value);

  // ---- loading ----
  // Every opening of the dialog: the form back to its defaults, then the channel's values (an existing
  // channel, read in the format of the current organization's server) or a new channel's defaults.
  void initialize(std::shared_ptr<ulvi::ObservableNotificationChannel> channel);
  // An absolute http or https URL with a host, as GLib parses it (blanks around it ignored), with no blank or
  // control character inside it and a host of letters, digits, dots and hyphens (or a bracketed address).
  static bool isValidWebhookUrl(std::string_view text);
  // Why a webhook URL cannot be saved (a translation key), none when it can.
  static std::optional<std::string> webhookUrlProblem(std::string_view text);
  // Why a webhook request body cannot be saved: empty, or JSON once each placeholder ({ROOM_LABEL}, ...) is
  // read as the text it stands for inside its quotes; none when it can.
  static std::optional<std::string> webhookBodyProblem(std::string_view text);
  // A mapping value the integer table can save: a whole decimal number (blanks around it ignored).
  static bool isWholeMappingNumber(std::string_view text);

  // The country of a number's dial prefix among the ones the forms know; none otherwise.
  static std::optional<std::string> _countryFromPhonePrefix(std::string_view phone);

  // ---- saving ----
  // Validates again, writes the form into the channel's record under the save key and sends it to the
  // organization's server; a refused save puts the record back as it was. Never throws.
  base::async::Task<SaveNotificationResult> saveNotification(
      std::shared_ptr<ulvi::ObservableNotificationChannel> channel);
  // The key of the channel's record that the dialog reads and writes: the organization's server URL, or "".
  std::string saveKey() const;

  // ---- payloads (pure reads of the form; none changes state) ----
  // The type's settings as the update and the test send them, a JSON text ("{}" for types without any).
  std::string _buildChannelDescription() const;
  // The settings as the core-server source record keeps them (through the settings records), a JSON text;
  // JSON null for types without any.
  Json _buildUlviCoreRecordDescription() const;
  // {"roomsetIds": [...], "roomIds": [...]}: care units taken whole (by the organization's roomset of their
  // label) and rooms chosen one by one.
  Json _calculateSmartScope() const;
  // The core server's scope entries, one per selected care unit ("AllRooms" or "SpecificRooms").
  Json _calculateUlviCoreRoomsetScopes() const;
  // The open API user's configuration of an update.
  Json _buildOpenApiConfig() const;
  // The schedule content of requests and of the source records, JSON texts.
  std::string _buildScheduleBuilderContent() const;
  std::string _buildScheduleBuilderContentForUlviCore() const;
  // The channel's source record after a save on the core server: `record` (the record held under the save
  // key, or an empty object) with the form written in; `channelId` is written unless creating.
  // The type code comes from ulvicore::channelTypeCodeForSave: a type without a code throws
  // ulvicore::ChannelTypeCodeError (the save is refused, nothing is sent as a phone call).
  Json _buildUlviCoreSourceRecord(Json record, bool isCreating, const std::optional<std::string>& channelId) const;
  // The same on the open API. `existing` is the record held under the save key, if any. A new user's name,
  // password and e-mail address are the creation's to make, never the form's.
  Json _buildOpenApiSourceRecord(const Json* existing, bool isCreating, const std::optional<std::string>& oid) const;
  // The update of an existing channel: the open API column for an open API channel, the core-server one
  // for any other. Throws ulvicore::ChannelTypeCodeError like the source record.
  ulvi::usecase::NotificationChannelUpdateData _buildUpdateData(
      const ulvi::ObservableNotificationChannel& channel) const;
  // The draft channel of a core-server test, in the creation body's JSON form, valid form or not.
  // Throws ulvicore::ChannelTypeCodeError like the source record.
  Json buildUlviCoreTestRequestJson() const;

  // ---- change tracking ----
  // The snapshot's values under the channel record's keys, for putting a record back after a failed save.
  Json _getInitialData() const;

  // Every observable field, then every computed value, one "name: value" a line; credentials masked.
  std::string toString() const;

 private:
  friend struct NotificationEditDialogStoreTestPeer;

  // The form as it was loaded (or before its first change); an absent slot is not compared.
  struct InitialValues {
    std::optional<bool> enabled;
    std::optional<std::string> name;
    std::optional<std::string> preferredLanguage;
    std::optional<std::vector<std::string>> selectedCareUnits;
    std::optional<std::vector<std::string>> selectedRooms;
    std::optional<std::vector<int>> selectedEvents;  // present: a snapshot exists
    std::optional<std::string> channelTypeIndex;
    std::optional<std::string> phoneNumber;
    std::optional<std::string> countryCode;
    std::optional<int> selectedRetries;
    std::optional<std::int64_t> callMaxAttempts;
    std::optional<std::int64_t> callRetryDelaySeconds;
    std::optional<std::int64_t> callMaxTimeframeSeconds;
    std::optional<std::int64_t> burstRenotifyMinutes;
    std::optional<bool> autoAcknowledgeOnCampaignEnd;
    std::optional<std::string> selectedTemplate;
    std::optional<bool> answeringMachineDetection;
    std::optional<bool> isAlwaysEnabled;
    std::optional<std::vector<ulvi::TimescheduleItem>> timeSchedulesList;
    std::optional<std::string> scriptContent;
    std::optional<bool> allowAdminScriptEdit;
    std::optional<std::vector<std::vector<std::string>>> alertCodeMapRows;
    std::optional<std::vector<std::vector<std::string>>> externalRefIntMapRows;
    std::optional<std::vector<std::vector<std::string>>> externalRefStrMapRows;
    std::optional<std::string> webhookUrl;
    std::optional<std::string> webhookVerb;
    std::optional<std::string> webhookContent;
    std::optional<std::string> webhookAuthType;
    std::optional<std::string> webhookBasicUsername;
    std::optional<std::string> webhookBasicPassword;
    std::optional<std::string> webhookBearerToken;
    std::optional<bool> webhookExecuteFromSensor;
    std::optional<std::string> emailRecipient;
    std::optional<std::string> emailSubject;
    std::optional<std::string> emailBody;
  };

  // ---- loading and saving ----
  void resetForm();
  void _setDefaultValues();
  void _populateFormFields(const ulvi::ObservableNotificationChannel& channel);
  void _populateFormFieldsOpenAPI(const ulvi::ObservableNotificationChannel& channel);
  void _populateFormFieldsUlviCore(const ulvi::ObservableNotificationChannel& channel);
  void loadPhoneAndCountry(const ulvi::ObservableNotificationChannel& channel);
  void loadCareUnits(int column);  // 0 new channel, 1 open API reader, 2 core-server reader
  // The offered units again from the organization, the ones already offered kept with their choices.
  void refreshCareUnits();
  // What of the organization's care units the dialog shows (tracked): ids, labels and rooms, in order.
  std::vector<std::string> careUnitsShape() const;
  std::optional<std::string> computeValidationMessage() const;
  bool _isPhoneRequiredForChannelType() const;
  bool scheduleEdited() const;
  base::async::Task<SaveNotificationResult> saveNotificationUlviCore(
      bool isCreating, std::shared_ptr<ulvi::ObservableNotificationChannel> channel);
  base::async::Task<SaveNotificationResult> saveNotificationOpenAPI(
      std::shared_ptr<ulvi::ObservableNotificationChannel> channel);
  base::async::Task<SaveNotificationResult> sendRecord(bool isCreating,
                                                       std::shared_ptr<ulvi::ObservableNotificationChannel> channel,
                                                       const Json* previous, Json record);
  base::async::Task<ulvi::ChangeOutcome> _saveNotificationToService(
      bool isCreating, std::shared_ptr<ulvi::ObservableNotificationChannel> channel);
  base::async::Task<SaveNotificationResult> _saveOneSignalChannel();
  base::async::Task<void> _updateOneSignalSettings();

  // ---- change tracking ----
  // Copies the form into the snapshot (an action of its own when called outside one).
  void _storeInitialValues();
  // Takes the snapshot when there is none; the four actions that call it write their field right after.
  void _ensureInitialValuesStored();
  // Forgets the snapshot (a new opening).
  void _clearInitialValues();
  bool computeIsFormDirty() const;

  // ---- helpers of the actions and payloads ----
  std::shared_ptr<ulvi::ObservableOrganization> organization() const;
  // An offered `kind` as the form has it; one the form does not show as the channel was loaded.
  bool eventSent(int kind) const;
  static MapRow newRow();
  MapRow removeRow(base::rx::ObservableList<MapRow>& rows, std::size_t index, const char* action);
  std::string updateRow(base::rx::ObservableList<MapRow>& rows, std::size_t index, std::size_t column,
                        std::string value, const char* action);
  Json scheduleContent(bool recordVariant) const;
  Json openApiRecordConfig() const;
  Json alertScriptDescription() const;
  Json requestWebhookDescription() const;
  Json emailDescription() const;
  std::int64_t channelTypeCode() const;
  std::optional<std::string> organizationLabel() const;

  NotificationEditDialogServices services_;

  base::rx::Observable<bool> enabled_;
  base::rx::Observable<std::string> name_;
  base::rx::Observable<std::string> preferredLanguage_;
  base::rx::ObservableList<int> selectedEvents_;
  // The kinds the loaded channel had on: those the form does not offer are written back as they were.
  std::set<int> loadedEvents_;
  base::rx::Observable<std::string> channelTypeIndex_;
  base::rx::Observable<std::string> phoneNumber_;
  base::rx::Observable<int> selectedRetries_;
  base::rx::Observable<std::string> selectedTemplate_;
  base::rx::Observable<bool> answeringMachineDetection_;
  base::rx::Observable<std::optional<std::int64_t>> callMaxAttempts_;
  base::rx::Observable<std::optional<std::int64_t>> callRetryDelaySeconds_;
  base::rx::Observable<std::optional<std::int64_t>> callMaxTimeframeSeconds_;
  base::rx::Observable<std::optional<std::int64_t>> burstRenotifyMinutes_;
  base::rx::Observable<std::optional<bool>> autoAcknowledgeOnCampaignEnd_;
  base::rx::Observable<bool> isAlwaysEnabled_;
  base::rx::Observable<bool> emailValid_;
  base::rx::ObservableList<std::string> selectedCareUnits_;
  base::rx::ObservableList<std::string> availableCareUnits_;
  base::rx::ObservableList<std::string> selectedRooms_;
  base::rx::ObservableList<CareUnitPtr> availableCareUnitsList_;
  base::rx::ObservableList<ulvi::TimescheduleItem> timeSchedulesList_;
  base::rx::Observable<std::string> countryCode_;
  base::rx::Observable<bool> phoneValid_;
  base::rx::Observable<bool> isSaving_;
  base::rx::Observable<bool> savedSuccessfully_;
  base::rx::Observable<bool> formInitialized_;
  base::rx::Observable<std::string> scriptContent_;
  base::rx::Observable<bool> allowAdminScriptEdit_;
  base::rx::ObservableList<MapRow> alertCodeMapRows_;
  base::rx::ObservableList<MapRow> externalRefIntMapRows_;
  base::rx::ObservableList<MapRow> externalRefStrMapRows_;
  base::rx::Observable<std::string> webhookUrl_;
  base::rx::Observable<std::string> webhookVerb_;
  base::rx::Observable<std::string> webhookContent_;
  base::rx::Observable<std::string> webhookAuthType_;
  base::rx::Observable<std::string> webhookBasicUsername_;
  base::rx::Observable<std::string> webhookBasicPassword_;
  base::rx::Observable<std::string> webhookBearerToken_;
  base::rx::Observable<bool> webhookExecuteFromSensor_;
  base::rx::Observable<std::string> emailRecipient_;
  base::rx::Observable<std::string> emailSubject_;
  base::rx::Observable<std::string> emailBody_;
  base::rx::Observable<bool> loadFailed_;
  // A core-server schedule written by another tool (its builder type and content): sent back unchanged
  // unless the schedule section is edited.
  std::optional<std::pair<std::string, std::string>> foreignSchedule_;

  // Kept in a cell so that the values read from it follow a new opening.
  base::rx::Observable<std::shared_ptr<ulvi::ObservableNotificationChannel>> notification_;
  InitialValues initial_;
  // Bumped with every snapshot change: the dirty test reads it, so a new snapshot is never compared late
  // against a cached answer.
  base::rx::Observable<std::uint64_t> snapshotVersion_;

  base::rx::Computed<bool> isUlviCore_;
  base::rx::Computed<bool> isOneSignalChannel_;
  base::rx::Computed<bool> canEditScript_;
  base::rx::Computed<bool> supportsSensorStatus_;
  base::rx::Computed<bool> isFormDirty_;
  base::rx::Computed<std::optional<std::string>> validationMessage_;
  base::rx::Computed<std::optional<std::int64_t>> callRetryDelayChoice_;

  // The reader the offered units were last loaded for; they follow the organization's care units while the
  // dialog is open (a dialog opened before the first poll gets them as they come). Last: it goes first.
  int careUnitsColumn_ = 0;
  base::rx::Disposer followCareUnits_;
};

// A lazy singleton over the service locator's services, unless one is registered already.
void registerNotificationEditDialogStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::notifications
