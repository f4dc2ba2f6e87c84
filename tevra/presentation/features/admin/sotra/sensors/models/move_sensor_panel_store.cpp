#include "tevra/presentation/features/admin/sotra/sensors/models/move_sensor_panel_store.h"

#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"

namespace tevra::admin::sotra {
namespace {

using ulvi::usecase::MoveAndRenameRoomToRoomsetParameters;
using ulvi::usecase::MoveAndRenameRoomToRoomsetResult;
using ulvi::usecase::RoomsetCreateData;
using ulvi::usecase::RoomsetCreateResult;

std::shared_ptr<ulvi::ObservableOrganization> locatorOrganization() {
  auto current = ulvi::di::ServiceLocator::current().tryGet<ulvi::CurrentOrganizationInterface>();
  return current ? current->currentOrganization() : nullptr;
}

base::async::Task<MoveAndRenameRoomToRoomsetResult> runMove(MoveAndRenameRoomToRoomsetParameters params) {
  ulvi::usecase::MoveAndRenameRoomToRoomsetUseCase useCase;
  co_return co_await useCase.execute(std::move(params));
}

base::async::Task<RoomsetCreateResult> runCreate(RoomsetCreateData data) {
  ulvi::usecase::CreateRoomSetUseCase useCase(
      ulvi::di::ServiceLocator::current().tryGet<ulvi::CurrentOrganizationInterface>());
  co_return co_await useCase.execute(std::move(data));
}

}  // namespace

std::string trimmed(const std::string& text) {
  const auto blank = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blank);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

std::string TargetEntry::key() const { return roomset ? roomset->oid() : std::string(); }

std::shared_ptr<MoveSensorPanelStore> MoveSensorPanelStore::create(std::shared_ptr<ulvi::ObservableRoom> room,
                                                                   bool install) {
  return create(std::move(room), install, Services{});
}

std::shared_ptr<MoveSensorPanelStore> MoveSensorPanelStore::create(std::shared_ptr<ulvi::ObservableRoom> room,
                                                                   bool install, Services services) {
  if (!services.currentOrganization) services.currentOrganization = locatorOrganization;
  if (!services.moveAndRename)
    services.moveAndRename = [](MoveAndRenameRoomToRoomsetParameters p) { return runMove(std::move(p)); };
  if (!services.createRoomset) services.createRoomset = [](RoomsetCreateData d) { return runCreate(std::move(d)); };
  return std::shared_ptr<MoveSensorPanelStore>(new MoveSensorPanelStore(std::move(room), install, std::move(services)));
}

MoveSensorPanelStore::MoveSensorPanelStore(std::shared_ptr<ulvi::ObservableRoom> room, bool install, Services services)
    : room_(std::move(room)),
      install_(install),
      services_(std::move(services)),
      label_(room_ ? room_->label().value_or("") : std::string(), "_MoveSensorPanelState._label") {}

MoveSensorPanelStore::~MoveSensorPanelStore() = default;

std::optional<std::string> MoveSensorPanelStore::currentRoomsetOid() const {
  const auto org = services_.currentOrganization();
  if (!org || !room_) return std::nullopt;
  const auto oid = room_->oid();
  for (const auto& roomset : org->adminRoomsets()->toVector()) {
    for (const auto& room : roomset->rooms()->toVector()) {
      if (room && oid && (room->oid() == oid || room->roomOid() == oid)) return roomset->oid();
    }
  }
  return std::nullopt;
}

std::vector<TargetEntry> MoveSensorPanelStore::entries() const {
  std::vector<TargetEntry> out;
  const auto org = services_.currentOrganization();
  if (!org) return out;
  const auto current = currentRoomsetOid();
  const auto& selected = selected_.get();
  for (const auto& roomset : org->adminRoomsets()->toVector()) {
    // A sensor cannot move where it is, but the selected entry always stays listed.
    if (current && roomset->oid() == *current && (!selected || selected->key() != roomset->oid())) continue;
    const auto label = roomset->label();
    out.push_back(TargetEntry{label && !label->empty() ? *label : "—", isStockLikeLabel(label), roomset});
  }
  return out;
}

std::vector<TargetItem> MoveSensorPanelStore::dropdownItems() const {
  const auto all = entries();
  std::vector<TargetItem> out;
  bool anyStock = false;
  for (const auto& e : all) {
    if (e.isStock) {
      anyStock = true;
    } else {
      out.push_back({e, e.label});
    }
  }
  if (!anyStock) return out;
  out.push_back({std::nullopt, std::string()});
  for (const auto& e : all)
    if (e.isStock) out.push_back({e, e.label});
  return out;
}

void MoveSensorPanelStore::setLabel(std::string label) { label_.set(std::move(label)); }

void MoveSensorPanelStore::select(std::optional<TargetEntry> entry) {
  base::rx::action("_MoveSensorPanelState.select", [&] {
    selected_.set(std::move(entry));
    if (selected_.peek()) targetError_.set(std::nullopt);
  });
}

base::async::Task<bool> MoveSensorPanelStore::submit() {
  if (disposed_ || saving_.peek()) co_return false;
  auto self = shared_from_this();
  const std::string newLabel = trimmed(label_.peek());
  const bool targetOk = selected_.peek().has_value();
  base::rx::action("_MoveSensorPanelState._validate", [&] {
    targetError_.set(targetOk ? std::nullopt : std::optional<std::string>("sotra.wifi_form.required"));
    labelError_.set(newLabel.empty() ? std::optional<std::string>("sotra.wifi_form.required") : std::nullopt);
  });
  const auto org = services_.currentOrganization();
  if (!targetOk || newLabel.empty() || !org) co_return false;
  base::rx::action("_MoveSensorPanelState._submit", [&] {
    saving_.set(true);
    error_.set(std::nullopt);
  });
  MoveAndRenameRoomToRoomsetParameters params;
  params.room = room_;
  params.targetRoomset = selected_.peek()->roomset;
  params.currentOrganization = org;
  params.newRoomLabel = newLabel;
  auto moving = services_.moveAndRename(std::move(params));
  const auto result = co_await moving;
  if (disposed_) co_return false;
  if (result.success) co_return true;
  base::rx::action("_MoveSensorPanelState._submit", [&] {
    saving_.set(false);
    error_.set(PanelError{"", result.message});
  });
  co_return false;
}

base::async::Task<void> MoveSensorPanelStore::createRoomset(std::string name) {
  const auto org = services_.currentOrganization();
  name = trimmed(name);
  if (disposed_ || !org || name.empty()) co_return;
  auto self = shared_from_this();
  base::rx::action("_MoveSensorPanelState._createRoomset", [&] {
    saving_.set(true);
    error_.set(std::nullopt);
  });
  RoomsetCreateData data;
  data.label = name;
  data.organizationLabel = org->organizationLabel();
  auto creating = services_.createRoomset(std::move(data));
  const auto result = co_await creating;
  if (disposed_) co_return;
  base::rx::action("_MoveSensorPanelState._createRoomset", [&] {
    saving_.set(false);
    if (result.success && result.roomset) {
      selected_.set(TargetEntry{name, isStockLikeLabel(name), result.roomset});
      targetError_.set(std::nullopt);
    } else {
      error_.set(result.message && !result.message->empty()
                     ? PanelError{"", *result.message}
                     : PanelError{"sotra.sensors.move.create_roomset.failed", ""});
    }
  });
}

void MoveSensorPanelStore::dispose() { disposed_ = true; }

}  // namespace tevra::admin::sotra
