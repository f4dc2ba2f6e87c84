#pragma once

// What the header's sensor switch needs of the room details store: whether a switch runs, the error of the
// last failed one, and the switch itself (the room's fall detection to the opposite of its state).

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.h"
#include "base/rx/observable.h"

namespace ulvi {
class ObservableRoom;
}

namespace tevra::kiosk::details {

class RoomSensorSwitch {
 public:
  virtual ~RoomSensorSwitch() = default;
  // Tracked reads.
  virtual bool isSensorLoading() const = 0;
  virtual std::optional<std::string> lastError() const = 0;
  // True on success; false with lastError set.
  virtual base::async::Task<bool> updateSensorActivation(std::shared_ptr<ulvi::ObservableRoom> room) = 0;
};

// Any store with those three members (the room details store) as a switch.
template <class Store>
class SensorSwitchOf final : public RoomSensorSwitch {
 public:
  explicit SensorSwitchOf(std::shared_ptr<Store> store) : store_(std::move(store)) {}
  bool isSensorLoading() const override { return store_->isSensorLoading(); }
  std::optional<std::string> lastError() const override { return store_->lastError(); }
  base::async::Task<bool> updateSensorActivation(std::shared_ptr<ulvi::ObservableRoom> room) override {
    return store_->updateSensorActivation(std::move(room));
  }

 private:
  std::shared_ptr<Store> store_;
};

// The switch on its own, for a dialog given no store.
class LocalRoomSensorSwitch final : public RoomSensorSwitch {
 public:
  bool isSensorLoading() const override { return loading_.get(); }
  std::optional<std::string> lastError() const override { return lastError_.get(); }
  base::async::Task<bool> updateSensorActivation(std::shared_ptr<ulvi::ObservableRoom> room) override;

 private:
  base::rx::Observable<bool> loading_{false, "_RoomSensorSwitch.isSensorLoading"};
  base::rx::Observable<std::optional<std::string>> lastError_{std::nullopt, "_RoomSensorSwitch.lastError"};
};

}  // namespace tevra::kiosk::details
