/*
 * Fills in the surroundings of the notification channel use cases and offers small readers over
 * them. resolvedServices puts a default in each empty function member, and those defaults do their
 * lookup when called, not when filled in, so a store registered later is still found. The readers
 * of organizations, roomsets and channel records run untracked, so a caller inside a reaction does
 * not come to depend on what they read. The roomset post picks one of two server clients and hands
 * back the bare status.
 */
#include "ulvi_common/domain/usecase/notificationChannel/notification_channel_services.h"

#include <chrono>
#include <stdexcept>

#include "base/crypto/encoding.h"
#include "base/crypto/random.h"
#include "base/net/soup_http_client.h"
#include "base/rx/batch.h"
#include "ulvi_common/api/http_client_with_timeout.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/roomset.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi::usecase {

// Works on its own copy and leaves members that are already set alone, so a test can replace one
// function and keep the defaults for the rest.
NotificationChannelServices resolvedServices(NotificationChannelServices s) {
  if (!s.servers) s.servers = [] { return currentAccountServers(); };
  if (!s.fleet) s.fleet = [] { return di::ServiceLocator::current().tryGet<CurrentOrganizationInterface>(); };
  // The pointer handed out does not keep the store alive. Use it at once and ask again later
  // rather than storing it.
  if (!s.channels)
    s.channels = []() -> ChannelList* {
      auto store = di::ServiceLocator::current().tryGet<syncer::StreamChannelListInterface>();
      return store ? &store->observableNotificationChannels() : nullptr;
    };
  // No user store and no user in the current organization both give none, so the caller cannot
  // tell them apart.
  if (!s.currentUserOid)
    s.currentUserOid = []() -> std::optional<std::string> {
      auto users = di::ServiceLocator::current().tryGet<UserStore>();
      if (!users) return std::nullopt;
      auto user = base::rx::untracked([&] { return users->userForCurrentOrganization(); });
      if (!user) return std::nullopt;
      return user->oid();
    };
  if (!s.userJwt)
    s.userJwt = [](const std::string& baseUrl) -> std::optional<std::string> {
      auto tokens = di::ServiceLocator::current().tryGet<TokenStore>();
      if (!tokens) return std::nullopt;
      return tokens->getUserJWT(baseUrl);
    };
  // Wall clock time in milliseconds since the epoch. It can jump when the system clock is set, so
  // it does not suit measuring durations.
  if (!s.nowMs)
    s.nowMs = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  // 24 bytes are 192 bits, which at 6 bits a character make 32 characters with no padding needed.
  if (!s.newPassword) s.newPassword = [] { return base::crypto::base64UrlEncode(base::crypto::randomBytes(24)); };
  // Makes a new client at each call; the time-out wrapper goes around the plain one.
  if (!s.http)
    s.http = []() -> std::shared_ptr<base::net::HttpClient> {
      return std::make_shared<api::HttpClientWithTimeout>(std::make_shared<base::net::SoupHttpClient>());
    };
  return s;
}

// Also accepts services that were not resolved: an empty `fleet` member gives null instead of a
// call on an empty function.
std::shared_ptr<ObservableOrganization> currentOrganizationOf(const NotificationChannelServices& services) {
  auto fleet = services.fleet ? services.fleet() : nullptr;
  if (!fleet) return nullptr;
  return base::rx::untracked([&] { return fleet->currentOrganization(); });
}

// Null entries are left out, so callers can use each pointer unchecked. The copied shared pointers
// keep the roomsets alive even if the organization's list changes afterwards.
std::vector<std::shared_ptr<ObservableRoomset>> roomsetsOf(const ObservableOrganization& organization) {
  return base::rx::untracked([&] {
    std::vector<std::shared_ptr<ObservableRoomset>> out;
    if (auto list = organization.roomSets()) {
      for (const auto& roomset : *list)
        if (roomset) out.push_back(roomset);
    }
    return out;
  });
}

std::string roomsetIdOf(const ObservableRoomset& roomset) {
  return base::rx::untracked([&] {
    auto id = roomset.roomsetOid();
    return id && !id->empty() ? *id : roomset.oid();
  });
}

// A text that does not parse is no error: a plain answer such as Not found is kept as a JSON
// string, so its words are not lost.
std::optional<base::json::Json> answerBodyJson(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (auto parsed = base::json::tryParseJsonLenient(text)) return parsed;
  return base::json::Json(std::string(text));
}

// Returns a copy, because `record` points into the channel's own data and may not outlast a later
// change there.
std::optional<base::json::Json> channelRecordUnder(const ObservableNotificationChannel& channel,
                                                   const std::string& key) {
  return base::rx::untracked([&]() -> std::optional<base::json::Json> {
    const auto* record = channel.SourceDTO_NotificationChannels().get(key);
    if (!record || !record->is_object()) return std::nullopt;
    return *record;
  });
}

// `oid` and `users` are taken by value so that they live in the coroutine; `servers` is a
// reference, so the caller keeps it alive until the task is done. A failing status is returned,
// not thrown.
base::async::Task<int> postRoomsetAuthorizedUsers(const AccountServers& servers, ApiType server, std::string oid,
                                                  std::vector<std::string> users) {
  // The two servers have separate request types with the same name, so each branch builds its own
  // body. A value other than openAPI goes to the broker.
  if (server == ApiType::openAPI) {
    if (!servers.openapi) throw std::runtime_error("OpenAPI not available");
    openapi::PutRoomsetCreateRequest body;
    body.oid = std::move(oid);
    body.authorizedUserOIDList = std::move(users);
    auto answer = co_await servers.openapi->roomsetPost(std::move(body));
    co_return answer.statusCode();
  }
  if (!servers.broker) throw std::runtime_error("Ulvicore API not available");
  ulvicore::PutRoomsetCreateRequest body;
  body.oid = std::move(oid);
  body.authorizedUserOIDList = std::move(users);
  auto answer = co_await servers.broker->roomsetPost(std::move(body));
  co_return answer.statusCode();
}

}  // namespace ulvi::usecase
