#pragma once

// The facts of the kiosk page that its cards and its row of new events read: who is logged in, whether an
// organization is current, how many messages concern a room, and what the set-up reminder needs. Each is
// read inside a reaction, so the part that shows it follows it. `fromLocator` reads the live stores.

#include <cstdint>
#include <functional>
#include <string>

#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"
#include "tevra/presentation/features/kiosk/kiosk/model/setup_reminder.h"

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

  // UserStore, FleetStore and, when registered, MessageStore and the session router of the current locator.
  static KioskPageFacts fromLocator();
};

// The cards' context over the facts; facts not given count as false or none.
std::function<SensorCardContext(const ulvi::ObservableRoom&)> cardContextOf(KioskPageFacts facts);

}  // namespace tevra::kiosk
