#pragma once

// The impersonate user dialog's state: the users of one organization, from the server that holds it (the
// open API for the source "openapi", else the core server's broker instance), sorted by display name.
// Choosing one is the selector's (the dialog closes first); results after `close` are dropped.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/presentation/features/organization/store/organization_selector_store.h"

namespace ulvi {
class ApiClientsInterface;
}

namespace ulvi::organization {

class ImpersonateUserDialogStore {
 public:
  struct Services {
    std::shared_ptr<ApiClientsInterface> clients;
    // The broker base URL; default SourceKeys::current().broker.
    std::function<std::optional<std::string>()> brokerUrl;
  };

  ImpersonateUserDialogStore(Services services, std::string organizationLabel, std::string organizationName,
                             std::string source);
  ~ImpersonateUserDialogStore();

  const std::string& organizationLabel() const { return label_; }
  const std::string& organizationName() const { return name_; }
  const std::string& source() const { return source_; }

  // Tracked reads.
  bool loading() const { return loading_.get(); }
  const std::optional<std::string>& errorText() const { return error_.get(); }
  const std::vector<ImpersonateTarget>& users() const { return users_.get(); }

  // Also "Retry".
  base::async::Task<void> loadUsers();
  void close() { *alive_ = false; }

 private:
  base::async::Task<std::vector<ImpersonateTarget>> loadUlvicoreUsers();
  base::async::Task<std::vector<ImpersonateTarget>> loadOpenapiUsers();

  Services services_;
  std::string label_;
  std::string name_;
  std::string source_;
  base::rx::Observable<bool> loading_{true, "_ImpersonateUserDialogState.loading"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_ImpersonateUserDialogState.error"};
  base::rx::Observable<std::vector<ImpersonateTarget>> users_{{}, "_ImpersonateUserDialogState.users"};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi::organization
