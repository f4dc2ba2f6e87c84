#pragma once

// Delivers pending Wi-Fi customizations to sensors within Bluetooth range while the Sotra sensors screen is
// shown: when a nearby sensor's room has one waiting, the installer is asked (a countdown that applies by
// default), the configuration goes to the sensor over its command link, the result to the core server. The
// sensor configuration panel applies one at once through applyImmediately. A reactive store; loop thread only.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "tevra/services/discovery/discovered_sensors_store.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::services::bluetooth {

class BtClientStore;

class BtAutoApplyService {
 public:
  // What the service reads and calls; fromLocator binds them to the process's services.
  struct Services {
    std::function<discovery::NearbySensorList()> bluetoothSensors;                // tracked
    std::function<std::vector<ulvi::CustomizationStatus>()> statuses;             // tracked
    std::function<std::shared_ptr<ulvi::ObservableOrganization>()> organization;  // the fleet's current one
    std::function<base::async::Task<void>()> reloadStatuses;
    std::function<base::async::Task<bool>(std::string implementationId, bool success,
                                          std::optional<std::string> description)>
        markApplied;
    std::shared_ptr<BtClientStore> pool;
    std::function<void()> alertSound;                              // none: silent
    std::function<std::string(const std::string& key)> translate;  // default: ulvi::tr
    std::function<std::chrono::system_clock::time_point()> now;    // default: base::sys::Clock
    static Services fromLocator(ulvi::di::ServiceLocator& locator);
  };
  using PromptCallback =
      std::function<base::async::Task<std::optional<bool>>(std::string hostname, std::string customizationName)>;
  using OutcomeCallback = std::function<void(std::string message, bool success)>;

  static constexpr std::chrono::seconds kSnooze{3600};
  static constexpr base::async::Millis kFlash{30000};
  static constexpr base::async::Millis kSwTimeout{30000};
  static constexpr base::async::Millis kTwTimeout{90000};
  static constexpr std::int64_t kKeyfileTimeoutMs = 90000;

  explicit BtAutoApplyService(Services services);
  ~BtAutoApplyService();
  BtAutoApplyService(const BtAutoApplyService&) = delete;
  BtAutoApplyService& operator=(const BtAutoApplyService&) = delete;

  void start(PromptCallback prompt, OutcomeCallback outcome);
  // A prompt still open when the service stops gets no apply, whatever its answer.
  void stop();
  bool isStarted() const { return started_; }
  // The platform's alert sound, played when a prompt opens (the view layer knows how).
  void setAlertSound(std::function<void()> sound) { services_.alertSound = std::move(sound); }

  // Applies one pending implementation now, without a prompt; false at once (nothing sent) while that
  // implementation is being applied. A failure to take the client passes on.
  base::async::Task<bool> applyImmediately(std::string address,
                                           ulvi::CustomizationInstallationRequestImplementation implementation,
                                           ulvi::CustomizationStatus status);

  bool isBusy() const { return isBusy_.get(); }
  const std::optional<std::string>& lastOutcome() const { return lastOutcome_.get(); }
  std::string toString() const;

  // The text sent as "sw"'s argument: a JSON text on one line (a request line cannot carry a line break).
  static std::string oneLineData(const std::optional<std::string>& data);

 private:
  struct Candidate {
    ulvi::CustomizationStatus status;
    ulvi::CustomizationInstallationRequestImplementation implementation;
  };
  struct ApplyOutcome {
    bool success = false;
    std::string message;
  };
  base::async::Task<void> scan();
  std::shared_ptr<ulvi::ObservableRoom> findRoomByHostname(const ulvi::ObservableOrganization& org,
                                                           const std::string& hostname) const;
  std::optional<Candidate> findFirstCandidate(const std::string& roomOid) const;
  base::async::Task<void> promptAndApply(std::string address, std::string hostname, std::string key,
                                         Candidate candidate);
  base::async::Task<ApplyOutcome> runApply(std::string address,
                                           ulvi::CustomizationInstallationRequestImplementation implementation,
                                           ulvi::CustomizationStatus status);
  base::async::Task<ApplyOutcome> applySteps(std::shared_ptr<class UlviBtCommandClient> client,
                                             std::string implementationId, ulvi::CustomizationStatus status);
  base::async::Task<void> reportToBackend(std::string implementationId, bool success,
                                          std::optional<std::string> description);
  void flashOutcome(const ApplyOutcome& outcome);
  std::string text(const std::string& key, const std::string& err = {}) const;

  Services services_;
  base::rx::Observable<bool> isBusy_{false, "BtAutoApplyService.isBusy"};
  base::rx::Observable<std::optional<std::string>> lastOutcome_{std::nullopt, "BtAutoApplyService.lastOutcome"};
  PromptCallback prompt_;
  OutcomeCallback outcome_;
  base::rx::Disposer sensorsReaction_;
  base::rx::Disposer statusesReaction_;
  std::map<std::string, std::chrono::system_clock::time_point> dismissed_;
  std::set<std::string> inFlight_;
  base::async::TimerHandle flashTimer_;
  // The scan of what is already known when watching starts.
  base::async::TimerHandle openingScan_;
  // Bumped by every start and stop: an answer to a prompt of an earlier watch applies nothing.
  std::uint64_t generation_ = 0;
  bool started_ = false;
  std::shared_ptr<bool> alive_;
};

// Registers the service as a lazy singleton of `locator` over its discovery service, customization store,
// current organization, customization servers and client pool.
void registerBtAutoApplyService(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::services::bluetooth
