#pragma once

// The in-memory form of one room, whichever server instances report it. Every value is read from the best
// record: the most online sensor, else the latest change of online state, else the first usable record.
// Optimistic marks override the records for a short time while a change is confirmed by the server.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/room_state.h"
#include "ulvi_common/core/models/observables/source_map.h"
#include "ulvi_common/core/models/schedules/timeschedule_item.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/openapi/rooms/room.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/rooms/room.h"

namespace ulvi {

using RoomSource = std::variant<ulvicore::Room, openapi::Room>;
// The spoken name as the best record holds it (the twins are distinct types).
using SpokenTextSource = std::variant<ulvicore::MultilingualText, openapi::MultilingualText>;

class ObservableRoomset;
class RoomContextInterface;

// The chosen record and its source key; both absent when no record is usable.
struct BestRoom {
  std::optional<RoomSource> room;
  std::optional<std::string> key;
};

// Always owned by a shared pointer: the use cases hold the room weakly across their requests.
class ObservableRoom : public std::enable_shared_from_this<ObservableRoom> {
 public:
  // Without a context, the one registered in the service locator (none: no care unit, never active). The
  // context (the fleet store) owns its rooms, so it is held weakly: a strong link back would be a cycle.
  explicit ObservableRoom(std::shared_ptr<RoomContextInterface> context = {});
  ~ObservableRoom();
  ObservableRoom(const ObservableRoom&) = delete;
  ObservableRoom& operator=(const ObservableRoom&) = delete;

  std::optional<std::string> oid() const { return oid_.get(); }
  void setOid(std::optional<std::string> v) { oid_.set(std::move(v)); }
  SourceMap<RoomSource>& SourceDTO_Rooms() { return sourceRooms_; }
  const SourceMap<RoomSource>& SourceDTO_Rooms() const { return sourceRooms_; }
  UcodeMap& ucode() { return ucode_; }
  std::int64_t version() const { return version_; }
  void setVersion(std::int64_t v) { version_ = v; }
  // Nothing sets these yet; they read absent.
  std::optional<std::string> BTDevice() const { return btDevice_.get(); }
  std::optional<wire::DateTime> BTDeviceLastSeen() const { return btDeviceLastSeen_.get(); }

  // Whether this room is named in `refs`: by its oid, or by the migration id of any of its core-server
  // records (the oid it had on the open API).
  bool matchesRefs(const std::vector<std::string>& refs) const {
    if (listed(refs, oid())) return true;
    for (const auto& [key, record] : sourceRooms_) {
      if (const auto* core = std::get_if<ulvicore::Room>(&record); core && listed(refs, core->migrationId)) return true;
    }
    return false;
  }

  // ---- best record and identity ----
  BestRoom getBest() const;
  std::optional<std::string> apiInstanceUrl() const { return apiInstanceUrl_.get(); }
  ApiType apiInstanceType() const { return apiInstanceType_.get(); }
  std::string apiInstance() const { return apiInstance_.get(); }
  std::optional<std::string> label() const { return label_.get(); }
  std::optional<std::string> roomOid() const { return roomOid_.get(); }
  std::optional<std::string> hostname() const { return hostname_.get(); }
  std::optional<std::string> serial() const { return serial_.get(); }
  std::optional<std::int64_t> currentDashboardPosition() const { return dashboardPosition_.get(); }
  std::int64_t currentVersion() const { return currentVersion_.get(); }
  std::optional<wire::DateTime> createdAt() const { return createdAt_.get(); }
  std::optional<SpokenTextSource> spokenTextOverride() const { return spokenTextOverride_.get(); }
  SpokenTextOver spokenTextOverrides() const { return spokenTextOverrides_.get(); }
  // The care unit among the current organization's accessible roomsets that lists this room.
  std::shared_ptr<ObservableRoomset> roomset() const { return roomset_.get(); }

  // ---- sensor state ----
  std::optional<std::int64_t> isOnline() const { return isOnline_.get(); }
  FrontRoomState frontState() const { return frontState_.get(); }
  // Whole minutes since the current state began (the live alert, else the last stable state); absent
  // without a start. Refreshed with the context's minute.
  std::optional<std::int64_t> currentStateMinutesAgo() const { return currentStateMinutesAgo_.get(); }
  // The state image of the front state's icon (debug text form only).
  std::string state_icon() const { return stateIcon_.get(); }
  StateDetections state_detection() const { return stateDetection_.get(); }
  AlertStatus getAlertStatus() const;
  AlertStatus computeAlertStatus() const;
  bool burstSnoozed() const;
  std::optional<wire::DateTime> burstLastCallAt() const;
  std::optional<wire::DateTime> burstNextCallAt() const;
  std::optional<std::int64_t> burstAlertType() const;
  bool burstOngoing() const;
  // Whether the care unit's follow-up window after the last alert is open (always without a care unit).
  // Not cached: it reads the current time.
  bool followUpWindowOpen() const;

  // ---- detection switches, thresholds and schedules ----
  bool enabled() const { return enabled_.get(); }
  bool bedexit_enabled() const { return bedexitEnabled_.get(); }
  bool followup_enabled() const { return followupEnabled_.get(); }
  bool nobedreturn_enabled() const { return nobedreturnEnabled_.get(); }
  bool longtermmissing_enabled() const { return longtermmissingEnabled_.get(); }
  bool wandering_enabled() const { return wanderingEnabled_.get(); }
  bool getAlertEnabled(AlertType type) const;
  std::int64_t longTermMissingDurationThresholdValue() const { return ltmThreshold_.get(); }
  std::int64_t noBedReturnDurationThresholdValue() const { return nbrThreshold_.get(); }
  std::vector<TimescheduleItem> bedExitScheduleList() const { return bedExitList_.get(); }
  std::vector<TimescheduleItem> longTermMissingScheduleList() const { return ltmList_.get(); }
  std::vector<TimescheduleItem> noBedReturnScheduleList() const { return nbrList_.get(); }
  std::vector<TimescheduleItem> wanderingScheduleList() const { return wanderingList_.get(); }
  bool bedExitAlwaysEnabled() const { return bedExitAlways_.get(); }
  bool longTermMissingAlwaysEnabled() const { return ltmAlways_.get(); }
  bool noBedReturnAlwaysEnabled() const { return nbrAlways_.get(); }
  bool bedExit_currentlyActive() const { return bedExitActive_.get(); }
  bool longTermMissing_currentlyActive() const { return ltmActive_.get(); }
  bool noBedReturn_currentlyActive() const { return nbrActive_.get(); }

  // Local rewrites of the best record's settings, so the screen shows an edit at once; nothing is sent.
  void updateBedExitSettings(std::vector<TimescheduleItem> items, std::optional<bool> alwaysEnabled = {});
  void updateLongTermMissingSettings(std::vector<TimescheduleItem> items, std::int64_t threshold,
                                     std::optional<bool> alwaysEnabled = {});
  void updateNoBedReturnSettings(std::vector<TimescheduleItem> items, std::int64_t threshold,
                                 std::optional<bool> alwaysEnabled = {});
  void bedExitAddTimeSchedule();
  void longTermMissingAddTimeSchedule();
  void noBedReturnAddTimeSchedule();
  // Throw std::out_of_range for a position outside the list.
  void bedExitRemoveTimeSchedule(std::size_t position);
  void longTermMissingRemoveTimeSchedule(std::size_t position);
  void noBedReturnRemoveTimeSchedule(std::size_t position);

  // ---- optimistic marks: each lapses 25 s after it was set; a new mark replaces the old and its timer ----
  static constexpr base::async::Millis kMarkLifetime{25'000};
  void markAlertHandledOptimistically();
  void clearAlertHandledOptimistically();
  void markSnoozedOptimistically(bool snoozed);
  // Only bed exit, long-term missing and no bed return have a mark; other types do nothing.
  void markDetectionEnabledOptimistically(AlertType type, bool enabled);

  // ---- actions through the use cases (taken from the service locator at each call; failures pass on) ----
  // {"success", "error", "isEnabled"} of the fall-detection switch, or {"success": false, "error": ...}
  // without a room identifier.
  base::async::Task<base::json::Json> updateEnabled(bool enable);
  base::async::Task<bool> updateBedExitEnabled(bool enable);
  base::async::Task<bool> updateLTMEnabled(bool enable);
  base::async::Task<bool> updateNoBedReturnEnabled(bool enable);
  base::async::Task<bool> updateFollowupEnabled(bool enabled);
  base::async::Task<bool> enableFollowUp();
  base::async::Task<bool> disableFollowUp();
  base::async::Task<bool> toggleFollowUp();
  base::async::Task<std::optional<std::string>> getPreview();

  // ---- sensor hardware, network and installation ----
  std::string hardware() const { return hardware_.get(); }
  std::optional<std::string> algoVersion() const { return algoVersion_.get(); }
  std::string lan_ip() const { return lanIp_.get(); }
  std::string wlan_ip() const { return wlanIp_.get(); }
  std::string lte_ip() const { return lteIp_.get(); }
  std::string lan_mac() const { return lanMac_.get(); }
  std::string wlan_mac() const { return wlanMac_.get(); }
  std::string wlan_ssid() const { return wlanSsid_.get(); }
  std::string defaultRoutingDevice() const { return defaultRoutingDevice_.get(); }
  std::string lte_Status() const { return lteStatus_.get(); }
  std::optional<std::int64_t> wlan_signal() const { return wlanSignal_.get(); }
  std::optional<std::int64_t> wlan_channel() const { return wlanChannel_.get(); }
  std::optional<std::string> wlan_security() const { return wlanSecurity_.get(); }
  std::optional<std::string> wlan_freq() const { return wlanFreq_.get(); }
  std::optional<std::string> wlan_rate() const { return wlanRate_.get(); }
  std::optional<std::string> wlan_bssid() const { return wlanBssid_.get(); }
  double lan_responseTime() const { return lanResponse_.get(); }
  double wlan_responseTime() const { return wlanResponse_.get(); }
  double lte_responseTime() const { return lteResponse_.get(); }
  std::optional<wire::DateTime> lastInstalledDate() const { return lastInstalledDate_.get(); }
  std::optional<wire::DateTime> lastOrientedDate() const { return lastOrientedDate_.get(); }
  std::optional<wire::DateTime> lastCalibratedDate() const { return lastCalibratedDate_.get(); }
  std::optional<std::string> lastInstalledByName() const { return lastInstalledByName_.get(); }
  std::optional<std::string> lastInstalledByUserId() const { return lastInstalledByUserId_.get(); }
  std::optional<std::string> lastOrientedByName() const { return lastOrientedByName_.get(); }
  std::optional<std::string> lastOrientedByUserId() const { return lastOrientedByUserId_.get(); }
  std::optional<std::string> lastCalibratedByName() const { return lastCalibratedByName_.get(); }
  std::optional<std::string> lastCalibratedByUserId() const { return lastCalibratedByUserId_.get(); }

  // One "name: value" line per member and computed value, joined by ",\n", ending in "\n    ".
  std::string toString() const;

  struct Detection;  // which settings members one schedulable detection uses

 private:
  template <class T>
  using C = base::rx::Computed<T>;
  using Items = std::vector<TimescheduleItem>;

  Items scheduleList(const Detection& d, std::optional<Items>& cache) const;
  base::async::Task<bool> updateDetection(AlertType type, bool enable);
  std::weak_ptr<SourceMap<RoomSource>> sourceMapRef();
  bool alwaysFlag(const Detection& d) const;
  void rewriteCoreSettings(const Detection& d, Items items, std::optional<std::int64_t> threshold,
                           std::optional<bool> alwaysEnabled);
  void setMark(base::rx::Observable<std::optional<bool>>& mark, base::async::TimerHandle& timer, bool value,
               const char* action);

  std::weak_ptr<RoomContextInterface> context_;
  base::rx::Observable<std::optional<std::string>> oid_{std::nullopt, "_ObservableRoom.oid"};
  SourceMap<RoomSource> sourceRooms_{"_ObservableRoom.SourceDTO_Rooms"};
  UcodeMap ucode_{"_ObservableRoom.ucode"};
  std::int64_t version_ = 0;
  base::rx::Observable<std::optional<std::string>> btDevice_{std::nullopt, "_ObservableRoom.BTDevice"};
  base::rx::Observable<std::optional<wire::DateTime>> btDeviceLastSeen_{std::nullopt,
                                                                        "_ObservableRoom.BTDeviceLastSeen"};

  base::rx::Observable<bool> alertHandledMark_{false, "_ObservableRoom._alertHandledMark"};
  base::rx::Observable<std::optional<bool>> snoozedMark_{std::nullopt, "_ObservableRoom._snoozedMark"};
  base::rx::Observable<std::optional<bool>> bedExitMark_{std::nullopt, "_ObservableRoom._bedExitEnabledMark"};
  base::rx::Observable<std::optional<bool>> ltmMark_{std::nullopt, "_ObservableRoom._longTermMissingEnabledMark"};
  base::rx::Observable<std::optional<bool>> nbrMark_{std::nullopt, "_ObservableRoom._noBedReturnEnabledMark"};
  base::async::TimerHandle alertHandledTimer_, snoozedTimer_, bedExitTimer_, ltmTimer_, nbrTimer_;

  // Last non-empty list parsed from a core definition, per detection.
  mutable std::optional<Items> bedExitCache_, ltmCache_, nbrCache_;

  C<std::optional<std::string>> apiInstanceUrl_;
  C<ApiType> apiInstanceType_;
  C<std::string> apiInstance_;
  C<std::optional<std::string>> label_, roomOid_, hostname_, serial_;
  C<std::optional<std::int64_t>> dashboardPosition_;
  C<std::int64_t> currentVersion_;
  C<std::optional<wire::DateTime>> createdAt_;
  C<std::optional<SpokenTextSource>> spokenTextOverride_;
  C<SpokenTextOver> spokenTextOverrides_;
  C<std::shared_ptr<ObservableRoomset>> roomset_;
  C<std::optional<std::int64_t>> isOnline_;
  C<FrontRoomState> frontState_;
  C<std::optional<std::int64_t>> currentStateMinutesAgo_;
  C<std::string> stateIcon_;
  C<StateDetections> stateDetection_;
  C<bool> enabled_, bedexitEnabled_, followupEnabled_, nobedreturnEnabled_, longtermmissingEnabled_, wanderingEnabled_;
  C<std::int64_t> ltmThreshold_, nbrThreshold_;
  C<Items> bedExitList_, ltmList_, nbrList_, wanderingList_;
  C<bool> bedExitAlways_, ltmAlways_, nbrAlways_;
  C<bool> bedExitActive_, ltmActive_, nbrActive_;
  C<std::string> hardware_;
  C<std::optional<std::string>> algoVersion_;
  C<std::string> lanIp_, wlanIp_, lteIp_, lanMac_, wlanMac_, wlanSsid_, defaultRoutingDevice_, lteStatus_;
  C<std::optional<std::int64_t>> wlanSignal_, wlanChannel_;
  C<std::optional<std::string>> wlanSecurity_, wlanFreq_, wlanRate_, wlanBssid_;
  C<double> lanResponse_, wlanResponse_, lteResponse_;
  C<std::optional<wire::DateTime>> lastInstalledDate_, lastOrientedDate_, lastCalibratedDate_;
  C<std::optional<std::string>> lastInstalledByName_, lastInstalledByUserId_, lastOrientedByName_,
      lastOrientedByUserId_, lastCalibratedByName_, lastCalibratedByUserId_;
};

}  // namespace ulvi
