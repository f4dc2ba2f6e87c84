#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_store.h"

#include <glib.h>

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_service.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_session.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

namespace {

constexpr const char* kAccessDenied = "kiosk.provisioning.error.access_denied";

// A failure of the page's own checks: its text is a translation key.
struct PageCheckError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lower(const std::string& s) {
  gchar* down = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string out = down ? down : s;
  g_free(down);
  return out;
}

bool isMakerAdministrator(const User& user) {
  return user.role() == std::optional<std::int64_t>(5) &&
         user.organizationLabel() == std::optional<std::string>(KioskProvisioningService::kMakerOrganization);
}

ProvisioningMessage message(std::string key) { return ProvisioningMessage{std::move(key), {}, false}; }

// "<key>" with the text of `e` for its "{error}": the key of a page check, else the error's own text.
ProvisioningMessage withError(std::string key, const std::exception& e) {
  return ProvisioningMessage{std::move(key), e.what(), dynamic_cast<const PageCheckError*>(&e) != nullptr};
}

}  // namespace

KioskProvisioningStore::KioskProvisioningStore(std::shared_ptr<KioskProvisioningSession> session,
                                               std::shared_ptr<KioskProvisioningService> service)
    : session_(std::move(session)), service_(std::move(service)) {
  if (!session_ || !service_) throw std::invalid_argument("KioskProvisioningStore needs the session and the service");
}

KioskProvisioningStore::~KioskProvisioningStore() = default;

std::string KioskProvisioningStore::userName() const {
  const auto user = session_->user();
  if (!user) return {};
  if (user->email() && !user->email()->empty()) return *user->email();
  return user->username().value_or(std::string());
}

std::string KioskProvisioningStore::userOrganization() const {
  const auto user = session_->user();
  return user ? user->organizationLabel().value_or(std::string()) : std::string();
}

void KioskProvisioningStore::open() {
  checkAdminLoginStatus().detach();
  loadOrganizations().detach();
}

void KioskProvisioningStore::classifyUser() {
  const auto user = base::rx::untracked([&] { return session_->user(); });
  adminLoggedIn_.set(true);
  makerAdmin_.set(user && isMakerAdministrator(*user));
}

base::async::Task<void> KioskProvisioningStore::checkAdminLoginStatus() {
  auto self = shared_from_this();
  loading_.set(true);
  try {
    const bool loggedIn = base::rx::untracked([&] { return session_->isLoggedIn() && session_->user() != nullptr; });
    if (loggedIn) {
      base::rx::action("KioskProvisioningPage._checkAdminLoginStatus", [&] {
        classifyUser();
        loading_.set(false);
      });
      loadOrganizations().detach();
    } else {
      base::rx::action("KioskProvisioningPage._checkAdminLoginStatus", [&] {
        adminLoggedIn_.set(false);
        makerAdmin_.set(false);
        loading_.set(false);
      });
    }
  } catch (const std::exception& e) {
    Logger::instance().userError("Error checking admin login status", e);
    base::rx::action("KioskProvisioningPage._checkAdminLoginStatus", [&] {
      error_.set(message("kiosk.provisioning.error.check_status"));
      loading_.set(false);
    });
  }
  co_return;
}

base::async::Task<void> KioskProvisioningStore::loadOrganizations() {
  auto self = shared_from_this();
  try {
    co_await session_->waitForOrganizations();
    auto organizations = base::rx::untracked([&] { return session_->organizations(); });
    base::rx::action("KioskProvisioningPage._loadOrganizations", [&] {
      shown_.set(std::move(organizations));
      loadFailed_.set(false);
      // A retry that worked takes its own error away.
      if (error_.get() && error_.get()->key == "kiosk.provisioning.error.load_organizations") error_.set(std::nullopt);
    });
  } catch (const std::exception& e) {
    Logger::instance().userError("Error loading organizations", e);
    base::rx::action("KioskProvisioningPage._loadOrganizations", [&] {
      error_.set(message("kiosk.provisioning.error.load_organizations"));
      loadFailed_.set(true);
    });
  }
}

KioskProvisioningFieldErrors KioskProvisioningStore::validate(const std::string& email, const std::string& password) {
  KioskProvisioningFieldErrors errors;
  const std::string trimmed = trim(email);
  if (trimmed.empty()) {
    errors.email = "kiosk.provisioning.error.email_required";
  } else if (trimmed.find('@') == std::string::npos) {
    errors.email = "kiosk.provisioning.error.email_invalid";
  }
  if (password.empty()) errors.password = "kiosk.provisioning.error.password_required";
  return errors;
}

base::async::Task<void> KioskProvisioningStore::loginAsAdmin(std::string email, std::string password) {
  auto self = shared_from_this();
  if (base::rx::untracked([&] { return loading_.get(); })) co_return;
  const auto errors = validate(email, password);
  fieldErrors_.set(errors);
  if (!errors.ok()) co_return;
  base::rx::action("KioskProvisioningPage._loginAsAdmin", [&] {
    loading_.set(true);
    error_.set(std::nullopt);
  });
  try {
    // Any organization. Named arguments, not converted temporaries of the await (g++ 12 destroys those twice).
    std::string name = trim(email);
    std::string anyOrganization = "*";
    auto login = session_->login(std::move(name), std::move(password), std::move(anyOrganization));
    co_await login;
    const bool loggedIn = base::rx::untracked([&] { return session_->isLoggedIn() && session_->user() != nullptr; });
    bool maker = false;
    base::rx::action("KioskProvisioningPage._loginAsAdmin", [&] {
      if (loggedIn) {
        classifyUser();
        maker = makerAdmin_.get();
        if (!maker) error_.set(message(kAccessDenied));
      } else {
        error_.set(message(kAccessDenied));
      }
      loading_.set(false);
    });
    if (maker) loadOrganizations().detach();
  } catch (const std::exception& e) {
    Logger::instance().userError("Error during admin login", e);
    base::rx::action("KioskProvisioningPage._loginAsAdmin", [&] {
      error_.set(withError("kiosk.provisioning.error.login_with", e));
      loading_.set(false);
    });
  }
}

void KioskProvisioningStore::togglePasswordVisible() { passwordVisible_.set(!passwordVisible_.get()); }

bool KioskProvisioningStore::labelMatches(const std::string& label, const std::string& text) {
  return lower(label).find(lower(text)) != std::string::npos;
}

void KioskProvisioningStore::filterOrganizations(std::string text) {
  auto all = base::rx::untracked([&] { return session_->organizations(); });
  std::vector<OrganizationPtr> shown;
  for (auto& organization : all) {
    if (!organization) continue;
    if (text.empty() || labelMatches(base::rx::untracked([&] { return organization->organizationLabel(); }), text))
      shown.push_back(std::move(organization));
  }
  base::rx::action("KioskProvisioningPage._filterOrganizations", [&] {
    searchText_.set(std::move(text));
    shown_.set(std::move(shown));
  });
}

void KioskProvisioningStore::select(OrganizationPtr organization) { selected_.set(std::move(organization)); }

base::async::Task<std::optional<std::string>> KioskProvisioningStore::provisionKiosk(Confirm confirm) {
  auto self = shared_from_this();
  // One change at a time: a second confirm, while the first waits for its answer or runs, does nothing.
  if (provisioning_ || base::rx::untracked([&] { return loading_.get(); })) co_return std::nullopt;
  const auto selected = base::rx::untracked([&] { return selected_.get(); });
  if (!selected) {
    error_.set(message("kiosk.provisioning.error.select_organization"));
    co_return std::nullopt;
  }
  const std::string label = base::rx::untracked([&] { return selected->organizationLabel(); });
  provisioning_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{provisioning_};
  bool confirmed = false;
  try {
    if (confirm) {
      auto asking = confirm(label);
      confirmed = co_await asking;
    }
  } catch (const std::exception& e) {
    Logger::instance().userError("Error during kiosk provisioning", e);
  }
  if (!confirmed) co_return std::nullopt;

  base::rx::action("KioskProvisioningPage._provisionKiosk", [&] {
    loading_.set(true);
    error_.set(std::nullopt);
  });
  std::optional<std::string> moved;
  try {
    if (!base::rx::untracked([&] { return session_->kioskUser(); }))
      throw PageCheckError("kiosk.provisioning.error.kiosk_not_found");
    auto moving = service_->provisionKiosk(label);
    const auto result = co_await moving;
    if (result.success) {
      moved = label;
    } else {
      Logger::instance().user("KioskProvisioningPage: provisioning refused: " + result.error.value_or(result.message));
      error_.set(message("kiosk.provisioning.error.provisioning"));
    }
  } catch (const std::exception& e) {
    Logger::instance().userError("Error during kiosk provisioning", e);
    error_.set(withError("kiosk.provisioning.error.provisioning_with", e));
  }
  loading_.set(false);
  co_return moved;
}

base::async::Task<std::optional<std::string>> KioskProvisioningStore::provisionKioskToCurrentOrganization() {
  auto self = shared_from_this();
  if (provisioning_ || base::rx::untracked([&] { return loading_.get(); })) co_return std::nullopt;
  provisioning_ = true;
  struct Release {
    bool& flag;
    ~Release() { flag = false; }
  } release{provisioning_};
  base::rx::action("KioskProvisioningPage._provisionKioskToCurrentOrganization", [&] {
    loading_.set(true);
    error_.set(std::nullopt);
  });
  std::optional<std::string> moved;
  try {
    const auto user = base::rx::untracked([&] { return session_->user(); });
    if (!user) throw PageCheckError("kiosk.provisioning.error.user_not_connected");
    const auto label = user->organizationLabel();
    if (!label || label->empty() || *label == KioskProvisioningService::kMakerOrganization)
      throw PageCheckError("kiosk.provisioning.error.invalid_organization");
    if (!base::rx::untracked([&] { return session_->kioskUser(); }))
      throw PageCheckError("kiosk.provisioning.error.kiosk_not_found");
    auto moving = service_->provisionKiosk(*label);
    const auto result = co_await moving;
    if (!result.success) {
      Logger::instance().user("KioskProvisioningPage: automatic provisioning refused: " +
                              result.error.value_or(result.message));
      throw PageCheckError("kiosk.provisioning.error.update_failed");
    }
    moved = *label;
  } catch (const std::exception& e) {
    Logger::instance().userError("Error during automatic kiosk provisioning", e);
    error_.set(withError("kiosk.provisioning.error.automatic_with", e));
  }
  loading_.set(false);
  co_return moved;
}

}  // namespace ulvi
