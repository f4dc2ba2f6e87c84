#pragma once

// What the troubleshooting screen lists: the current organization's sensors that need an action, sorted into
// seven buckets (re-orient, diagnose, open ticket, orientation pending, calibration pending, offline, stock
// sensors to install), and the one action each bucket's lines offer. Pure rules over the live records, and
// `SensorNotificationsStore`, the section's state (the open tickets by serial, loaded once) and the screen's
// stock loads.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/stock_models.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"

namespace ulvi {
class ObservableAlert;
class ObservableOrganization;
class ObservableRoom;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::admin::sotra::troubleshooting {

using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;
using OpenTicketRef = presentation::features::ticketing::OpenTicketRef;
using OpenTicketsBySerial = std::map<std::string, OpenTicketRef>;

// In the order the screen shows the buckets.
enum class NotificationKind {
  reorientationRequired,
  diagnosisRequired,
  withOpenTicket,
  orientationPending,
  calibrationPending,
  realOffline,
  newInstallation,
};
inline constexpr int kNotificationKindCount = 7;

std::string_view notificationKindName(NotificationKind kind);
// "_NotificationKind." followed by the name.
std::string toString(NotificationKind kind);
std::string_view titleKey(NotificationKind kind);
std::string_view actionKey(NotificationKind kind);

// One bucket. Only `newInstallation` holds stock sensors (and no rooms); only `withOpenTicket` fills
// `ticketRefs`, keyed by the room's roomOid, else its oid.
struct SensorNotification {
  NotificationKind kind = NotificationKind::reorientationRequired;
  std::vector<RoomPtr> rooms{};
  std::vector<StockSensorDto> stockSensors{};
  OpenTicketsBySerial ticketRefs{};
  std::size_t count() const { return rooms.size() + stockSensors.size(); }
  friend bool operator==(const SensorNotification&, const SensorNotification&) = default;
};

// The seven buckets of the organization labelled `organizationLabel` with its `rooms` (those of its current
// server instance), always all of them in kind order. Tracked reads of the rooms' and alerts' fields.
std::vector<SensorNotification> gatherNotifications(const std::string& organizationLabel,
                                                    const std::vector<RoomPtr>& rooms,
                                                    const std::vector<std::shared_ptr<ulvi::ObservableAlert>>& alerts,
                                                    const std::vector<StockRoomsetDto>& stockUnits,
                                                    const OpenTicketsBySerial& openTickets);

// The header's unit: "sotra.overview.sensors.label" above one, else "sotra.overview.sensors.label.one".
std::string_view countLabelKey(std::size_t count);

struct LineText {
  std::string title;
  std::optional<std::string> subtitle;
  friend bool operator==(const LineText&, const LineText&) = default;
};
// A room's line: its label, else its serial, else "—"; the serial below when it differs from the label.
LineText roomLineText(const ulvi::ObservableRoom& room);
// A stock sensor's line: label, serial, host name, else "—"; the serial below when it differs from the label.
LineText stockLineText(const StockSensorDto& sensor);

// What a line's button does.
enum class LineActionKind { none, orientationAssistant, sensorEditPanel, navigate };
struct LineAction {
  LineActionKind kind = LineActionKind::none;
  RoomPtr room{};       // orientationAssistant, sensorEditPanel
  std::string route{};  // navigate
  friend bool operator==(const LineAction&, const LineAction&) = default;
};
// `room` is null for a stock sensor's line. A line with nothing to open does nothing.
LineAction lineAction(const SensorNotification& bucket, const RoomPtr& room);

class SensorNotificationsStore : public std::enable_shared_from_this<SensorNotificationsStore> {
 public:
  struct Services {
    // Tracked reads.
    std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization;
    std::function<std::vector<std::shared_ptr<ulvi::ObservableAlert>>()> alerts;
    std::function<std::vector<StockRoomsetDto>(const std::string&)> stockEntriesFor;
    // Serial to open ticket, empty on any failure (a fresh TicketsStore's answer).
    std::function<base::async::Task<OpenTicketsBySerial>()> loadOpenTickets;
    // The stock store's load of one organization.
    std::function<base::async::Task<void>(std::string)> fetchStockForOrg;

    // The fleet, alert and stock stores of the locator, a new TicketsStore per ticket load.
    static Services fromLocator(ulvi::di::ServiceLocator& locator);
  };

  static std::shared_ptr<SensorNotificationsStore> create(Services services);
  SensorNotificationsStore(const SensorNotificationsStore&) = delete;
  SensorNotificationsStore& operator=(const SensorNotificationsStore&) = delete;
  ~SensorNotificationsStore();

  // The stock of the current organization now and whenever its label changes to a value, and the open
  // tickets once. Until `dispose`, after which late answers are dropped.
  void start();
  void dispose();

  // Tracked: the buckets of the current organization (none without one). Cached while observed, and an equal
  // result notifies nobody, so the section is not rebuilt for changes that move no sensor.
  std::vector<SensorNotification> notifications() const { return notifications_.get(); }
  bool hasOrganization() const;
  // Tracked: the open tickets, absent until loaded.
  const std::optional<OpenTicketsBySerial>& openTicketsBySerial() const { return openTickets_.get(); }

 private:
  explicit SensorNotificationsStore(Services services);
  std::vector<SensorNotification> gather() const;
  void loadForCurrentOrg();
  base::async::Task<void> loadOpenTickets();

  Services services_;
  bool disposed_ = false;
  base::rx::Observable<std::optional<OpenTicketsBySerial>> openTickets_{
      std::nullopt, "_SensorNotificationsSection._openTicketsBySerial"};
  base::rx::Computed<std::vector<SensorNotification>> notifications_;
  base::rx::Disposer orgReaction_;
};

}  // namespace tevra::admin::sotra::troubleshooting
