#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/services/error_display_service.h"
#include "ulvi_common/services/request_failure.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;
using OrganizationPtr = std::shared_ptr<ObservableOrganization>;
using RoomsetPtr = std::shared_ptr<ObservableRoomset>;

enum class Op { create, update, remove };

struct Chosen {
  std::shared_ptr<ulvi_api::SwaggerUlvicore> core;
  std::shared_ptr<ulvi_api::Swagger> open;
};

// The client for the organization's server, or a UseCaseException; shows nothing.
Chosen pick(const ObservableOrganization& org, Op op, const ServiceClients& clients) {
  const ApiType type = org.apiInstanceType();
  const std::string url = org.apiInstanceUrl().value_or("");
  if (type == ApiType::ulvicore) {
    auto core = clients.ulvicoreAt(url);
    if (!core) {
      throw UseCaseException(op == Op::create ? "Ulvicore API not available" : "Ulvicore API not available for " + url);
    }
    return {core, nullptr};
  }
  if (type == ApiType::openAPI) {
    // A new roomset always goes to the configured open API, whatever instance the organization names.
    auto open = op == Op::create ? clients.openapi() : clients.openapiAt(url);
    if (!open) {
      throw UseCaseException(op == Op::create ? "OpenAPI not available" : "OpenAPI not available for " + url);
    }
    return {nullptr, open};
  }
  throw UseCaseException("Unknown API type: " + std::string(toString(type)));
}

Chosen chooseUnreported(const ObservableOrganization& org, Op op, const ServiceClients& clients) {
  try {
    return pick(org, op, clients);
  } catch (const UseCaseException&) {
    const ApiType type = org.apiInstanceType();
    if (type == ApiType::ulvicore || type == ApiType::openAPI) {
      ErrorHandlingMixin::showGenericError("server");
    } else {
      ErrorHandlingMixin::showApiError(10001);
    }
    throw;
  }
}

// Every failure of the choice is reported here once more, then passed on.
Chosen choose(const ObservableOrganization& org, Op op, const ServiceClients& clients) {
  try {
    return chooseUnreported(org, op, clients);
  } catch (...) {
    ErrorHandlingMixin::showGenericError("server");
    throw;
  }
}

std::optional<Json> jsonObject(const std::string& text) {
  if (text.empty()) return std::nullopt;
  auto parsed = base::json::tryParseJsonLenient(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

void reannounce(RoomsetList& list, const char* name) {
  auto copy = list.toVector();
  base::rx::action(name, [&] {
    list.clear();
    list.addAll(copy);
  });
}

// ---- creation ----

RoomsetPtr parseCreated(const ObservableOrganization& org, const std::optional<ulvicore::ULVIResponseRoomset>& core,
                        const std::optional<Json>& open, const std::string& bodyText) {
  const auto url = org.apiInstanceUrl();
  auto roomset = std::make_shared<ObservableRoomset>();
  if (core && core->data && core->data->oid) {
    roomset->setOid(*core->data->oid);
    roomset->setOrganizationLabel(org.organizationLabel());
    if (url) roomset->SourceDTO_Roomset().set(*url, *core->data);
    return roomset;
  }
  try {
    std::optional<Json> map;
    if (open && open->is_object()) {
      map = *open;
    } else if (open && open->is_string()) {
      map = jsonObject(open->get<std::string>());
    } else {
      map = jsonObject(bodyText);
    }
    if (!map) throw UseCaseException("Invalid response format: unable to convert to JSON");
    if (map->contains("data")) {
      Json inner = map->at("data");
      if (!inner.is_object()) throw UseCaseException("Invalid response format: unable to convert to JSON");
      map = std::move(inner);
    }
    if (auto it = map->find("oid"); it != map->end() && it->is_string()) roomset->setOid(it->get<std::string>());
    if (auto it = map->find("organizationLabel"); it != map->end() && it->is_string())
      roomset->setOrganizationLabel(it->get<std::string>());
    if (url) {
      try {
        if (org.apiInstanceType() == ApiType::ulvicore) {
          roomset->SourceDTO_Roomset().set(*url, ulvicore::Roomset::fromJson(*map));
        } else {
          roomset->SourceDTO_Roomset().set(*url, openapi::PutRoomsetCreateRequest::fromJson(*map));
        }
      } catch (const std::exception& e) {
        // The record map holds typed records only; the next fleet synchronisation brings the server's.
        smartPrint(std::string("DEBUG PARSE: roomset record not decoded: ") + e.what());
      }
    }
  } catch (...) {
    throw UseCaseException("Failed to parse roomset response: " +
                           ErrorHandlingMixin::exceptionText(std::current_exception()));
  }
  return roomset;
}

void addRoomsetToCache(ObservableOrganization& org, const RoomsetPtr& roomset) {
  base::rx::action("CreateRoomSetUseCase._addRoomsetToCache", [&] {
    org.dtoRoomsets().push_back(roomset);
    const auto url = org.apiInstanceUrl();
    if (!url || roomset->oid().empty()) return;
    auto refs = refsOf(org.SourceDTO_RoomsetRefs(), *url);
    if (std::find(refs.begin(), refs.end(), roomset->oid()) != refs.end()) return;
    refs.push_back(roomset->oid());
    org.SourceDTO_RoomsetRefs().set(*url, std::move(refs));
  });
}

// ---- update ----

void updateRoomsetCache(ObservableOrganization& org, const RoomsetUpdateData& data) {
  if (!data.oid) return;
  auto roomsets = org.roomSets();
  RoomsetPtr roomset;
  for (const auto& r : roomsets->toVector()) {
    if (r->oid() == *data.oid || r->roomsetOid() == data.oid) {
      roomset = r;
      break;
    }
  }
  if (!roomset) return;
  smartPrint("DEBUG: _updateRoomsetCache - roomset " + *data.oid);
  if (const auto best = roomset->getBest()) {
    const std::string key = roomset->getBestKey();
    if (const auto* core = std::get_if<ulvicore::PutRoomsetCreateRequest>(&*best)) {
      roomset->SourceDTO_Roomset().set(key, data.patched(*core));
    } else if (const auto* open = std::get_if<openapi::PutRoomsetCreateRequest>(&*best)) {
      roomset->SourceDTO_Roomset().set(key, data.patched(*open));
    }
  }
  reannounce(*roomsets, "UpdateRoomsetUseCase._updateRoomsetCache");
}

// ---- deletion ----

void removeRoomsetFromCache(ObservableOrganization& org, const std::string& oid) {
  base::rx::action("DeleteRoomSetUseCase._removeRoomsetFromCache", [&] {
    org.dtoRoomsets().removeWhere([&](const RoomsetPtr& r) { return r->oid() == oid || r->roomsetOid() == oid; });
    const auto url = org.apiInstanceUrl();
    if (!url) return;
    auto refs = refsOf(org.SourceDTO_RoomsetRefs(), *url);
    refs.erase(std::remove(refs.begin(), refs.end(), oid), refs.end());
    org.SourceDTO_RoomsetRefs().set(*url, std::move(refs));
  });
}

}  // namespace

base::async::Task<RoomsetCreateResult> CreateRoomSetUseCase::execute(RoomsetCreateData data) {
  smartPrint("CREATE_ROOMSET_DEBUG: " + data.toString());
  if (data.label.empty()) {
    ErrorHandlingMixin::showApiError(5001);
    co_return RoomsetCreateResult::failure("Roomset label is required");
  }
  OrganizationPtr org = fleet_ ? fleet_->currentOrganization() : nullptr;
  if (!org) {
    ErrorHandlingMixin::showApiError(6001);
    co_return RoomsetCreateResult::failure("No current organization selected");
  }
  std::string error;
  std::exception_ptr failure;
  try {
    int status = 0;
    std::string body;
    std::optional<ulvicore::ULVIResponseRoomset> coreBody;
    std::optional<Json> openBody;
    const Chosen c = choose(*org, Op::create, *clientsOr(clients_));
    if (c.core) {
      auto answer = co_await c.core->roomsetPut(data.toUlvicoreRequest());
      status = answer.statusCode();
      body = answer.bodyString;
      coreBody = std::move(answer.body);
    } else {
      auto answer = co_await c.open->roomsetPut(data.toOpenapiRequest());
      status = answer.statusCode();
      body = answer.bodyString;
      openBody = std::move(answer.body);
    }
    smartPrint("DEBUG CREATE: status " + std::to_string(status));
    if (ErrorHandlingMixin::isSuccessStatus(status)) {
      auto roomset = parseCreated(*org, coreBody, openBody, body);
      smartPrint("DEBUG PARSE: oid " + roomset->oid());
      addRoomsetToCache(*org, roomset);
      co_return RoomsetCreateResult::succeeded(std::move(roomset));
    }
    co_return RoomsetCreateResult::failure(ErrorHandlingMixin::reportFailedAnswer(status, body), body);
  } catch (...) {
    failure = std::current_exception();
    error = ErrorHandlingMixin::exceptionText(failure);
  }
  // Said by its cause: an answer that did not read may follow a change the server made.
  ErrorHandlingMixin::showFailure(failure);
  co_return RoomsetCreateResult::failure("Error creating roomset: " + error);
}

base::async::Task<RoomsetUpdateResult> UpdateRoomsetUseCase::execute(RoomsetUpdateData data) {
  auto attempt = this->attempt(std::move(data));
  RoomsetUpdateResult result = co_await std::move(attempt);
  if (!result.success && result.why) ErrorDisplayService::showRequestFailureStatic(*result.why);
  co_return result;
}

base::async::Task<RoomsetUpdateResult> UpdateRoomsetUseCase::attempt(RoomsetUpdateData data) {
  smartPrint("DEBUG: UpdateRoomsetUseCase.execute - " + data.toString());
  std::string error;
  std::exception_ptr failure;
  try {
    OrganizationPtr org = fleet_ ? fleet_->currentOrganization() : nullptr;
    if (!org) throw UseCaseException("No current organization selected");
    int status = 0;
    std::string body;
    std::optional<Json> roomset;
    const Chosen c = pick(*org, Op::update, *clientsOr(clients_));
    if (c.core) {
      auto answer = co_await c.core->roomsetPost(data.toUlvicoreRequest());
      status = answer.statusCode();
      body = answer.bodyString;
      if (answer.body && answer.body->data) roomset = answer.body->data->toJson();
    } else {
      auto answer = co_await c.open->roomsetPost(data.toOpenapiRequest());
      status = answer.statusCode();
      body = answer.bodyString;
      if (answer.body && answer.body->is_object()) roomset = std::move(answer.body);
    }
    smartPrint("DEBUG: UpdateRoomsetUseCase.execute - status " + std::to_string(status));
    if (ErrorHandlingMixin::isSuccessStatus(status) && roomset) {
      updateRoomsetCache(*org, data);
      co_return RoomsetUpdateResult::succeeded(std::move(roomset));
    }
    if (ErrorHandlingMixin::isSuccessStatus(status)) {
      // Taken, by its status, without the record it should return: nothing says what the server holds, so the
      // live unit keeps what the last synchronisation brought.
      auto unsure =
          RoomsetUpdateResult::failure("API returned status " + std::to_string(status) + " without the roomset");
      unsure.why = RequestFailure::missingRecord(status);
      co_return unsure;
    }
    auto refused = RoomsetUpdateResult::failure("API returned status " + std::to_string(status), jsonObject(body));
    refused.why = RequestFailure::ofAnswer(status, body);
    co_return refused;
  } catch (...) {
    failure = std::current_exception();
    error = ErrorHandlingMixin::exceptionText(failure);
  }
  auto failed = RoomsetUpdateResult::failure("Error updating roomset: " + error);
  failed.why = RequestFailure::of(failure);
  co_return failed;
}

base::async::Task<RoomsetDeleteResult> DeleteRoomSetUseCase::execute(std::string roomsetOid) {
  if (roomsetOid.empty()) {
    ErrorHandlingMixin::showApiError(5001);
    co_return RoomsetDeleteResult::failure("Roomset OID is required");
  }
  OrganizationPtr org = fleet_ ? fleet_->currentOrganization() : nullptr;
  if (!org) {
    ErrorHandlingMixin::showApiError(6001);
    co_return RoomsetDeleteResult::failure("No current organization selected");
  }
  std::string error;
  std::exception_ptr failure;
  try {
    int status = 0;
    std::string body;
    const Chosen c = choose(*org, Op::remove, *clientsOr(clients_));
    if (c.core) {
      auto answer = co_await c.core->roomsetRoomsetOIDDelete(roomsetOid);
      status = answer.statusCode();
      body = answer.bodyString;
    } else {
      auto answer = co_await c.open->roomsetRoomsetOIDDelete(roomsetOid);
      status = answer.statusCode();
      body = answer.bodyString;
    }
    // Gone already counts as deleted.
    if (status == 200 || status == 204 || status == 404) {
      removeRoomsetFromCache(*org, roomsetOid);
      co_return RoomsetDeleteResult::succeeded();
    }
    if (ErrorHandlingMixin::isSuccessStatus(status)) {
      co_return RoomsetDeleteResult::failure("API returned status " + std::to_string(status), body);
    }
    // A unit that still holds rooms: the person can mend that, and the screen says how.
    if (status == 409) {
      auto refused = RoomsetDeleteResult::failure("API returned status 409", body);
      refused.holdsRooms = true;
      co_return refused;
    }
    co_return RoomsetDeleteResult::failure(ErrorHandlingMixin::reportFailedAnswer(status, body), body);
  } catch (...) {
    failure = std::current_exception();
    error = ErrorHandlingMixin::exceptionText(failure);
  }
  // Said by its cause: an answer that did not read may follow a change the server made.
  ErrorHandlingMixin::showFailure(failure);
  co_return RoomsetDeleteResult::failure("Error deleting roomset: " + error);
}

}  // namespace ulvi::usecase
