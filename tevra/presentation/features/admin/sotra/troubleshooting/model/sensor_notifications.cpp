/*
 * Sorts rooms, stock sensors, alerts and open tickets into seven notification buckets, and works
 * out the text and the button action of a line. The gathering function keeps no state; the store
 * feeds it through a computed value that reads the current organization, its alerts, its stock and
 * the loaded tickets. Starting the store requests stock and tickets, and a later change of
 * organization label requests stock again. Buckets are found by enum value, so the enum, the text
 * table and the gathered vector share one order.
 */
#include "tevra/presentation/features/admin/sotra/troubleshooting/model/sensor_notifications.h"

#include <exception>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/sotra/sensors/stock_roomsets_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::troubleshooting {

namespace {

constexpr std::string_view kNoValue = "—";

// `name` goes into widget names and toString; `title` and `action` are translation keys, not text
// to show as it is.
struct KindTexts {
  std::string_view name;
  std::string_view title;
  std::string_view action;
};

// Indexed by the enum value, so a new kind needs its row at the same position and a higher
// kNotificationKindCount. A value outside the enum would read past the table.
const KindTexts& textsOf(NotificationKind kind) {
  static const KindTexts table[kNotificationKindCount] = {
      {"reorientationRequired", "sotra.overview.notifications.reorient",
       "sotra.overview.notifications.action.reorient"},
      {"diagnosisRequired", "sotra.overview.notifications.diagnose", "sotra.overview.notifications.action.diagnose"},
      {"withOpenTicket", "sotra.overview.notifications.with_open_ticket",
       "sotra.overview.notifications.action.view_ticket"},
      {"orientationPending", "sotra.overview.notifications.orient_pending",
       "sotra.overview.notifications.action.orient"},
      {"calibrationPending", "sotra.overview.notifications.calibrate_pending",
       "sotra.overview.notifications.action.calibrate"},
      {"realOffline", "sotra.overview.notifications.offline", "sotra.overview.notifications.action.view"},
      {"newInstallation", "sotra.overview.notifications.to_install", "sotra.overview.notifications.action.install"},
  };
  return table[static_cast<int>(kind)];
}

// Text of whitespace alone gives an empty string. For " AB1 " the first kept index is 1 and the
// last is 3, so substr(1, 3) returns "AB1".
std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

// Absent and empty are treated alike, which lets the callers fall through to their next choice.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// The rooms named by `ids`, in that order; identifiers without a room are dropped.
std::vector<RoomPtr> roomsOf(const std::vector<std::string>& ids,
                             const std::unordered_map<std::string, RoomPtr>& byOid) {
  std::vector<RoomPtr> out;
  for (const auto& id : ids)
    if (const auto it = byOid.find(id); it != byOid.end()) out.push_back(it->second);
  return out;
}

// A set that keeps the order of first insertion.
struct OrderedIds {
  std::vector<std::string> order;
  std::set<std::string> seen;
  void add(const std::string& id) {
    // insert reports true only for a new id, so adding r2, r1, r2 leaves the order r2, r1.
    if (seen.insert(id).second) order.push_back(id);
  }
};

}  // namespace

std::string_view notificationKindName(NotificationKind kind) { return textsOf(kind).name; }
std::string toString(NotificationKind kind) { return "_NotificationKind." + std::string(notificationKindName(kind)); }
std::string_view titleKey(NotificationKind kind) { return textsOf(kind).title; }
std::string_view actionKey(NotificationKind kind) { return textsOf(kind).action; }

std::vector<SensorNotification> gatherNotifications(const std::string& label, const std::vector<RoomPtr>& rooms,
                                                    const std::vector<std::shared_ptr<ulvi::ObservableAlert>>& alerts,
                                                    const std::vector<StockRoomsetDto>& stockUnits,
                                                    const OpenTicketsBySerial& openTickets) {
  // All seven entries exist before any is filled, so a bucket without sensors still appears with a
  // count of zero. The vector is not resized afterwards, which keeps the references handed out by
  // `bucket` valid.
  std::vector<SensorNotification> out(kNotificationKindCount);
  for (int i = 0; i < kNotificationKindCount; ++i) out[i].kind = static_cast<NotificationKind>(i);
  const auto bucket = [&out](NotificationKind kind) -> SensorNotification& { return out[static_cast<int>(kind)]; };

  // Rooms without a roomOid are left out and cannot be reached from an alert. If two rooms share
  // one, emplace keeps the first.
  std::unordered_map<std::string, RoomPtr> byRoomOid;
  for (const auto& room : rooms)
    if (room)
      if (const auto oid = room->roomOid()) byRoomOid.emplace(*oid, room);

  // Every alert the store holds counts, whatever its status or age.
  OrderedIds reorient, diagnose;
  for (const auto& alert : alerts) {
    // The label decides which alerts belong to this organization; null entries are skipped as
    // well.
    if (!alert || alert->organizationLabel() != label) continue;
    const auto& room = alert->room();
    if (!hasText(room)) continue;
    // The core server's alerts name their room by label in `room` and by identifier in `roomOid`: the
    // identifier is what the rooms are indexed by.
    const std::string& id = hasText(alert->roomOid()) ? *alert->roomOid() : *room;
    const auto type = alert->type();
    // Alert types outside these two groups put a room in neither bucket. A room with both a fall
    // and a bedExit alert is listed in both, once in each however many alerts it has.
    if (type == ulvi::AlertType::orientationChange || type == ulvi::AlertType::bedExit ||
        type == ulvi::AlertType::noBedReturn)
      reorient.add(id);
    else if (type == ulvi::AlertType::fall || type == ulvi::AlertType::longTermMissing)
      diagnose.add(id);
  }
  // Lines follow the order in which the alerts first named each room, not the order of `rooms`.
  bucket(NotificationKind::reorientationRequired).rooms = roomsOf(reorient.order, byRoomOid);
  bucket(NotificationKind::diagnosisRequired).rooms = roomsOf(diagnose.order, byRoomOid);

  if (!openTickets.empty()) {
    auto& tickets = bucket(NotificationKind::withOpenTicket);
    for (const auto& room : rooms) {
      if (!room) continue;
      const auto serial = room->serial();
      if (!serial) continue;
      // The room's serial is trimmed but the map's keys are not, so the lookup relies on keys
      // without surrounding whitespace.
      const std::string wanted = trimmedText(*serial);
      // "wtf" is what a room without a record of its own reads, so it identifies no sensor and
      // must not match a ticket.
      if (wanted.empty() || wanted == "wtf") continue;
      const auto ticket = openTickets.find(wanted);
      if (ticket == openTickets.end()) continue;
      tickets.rooms.push_back(room);
      // lineAction derives its key in the same way, roomOid first and then oid; change both
      // together, or the ticket button disappears. A room with neither is still listed, but
      // without a ticket to open.
      auto key = room->roomOid();
      if (!key) key = room->oid();
      if (key) tickets.ticketRefs.emplace(*key, ticket->second);
    }
  }

  for (const auto& room : rooms) {
    if (!room || !room->lastInstalledDate()) continue;
    // Orientation is asked for before calibration, so a room is in at most one of these two
    // buckets: installed but not oriented is the first, installed and oriented but not calibrated
    // the second. Rooms without an installation date are in neither.
    if (!room->lastOrientedDate())
      bucket(NotificationKind::orientationPending).rooms.push_back(room);
    else if (!room->lastCalibratedDate())
      bucket(NotificationKind::calibrationPending).rooms.push_back(room);
  }

  // Wider than the sensors screen's offline filter (-1 only): any known code but 1.
  for (const auto& room : rooms)
    if (room)
      if (const auto online = room->isOnline(); online && *online != 1)
        bucket(NotificationKind::realOffline).rooms.push_back(room);

  auto& toInstall = bucket(NotificationKind::newInstallation);
  for (const auto& unit : stockUnits)
    if (isToInstallLabel(unit.label))
      toInstall.stockSensors.insert(toInstall.stockSensors.end(), unit.sensors.begin(), unit.sensors.end());
  return out;
}

// Zero takes the ".one" key too.
std::string_view countLabelKey(std::size_t count) {
  return count > 1 ? "sotra.overview.sensors.label" : "sotra.overview.sensors.label.one";
}

LineText roomLineText(const ulvi::ObservableRoom& room) {
  // A room without a record of its own reads "wtf" for both: that placeholder is no name to show.
  const auto shown = [](std::optional<std::string> text) {
    return text && *text == "wtf" ? std::nullopt : std::move(text);
  };
  // The placeholder becomes an absent value here, so the choices below need only hasText.
  const auto label = shown(room.label());
  const auto serial = shown(room.serial());
  LineText text;
  text.title = hasText(label) ? *label : hasText(serial) ? *serial : std::string(kNoValue);
  // A label "12" with serial "S9" shows both; when label and serial are equal the second line is
  // left out.
  if (hasText(serial) && serial != label) text.subtitle = *serial;
  return text;
}

LineText stockLineText(const StockSensorDto& sensor) {
  LineText text;
  // The host name serves only as a title, when both label and serial are missing.
  text.title = hasText(sensor.label)      ? *sensor.label
               : hasText(sensor.serial)   ? *sensor.serial
               : hasText(sensor.hostname) ? *sensor.hostname
                                          : std::string(kNoValue);
  if (hasText(sensor.serial) && sensor.serial != sensor.label) text.subtitle = *sensor.serial;
  return text;
}

// An empty LineAction has kind none, and the section then shows no button. The two navigations at
// the end need no room, so they also work for stock lines, where `room` is null.
LineAction lineAction(const SensorNotification& bucket, const RoomPtr& room) {
  switch (bucket.kind) {
    case NotificationKind::reorientationRequired:
    case NotificationKind::orientationPending:
      if (room) return {LineActionKind::orientationAssistant, room, {}};
      return {};
    case NotificationKind::diagnosisRequired:
    case NotificationKind::calibrationPending:
      if (room) return {LineActionKind::sensorEditPanel, room, {}};
      return {};
    case NotificationKind::withOpenTicket: {
      if (!room) return {};
      auto key = room->roomOid();
      if (!key) key = room->oid();
      if (!key) return {};
      const auto ref = bucket.ticketRefs.find(*key);
      if (ref == bucket.ticketRefs.end()) return {};
      // A ticket with id 42 leads to "/admin/ticketing/42".
      return {LineActionKind::navigate, nullptr, "/admin/ticketing/" + std::to_string(ref->second.id)};
    }
    case NotificationKind::realOffline:
      return {LineActionKind::navigate, nullptr, "/admin/sotra/sensors?filter=offline"};
    case NotificationKind::newInstallation:
      return {LineActionKind::navigate, nullptr, "/admin/sotra/sensors"};
  }
  return {};
}

// ---- the store ----

SensorNotificationsStore::Services SensorNotificationsStore::Services::fromLocator(ulvi::di::ServiceLocator& locator) {
  // The stores are looked up once, here; the closures keep using those same stores afterwards.
  Services s;
  auto fleet = locator.get<ulvi::FleetStore>();
  auto alertStore = locator.get<ulvi::AlertStore>();
  auto stock = locator.get<StockRoomsetsStore>();
  s.currentOrganization = [fleet] { return fleet->currentOrganization(); };
  s.alerts = [alertStore] { return alertStore->alerts().toVector(); };
  s.stockEntriesFor = [stock](const std::string& label) { return stock->stockEntriesFor(label); };
  // A fresh tickets store, not a shared one: this load changes nobody's list.
  s.loadOpenTickets = []() -> base::async::Task<OpenTicketsBySerial> {
    // This local lives in the coroutine's frame, so it stays in place until the awaited load has
    // finished.
    auto tickets = presentation::features::ticketing::TicketsStore::create();
    co_return co_await tickets->loadOpenTicketsBySerial();
  };
  s.fetchStockForOrg = [stock](std::string label) { return stock->fetchForOrg(std::move(label)); };
  return s;
}

std::shared_ptr<SensorNotificationsStore> SensorNotificationsStore::create(Services services) {
  // The constructor is private, so make_shared cannot be used. Shared ownership is required
  // because loadOpenTickets calls shared_from_this.
  return std::shared_ptr<SensorNotificationsStore>(new SensorNotificationsStore(std::move(services)));
}

// The computed captures `this` and is declared after services_ and openTickets_, so it is
// destroyed before the members it reads.
SensorNotificationsStore::SensorNotificationsStore(Services services)
    : services_(std::move(services)),
      notifications_([this] { return gather(); }, "_SensorNotificationsSection.notifications") {}

SensorNotificationsStore::~SensorNotificationsStore() { dispose(); }

void SensorNotificationsStore::start() {
  // A second start does nothing, and a disposed store cannot be started again.
  if (disposed_ || orgReaction_) return;
  loadForCurrentOrg();
  orgReaction_ = base::rx::reaction(
      [this]() -> std::optional<std::string> {
        const auto organization = services_.currentOrganization ? services_.currentOrganization() : nullptr;
        return organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
      },
      [this](const std::optional<std::string>& label) {
        // Losing the organization triggers no load; the next label does.
        if (label) loadForCurrentOrg();
      },
      {.name = "TroubleshootingScreen.currentOrgChanged"});
  loadOpenTickets().detach();
}

void SensorNotificationsStore::dispose() {
  // Set for good: loadOpenTickets checks it after its await, so a late answer is not stored. A
  // stock fetch already under way is not cancelled.
  disposed_ = true;
  orgReaction_.dispose();
}

bool SensorNotificationsStore::hasOrganization() const {
  return services_.currentOrganization && services_.currentOrganization() != nullptr;
}

std::vector<SensorNotification> SensorNotificationsStore::gather() const {
  const auto organization = services_.currentOrganization ? services_.currentOrganization() : nullptr;
  // Without an organization the result is an empty vector, not seven empty buckets.
  if (!organization) return {};
  const auto alerts = services_.alerts ? services_.alerts() : std::vector<std::shared_ptr<ulvi::ObservableAlert>>{};
  const auto stock = services_.stockEntriesFor ? services_.stockEntriesFor(organization->organizationLabel())
                                               : std::vector<StockRoomsetDto>{};
  // A static empty map lets the conditional below yield a reference without copying. Until the
  // tickets arrive, the ticket bucket is therefore empty.
  static const OpenTicketsBySerial none;
  const auto& tickets = openTickets_.get();
  return gatherNotifications(organization->organizationLabel(), organization->rooms(), alerts, stock,
                             tickets ? *tickets : none);
}

void SensorNotificationsStore::loadForCurrentOrg() {
  const auto organization = services_.currentOrganization ? services_.currentOrganization() : nullptr;
  if (!organization || !services_.fetchStockForOrg) return;
  // The lambda captures nothing and takes its values as parameters, because a coroutine copies
  // parameters into its frame, while captures would vanish with the temporary closure at the end
  // of this statement. It does not touch the store, so the fetch may outlast it.
  [](std::function<base::async::Task<void>(std::string)> fetch, std::string label) -> base::async::Task<void> {
    try {
      co_await fetch(std::move(label));
    } catch (const std::exception& e) {
      // The task is detached and has no caller to report to, so the failure ends in the log.
      ulvi::Logger::instance().userError(std::string("TroubleshootingScreen: stockRoomsets.fetchForOrg failed: ") +
                                         e.what());
    }
  }(services_.fetchStockForOrg, organization->organizationLabel())
                                                                                          .detach();
}

base::async::Task<void> SensorNotificationsStore::loadOpenTickets() {
  if (!services_.loadOpenTickets) co_return;
  // Keeps the store alive across the await, so that disposed_ and openTickets_ can still be read
  // and written afterwards.
  auto self = shared_from_this();
  OpenTicketsBySerial tickets;
  try {
    tickets = co_await services_.loadOpenTickets();
  } catch (const std::exception&) {
    tickets.clear();  // a failed load leaves the ticket bucket empty
  }
  if (disposed_) co_return;  // the section went while it loaded
  // After a failure this stores an empty map rather than leaving the value absent, so "loaded"
  // then also covers "failed".
  openTickets_.set(std::move(tickets));
}

}  // namespace tevra::admin::sotra::troubleshooting
