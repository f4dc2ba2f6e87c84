// User and notification-channel messages. The core stream only updates what short polling already put into
// the stores; the kiosk stream also creates users and channels.
#include <stdexcept>
#include <string>
#include <variant>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/interfaces/stream_update_targets.h"
#include "ulvi_common/api/syncer/sse/updates/stream_updates.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;
using updates_detail::textMember;

namespace {

bool isTrue(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::string orNull(const std::optional<std::string>& text) { return text.value_or("null"); }

// The record under a key as a JSON object, whichever kind the server's record was decoded to.
Json objectOf(const UserSource& record) {
  return std::visit(
      [](const auto& r) -> Json {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, Json>) {
          return r.is_object() ? r : Json::object();
        } else {
          return r.toJson();
        }
      },
      record);
}

template <class List, class Id>
auto firstBy(const List& list, const std::string& oid, Id id) -> std::decay_t<decltype(*list.begin())> {
  for (const auto& item : list)
    if (item && id(*item) == oid) return item;
  return nullptr;
}

// Users: by computed oid, else by computed id.
std::shared_ptr<ObservableUlviUser> userByIdentifier(
    const base::rx::ObservableList<std::shared_ptr<ObservableUlviUser>>& users, const std::string& oid) {
  if (auto user = firstBy(users, oid, [](const ObservableUlviUser& u) { return u.computedOid(); })) return user;
  return firstBy(users, oid, [](const ObservableUlviUser& u) { return u.computedId(); });
}

// Channels: by computed id, else by computed oid.
std::shared_ptr<ObservableNotificationChannel> channelByIdentifier(
    const base::rx::ObservableList<std::shared_ptr<ObservableNotificationChannel>>& channels, const std::string& oid) {
  if (auto channel = firstBy(channels, oid, [](const ObservableNotificationChannel& c) { return c.computedId(); }))
    return channel;
  return firstBy(channels, oid, [](const ObservableNotificationChannel& c) { return c.computedOid(); });
}

constexpr const char* kChannelMergeKeys[] = {"oid",           "id",           "version",       "organizationLabel",
                                             "createdAt",     "lastActionAt", "enabled",       "schedule",
                                             "roomsetIdList", "rooms",        "onlyOnRoomList"};

}  // namespace

// ---- users ----

void StreamUpdates::ProcessUsers(const Json& message) {
  const bool core = side_ == StreamSide::Core;
  logger().sse(core ? "[SSE-DEBUG] ProcessUsers called" : "SSE - ULVICORE - ProcessUsers");
  try {
    if (!message.is_object()) {
      logger().sse(core ? "[SSE-DEBUG] ProcessUsers - invalid message format"
                        : "SSE - ULVICORE - ProcessUsers - invalid message format");
      return;
    }
    const auto operation = textMember(message, "operation");
    const auto oid = textMember(message, "oid");
    const auto data = message.value("data", Json());
    if (core) logger().sse("[SSE-DEBUG] ProcessUsers - operation: " + orNull(operation) + ", oid: " + orNull(oid));
    if (!oid) {
      logger().sse("SSE - ULVICORE - ProcessUsers - missing oid in message");
      return;
    }
    if (operation == "full" && data.is_object()) {
      ProcessUser(data);
    } else if (operation == "patch" && data.is_array()) {
      ProcessUserPatch(*oid, data);
    } else if (operation == "delete") {
      ProcessUserDelete(*oid);
    } else {
      logger().sse("SSE - ULVICORE - ProcessUsers - unknown operation: " + orNull(operation) + " or invalid data type");
    }
  } catch (...) {
    logger().sseError("SSE - ULVICORE - ProcessUsers error", std::current_exception());
  }
}

bool StreamUpdates::_isUserAccessibleToCurrentOrganization(const std::string& organizationLabel) const {
  const auto current = fleet()->currentOrganization();
  return current && current->organizationLabel() == organizationLabel;
}

std::shared_ptr<ObservableUlviUser> StreamUpdates::_findUserByOidForSource(const std::string& oid) const {
  for (const auto& user : users()->users()) {
    if (!user) continue;
    const auto* record = user->SourceDTO_Users().get(sourceKey_);
    if (!record) continue;
    std::optional<std::string> recordOid;
    if (const auto* object = std::get_if<Json>(record); object && object->is_object()) {
      recordOid = textMember(*object, "oid");
    } else if (const auto* core = std::get_if<ulvicore::User>(record)) {
      recordOid = core->oid;
    }
    if (recordOid == oid) return user;
  }
  return nullptr;
}

void StreamUpdates::ProcessUser(const Json& record) {
  if (!record.is_object()) {
    logger().sse("SSE - ULVICORE - ProcessUser - invalid data format");
    return;
  }
  const Json copy = record;
  const auto oid = textMember(copy, "oid");
  if (!oid) {
    logger().sse("SSE - ULVICORE - ProcessUser - missing oid");
    return;
  }
  const auto organizationLabel = textMember(copy, "organizationLabel");
  if (!organizationLabel) {
    logger().sse("SSE - ULVICORE - ProcessUser - missing organizationLabel");
    return;
  }
  if (isTrue(copy, "deleted")) {
    logger().sse("SSE - ULVICORE - ProcessUser - user is deleted, removing from store");
    _removeUserFromStore(*oid);
    return;
  }
  if (isTrue(copy, "isNotificationUser")) {
    logger().sse("SSE - ULVICORE - ProcessUser - skipping notification user with oid: " + *oid);
    return;
  }
  if (const auto role = copy.find("role"); role != copy.end() && role->is_number() && *role == 7) {
    logger().sse("SSE - ULVICORE - ProcessUser - skipping sensor user with oid: " + *oid);
    return;
  }
  if (!_isUserAccessibleToCurrentOrganization(*organizationLabel)) {
    logger().sse("SSE - ULVICORE - ProcessUser - user " + *oid + " not accessible to current organization");
    return;
  }
  if (const auto current = fleet()->currentOrganization(); current && !current->orgIsMigrated()) {
    logger().sse("SSE - ULVICORE - ProcessUser - skipping user " + *oid +
                 " because organization is not migrated (should use OpenAPI)");
    return;
  }
  const auto store = users();
  std::shared_ptr<ObservableUlviUser> user;
  if (side_ == StreamSide::Core) {
    user = _findUserByOidForSource(*oid);
    if (!user) {
      logger().sse("[SSE-USER-UPDATE] ⚠️  User " + *oid +
                   " not in store yet, ignoring SSE event (will be synced via Short Polling)");
      return;
    }
  } else {
    user = userByIdentifier(store->users(), *oid);
    if (!user) {
      user = std::make_shared<ObservableUlviUser>();
      user->setOid(*oid);
      user->setId(*oid);
      store->users().push_back(user);
      logger().sse("SSE - ULVICORE - ProcessUser - created new user with oid: " + *oid);
    }
  }
  try {
    // A typed record stays typed: as free JSON it would lose its place as the user's best record to another
    // server's typed one (and the user would change server).
    UserSource value = copy;
    if (const auto* held = user->SourceDTO_Users().get(sourceKey_)) {
      if (std::holds_alternative<ulvicore::User>(*held))
        value = ulvicore::User::fromJson(copy);
      else if (std::holds_alternative<openapi::User>(*held))
        value = openapi::User::fromJson(copy);
    }
    user->updateSourceDTOUser(sourceKey_, std::move(value));
    const auto version = user->version().value_or(0) + 1;
    user->setVersion(version);
    logger().sse("SSE - ULVICORE - ProcessUser - updated user with oid: " + *oid +
                 ", version: " + std::to_string(version));
  } catch (...) {
    logger().sseError("SSE - ULVICORE - ProcessUser - error processing data", std::current_exception());
  }
}

void StreamUpdates::ProcessUserPatch(const std::string& oid, const Json& patches) {
  const bool core = side_ == StreamSide::Core;
  logger().sse("SSE - ULVICORE - ProcessUserPatch - applying patches for user: " + oid);
  std::shared_ptr<ObservableUlviUser> user;
  if (core) {
    user = _findUserByOidForSource(oid);
    if (!user) {
      logger().sse("[SSE-USER-UPDATE] ⚠️  User " + oid +
                   " not in store yet, ignoring patch (will be synced via Short Polling)");
      return;
    }
  } else {
    const auto store = users();
    user = firstBy(store->users(), oid, [](const ObservableUlviUser& u) { return u.oid(); });
    if (!user) user = firstBy(store->users(), oid, [](const ObservableUlviUser& u) { return u.id(); });
    if (!user) {
      logger().sse("SSE - ULVICORE - ProcessUserPatch - user not found in store: " + oid);
      return;
    }
  }
  try {
    for (const auto& element : patches) {
      if (!element.is_object()) continue;
      const auto path = textMember(element, "path");
      const auto op = textMember(element, "op");
      const auto value = element.value("value", Json());
      if (core) {
        logger().sse("[SSE-USER-UPDATE] 📝 Patch received for user " + oid + ": path=" + orNull(path) +
                     ", op=" + orNull(op) + ", value=" + patchValueText(path.value_or(""), value));
      }
      if (!path || op != "replace") continue;
      if (core && *path == "/role") {
        logger().sse("[SSE-USER-UPDATE] 👤 User " + oid + " role change: " + std::to_string(user->role()) + " → " +
                     patchValueText(*path, value));
      }
      if (core && *path == "/version") {
        logger().sse("[SSE-USER-UPDATE] ⚠️  Version-only patch for user " + oid +
                     " - role change might not be in SSE patch!");
        logger().sse("[SSE-USER-UPDATE] 💡 Consider fetching full user data or checking if API sends role in patch");
      }
      _applyPatchToUser(*user, *path, value);
      if (core && *path == "/role") {
        const auto role = user->role();
        if (value.is_number() && value == role) {
          logger().sse("[SSE-USER-UPDATE] ✅ Role successfully updated to " + std::to_string(role) + " for user " + oid);
        } else {
          logger().sse("[SSE-USER-UPDATE] ⚠️  Role mismatch for user " + oid + ": expected " +
                       patchValueText(*path, value) + ", got " + std::to_string(role));
        }
      }
    }
    const auto version = user->version().value_or(0) + 1;
    user->setVersion(version);
    logger().sse("SSE - ULVICORE - ProcessUserPatch - updated user with oid: " + oid +
                 ", version: " + std::to_string(version));
  } catch (...) {
    logger().sseError("SSE - ULVICORE - ProcessUserPatch - error applying patches", std::current_exception());
  }
}

void StreamUpdates::_applyPatchToUser(ObservableUlviUser& user, const std::string& path, const Json& value) {
  if (pathSegments(path).empty()) return;
  const auto key = user.apiInstanceUrl().value_or("ulvicore");
  const auto* held = user.SourceDTO_Users().get(key);
  // A decoded record is patched through its JSON and kept as that JSON, as polling keeps core users.
  Json copy = held ? objectOf(*held) : Json::object();
  patchJsonAtPath(copy, path, value);
  user.updateSourceDTOUser(key, std::move(copy));
  if (path == "/version") {
    user.setVersion(value.is_number_integer() ? std::optional<std::int64_t>(value.get<std::int64_t>()) : std::nullopt);
  }
}

void StreamUpdates::ProcessUserDelete(const std::string& oid) {
  logger().sse("SSE - ULVICORE - ProcessUserDelete - removing user: " + oid);
  _removeUserFromStore(oid);
}

void StreamUpdates::_removeUserFromStore(const std::string& oid) {
  auto& list = users()->users();
  if (const auto user = userByIdentifier(list, oid); user && list.remove(user)) {
    logger().sse("SSE - ULVICORE - ProcessUser - removed user with oid: " + oid + " from store");
  }
}

// ---- notification channels ----

void StreamUpdates::ProcessNotificationChannels(const Json& message) {
  logger().sse("SSE - ULVICORE - ProcessNotificationChannels");
  try {
    if (!message.is_object()) {
      logger().sse("SSE - ULVICORE - ProcessNotificationChannels - invalid message format");
      return;
    }
    const auto operation = textMember(message, "operation");
    const auto oid = textMember(message, "oid");
    const auto data = message.value("data", Json());
    if (!oid) {
      logger().sse("SSE - ULVICORE - ProcessNotificationChannels - missing oid in message");
      return;
    }
    if (operation == "full" && data.is_object()) {
      ProcessNotificationChannel(data);
    } else if (operation == "patch" && data.is_array()) {
      ProcessNotificationChannelPatch(*oid, data);
    } else if (operation == "delete") {
      ProcessNotificationChannelDelete(*oid);
    } else {
      logger().sse("SSE - ULVICORE - ProcessNotificationChannels - unknown operation: " + orNull(operation) +
                   " or invalid data type");
    }
  } catch (...) {
    logger().sseError("SSE - ULVICORE - ProcessNotificationChannels error", std::current_exception());
  }
}

void StreamUpdates::ProcessNotificationChannel(const Json& record) {
  if (!record.is_object()) {
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - invalid data format");
    return;
  }
  const Json copy = record;
  const auto oid = textMember(copy, "oid");
  if (!oid) {
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - missing oid");
    return;
  }
  if (!textMember(copy, "organizationLabel")) {
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - missing organizationLabel");
    return;
  }
  const auto store = channels();
  auto channel = channelByIdentifier(store->observableNotificationChannels(), *oid);
  if (side_ == StreamSide::Core) {
    if (!channel) {
      logger().sse("SSE - ULVICORE - ProcessNotificationChannel - notification " + *oid +
                   " not found in store, ignoring (might be in creation)");
      return;
    }
    const auto* held = channel->SourceDTO_NotificationChannels().get(sourceKey_);
    if (!held) {
      channel->updateSourceDTONotificationChannel(sourceKey_, copy);
      logger().sse("SSE - ULVICORE - ProcessNotificationChannel - updated notification with oid: " + *oid);
      return;
    }
    // The stream's record carries the scope and schedule; the held one keeps the label, the type and the
    // settings the stream leaves out.
    Json merged = *held;
    for (const char* key : kChannelMergeKeys) {
      const auto it = copy.find(key);
      if (it != copy.end() && !it->is_null()) merged[key] = *it;
    }
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - merged notification with oid: " + *oid +
                 " (preserving UlviCore format)");
    channel->updateSourceDTONotificationChannel(sourceKey_, merged);
    return;
  }
  if (channel) {
    channel->updateSourceDTONotificationChannel(sourceKey_, copy);
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - updated notification with oid: " + *oid);
    return;
  }
  channel = std::make_shared<ObservableNotificationChannel>();
  channel->updateSourceDTONotificationChannel(sourceKey_, copy);
  if (const auto id = channel->id(); id && !id->empty()) {
    store->observableNotificationChannels().push_back(channel);
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - created new notification with oid: " + *oid);
  } else {
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - skipped adding notification without valid ID");
  }
}

void StreamUpdates::ProcessNotificationChannelPatch(const std::string& oid, const Json& patches) {
  logger().sse("SSE - ULVICORE - ProcessNotificationChannelPatch - applying patches for notification: " + oid);
  const auto channel = channelByIdentifier(channels()->observableNotificationChannels(), oid);
  if (!channel) {
    logger().sse("SSE - ULVICORE - ProcessNotificationChannelPatch - notification not found in store: " + oid);
    return;
  }
  try {
    for (const auto& element : patches) {
      if (!element.is_object()) continue;
      const auto path = textMember(element, "path");
      if (!path || textMember(element, "op") != "replace") continue;
      _applyPatchToNotification(*channel, *path, element.value("value", Json()));
    }
    logger().sse("SSE - ULVICORE - ProcessNotificationChannelPatch - updated notification with oid: " + oid);
  } catch (...) {
    logger().sseError("SSE - ULVICORE - ProcessNotificationChannelPatch - error applying patches",
                      std::current_exception());
  }
}

void StreamUpdates::_applyPatchToNotification(ObservableNotificationChannel& channel, const std::string& path,
                                              const Json& value) {
  if (pathSegments(path).empty()) return;
  const auto key = channel.apiInstanceUrl().value_or("ulvicore");
  const auto* held = channel.SourceDTO_NotificationChannels().get(key);
  Json copy = held && held->is_object() ? *held : Json::object();
  patchJsonAtPath(copy, path, value);
  channel.updateSourceDTONotificationChannel(key, copy);
}

void StreamUpdates::ProcessNotificationChannelDelete(const std::string& oid) {
  logger().sse("SSE - ULVICORE - ProcessNotificationChannelDelete - removing notification: " + oid);
  _removeNotificationFromStore(oid);
}

void StreamUpdates::_removeNotificationFromStore(const std::string& oid) {
  auto& list = channels()->observableNotificationChannels();
  if (const auto channel = channelByIdentifier(list, oid); channel && list.remove(channel)) {
    logger().sse("SSE - ULVICORE - ProcessNotificationChannel - removed notification with oid: " + oid + " from store");
  }
}

}  // namespace ulvi::sse
