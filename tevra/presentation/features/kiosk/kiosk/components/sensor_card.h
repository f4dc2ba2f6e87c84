#pragma once

// One room's tile of the kiosk grid. It redraws itself, and only itself, when what it shows of its room
// changes. Taking an alert in charge and snoozing a call burst go through the alert use cases.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "tevra/presentation/features/kiosk/kiosk/model/sensor_card_model.h"
#include "ulvi_common/domain/usecase/alert/models/take_in_charge_alert_use_case_params.h"
#include "ulvi_common/services/request_failure.h"

namespace Gtk {
class Widget;
}
struct _AtkObject;

namespace tevra::kiosk {

using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

// The requests of the card; by default the use cases of the service locator.
struct SensorCardActions {
  using Call = std::function<base::async::Task<bool>(ulvi::usecase::TakeInChargeAlertUseCaseParams)>;
  // Shows nothing itself: the card says once what failed and why.
  using Attempt = std::function<base::async::Task<ulvi::ChangeOutcome>(ulvi::usecase::TakeInChargeAlertUseCaseParams)>;
  Attempt takeInCharge{};
  // Where a failed action's one message goes (a place of the page's own that covers no control); none: the
  // host's snack bar. An empty text takes it away (the action was done since).
  std::function<void(const std::string& text)> sayFailure{};
  Call snooze{};
  Call unsnooze{};
  static SensorCardActions fromLocator();
};

struct SensorCardOptions {
  std::function<void(const RoomPtr&)> onTap{};
  // Given when the page offers the follow-up at all; the card still shows the eye only where it is offered.
  std::function<void(const RoomPtr&)> onFollowUp{};
  // The page's facts for this room, read inside the card's reaction (the card follows them).
  std::function<SensorCardContext(const ulvi::ObservableRoom&)> context{};
  SensorCardActions actions{};
  bool small = false;
  // Wall-clock time in microseconds since the epoch (the burst countdown); the system clock when none.
  std::function<std::int64_t()> nowMicros{};
  // Whether the content is built at once; a card that is not live is an empty tile named after its room.
  bool live = true;
};

std::unique_ptr<Gtk::Widget> makeSensorCard(RoomPtr room, SensorCardOptions options);
// A card over options shared with other cards (the grid's); `live` stands for the options' own. It reads its
// room's label once: its owner tells it of a change (setSensorCardLabel).
std::unique_ptr<Gtk::Widget> makeSensorCard(RoomPtr room, std::shared_ptr<const SensorCardOptions> options, bool live);
void setSensorCardLabel(Gtk::Widget& card, const std::optional<std::string>& label);
// The object a screen reader reads for the card when it is not the card's own (the grid's object for the
// card's room, which outlives the card): the card keeps its name and description current. Null: none.
void setSensorCardSpeaker(Gtk::Widget& card, _AtkObject* speaker);

// How many times the card's content was drawn (a test of what a change redraws).
int sensorCardBuilds(Gtk::Widget& card);

// Builds the card's content (live) or releases it, keeping the tile, its size and its name.
void setSensorCardLive(Gtk::Widget& card, bool live);
bool sensorCardLive(Gtk::Widget& card);
// Stops all that keeps the card current (its drawing, its label, its taps and tooltip), leaving its widgets: for
// a card let go after its page, which must not follow its room any more.
void stopSensorCard(Gtk::Widget& card);
// What draws a live card and takes its taps (its CSS classes are there); none while the card is not live.
Gtk::Widget* sensorCardSurface(Gtk::Widget& card);

}  // namespace tevra::kiosk
