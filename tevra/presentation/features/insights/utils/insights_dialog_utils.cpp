/*
 * Opens the insights area's sliding panels as coroutines that suspend while a panel is open. The
 * event video path runs from an alert the caller holds, or one found by identifier, through
 * showDialog into the dialog manager. The room path wraps the shared room details dialog in
 * changes to the fleet's current room and, where asked, the alert filter, and undoes them
 * afterwards. The two meet in fillRoomDetails, whose summary opens event videos from inside the
 * room panel. The void entry points detach their task, so they return before the panel closes.
 */
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"

#include <gtkmm/widget.h>

#include <chrono>
#include <ctime>
#include <utility>

#include "base/sys/clock.h"
#include "tevra/presentation/features/kiosk/room_details/alerts_configuration_widget.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_sensor_switch.h"
#include "tevra/presentation/features/kiosk/room_summary/summary_section.h"
#include "tevra/presentation/features/sleep/latest_night_summary.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::insights {

namespace {

using base::async::Task;

// Has to agree with the option key "insights.time.last_30_days" set in openRoomDetails: that text
// is fixed and does not follow this number.
constexpr int kRoomAlertsDays = 30;

// A function-local static is built on first use, so an opener can be installed at any point of the
// start-up. It begins empty, which openNotificationChannel takes as nothing to open.
NotificationChannelOpener& channelOpener() {
  static NotificationChannelOpener opener;
  return opener;
}

// Local midnight `days` days before today.
std::chrono::system_clock::time_point midnightDaysAgo(std::chrono::system_clock::time_point now, int days) {
  // Counts in calendar days of the process's time zone, not in blocks of 24 hours, so a clock
  // change in between does not shift the hour. mktime normalizes a day out of range: 10 March less
  // 30 is day -20 of March, which becomes 8 February in a year without a leap day.
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday -= days;
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  // Makes mktime work out whether summer time holds on the target date; today's flag, copied by
  // localtime_r, could move the result by an hour.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// The detection settings over the one room details store, and the summary whose events open their videos.
void fillRoomDetails(kiosk::details::RoomDetailsDialogOptions& options) {
  // The sensor switch and the detection settings share one store and are set only when it is
  // registered; otherwise the options keep what the form gave them. The summary is replaced in
  // either case.
  auto& locator = ulvi::di::ServiceLocator::current();
  if (auto store = locator.tryGet<kiosk::RoomDetailsStore>()) {
    options.services.sensorSwitch = std::make_shared<kiosk::details::SensorSwitchOf<kiosk::RoomDetailsStore>>(store);
    options.detectionSettings = [store](kiosk::details::RoomPtr r, ulvi::PopupStore& popup) {
      kiosk::AlertsConfigurationWidgetOptions o;
      o.store = store;
      return kiosk::makeAlertsConfigurationWidget(std::move(r), popup, std::move(o));
    };
  }
  options.summary = [](kiosk::details::RoomPtr room) -> std::unique_ptr<Gtk::Widget> {
    kiosk::summary::SummarySectionOptions o;
    // The host is looked up from the widget handed in, so the callback captures nothing and may
    // outlive this call.
    o.openVideo = [](Gtk::Widget& context, const kiosk::summary::AlertPtr& alert, const AlertItemModel& item) {
      InsightsDialogUtils::showSensorDetailsHalfScreen(context, item, alert);
    };
    o.latestNightSummary = [](const std::shared_ptr<ulvi::ObservableRoom>& r) {
      return sleep::makeLatestNightSummary(r);
    };
    return kiosk::summary::makeSummarySection(std::move(room), std::move(o));
  };
}

// The item, alert and options are taken by value because callers detach the task and their own
// objects may be gone before it ends. The host is only referenced and has to outlive the task.
Task<void> showDialog(ui::OverlayHost& host, AlertItemModel item, std::shared_ptr<ulvi::ObservableAlert> alert,
                      video::EventVideoDialogOptions options) {
  auto shown = ui::TevraDialogManager::showSlideDialog(
      host,
      [item = std::move(item), alert = std::move(alert),
       options = std::move(options)](ui::DialogHandle handle) mutable {
        // Copied rather than moved out, so the builder's own options stay intact. The caller's
        // onClose is read before it is replaced, and then runs after the handle has closed the
        // panel.
        auto o = options;
        auto onClose = o.onClose;
        o.onClose = [handle, onClose] {
          handle.close();
          if (onClose) onClose();
        };
        return video::makeEventVideoDialog(item, alert, std::move(o));
      },
      "SensorDetails");
  (void)co_await shown;
}

}  // namespace

void InsightsDialogUtils::showSensorDetailsHalfScreen(Gtk::Widget& context, const AlertItemModel& item,
                                                      std::shared_ptr<ulvi::ObservableAlert> alert,
                                                      video::EventVideoDialogOptions options) {
  auto* host = ui::OverlayHost::of(context);
  // Without a host or an alert nothing opens, and the caller is not told.
  if (!host || !alert) return;
  showDialog(*host, item, std::move(alert), std::move(options)).detach();
}

Task<void> InsightsDialogUtils::showVideoDialogFromId(Gtk::Widget& context, std::string id,
                                                      std::optional<std::string> organizationLabel,
                                                      std::optional<std::vector<video::VideoCandidate>> candidates,
                                                      video::VideoLookup lookup,
                                                      video::EventVideoDialogOptions options) {
  // The calling screen may go while the servers are asked: its host is looked up again at the end.
  auto* host = ui::OverlayHost::of(context);
  // The host found here serves both endings below, the dialog and the snack bar.
  if (!host) co_return;
  // The flag is shared with the signal handler, so after the wait it tells whether the calling
  // screen was unmapped without `context` being touched again.
  auto gone = std::make_shared<bool>(false);
  auto watch = context.signal_unmap().connect([gone] { *gone = true; });
  // Only an absent list is replaced by the running edition's candidates; an empty one given by the
  // caller is used as it is.
  auto list = candidates ? std::move(*candidates) : video::videoCandidates(ulvi::KarvoApp::currentApp());
  if (!lookup) lookup = video::EventVideoDialogStore::Services::fromLocator(ulvi::di::ServiceLocator::current()).lookup;
  auto finding = video::findVideoById(id, organizationLabel.value_or(""), std::move(list), lookup);
  auto found = co_await finding;
  watch.disconnect();
  // A video that was found opens even if the calling screen has gone meanwhile; only the failure
  // message depends on the flag.
  if (found) {
    showDialog(*host, found->item, found->alert, std::move(options)).detach();
    co_return;
  }
  if (!*gone) host->showSnackBarText(video::videoNotFoundMessage(id), ui::SnackBarKind::error);
}

// Leaves checkRights empty, which openRoomDetails takes as allowed, and scopeAlertsToRoom at its
// default of true.
RoomDetailsForm insightsRoomDetailsForm() {
  RoomDetailsForm form;
  form.options.showSummary = true;
  form.options.showSpokenTexts = false;
  form.options.barrierLabel = "RoomDetails";
  return form;
}

// Built on the insights form, so a change there applies here too. With scoping off,
// openRoomDetails leaves the alert filter and the alert store alone but still sets and clears the
// fleet's current room.
RoomDetailsForm statisticsRoomDetailsForm() {
  RoomDetailsForm form = insightsRoomDetailsForm();
  form.scopeAlertsToRoom = false;
  return form;
}

RoomDetailsForm kioskRoomDetailsForm(std::function<Task<bool>()> checkRights) {
  RoomDetailsForm form;
  form.checkRights = std::move(checkRights);
  form.options.showSummary = true;
  form.options.showSpokenTexts = false;
  form.options.barrierLabel = "SensorDetails";
  return form;
}

// The order matters: rights, filter saved, room made current, room filter applied, alerts loaded,
// panel shown, then the undoing in reverse. saveCurrentFilter and popLastFilter form a pair; a
// refusal returns before the save, so nothing is left to pop.
Task<void> openRoomDetails(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room, RoomDetailsForm form) {
  if (form.checkRights) {
    auto asking = form.checkRights();
    if (!co_await asking) co_return;
  }
  auto& locator = ulvi::di::ServiceLocator::current();
  auto fleet = locator.get<ulvi::FleetStore>();
  // Null stands both for scoping switched off and for a store that is not registered, so one test
  // covers the two cases below.
  auto filters = form.scopeAlertsToRoom ? locator.tryGet<ulvi::AlertFilterStore>() : nullptr;
  auto alerts = form.scopeAlertsToRoom ? locator.tryGet<ulvi::AlertStore>() : nullptr;
  // Has to come before applyFilterState, or the filter popped at the end would be the room's
  // instead of the user's.
  if (filters) filters->saveCurrentFilter();
  fleet->setCurrentRoom(room);
  if (filters) {
    ulvi::FilterState state;
    for (const auto& type : filters->defaultAlertTypes()) state.selectedAlertTypes.emplace_back(type.name());
    const auto roomset = room->roomset();
    // A room without a care unit, or with an unlabelled one, is filtered by one empty label, not
    // by an empty selection.
    state.selectedRoomsets = {roomset ? roomset->label().value_or("") : std::string()};
    state.selectedRooms = {ulvi::AlertFilterStore::roomIdOf(*room)};
    const auto now = base::sys::Clock::current().now();
    // At 14:30 on 31 March the bounds are 00:00 on 1 March and 14:30 today: thirty whole days plus
    // today so far.
    state.dateRange = ulvi::DateRange::between(midnightDaysAgo(now, kRoomAlertsDays), now);
    // The option's key: the filter bars show it translated.
    state.selectedDateOption = "insights.time.last_30_days";
    filters->applyFilterState(state);
  }
  if (alerts) alerts->getRoomAlerts();
  fillRoomDetails(form.options);
  // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
  auto showing = kiosk::details::showRoomDetailsDialog(host, room, std::move(form.options));
  co_await showing;
  // Reached once the panel has closed. The current room is cleared, not set back to one that was
  // current before.
  fleet->setCurrentRoom(nullptr);
  if (filters) filters->popLastFilter();
}

// The first match in the fleet's order wins when rooms share a label. A room without a label does
// not match even an empty `label`, since an absent value differs from any string.
void openInsightsRoomDetailsByLabel(Gtk::Widget& context, const std::string& label) {
  auto* host = ui::OverlayHost::of(context);
  auto fleet = ulvi::di::ServiceLocator::current().tryGet<ulvi::FleetStore>();
  if (!host || !fleet) return;
  for (const auto& room : fleet->allRooms()) {
    if (room && room->label() == label) {
      openRoomDetails(*host, room, insightsRoomDetailsForm()).detach();
      return;
    }
  }
}

void setNotificationChannelOpener(NotificationChannelOpener opener) { channelOpener() = std::move(opener); }

void openNotificationChannel(Gtk::Widget& context, video::ChannelPtr channel) {
  auto* host = ui::OverlayHost::of(context);
  // A copy, so installing another opener while an editor is open does not disturb the running one.
  auto opener = channelOpener();
  if (!host || !opener || !channel) return;
  // The lambda captures nothing on purpose: its parameters live in the coroutine's frame, whereas
  // captures would live in the temporary lambda, which is gone after this statement while the
  // detached task still runs.
  [](ui::OverlayHost& h, video::ChannelPtr c, NotificationChannelOpener open) -> Task<void> {
    auto opening = open(h, std::move(c));
    const auto result = co_await opening;
    // Both no answer and an answer of false leave the store as it is.
    if (result && *result)
      if (auto store = ulvi::di::ServiceLocator::current().tryGet<ulvi::NotificationChannelStore>()) store->refresh();
  }(*host, std::move(channel), std::move(opener))
                                                                                     .detach();
}

}  // namespace tevra::insights
