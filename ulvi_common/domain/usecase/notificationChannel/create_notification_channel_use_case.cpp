#include "ulvi_common/domain/usecase/notificationChannel/create_notification_channel_use_case.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/channels/channel_settings.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/channel_type_code.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/domain/usecase/notificationChannel/phone_number_check.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/response_helpers.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

constexpr std::string_view kRightsPrefix = "🔧 ROOMSET_AUTH - ";

const Json* present(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> text(const Json& object, const char* key) {
  const Json* v = present(object, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::string> nonEmptyText(const Json& object, const char* key) {
  auto t = text(object, key);
  if (!t || t->empty()) return std::nullopt;
  return t;
}

std::optional<bool> flag(const Json& object, const char* key) {
  const Json* v = present(object, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::vector<std::string> textList(const Json& object, const char* key) {
  std::vector<std::string> out;
  const Json* v = present(object, key);
  if (!v || !v->is_array()) return out;
  for (const Json& e : *v)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The form's type name decides; without one, its number (or name) under "type"; without either, an SMS.
// A name or number that has no code is refused: the lookup's fallback of 0 would make a phone call of it.
std::int64_t formTypeCode(const Json& form) {
  if (auto name = text(form, "typeString")) return ulvicore::channelTypeCodeForSave(*name);
  if (const Json* type = present(form, "type")) {
    if (type->is_number_integer()) {
      const auto code = type->get<std::int64_t>();
      if (code >= 0 && code <= 8) return code;
    } else if (type->is_string()) {
      return ulvicore::channelTypeCodeForSave(type->get<std::string>());
    }
    throw ulvicore::ChannelTypeCodeError("notification channel type " + type->dump() +
                                         " has no type code; the channel is not saved");
  }
  return 1;
}

ulvicore::NotificationChannelCreateRequest coreRequest(const Json& form, const std::string& orgLabel,
                                                       std::int64_t nowMs) {
  ulvicore::NotificationChannelCreateRequest r;
  r.label = nonEmptyText(form, "label").value_or("notif_" + std::to_string(nowMs));
  if (const Json* scopes = present(form, "roomsetScopes"); scopes && scopes->is_array()) {
    r.roomsetScopes.emplace();
    for (const Json& s : *scopes) {
      ulvicore::RoomsetScopeRequest scope;
      scope.roomsetId = text(s, "roomsetId");
      scope.mode = text(s, "mode");
      if (const Json* ids = present(s, "roomIds"); ids && ids->is_array()) scope.roomIds = textList(s, "roomIds");
      r.roomsetScopes->push_back(std::move(scope));
    }
  }
  r.channelNotificationType = formTypeCode(form);
  if (const Json* d = present(form, "channelDescription"))
    r.channelNotification = d->is_string() ? d->get<std::string>() : d->dump();
  else
    r.channelNotification = "{}";
  r.schedule = ulvicore::allHoursChannelSchedule();
  r.enableFallNotification = flag(form, "enableFallNotification").value_or(false);
  r.enableBedExitNotification = flag(form, "enableBedExitNotification").value_or(false);
  r.enableLongTermExitNotification = flag(form, "enableLongTermExitNotification").value_or(false);
  r.enableNoBedReturnNotification = flag(form, "enableNoBedReturnNotification").value_or(false);
  r.enableSensorConnectionUpNotification = flag(form, "enableSensorConnectionUpNotification").value_or(false);
  r.enableSensorConnectionDownNotification = flag(form, "enableSensorConnectionDownNotification").value_or(false);
  r.enableSensorReorientationNotification = flag(form, "enableSensorReorientationNotification").value_or(false);
  r.enableSensorDefectNotification = flag(form, "enableSensorDefectNotification").value_or(false);
  r.enabled = flag(form, "enabled").value_or(true);
  r.organizationLabel = orgLabel;
  r.scheduleBuilderType = text(form, "scheduleBuilderType").value_or(std::string(ulvicore::kScheduleBuilderType));
  r.scheduleBuilderContent = text(form, "scheduleBuilderContent");
  return r;
}

// The roomset under which the open API files the new user: the first one the creator is authorised on,
// else the organization's first (a global administrator is authorised on none).
std::optional<std::string> homeRoomset(const NotificationChannelServices& services) {
  try {
    auto org = currentOrganizationOf(services);
    if (!org) {
      logger().user("Aucune organisation courante disponible");
      return std::nullopt;
    }
    auto userOid = services.currentUserOid();
    if (!userOid || userOid->empty()) {
      logger().user("Impossible de récupérer l'OID de l'utilisateur actuel");
      return std::nullopt;
    }
    const auto roomsets = roomsetsOf(*org);
    if (roomsets.empty()) {
      logger().user("Aucun roomset trouvé dans l'organisation");
      return std::nullopt;
    }
    std::shared_ptr<ObservableRoomset> chosen;
    for (const auto& rs : roomsets) {
      const auto users = base::rx::untracked([&] { return rs->getAuthorizedUserIdList(); });
      if (users && contains(*users, *userOid)) {
        chosen = rs;
        break;
      }
    }
    if (!chosen) {
      chosen = roomsets.front();
      logger().user("Aucun roomset autorisé pour l'utilisateur, premier roomset de l'organisation (administrateur)");
    }
    const auto oid = base::rx::untracked([&] { return chosen->roomsetOid(); });
    if (!oid || oid->empty()) {
      logger().user("Aucun roomset trouvé dans l'organisation");
      return std::nullopt;
    }
    logger().user("RoomsetOID trouvé: " + *oid + " (" +
                  base::rx::untracked([&] { return chosen->label(); }).value_or("") + ")");
    return oid;
  } catch (const std::exception& e) {
    logger().userError("Erreur lors de la récupération du roomsetOID", e.what());
    return std::nullopt;
  }
}

std::shared_ptr<ObservableRoomset> findRoomset(const std::vector<std::shared_ptr<ObservableRoomset>>& roomsets,
                                               const std::string& id) {
  for (const auto& rs : roomsets) {
    const bool match = base::rx::untracked([&] { return rs->roomsetOid() == id || rs->oid() == id; });
    if (match) return rs;
  }
  return nullptr;
}

// Authorises the new notification user on the roomsets the channel chose (as a whole or through one of their
// rooms). A roomset the organization no longer has is skipped; one that already lists the user is left as it
// is. No failure reaches the caller: the channel exists either way.
base::async::Task<void> grantRights(const NotificationChannelServices& services, const AccountServers& servers,
                                    const CreateNotificationChannelParams& params, std::string userOid) {
  const std::string prefix(kRightsPrefix);
  try {
    auto org = currentOrganizationOf(services);
    if (!org) {
      logger().user(prefix + "No current organization, rights not updated");
      co_return;
    }
    const Json selection =
        channelRecordUnder(*params.notification, params.currentOrgApiInstanceUrl).value_or(Json::object());
    const auto chosenRoomsets = textList(selection, "roomsetIdList");
    const auto chosenRooms = textList(selection, "rooms");
    const auto roomsets = roomsetsOf(*org);

    std::vector<std::string> targets;
    auto addTarget = [&](const std::string& id) {
      if (!id.empty() && !contains(targets, id)) targets.push_back(id);
    };
    for (const auto& id : chosenRoomsets) addTarget(id);
    if (!chosenRooms.empty()) {
      for (const auto& rs : roomsets) {
        const bool holds = base::rx::untracked([&] {
          const auto rooms = rs->rooms();
          for (const auto& room : *rooms)
            if (room && room->oid() && contains(chosenRooms, *room->oid())) return true;
          return false;
        });
        if (holds) addTarget(roomsetIdOf(*rs));
      }
    }
    if (targets.empty()) {
      logger().user(prefix + "No roomsets selected for rights update");
      co_return;
    }
    logger().user(prefix + "Granting user " + userOid + " on " + std::to_string(targets.size()) + " roomsets");
    for (const auto& id : targets) {
      try {
        auto rs = findRoomset(roomsets, id);
        if (!rs) {
          logger().userError(prefix + "Roomset not found: " + id, "skipped");
          continue;
        }
        auto users =
            base::rx::untracked([&] { return rs->getAuthorizedUserIdList(); }).value_or(std::vector<std::string>{});
        if (contains(users, userOid)) {
          logger().user(prefix + "Roomset " + id + " already lists the user");
          continue;
        }
        users.push_back(userOid);
        const auto type = base::rx::untracked([&] { return rs->apiType(); });
        const ApiType server = type == ApiType::openAPI ? ApiType::openAPI : ApiType::ulvicore;
        if ((server == ApiType::openAPI && !servers.openapi) || (server != ApiType::openAPI && !servers.broker)) {
          logger().user(prefix + "No client for roomset " + id + ", skipped");
          continue;
        }
        const int status = co_await postRoomsetAuthorizedUsers(servers, server, id, users);
        if (ErrorHandlingMixin::isSuccessStatus(status)) {
          rs->updateAuthorizedUsers(users);
          logger().user(prefix + "Roomset " + id + " updated");
        } else {
          logger().userError(prefix + "Roomset " + id + " update failed", "status " + std::to_string(status));
        }
      } catch (const std::exception& e) {
        logger().userError(prefix + "Error updating roomset " + id, e.what());
      }
    }
  } catch (const std::exception& e) {
    logger().userError(prefix + "Error updating user rights", e.what());
  }
}

base::async::Task<std::optional<Json>> createOnCore(const NotificationChannelServices& services,
                                                    const AccountServers& servers,
                                                    const CreateNotificationChannelParams& params,
                                                    const std::string& serverUrl) {
  if (!servers.broker) throw std::runtime_error("Ulvicore API not available");
  if (params.currentOrgLabel.empty()) {
    logger().user("Aucune organisation sélectionnée");
    co_return std::nullopt;
  }
  // The organization's own instance only selects the form record: channels are created on the broker.
  const Json form = channelRecordUnder(*params.notification, serverUrl).value_or(Json::object());
  auto request = coreRequest(form, params.currentOrgLabel, services.nowMs());
  logger().user("Création notification channel sur UlviCore: " + request.label + " (type " +
                std::to_string(request.channelNotificationType) + ")");
  auto answer = co_await servers.broker->notificationchannelPut(std::move(request));
  if (!ErrorHandlingMixin::isSuccessStatus(answer.statusCode())) {
    logger().userError("Erreur création notification channel sur UlviCore: ",
                       "status " + std::to_string(answer.statusCode()) + ", " +
                           maskChannelSecretsInText(answer.error.value_or(answer.bodyString)));
    co_return std::nullopt;
  }
  try {
    const Json raw = base::json::parseJsonLenient(answer.bodyString);
    if (raw.is_object() && raw.contains("data") && raw.at("data").is_object()) co_return raw.at("data");
  } catch (const std::exception& e) {
    logger().userError("Erreur lecture de la réponse brute", e.what());
  }
  if (answer.body) co_return Json(answer.body->toJson());
  co_return std::nullopt;
}

base::async::Task<std::optional<Json>> createOnOpenapi(const NotificationChannelServices& services,
                                                       const AccountServers& servers,
                                                       const CreateNotificationChannelParams& params,
                                                       const std::string& serverUrl) {
  if (!servers.openapi) throw std::runtime_error("OpenAPI not available");
  if (params.currentOrgLabel.empty()) {
    logger().user("Aucune organisation sélectionnée");
    co_return std::nullopt;
  }
  const auto roomset = homeRoomset(services);
  if (!roomset) {
    logger().user("Aucun roomset trouvé pour l'organisation " + params.currentOrgLabel);
    co_return std::nullopt;
  }
  const Json form = channelRecordUnder(*params.notification, serverUrl).value_or(Json::object());
  const std::string stamp = "NOTIF_" + std::to_string(services.nowMs());

  openapi::UserCreateRequest request;
  request.firstName = nonEmptyText(form, "firstName").value_or(nonEmptyText(form, "label").value_or("Notification"));
  request.lastName = text(form, "lastName").value_or("");
  request.username = stamp;
  request.email = nonEmptyText(form, "email").value_or(stamp + "@" + services.notificationMailDomain);
  request.phone = text(form, "phone");
  request.isCall = flag(form, "isCall");
  if (request.phone && !request.phone->empty()) {
    try {
      if (!isValidInternationalNumber(*request.phone)) {
        logger().user("Invalid phone number for notification channel: " + *request.phone);
        co_return std::nullopt;
      }
    } catch (const PhoneNumberParseError& e) {
      logger().userError("Phone validation error in usecase: ", e.what());
      co_return std::nullopt;
    }
  }
  if (const Json* config = present(form, "config"); config && config->is_object())
    request.config = openapi::UserUpdateConfig::fromJson(*config);
  request.roomsetOID = *roomset;
  // The notification user never logs in; its password only has to be unguessable.
  request.password = services.newPassword();
  request.rights = {};
  logger().user("Création utilisateur de notification " + request.username + " dans le roomset " + request.roomsetOID);

  auto answer = co_await servers.openapi->userPut(std::move(request));
  if (!answer.body || !ErrorHandlingMixin::isSuccessStatus(answer.statusCode())) {
    logger().userError("Erreur création notification channel (user): ",
                       "status " + std::to_string(answer.statusCode()) + ", " +
                           answer.error.value_or(std::to_string(answer.bodyString.size()) + " bytes"));
    co_return std::nullopt;
  }
  const Json body = answer.body->toJson();
  if (auto data = extractResponseDataFromJson(body)) {
    if (auto oid = nonEmptyText(*data, "oid")) co_await grantRights(services, servers, params, *oid);
  }
  co_return body;
}

std::optional<std::string> serverIdOf(const Json& data) {
  for (const char* key : {"Id", "id", "_id"})
    if (auto id = nonEmptyText(data, key)) return id;
  return std::nullopt;
}

// Builds the store's channel from the answer and the form values, and puts it into the list in place of the
// channel with its id, else at the end. Null on any failure (logged).
std::shared_ptr<ObservableNotificationChannel> insertIntoStore(const NotificationChannelServices& services,
                                                               const ObservableNotificationChannel& given,
                                                               const Json& answer, bool core) {
  try {
    const auto first = base::rx::untracked([&] { return firstEntry(given.SourceDTO_NotificationChannels()); });
    if (!first) {
      logger().userError("Impossible d'insérer le canal: aucune source", "the given channel holds no record");
      return nullptr;
    }
    const std::string sourceKey = first->first;
    const std::optional<Json> form = channelRecordUnder(given, sourceKey);
    Json record;
    if (!core) {
      auto data = extractResponseDataFromJson(answer);
      if (!data) {
        logger().user("Impossible d'extraire les données utilisateur de la réponse");
        return nullptr;
      }
      record = *data;
      record["isNotificationUser"] = true;
      if (form) {
        if (auto label = nonEmptyText(*form, "label")) {
          record["label"] = *label;
          record["firstName"] = *label;
        }
        for (const char* key : {"roomsetIdList", "rooms"})
          if (const Json* v = present(*form, key)) record[key] = *v;
      }
    } else {
      if (!answer.is_object()) {
        logger().user("Type de réponse non géré pour la création du canal");
        return nullptr;
      }
      record = answer;
      if (form) {
        for (const char* key : {"label", "enabled", "preferedLanguage", "type", "typeString", "channelDescription",
                                "organizationLabel", "roomsetIdList", "rooms"})
          if (const Json* v = present(*form, key)) record[key] = *v;
        if (auto name = text(*form, "typeString")) record["channelNotificationType"] = *name;
        record["apiSource"] = "ulvicore";
        if (const Json* v = present(answer, "schedule")) record["schedule"] = *v;
        if (const Json* v = present(answer, "roomsetIdList")) record["roomsetIdList"] = *v;
        if (const Json* v = present(answer, "onlyOnRoomList")) record["rooms"] = *v;
        if (auto id = serverIdOf(answer)) {
          record["id"] = *id;
          record["oid"] = *id;
          record["computedId"] = *id;
        } else {
          logger().user("⚠️ [CREATE] No ID found in server response!");
        }
      }
    }
    auto channel = std::make_shared<ObservableNotificationChannel>();
    channel->updateSourceDTONotificationChannel(sourceKey, record);
    ChannelList* list = services.channels();
    if (!list) {
      logger().userError("Impossible d'insérer le canal", "no notification channel store");
      return nullptr;
    }
    base::rx::action("CreateNotificationChannelUseCase.updateCache", [&] {
      // By id only: a label is not unique (two organizations, or two channels, may share one).
      const auto id = channel->computedId();
      const auto& held = list->peek();
      for (std::size_t i = 0; id && i < held.size(); ++i) {
        if (held[i]->computedId() == id) {
          list->set(i, channel);
          return;
        }
      }
      list->push_back(channel);
    });
    logger().user("Canal de notification ajouté au store: " + channel->label());
    return channel;
  } catch (const std::exception& e) {
    logger().userError("Erreur mise à jour du cache des canaux", e.what());
    return nullptr;
  }
}

}  // namespace

base::async::Task<std::shared_ptr<ObservableNotificationChannel>> CreateNotificationChannelUseCase::execute(
    CreateNotificationChannelParams params) {
  const NotificationChannelServices services = resolvedServices(services_);
  if (!params.notification) co_return nullptr;
  std::string serverUrl = params.currentOrgApiInstanceUrl;
  if (serverUrl.empty()) {
    auto org = currentOrganizationOf(services);
    const auto url = org ? base::rx::untracked([&] { return org->apiInstanceUrl(); }) : std::nullopt;
    serverUrl = url.value_or("");
  }
  if (serverUrl.empty()) {
    logger().userError("Impossible de récupérer apiInstanceUrl", "no current organization URL");
    co_return nullptr;
  }
  const AccountServers servers = serversFrom(services.servers);
  const bool core = params.currentOrgApiInstanceType == "ulvicore";
  std::optional<Json> answer;
  if (core) {
    answer = co_await createOnCore(services, servers, params, serverUrl);
  } else if (params.currentOrgApiInstanceType == "openapi") {
    answer = co_await createOnOpenapi(services, servers, params, serverUrl);
  } else {
    logger().user("Type d'API non géré pour la création: " + params.currentOrgApiInstanceType);
    co_return nullptr;
  }
  if (!answer) co_return nullptr;
  if (auto inserted = insertIntoStore(services, *params.notification, *answer, core)) co_return inserted;
  try {
    std::optional<std::string> id;
    if (core)
      id = nonEmptyText(*answer, "oid");
    else if (auto data = extractResponseDataFromJson(*answer))
      id = nonEmptyText(*data, "oid");
    if (auto record = channelRecordUnder(*params.notification, params.currentOrgApiInstanceUrl); record && id) {
      (*record)["oid"] = *id;
      params.notification->updateSourceDTONotificationChannel(params.currentOrgApiInstanceUrl, *record);
    }
  } catch (const std::exception&) {
    // The channel exists on the server either way; the next synchronisation brings its identifier.
  }
  co_return params.notification;
}

}  // namespace ulvi::usecase
