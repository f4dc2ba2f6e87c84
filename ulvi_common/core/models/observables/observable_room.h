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
#include "ulvi_common/data/network/wire/date_time.h"

// The records are only named here: their headers cost every file that includes this one, and most only show
// the computed values. Files that read the records include observable_room_records.h.
namespace ulvicore {
struct Room;
struct MultilingualText;
}  // namespace ulvicore
namespace openapi {
struct Room;
struct MultilingualText;
}  // namespace openapi

namespace ulvi {

using RoomSource = std::variant<ulvicore::Room, openapi::Room>;
// Both core servers of a migrated organization send each room's record, most of the time alike (656 bytes):
// the room's map holds an equal one once.
template <>
inline constexpr bool kSharesEqualRecords<RoomSource> = true;
// The spoken name as the best record holds it (the twins are distinct types).
using SpokenTextSource = std::variant<ulvicore::MultilingualText, openapi::MultilingualText>;

class ObservableRoomset;
class RoomContextInterface;

// The chosen record and its source key; both absent when no record is usable. `room` points into the room's
// per-server map, not a copy: it is valid until that map next changes, so read it at once.
struct BestRoom {
  const RoomSource* room = nullptr;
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
  SourceMap<RoomSource>& SourceDTO_Rooms();
  const SourceMap<RoomSource>& SourceDTO_Rooms() const;
  UcodeMap& ucode() { return ucode_; }
  std::int64_t version() const { return version_; }
  void setVersion(std::int64_t v) { version_ = v; }
  // Nothing sets these yet; they read absent (no cell: two per room that never changed).
  std::optional<std::string> BTDevice() const { return std::nullopt; }
  std::optional<wire::DateTime> BTDeviceLastSeen() const { return std::nullopt; }

  // Whether this room is named in `refs`: by its oid, or by the migration id of any of its core-server
  // records (the oid it had on the open API).
  bool matchesRefs(const std::vector<std::string>& refs) const;
  bool matchesRefs(const RefIndex& refs) const { return firstListed(refs).has_value(); }
  // The first position at which `refs` names this room (by the same ids), if it does.
  std::optional<std::size_t> firstListed(const RefIndex& refs) const;
  // Those ids: the oid, if any, then the migration ids.
  std::vector<std::string> refIds() const;

  // ---- best record and identity ----
  BestRoom getBest() const;
  std::optional<std::string> apiInstanceUrl() const;
  ApiType apiInstanceType() const;
  std::string apiInstance() const;
  std::optional<std::string> label() const;
  std::optional<std::string> roomOid() const;
  // The same value read from the best record at each call, with no cell kept: for code that reads it once for
  // every room (the alert filter's rooms), where a cell per room would stay for nobody.
  std::optional<std::string> recordOid() const;
  std::optional<std::string> hostname() const;
  std::optional<std::string> serial() const;
  std::optional<std::int64_t> currentDashboardPosition() const;
  std::int64_t currentVersion() const;
  std::optional<wire::DateTime> createdAt() const;
  std::optional<SpokenTextSource> spokenTextOverride() const;
  SpokenTextOver spokenTextOverrides() const;
  // The care unit among the current organization's accessible roomsets that lists this room.
  std::shared_ptr<ObservableRoomset> roomset() const;

  // ---- sensor state ----
  std::optional<std::int64_t> isOnline() const;
  FrontRoomState frontState() const;
  // Whole minutes since the current state began (the live alert, else the last stable state); absent
  // without a start. Refreshed with the context's minute.
  std::optional<std::int64_t> currentStateMinutesAgo() const;
  // When the room's live alert began, as its own record says; none without a live alert.
  std::optional<wire::DateTime> liveAlertCreatedAt() const;
  // The state image of the front state's icon (debug text form only).
  std::string state_icon() const;
  StateDetections state_detection() const;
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
  bool enabled() const;
  bool bedexit_enabled() const;
  bool followup_enabled() const;
  bool nobedreturn_enabled() const;
  bool longtermmissing_enabled() const;
  bool wandering_enabled() const;
  bool getAlertEnabled(AlertType type) const;
  std::int64_t longTermMissingDurationThresholdValue() const;
  std::int64_t noBedReturnDurationThresholdValue() const;
  std::vector<TimescheduleItem> bedExitScheduleList() const;
  std::vector<TimescheduleItem> longTermMissingScheduleList() const;
  std::vector<TimescheduleItem> noBedReturnScheduleList() const;
  std::vector<TimescheduleItem> wanderingScheduleList() const;
  bool bedExitAlwaysEnabled() const;
  bool longTermMissingAlwaysEnabled() const;
  bool noBedReturnAlwaysEnabled() const;
  bool bedExit_currentlyActive() const;
  bool longTermMissing_currentlyActive() const;
  bool noBedReturn_currentlyActive() const;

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
  bool alertHandledOptimistically() const;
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
  std::string hardware() const;
  std::optional<std::string> algoVersion() const;
  std::string lan_ip() const;
  std::string wlan_ip() const;
  std::string lte_ip() const;
  std::string lan_mac() const;
  std::string wlan_mac() const;
  std::string wlan_ssid() const;
  std::string defaultRoutingDevice() const;
  std::string lte_Status() const;
  std::optional<std::int64_t> wlan_signal() const;
  std::optional<std::int64_t> wlan_channel() const;
  std::optional<std::string> wlan_security() const;
  std::optional<std::string> wlan_freq() const;
  std::optional<std::string> wlan_rate() const;
  std::optional<std::string> wlan_bssid() const;
  double lan_responseTime() const;
  double wlan_responseTime() const;
  double lte_responseTime() const;
  std::optional<wire::DateTime> lastInstalledDate() const;
  std::optional<wire::DateTime> lastOrientedDate() const;
  std::optional<wire::DateTime> lastCalibratedDate() const;
  std::optional<std::string> lastInstalledByName() const;
  std::optional<std::string> lastInstalledByUserId() const;
  std::optional<std::string> lastOrientedByName() const;
  std::optional<std::string> lastOrientedByUserId() const;
  std::optional<std::string> lastCalibratedByName() const;
  std::optional<std::string> lastCalibratedByUserId() const;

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
  struct Marks;
  using Mark = base::rx::Observable<std::optional<bool>>;
  void setMark(Mark Marks::*mark, base::async::TimerHandle Marks::*timer, bool value, const char* action);
  // The marks, tracked: null (and a read of marksMade_) until the first is set.
  const Marks* marks() const;
  Marks& makeMarks();

  std::weak_ptr<RoomContextInterface> context_;
  base::rx::Observable<std::optional<std::string>> oid_{std::nullopt, "_ObservableRoom.oid"};
  UcodeMap ucode_{"_ObservableRoom.ucode"};
  std::int64_t version_ = 0;

  // The optimistic marks and their timers, made with the first mark set: most rooms never have one, and the
  // five cells and timers were some 400 bytes a room. Until then readers depend on marksMade_.
  struct MarksDeleter {
    void operator()(Marks* marks) const;
  };
  std::unique_ptr<Marks, MarksDeleter> marks_;
  base::rx::detail::Atom marksMade_{"_ObservableRoom._marks"};

  // The per-server records and the values computed from them, defined with the records.
  struct Records;
  struct RecordsDeleter {
    void operator()(Records* records) const;
  };
  std::unique_ptr<Records, RecordsDeleter> records_;

  // The detection and sensor values, each built in its own source file, on first read: most rooms never show
  // them (a kiosk shows them for a room whose details are open), and built for every room they were a third
  // of a room's memory at 2,000 rooms.
  struct DetectionValues;
  struct SensorValues;
  struct DetectionValuesDeleter {
    void operator()(DetectionValues* values) const;
  };
  struct SensorValuesDeleter {
    void operator()(SensorValues* values) const;
  };
  using DetectionValuesPtr = std::unique_ptr<DetectionValues, DetectionValuesDeleter>;
  using SensorValuesPtr = std::unique_ptr<SensorValues, SensorValuesDeleter>;
  DetectionValues& detection() const;
  SensorValues& sensor() const;
  mutable DetectionValuesPtr detection_;
  mutable SensorValuesPtr sensor_;
};

}  // namespace ulvi
