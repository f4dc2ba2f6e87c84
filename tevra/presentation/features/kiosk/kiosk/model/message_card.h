#pragma once

// One organization message as a card of the kiosk page's row of new events: its title and text with their
// fallbacks, the room it concerns when that room is among the shown ones, and its counter. Plain values.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ulvi {
class ObservableMessage;
class ObservableRoom;
}  // namespace ulvi

namespace tevra::kiosk {

inline constexpr const char* kMessageCardIcon = "assets/icons/v2/camera_icon.svg";
inline constexpr std::uint32_t kMessageCardAccent = 0xFF102444;
inline constexpr const char* kMessageCardActionKey = "message.action.view";
// The server's texts are shown as they stand; so is this fallback, which stands in for one of them.
inline constexpr const char* kMessageCardNoContent = "No description available";

struct MessageCard {
  std::string messageId;
  std::string title;
  std::string text;
  // Set when the message is scoped to a room among the shown ones.
  std::optional<std::string> roomOid{};
  std::optional<std::string> roomLabel{};
  // Set when the message counts at least one thing.
  std::optional<std::int64_t> counter{};
  friend bool operator==(const MessageCard&, const MessageCard&) = default;
};

using RoomList = std::vector<std::shared_ptr<ulvi::ObservableRoom>>;

// Reads the message's fields (tracked inside a derivation), and the rooms' oids and labels.
MessageCard messageCard(const ulvi::ObservableMessage& message, const RoomList& rooms);

// The room with that oid among `rooms`, or null.
std::shared_ptr<ulvi::ObservableRoom> roomWithOid(const RoomList& rooms, const std::string& oid);

}  // namespace tevra::kiosk
