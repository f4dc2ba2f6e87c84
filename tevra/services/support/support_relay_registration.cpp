#include "tevra/services/support/support_relay_registration.h"

#include <memory>
#include <string>

#include "base/net/soup_http_client.h"
#include "tevra/services/bluetooth/bt_secret.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "tevra/services/support/relay_heartbeat_service.h"
#include "tevra/services/support/relay_instance_id_service.h"
#include "tevra/services/support/support_bridge_controller.h"
#include "tevra/services/support/support_relay_api.h"
#include "tevra/services/support/support_relay_watcher.h"
#include "ulvi_common/api/syncer/sse/relay_session_event_bus.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace tevra::services::support {

namespace {

std::string relayBrokerUrl() {
  return ulvi::AppConfig::read("API_ulvicoreBrokerEu_url", ulvi::defaults::ulvicoreBrokerEuUrl);
}

std::function<std::string()> relayTokenGetter(ulvi::di::ServiceLocator& locator, const std::string& baseUrl) {
  auto tokens = locator.tryGet<ulvi::TokenStore>();
  if (!tokens) return [] { return std::string(); };
  return ulvi::TokenStore::brokerTokenProvider(tokens, baseUrl);
}

}  // namespace

void registerSupportRelay(ulvi::di::ServiceLocator& locator) {
  ulvi::di::ServiceLocator* l = &locator;
  locator.registerLazySingletonIfAbsent<RelayInstanceIdService>(
      [l] { return std::make_shared<RelayInstanceIdService>(l->get<ulvi::SharedPreferenceHelper>()); });
  locator.registerLazySingletonIfAbsent<SupportRelayApi>([l] {
    const std::string baseUrl = relayBrokerUrl();
    return std::make_shared<SupportRelayApi>(baseUrl, relayTokenGetter(*l, baseUrl),
                                             std::make_shared<base::net::SoupHttpClient>());
  });
  locator.registerLazySingletonIfAbsent<RelayHeartbeatService>([l] {
    return std::make_shared<RelayHeartbeatService>(l->get<discovery::SensorDiscoveryService>()->store(),
                                                   l->get<RelayInstanceIdService>(), l->get<SupportRelayApi>());
  });
  locator.registerLazySingletonIfAbsent<SupportBridgeController>([l] {
    SupportBridgeController::Services s;
    s.bus = l->get<ulvi::sse::RelaySessionEventBus>();
    s.api = l->get<SupportRelayApi>();
    s.ids = l->get<RelayInstanceIdService>();
    s.store = l->get<discovery::SensorDiscoveryService>()->store();
    s.baseUrl = relayBrokerUrl();
    s.token = relayTokenGetter(*l, s.baseUrl);
    s.settings.secret = bluetooth::loadBluetoothSecret();
    return std::make_shared<SupportBridgeController>(std::move(s));
  });
  auto users = locator.get<ulvi::UserStore>();
  auto watcher = std::make_shared<SupportRelayWatcher>([users] { return users->isLoggedIn(); },
                                                       locator.get<RelayHeartbeatService>(),
                                                       locator.get<SupportBridgeController>());
  watcher->start();
  locator.registerSingleton<SupportRelayWatcher>(watcher);
}

}  // namespace tevra::services::support
