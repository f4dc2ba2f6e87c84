#pragma once

// The events screen without GTK: its two modes, edit mode and the insertion-ordered selection, the period
// sections and their folded runs of hidden alerts, who may curate and what the curation bar offers, the
// curation runner over AlertCurationApi (per server: only the servers that answered change anything), the
// deep-linked video wait on the Scheduler, the paging trigger, and one display record per notification event.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/insights/store/events_view_mode.h"
#include "ulvi_common/core/extensions/date_range_extension.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace ulvi {
class AlertFilterStore;
class AlertStore;
class FleetStore;
class NotificationEventsStore;
class ObservableOrganization;
struct NotificationEventModel;
namespace api {
class AlertCurationApi;
struct CurationOutcome;
}  // namespace api
}  // namespace ulvi

namespace tevra::insights {

using TimePoint = std::chrono::system_clock::time_point;

// ---- period sections ----

struct PeriodSection {
  std::string titleKey;
  TimePoint rangeStart;
  TimePoint rangeEnd;
  ulvi::AlertList events;
};

// The store's five period lists in the screen's order: today, yesterday, last 7 days, last 30 days, older.
struct PeriodLists {
  ulvi::AlertList today, yesterday, last7, last30, older;
};
PeriodLists periodListsOf(const ulvi::AlertStore& store);

// The non-empty periods that overlap `range` (start before range end + one day, end after range start); every
// non-empty period without a range. Bounds are the alert store's own (alertPeriodBounds).
std::vector<PeriodSection> periodSections(const PeriodLists& lists, const std::optional<ulvi::DateRange>& range,
                                          TimePoint now, std::string_view timeZone = "");

// One entry of a period section: an alert row, or a folded run of consecutive hidden alerts.
struct SectionEntry {
  enum class Kind { row, hiddenRun };
  Kind kind = Kind::row;
  std::size_t first = 0;  // index into the section's alerts
  std::size_t count = 1;

  bool operator==(const SectionEntry&) const = default;
};
std::vector<SectionEntry> sectionEntries(const ulvi::AlertList& alerts);
// "tevra.curation.hidden_one" for a run of 1, else "tevra.curation.hidden_many" with "{count}" filled.
std::string hiddenRunText(std::size_t count);

// One entry of the screen's flat, windowed list: a section's header, an alert row (or card), or a hidden
// run's header; the rows of an unfolded run follow their header, marked hidden.
struct ListEntry {
  enum class Kind { sectionHeader, row, hiddenRun };
  Kind kind = Kind::row;
  std::size_t section = 0;
  std::size_t alert = 0;  // index into the section's events (rows and runs: the first alert)
  std::size_t count = 1;  // runs: their length
  bool hidden = false;    // a row inside an unfolded run
  bool open = false;      // runs: unfolded

  bool operator==(const ListEntry&) const = default;
};
// `openRuns`: the ids of the first alerts of the unfolded runs.
std::vector<ListEntry> listEntries(const std::vector<PeriodSection>& sections,
                                   const std::vector<std::string>& openRuns);

// ---- curation ----

// The selected top-level alerts in the store's order (ids that match none select nothing).
ulvi::AlertList selectedAlerts(const ulvi::AlertList& topLevel, const std::vector<std::string>& selection);
// Each selected alert then its children; an alert met twice (by id) stays at its first place.
ulvi::AlertList expandedSelection(const ulvi::AlertList& selected);

struct CurationBarState {
  bool showsUngroup = false;  // else Group
  bool groupEnabled = false;
  bool ungroupEnabled = false;
  bool showsUnhide = false;  // else Hide
  bool hideEnabled = false;
  bool unhideEnabled = false;
  bool cancelEnabled = true;
  std::size_t count = 0;

  bool operator==(const CurationBarState&) const = default;
};
CurationBarState curationBarState(const ulvi::AlertList& selected, std::size_t selectionCount, bool busy);

struct CurationUser {
  bool linuxKiosk = false;
  bool kioskLoggedIn = false;
  bool medAdmin = false;
  bool makerAdmin = false;
};
bool curationAllowed(const CurationUser& user);
// Whether the filter section gets the edit button: alerts mode, not editing, a core-served organization, and
// a user allowed to curate.
bool offersCurationEdit(EventsViewMode mode, bool editMode, const ulvi::ObservableOrganization* organization,
                        bool allowed);

// The seven-tap purge of "Today" only where someone debugging may empty the list: with debug printing on, or
// for the maker's administrators; and only on a title that reads as today.
bool purgeGestureArmed(std::string_view todayTitle, bool debugPrinting, bool makerAdmin);

// Counts "load more" arrivals: one per entry into the last `margin` px of the list, not one per scroll step.
class LoadMoreTrigger {
 public:
  static constexpr double kMargin = 500.0;
  // True when this position is a new arrival near the end and `canLoad` holds; the arrival is then spent until
  // the position leaves the margin again.
  bool onScroll(double position, double maxExtent, bool canLoad);

 private:
  bool spent_ = false;
};

// ---- notification events ----

struct NotificationEventRowModel {
  std::string date;                   // "dd/MM/yyyy HH:mm:ss", local time
  std::string typeLabel;              // translated, or the raw type
  std::string typeIcon;               // a themed icon name
  std::vector<std::string> timeline;  // {"-"} for kinds without one; empty for a call without values
  std::string channel;                // "-" when absent
  std::string room;
  std::string alert;                 // "View Alert" or "-"
  std::optional<std::string> badge;  // none: the reason cell shows "-"
  bool badgeBlue = false;
  bool odd = false;

  static NotificationEventRowModel of(const ulvi::NotificationEventModel& event, std::size_t position,
                                      std::string_view timeZone = "");
  static bool isLink(std::string_view text) { return text != "-"; }
};

// ---- the screen's state ----

struct Snack {
  enum class Kind { plain, success, failure, error };
  Kind kind = Kind::plain;
  std::string text;
  std::chrono::milliseconds duration{4000};
  std::size_t count = 0;  // the alerts a success message counts
};

struct EventsScreenServices {
  std::shared_ptr<ulvi::AlertStore> alerts;
  std::shared_ptr<ulvi::AlertFilterStore> filters;
  std::shared_ptr<ulvi::FleetStore> fleet;
  std::shared_ptr<ulvi::NotificationEventsStore> notificationEvents;
  // The server requests by selection, marking the alerts of the servers that answered. Default: an
  // AlertCurationApi of the store's own.
  std::function<base::async::Task<ulvi::api::CurationOutcome>(ulvi::AlertList selected, bool hidden,
                                                              std::string byEmail)>
      hide;
  std::function<base::async::Task<ulvi::api::CurationOutcome>(ulvi::AlertList selected, bool grouped)> group;
  std::function<CurationUser()> user;
  // The logged-in user's e-mail address (the hidden mark's author).
  std::function<std::optional<std::string>()> userEmail;
  std::function<void(std::string action, std::optional<std::string> details)> track;
  // DeepLinkHandler::getPendingVideoParams.
  std::function<std::optional<std::map<std::string, std::string>>()> pendingVideo;
  // InsightsDialogUtils::showVideoDialogFromId.
  std::function<base::async::Task<void>(std::string videoId, std::string organizationLabel)> openVideo;
  std::function<void(Snack)> snack;
  // Default: Scheduler::current().
  base::async::Scheduler* scheduler = nullptr;
  std::string timeZone;
};

class EventsScreenStore {
 public:
  static constexpr int kOrganizationWaits = 50;
  static constexpr std::chrono::milliseconds kOrganizationWait{100};

  explicit EventsScreenStore(EventsScreenServices services);
  ~EventsScreenStore();
  EventsScreenStore(const EventsScreenStore&) = delete;
  EventsScreenStore& operator=(const EventsScreenStore&) = delete;

  EventsViewMode viewMode() const { return viewMode_.get(); }
  bool editMode() const { return editMode_.get(); }
  bool busy() const { return busy_.get(); }
  bool initialLoading() const { return initialLoading_.get(); }
  const std::vector<std::string>& selection() const { return selection_.get(); }
  bool isSelected(const std::string& id) const;

  // Syncs the filter with the alerts held and switches the alert store to the current organization when it
  // changed since the last call.
  void initializeData();
  // After a change of the filtered alerts or of the loading flag.
  void onAlertsChanged();

  void setViewMode(EventsViewMode mode);
  bool canEditCuration() const;
  void enterEditMode();
  void exitEditMode();
  void toggleSelection(const std::string& alertId);

  ulvi::AlertList selectedAlerts() const;
  ulvi::AlertList expandedSelection() const;
  CurationBarState barState() const;
  std::vector<PeriodSection> sections() const;
  bool showsProgress() const;

  // The four operations; each refuses while another runs or when nothing is selected.
  base::async::Task<void> hideSelection();
  base::async::Task<void> unhideSelection();
  base::async::Task<void> groupSelection();
  base::async::Task<void> ungroupSelection();

  // Waits for the organizations (at most 50 × 100 ms), then opens the given video or the deep link's pending one.
  base::async::Task<void> waitForDataAndCheckVideoParams(std::optional<std::string> videoId,
                                                         std::optional<std::string> organizationLabel);
  base::async::Task<void> openVideoFromParams(std::string videoId, std::optional<std::string> organizationLabel);

  // The notification event's alert (its capture, else its id), opened by identifier; false when it has neither.
  bool openNotificationAlert(const ulvi::NotificationEventModel& event);

  // The scroll position of the shown list; asks the current mode's store for more at each arrival near the end.
  void onScroll(double position, double maxExtent);

 private:
  base::async::Task<void> runCuration(bool hide, bool on);
  void initializeNotificationEventsFilters();
  void snack(Snack s) const;
  void track(std::string action, std::optional<std::string> details) const;

  EventsScreenServices services_;
  std::shared_ptr<bool> alive_;
  base::rx::Observable<EventsViewMode> viewMode_{EventsViewMode::alerts, "_EventsScreenStore.viewMode"};
  base::rx::Observable<bool> editMode_{false, "_EventsScreenStore.editMode"};
  base::rx::Observable<bool> busy_{false, "_EventsScreenStore.busy"};
  base::rx::Observable<bool> initialLoading_{true, "_EventsScreenStore.initialLoading"};
  base::rx::Observable<std::vector<std::string>> selection_{{}, "_EventsScreenStore.selection"};
  std::optional<std::string> lastOrganizationLabel_;
  LoadMoreTrigger alertsMore_;
  LoadMoreTrigger notificationsMore_;
};

}  // namespace tevra::insights
