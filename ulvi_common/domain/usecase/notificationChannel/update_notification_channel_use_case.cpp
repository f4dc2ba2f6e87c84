/*
 * Sends the edited channel to one of two servers, chosen by the API type, and brings local state
 * in line after a success status. The order matters: validation, the server's write, the store's
 * channel, then, on the open API, the roomset rights. A failure up to the server's answer ends the
 * run with a failure result and leaves the store alone. Later failures are logged and leave the
 * result a success, since the server has already accepted the channel.
 */
#include "ulvi_common/domain/usecase/notificationChannel/update_notification_channel_use_case.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/user_update_request.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel_write.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

using base::json::Json;

constexpr std::string_view kRightsPrefix = "🔧 ROOMSET_AUTH - ";

// Exact, case-sensitive match; an empty list contains nothing.
bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The answer's payload object: its "data" object when it has one, else the object itself.
std::optional<Json> payloadOf(const Json& body) {
  // Works on a copy because a body that is itself a string is parsed once more: the string
  // `{"data":{"label":"A"}}` gives `{"label":"A"}`. A "data" that is not an object, such as a
  // list, is ignored and the whole object is returned. Text that does not parse, or a value that
  // is no object, gives nothing.
  Json value = body;
  if (value.is_string()) {
    auto parsed = base::json::tryParseJsonLenient(value.get<std::string>());
    if (!parsed) return std::nullopt;
    value = std::move(*parsed);
  }
  if (!value.is_object()) return std::nullopt;
  auto it = value.find("data");
  if (it != value.end() && it->is_object()) return *it;
  return value;
}

// Catches standard exceptions itself: the channel is already saved on the server when this runs,
// so trouble with the local copy is logged and must not turn the save into a failure.
void updateStoreChannel(const NotificationChannelServices& services, const Json& body,
                        const UpdateNotificationChannelParams& params) {
  try {
    const NotificationChannelUpdateData& edited = params.channelData;
    const std::string id = edited.channelId.value_or("");
    ChannelList* list = services.channels();
    std::shared_ptr<ObservableNotificationChannel> channel;
    if (list) {
      base::rx::untracked([&] {
        for (const auto& held : list->peek())
          if (held && held->computedId() == id) {
            // Copying the shared pointer keeps the channel alive after the walk over the list has
            // ended.
            channel = held;
            break;
          }
      });
    }
    // Also taken when there is no channel list at all.
    if (!channel) {
      logger().user("UpdateNotificationChannelUseCase: no notification channel with id " + id + " in the store");
      return;
    }
    // `execute` passes an empty object for an answer without a body. That still counts as a
    // payload, so on the core server the edited values reach the store even then.
    auto data = payloadOf(body);
    if (!data) {
      logger().user("UpdateNotificationChannelUseCase: the answer holds no channel data, store not updated");
      return;
    }
    Json record;
    if (params.apiType == ApiType::ulvicore) {
      // Three layers, later ones winning: the record already held, the answer, the edited values.
      // With `{"label":"A","x":1}` held, `{"label":"B"}` answered and "C" typed, the record
      // becomes `{"label":"C","x":1}`. Starting from the held record keeps the members that the
      // answer leaves out.
      record = channelRecordUnder(*channel, params.apiInstanceUrl).value_or(Json::object());
      for (const auto& [key, value] : data->items()) record[key] = value;
      // What the user just chose wins over what the answer echoes (or leaves out).
      if (!edited.label.empty()) record["label"] = edited.label;
      // The flags are written unconditionally because false is a choice too. The texts are written
      // only when not empty, so an empty one leaves the value of the layers beneath in place.
      record["enabled"] = edited.enabled;
      record["enableFallNotification"] = edited.enableFallNotification;
      record["enableBedExitNotification"] = edited.enableBedExitNotification;
      record["enableLongTermExitNotification"] = edited.enableLongTermExitNotification;
      record["enableNoBedReturnNotification"] = edited.enableNoBedReturnNotification;
      record["enableSensorConnectionUpNotification"] = edited.enableSensorConnectionUpNotification;
      record["enableSensorConnectionDownNotification"] = edited.enableSensorConnectionDownNotification;
      record["enableSensorReorientationNotification"] = edited.enableSensorReorientationNotification;
      record["enableSensorDefectNotification"] = edited.enableSensorDefectNotification;
      if (!edited.preferedLanguage.empty()) record["preferedLanguage"] = edited.preferedLanguage;
      if (!edited.channelDescription.empty()) record["channelDescription"] = edited.channelDescription;
    } else {
      // Here the answer replaces the record instead of being laid over the held one. The
      // notification-user mark is set whatever the answer contains, and a typed label again wins.
      record = std::move(*data);
      record["isNotificationUser"] = true;
      if (!edited.label.empty()) record["label"] = edited.label;
    }
    channel->updateSourceDTONotificationChannel(params.apiInstanceUrl, record);
    logger().user("UpdateNotificationChannelUseCase: store channel " + id + " updated");
  } catch (const std::exception& e) {
    logger().userError("UpdateNotificationChannelUseCase: error updating the store's channel", e.what());
  }
}

// Every roomset of the organization lists the notification user exactly when it was chosen (as a whole or
// through one of its rooms). A roomset whose list does not change is not written.
base::async::Task<void> alignRights(const NotificationChannelServices& services, const AccountServers& servers,
                                    const NotificationChannelUpdateData& edited) {
  // Rights need an organization, a user id and an open API client; without one of them the
  // function logs the reason and writes nothing.
  const std::string prefix(kRightsPrefix);
  auto org = currentOrganizationOf(services);
  if (!org) {
    logger().user(prefix + "No current organization, rights not updated");
    co_return;
  }
  const std::string userOid = edited.channelId.value_or("");
  if (userOid.empty()) {
    logger().user(prefix + "No user oid, rights not updated");
    co_return;
  }
  if (!servers.openapi) {
    logger().user(prefix + "OpenAPI not available, rights not updated");
    co_return;
  }
  // An absent list counts as empty. With both absent, no roomset is chosen and the user is taken
  // off each one that lists them.
  const std::vector<std::string> chosenRoomsets = edited.roomsetIdList.value_or(std::vector<std::string>{});
  const std::vector<std::string> chosenRooms = edited.rooms.value_or(std::vector<std::string>{});
  for (const auto& rs : roomsetsOf(*org)) {
    // Declared outside the try block so that the catch block can name the roomset. The try sits
    // inside the loop so that one failing roomset does not keep the next ones from being handled.
    std::string id;
    try {
      id = roomsetIdOf(*rs);
      // A roomset can be chosen by either of its two ids, or by a single room in it: with no
      // roomset chosen and room "r2" chosen, the roomset holding "r2" belongs. The rooms are
      // walked last, and not at all when none was chosen.
      const bool belongs = base::rx::untracked([&] {
        if (contains(chosenRoomsets, rs->oid())) return true;
        if (auto own = rs->roomsetOid(); own && contains(chosenRoomsets, *own)) return true;
        if (chosenRooms.empty()) return false;
        const auto rooms = rs->rooms();
        for (const auto& room : *rooms)
          if (room && room->oid() && contains(chosenRooms, *room->oid())) return true;
        return false;
      });
      const auto before =
          base::rx::untracked([&] { return rs->getAuthorizedUserIdList(); }).value_or(std::vector<std::string>{});
      // Edits a copy so the two lists can be compared. For user "u2", `[u1, u2]` becomes `[u1]`
      // when the roomset is not chosen and stays as it is when it is; the unchanged case sends no
      // request. Other users keep their place, since the request carries the complete list and not
      // just the difference.
      auto after = before;
      const auto at = std::find(after.begin(), after.end(), userOid);
      if (belongs && at == after.end()) after.push_back(userOid);
      if (!belongs && at != after.end()) after.erase(at);
      if (after == before) continue;
      const int status = co_await postRoomsetAuthorizedUsers(servers, ApiType::openAPI, id, after);
      // The local list changes only once the server has accepted it. After a refusal it keeps its
      // old content, so a later save finds the same difference and sends it again.
      if (ErrorHandlingMixin::isSuccessStatus(status)) {
        rs->updateAuthorizedUsers(after);
        logger().user(prefix + "Roomset " + id + (belongs ? " now lists " : " no longer lists ") + userOid);
      } else {
        logger().userError(prefix + "Roomset " + id + " update failed", "status " + std::to_string(status));
      }
    } catch (const std::exception& e) {
      logger().userError(prefix + "Error updating roomset " + id, e.what());
    }
  }
}

// Puts the separator before each part but the first: "a" and "b" give "a, b".
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

}  // namespace

base::async::Task<NotificationChannelUpdateResult> UpdateNotificationChannelUseCase::execute(
    UpdateNotificationChannelParams params) {
  // Refers into `params`, which the coroutine owns by value, so it stays valid across each
  // `co_await` below.
  const NotificationChannelUpdateData& edited = params.channelData;
  if (!edited.isValid()) {
    co_return NotificationChannelUpdateResult::failure("Validation failed: " + joined(edited.validationErrors()));
  }
  const NotificationChannelServices services = resolvedServices(services_);
  // These outlive the try block because both branches fill them and the common code after it reads
  // them; `servers` is needed again for the rights.
  int status = 0;
  std::optional<Json> body;
  AccountServers servers;
  try {
    servers = serversFrom(services.servers);
    logger().user("UpdateNotificationChannelUseCase: updating channel " + edited.channelId.value_or("") + " on " +
                  std::string(apiTypeName(params.apiType)));
    if (params.apiType == ApiType::ulvicore) {
      if (!servers.broker) throw UseCaseException("Ulvicore API not available");
      auto answer = co_await servers.broker->notificationchannelPost(edited.toUlvicoreRequest());
      status = answer.statusCode();
      body = answerBodyJson(answer.bodyString);
    } else if (params.apiType == ApiType::openAPI) {
      if (!servers.openapi) throw UseCaseException("OpenAPI not available");
      auto answer = co_await servers.openapi->userPost(edited.toOpenapiRequest());
      status = answer.statusCode();
      // The body already decoded by the client is preferred; the raw text is parsed only when
      // there is none.
      body = answer.body ? answer.body : answerBodyJson(answer.bodyString);
    } else {
      throw UseCaseException("Unknown API type: " + std::string(toString(params.apiType)));
    }
  } catch (...) {
    const std::string text = ErrorHandlingMixin::exceptionText(std::current_exception());
    logger().userError("Error updating notification channel", text);
    auto failed = NotificationChannelUpdateResult::failure("Error updating notification channel: " + text);
    // `why` keeps the cause in structured form beside the message; it too must be built while the
    // exception is being handled.
    failed.why = RequestFailure::of(std::current_exception());
    co_return failed;
  }
  // A refused save returns here, before the store or the rights are touched.
  if (!ErrorHandlingMixin::isSuccessStatus(status)) {
    logger().user("UpdateNotificationChannelUseCase: API returned status " + std::to_string(status));
    auto refused = NotificationChannelUpdateResult::failure("API returned status " + std::to_string(status), body);
    refused.why = RequestFailure::ofAnswer(status, body ? body->dump() : std::string());
    co_return refused;
  }
  updateStoreChannel(services, body.value_or(Json::object()), params);
  if (params.apiType == ApiType::openAPI) {
    // Catches what fails outside the per-roomset handling, such as reading the organization or its
    // roomsets. The channel itself is saved, so the result stays a success.
    try {
      co_await alignRights(services, servers, edited);
    } catch (const std::exception& e) {
      logger().userError(std::string(kRightsPrefix) + "Error updating user rights", e.what());
    }
  }
  co_return NotificationChannelUpdateResult::succeeded(body);
}

}  // namespace ulvi::usecase
