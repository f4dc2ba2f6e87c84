#pragma once

// The sensor edit panel's label field: clean, dirty (trimmed text differs from the saved label), saving, and
// back to clean on success or dirty with the result's message on failure. The only write is the room's label
// through the room update use case; a result that arrives after dispose changes nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"

namespace ulvi {
class ObservableRoom;
}
namespace ulvi::usecase {
struct RoomUpdateData;
struct RoomUpdateResult;
}  // namespace ulvi::usecase

namespace tevra::admin::sotra {

class SensorLabelEditor : public std::enable_shared_from_this<SensorLabelEditor> {
 public:
  // Default: UpdateRoomUseCase over the locator's current organization.
  using SaveFn = std::function<base::async::Task<ulvi::usecase::RoomUpdateResult>(ulvi::usecase::RoomUpdateData)>;

  static std::shared_ptr<SensorLabelEditor> create(std::shared_ptr<ulvi::ObservableRoom> room, SaveFn save = {});

  // ---- tracked reads ----
  const std::string& text() const { return text_.get(); }
  const std::string& originalLabel() const { return original_.get(); }
  bool saving() const { return saving_.get(); }
  // A key ("sotra.sensors.edit.label_required", marked by `errorIsKey`) or the server's message.
  const std::optional<std::string>& error() const { return error_.get(); }
  bool errorIsKey() const { return errorIsKey_; }
  bool dirty() const;

  // ---- actions ----
  void setText(std::string text);
  void discard();
  // True when saved. Nothing is sent for an empty label, while saving or after dispose.
  base::async::Task<bool> save();
  void dispose() { disposed_ = true; }

 private:
  SensorLabelEditor(std::shared_ptr<ulvi::ObservableRoom> room, SaveFn save);

  std::shared_ptr<ulvi::ObservableRoom> room_;
  SaveFn save_;
  bool disposed_ = false;
  bool errorIsKey_ = false;
  base::rx::Observable<std::string> text_;
  base::rx::Observable<std::string> original_;
  base::rx::Observable<bool> saving_{false, "_SensorEditPanelState._saving"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_SensorEditPanelState._error"};
};

}  // namespace tevra::admin::sotra
