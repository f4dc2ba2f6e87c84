#pragma once

// What the notification channel use cases need around them, read at each call: the servers (the broker
// instance's core-server client under the configured broker URL and the open API client), the current
// organization, the channel list of the channel store, the signed-in user's oid, the user JWT of a base URL,
// the clock, the secure random source of notification-user passwords and a plain HTTP client for the test.
// An empty member takes the service locator's (or the process's) at the call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/domain/usecase/user/account_servers.h"

namespace base::net {
class HttpClient;
}
namespace ulvi {
class CurrentOrganizationInterface;
class ObservableNotificationChannel;
class ObservableOrganization;
class ObservableRoomset;
}  // namespace ulvi

namespace ulvi::usecase {

// The domain of the addresses made up for notification users that have none (the user never reads them).
inline constexpr std::string_view kNotificationMailDomain = "notifications.ulvi.example.com";

using ChannelList = base::rx::ObservableList<std::shared_ptr<ObservableNotificationChannel>>;

struct NotificationChannelServices {
  AccountServersSource servers{};
  std::function<std::shared_ptr<CurrentOrganizationInterface>()> fleet{};
  // The channel store's list; null when no store is registered.
  std::function<ChannelList*()> channels{};
  // The signed-in user of the current organization; default: the user store's.
  std::function<std::optional<std::string>()> currentUserOid{};
  // Default: the token store's user JWT (never a kiosk JWT).
  std::function<std::optional<std::string>(const std::string& baseUrl)> userJwt{};
  std::function<std::int64_t()> nowMs{};
  // Default: 24 bytes of the secure random source, Base64url.
  std::function<std::string()> newPassword{};
  // Default: a plain client with the API time-outs.
  std::function<std::shared_ptr<base::net::HttpClient>()> http{};
  std::string notificationMailDomain{kNotificationMailDomain};
};

// `given` with every empty member filled.
NotificationChannelServices resolvedServices(NotificationChannelServices given);

// The current organization, read untracked; null when none (or no fleet store).
std::shared_ptr<ObservableOrganization> currentOrganizationOf(const NotificationChannelServices& services);

// The organization's roomsets in its order (empty when it lists none).
std::vector<std::shared_ptr<ObservableRoomset>> roomsetsOf(const ObservableOrganization& organization);

// The roomset's roomsetOid when non-empty, else its oid.
std::string roomsetIdOf(const ObservableRoomset& roomset);

// An answer's text as JSON: its parsed value, else the text itself as a JSON string; none when empty.
std::optional<base::json::Json> answerBodyJson(std::string_view text);

// The record of `channel` under `key`, when it is a JSON object (untracked).
std::optional<base::json::Json> channelRecordUnder(const ObservableNotificationChannel& channel,
                                                   const std::string& key);

// POST /roomset with only `oid` and `authorizedUserOIDList`, to the open API client or to the broker
// instance's core-server client; the answer's status. Throws when the chosen client is absent.
base::async::Task<int> postRoomsetAuthorizedUsers(const AccountServers& servers, ApiType server, std::string oid,
                                                  std::vector<std::string> users);

}  // namespace ulvi::usecase
