/*
 * Holds one channel's records from several sources and offers typed values drawn from them.
 * Records enter through updateSourceDTONotificationChannel or the mutable source map. One record
 * is then chosen as the best, and the value getters read derived values kept as private members. A
 * getter therefore does no parsing of its own, and callers need not know which source supplied an
 * answer.
 */
#pragma once

// One notification channel of an organization as its sources give it: core-server channels, open API
// notification users (called or sent an SMS) and this device's push channel ("local"). Every source's
// record is kept as its JSON map, tagged by `apiSource`; each value is read from the best map.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/rx/computed.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace ulvi {

// Pairs the chosen map with the source key it was stored under. Both fields are optional, so a
// channel without any record still has a result. Equality covers the key too: equal maps from two
// different sources compare as different results.
struct BestChannel {
  std::optional<base::json::Json> notificationChannel;
  std::optional<std::string> key;
  friend bool operator==(const BestChannel&, const BestChannel&) = default;
};

class ObservableNotificationChannel {
 public:
  using Json = base::json::Json;

  ObservableNotificationChannel();
  ~ObservableNotificationChannel();
  // The deleted copy operations also leave the class without move operations, so a channel keeps
  // its address for life. Share it by pointer or reference.
  ObservableNotificationChannel(const ObservableNotificationChannel&) = delete;
  ObservableNotificationChannel& operator=(const ObservableNotificationChannel&) = delete;

  // Hands out the map itself. A write through this reference bypasses the tagging and the
  // empty-map fallback of updateSourceDTONotificationChannel, so records are better stored through
  // that method.
  SourceMap<Json>& SourceDTO_NotificationChannels() { return sources_; }
  const SourceMap<Json>& SourceDTO_NotificationChannels() const { return sources_; }
  UcodeMap& ucode() { return ucode_; }

  // Stores a copy of `value` under `sourceKey` (action
  // "_ObservableNotificationChannel.updateSourceDTONotificationChannel"), tagging it by its identifier when
  // it carries no `apiSource`. A value that is no object is stored as an empty map.
  void updateSourceDTONotificationChannel(const std::string& sourceKey, const Json& value);
  // Takes any record type with a const toJson(). The constraint removes other types from overload
  // resolution, so an argument that merely converts to Json still reaches the overload above.
  template <class Record>
  requires requires(const Record& r) { r.toJson(); }
  void updateSourceDTONotificationChannel(const std::string& sourceKey, const Record& record) {
    // The explicit Json selects the non-template overload, so typed records and raw maps share one
    // storing path.
    updateSourceDTONotificationChannel(sourceKey, Json(record.toJson()));
  }

  // The core-server map when the current organization is migrated, else the open API map; else the first.
  BestChannel getBest() const;

  // ---- identity and source ----
  std::string apiInstance() const { return apiInstance_.get(); }
  ApiType apiInstanceType() const { return apiInstanceType_.get(); }
  std::optional<std::string> apiInstanceUrl() const { return apiInstanceUrl_.get(); }
  std::optional<std::string> oid() const { return oid_.get(); }
  // Reads the same derived value as oid(), just as computedId() mirrors id() and currentVersion()
  // mirrors version(). A change to one of these values shows through both names.
  std::optional<std::string> computedOid() const { return oid_.get(); }
  std::optional<std::string> computedId() const { return id_.get(); }
  std::optional<std::string> id() const { return id_.get(); }
  std::optional<std::string> openapi_username() const { return openapiUsername_.get(); }
  std::optional<Json> openapi_config() const { return openapiConfig_.get(); }
  std::string label() const { return label_.get(); }
  bool enabled() const { return enabled_.get(); }
  std::string preferedLanguage() const { return preferedLanguage_.get(); }
  std::optional<std::string> organizationLabel() const { return organizationLabel_.get(); }
  std::string email() const { return email_.get(); }
  std::string phone() const { return phone_.get(); }

  // ---- alert switches (core channels only) ----
  bool enableFallNotification() const { return switches_[0]->get(); }
  // The index alone ties a getter to its switch. switches_ must hold eight entries in exactly this
  // order before a getter runs, because operator[] does not check the range.
  bool enableBedExitNotification() const { return switches_[1]->get(); }
  bool enableLongTermExitNotification() const { return switches_[2]->get(); }
  bool enableNoBedReturnNotification() const { return switches_[3]->get(); }
  bool enableSensorConnectionUpNotification() const { return switches_[4]->get(); }
  bool enableSensorConnectionDownNotification() const { return switches_[5]->get(); }
  bool enableSensorReorientationNotification() const { return switches_[6]->get(); }
  bool enableSensorDefectNotification() const { return switches_[7]->get(); }

  // ---- schedule and scope ----
  std::string scheduleBuilderType() const { return scheduleBuilderType_.get(); }
  std::optional<std::string> scheduleBuilderContent() const { return scheduleBuilderContent_.get(); }
  // The list and its enabled flag are the two halves of one derived pair, so both come from the
  // same evaluation. The list is returned by value and the caller may change its copy.
  std::vector<TimescheduleItem> notifScheduleList() const { return schedule_.get().first; }
  bool notifScheduleListEnabled() const { return schedule_.get().second; }
  std::vector<std::string> roomsetIdList() const { return roomsetIdList_.get(); }
  std::vector<Json> roomsetScopes() const { return roomsetScopes_.get(); }
  std::optional<std::vector<std::string>> rooms() const { return rooms_.get(); }
  std::int64_t totalRoomsetIDSelected() const { return static_cast<std::int64_t>(roomsetIdList().size()); }
  // Gives 0 both for a missing list and for an empty one; a caller that must tell them apart has
  // to look at rooms(). A list of three gives 3.
  std::int64_t totalRoomsSelected() const {
    auto r = rooms();
    return r ? static_cast<std::int64_t>(r->size()) : 0;
  }

  // ---- type ----
  std::optional<ChannelNotificationTypes> type() const { return type_.get(); }
  std::optional<std::string> channelNotificationType() const { return channelNotificationType_.get(); }
  std::optional<std::int64_t> channelNotificationTypeInt() const { return channelNotificationTypeInt_.get(); }
  // Unlike type(), these four have no derived member of their own in this class.
  std::string typeStr() const;
  std::string ulvicoreType() const;
  ChannelNotificationTypes ulvicoreTypeFromStr() const;
  std::int64_t ulvicoreTypeFromStrInt() const;

  // ---- description and typed settings ----
  std::optional<std::string> channelDescription() const { return channelDescription_.get(); }
  std::optional<TwilioCall> twilioCall() const { return twilioCall_.get(); }
  std::optional<TwilioSms> twilioSms() const { return twilioSms_.get(); }
  std::optional<EmailNotification> emailNotification() const { return emailNotification_.get(); }
  std::optional<MicrosoftTeamsChannel> microsoftTeamsChannel() const { return teams_.get(); }
  std::optional<WebhookNotificationChannel> webhookNotification() const { return webhook_.get(); }
  std::optional<AlertScriptNotificationChannel> alertScriptNotification() const { return alertScript_.get(); }
  std::optional<TwilioCall> derivedTwilioCall() const { return derivedCall_.get(); }
  std::optional<TwilioSms> derivedTwilioSms() const { return derivedSms_.get(); }
  std::string ulvicoreChannelDescription() const;

  // ---- version ----
  std::int64_t version() const { return version_.get(); }
  std::int64_t currentVersion() const { return version_.get(); }

  // Diagnostics, one value a line; webhook passwords and tokens are masked.
  std::string toString() const;

  // Static and tolerant of a missing id in its signature, so an id can be tested without a channel
  // at hand.
  static bool _isUlviCoreId(const std::optional<std::string>& id);

 private:
  template <class T>
  using C = base::rx::Computed<T>;

  // Members are destroyed in reverse order of declaration, so the derived values below go before
  // the maps they are built on. Keep new derived values below both maps.
  SourceMap<Json> sources_{"_ObservableNotificationChannel.SourceDTO_NotificationChannels"};
  UcodeMap ucode_{"_ObservableNotificationChannel.ucode"};
  // One choice shared by every value, so a batch or reaction picks the best map once.
  C<BestChannel> best_;

  C<std::string> apiInstance_;
  C<ApiType> apiInstanceType_;
  C<std::optional<std::string>> apiInstanceUrl_, oid_, id_, openapiUsername_;
  C<std::optional<Json>> openapiConfig_;
  C<std::string> label_;
  C<bool> enabled_;
  C<std::string> preferedLanguage_;
  C<std::optional<std::string>> organizationLabel_;
  C<std::string> email_, phone_;
  // Each switch sits behind a pointer, so its address stays the same while the vector grows. The
  // order is the one the enable getters index by.
  std::vector<std::unique_ptr<C<bool>>> switches_;
  C<std::string> scheduleBuilderType_;
  C<std::optional<std::string>> scheduleBuilderContent_;
  // first is the schedule list and second its enabled flag; two getters depend on that order.
  C<std::pair<std::vector<TimescheduleItem>, bool>> schedule_;
  C<std::vector<std::string>> roomsetIdList_;
  C<std::vector<Json>> roomsetScopes_;
  // The outer optional separates no list from an empty list, a difference roomsetIdList_ cannot
  // express.
  C<std::optional<std::vector<std::string>>> rooms_;
  C<std::optional<ChannelNotificationTypes>> type_;
  C<std::optional<std::string>> channelNotificationType_;
  C<std::optional<std::int64_t>> channelNotificationTypeInt_;
  C<std::optional<std::string>> channelDescription_;
  C<std::optional<TwilioCall>> twilioCall_;
  C<std::optional<TwilioSms>> twilioSms_;
  C<std::optional<EmailNotification>> emailNotification_;
  C<std::optional<MicrosoftTeamsChannel>> teams_;
  C<std::optional<WebhookNotificationChannel>> webhook_;
  C<std::optional<AlertScriptNotificationChannel>> alertScript_;
  C<std::optional<TwilioCall>> derivedCall_;
  C<std::optional<TwilioSms>> derivedSms_;
  C<std::int64_t> version_;
};

}  // namespace ulvi
