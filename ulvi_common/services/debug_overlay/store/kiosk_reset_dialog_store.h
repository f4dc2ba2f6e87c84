#pragma once

// The kiosk reset dialog: after confirmation the kiosk account moves to the stock organization "karvo" on the
// core server's logistic instance, its broker instance and the open API, one after the other, each row showing
// its server's answer (only status 200 counts). 5 s after the last answer the application ends, when at least
// one server accepted; otherwise the rows and the error stay and the dialog offers "Close".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi {
class ApiClientsInterface;
class TokenStore;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace ulvi::usecase {
class ApplicationTerminator;
}

namespace ulvi::debug_overlay {

enum class ApiCallStatus { pending, loading, success, error };

class KioskResetDialogStore {
 public:
  static constexpr const char* kStockOrganization = "karvo";
  static constexpr base::async::Millis kExitDelay{5000};

  struct Services {
    std::shared_ptr<ApiClientsInterface> clients;
    std::shared_ptr<TokenStore> tokens;
    // The edition's server base URLs; default SourceKeys::current.
    std::function<SourceKeys()> serverKeys;
    std::shared_ptr<usecase::ApplicationTerminator> terminator;

    // The process's clients and token store, and its orderly shutdown.
    static Services fromLocator(di::ServiceLocator& locator);
  };

  explicit KioskResetDialogStore(Services services);
  ~KioskResetDialogStore();

  // Tracked reads.
  bool started() const { return started_.get(); }
  bool busy() const { return busy_.get(); }
  ApiCallStatus logisticStatus() const { return logistic_.get(); }
  ApiCallStatus brokerStatus() const { return broker_.get(); }
  ApiCallStatus openapiStatus() const { return openapi_.get(); }
  const std::optional<std::string>& errorText() const { return error_.get(); }
  // Started, the run over, and the program not ending: the dialog offers "Close".
  bool canClose() const;

  // The confirm button.
  base::async::Task<void> performReset();

 private:
  base::async::Task<void> executeSequentialReset();

  Services services_;
  base::rx::Observable<bool> started_{false, "_KioskResetDialogState.started"};
  base::rx::Observable<bool> busy_{false, "_KioskResetDialogState.busy"};
  base::rx::Observable<ApiCallStatus> logistic_{ApiCallStatus::pending, "_KioskResetDialogState.logisticStatus"};
  base::rx::Observable<ApiCallStatus> broker_{ApiCallStatus::pending, "_KioskResetDialogState.brokerStatus"};
  base::rx::Observable<ApiCallStatus> openapi_{ApiCallStatus::pending, "_KioskResetDialogState.openapiStatus"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_KioskResetDialogState.errorText"};
  base::rx::Observable<bool> ending_{false, "_KioskResetDialogState.ending"};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi::debug_overlay
