/*
 * Loads the users of one organization and publishes them as observables for a dialog. loadUsers
 * picks one of two private loaders by source_; both either return a plain vector or throw, and
 * loadUsers alone turns that outcome into the user list, the error text and the loading flag. The
 * shared flag alive_ ties a running load to the store: it is checked after the waits, before a
 * member is written.
 */
#include "ulvi_common/presentation/features/organization/store/impersonate_user_dialog_store.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/store/auth/interfaces/api_clients_interface.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::organization {

namespace {

// A missing member, a JSON null and a value of another type all give nullopt, so a username sent
// as the number 42 counts as absent instead of raising a type error.
std::optional<std::string> textMember(const base::json::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

ImpersonateUserDialogStore::ImpersonateUserDialogStore(Services services, std::string organizationLabel,
                                                       std::string organizationName, std::string source)
    : services_(std::move(services)),
      label_(std::move(organizationLabel)),
      name_(std::move(organizationName)),
      source_(std::move(source)) {}

// Running loads hold their own copy of the pointer, so they can still read the flag once the store
// is gone.
ImpersonateUserDialogStore::~ImpersonateUserDialogStore() { *alive_ = false; }

base::async::Task<void> ImpersonateUserDialogStore::loadUsers() {
  // Copied into the coroutine before the first wait; reading alive_ through the store afterwards
  // would itself need a living store.
  const auto alive = alive_;
  base::rx::action("_ImpersonateUserDialogState._loadUsers", [&] {
    loading_.set(true);
    error_.set(std::nullopt);
  });
  std::exception_ptr error;
  std::vector<ImpersonateTarget> users;
  try {
    if (source_ == "openapi")
      users = co_await loadOpenapiUsers();
    else
      users = co_await loadUlvicoreUsers();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    // Logged before the alive check, so a failure is recorded even when the dialog has closed;
    // nothing here touches the store.
    Logger::instance().userError("ImpersonateDialog: loadUsers failed", LogError(error));
    if (!*alive) co_return;
    std::string text = ulvi::tr("common.error.unknown");
    try {
      // Rethrown to get at the message; an exception not derived from std::exception keeps the
      // translated fallback text.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
    }
    // users_ is left as it was, so a failed retry keeps the list of an earlier successful load
    // beside the error.
    base::rx::action("_ImpersonateUserDialogState._loadUsers", [&] {
      error_.set("Exception: " + text);  // untranslated: the error's own form
      loading_.set(false);
    });
    co_return;
  }
  // Names are compared in lower case, so "anna" comes before "Zoe"; users with equal names keep
  // the server's order.
  std::stable_sort(users.begin(), users.end(), [](const ImpersonateTarget& a, const ImpersonateTarget& b) {
    return lowerText(a.displayName()) < lowerText(b.displayName());
  });
  if (!*alive) co_return;
  base::rx::action("_ImpersonateUserDialogState._loadUsers", [&] {
    users_.set(std::move(users));
    loading_.set(false);
  });
}

base::async::Task<std::vector<ImpersonateTarget>> ImpersonateUserDialogStore::loadUlvicoreUsers() {
  // A brokerUrl function replaces the default entirely: when it returns nullopt there is no
  // fallback to SourceKeys, and the load fails below.
  const auto broker = services_.brokerUrl ? services_.brokerUrl() : SourceKeys::current().broker;
  std::shared_ptr<ulvi_api::SwaggerUlvicore> client;
  if (services_.clients && broker) client = services_.clients->ulvicoreClient(*broker);
  if (!client) throw std::runtime_error("broker unavailable");
  auto response = co_await client->adminEntitiesUsersGet(label_);
  if (!response.isSuccessful()) throw std::runtime_error("broker returned " + std::to_string(response.statusCode()));
  std::vector<ImpersonateTarget> out;
  // A successful answer without data is an empty organization here, not an error; loadOpenapiUsers
  // throws on a missing body instead.
  if (!response.body || !response.body->data) co_return out;
  for (const auto& dto : response.body->data->entities) {
    ImpersonateTarget target;
    // The first role decides. A user without roles, or with a name ROLES does not know, stays in
    // the list with the target's default role.
    if (!dto.userRoles.empty() && dto.userRoles.front().roleName)
      if (auto code = ROLES.find(*dto.userRoles.front().roleName)) target.role = *code;
    // The email stands in when the username is absent, not when it is present but empty; such an
    // entry is skipped.
    target.username = dto.username ? *dto.username : dto.email.value_or("");
    if (target.username.empty()) continue;
    target.email = dto.email;
    target.firstName = dto.firstName;
    target.lastName = dto.lastName;
    out.push_back(std::move(target));
  }
  co_return out;
}

base::async::Task<std::vector<ImpersonateTarget>> ImpersonateUserDialogStore::loadOpenapiUsers() {
  auto client = services_.clients ? services_.clients->openapi() : nullptr;
  if (!client) throw std::runtime_error("openapi unavailable");
  auto response = co_await client->userGet(label_);
  if (!response.isSuccessful() || !response.body)
    throw std::runtime_error("openapi /user returned " + std::to_string(response.statusCode()));
  const base::json::Json& body = *response.body;
  if (!body.is_object() || !body.contains("data") || !body["data"].is_array())
    throw std::runtime_error("openapi /user payload has no data list");
  std::vector<ImpersonateTarget> out;
  for (const auto& element : body["data"]) {
    if (!element.is_object()) continue;
    ImpersonateTarget target;
    auto username = textMember(element, "username");
    if (!username) username = textMember(element, "email");
    if (!username || username->empty()) continue;
    // The marker is looked for anywhere in the name, including an email that stands in for a
    // missing username.
    if (username->find("%$%DELETED_") != std::string::npos) continue;
    const auto role = element.find("role");
    if (role != element.end() && role->is_number_integer()) target.role = role->get<std::int64_t>();
    // Role 0, which roleLabel calls kiosk, is left out here; loadUlvicoreUsers has no such filter.
    if (target.role == 0) continue;
    target.username = *username;
    target.email = textMember(element, "email");
    target.firstName = textMember(element, "firstName");
    target.lastName = textMember(element, "lastName");
    out.push_back(std::move(target));
  }
  co_return out;
}

}  // namespace ulvi::organization
