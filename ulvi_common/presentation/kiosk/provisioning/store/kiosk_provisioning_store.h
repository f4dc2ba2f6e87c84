#pragma once

// KioskProvisioningStore: the state of the kiosk provisioning page. The page shows the login form until a
// person is logged in, then the organization list for one of the maker's administrators (role 5 in "karvo")
// or the automatic provisioning to the person's own organization for anyone else; while a check, a login or a
// provisioning runs it shows only a progress indicator, so none starts twice. Texts are translation keys; an
// error may carry the text of what failed, for the key's "{error}". Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"

namespace ulvi {

class KioskProvisioningService;
class KioskProvisioningSession;
class ObservableOrganization;

struct ProvisioningMessage {
  std::string key;
  // For the key's "{error}": a translation key of its own when `errorIsKey`, else the text of what failed.
  std::string error;
  bool errorIsKey = false;
  friend bool operator==(const ProvisioningMessage&, const ProvisioningMessage&) = default;
};

struct KioskProvisioningFieldErrors {
  std::optional<std::string> email;
  std::optional<std::string> password;
  bool ok() const { return !email && !password; }
  friend bool operator==(const KioskProvisioningFieldErrors&, const KioskProvisioningFieldErrors&) = default;
};

class KioskProvisioningStore : public std::enable_shared_from_this<KioskProvisioningStore> {
 public:
  using OrganizationPtr = std::shared_ptr<ObservableOrganization>;
  // Asks the person to confirm the move to the organization of that label; true: go on.
  using Confirm = std::function<base::async::Task<bool>(std::string label)>;

  // Made through std::make_shared: its tasks keep it alive until they end.
  KioskProvisioningStore(std::shared_ptr<KioskProvisioningSession> session,
                         std::shared_ptr<KioskProvisioningService> service);
  ~KioskProvisioningStore();
  KioskProvisioningStore(const KioskProvisioningStore&) = delete;
  KioskProvisioningStore& operator=(const KioskProvisioningStore&) = delete;

  // ---- state (tracked reads) ----
  bool adminLoggedIn() const { return adminLoggedIn_.get(); }
  bool makerAdmin() const { return makerAdmin_.get(); }
  bool loading() const { return loading_.get(); }
  const std::optional<ProvisioningMessage>& error() const { return error_.get(); }
  bool passwordVisible() const { return passwordVisible_.get(); }
  const OrganizationPtr& selected() const { return selected_.get(); }
  const std::string& searchText() const { return searchText_.get(); }
  const std::vector<OrganizationPtr>& shown() const { return shown_.get(); }
  const KioskProvisioningFieldErrors& fieldErrors() const { return fieldErrors_.get(); }
  // The last organization load failed: the page offers to load again.
  bool loadFailed() const { return loadFailed_.get(); }
  // The logged-in person's name (e-mail or user name) and organization label, or "".
  std::string userName() const;
  std::string userOrganization() const;

  // ---- actions ----
  // When the page opens: the status check, then the organization load (neither awaited).
  void open();
  base::async::Task<void> checkAdminLoginStatus();
  base::async::Task<void> loadOrganizations();
  // The login form: the fields' checks, then the login. Nothing is sent when a check fails.
  base::async::Task<void> loginAsAdmin(std::string email, std::string password);
  void togglePasswordVisible();
  void filterOrganizations(std::string text);
  void select(OrganizationPtr organization);
  // The selected organization after `confirm`; the label moved to, or none.
  base::async::Task<std::optional<std::string>> provisionKiosk(Confirm confirm);
  // The person's own organization; the label moved to, or none.
  base::async::Task<std::optional<std::string>> provisionKioskToCurrentOrganization();

  // The field checks alone: the error keys of the e-mail and password.
  static KioskProvisioningFieldErrors validate(const std::string& email, const std::string& password);
  // Case-insensitive plain-text containment (no pattern characters).
  static bool labelMatches(const std::string& label, const std::string& text);

 private:
  void classifyUser();

  std::shared_ptr<KioskProvisioningSession> session_;
  std::shared_ptr<KioskProvisioningService> service_;
  // A provisioning runs (from its confirmation on): another one is ignored.
  bool provisioning_ = false;

  base::rx::Observable<bool> adminLoggedIn_{false, "KioskProvisioningPage.adminLoggedIn"};
  base::rx::Observable<bool> makerAdmin_{false, "KioskProvisioningPage.makerAdmin"};
  base::rx::Observable<bool> loading_{false, "KioskProvisioningPage.loading"};
  base::rx::Observable<std::optional<ProvisioningMessage>> error_{std::nullopt, "KioskProvisioningPage.errorMessage"};
  base::rx::Observable<bool> passwordVisible_{false, "KioskProvisioningPage.passwordVisible"};
  base::rx::Observable<OrganizationPtr> selected_{nullptr, "KioskProvisioningPage.selectedOrganization"};
  base::rx::Observable<std::string> searchText_{std::string(), "KioskProvisioningPage.searchText"};
  base::rx::Observable<std::vector<OrganizationPtr>> shown_{std::vector<OrganizationPtr>{},
                                                            "KioskProvisioningPage.shownOrganizations"};
  base::rx::Observable<bool> loadFailed_{false, "KioskProvisioningPage.loadFailed"};
  base::rx::Observable<KioskProvisioningFieldErrors> fieldErrors_{KioskProvisioningFieldErrors{},
                                                                  "KioskProvisioningPage.fieldErrors"};
};

}  // namespace ulvi
