#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_action_store.h"

#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_room_operations.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/network/keyfile_sections.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"

namespace tevra::admin::sotra::delivery {

using base::async::Task;

std::string toString(WifiAction action) { return action == WifiAction::up ? "_WifiAction.up" : "_WifiAction.delete"; }

WifiActionStore::Services WifiActionStore::Services::fromLocator(ulvi::di::ServiceLocator& locator,
                                                                 std::shared_ptr<ulvi::ObservableRoom> room) {
  Services s;
  s.room = [room] { return room ? base::rx::untracked([&] { return RoomFacts::of(*room); }) : RoomFacts{}; };
  auto* loc = &locator;
  s.client = [loc](const std::string& url) -> std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations> {
    if (!loc->isRegistered<ulvi::api::KarvoApiService>()) return nullptr;
    return loc->get<ulvi::api::KarvoApiService>()->ulvicoreClient(url);
  };
  return s;
}

std::shared_ptr<WifiActionStore> WifiActionStore::create(ulvi::CustomizationStatus customization, Services services) {
  return std::shared_ptr<WifiActionStore>(new WifiActionStore(std::move(customization), std::move(services)));
}

WifiActionStore::WifiActionStore(ulvi::CustomizationStatus customization, Services services)
    : customization_(std::move(customization)), services_(std::move(services)) {
  if (!services_.translate) services_.translate = [](const std::string& key) { return ulvi::tr(key); };
}
WifiActionStore::~WifiActionStore() = default;

ActionResult WifiActionStore::show(ActionResult result) {
  if (!disposed_) error_.set(result.success ? std::nullopt : std::optional<std::string>(result.text));
  return result;
}

Task<std::optional<ActionResult>> WifiActionStore::run(WifiAction action, std::function<Task<bool>()> confirm) {
  auto self = shared_from_this();
  if (busy_.peek() || disposed_) co_return std::nullopt;
  auto noId = [&] { return show({services_.translate("sotra.sensors.customization.force_apply.no_id"), false}); };
  const auto id = parseConnectionId(customization_.data);
  if (action == WifiAction::delete_ && !id) co_return noId();
  if (confirm) {
    auto asking = confirm();
    const bool yes = co_await asking;
    if (!yes || disposed_) co_return std::nullopt;
  }
  if (!id) co_return noId();
  auto sending = send(action, *id);
  auto result = co_await sending;
  if (disposed_) co_return std::nullopt;
  co_return show(std::move(result));
}

Task<ActionResult> WifiActionStore::send(WifiAction action, std::string connectionId) {
  auto self = shared_from_this();
  const bool up = action == WifiAction::up;
  const RoomFacts room = services_.room();
  const auto routeId = room.routeId();
  auto client = room.apiType == ulvi::ApiType::ulvicore && room.apiUrl && !room.apiUrl->empty() && services_.client
                    ? services_.client(*room.apiUrl)
                    : nullptr;
  if (!client || !routeId)
    co_return ActionResult{services_.translate("sotra.sensors.customization.force_apply.failed"), false};
  base::rx::runInAction("_LastAppliedTile._runWifiAction", [&] {
    busy_.set(true);
    error_.set(std::nullopt);
  });
  std::string failure;
  try {
    ulvicore::WifiConnectionActionRequest body{.connectionId = connectionId};
    auto call = up ? client->roomRoomOidWifiUpPost(*routeId, std::move(body))
                   : client->roomRoomOidWifiDeletePost(*routeId, std::move(body));
    auto answer = co_await call;
    if (disposed_) co_return ActionResult{};
    busy_.set(false);
    if (!answer.isSuccessful() || !answer.body || !answer.body->data)
      co_return ActionResult{"HTTP " + std::to_string(answer.statusCode()), false};
    const auto& data = *answer.body->data;
    if (data.ok.value_or(false))
      co_return ActionResult{services_.translate(up ? "sotra.sensors.customization.force_apply.queued"
                                                    : "sotra.sensors.customization.wifi_delete.done"),
                             true};
    std::string text(ulvi::trimKeyfileText(data.stdErr.value_or("")));
    if (text.empty()) text = std::string(ulvi::trimKeyfileText(data.stdOut.value_or("")));
    if (text.empty())
      text = services_.translate(up ? "sotra.sensors.customization.force_apply.failed"
                                    : "sotra.sensors.customization.wifi_delete.failed");
    co_return ActionResult{std::move(text), false};
  } catch (...) {
    failure = ulvi::usecase::ErrorHandlingMixin::exceptionText(std::current_exception());
  }
  if (!disposed_) busy_.set(false);
  co_return ActionResult{std::move(failure), false};
}

void WifiActionStore::dispose() { disposed_ = true; }

}  // namespace tevra::admin::sotra::delivery
