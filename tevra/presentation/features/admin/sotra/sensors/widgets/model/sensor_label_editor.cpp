/*
 * Edits one room's label against the last saved label and writes it through a replaceable save
 * function. Text and saved label start equal; setText changes the text, discard copies the saved
 * label back, and save sends the trimmed text, then takes it as the saved label on success.
 * Actions read with peek, while dirty reads with get so that observers follow both values.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_label_editor.h"

#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/room/models/room_update_data.h"
#include "ulvi_common/domain/usecase/room/update_room_use_case.h"

namespace tevra::admin::sotra {

namespace {

// The use case is a local of this coroutine, so it lives until the awaited update has ended.
base::async::Task<ulvi::usecase::RoomUpdateResult> runRoomUpdate(ulvi::usecase::RoomUpdateData data) {
  ulvi::usecase::UpdateRoomUseCase useCase(
      ulvi::di::ServiceLocator::current().tryGet<ulvi::CurrentOrganizationInterface>());
  co_return co_await useCase.execute(std::move(data));
}

}  // namespace

std::shared_ptr<SensorLabelEditor> SensorLabelEditor::create(std::shared_ptr<ulvi::ObservableRoom> room, SaveFn save) {
  if (!save) save = runRoomUpdate;
  return std::shared_ptr<SensorLabelEditor>(new SensorLabelEditor(std::move(room), std::move(save)));
}

// text_ must stay declared before original_, whose start value is read from it. A null room gives
// an empty label.
SensorLabelEditor::SensorLabelEditor(std::shared_ptr<ulvi::ObservableRoom> room, SaveFn save)
    : room_(std::move(room)),
      save_(std::move(save)),
      text_(room_ ? room_->label().value_or("") : std::string(), "_SensorEditPanelState._label"),
      original_(text_.peek(), "_SensorEditPanelState._originalLabel") {}

bool SensorLabelEditor::dirty() const { return trimBlanks(text_.get()) != trimBlanks(original_.get()); }

void SensorLabelEditor::setText(std::string text) {
  base::rx::action("_SensorEditPanelState._onLabelChanged", [&] { text_.set(std::move(text)); });
}

void SensorLabelEditor::discard() {
  base::rx::action("_SensorEditPanelState._discard", [&] {
    text_.set(original_.peek());
    error_.set(std::nullopt);
  });
}

base::async::Task<bool> SensorLabelEditor::save() {
  if (disposed_ || saving_.peek()) co_return false;
  auto self = shared_from_this();
  // Copied before the wait: if "Hall" is sent and the user types "Hall 2" meanwhile, original_
  // becomes "Hall" and the editor stays dirty.
  const std::string label = trimBlanks(text_.peek());
  if (label.empty()) {
    // errorIsKey_ is not observable, so it is set before error_, whose change wakes the readers.
    errorIsKey_ = true;
    base::rx::action("_SensorEditPanelState._save", [&] { error_.set("sotra.sensors.edit.label_required"); });
    co_return false;
  }
  base::rx::action("_SensorEditPanelState._save", [&] {
    saving_.set(true);
    error_.set(std::nullopt);
  });
  ulvi::usecase::RoomUpdateData data;
  data.room = room_;
  data.label = label;
  auto saving = save_(std::move(data));
  const auto result = co_await saving;
  if (disposed_) co_return false;
  base::rx::action("_SensorEditPanelState._save", [&] {
    saving_.set(false);
    if (result.success) {
      original_.set(label);
    } else {
      errorIsKey_ = false;
      error_.set(result.message);
    }
  });
  co_return result.success;
}

}  // namespace tevra::admin::sotra
