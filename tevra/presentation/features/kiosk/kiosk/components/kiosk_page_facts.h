#pragma once

// The facts of the kiosk page that its cards and its row of new events read: who is logged in, whether an
// organization is current, the organization messages and how many concern a room, and what the set-up
// reminder needs; and what the message cards do. Each fact is read inside a reaction, so the part that shows
// it follows it. `fromLocator` reads the live stores.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "tevra/presentation/features/kiosk/kiosk/model/message_card.h"
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"
#include "tevra/presentation/features/kiosk/kiosk/model/setup_reminder.h"

namespace ulvi {
class ObservableMessage;
}

namespace tevra::kiosk {

struct KioskPageFacts {
  // A user is logged in and the first one has the admin role: no follow-up on the cards.
  std::function<bool()> adminLoggedIn{};
  std::function<bool()> organizationSet{};
  // The active messages scoped to the room of this oid.
  std::function<std::int64_t(const std::string& roomOid)> roomMessageCount{};
  std::function<SetupReminderInputs()> setupReminder{};
  // Opens a route of the program (the set-up reminder's tap).
  std::function<void(const std::string& path)> navigate{};
  // The active organization messages, one card each, in this order; none: no message cards.
  std::function<std::vector<std::shared_ptr<ulvi::ObservableMessage>>()> messages{};
  // The rooms the page shows: a message names its room only when the room is among them.
  std::function<RoomList()> rooms{};
  // Records a tap on a message card (never fails).
  std::function<base::async::Task<void>(std::string messageId)> trackClick{};
  // Dismisses a message on the server; fails when the server refuses, and the message then stays.
  std::function<base::async::Task<void>(std::string messageId)> dismissMessage{};
  // Opens the room's details (a room message's tap, after the click is recorded).
  std::function<void(const std::shared_ptr<ulvi::ObservableRoom>&)> openRoom{};

  // UserStore, FleetStore and, when registered, MessageStore and the session router of the current locator.
  static KioskPageFacts fromLocator();
};

// The cards' context over the facts; facts not given count as false or none.
std::function<SensorCardContext(const ulvi::ObservableRoom&)> cardContextOf(KioskPageFacts facts);

}  // namespace tevra::kiosk
