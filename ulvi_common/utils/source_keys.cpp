#include "ulvi_common/utils/source_keys.h"

#include "ulvi_common/utils/karvo_app.h"

namespace ulvi {

namespace {
std::optional<SourceKeys>& override_() {
  static std::optional<SourceKeys> keys;
  return keys;
}
}  // namespace

SourceKeys SourceKeys::current() {
  if (override_()) return *override_();
  SourceKeys keys;
  const KarvoApp* app = KarvoApp::currentApp();
  if (!app) return keys;
  keys.openapi = app->API_openapi_url();
  keys.broker = app->API_ulvicoreBrokerEu_url();
  keys.logistic = app->API_ulvicoreLogistic_url();
  keys.usesBroker = app->enable_API_ulvicoreBrokerEu();
  return keys;
}

void SourceKeys::setOverride(std::optional<SourceKeys> keys) { override_() = std::move(keys); }

}  // namespace ulvi
