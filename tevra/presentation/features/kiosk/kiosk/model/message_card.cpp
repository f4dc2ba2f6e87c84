/*
 * Turns an organization message into the plain values of its card, filling in fallbacks for
 * missing texts. messageCard looks up the concerned room through roomWithOid and leaves the room
 * fields unset when the list does not hold it.
 */
#include "tevra/presentation/features/kiosk/kiosk/model/message_card.h"

#include <algorithm>
#include <cctype>

#include "base/net/headers.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::kiosk {

namespace {

// Ignores case, so "Room" matches too; a missing type does not.
bool isRoomScope(const std::optional<std::string>& type) { return type && base::net::equalsIgnoreCase(*type, "room"); }

}  // namespace

std::shared_ptr<ulvi::ObservableRoom> roomWithOid(const RoomList& rooms, const std::string& oid) {
  for (const auto& room : rooms)
    if (room && room->oid() == oid) return room;
  return nullptr;
}

MessageCard messageCard(const ulvi::ObservableMessage& message, const RoomList& rooms) {
  MessageCard card;
  card.messageId = message.messageId();
  // The server's texts are cut before they reach the card's labels (a card shows a few lines of them).
  const auto& title = message.title();
  card.title = ulvi::labelText(title && !title->empty() ? *title : message.messageCode());
  const auto& content = message.content();
  card.text = content && !content->empty() ? ulvi::labelText(*content) : std::string(kMessageCardNoContent);
  const auto& scopeId = message.scopeEntityId();
  if (isRoomScope(message.scopeEntityType()) && scopeId) {
    // Both room fields are set together; a room without a label gives an empty roomLabel, not an
    // unset one.
    if (auto room = roomWithOid(rooms, *scopeId)) {
      card.roomOid = *scopeId;
      card.roomLabel = ulvi::labelText(room->label().value_or(std::string()));
    }
  }
  const auto& counter = message.counterValue();
  // A counter of zero or below stays unset, just like a missing one.
  if (counter && *counter >= 1) card.counter = *counter;
  return card;
}

}  // namespace tevra::kiosk
