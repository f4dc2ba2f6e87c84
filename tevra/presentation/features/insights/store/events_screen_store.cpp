/*
 * Turns alerts and notification events into what the events screen draws, and holds that screen's
 * state: view mode, edit mode, selection, busy and first-load flags. The free functions at the top
 * are pure: period lists become sections, sections become flat list entries, and a selection
 * becomes the state of the curation bar. EventsScreenStore feeds them from the injected services,
 * so its section and bar getters compute afresh on each call. Its coroutines copy a shared alive
 * flag before they suspend and test it before touching members again, since the store may be
 * destroyed while a request or delay runs.
 */
#include "tevra/presentation/features/insights/store/events_screen_store.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "base/async/combinators.h"
#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/alert_curation_api.h"
#include "ulvi_common/api/syncer/sp/alert_grouping.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/domain/entity/notification/notification_event_model.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::insights {

namespace {

// Slack added to a date filter's end when periodSections tests for overlap; elapsed time, not a
// calendar day.
constexpr std::chrono::seconds kEventsDay{86'400};

// The search resumes after the inserted digits, so replaced text is not scanned again. "{count} of
// {count}" with 12 gives "12 of 12"; text without the token comes back unchanged.
std::string replaceCountToken(std::string text, std::size_t count) {
  const std::string token = "{count}";
  const auto n = std::to_string(count);
  for (auto p = text.find(token); p != std::string::npos; p = text.find(token, p + n.size()))
    text.replace(p, token.size(), n);
  return text;
}

// Pads to at least two digits: 7 gives "07", while a longer number keeps its digits up to the
// buffer's seven characters.
std::string twoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string eventsClockText(TimePoint t, std::string_view tz) {
  const auto l = base::i18n::toLocal(t, tz);
  return twoDigits(l.hour) + ":" + twoDigits(l.minute) + ":" + twoDigits(l.second);
}

std::string eventsDateText(TimePoint t, std::string_view tz) {
  const auto l = base::i18n::toLocal(t, tz);
  return twoDigits(l.day) + "/" + twoDigits(l.month) + "/" + std::to_string(l.year) + " " + eventsClockText(t, tz);
}

// The wall-clock reading of an instant in `tz`, to whole seconds. The notification store's range
// is built from such readings rather than from instants.
ulvi::wire::DateTime eventsLocalWall(TimePoint t, std::string_view tz) {
  const auto l = base::i18n::toLocal(t, tz);
  return ulvi::wire::dateTimeOf({.year = l.year,
                                 .month = l.month,
                                 .day = l.day,
                                 .hour = l.hour,
                                 .minute = l.minute,
                                 .second = l.second,
                                 .micro = 0},
                                false);
}

// A missing diagnostic, a missing key, a value that is not a string and an empty string all give
// none, so callers can test the result once and print it without further checks.
std::optional<std::string> diagnosticText(const ulvi::NotificationEventDetail& d, const char* key) {
  if (!d.diagnostic) return std::nullopt;
  const auto& json = d.diagnostic->get();
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  auto s = it->get<std::string>();
  if (s.empty()) return std::nullopt;
  return s;
}

struct TypeLook {
  const char* type;
  const char* key;
  const char* icon;
};
// Looked up by the raw notification type, with an exact, case-sensitive match. A type without a
// line here still gets a row, with its raw name as label and the warning icon.
constexpr TypeLook kTypeLooks[] = {
    {"TwilioCall", "insights.notification_call", "call-start-symbolic"},
    {"TwilioSMS", "insights.notification_sms", "mail-message-new-symbolic"},
    {"Email", "insights.notification_email", "mail-unread-symbolic"},
    {"Webhook", "insights.notification_webhook", "network-transmit-receive-symbolic"},
    {"AlertScript", "insights.notification_script", "text-x-script-symbolic"},
    {"Kiosk", "insights.notification_interaction", "input-touchpad-symbolic"},
    {"OneSignal", "insights.notification_onesignal", "preferences-system-notifications-symbolic"},
};

}  // namespace

std::string toString(EventsViewMode mode) {
  return mode == EventsViewMode::alerts ? "EventsViewMode.alerts" : "EventsViewMode.notificationEvents";
}

// ---- period sections ----

PeriodLists periodListsOf(const ulvi::AlertStore& store) {
  // Filled by position, so the order here must stay that of the fields in PeriodLists.
  return {store.todayEvents(), store.yesterdayEvents(), store.last7DaysEvents(), store.last30DaysEvents(),
          store.olderEvents()};
}

// Newest period first. Periods without alerts are dropped, and with a date filter so are those
// that do not overlap it. The alerts inside a kept section are not filtered here.
std::vector<PeriodSection> periodSections(const PeriodLists& lists, const std::optional<ulvi::DateRange>& range,
                                          TimePoint now, std::string_view timeZone) {
  const auto b = ulvi::alertPeriodBounds(now, timeZone);
  // The overlap test needs a start for the open-ended oldest section. It bounds the test alone:
  // older alerts still belong to the section.
  const auto epoch = base::i18n::fromLocal(2020, 1, 1, 0, 0, 0, timeZone);
  // Steps by a local calendar day instead of 86,400 s, so today's section ends at local midnight
  // on a day with a clock change too.
  const auto tomorrow = base::i18n::localMidnight(base::i18n::addLocalDays(b.today, 1, timeZone), timeZone);
  std::vector<PeriodSection> all = {
      {"tevra.today", b.today, tomorrow, lists.today},
      {"tevra.yesterday", b.yesterday, b.today, lists.yesterday},
      {"insights.time.last_7_days", b.start7, b.yesterday, lists.last7},
      {"insights.time.last_30_days", b.start30, b.start7, lists.last30},
      {"insights.time.older", epoch, b.start30, lists.older},
  };
  std::vector<PeriodSection> kept;
  for (auto& s : all) {
    if (s.events.empty()) continue;
    // Half-open overlap, with the filter's end pushed out by a day. With today 12 May and a filter
    // of 10 May 00:00 to 23:59:59, the end becomes 11 May 23:59:59: yesterday's section (from 11
    // May 00:00) passes, today's (from 12 May 00:00) does not.
    if (range && !(s.rangeStart < range->end + kEventsDay && s.rangeEnd > range->start)) continue;
    kept.push_back(std::move(s));
  }
  return kept;
}

// Folds neighbouring hidden alerts into one run while visible ones keep a row each. Visible,
// hidden, hidden, visible gives row 0, a run with first 1 and count 2, then row 3. Indices refer
// to `alerts`, so the entries are valid as long as that list is unchanged.
std::vector<SectionEntry> sectionEntries(const ulvi::AlertList& alerts) {
  std::vector<SectionEntry> out;
  for (std::size_t i = 0; i < alerts.size(); ++i) {
    if (!alerts[i]->isClientHidden()) {
      out.push_back({SectionEntry::Kind::row, i, 1});
    } else if (!out.empty() && out.back().kind == SectionEntry::Kind::hiddenRun &&
               out.back().first + out.back().count == i) {
      ++out.back().count;
    } else {
      // Starts a run of one; the branch above extends it if the next alert is hidden too.
      out.push_back({SectionEntry::Kind::hiddenRun, i, 1});
    }
  }
  return out;
}

// Flattens the sections into one list: a header, then rows and hidden runs. An open run keeps its
// own entry and is followed by its alerts. One visible alert and an open run of two give five
// entries: header, row 0, the run, row 1, row 2.
std::vector<ListEntry> listEntries(const std::vector<PeriodSection>& sections,
                                   const std::vector<std::string>& openRuns) {
  std::vector<ListEntry> out;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const auto& events = sections[s].events;
    out.push_back({ListEntry::Kind::sectionHeader, s, 0, events.size()});
    for (const auto& e : sectionEntries(events)) {
      if (e.kind == SectionEntry::Kind::row) {
        out.push_back({ListEntry::Kind::row, s, e.first});
        continue;
      }
      // A run is known by the id of its first alert. If another hidden alert comes to stand in
      // front of it, the run has a new id and shows closed until that id is in `openRuns`.
      const bool open = std::ranges::find(openRuns, events[e.first]->id()) != openRuns.end();
      out.push_back({ListEntry::Kind::hiddenRun, s, e.first, e.count, false, open});
      if (open)
        for (std::size_t i = e.first; i < e.first + e.count; ++i) out.push_back({ListEntry::Kind::row, s, i, 1, true});
    }
  }
  return out;
}

// Zero takes the plural text, as does everything but one.
std::string hiddenRunText(std::size_t count) {
  return replaceCountToken(ulvi::tr(count == 1 ? "tevra.curation.hidden_one" : "tevra.curation.hidden_many"), count);
}

// ---- curation ----

ulvi::AlertList selectedAlerts(const ulvi::AlertList& topLevel, const std::vector<std::string>& selection) {
  // The result follows the order of `topLevel`, not the order of tapping, and ids that are no
  // longer in the list drop out silently. It can therefore be shorter than the selection.
  const std::unordered_set<std::string> ids(selection.begin(), selection.end());
  ulvi::AlertList out;
  for (const auto& a : topLevel)
    if (ids.contains(a->id())) out.push_back(a);
  return out;
}

// Each selected alert followed by its direct children, one level deep. An alert that is both
// selected and a child of another appears once, at its first place.
ulvi::AlertList expandedSelection(const ulvi::AlertList& selected) {
  ulvi::AlertList out;
  std::unordered_set<std::string> seen;
  auto add = [&](const std::shared_ptr<ulvi::ObservableAlert>& a) {
    // insert reports whether the id was new, which makes the set both the duplicate test and the
    // record.
    if (a && seen.insert(a->id()).second) out.push_back(a);
  };
  for (const auto& a : selected) {
    add(a);
    if (const auto& children = a->children()) std::ranges::for_each(*children, add);
  }
  return out;
}

// `selected` holds the alerts found for the selection, while `selectionCount` counts the chosen
// ids, including those no longer listed. The count shown and the hide button go by the ids; what
// the selection consists of goes by the alerts.
CurationBarState curationBarState(const ulvi::AlertList& selected, std::size_t selectionCount, bool busy) {
  // all_of is true for an empty list, so without this guard an empty selection would offer unhide
  // and ungroup.
  const bool any = !selected.empty();
  const bool allHidden = any && std::ranges::all_of(selected, [](const auto& a) { return a->isClientHidden(); });
  const bool allGrouped = any && std::ranges::all_of(selected, [](const auto& a) {
                            const auto& c = a->children();
                            return c && !c->empty();
                          });
  // Grouping needs at least two ids and alerts from a single room; a selection made up entirely of
  // groups offers ungroup instead.
  const bool canGroup = selectionCount >= 2 && ulvi::api::alertsShareOneRoom(selected);
  CurationBarState s;
  s.showsUngroup = allGrouped;
  s.ungroupEnabled = allGrouped && !busy;
  s.groupEnabled = !allGrouped && canGroup && !busy;
  s.showsUnhide = allHidden && selectionCount > 0;
  s.unhideEnabled = s.showsUnhide && !busy;
  // Hide and unhide exclude each other. With one hidden and one visible alert allHidden is false,
  // so the bar offers hide for both.
  s.hideEnabled = !s.showsUnhide && selectionCount > 0 && !busy;
  s.cancelEnabled = !busy;
  s.count = selectionCount;
  return s;
}

bool curationAllowed(const CurationUser& user) {
  // Tested before the roles: on a kiosk an administrator may not curate either.
  if (user.linuxKiosk || user.kioskLoggedIn) return false;
  return user.medAdmin || user.makerAdmin;
}

bool offersCurationEdit(EventsViewMode mode, bool editMode, const ulvi::ObservableOrganization* organization,
                        bool allowed) {
  return mode == EventsViewMode::alerts && !editMode && organization &&
         organization->apiInstanceType() == ulvi::ApiType::ulvicore && allowed;
}

bool purgeGestureArmed(std::string_view todayTitle, bool debugPrinting, bool makerAdmin) {
  // Case-sensitive: "Today" counts as the whole title, "today" anywhere inside it.
  const bool readsToday = todayTitle == "Today" || todayTitle.find("today") != std::string_view::npos;
  return readsToday && (debugPrinting || makerAdmin);
}

// Fires once per visit to the last kMargin of the list. Leaving that zone arms it again, which
// also happens when loaded rows push maxExtent away from the position.
bool LoadMoreTrigger::onScroll(double position, double maxExtent, bool canLoad) {
  if (position < maxExtent - kMargin) {
    spent_ = false;
    return false;
  }
  // A scroll that arrives while nothing can be loaded does not use up the trigger, so a later one
  // in the same zone can still fire.
  if (spent_ || !canLoad) return false;
  spent_ = true;
  return true;
}

// ---- notification events ----

NotificationEventRowModel NotificationEventRowModel::of(const ulvi::NotificationEventModel& e, std::size_t position,
                                                        std::string_view tz) {
  NotificationEventRowModel m;
  m.odd = position % 2 == 1;
  const auto alertAt = e.alertCreatedAt ? std::optional(ulvi::instantOf(*e.alertCreatedAt)) : std::nullopt;
  // The alert's time comes first; the notification's own creation time stands in when the event
  // has no alert time.
  m.date = eventsDateText(alertAt.value_or(ulvi::instantOf(e.notificationCreatedAt)), tz);

  // Defaults for a type the table does not know; a match below overwrites both.
  m.typeLabel = e.notificationType;
  m.typeIcon = "dialog-warning-symbolic";
  for (const auto& look : kTypeLooks) {
    if (e.notificationType == look.type) {
      m.typeLabel = ulvi::tr(look.key);
      m.typeIcon = look.icon;
    }
  }

  if (e.notificationType == "Kiosk") {
    if (e.events.empty()) {
      m.timeline = {"-"};
    } else {
      // A kiosk row is told by its first event alone: the gesture, its time, then the user and
      // terminal as far as they are known.
      const auto& first = e.events.front();
      m.timeline.push_back(ulvi::tr("insights.events.gesture." + diagnosticText(first, "type").value_or("")));
      m.timeline.push_back(eventsClockText(ulvi::instantOf(first.timestamp), tz));
      const auto user = diagnosticText(first, "username");
      const auto terminal = diagnosticText(first, "terminal");
      if (user && terminal)
        m.timeline.push_back(*user + " · " + *terminal);
      else if (user || terminal)
        m.timeline.push_back(user ? *user : *terminal);
    }
  } else if (e.notificationType == "TwilioCall" && !e.events.empty()) {
    // Repeated statuses differ: the first "ringing" and the first "in-progress" count, but the
    // last "completed" sets the duration, and clears it if that one carries none.
    std::optional<TimePoint> ringing, answered;
    std::optional<std::int64_t> duration;
    for (const auto& d : e.events) {
      const auto status = d.status.value_or("");
      if (status == "ringing" && !ringing) ringing = ulvi::instantOf(d.timestamp);
      if (status == "in-progress" && !answered) answered = ulvi::instantOf(d.timestamp);
      if (status == "completed") duration = d.callDuration;
    }
    auto since = [&](TimePoint t) {
      // Dereferences alertAt, so each call below checks it first. Fractions are cut: with the
      // alert at 10:00:00 and ringing at 10:00:04.8 the line reads "Ring: +4s".
      return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t - *alertAt).count());
    };
    if (alertAt) m.timeline.push_back("Alert: " + eventsClockText(*alertAt, tz));
    if (alertAt && ringing) m.timeline.push_back("Ring: +" + since(*ringing) + "s");
    if (alertAt && answered) m.timeline.push_back("Answered: +" + since(*answered) + "s");
    if (duration) m.timeline.push_back("Duration: " + std::to_string(*duration) + "s");
  } else if (e.notificationType != "TwilioCall") {
    // For the remaining types. A call without events gets here neither way and keeps an empty
    // timeline.
    m.timeline = {"-"};
  }

  m.channel = e.channelLabel.value_or("-");
  m.room = e.room.value_or("-");
  m.alert = e.alertId ? "View Alert" : "-";

  // FA, ND and PREC give a badge by themselves, RISK and TEST need moderation as well; other
  // values leave the badge empty.
  const auto validation = e.alertValidation.value_or("");
  const bool moderated = e.alertModeration.value_or(false);
  if (validation == "FA")
    m.badge = ulvi::tr("insights.false_alert");
  else if (validation == "ND")
    m.badge = ulvi::tr("insights.delayed_alert");
  else if (validation == "PREC" || (validation == "RISK" && moderated))
    m.badge = ulvi::tr("insights.precaution");
  else if (validation == "TEST" && moderated)
    m.badge = "Test";
  // Depends on the validation alone, so it is also set for an unmoderated TEST, which has no badge
  // text.
  m.badgeBlue = validation == "TEST";
  return m;
}

// ---- the screen's state ----

EventsScreenStore::EventsScreenStore(EventsScreenServices services)
    : services_(std::move(services)), alive_(std::make_shared<bool>(true)) {
  // Injected functions are kept. The defaults share one API object, which the lambdas own, so it
  // outlives the store if a running request still holds a copy.
  if (!services_.hide || !services_.group) {
    auto api = std::make_shared<ulvi::api::AlertCurationApi>();
    if (!services_.hide)
      services_.hide = [api](ulvi::AlertList selected, bool hidden, std::string byEmail) {
        return api->hideSelection(std::move(selected), hidden, std::move(byEmail));
      };
    if (!services_.group)
      services_.group = [api](ulvi::AlertList selected, bool grouped) {
        return api->groupSelection(std::move(selected), grouped);
      };
  }
  // Taken at construction, so the store must be built where a current scheduler exists unless one
  // is passed in.
  if (!services_.scheduler) services_.scheduler = &base::async::Scheduler::current();
}

// Running coroutines hold their own reference to the flag and read it after they resume.
EventsScreenStore::~EventsScreenStore() { *alive_ = false; }

bool EventsScreenStore::isSelected(const std::string& id) const {
  return std::ranges::find(selection_.get(), id) != selection_.get().end();
}

void EventsScreenStore::snack(Snack s) const {
  if (services_.snack) services_.snack(std::move(s));
}

void EventsScreenStore::track(std::string action, std::optional<std::string> details) const {
  if (services_.track) services_.track(std::move(action), std::move(details));
}

// The filters are synced on every call, but alerts are switched only when the organization's label
// differs from the last one seen. Having no organization counts as a label of its own.
void EventsScreenStore::initializeData() {
  auto& alerts = *services_.alerts;
  services_.filters->syncWithAlertsAndFleet(alerts.alerts());
  const auto org = services_.fleet->currentOrganization();
  const std::optional<std::string> label = org ? std::optional(org->organizationLabel()) : std::nullopt;
  if (label == lastOrganizationLabel_) {
    // With the same organization the flag can only be lowered here; when no alert passes the
    // filter it stays as it was.
    if (alerts.filteredAlertCount() > 0) initialLoading_.set(false);
    return;
  }
  ulvi::Logger::instance().debug("EventsScreen: Organization changed from " + lastOrganizationLabel_.value_or("null") +
                                 " to " + label.value_or("null") + ", triggering switchContext...");
  initialLoading_.set(true);
  // Remembered before the switch, so a call that arrives while switchContext runs sees an equal
  // label and does not switch a second time.
  lastOrganizationLabel_ = label;
  alerts.switchContext();
}

void EventsScreenStore::onAlertsChanged() {
  // The first load also ends when loading stops with nothing to show; otherwise an organization
  // without alerts would keep the progress display.
  if (services_.alerts->filteredAlertCount() > 0 || !services_.alerts->isLoading()) initialLoading_.set(false);
}

void EventsScreenStore::setViewMode(EventsViewMode mode) {
  viewMode_.set(mode);
  track("change_events_view_mode",
        std::string("Mode: ") + (mode == EventsViewMode::alerts ? "alerts" : "notification_events"));
  if (mode == EventsViewMode::notificationEvents) initializeNotificationEventsFilters();
}

void EventsScreenStore::initializeNotificationEventsFilters() {
  auto& store = *services_.notificationEvents;
  const auto org = services_.fleet->currentOrganization();
  // A range already set means the filters are in use and must not be overwritten. Without an
  // organization, api or URL nothing is set, so the next change to this view tries again.
  if (!org || !org->api() || !org->apiInstanceUrl() || store.dateRange()) return;
  auto& log = ulvi::Logger::instance();
  log.debug("[NotificationEvents] Initializing filters with defaults");
  const auto now = base::sys::Clock::current().now();
  const auto today = base::i18n::localMidnight(now, services_.timeZone);
  // 90 days of 86,400 s. This is elapsed time, so a clock change in between moves the start to
  // 23:00 or 01:00 local time.
  const auto start = today - std::chrono::seconds(7'776'000);
  const auto end = base::i18n::fromLocal(
      base::i18n::toLocal(today, services_.timeZone).year, base::i18n::toLocal(today, services_.timeZone).month,
      base::i18n::toLocal(today, services_.timeZone).day, 23, 59, 59, services_.timeZone);
  const ulvi::NotificationEventsDateRange range{eventsLocalWall(start, services_.timeZone),
                                                eventsLocalWall(end, services_.timeZone)};
  const auto option = ulvi::tr("insights.time.last_3_months");
  // Set before the date range, whose call starts the load, so that the type is already in the
  // store by then.
  store.setSelectedNotificationType(std::string("TwilioCall"));
  store.setDateRange(range, *org->api(), option, *org->apiInstanceUrl(), org->organizationLabel()).detach();
  log.debug("[NotificationEvents] Filters initialized: dateRange=" + eventsDateText(start, services_.timeZone) + " - " +
            eventsDateText(end, services_.timeZone) + " (" + option + ")");
}

bool EventsScreenStore::canEditCuration() const {
  const auto org = services_.fleet->currentOrganization();
  // Without a user service nobody may curate.
  const bool allowed = services_.user && curationAllowed(services_.user());
  return offersCurationEdit(viewMode_.get(), editMode_.get(), org.get(), allowed);
}

void EventsScreenStore::enterEditMode() {
  if (canEditCuration()) editMode_.set(true);
}

void EventsScreenStore::exitEditMode() {
  // One action, so observers do not see edit mode off with a selection still present.
  base::rx::action("_EventsScreenStore.exitEditMode", [&] {
    editMode_.set(false);
    selection_.set({});
  });
}

// A second tap removes the id; new ids go to the end.
void EventsScreenStore::toggleSelection(const std::string& alertId) {
  selection_.update([&](std::vector<std::string>& ids) {
    const auto it = std::ranges::find(ids, alertId);
    if (it != ids.end())
      ids.erase(it);
    else
      ids.push_back(alertId);
  });
}

ulvi::AlertList EventsScreenStore::selectedAlerts() const {
  return insights::selectedAlerts(services_.alerts->alerts().items(), selection_.get());
}

ulvi::AlertList EventsScreenStore::expandedSelection() const { return insights::expandedSelection(selectedAlerts()); }

CurationBarState EventsScreenStore::barState() const {
  return curationBarState(selectedAlerts(), selection_.get().size(), busy_.get());
}

std::vector<PeriodSection> EventsScreenStore::sections() const {
  // The clock is read on each call, so the bounds move past midnight once something asks for the
  // sections again.
  return periodSections(periodListsOf(*services_.alerts), services_.filters->dateRange(),
                        base::sys::Clock::current().now(), services_.timeZone);
}

bool EventsScreenStore::showsProgress() const {
  // Progress shows only over an empty list; a reload leaves the present rows in place.
  if (viewMode_.get() == EventsViewMode::alerts)
    return (services_.alerts->isLoading() || initialLoading_.get()) && services_.alerts->alerts().items().empty();
  return services_.notificationEvents->isLoading() && services_.notificationEvents->events().items().empty();
}

// The first argument picks hiding over grouping, the second whether the mark is set or removed.
base::async::Task<void> EventsScreenStore::hideSelection() { return runCuration(true, true); }
base::async::Task<void> EventsScreenStore::unhideSelection() { return runCuration(true, false); }
base::async::Task<void> EventsScreenStore::groupSelection() { return runCuration(false, true); }
base::async::Task<void> EventsScreenStore::ungroupSelection() { return runCuration(false, false); }

// Runs one curation request for the selection, then settles the selection, the messages and the
// grouping by what each server answered. With three alerts on a server that succeeds and two on
// one that fails, the success message counts 3, two ids stay selected and the failure message
// follows.
base::async::Task<void> EventsScreenStore::runCuration(bool hide, bool on) {
  const auto selected = selectedAlerts();
  const auto expanded = insights::expandedSelection(selected);
  // peek reads without subscribing. A second request while one runs is dropped, not queued.
  if (expanded.empty() || busy_.peek()) co_return;
  busy_.set(true);
  const auto alive = alive_;
  // The API marks the alerts of each server that answered; the marks land as one change.
  // Copies that live in this frame, should the store go while the request runs.
  const auto hideFn = services_.hide;
  const auto groupFn = services_.group;
  ulvi::api::CurationOutcome outcome;
  if (hide) {
    const auto email = services_.userEmail ? services_.userEmail() : std::nullopt;
    outcome = co_await hideFn(selected, on, email.value_or(""));
  } else {
    // The requests get the selected top-level alerts; the expanded list above serves just to
    // detect an empty selection.
    outcome = co_await groupFn(selected, on);
  }
  // Has to come before any member is used: after destruction even busy_ is gone.
  if (!*alive) co_return;
  busy_.set(false);

  std::size_t count = 0;
  for (const auto& [baseUrl, alerts] : ulvi::api::curationTargets(selected))
    if (std::ranges::find(outcome.succeeded, baseUrl) != outcome.succeeded.end()) count += alerts.size();
  for (const auto& url : outcome.failed)
    ulvi::Logger::instance().debugError("[Curation] " + std::string(hide ? "hide" : "group") + " failed on " + url);

  if (!outcome.succeeded.empty()) {
    // The alerts of the servers that succeeded leave the selection; those of a failed server stay selected.
    std::unordered_set<std::string> done;
    for (const auto& [baseUrl, alerts] : ulvi::api::curationTargets(selected))
      if (std::ranges::find(outcome.succeeded, baseUrl) != outcome.succeeded.end())
        for (const auto& a : alerts) done.insert(a->id());
    // When every server succeeded the whole selection goes, including ids that no longer matched a
    // listed alert; after a partial success those stay.
    if (outcome.failed.empty())
      selection_.set({});
    else
      selection_.update([&](std::vector<std::string>& ids) {
        std::erase_if(ids, [&](const auto& id) { return done.contains(id); });
      });
    const char* key = hide ? (on ? "tevra.curation.hidden_done" : "tevra.curation.unhidden_done")
                           : (on ? "tevra.curation.grouped_done" : "tevra.curation.ungrouped_done");
    snack({Snack::Kind::success, replaceCountToken(ulvi::tr(key), count), std::chrono::milliseconds(2000), count});
    if (!hide) {
      auto& list = services_.alerts->alerts();
      // Grouping changes which alerts are top-level, so the list is rebuilt from its current
      // items. Hiding leaves that structure alone and skips this.
      base::rx::action("_EventsScreenStore.regroup", [&] { list.replaceAll(ulvi::sp::regroupAlerts(list.peek())); });
    }
  }
  if (!outcome.failed.empty()) snack({Snack::Kind::failure, ulvi::tr("tevra.curation.failed")});
}

base::async::Task<void> EventsScreenStore::waitForDataAndCheckVideoParams(
    std::optional<std::string> videoId, std::optional<std::string> organizationLabel) {
  const auto alive = alive_;
  const auto fleet = services_.fleet;
  // Waits for the organizations in steps, at most kOrganizationWaits times, then goes on even with
  // an empty list.
  for (int i = 0; i < kOrganizationWaits && fleet->organizationList().peek().empty(); ++i) {
    co_await base::async::delay(kOrganizationWait, {}, *services_.scheduler);
    if (!*alive) co_return;
  }
  // A video given by the caller wins; the pending parameters are not fetched in that case.
  if (videoId) {
    ulvi::Logger::instance().debug("[VIDEO_ROUTING] Opening video " + *videoId +
                                   ", org: " + organizationLabel.value_or(""));
    co_await openVideoFromParams(*videoId, organizationLabel);
    co_return;
  }
  if (!services_.pendingVideo) co_return;
  const auto pending = services_.pendingVideo();
  if (!pending) co_return;
  const auto at = [&](const char* k) {
    const auto it = pending->find(k);
    // A missing key becomes an empty string, and an empty organization means staying in the
    // current one.
    return it == pending->end() ? std::string() : it->second;
  };
  ulvi::Logger::instance().debug("[VIDEO_ROUTING] Found pending video params from DeepLinkHandler: " + at("videoId") +
                                 ", org: " + at("organization"));
  co_await openVideoFromParams(at("videoId"), at("organization"));
}

base::async::Task<void> EventsScreenStore::openVideoFromParams(std::string videoId,
                                                               std::optional<std::string> organizationLabel) {
  const auto label = organizationLabel.value_or("");
  track("open_video_from_params", "Video ID: " + videoId + ", Organization: " + label);
  auto& fleet = *services_.fleet;
  const auto current = fleet.currentOrganization();
  // Switches only for a named organization other than the current one, and does so before the
  // video opens.
  if (!label.empty() && (!current || current->organizationLabel() != label)) {
    std::shared_ptr<ulvi::ObservableOrganization> target;
    for (const auto& o : fleet.organizationList().peek())
      if (o->organizationLabel() == label) {
        target = o;
        break;
      }
    // Only the maker's administrators may open an organization that is not (yet) in their list; anyone else
    // following such a link stays where they are.
    const bool makerAdmin = services_.user && services_.user().makerAdmin;
    if (!target && makerAdmin) {
      target = std::make_shared<ulvi::ObservableOrganization>();
      // The label doubles as the id, since a link gives nothing else to identify the organization
      // by.
      target->setOrganizationLabel(label);
      target->setOid(label);
      fleet.appendOrganization(target);
    }
    if (!target) {
      snack({Snack::Kind::error, ulvi::tr("insights.organization_not_found") + ": " + label});
      // Ends before openVideo, so the video is not opened under the wrong organization.
      co_return;
    }
    fleet.setCurrentOrganization(target);
  }
  if (services_.openVideo) co_await services_.openVideo(videoId, label);
}

bool EventsScreenStore::openNotificationAlert(const ulvi::NotificationEventModel& event) {
  // The capture's id is preferred; the alert id is the fallback.
  const auto id = event.alertCaptureOid ? event.alertCaptureOid : event.alertId;
  if (!id) {
    ulvi::Logger::instance().debug(
        "[NotificationEvents] No captureOid or alertId available, cannot open alert details");
    return false;
  }
  // Detached: true means an id was found and the opening was handed on, not that it succeeded.
  if (services_.openVideo) services_.openVideo(*id, event.organizationLabel).detach();
  return true;
}

void EventsScreenStore::onScroll(double position, double maxExtent) {
  if (viewMode_.get() == EventsViewMode::alerts) {
    auto& a = *services_.alerts;
    // Each view has its own trigger, so a load fired in one list does not hold back the other.
    if (alertsMore_.onScroll(position, maxExtent, !a.isLoadingMore() && a.hasMoreData())) {
      track("load_more_events", std::string("Loading more alerts via scroll"));
      a.loadMore();
    }
  } else {
    auto& n = *services_.notificationEvents;
    if (notificationsMore_.onScroll(position, maxExtent, !n.isLoadingMore() && n.hasMoreData())) {
      track("load_more_notification_events", std::string("Loading more notification events via scroll"));
      n.loadMore().detach();
    }
  }
}

}  // namespace tevra::insights
