/*
 * Runs one cell's deployment or retry as a coroutine and keeps its key in an observable set while
 * it runs, so that a second press finds the key and leaves. The service does the work, a toast
 * tells the outcome, and a success reloads the statuses before the version that cells read is
 * bumped. A task can outlive the section on screen, so the shared shown flag is read again after
 * each await before state is changed or a toast is shown.
 */
#include "tevra/presentation/features/admin/sotra/sensors/store/matrix_section_state.h"

#include <exception>
#include <utility>
#include <vector>

#include "tevra/presentation/features/admin/sotra/sensors/store/sotra_sensors_rules.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::sensors {
namespace {

// The set is copied, changed and set as a whole, so the observable receives a new value instead of
// an edit in place.
void withoutKey(base::rx::Observable<std::set<std::string>>& set, const std::string& key) {
  auto next = set.peek();
  next.erase(key);
  set.set(std::move(next));
}

void withKey(base::rx::Observable<std::set<std::string>>& set, const std::string& key) {
  auto next = set.peek();
  next.insert(key);
  set.set(std::move(next));
}

}  // namespace

MatrixSectionState::MatrixSectionState(std::shared_ptr<const MatrixServices> services)
    : services_(std::move(services)) {}

base::async::Task<void> MatrixSectionState::deploy(std::optional<std::string> roomOid, std::string configurationId,
                                                   std::string configurationName) {
  // The section's owner may drop it while the request runs: the task keeps it.
  auto self = shared_from_this();
  // Room "r1" and configuration "c1" give "r1_c1".
  const std::string key = deployKey(roomOid, configurationId);
  // Nothing is awaited between this check and withKey, so a second press cannot slip in between
  // them.
  if (deploying_.peek().count(key)) co_return;
  // A missing callback counts as no organization; both end here before a key is taken.
  const auto organization = services_->organizationLabel ? services_->organizationLabel() : std::nullopt;
  if (!organization) co_return;
  auto shown = shown_;
  if (!roomOid || roomOid->empty()) {
    // Never sent as [""]: the server would take it for no room at all.
    if (services_->toast) services_->toast("sotra.wifi_form.deployments.deploy.failed", false);
    co_return;
  }
  withKey(deploying_, key);
  try {
    ulvi::usecase::InstallCustomizationParams params;
    params.customizationId = configurationId;
    params.label = "manual-" + configurationName;
    params.currentOrgLabel = *organization;
    params.roomIds = std::vector<std::string>{*roomOid};
    const auto result = co_await services_->install(std::move(params));
    if (*shown) {
      if (result.success) {
        if (services_->toast) services_->toast("sotra.wifi_form.deployments.deploy.success", true);
        // The key is still held during the reload, so the cell counts as deploying until the
        // statuses are back.
        if (services_->reloadStatuses) co_await services_->reloadStatuses();
        if (*shown) version_.set(version_.peek() + 1);
      } else if (services_->toast) {
        services_->toast("sotra.wifi_form.deployments.deploy.failed", false);
      }
    }
  } catch (...) {
    // After the log, control reaches the line that clears the key, so a throwing request does not
    // block the cell.
    ulvi::Logger::instance().userError("RoomsetMatrixSection._deploy failed", std::current_exception());
  }
  if (*shown) withoutKey(deploying_, key);
}

base::async::Task<void> MatrixSectionState::retry(std::string implementationId) {
  auto self = shared_from_this();
  if (implementationId.empty() || retrying_.peek().count(implementationId)) co_return;
  auto shown = shown_;
  withKey(retrying_, implementationId);
  // Stays false when the service throws, so an exception gets the same failure toast as a refused
  // retry.
  bool ok = false;
  try {
    ok = co_await services_->retry(implementationId);
  } catch (...) {
    ulvi::Logger::instance().userError("RoomsetMatrixSection._retry failed", std::current_exception());
  }
  if (!*shown) co_return;
  // Unlike in deploy, the key is released before the statuses reload.
  withoutKey(retrying_, implementationId);
  if (!ok) {
    if (services_->toast) services_->toast("sotra.wifi_form.deployments.retry.failed", false);
    co_return;
  }
  if (services_->toast) services_->toast("sotra.wifi_form.deployments.retry.success", true);
  if (services_->reloadStatuses) co_await services_->reloadStatuses();
  if (*shown) version_.set(version_.peek() + 1);
}

MatrixSectionStates::~MatrixSectionStates() {
  // A running task shares ownership of its state and can outlive this registry; the cleared flag
  // is what keeps it quiet.
  for (auto& [key, state] : states_) state->detach();
}

std::shared_ptr<MatrixSectionState> MatrixSectionStates::of(const std::string& key) {
  // A new key inserts an empty pointer here, filled on the next line; a known key returns the
  // state made earlier.
  auto& state = states_[key];
  if (!state) state = std::make_shared<MatrixSectionState>(services_);
  return state;
}

}  // namespace tevra::admin::sotra::sensors
