/*
 * Reads care units and rooms from the organization on demand and stores just the selection, the
 * busy and loading flags and the error. submit() settles the identifiers, then takes either the
 * single broker call or the two moves of submitLegacy(). Both routes return true on success; a
 * reported failure goes through fail(), which also ends the busy state. The coroutines hold a
 * shared pointer to the store while they wait and look at disposed_ after resuming, so dispose()
 * silences a late result without cancelling the request.
 */
#include "tevra/presentation/features/admin/sotra/sensors/models/swap_sensor_panel_store.h"

#include <exception>
#include <utility>
#include <variant>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/usecase/room/move_room_to_roomset_use_case.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"
#include "ulvi_common/services/organization/stock_fleet_hydrator.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {
namespace {

using ulvi::usecase::MoveAndRenameRoomToRoomsetParameters;
using ulvi::usecase::MoveAndRenameRoomToRoomsetResult;

// The use case is a local of this coroutine, so it stays alive in the frame until execute() has
// finished; a plain function returning the task would destroy it too early.
base::async::Task<MoveAndRenameRoomToRoomsetResult> runSwapMove(MoveAndRenameRoomToRoomsetParameters params) {
  ulvi::usecase::MoveAndRenameRoomToRoomsetUseCase useCase;
  co_return co_await useCase.execute(std::move(params));
}

base::async::Task<ulvi::sotra::SotraSwapResult> runSwapLocal(std::string roomOid, std::string replacementOid) {
  ulvi::sotra::SotraApi api;
  co_return co_await api.swapLocal(std::move(roomOid), std::move(replacementOid));
}

// A room matches by either of its two identifiers. The early return matters: comparing two absent
// optionals gives true, so without it a sensor lacking an oid would match the first room that
// lacks one too.
bool holds(const ulvi::ObservableRoomset& roomset, const std::optional<std::string>& oid) {
  if (!oid) return false;
  for (const auto& room : roomset.rooms()->toVector())
    if (room && (room->oid() == oid || room->roomOid() == oid)) return true;
  return false;
}

// A missing hydrator counts as loaded, so loadStock() shows no error when there is nothing to ask.
base::async::Task<bool> hydrateStock(std::string organizationLabel) {
  auto hydrator = ulvi::di::ServiceLocator::current().tryGet<ulvi::StockFleetHydrator>();
  if (!hydrator) co_return true;
  co_return co_await hydrator->hydrateForOrg(std::move(organizationLabel));
}

}  // namespace

std::optional<std::string> StockEntry::key() const { return room ? room->oid() : std::nullopt; }

// Two absent keys do not make a match, so an entry whose room has no oid is not even equal to
// itself.
bool operator==(const StockEntry& a, const StockEntry& b) {
  const auto ka = a.key();
  const auto kb = b.key();
  return ka && kb && *ka == *kb;
}

std::shared_ptr<SwapSensorPanelStore> SwapSensorPanelStore::create(std::shared_ptr<ulvi::ObservableRoom> room) {
  return create(std::move(room), Services{});
}

// Fills in just the services left empty, so a caller can replace one and keep the other defaults;
// the remaining methods call them without a check. The defaults ask the locator when called, not
// here.
std::shared_ptr<SwapSensorPanelStore> SwapSensorPanelStore::create(std::shared_ptr<ulvi::ObservableRoom> room,
                                                                   Services services) {
  if (!services.currentOrganization) {
    services.currentOrganization = [] {
      auto current = ulvi::di::ServiceLocator::current().tryGet<ulvi::CurrentOrganizationInterface>();
      return current ? current->currentOrganization() : nullptr;
    };
  }
  if (!services.isKarvoAdmin) {
    services.isKarvoAdmin = [] {
      auto users = ulvi::di::ServiceLocator::current().tryGet<ulvi::UserStore>();
      return users && users->isKarvoAdmin();
    };
  }
  if (!services.moveAndRename)
    services.moveAndRename = [](MoveAndRenameRoomToRoomsetParameters p) { return runSwapMove(std::move(p)); };
  if (!services.swapLocal)
    services.swapLocal = [](std::string a, std::string b) { return runSwapLocal(std::move(a), std::move(b)); };
  if (!services.loadStock) services.loadStock = [](std::string label) { return hydrateStock(std::move(label)); };
  // std::make_shared cannot reach the private constructor, hence the plain new. Ownership must
  // start in a shared_ptr because the coroutines call shared_from_this().
  return std::shared_ptr<SwapSensorPanelStore>(new SwapSensorPanelStore(std::move(room), std::move(services)));
}

SwapSensorPanelStore::SwapSensorPanelStore(std::shared_ptr<ulvi::ObservableRoom> room, Services services)
    : room_(std::move(room)), services_(std::move(services)) {}

SwapSensorPanelStore::~SwapSensorPanelStore() = default;

std::string SwapSensorPanelStore::requestId(const ulvi::ObservableRoom& room) {
  const auto best = room.getBest();
  if (!best.room) return {};
  return std::visit([](const auto& r) { return r.oid.value_or(""); }, *best.room);
}

// The first care unit holding the sensor wins. Null when there is no organization or room, when
// the room has no oid, or when no care unit lists it.
std::shared_ptr<ulvi::ObservableRoomset> SwapSensorPanelStore::sourceRoomset() const {
  const auto org = organization();
  if (!org || !room_) return nullptr;
  const auto oid = room_->oid();
  for (const auto& roomset : org->adminRoomsets()->toVector())
    if (holds(*roomset, oid)) return roomset;
  return nullptr;
}

std::shared_ptr<ulvi::ObservableRoomset> SwapSensorPanelStore::stockRoomset() const {
  const auto org = organization();
  if (!org) return nullptr;
  for (const auto& roomset : org->adminRoomsets()->toVector())
    if (isStockLikeLabel(roomset->label())) return roomset;
  return nullptr;
}

std::shared_ptr<ulvi::ObservableRoomset> SwapSensorPanelStore::addStockTarget() const {
  if (auto stock = stockRoomset()) return stock;
  return sourceRoomset();
}

bool SwapSensorPanelStore::sensorInStock() const {
  const auto source = sourceRoomset();
  return source && isStockLikeLabel(source->label());
}

// Collects from every stock-like care unit, not just the one stockRoomset() returns: two units
// with 2 and 3 usable rooms give 5 entries, in the organization's order. The list is empty while
// the sensor itself lies in stock, and the sensor is left out by either identifier.
std::vector<StockEntry> SwapSensorPanelStore::entries() const {
  std::vector<StockEntry> out;
  const auto org = organization();
  if (!org || !room_ || sensorInStock()) return out;
  const auto oid = room_->oid();
  for (const auto& roomset : org->adminRoomsets()->toVector()) {
    if (!isStockLikeLabel(roomset->label())) continue;
    for (const auto& room : roomset->rooms()->toVector()) {
      if (!room || (oid && (room->oid() == oid || room->roomOid() == oid))) continue;
      out.push_back(StockEntry{roomset, room});
    }
  }
  return out;
}

// Uses get() so that an observer is told of changes, whereas submit() reads the same flags with
// peek().
bool SwapSensorPanelStore::canSwap() const {
  return selected_.get().has_value() && !busy_.get() && !sensorInStock() && organization() != nullptr;
}

base::async::Task<void> SwapSensorPanelStore::loadStock() {
  const auto org = organization();
  // A second call during a running load returns at once, leaving the first to clear the flag.
  if (disposed_ || !org || loadingStock_.peek()) co_return;
  auto self = shared_from_this();
  base::rx::action("_SwapSensorPanelState._loadStock", [&] {
    loadingStock_.set(true);
    error_.set(std::nullopt);
  });
  bool loaded = false;
  try {
    auto loading = services_.loadStock(org->organizationLabel());
    loaded = co_await loading;
  } catch (...) {
    ulvi::Logger::instance().userError("SwapSensorPanel: the stock could not be loaded", std::current_exception());
  }
  // An exception leaves loaded false and so ends in the same error as a plain false answer. The
  // flag is cleared even after dispose(); the error is not set then.
  base::rx::action("_SwapSensorPanelState._stockLoaded", [&] {
    loadingStock_.set(false);
    if (!loaded && !disposed_) error_.set(PanelError{"sotra.sensors.swap.load_failed", ""});
  });
}

void SwapSensorPanelStore::select(std::optional<StockEntry> entry) { selected_.set(std::move(entry)); }

// Clearing busy_ along with setting the error lets canSwap() become true again for another try.
void SwapSensorPanelStore::fail(PanelError error) {
  base::rx::action("_SwapSensorPanelState._fail", [&] {
    busy_.set(false);
    error_.set(std::move(error));
  });
}

base::async::Task<bool> SwapSensorPanelStore::submit() {
  const auto org = organization();
  const auto source = sourceRoomset();
  if (disposed_ || !selected_.peek() || !source || !org || busy_.peek() || sensorInStock()) co_return false;
  auto self = shared_from_this();
  // Copied, so a select() during the wait does not change which sensor is being swapped in.
  const StockEntry entry = *selected_.peek();
  base::rx::action("_SwapSensorPanelState._submit", [&] {
    busy_.set(true);
    error_.set(std::nullopt);
  });
  // The label falls back to the serial, then to a dash: an empty label with serial "A17" gives
  // "A17".
  std::optional<std::string> oldLabel = room_->label();
  if (!oldLabel || oldLabel->empty()) oldLabel = room_->serial();
  const std::string oldId = requestId(*room_);
  const std::string newId = requestId(*entry.room);
  // One identifier of another form is enough to take the two moves instead.
  if (isUlvicoreOid(oldId) && isUlvicoreOid(newId)) {
    auto swapping = services_.swapLocal(oldId, newId);
    const auto result = co_await swapping;
    if (disposed_) co_return false;
    if (result.overall == "ok") co_return true;
    // The reason is the first failed step's detail, or its label when the detail is absent or
    // empty. With no usable step the answer's own error is taken, then a dash.
    std::string why;
    for (const auto& step : result.steps) {
      if (step.status != ulvi::sotra::SotraStepStatus::error) continue;
      why = step.detail && !step.detail->empty() ? *step.detail : step.label;
      break;
    }
    if (why.empty()) why = result.error.value_or("—");
    fail(PanelError{"sotra.sensors.swap.failed_first", why});
    co_return false;
  }
  // The source care unit was looked up before any move. Once the old sensor has moved,
  // sourceRoomset() could find it in the stock unit, so it must be passed along, not looked up
  // again.
  auto legacy = submitLegacy(org, entry, source, oldLabel && !oldLabel->empty() ? *oldLabel : "—");
  co_return co_await legacy;
}

// For a sensor "Room 4" in care unit A and a replacement in "_Spare", the old one becomes "old -
// Room 4" in "_Spare", then the replacement becomes "Room 4" in A. The second move starts only
// after the first has succeeded.
base::async::Task<bool> SwapSensorPanelStore::submitLegacy(std::shared_ptr<ulvi::ObservableOrganization> org,
                                                           StockEntry entry,
                                                           std::shared_ptr<ulvi::ObservableRoomset> source,
                                                           std::string oldLabel) {
  auto self = shared_from_this();
  MoveAndRenameRoomToRoomsetParameters first;
  first.room = room_;
  first.targetRoomset = entry.roomset;
  first.currentOrganization = org;
  first.newRoomLabel = "old - " + oldLabel;
  auto moving = services_.moveAndRename(std::move(first));
  const auto out = co_await moving;
  if (disposed_) co_return false;
  if (!out.success) {
    fail(PanelError{"sotra.sensors.swap.failed_first", out.message});
    co_return false;
  }
  MoveAndRenameRoomToRoomsetParameters second;
  second.room = entry.room;
  second.targetRoomset = source;
  second.currentOrganization = org;
  second.newRoomLabel = oldLabel;
  auto movingIn = services_.moveAndRename(std::move(second));
  const auto in = co_await movingIn;
  if (disposed_) co_return false;
  if (!in.success) {
    fail(PanelError{"sotra.sensors.swap.failed_second", in.message});
    co_return false;
  }
  co_return true;
}

// Sets a flag and nothing more; a waiting coroutine sees it when it resumes.
void SwapSensorPanelStore::dispose() { disposed_ = true; }

}  // namespace tevra::admin::sotra
