#include "tevra/presentation/features/kiosk/room_details/store/alerts_configuration_controller.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "base/async/completer.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/room/update_detection_schedule_use_case.h"
#include "ulvi_common/domain/usecase/room/update_detection_settings_use_case.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk {

using base::async::Task;
using ulvi::AlertType;
using ulvi::TimescheduleItem;
using Type = AlertConfigurationSectionType;

namespace {

std::size_t indexOf(Type t) { return static_cast<std::size_t>(t); }

AlertType alertTypeOf(Type t) {
  switch (t) {
    case Type::ltm:
      return AlertType::longTermMissing;
    case Type::nbr:
      return AlertType::noBedReturn;
    case Type::bedExit:
      break;
  }
  return AlertType::bedExit;
}

const char* titleKeyOf(Type t) {
  switch (t) {
    case Type::ltm:
      return "common.alert.type.longtermmissing";
    case Type::nbr:
      return "common.alert.type.nobedreturn";
    case Type::bedExit:
      break;
  }
  return "common.alert.type.bedexit";
}

std::string flag(bool v) { return v ? "true" : "false"; }

std::string shortItems(const std::vector<TimescheduleItem>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i ? ", " : "") + ("everyday=" + flag(items[i].everyday) + ",24h=" + flag(items[i].enabled_24hours));
  return out + "]";
}

std::string longItems(const std::vector<TimescheduleItem>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    std::string days = "[";
    for (std::size_t d = 0; d < it.days.size(); ++d) days += (d ? ", " : "") + it.days[d];
    days += "]";
    out += (i ? ", " : "") + ("everyday=" + flag(it.everyday) + ",24h=" + flag(it.enabled_24hours) + ",days=" + days +
                              "," + std::to_string(it.start_hour) + ":" + std::to_string(it.start_minute) + "-" +
                              std::to_string(it.end_hour) + ":" + std::to_string(it.end_minute));
  }
  return out + "]";
}

void debugLine(const std::string& line) {
  if (ulvi::debugTracesEnabled()) ulvi::printLine("[SCHED_DEBUG] " + line);
}

}  // namespace

DetectionSettingsCalls DetectionSettingsCalls::fromLocator() {
  DetectionSettingsCalls c;
  c.updateSettings = [](ulvi::UpdateDetectionSettingsParams p) -> Task<ulvi::UpdateDetectionSettingsResult> {
    auto& locator = ulvi::di::ServiceLocator::current();
    std::shared_ptr<ulvi::UpdateDetectionSettingsUseCaseInterface> uc =
        locator.tryGet<ulvi::UpdateDetectionSettingsUseCaseInterface>();
    if (!uc) uc = locator.get<ulvi::usecase::UpdateDetectionSettingsUseCase>();
    auto result = co_await uc->execute(std::move(p));
    co_return result;
  };
  c.updateSchedule =
      [](ulvi::usecase::UpdateDetectionScheduleParams p) -> Task<ulvi::usecase::UpdateDetectionScheduleResult> {
    auto uc = ulvi::di::ServiceLocator::current().get<ulvi::usecase::UpdateDetectionScheduleUseCase>();
    auto result = co_await uc->execute(std::move(p));
    co_return result;
  };
  c.organizationServedByCore = [] {
    auto fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::CurrentOrganizationInterface>();
    auto org = fleet ? fleet->currentOrganization() : nullptr;
    return org && org->orgIsMigrated();
  };
  return c;
}

// One detection's saves: at most one request in flight; calls made meanwhile wait for one more request,
// sent after it with the room's state of that moment.
struct AlertsConfigurationController::Queue {
  bool running = false;
  bool again = false;
  std::optional<std::int64_t> chosenThreshold;
  std::vector<base::async::Completer<void>> waitingForNext;
  int holds = 0;  // saving flag holders: the queue and a switch in flight
};

std::shared_ptr<AlertsConfigurationController> AlertsConfigurationController::create(
    std::shared_ptr<ulvi::ObservableRoom> room, ulvi::PopupStore& popups, DetectionSettingsCalls calls,
    std::shared_ptr<RoomDetailsStore> store) {
  auto defaults = DetectionSettingsCalls::fromLocator();
  if (!calls.updateSettings) calls.updateSettings = std::move(defaults.updateSettings);
  if (!calls.updateSchedule) calls.updateSchedule = std::move(defaults.updateSchedule);
  if (!calls.organizationServedByCore) calls.organizationServedByCore = std::move(defaults.organizationServedByCore);
  // A new store per lookup; one of our own when the factory is not registered is the same thing.
  if (!store) store = ulvi::di::ServiceLocator::current().tryGet<RoomDetailsStore>();
  if (!store) store = std::make_shared<RoomDetailsStore>();
  return std::shared_ptr<AlertsConfigurationController>(
      new AlertsConfigurationController(std::move(room), popups, std::move(calls), std::move(store)));
}

AlertsConfigurationController::AlertsConfigurationController(std::shared_ptr<ulvi::ObservableRoom> room,
                                                             ulvi::PopupStore& popups, DetectionSettingsCalls calls,
                                                             std::shared_ptr<RoomDetailsStore> store)
    : room_(std::move(room)), popups_(&popups), calls_(std::move(calls)), store_(std::move(store)) {
  for (auto& q : queues_) q = std::make_unique<Queue>();
}

AlertsConfigurationController::~AlertsConfigurationController() = default;

AlertsConfigurationController::Queue& AlertsConfigurationController::queue(Type type) const {
  return *queues_[indexOf(type)];
}

std::vector<Type> AlertsConfigurationController::sections() const {
  if (calls_.organizationServedByCore()) return {Type::bedExit, Type::ltm, Type::nbr};
  return {Type::bedExit};
}

AlertsConfigurationController::Items AlertsConfigurationController::items(Type type) const {
  switch (type) {
    case Type::ltm:
      return room_->longTermMissingScheduleList();
    case Type::nbr:
      return room_->noBedReturnScheduleList();
    case Type::bedExit:
      break;
  }
  return room_->bedExitScheduleList();
}

bool AlertsConfigurationController::alwaysEnabled(Type type) const {
  switch (type) {
    case Type::ltm:
      return room_->longTermMissingAlwaysEnabled();
    case Type::nbr:
      return room_->noBedReturnAlwaysEnabled();
    case Type::bedExit:
      break;
  }
  return room_->bedExitAlwaysEnabled();
}

std::optional<std::int64_t> AlertsConfigurationController::roomThreshold(Type type) const {
  if (type == Type::ltm) return room_->longTermMissingDurationThresholdValue();
  if (type == Type::nbr) return room_->noBedReturnDurationThresholdValue();
  return std::nullopt;
}

bool AlertsConfigurationController::optionsVisible(Type type) const {
  switch (type) {
    case Type::ltm:
      return store_->areAlertConfigurationLTMOptionsVisible();
    case Type::nbr:
      return store_->areAlertConfigurationNBROptionsVisible();
    case Type::bedExit:
      break;
  }
  return store_->areAlertConfigurationBedExitOptionsVisible();
}

void AlertsConfigurationController::setOptionsVisible(Type type, bool on) {
  if (type == Type::ltm) return store_->toogleLTMOptionsVisibilityFlag(on);
  if (type == Type::nbr) return store_->toogleNBROptionsVisibilityFlag(on);
  store_->toogleBedExitOptionsVisibilityFlag(on);
}

void AlertsConfigurationController::hold(Type type, bool on) {
  auto& q = queue(type);
  q.holds = std::max(0, q.holds + (on ? 1 : -1));
  const bool saving = q.holds > 0;
  if (type == Type::ltm) return store_->setIsLTMOptionsSaving(saving);
  if (type == Type::nbr) return store_->setIsNBROptionsSaving(saving);
  store_->setIsBedExitOptionsSaving(saving);
}

void AlertsConfigurationController::setToggling(Type type, bool on) {
  if (type == Type::ltm) return store_->toggleIsLTMEnabled(on);
  if (type == Type::nbr) return store_->toggleIsNBREnabled(on);
  store_->toggleIsBedExitEnabled(on);
}

AlertSectionState AlertsConfigurationController::section(Type type) const {
  AlertSectionState s;
  s.type = type;
  s.titleKey = titleKeyOf(type);
  s.isOpenApiRoom = room_->apiInstanceType() == ulvi::ApiType::openAPI;
  s.optionsVisible = optionsVisible(type);
  switch (type) {
    case Type::bedExit:
      s.isSaving = store_->isBedExitOptionsSaving();
      s.isToggling = store_->isBedExitEnabledToggling();
      break;
    case Type::ltm:
      s.isSaving = store_->isLTMOptionsSaving();
      s.isToggling = store_->isLTMEnabledToggling();
      break;
    case Type::nbr:
      s.isSaving = store_->isNBROptionsSaving();
      s.isToggling = store_->isNBREnabledToggling();
      break;
  }
  const auto roomset = type == Type::bedExit ? room_->roomset() : nullptr;
  const bool offered = !roomset || roomset->featBedExitEnabled();
  s.isEnabled = room_->getAlertEnabled(alertTypeOf(type)) && offered;
  if (!room_->enabled()) {
    s.isDisabled = true;
    s.disabledReason = "common.dialog.sensor_must_be_enabled";
  } else if (!offered) {
    s.isDisabled = true;
    s.disabledReason = "tevra.bedexit_disabled_at_roomset";
  }
  s.isAlwaysEnabled = alwaysEnabled(type);
  s.scheduleItems = items(type);
  s.hasThreshold = type != Type::bedExit;
  s.threshold = roomThreshold(type);
  return s;
}

void AlertsConfigurationController::persist(Type type, Items list, std::optional<std::int64_t> threshold,
                                            std::optional<bool> always) {
  switch (type) {
    case Type::bedExit:
      return room_->updateBedExitSettings(std::move(list), always);
    case Type::ltm:
      return room_->updateLongTermMissingSettings(std::move(list), threshold.value_or(*roomThreshold(type)), always);
    case Type::nbr:
      return room_->updateNoBedReturnSettings(std::move(list), threshold.value_or(*roomThreshold(type)), always);
  }
}

Task<void> AlertsConfigurationController::toggle(Type type) {
  auto self = shared_from_this();
  if (mounted_) popups_->reset();
  hold(type, true);
  setToggling(type, true);
  const AlertType alert = alertTypeOf(type);
  ulvi::UpdateDetectionSettingsParams params{
      .room = room_, .alertType = alert, .enable = !room_->getAlertEnabled(alert)};
  ulvi::UpdateDetectionSettingsResult result;
  try {
    result = co_await calls_.updateSettings(std::move(params));
  } catch (const std::exception& e) {
    result = {.success = false, .error = e.what(), .isEnabled = room_->getAlertEnabled(alert)};
  }
  setToggling(type, false);
  hold(type, false);
  if (!result.success) {
    if (mounted_) popups_->showError("tevra.something_went_wrong");
    co_return;
  }
  const bool on = result.isEnabled;
  if (on != optionsVisible(type)) setOptionsVisible(type, on);
  if (mounted_) popups_->showSuccess(on ? "Configuration enabled successfully" : "Configuration disabled successfully");
}

void AlertsConfigurationController::toggleOptionsVisibility(Type type) {
  setOptionsVisible(type, !base::rx::untracked([&] { return optionsVisible(type); }));
}

void AlertsConfigurationController::onScheduleChanged(Type type) {
  hasPendingChanges_ = true;
  if (std::find(pendingSections_.begin(), pendingSections_.end(), type) == pendingSections_.end())
    pendingSections_.push_back(type);
  debounceTimer_.cancel();
  if (!mounted_) return;
  std::weak_ptr<AlertsConfigurationController> weak = weak_from_this();
  debounceTimer_ = base::async::Scheduler::current().after(kSaveDelay, [weak] {
    if (auto self = weak.lock()) self->saveAutomatically().detach();
  });
}

void AlertsConfigurationController::selectAlwaysEnabled(Type type) {
  base::rx::untracked([&] {
    if (alwaysEnabled(type)) return;
    auto list = items(type);
    debugLine("selectAlwaysEnabled CLICKED for " + toString(type) + ", list has " + std::to_string(list.size()) +
              " items");
    for (auto& item : list) {
      item.everyday = true;
      item.set24hEnabled(true);
    }
    if (list.empty()) list.push_back(TimescheduleItem::alwaysOn());
    debugLine("selectAlwaysEnabled AFTER modify: items=" + shortItems(list));
    persist(type, std::move(list), std::nullopt, true);
    onScheduleChanged(type);
  });
}

void AlertsConfigurationController::selectCustomSchedule(Type type) {
  base::rx::untracked([&] {
    debugLine("configureSettings CLICKED for " + toString(type));
    if (!alwaysEnabled(type)) return;
    auto list = items(type);
    for (auto& item : list) {
      item.everyday = true;
      item.set24hEnabled(false);
    }
    if (list.empty()) list.emplace_back();
    persist(type, std::move(list), std::nullopt, false);
    onScheduleChanged(type);
  });
}

void AlertsConfigurationController::addTimeRange(Type type) {
  switch (type) {
    case Type::bedExit:
      return room_->bedExitAddTimeSchedule();
    case Type::ltm:
      return room_->longTermMissingAddTimeSchedule();
    case Type::nbr:
      return room_->noBedReturnAddTimeSchedule();
  }
}

void AlertsConfigurationController::removeTimeRange(Type type, std::size_t index) {
  try {
    switch (type) {
      case Type::bedExit:
        room_->bedExitRemoveTimeSchedule(index);
        break;
      case Type::ltm:
        room_->longTermMissingRemoveTimeSchedule(index);
        break;
      case Type::nbr:
        room_->noBedReturnRemoveTimeSchedule(index);
        break;
    }
  } catch (const std::out_of_range&) {
    return;  // the list changed under the editor: nothing to remove
  }
  if (type == Type::bedExit) return onScheduleChanged(type);
  save(type, std::nullopt).detach();
}

void AlertsConfigurationController::scheduleEdited(Type type, std::size_t index, const TimescheduleItem& item) {
  base::rx::untracked([&] {
    auto list = items(type);
    if (index >= list.size()) return;
    list[index] = item;
    persist(type, std::move(list), std::nullopt, false);
    onScheduleChanged(type);
  });
}

Task<void> AlertsConfigurationController::thresholdChanged(Type type, std::int64_t minutes) {
  if (type == Type::bedExit) co_return;
  auto self = shared_from_this();
  co_await save(type, minutes);
}

Task<void> AlertsConfigurationController::saveAutomatically() {
  auto self = shared_from_this();
  if (!hasPendingChanges_) co_return;
  const auto copy = pendingSections_;
  hasPendingChanges_ = false;
  pendingSections_.clear();
  for (Type type : copy) {
    try {
      co_await save(type, std::nullopt);
    } catch (const std::exception& e) {
      ulvi::Logger::instance().ui(std::string("Detection schedule save failed: ") + e.what());
      // They go with the next edit's save (or when the card closes).
      hasPendingChanges_ = true;
      for (Type t : copy)
        if (std::find(pendingSections_.begin(), pendingSections_.end(), t) == pendingSections_.end())
          pendingSections_.push_back(t);
      co_return;
    }
  }
}

void AlertsConfigurationController::dispose() {
  if (!mounted_) return;
  mounted_ = false;
  debounceTimer_.cancel();
  if (hasPendingChanges_) saveAutomatically().detach();
}

Task<void> AlertsConfigurationController::save(Type type, std::optional<std::int64_t> chosen) {
  auto self = shared_from_this();
  auto& q = queue(type);
  if (chosen) q.chosenThreshold = chosen;
  if (q.running) {
    q.again = true;
    base::async::Completer<void> next;
    q.waitingForNext.push_back(next);
    co_await next.future();
    co_return;
  }
  q.running = true;
  hold(type, true);
  std::exception_ptr failure;
  do {
    q.again = false;
    auto waiting = std::move(q.waitingForNext);
    q.waitingForNext.clear();
    try {
      co_await sendOnce(type);
    } catch (...) {
      failure = std::current_exception();
    }
    for (auto& w : waiting) w.tryComplete();
    if (failure) break;
  } while (q.again);
  q.running = false;
  hold(type, false);
  if (failure) {
    // Whoever waits for the next request hears the failure too.
    auto waiting = std::move(q.waitingForNext);
    q.waitingForNext.clear();
    q.again = false;
    for (auto& w : waiting) w.tryCompleteError(failure);
    std::rethrow_exception(failure);
  }
}

Task<void> AlertsConfigurationController::sendOnce(Type type) {
  auto& q = queue(type);
  if (type != Type::nbr && mounted_) popups_->reset();
  auto list = items(type);
  std::optional<std::int64_t> threshold;
  if (type != Type::bedExit) threshold = q.chosenThreshold ? q.chosenThreshold : roomThreshold(type);
  q.chosenThreshold.reset();
  if (type == Type::bedExit)
    debugLine("_updateBedExitCustomSchedule DEBOUNCE FIRE: scheduleLen=" + std::to_string(list.size()) +
              ", items=" + longItems(list));
  ulvi::usecase::UpdateDetectionScheduleParams params{
      .room = room_, .alertType = alertTypeOf(type), .schedule = list, .threshold = threshold};
  auto result = co_await calls_.updateSchedule(std::move(params));
  if (!result.success) {
    if (mounted_) popups_->showError("tevra.something_went_wrong");
    co_return;
  }
  // The room derives always-on from the items again; a newer local edit is kept (it goes with the next request).
  persist(type, items(type), threshold, std::nullopt);
  if (type == Type::bedExit) debugLine("_updateBedExitCustomSchedule: re-applied local settings after API success");
  if (mounted_) popups_->showSuccess("tevra.configuration_updated_successfully");
}

}  // namespace tevra::kiosk
