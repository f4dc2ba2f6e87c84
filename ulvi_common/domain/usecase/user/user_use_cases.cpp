#include "ulvi_common/domain/usecase/user/user_use_cases.h"

#include <exception>
#include <set>
#include <utility>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/net/url.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/error_display_service_interface.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

std::string statusMessage(int status) { return "API returned status " + std::to_string(status); }

// The popup of a refused update or deletion, from the status alone.
void showStatusPopup(int status, bool conflictIsUserName) {
  auto popups = accountPopups();
  switch (status) {
    case 400:
      popups->showApiError(5001);
      return;
    case 401:
      popups->showGenericError("signed_out");
      return;
    case 404:
      popups->showApiError(7005);
      return;
    case 409:
      if (conflictIsUserName) {
        popups->showApiError(7001);
        return;
      }
      break;
    default:
      break;
  }
  popups->showGenericError("server");
}

bool has(const Json& object, const char* key) { return object.is_object() && object.contains(key); }

// The user-update body of the Part's order, then every entry of `updates` over it.
Json updateBody(const ObservableUlviUser& user, const Json& updates) {
  auto pick = [&](const char* key, const std::optional<std::string>& current) -> Json {
    if (has(updates, key)) return updates.at(key);
    return current ? Json(*current) : Json(nullptr);
  };
  Json body = Json::object();
  body["id"] = user.computedId().value_or("");
  if (auto oid = user.computedOid()) body["oid"] = *oid;
  body["email"] = pick("email", user.email());
  body["firstName"] = pick("firstName", user.firstName());
  body["lastName"] = pick("lastName", user.lastName());
  // Without a role in the updates the record's own goes back, never the fallback shown for a record without one.
  if (has(updates, "role"))
    body["role"] = updates.at("role");
  else if (auto role = user.reportedRole())
    body["role"] = *role;
  if (auto phone = user.phone()) body["phone"] = *phone;
  Json config = Json::object();
  config["preferredLanguage"] = has(updates, "preferredLanguage") ? updates.at("preferredLanguage")
                                                                  : Json(user.preferredLanguage().value_or("en"));
  config["receiveWeeklyReport"] =
      has(updates, "receiveWeeklyReport") ? updates.at("receiveWeeklyReport") : Json(user.receiveWeeklyReport());
  config["receiveMonthlyReport"] =
      has(updates, "receiveMonthlyReport") ? updates.at("receiveMonthlyReport") : Json(user.receiveMonthlyReport());
  body["config"] = std::move(config);
  if (auto flag = user.needNewPassword()) body["needNewPassword"] = *flag;
  if (updates.is_object()) {
    for (const auto& [key, value] : updates.items()) body[key] = value;
  }
  return body;
}

// The core server's configuration lists are always written: the ones the body does not give come from the
// held core record, so that a profile change keeps the notification windows and the room list.
ulvicore::UserUpdateRequest coreUpdate(const ObservableUlviUser& user, const Json& body) {
  ulvicore::UserUpdateRequest request = ulvicore::UserUpdateRequest::fromJson(body);
  if (!has(body, "rights")) request.rights.reset();
  if (!has(body, "extraOrganization")) request.extraOrganization.reset();
  const ulvicore::UserConfig* held = nullptr;
  const BestUser best = user.getBest();
  if (best.user) {
    if (const auto* core = std::get_if<ulvicore::User>(&*best.user); core && core->config) held = &*core->config;
  }
  if (request.config && held) {
    const Json sentConfig = has(body, "config") ? body.at("config") : Json::object();
    const Json heldConfig = held->toJson();
    ulvicore::UserUpdateConfig& config = *request.config;
    // The held windows have the same wire form as the update's.
    const ulvicore::UserUpdateConfig heldWindows = ulvicore::UserUpdateConfig::fromJson(heldConfig);
    if (!has(sentConfig, "fallNotificationScheduledRanges")) {
      config.fallNotificationScheduledRanges = heldWindows.fallNotificationScheduledRanges;
    }
    if (!has(sentConfig, "bedNotificationScheduledRanges")) {
      config.bedNotificationScheduledRanges = heldWindows.bedNotificationScheduledRanges;
    }
    if (!has(sentConfig, "notificationSourceCustomRoomList")) {
      config.notificationSourceCustomRoomList = held->notificationSourceCustomRoomList;
    }
  }
  return request;
}

std::string userKey(const ObservableUlviUser& user) {
  if (auto oid = user.computedOid()) return *oid;
  if (auto id = user.computedId()) return *id;
  return user.username().value_or("");
}

void patchLocalUser(ULVIUserStore* store, const std::shared_ptr<ObservableUlviUser>& user, const Json& body) {
  auto& log = Logger::instance();
  try {
    Json data = body;
    if (data.is_object() && data.contains("data") && data.at("data").is_object()) data = data.at("data");
    if (!data.is_object()) return;
    const std::string key = userKey(*user);
    if (key.empty()) {
      log.user("Cannot update store: no valid user key found");
      return;
    }
    std::shared_ptr<ObservableUlviUser> target = user;
    if (store) {
      for (const auto& held : store->users()) {
        if (held && userKey(*held) == key) {
          target = held;
          break;
        }
      }
    }
    const BestUser best = user->getBest();
    const std::string source = best.key.value_or("");
    // The answer replaces the record in its own kind: a typed record left as free JSON would lose its place as
    // the best one to another server's record (and the user its server).
    UserSource patched = data;
    try {
      if (best.user && std::holds_alternative<ulvicore::User>(*best.user))
        patched = ulvicore::User::fromJson(data);
      else if (best.user && std::holds_alternative<openapi::User>(*best.user))
        patched = openapi::User::fromJson(data);
    } catch (const std::exception& e) {
      log.user(std::string("UpdateUserUseCase: answer kept as JSON: ") + e.what());
    }
    auto apply = [&](ObservableUlviUser& u) {
      u.updateSourceDTOUser(source, patched);
      const char* versionKey = data.contains("optLock") ? "optLock" : data.contains("version") ? "version" : nullptr;
      if (versionKey && data.at(versionKey).is_number_integer()) u.setVersion(data.at(versionKey).get<std::int64_t>());
    };
    base::rx::runInAction("UpdateUserUseCase.updateLocalStore", [&] {
      apply(*target);
      if (target != user) apply(*user);
    });
    std::string keys;
    for (const auto& [k, v] : data.items()) keys += (keys.empty() ? "" : ", ") + k;
    log.user("UpdateUserUseCase: local user patched from the answer's keys [" + keys + "]");
  } catch (...) {
    log.userError("Error updating local store", ErrorHandlingMixin::exceptionText(std::current_exception()));
  }
}

template <class Client>
std::shared_ptr<Client> clientUnderKey(const std::optional<std::string>& key) {
  if (!key || key->empty()) return nullptr;
  return di::ServiceLocator::current().tryGet<Client>(*key);
}

}  // namespace

base::async::Task<UpdateUserResult> UpdateUserUseCase::execute(UpdateUserParameters params) {
  auto& log = Logger::instance();
  try {
    if (!params.user || !params.user->computedId()) {
      accountPopups()->showApiError(5001);
      co_return UpdateUserResult::failure("User ID is required for update", 400);
    }
    const ObservableUlviUser& user = *params.user;
    const bool nothingGiven = !params.updates.is_object() || params.updates.empty();
    if (nothingGiven && !user.email() && !user.firstName() && !user.lastName()) {
      accountPopups()->showApiError(5001);
      co_return UpdateUserResult::failure("No fields to update", 400);
    }
    const Json body = updateBody(user, params.updates);
    const std::optional<std::string> bestKey = user.getBest().key;
    log.user("UpdateUserUseCase: User best data URL: " + bestKey.value_or(""));
    const AccountServers servers = serversFrom(servers_);

    int status = 0;
    std::optional<Json> answerBody;
    std::string failedText;
    if (params.apiInstanceType == ApiType::ulvicore) {
      auto client = clientUnderKey<ulvi_api::SwaggerUlvicore>(bestKey);
      if (!client) {
        client = servers.logistic;
        log.user("UpdateUserUseCase: Using fallback UlviCore API (logistic)");
      }
      if (!client) throw UseCaseException("Ulvicore API not available");
      auto answer = co_await client->userPost(coreUpdate(user, body));
      status = answer.statusCode();
      failedText = answer.error.value_or(answer.bodyString);
      if (answer.body) answerBody = answer.body->toJson();
    } else if (params.apiInstanceType == ApiType::openAPI) {
      auto client = clientUnderKey<ulvi_api::Swagger>(bestKey);
      if (!client) {
        client = servers.openapi;
        log.user("UpdateUserUseCase: Using fallback OpenAPI");
      }
      if (!client) throw UseCaseException("OpenAPI not available");
      auto answer = co_await client->userPost(openapi::UserUpdateRequest::fromJsonKeepingAbsentLists(body));
      status = answer.statusCode();
      failedText = answer.error.value_or(answer.bodyString);
      answerBody = answer.body;
    } else {
      throw UseCaseException("Unknown API type: " + std::string(toString(params.apiInstanceType)));
    }

    if (ErrorHandlingMixin::isSuccessStatus(status)) {
      auto store = di::ServiceLocator::current().givenOr(users_);
      patchLocalUser(store.get(), params.user, answerBody.value_or(Json::object()));
      co_return UpdateUserResult::succeeded(std::move(answerBody), status);
    }
    if (!params.quiet) showStatusPopup(status, true);
    auto refused = UpdateUserResult::failure(statusMessage(status), status);
    refused.why = RequestFailure::ofAnswer(status, failedText);
    co_return refused;
  } catch (...) {
    if (!params.quiet) accountPopups()->showGenericError("server");
    auto failed = UpdateUserResult::failure(
        "Error updating user: " + ErrorHandlingMixin::exceptionText(std::current_exception()), 500);
    failed.why = RequestFailure::of(std::current_exception());
    co_return failed;
  }
}

base::async::Task<DeleteUserResult> DeleteUserUseCase::execute(std::shared_ptr<ObservableUlviUser> user) {
  auto& log = Logger::instance();
  try {
    if (!user || !user->computedId()) {
      accountPopups()->showApiError(5001);
      co_return DeleteUserResult{false, "User ID is required for deletion", 400};
    }
    const std::string email = user->email().value_or("");
    if (email.empty()) {
      accountPopups()->showApiError(5001);
      co_return DeleteUserResult{false, "User email is required for deletion", 400};
    }
    const std::string id = *user->computedId();
    log.user("Deleting user: " + email + " (ID: " + id + ")");
    auto fleet = di::ServiceLocator::current().givenOr(fleet_);
    auto organization = fleet ? fleet->currentOrganization() : nullptr;
    if (!organization) throw UseCaseException("No current organization");
    const AccountServers servers = serversFrom(servers_);
    int status = 0;
    std::string errorBody;
    const ApiType type = organization->apiInstanceType();
    if (type == ApiType::ulvicore) {
      if (!servers.logistic) {
        accountPopups()->showGenericError("server");
        throw UseCaseException("Ulvicore API not available");
      }
      auto answer = co_await servers.logistic->userUserOidDelete(id);
      status = answer.statusCode();
      errorBody = answer.error.value_or("");
    } else if (type == ApiType::openAPI) {
      if (!servers.openapi) {
        accountPopups()->showGenericError("server");
        throw UseCaseException("OpenAPI not available");
      }
      auto answer = co_await servers.openapi->userUserOidDelete(id);
      status = answer.statusCode();
      errorBody = answer.error.value_or("");
    } else {
      accountPopups()->showGenericError("server");
      throw UseCaseException("Unknown API type: " + std::string(toString(type)));
    }
    if (ErrorHandlingMixin::isSuccessStatus(status)) {
      try {
        if (auto store = di::ServiceLocator::current().givenOr(users_)) {
          auto& users = store->users();
          auto matches = [&](auto field) {
            const auto wanted = ((*user).*field)();
            if (!wanted) return false;
            for (std::size_t i = 0; i < users.size(); ++i) {
              if (users[i] && ((*users[i]).*field)() == wanted) {
                users.removeAt(i);
                return true;
              }
            }
            return false;
          };
          if (!matches(&ObservableUlviUser::computedId) && !matches(&ObservableUlviUser::computedOid)) {
            matches(&ObservableUlviUser::email);
          }
        }
      } catch (...) {
        log.userError("Error removing user from local store",
                      ErrorHandlingMixin::exceptionText(std::current_exception()));
      }
      log.user("User deleted successfully: " + email);
      co_return DeleteUserResult{true, "User deleted successfully", status};
    }
    log.user("API returned error: status=" + std::to_string(status) + ", body of " + std::to_string(errorBody.size()) +
             " characters");
    showStatusPopup(status, false);
    co_return DeleteUserResult{false, statusMessage(status), status};
  } catch (...) {
    const std::string text = ErrorHandlingMixin::exceptionText(std::current_exception());
    log.userError("Error deleting user", text);
    accountPopups()->showGenericError(std::string(ErrorDisplayService::kindOfFailure(std::current_exception())));
    co_return DeleteUserResult{false, "Error deleting user: " + text, 500};
  }
}

namespace {

std::optional<UpdateUserRightsUseCase::RoomsetTarget> organizationRoomset(
    const std::shared_ptr<ObservableOrganization>& org, const std::string& oid) {
  if (!org) return std::nullopt;
  auto list = org->roomSets();
  if (!list) return std::nullopt;
  for (const auto& candidate : *list) {
    if (candidate && (candidate->oid() == oid || candidate->roomsetOid() == oid)) {
      return UpdateUserRightsUseCase::RoomsetTarget{candidate->apiType(), candidate->getBestKey(), candidate};
    }
  }
  return std::nullopt;
}

// The same users, whatever their order or repeats.
bool sameUsers(const std::optional<std::vector<std::string>>& held, const std::vector<std::string>& wanted) {
  if (!held) return false;
  return std::set<std::string>(held->begin(), held->end()) == std::set<std::string>(wanted.begin(), wanted.end());
}

base::async::Task<UserRightsUpdateResult> updateRoomsetAuthorizedUsers(
    std::string oid, std::vector<std::string> users, std::shared_ptr<ObservableOrganization> org,
    const UpdateUserRightsUseCase::RoomsetLookup& lookup) {
  auto& log = Logger::instance();
  try {
    const auto target = lookup ? lookup(org, oid) : organizationRoomset(org, oid);
    if (!target) {
      accountPopups()->showApiError(8001);
      throw UseCaseException("Roomset not found: " + oid);
    }
    const auto roomset = target->roomset;
    const std::optional<ApiType> type = target->type;
    const std::string key = target->key;
    log.user("UserRightsUpdateUseCase: roomset " + oid + ", type " +
             std::string(type ? toString(*type) : std::string_view("null")) + ", key " + key);
    if (!type) throw UseCaseException("Roomset without API type: " + oid);
    // Rewriting a list that does not change would erase what was authorised elsewhere since it was read.
    if (roomset && roomset->getBest() && sameUsers(roomset->getAuthorizedUserIdList(), users)) {
      log.user("UserRightsUpdateUseCase: roomset " + oid + " unchanged, not sent");
      co_return UserRightsUpdateResult{true, "Roomset authorized users updated", 200};
    }
    int status = 0;
    std::string text;
    if (*type == ApiType::ulvicore) {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(key);
      ulvicore::PutRoomsetCreateRequest body;
      body.oid = oid;
      body.authorizedUserOIDList = std::move(users);
      auto answer = co_await client->roomsetPost(std::move(body));
      status = answer.statusCode();
      text = answer.bodyString;
    } else {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(key);
      openapi::PutRoomsetCreateRequest body;
      body.oid = oid;
      body.authorizedUserOIDList = std::move(users);
      auto answer = co_await client->roomsetPost(std::move(body));
      status = answer.statusCode();
      text = answer.bodyString;
    }
    if (!ErrorHandlingMixin::isSuccessStatus(status))
      co_return UserRightsUpdateResult{false, statusMessage(status), status};
    if (!text.empty()) {
      try {
        Json parsed = base::json::parseJsonLenient(text);
        if (roomset && parsed.is_object() && parsed.contains("data") && parsed.at("data").is_object()) {
          roomset->updateSourceDTORoomset(parsed.at("data"));
        }
      } catch (...) {
        log.userError("Error updating roomset cache", ErrorHandlingMixin::exceptionText(std::current_exception()));
      }
    }
    co_return UserRightsUpdateResult{true, "Roomset authorized users updated", status};
  } catch (...) {
    accountPopups()->showGenericError("server");
    co_return UserRightsUpdateResult{
        false,
        "Error updating roomset authorized users: " + ErrorHandlingMixin::exceptionText(std::current_exception()), 500};
  }
}

}  // namespace

base::async::Task<UserRightsUpdateResult> UpdateUserRightsUseCase::execute(UserRightsUpdateParameters params) {
  try {
    if (params.rights.empty()) co_return UserRightsUpdateResult{true, "No rights to update", 200};
    std::optional<std::string> stopped;
    for (const Json& entry : params.rights) {
      std::string oid;
      std::vector<std::string> users;
      try {
        oid = entry.at("oid").get<std::string>();
        for (const Json& u : entry.at("authorized_users")) users.push_back(u.get<std::string>());
      } catch (const std::exception& e) {
        accountPopups()->showGenericError("server");
        stopped = std::string("Error updating roomset rights: ") + e.what();
        break;
      }
      UserRightsUpdateResult one =
          co_await updateRoomsetAuthorizedUsers(std::move(oid), std::move(users), params.currentOrganization, lookup_);
      if (!one.success) {
        stopped = one.message.empty() ? "Failed to update user rights" : one.message;
        break;
      }
    }
    if (stopped) co_return UserRightsUpdateResult{false, *stopped, 400};
    co_return UserRightsUpdateResult{true, "User rights updated successfully", 200};
  } catch (...) {
    accountPopups()->showGenericError("server");
    co_return UserRightsUpdateResult{
        false, "Error updating user rights: " + ErrorHandlingMixin::exceptionText(std::current_exception()), 500};
  }
}

bool SyncOpenAPICredentialsUseCase::acceptableBaseUrl(const std::string& baseUrl) {
  const auto origin = base::net::parseOrigin(baseUrl);
  if (!origin) return false;
  if (origin->scheme == "https") return true;
  return origin->scheme == "http" && (origin->host == "127.0.0.1" || origin->host == "localhost" ||
                                      origin->host == "[::1]" || origin->host == "::1");
}

base::async::Task<bool> SyncOpenAPICredentialsUseCase::execute(SyncCredentialsParams params) {
  auto& log = Logger::instance();
  const std::string prefix = "[SyncOpenAPICredentials] ";
  try {
    log.user(prefix + "Starting credential sync to OpenAPI");
    std::optional<std::string> base;
    if (deps_.openapiUrl) {
      base = deps_.openapiUrl();
    } else if (const KarvoApp* app = KarvoApp::currentApp()) {
      base = app->API_openapi_url();
    }
    if (!base) {
      log.user(prefix + "OpenAPI not enabled, skipping sync");
      co_return true;
    }
    if (base->empty()) {
      log.userError(prefix + "OpenAPI URL not configured");
      co_return false;
    }
    // Credentials travel only encrypted, or on the machine itself.
    if (!acceptableBaseUrl(*base)) {
      log.userError(prefix + "Refusing to send credentials to a base URL that is neither https nor loopback: " +
                    base::net::redactUrl(*base));
      co_return false;
    }
    log.user(prefix + "Calling OpenAPI sync-credentials endpoint");
    log.user(prefix + "Request: username=" + params.username + ", org=" + params.organizationLabel);
    Json body = Json::object();
    body["username"] = params.username;
    body["password"] = params.password;
    body["ulvicoreLogisticUserId"] = params.ulvicoreLogisticUserId;
    body["organizationLabel"] = params.organizationLabel;
    base::net::HttpRequest request;
    request.method = "POST";
    request.url = base::net::joinUrl(*base, "/kiosk/sync-credentials");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.dump();
    std::shared_ptr<base::net::HttpClient> http;
    if (deps_.http) {
      http = deps_.http();
    } else {
      base::net::SoupHttpClientOptions options;
      // A redirect must not carry the credentials to another target.
      options.maxRedirects = 0;
      http = std::make_shared<base::net::SoupHttpClient>(options);
    }
    base::net::HttpResponse answer = co_await http->send(std::move(request));
    if (answer.status != 200) {
      log.userError(prefix + "HTTP error " + std::to_string(answer.status) + ": answer of " +
                    std::to_string(answer.body.size()) + " bytes");
      co_return false;
    }
    Json decoded = base::json::parseJsonLenient(answer.body);
    if (decoded.is_object() && decoded.contains("status") && decoded.at("status").is_number_integer() &&
        decoded.at("status").get<std::int64_t>() == 200) {
      log.user(prefix + "Credentials synced successfully to OpenAPI");
      co_return true;
    }
    log.userError(
        prefix + "OpenAPI returned error: status " +
        (decoded.is_object() && decoded.contains("status") ? decoded.at("status").dump() : std::string("none")));
    co_return false;
  } catch (...) {
    log.userError(prefix + "Exception during sync", ErrorHandlingMixin::exceptionText(std::current_exception()));
    co_return false;
  }
}

}  // namespace ulvi::usecase
