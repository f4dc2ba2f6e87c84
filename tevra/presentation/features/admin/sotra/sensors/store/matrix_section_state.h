#pragma once

// The state of one section of the Sotra sensors screen, kept by the screen per section key (the care unit's
// identifier, or "stock") so that a rebuild of the page keeps it: whether the section is open, and the cells'
// running deployments and retries. A press while the same cell's action runs is ignored. When the section is
// gone (the screen closed) a late answer changes nothing and tells nothing.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/usecase/customization/models/customization_params.h"

namespace tevra::admin::sotra::sensors {

struct MatrixServices {
  std::function<base::async::Task<ulvi::usecase::InstallCustomizationResult>(ulvi::usecase::InstallCustomizationParams)>
      install;
  std::function<base::async::Task<bool>(std::string implementationId)> retry;
  // The statuses again, silently.
  std::function<base::async::Task<void>()> reloadStatuses;
  // The current organization's label; none without one.
  std::function<std::optional<std::string>()> organizationLabel;
  // A toast: the translation key and whether it reads as a success.
  std::function<void(const std::string& key, bool success)> toast;
};

class MatrixSectionState : public std::enable_shared_from_this<MatrixSectionState> {
 public:
  explicit MatrixSectionState(std::shared_ptr<const MatrixServices> services);

  bool expanded() const { return expanded_.get(); }
  void toggle() { expanded_.set(!expanded_.peek()); }
  bool deploying(const std::string& key) const { return deploying_.get().count(key) > 0; }
  bool retrying(const std::string& implementationId) const { return retrying_.get().count(implementationId) > 0; }
  // Bumped after a reload of the statuses that this section asked for: the cells read it to rebuild.
  int version() const { return version_.get(); }

  // The configuration `configurationId` named `configurationName` on the room `roomOid`, with the label
  // "manual-" + name. An empty room identifier is refused here (the failure toast), never sent.
  base::async::Task<void> deploy(std::optional<std::string> roomOid, std::string configurationId,
                                 std::string configurationName);
  base::async::Task<void> retry(std::string implementationId);

  // The section is gone: late answers change and show nothing.
  void detach() { *shown_ = false; }

 private:
  std::shared_ptr<const MatrixServices> services_;
  std::shared_ptr<bool> shown_ = std::make_shared<bool>(true);
  base::rx::Observable<bool> expanded_{false, "_RoomsetMatrixSectionState.expanded"};
  base::rx::Observable<std::set<std::string>> deploying_{{}, "_RoomsetMatrixSectionState.deploying"};
  base::rx::Observable<std::set<std::string>> retrying_{{}, "_RoomsetMatrixSectionState.retrying"};
  base::rx::Observable<int> version_{0, "_RoomsetMatrixSectionState.version"};
};

// The screen's states by section key; dropping the registry detaches every state it made.
class MatrixSectionStates {
 public:
  explicit MatrixSectionStates(std::shared_ptr<const MatrixServices> services) : services_(std::move(services)) {}
  ~MatrixSectionStates();
  MatrixSectionStates(const MatrixSectionStates&) = delete;
  MatrixSectionStates& operator=(const MatrixSectionStates&) = delete;
  std::shared_ptr<MatrixSectionState> of(const std::string& key);

 private:
  std::shared_ptr<const MatrixServices> services_;
  std::map<std::string, std::shared_ptr<MatrixSectionState>> states_;
};

}  // namespace tevra::admin::sotra::sensors
