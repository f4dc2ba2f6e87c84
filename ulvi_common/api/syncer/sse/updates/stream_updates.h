#pragma once

// The live changes of rooms, roomsets, organizations, users, notification channels and alerts that the
// core-server and kiosk event streams deliver. Each stream owns one StreamUpdates for its server (the source
// key: its base URL) and hands it every decoded message of those kinds; the handlers find the record
// concerned among those the stores already hold and change only this server's slot of it. Nothing here
// talks to a server.
//
// The handlers never throw: each runs inside a guard that logs an SSE error line and drops the rest of the
// message; what was already written stays. Loop thread only.
//
// The members are implemented in these files:
//   stream_updates.cpp          construction, the targets, the path rule, the patch-list walk
//   room_updates.cpp            room messages: finding the room, the field-by-field merge, replace patches
//   roomset_updates.cpp         roomset and organization messages
//   user_channel_updates.cpp    user and notification-channel messages
//   alert_updates.cpp           alert detection results (core stream only)

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_fwd.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/api/syncer/sse/updates/room_oid_index.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"

namespace ulvi {
class FleetStore;
class ObservableAlert;
class ObservableNotificationChannel;
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
class ObservableUlviUser;
}  // namespace ulvi
namespace ulvi::syncer {
class StreamChannelListInterface;
class StreamUserListInterface;
}  // namespace ulvi::syncer

namespace ulvi::sse {

// Which stream the handlers serve: they share one design and differ where the stream says.
enum class StreamSide { Core, Kiosk };

using AlertListPtr = std::shared_ptr<base::rx::ObservableList<std::shared_ptr<ObservableAlert>>>;

// Where the records live. Each is called at every message; empty members use the current service locator's
// FleetStore, AlertStore alerts, StreamUserListInterface and StreamChannelListInterface.
struct StreamUpdateTargets {
  std::function<std::shared_ptr<FleetStore>()> fleet{};
  std::function<AlertListPtr()> alerts{};
  std::function<std::shared_ptr<syncer::StreamUserListInterface>()> users{};
  std::function<std::shared_ptr<syncer::StreamChannelListInterface>()> channels{};
};

class StreamUpdates {
 public:
  StreamUpdates(StreamSide side, std::string sourceKey, StreamUpdateTargets targets = {});

  StreamSide side() const { return side_; }
  const std::string& sourceKey() const { return sourceKey_; }

  // ---- rooms ----
  void ProcessRooms(const base::json::Json& message);
  // The held record updated by an incoming full record, as a new record: every field the incoming record
  // leaves out keeps its held value; the sensor, its settings and the sensor hardware are always present.
  // Core: the first admission is merged with the held one when they are the same stay, and its alert with
  // the held alert when they are the same alert; kiosk: the incoming admissions as they are.
  // `organizationLabel` only names the organization in the stable-state log line.
  static ulvicore::Room MergeRoom(const ulvicore::Room* held, const ulvicore::Room& incoming, StreamSide side,
                                  const std::optional<std::string>& organizationLabel = std::nullopt);

  // ---- roomsets and organizations (organizations: core stream only) ----
  void ProcessRoomsets(const base::json::Json& message);
  void ProcessOrganizations(const base::json::Json& message);

  // ---- users, notification channels, alerts (alerts: core stream only) ----
  void ProcessUsers(const base::json::Json& message);
  void ProcessNotificationChannels(const base::json::Json& message);
  void ProcessAlert(const base::json::Json& message);

 private:
  std::shared_ptr<FleetStore> fleet() const;
  AlertListPtr alerts() const;
  std::shared_ptr<syncer::StreamUserListInterface> users() const;
  std::shared_ptr<syncer::StreamChannelListInterface> channels() const;

  // rooms
  void ProcessRoom(const base::json::Json& message);
  std::shared_ptr<ObservableRoom> findRoom(const base::json::Json& message,
                                           const std::shared_ptr<ObservableOrganization>& current) const;
  void _applyJsonPatch(ObservableRoom& room, const base::json::Json& message);
  void _applyReplacePatch(ObservableRoom& room, const std::string& path, const base::json::Json& value);
  void applyKioskReplace(ObservableRoom& room, const std::string& path, const base::json::Json& value);

  // roomsets and organizations
  void ProcessRoomset(const base::json::Json& message);
  std::shared_ptr<ObservableRoomset> findRoomset(const std::string& oid, const std::string& organizationLabel,
                                                 const std::shared_ptr<ObservableOrganization>& current,
                                                 const std::shared_ptr<ObservableOrganization>& named) const;
  void _applyJsonPatchRoomset(ObservableRoomset& roomset, const base::json::Json& message);
  void _applyReplacePatchRoomset(ObservableRoomset& roomset, const std::string& path, const base::json::Json& value);
  void ProcessOrganization(const base::json::Json& message);
  void _applyOrganizationPatch(ObservableOrganization& organization, const std::string& path,
                               const base::json::Json& value);

  // users
  void ProcessUser(const base::json::Json& record);
  void ProcessUserPatch(const std::string& oid, const base::json::Json& patches);
  void ProcessUserDelete(const std::string& oid);
  void _applyPatchToUser(ObservableUlviUser& user, const std::string& path, const base::json::Json& value);
  void _removeUserFromStore(const std::string& oid);
  bool _isUserAccessibleToCurrentOrganization(const std::string& organizationLabel) const;
  std::shared_ptr<ObservableUlviUser> _findUserByOidForSource(const std::string& oid) const;

  // notification channels
  void ProcessNotificationChannel(const base::json::Json& record);
  void ProcessNotificationChannelPatch(const std::string& oid, const base::json::Json& patches);
  void ProcessNotificationChannelDelete(const std::string& oid);
  void _applyPatchToNotification(ObservableNotificationChannel& channel, const std::string& path,
                                 const base::json::Json& value);
  void _removeNotificationFromStore(const std::string& oid);

  // The patch list of `message` ("data") element by element: each readable "replace" goes to `replace`.
  // `missingData` is logged when there is no list; an element that cannot be read ends the walk with the
  // error line `unreadable`. A "data" that is present but not a list throws.
  void walkPatchList(const base::json::Json& message, std::string_view missingData, std::string_view unreadable,
                     const std::function<void(const std::string&, const base::json::Json&)>& replace);

  StreamSide side_;
  std::string sourceKey_;
  StreamUpdateTargets targets_;
  mutable RoomOidIndex roomIndex_{sourceKey_};  // the core side's rooms by their record's oid
};

// ---- the path rule of every replace, shared by the handlers ----

// The segments of a patch path: cut at "/" with empty segments dropped; each segment is a plain member name.
std::vector<std::string> pathSegments(std::string_view path);
// Writes `value` into `object` at `path`: every member on the way that is not an object becomes an empty
// object (a list crossed on the way is replaced), the last segment is set or added. False, and nothing
// written, when the path has no segment. `object` must be a JSON object.
bool patchJsonAtPath(base::json::Json& object, std::string_view path, const base::json::Json& value);
// A patch value as a log line shows it: a text as itself, anything else as compact JSON, and "***" when a
// segment of the path names a secret (password, token, secret, key, credential, PIN).
std::string patchValueText(std::string_view path, const base::json::Json& value);
// Rewrites, in place, the time ranges of the sensor settings of each room of a roomset record's "roomList" to
// objects of exactly the four hour and minute members (0 when missing). Throws when "roomList" or a ranges
// member is not a list.
void fixRoomSensorSettingsTimeRanges(base::json::Json& roomset);

namespace updates_detail {
// The text member `key` of a message object; absent when missing, not a text or not an object.
std::optional<std::string> textMember(const base::json::Json& object, const char* key);
}  // namespace updates_detail

}  // namespace ulvi::sse
