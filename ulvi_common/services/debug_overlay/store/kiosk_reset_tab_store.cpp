#include "ulvi_common/services/debug_overlay/store/kiosk_reset_tab_store.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

namespace {

constexpr const char* kResetPrefix = "KIOSK_RESET: ";
constexpr const char* kResetErrorText = "❌ Error during kiosk reset: ";

// The tab's own failures read "Exception: <message>", the use case's and the wipe's keep their text.
struct ResetFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void failReset(const std::string& message) { throw ResetFailure("Exception: " + message); }

template <class Map>
auto firstValue(const Map& map) -> std::optional<typename std::decay_t<decltype(map.values())>::value_type> {
  auto values = base::rx::untracked([&] { return map.values(); });
  if (values.empty()) return std::nullopt;
  return values.front();
}

}  // namespace

KioskResetTabStore::KioskResetTabStore(Services services) : services_(std::move(services)) {}

bool KioskResetTabStore::statusIsError() const { return resetStatus().find("Error") != std::string::npos; }

bool KioskResetTabStore::canReset() const { return !isResetting() && services_.access.allowed(); }

InfoRows KioskResetTabStore::statusRows() const {
  const bool kiosk = services_.isKioskDevice && services_.isKioskDevice();
  const auto user = services_.user ? services_.user() : nullptr;
  const std::string organization = user && user->organizationLabel() ? *user->organizationLabel() : "null";
  const std::string role = user && user->role() ? std::to_string(*user->role()) : "null";
  return {{"Mode Kiosk", kiosk ? "Activé" : "Désactivé"}, {"Organisation actuelle", organization}, {"Rôle", role}};
}

void KioskResetTabStore::setStatus(std::string text) { resetStatus_.set(std::move(text)); }

base::async::Task<void> KioskResetTabStore::performKioskReset() {
  if (isResetting_.peek()) co_return;
  if (!base::rx::untracked([&] { return services_.access.allowed(); })) co_return;
  isResetting_.set(true);
  setStatus({});
  auto& log = Logger::instance();
  log.user(std::string(kResetPrefix) + "Starting kiosk reset to stock");
  std::exception_ptr error;
  std::string errorText;
  try {
    const bool kiosk = services_.isKioskDevice && base::rx::untracked([&] { return services_.isKioskDevice(); });
    if (!kiosk) failReset("This functionality is only available on Kiosk devices");
    setStatus("Resetting to karvo organization...");
    co_await resetToKarvoOrganization();
    setStatus("Wiping local data...");
    co_await clearLocalData();
    setStatus("Logging out user...");
    if (services_.logoutUser) co_await services_.logoutUser();
    setStatus("✅ Kiosk successfully reset to stock!\nThe device has been reset and is ready for new configuration.");
    log.user(std::string(kResetPrefix) + "Kiosk reset to stock completed successfully");
    co_await base::async::delay(kExitDelay);
    // The personal logout hands the machine back to its kiosk login, which stores fresh credentials during
    // these two seconds: they go too, so that nothing stays stored when the program ends.
    co_await clearLocalData();
    if (!services_.terminator) throw std::runtime_error("No application terminator");
    co_await services_.terminator->terminate();
  } catch (const std::exception& e) {
    error = std::current_exception();
    errorText = e.what();
  } catch (...) {
    error = std::current_exception();
    errorText = "unknown error";
  }
  if (error) {
    setStatus(kResetErrorText + errorText);
    log.debugError(std::string(kResetPrefix) + "Error: ", LogError(error));
  }
  isResetting_.set(false);
}

base::async::Task<void> KioskResetTabStore::resetToKarvoOrganization() {
  auto& log = Logger::instance();
  std::exception_ptr error;
  try {
    if (!services_.tokens) failReset("No kiosk user found");
    const auto kioskUser = firstValue(services_.tokens->kioskUsers());
    if (!kioskUser || !*kioskUser) failReset("No kiosk user found");
    const auto jwtUrls = base::rx::untracked([&] { return services_.tokens->userJwts().keys(); });
    if (jwtUrls.empty()) failReset("No admin JWT found to perform stock reset");

    usecase::UpdateKioskDefaultOrganizationParams params;
    params.kioskEmail = (*kioskUser)->username().value_or("");
    params.kioskOid = (*kioskUser)->oid();
    params.organizationLabel = kStockOrganization;
    params.instanceUrl = jwtUrls.front();
    if (!services_.move) throw std::runtime_error("Stock reset failed: the organization change is not available");
    const usecase::KioskMoveResult moved = co_await services_.move(std::move(params));
    if (!moved.anyAccepted()) throw std::runtime_error("Stock reset failed: " + moved.refusals());
    log.user(std::string(kResetPrefix) + "Organization reset to karvo successfully");
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    log.debugError(std::string(kResetPrefix) + "Error during organization reset: ", LogError(error));
    std::rethrow_exception(error);
  }
}

base::async::Task<void> KioskResetTabStore::clearLocalData() {
  // Read before the token store's logout empties the maps, or the history clears would find nobody.
  std::vector<std::string> historyUsers;
  if (const auto user = services_.user ? base::rx::untracked([&] { return services_.user(); }) : nullptr)
    historyUsers.push_back(user->username().value_or(user->email().value_or("")));
  if (services_.tokens) {
    if (const auto kioskUser = firstValue(services_.tokens->kioskUsers()); kioskUser && *kioskUser)
      historyUsers.push_back((*kioskUser)->username().value_or(""));
  }
  std::exception_ptr error;
  try {
    co_await services_.wipe.run(std::move(historyUsers), kResetPrefix);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    Logger::instance().debugError(std::string(kResetPrefix) + "Error during data wipe: ", LogError(error));
    std::rethrow_exception(error);
  }
}

}  // namespace ulvi::debug_overlay
