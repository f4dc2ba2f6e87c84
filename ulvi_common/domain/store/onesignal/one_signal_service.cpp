/*
 * Answers each push operation at once with a fixed value and a log line, without keeping state or
 * contacting a server. Callers can therefore use the same calls as on a platform with push and
 * simply find it disabled.
 */
#include "ulvi_common/domain/store/onesignal/one_signal_service.h"

#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

using base::json::Json;

std::shared_ptr<OneSignalService> OneSignalService::instance() {
  // Initialised once even under concurrent first calls, and held by the static, so the instance
  // stays alive when callers drop theirs.
  static const std::shared_ptr<OneSignalService> service = std::make_shared<OneSignalService>();
  return service;
}

base::async::Task<Json> OneSignalService::loadNotificationSettings() {
  smartPrint("[OneSignal] ⚠️ OneSignal non supporté, retour des paramètres par défaut");
  // All three keys are present even though nothing is configured: an empty object, an empty array
  // and false.
  Json settings = Json::object();
  settings["event_settings_by_org_and_roomset"] = Json::object();
  settings["notification_organizations"] = Json::array();
  settings["enabled"] = false;
  co_return settings;
}

base::async::Task<bool> OneSignalService::getOrganizationEnabledStatus(std::string) {
  smartPrint("[OneSignal] ⚠️ OneSignal non supporté, retour false par défaut");
  co_return false;
}

base::async::Task<void> OneSignalService::saveNotificationSettings(OneSignalNotificationSettings) {
  smartPrint("[OneSignal] ⚠️ OneSignal non supporté, impossible de sauvegarder les paramètres");
  co_return;
}

base::async::Task<bool> OneSignalService::requestNotificationPermission() {
  smartPrint("[OneSignal] ⚠️ OneSignal non supporté, impossible de demander les permissions");
  co_return false;
}

base::async::Task<void> OneSignalService::setExternalUserId(std::string username) {
  smartPrint("[OneSignal] ⚠️ OneSignal non supporté, impossible de définir l'utilisateur: " + username);
  co_return;
}

}  // namespace ulvi
