#pragma once

// The detection settings of one room without widgets: what each detection's section shows and every
// operation behind its controls. Switching a detection and choosing a threshold are sent at once; schedule
// edits are sent 1 s after the last edit. Each detection has one save queue: at most one request in flight,
// and what comes meanwhile is sent once after it, as the room's latest state; its saving flag stays set until
// the queue is empty. Disposing (the card closing) sends the edits still waiting, and shows no message after.
// Coroutines keep the controller alive, never the view.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "tevra/presentation/features/kiosk/room_details/store/alert_section_model.h"
#include "ulvi_common/core/models/interfaces/update_detection_settings_use_case_interface.h"
#include "ulvi_common/domain/usecase/room/models/update_detection_schedule_params.h"

namespace ulvi {
class ObservableRoom;
class PopupStore;
}  // namespace ulvi

namespace tevra::kiosk {

class RoomDetailsStore;

// What the controller calls; by default the use cases and the fleet store of the service locator.
struct DetectionSettingsCalls {
  std::function<base::async::Task<ulvi::UpdateDetectionSettingsResult>(ulvi::UpdateDetectionSettingsParams)>
      updateSettings{};
  std::function<base::async::Task<ulvi::usecase::UpdateDetectionScheduleResult>(
      ulvi::usecase::UpdateDetectionScheduleParams)>
      updateSchedule{};
  // Tracked: whether the current organization is served by the core server (none chosen: not).
  std::function<bool()> organizationServedByCore{};
  static DetectionSettingsCalls fromLocator();
};

class AlertsConfigurationController : public std::enable_shared_from_this<AlertsConfigurationController> {
 public:
  using Type = AlertConfigurationSectionType;
  using Items = std::vector<ulvi::TimescheduleItem>;
  static constexpr base::async::Millis kSaveDelay{1000};

  // `popups` is the dialog's; it is not touched after dispose(). Without `store`, one from the locator (a new
  // one when none is registered).
  static std::shared_ptr<AlertsConfigurationController> create(std::shared_ptr<ulvi::ObservableRoom> room,
                                                               ulvi::PopupStore& popups,
                                                               DetectionSettingsCalls calls = {},
                                                               std::shared_ptr<RoomDetailsStore> store = {});
  ~AlertsConfigurationController();
  AlertsConfigurationController(const AlertsConfigurationController&) = delete;
  AlertsConfigurationController& operator=(const AlertsConfigurationController&) = delete;

  // Tracked: the detections shown (bed exit; long-term missing and no bed return on the core server only).
  std::vector<Type> sections() const;
  // Tracked: what the detection's section shows.
  AlertSectionState section(Type type) const;
  RoomDetailsStore& store() const { return *store_; }
  const std::shared_ptr<ulvi::ObservableRoom>& room() const { return room_; }

  // Switches the detection to the opposite of the room's own value (for bed exit the room's, not the
  // roomset-combined one shown). Switching on opens the options, switching off closes them.
  base::async::Task<void> toggle(Type type);
  void toggleOptionsVisibility(Type type);
  // The mode choices rewrite every item: always on makes them every day 00:00-00:00, time ranges every day
  // 19:00-08:00. Both save 1 s later.
  void selectAlwaysEnabled(Type type);
  void selectCustomSchedule(Type type);
  // A new default range, sent with the detection's next save.
  void addTimeRange(Type type);
  // Long-term missing and no bed return save at once; bed exit 1 s later, as any edit.
  void removeTimeRange(Type type, std::size_t index);
  // The item at `index` as the editor changed it (days, every-day switch or times): saved 1 s later.
  void scheduleEdited(Type type, std::size_t index, const ulvi::TimescheduleItem& item);
  // Long-term missing and no bed return: saves the schedule with `minutes` at once.
  base::async::Task<void> thresholdChanged(Type type, std::int64_t minutes);

  // The debounced save: each waiting detection in the order it was first edited, one after the other.
  base::async::Task<void> saveAutomatically();
  // The card went: no debounce any more, the waiting edits go now, and no message is shown.
  void dispose();

  bool hasPendingChanges() const { return hasPendingChanges_; }
  const std::vector<Type>& pendingSections() const { return pendingSections_; }

 private:
  struct Queue;
  AlertsConfigurationController(std::shared_ptr<ulvi::ObservableRoom> room, ulvi::PopupStore& popups,
                                DetectionSettingsCalls calls, std::shared_ptr<RoomDetailsStore> store);

  Queue& queue(Type type) const;
  void onScheduleChanged(Type type);
  // Saves the room's current schedule of `type`, queued behind a request in flight; ends once a request with
  // the state of this call's time has answered. `chosen`: a threshold to send instead of the room's.
  base::async::Task<void> save(Type type, std::optional<std::int64_t> chosen);
  base::async::Task<void> sendOnce(Type type);
  void persist(Type type, Items items, std::optional<std::int64_t> threshold, std::optional<bool> alwaysEnabled);
  Items items(Type type) const;
  bool alwaysEnabled(Type type) const;
  std::optional<std::int64_t> roomThreshold(Type type) const;
  void hold(Type type, bool on);  // the saving flag: set while anything holds it
  void setToggling(Type type, bool on);
  bool optionsVisible(Type type) const;
  void setOptionsVisible(Type type, bool on);

  std::shared_ptr<ulvi::ObservableRoom> room_;
  ulvi::PopupStore* popups_;
  DetectionSettingsCalls calls_;
  std::shared_ptr<RoomDetailsStore> store_;
  bool mounted_ = true;
  bool hasPendingChanges_ = false;
  std::vector<Type> pendingSections_;
  base::async::TimerHandle debounceTimer_;
  std::array<std::unique_ptr<Queue>, 3> queues_;
};

}  // namespace tevra::kiosk
