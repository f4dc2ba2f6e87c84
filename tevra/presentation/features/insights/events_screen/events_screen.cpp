/*
 * Shows the events screen: a head with filters, a bar for curating, and a stack with the alert
 * list and the notification list. The constructor wires the shared stores into an
 * EventsScreenStore, builds the widgets and then starts the reactions that keep them current. For
 * alerts, the store's sections are flattened into entries, each an index pair into sections_; the
 * list receives only their heights and asks back by index for a widget to build or rebind.
 * sections_ and entries_ therefore have to match whenever the list asks. Work put off to a later
 * turn captures a token of scope_ and stops when the screen is gone.
 */
#include "tevra/presentation/features/insights/events_screen/events_screen.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <cmath>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/computed.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/insights/event_filters_view.h"
#include "tevra/presentation/features/insights/events_screen/event_rows.h"
#include "tevra/presentation/features/insights/store/events_screen_store.h"
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/notification/kiosk_gesture_channel.h"
#include "ulvi_common/domain/entity/notification/notification_event_model.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/alert_store.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/domain/store/notification/notification_events_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/lazy_list.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/table_layout.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"
#include "ulvi_common/utils/bench_probe.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::insights {

namespace {

// A failure is shown as a warning, one step below an error. The switch has no default, so a
// compiler can point out a kind added later; plain leaves the switch for the neutral colour.
ui::SnackBarKind snackKindOf(Snack::Kind k) {
  switch (k) {
    case Snack::Kind::success:
      return ui::SnackBarKind::success;
    case Snack::Kind::failure:
      return ui::SnackBarKind::warning;
    case Snack::Kind::error:
      return ui::SnackBarKind::error;
    case Snack::Kind::plain:
      break;
  }
  return ui::SnackBarKind::neutral;
}

// What the alert list shows; a change rebuilds the entries that changed (all of them when the edit mode or the
// selection did).
struct AlertListShape {
  std::vector<ListEntry> entries;
  // Each entry's alert (none for a section header) and each section's title: what tells an entry from another
  // at the same place. An alert replaced by another record of it is another entry.
  std::vector<const ulvi::ObservableAlert*> alerts;
  // Indexed by section, like sections_. The titles are compared instead of the section numbers, so
  // a new section at the top does not make the sections below it look changed.
  std::vector<std::string> titles;
  bool editMode = false;
  std::vector<std::string> selection;
  bool operator==(const AlertListShape&) const = default;

  // Says whether entry `i` here and entry `j` of `other` would give the same widget. The alert's
  // position within its section counts too: when a new alert comes first in a section, the former
  // number 0 becomes number 1 and is built again, which keeps the stripes alternating.
  bool sameEntry(std::size_t i, const AlertListShape& other, std::size_t j) const {
    const auto& a = entries[i];
    const auto& b = other.entries[j];
    // A header shows its title only, whatever its section holds.
    const bool sameCount = a.kind == ListEntry::Kind::sectionHeader || a.count == b.count;
    return a.kind == b.kind && a.alert == b.alert && sameCount && a.hidden == b.hidden && a.open == b.open &&
           alerts[i] == other.alerts[j] && titles[a.section] == other.titles[b.section];
  }
};

class EventsScreenView final : public Gtk::Box {
 public:
  // The order matters: the store first, because the widgets' closures use it, then the widgets,
  // then the reactions that write to those widgets.
  explicit EventsScreenView(EventsScreenOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), options_(std::move(options)) {
    set_name("eventsScreen");
    auto& locator = ulvi::di::ServiceLocator::current();
    alerts_ = locator.get<ulvi::AlertStore>();
    filters_ = locator.get<ulvi::AlertFilterStore>();
    fleet_ = locator.get<ulvi::FleetStore>();
    // These three stores are optional and may be null, so each use below tests them; the three
    // above are used without a test.
    notifications_ = locator.tryGet<ulvi::NotificationEventsStore>();
    users_ = locator.tryGet<ulvi::UserStore>();
    messages_ = locator.tryGet<ulvi::MessageStore>();

    EventsScreenServices s;
    s.alerts = alerts_;
    s.filters = filters_;
    s.fleet = fleet_;
    s.notificationEvents = notifications_;
    // A function rather than a value, so the roles are read again at each call and a login during
    // the screen's life counts. Without a user store the roles keep their defaults.
    s.user = [users = users_] {
      CurationUser u;
      u.linuxKiosk = ulvi::KarvoApp::isLinuxKiosk();
      if (users) {
        u.kioskLoggedIn = users->isKioskLoggedIn();
        u.medAdmin = users->isMedAdmin();
        u.makerAdmin = users->isKarvoAdmin();
      }
      return u;
    };
    s.userEmail = [users = users_]() -> std::optional<std::string> {
      const auto user = users ? users->user() : nullptr;
      return user ? user->email() : std::nullopt;
    };
    // Plain `this` is enough here: the view owns the store, and tracking_ is declared before
    // store_, so it is destroyed after it.
    s.track = [this](std::string action, std::optional<std::string> details) {
      tracking_.trackUserAction(std::move(action), std::move(details));
    };
    s.pendingVideo = options_.pendingVideo;
    // The store may call this after waiting, by when the screen can be closed. The token is tested
    // before `*this` is used as the dialog's parent.
    s.openVideo = [this, token = scope_.token()](std::string id, std::string org) -> base::async::Task<void> {
      if (!token) co_return;
      co_await InsightsDialogUtils::showVideoDialogFromId(*this, std::move(id), std::move(org));
    };
    s.snack = [this](Snack sn) {
      // The host is looked up at each message, and a message is dropped when the screen is not
      // inside one.
      if (auto* host = ui::OverlayHost::of(*this)) host->showSnackBarText(sn.text, snackKindOf(sn.kind), sn.duration);
    };
    store_ = std::make_unique<EventsScreenStore>(std::move(s));

    tracking_.initEventTracking("events_insights_screen");
    build();
    // Comes before react: a GtkStack only switches to a child that is itself visible.
    show_all();
    react();
    // The deep-linked video once the first frame is out.
    Glib::signal_idle().connect_once([this, token = scope_.token()] {
      // A closed screen must not start looking for the video, since both store_ and options_
      // belong to it.
      if (!token) return;
      store_->waitForDataAndCheckVideoParams(options_.videoId, options_.organizationLabel).detach();
    });
  }

 private:
  void build() {
    // Set before the head exists, so its first build already uses the width the screen was opened
    // with.
    headWidth_.set(options_.width);
    // The head (the filters and the toolbar) comes in the turn after the first frame: built with the rest, the
    // press's turn held the loop 40-60 ms.
    auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    slot->set_name("eventsHead");
    if (options_.followWindow) {
      // The head never sets the window's least width (its row laid out for a wide window would hold the window
      // wide): a narrower window lays it out anew, narrow filters below 600 px.
      auto* holder = Gtk::make_managed<Gtk::ScrolledWindow>();
      // EXTERNAL lets the content be wider than the holder without a scroll bar, so its width is
      // no minimum for the window. NEVER in the vertical direction keeps the full height of the
      // head requested.
      holder->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
      holder->add(*slot);
      pack_start(*holder, Gtk::PACK_SHRINK);
      // An allocation is the sign that the window may have a new width; the handler itself decides
      // whether that changes anything.
      scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) { followWindowWidth(); });
    } else {
      pack_start(*slot, Gtk::PACK_SHRINK);
    }
    // An empty place at the top of the screen: the body is packed below it right away, and
    // buildHead fills it later without disturbing the order.
    headSlot_ = slot;
    // Then, a turn of its own after the head, the filter synchronised with the alerts held and the fleet (every
    // room of 2,000 read again: 10-20 ms) and the alert store told the organization. The stores keep the filter
    // in step with both as they change, so the first frame lists what it would list after.
    Glib::signal_idle().connect_once([this, token = scope_.token()] {
      if (!token) return;
      buildHead();
      // Nested, so it is queued only after the head is built and the loop can draw in between. The
      // token is tested again because the screen can close between the two turns.
      Glib::signal_idle().connect_once([this, token] {
        if (token) store_->initializeData();
      });
    });
    // Decided once from the opening width; a later resize neither adds nor removes the gap.
    if (ui::widthClass(options_.width) >= ui::WidthClass::sizeXl) {
      auto* gap = Gtk::make_managed<Gtk::Box>();
      gap->set_size_request(-1, 8);
      pack_start(*gap, Gtk::PACK_SHRINK);
    }
    buildBody();
  }

  void buildHead() {
    // Builds the head again when one of the two values read outside `untracked` changes: the right
    // to curate or the width. What the section reads while it is being made does not count, or a
    // change of filter could replace the very control in use.
    auto* head = Gtk::make_managed<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      const bool canEdit = store_->canEditCuration();
      const double width = headWidth_.get();
      return base::rx::untracked([&] {
        DropdownsSectionOptions o;
        o.viewMode = [this] { return store_->viewMode(); };
        o.onViewModeChanged = [this](EventsViewMode m) { store_->setViewMode(m); };
        // Left empty for a user who may not curate, so the section has no action to offer.
        if (canEdit) o.onEditCuration = [this] { store_->enterEditMode(); };
        o.width = width;
        o.toolbar = EventsToolbarServices::fromLocator(ulvi::di::ServiceLocator::current(), width);
        o.alerts = alerts_;
        auto services = EventFilterServices::fromLocator();
        services.width = width;
        return makeDropdownsSection(std::move(o), std::move(services));
      });
    });
    headSlot_->pack_start(*head, Gtk::PACK_SHRINK);
    // The screen's own show_all ran in an earlier turn, so what is added now has to be shown here.
    head->show_all();
  }

  void buildBody() {
    // The bar is built again when something curationBar read changes: the view mode, the edit mode
    // or the selection's state.
    auto* bar = Gtk::make_managed<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> { return curationBar(); });
    pack_start(*bar, Gtk::PACK_SHRINK);

    stack_ = Gtk::make_managed<Gtk::Stack>();
    auto* alertsPage = Gtk::make_managed<Gtk::Overlay>();
    // The list knows entries by index only. The builder makes a widget for one, while the rebinder
    // below may reuse a row for another alert and answers false when a new one has to be built.
    alertList_ = Gtk::make_managed<ui::LazyList>([this](std::size_t i, int) { return buildAlertEntry(i); });
    alertList_->set_name("eventsList");
    alertList_->setRebinder([this](Gtk::Widget& w, std::size_t i, int) { return rebindAlertRow(w, i); });
    alertList_->onScrolled = [this](double pos, double max) { store_->onScroll(pos, max); };
    // Most width changes need nothing here. Only crossing 600 px does, because cards and rows
    // differ in height, 176 against 64, and the list must have the new heights.
    alertList_->onWidthChanged = [this](int) {
      if (cardsNow() != cardsShown_) {
        cardsShown_ = cardsNow();
        applyEntries();
      }
    };
    alertsPage->add(*alertList_);
    alertsEmpty_ = ui::named<Gtk::Box>("eventsEmpty", Gtk::ORIENTATION_VERTICAL, 8);
    alertsEmpty_->set_valign(Gtk::ALIGN_CENTER);
    alertsEmpty_->set_halign(Gtk::ALIGN_CENTER);
    alertsEmpty_->pack_start(*Gtk::make_managed<Gtk::Image>("edit-find-symbolic", Gtk::ICON_SIZE_DIALOG),
                             Gtk::PACK_SHRINK);
    alertsEmpty_->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.no_events_found")), Gtk::PACK_SHRINK);
    alertsEmpty_->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.no_events_found_description")),
                             Gtk::PACK_SHRINK);
    // What it holds is shown now: the screen's show_all stops at a part kept hidden until it is wanted.
    alertsEmpty_->show_all();
    alertsEmpty_->hide();
    alertsEmpty_->set_no_show_all(true);
    alertsPage->add_overlay(*alertsEmpty_);
    progress_ = ui::named<Gtk::Spinner>("eventsProgress");
    progress_->set_valign(Gtk::ALIGN_CENTER);
    progress_->set_halign(Gtk::ALIGN_CENTER);
    progress_->set_size_request(48, 48);
    // Keeps the screen's show_all from revealing the spinner; the progress reaction decides when
    // it is visible.
    progress_->set_no_show_all(true);
    alertsPage->add_overlay(*progress_);
    stack_->add(*alertsPage, "alerts");

    pack_start(*stack_, Gtk::PACK_EXPAND_WIDGET);
  }

  // The notification events' page, made when that mode is first shown: the screen opens on the alerts.
  void buildNotificationPage() {
    // The reaction to the view mode calls this at each switch to the notifications; the page, its
    // list and its reaction must exist once only.
    if (notifList_) return;
    auto* notifPage = Gtk::make_managed<Gtk::Overlay>();
    notifList_ = Gtk::make_managed<ui::LazyList>([this](std::size_t i, int) { return buildNotificationEntry(i); });
    notifList_->set_name("notificationEventsList");
    ui::markTable(notifList_->entries());
    notifList_->onScrolled = [this](double pos, double max) { store_->onScroll(pos, max); };
    notifPage->add(*notifList_);
    notifEmpty_ = ui::named<Gtk::Box>("notificationEventsEmpty", Gtk::ORIENTATION_VERTICAL, 8);
    notifEmpty_->set_valign(Gtk::ALIGN_CENTER);
    notifEmpty_->set_halign(Gtk::ALIGN_CENTER);
    notifEmpty_->pack_start(
        *Gtk::make_managed<Gtk::Image>("preferences-system-notifications-symbolic", Gtk::ICON_SIZE_DIALOG),
        Gtk::PACK_SHRINK);
    notifEmpty_->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.no_notification_events_found")),
                            Gtk::PACK_SHRINK);
    notifEmpty_->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.no_notification_events_description")),
                            Gtk::PACK_SHRINK);
    notifEmpty_->show_all();
    notifEmpty_->hide();
    notifEmpty_->set_no_show_all(true);
    notifPage->add_overlay(*notifEmpty_);
    notifProgress_ = ui::named<Gtk::Spinner>("notificationEventsProgress");
    notifProgress_->set_valign(Gtk::ALIGN_CENTER);
    notifProgress_->set_halign(Gtk::ALIGN_CENTER);
    notifProgress_->set_size_request(48, 48);
    notifProgress_->set_no_show_all(true);
    notifPage->add_overlay(*notifProgress_);
    // Shown before the caller selects it by name, as the stack does not switch to a hidden child.
    // The screen's show_all is long past when this page is made.
    notifPage->show_all();
    stack_->add(*notifPage, "notificationEvents");
    // The progress reaction may have run while this spinner did not exist yet, so a load already
    // under way is taken over here.
    if (store_->showsProgress()) {
      notifProgress_->show();
      notifProgress_->start();
    }
    // Without the store there is nothing to follow, and the page remains an empty list.
    if (!notifications_) return;
    scope_.react([this] { return ulvi::withKioskGestureChannel(notifications_->events()); },
                 [this](const std::vector<ulvi::NotificationEventModel>& events) {
                   // Stored before setEntries, since the list builds its widgets from
                   // notifEvents_.
                   notifEvents_ = events;
                   std::vector<int> heights;
                   // Entry 0 is the header and entry i is event i - 1: three events give the
                   // heights 88, 92, 92, 92. Without events the header is left out too, so the
                   // empty message does not stand under column heads.
                   if (!events.empty()) {
                     heights.push_back(kNotificationHeaderHeight);
                     heights.insert(heights.end(), events.size(), kNotificationRowHeight);
                   }
                   notifList_->setEntries(std::move(heights));
                   notifEmpty_->set_visible(events.empty() && !notifications_->isLoading());
                 });
  }

  // Outside the alerts' edit mode it gives an empty box, since the observer needs a widget in any
  // case. The tests read both modes, so entering edit mode brings the bar.
  std::unique_ptr<Gtk::Widget> curationBar() {
    if (store_->viewMode() != EventsViewMode::alerts || !store_->editMode()) return std::make_unique<Gtk::Box>();
    const auto state = store_->barState();
    auto bar = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar->set_name("curationBar");
    bar->get_style_context()->add_class("curation-bar");
    // Captures `bar` by reference, which is fine because it is called only inside this function;
    // the click handlers passed to it capture `this` instead. A null icon gives a button with text
    // only.
    auto button = [&](const char* key, const char* icon, const std::string& textKey, bool enabled,
                      std::function<void()> run) {
      auto* b = ui::named<Gtk::Button>(key);
      b->set_relief(Gtk::RELIEF_NONE);
      auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      if (icon) inner->pack_start(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
      inner->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr(textKey)), Gtk::PACK_SHRINK);
      b->add(*inner);
      b->get_accessible()->set_name(ui::tr(textKey));
      b->set_sensitive(enabled);
      b->signal_clicked().connect(std::move(run));
      bar->pack_start(*b, Gtk::PACK_SHRINK);
    };
    // Grouping and ungrouping share one place, as do hiding and unhiding below: the state says
    // which of the two is offered and, separately, whether it is enabled.
    if (state.showsUngroup)
      button("curationUngroup", "edit-cut-symbolic", "tevra.curation.ungroup", state.ungroupEnabled,
             [this] { store_->ungroupSelection().detach(); });
    else
      button("curationGroup", "list-add-symbolic", "tevra.curation.group", state.groupEnabled,
             [this] { store_->groupSelection().detach(); });
    if (state.showsUnhide)
      button("curationUnhide", "view-reveal-symbolic", "tevra.curation.unhide", state.unhideEnabled,
             [this] { store_->unhideSelection().detach(); });
    else
      button("curationHide", "view-conceal-symbolic", "tevra.curation.hide", state.hideEnabled,
             [this] { confirmAndHide().detach(); });
    button("curationCancel", nullptr, "common.cancel", state.cancelEnabled, [this] { store_->exitEditMode(); });
    auto text = ui::tr("tevra.curation.selected");
    // Replaces each "{count}", 7 characters long. The loop ends because the number put in contains
    // no braces: with 3 selected, "{count} selected" becomes "3 selected".
    for (auto p = text.find("{count}"); p != std::string::npos; p = text.find("{count}"))
      text.replace(p, 7, std::to_string(state.count));
    auto* selected = ui::named<Gtk::Label>("curationSelected", text);
    selected->set_xalign(0);
    selected->set_margin_start(8);
    bar->pack_start(*selected, Gtk::PACK_EXPAND_WIDGET);
    bar->show_all();
    return bar;
  }

  base::async::Task<void> confirmAndHide() {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) co_return;
    // Taken before the question is shown. The dialog can stay open for long, and on resuming the
    // token is the only thing that may be consulted before `this`.
    const auto token = scope_.token();
    // A named value, not a braced temporary: g++ 12 destroys a temporary aggregate among a co_await's arguments
    // twice.
    ui::ConfirmButtons buttons;
    buttons.cancelKey = "common.cancel";
    buttons.confirmKey = "tevra.curation.hide_confirm";
    auto ask = ui::showConfirm(*host, "tevra.curation.hide", "tevra.curation.hide_warning", std::move(buttons));
    const bool yes = co_await std::move(ask);
    // A refusal and a closed screen end alike, without touching the store.
    if (!yes || !token) co_return;
    co_await store_->hideSelection();
  }

  void react() {
    // The fleet's room labels, kept while the screen lives: a row asks whether its room exists, and a drag of the
    // scroll bar builds a page of rows a frame (a scan of 2,000 rooms a row, recomputed unobserved, was most of
    // a frame). First read on the next turn, apart from the press that made the screen (some 8 ms at 2,000
    // rooms): a post runs ahead of the redraw, so the first frame's rows have their room links.
    scope_.keep(base::async::Scheduler::current().post([this] {
      scope_.react(
          [this] {
            std::unordered_set<std::string> labels;
            // Null rooms and rooms without a label are skipped; two rooms with the same label
            // count once, which is enough to answer whether a label exists.
            for (const auto& r : fleet_->allRooms())
              if (r)
                if (auto label = r->label()) labels.insert(std::move(*label));
            return labels;
          },
          [this](const std::unordered_set<std::string>& labels) {
            // Stored first, as the rebuilt rows read it in rowOptions. A full rebuild is needed
            // because the labels are not part of AlertListShape, so comparing shapes would find
            // nothing to do.
            roomLabels_ = labels;
            alertList_->rebuild();  // the rows' room links
          });
    }));
    scope_.react([this] { return store_->viewMode(); },
                 [this](EventsViewMode m) {
                   // The page has to be in the stack before the next line selects it by name.
                   if (m == EventsViewMode::notificationEvents) buildNotificationPage();
                   stack_->set_visible_child(m == EventsViewMode::alerts ? "alerts" : "notificationEvents");
                 });
    scope_.react([this] { return std::make_pair(alerts_->filteredAlertCount(), alerts_->isLoading()); },
                 [this](const std::pair<std::size_t, bool>& listed) {
                   // The count and the loading flag serve as the signal; the store looks up for
                   // itself what they mean for it.
                   store_->onAlertsChanged();
                   if (ulvi::bench_probe::on())
                     ulvi::bench_probe::mark("events listed " + std::to_string(listed.first) + " loading " +
                                             (listed.second ? "1" : "0"));
                 });
    scope_.react([this] { return store_->showsProgress(); },
                 [this](bool on) {
                   // Each spinner shows in its own mode only, so a load for one list does not
                   // cover the other.
                   progress_->set_visible(on && store_->viewMode() == EventsViewMode::alerts);
                   // Null until the notification page is first opened; buildNotificationPage then
                   // takes over the state.
                   if (notifProgress_)
                     notifProgress_->set_visible(on && store_->viewMode() == EventsViewMode::notificationEvents);
                   if (on) {
                     progress_->start();
                     if (notifProgress_) notifProgress_->start();
                   }
                 });
    scope_.react(
        [this] {
          AlertListShape shape;
          // Kept in the field because entries refer to alerts by section and position. An equal
          // shape means the same records at the same positions, so entries_ taken from it still
          // fits the new sections_.
          sections_ = store_->sections();
          shape.entries = listEntries(sections_, openRuns_.get());
          // Told apart by their records (below), not by copies of 100,000 ids at each change.
          for (const auto& s : sections_) shape.titles.push_back(s.titleKey);
          shape.alerts.reserve(shape.entries.size());
          // The record's address is its identity here and is only compared. A header has no alert,
          // so it gets null instead of looking one up in its section.
          for (const auto& e : shape.entries)
            shape.alerts.push_back(
                e.kind == ListEntry::Kind::sectionHeader ? nullptr : sections_[e.section].events[e.alert].get());
          shape.editMode = store_->editMode();
          shape.selection = store_->selection();
          // Read only to make the reaction depend on the taps. The value is not in the shape;
          // applyEntries compares it with shownTaps_ so that the header's "n/7" is renewed.
          purgeTaps_.get();
          // Also outside the shape and compared in applyEntries, against shownUnwatched_.
          if (messages_) unwatched_ = messages_->getAllUnwatchedAlertIds();
          return shape;
        },
        [this](const AlertListShape& shape) {
          // Replaced before the list is told, because the list asks for widgets by index into
          // entries_.
          entries_ = shape.entries;
          applyEntries(shape);
          // Looks at all alerts held, not the filtered ones. While nothing has arrived yet the
          // empty message waits; if alerts are there but the filters leave none, it shows even
          // during a load.
          const bool waiting = (alerts_->isLoading() || store_->initialLoading()) && alerts_->alerts().empty();
          alertsEmpty_->set_visible(!waiting && entries_.empty());
        });
  }

  std::unique_ptr<Gtk::Widget> buildAlertEntry(std::size_t i) {
    // An index past the end gives no widget rather than reading outside entries_.
    if (i >= entries_.size()) return nullptr;
    const auto e = entries_[i];
    const auto& section = sections_[e.section];
    switch (e.kind) {
      case ListEntry::Kind::sectionHeader: {
        const auto title = ui::tr(section.titleKey);
        // Compares the translation key, not the translated title, so it holds in each language.
        const bool today = section.titleKey == "tevra.today";
        const bool debug = options_.debugPrinting ? options_.debugPrinting() : ulvi::Logger::isDebugPrintingEnabled();
        const bool armed = today && purgeGestureArmed(title, debug, users_ && users_->isKarvoAdmin());
        // peek, because the reaction above already follows the taps. A header that is not armed
        // passes 0, which shows no tag, and its tap does nothing.
        return makeAlertSectionHeader(title, armed ? purgeTaps_.peek() : 0, [this, armed] {
          if (armed) tapToday();
        });
      }
      case ListEntry::Kind::hiddenRun: {
        // Copied for the handler: by the time of a click sections_ may have been replaced and the
        // index may point to another alert.
        const auto id = section.events[e.alert]->id();
        return makeHiddenAlertsGroup(e.count, e.open, [this, id] {
          openRuns_.update([&](std::vector<std::string>& ids) {
            // A toggle in one step: erase returns how many were removed, and 0 means the run was
            // folded, so its id is added and it opens. The list reaction reads openRuns_ and lists
            // the entries again.
            if (std::erase(ids, id) == 0) ids.push_back(id);
          });
        });
      }
      case ListEntry::Kind::row:
        break;
    }
    return makeAlertEntry(rowOptions(e));
  }

  // Entry `i`'s row shown by a row widget the list built for another entry, when it can.
  bool rebindAlertRow(Gtk::Widget& widget, std::size_t i) {
    // Only alert rows can take over a widget; headers and hidden runs are built each time.
    if (i >= entries_.size() || entries_[i].kind != ListEntry::Kind::row) return false;
    return rebindAlertEntry(widget, rowOptions(entries_[i]));
  }

  // Gathers what one row shows and does. The handlers capture the id, the room or the alert by
  // value and not the entry, because a row can outlive the sections_ it was built from.
  AlertRowOptions rowOptions(const ListEntry& e) {
    const auto alert = sections_[e.section].events[e.alert];
    const auto room = alert->room().value_or("");
    AlertRowOptions o;
    o.alert = alert;
    // The position within its section, so the stripes start anew below each header.
    o.index = e.alert;
    o.hidden = e.hidden;
    // Cards below 600 px of window, as the window is now (the list rebuilds its entries when it resizes).
    o.card = cardsNow();
    o.editMode = store_->editMode();
    o.selected = store_->isSelected(alert->id());
    // An alert can name a room that the fleet does not have; the row then shows the name without a
    // link.
    o.roomExists = !room.empty() && roomLabels_.contains(room);
    // Unwatched alerts are known by their capture id, while the selection above uses the alert's
    // own id.
    o.unwatched = unwatched_.contains(alert->captureId());
    o.onToggle = [this, id = alert->id()] { store_->toggleSelection(id); };
    o.onRoom = [this, room] { openInsightsRoomDetailsByLabel(*this, room); };
    o.onVideo = [this, alert] {
      InsightsDialogUtils::showSensorDetailsHalfScreen(*this, alertItemModelOf(*alert), alert);
    };
    return o;
  }

  // Must agree with what buildAlertEntry makes for the entry. The look is passed in, so one pass
  // over the list uses a single answer even though cardsNow reads the window.
  int heightOf(const ListEntry& e, bool cards) const {
    switch (e.kind) {
      case ListEntry::Kind::sectionHeader:
        return kSectionHeaderHeight;
      case ListEntry::Kind::hiddenRun:
        return kHiddenRunHeight;
      case ListEntry::Kind::row:
        break;
    }
    return cards ? kAlertCardHeight : kAlertRowHeight;
  }

  // Gives the list all heights anew. It does not touch shown_: the overload below records the
  // shape itself, and a mere change of width leaves the shape as it was.
  void applyEntries() {
    const bool cards = cardsShown_ = cardsNow();
    std::vector<int> heights;
    heights.reserve(entries_.size());
    for (const auto& e : entries_) heights.push_back(heightOf(e, cards));
    alertList_->setEntries(std::move(heights));
  }

  // The list after a change of what it shows: when only entries changed, those between the unchanged first and
  // last ones are built again and the widgets of the others stay (a new alert at the top of 100,000 rebuilds the
  // few in sight, not every one); a change of mode, selection, card look or what the rows mark rebuilds all.
  void applyEntries(const AlertListShape& shape) {
    const bool cards = cardsNow();
    // shown_ is empty before the first list, which therefore goes the full way. The unwatched
    // marks and the taps affect widgets whose entries compare equal, so they have to be checked
    // apart.
    const bool sameLook = shown_ && cards == cardsShown_ && shown_->editMode == shape.editMode &&
                          shown_->selection == shape.selection && shownUnwatched_ == unwatched_ &&
                          shownTaps_ == purgeTaps_.peek();
    shownUnwatched_ = unwatched_;
    shownTaps_ = purgeTaps_.peek();
    if (!sameLook) {
      applyEntries();
      shown_ = shape;
      return;
    }
    const auto& old = *shown_;
    const std::size_t before = old.entries.size();
    const std::size_t after = shape.entries.size();
    // Counts the equal entries at the start. With 5 old and 6 new entries, the first 2 and last 3
    // equal, head is 2 and tail becomes 3: nothing is removed and one entry is inserted at 2.
    std::size_t head = 0;
    while (head < before && head < after && shape.sameEntry(head, old, head)) ++head;
    // Counted from the end, but never into the head: from two identical entries down to one, head
    // takes 1 and tail stays 0, so exactly one entry is removed. Without that bound an entry could
    // count twice and the subtractions below would wrap.
    std::size_t tail = 0;
    while (tail < before - head && tail < after - head && shape.sameEntry(after - 1 - tail, old, before - 1 - tail))
      ++tail;
    std::vector<int> heights;
    heights.reserve(after - head - tail);
    for (std::size_t i = head; i < after - tail; ++i) heights.push_back(heightOf(shape.entries[i], cards));
    // From `head` on, the old entries that did not match give way to as many as there are heights.
    // If nothing changed this is an empty replacement.
    alertList_->replace(head, before - head - tail, std::move(heights));
    shown_ = shape;
  }

  // The head's width for a window `w` wide: the download control changes below 400 px, the filters below 600 px
  // and the wide row's items shrink below 1024 px, so the head is built again only when the window crosses one of
  // those widths or changes by a step between 600 and 1024.
  static double headWidthFor(double w) {
    // Maps a range of widths to one value, so that comparing results shows whether a rebuild is
    // due: 1100 and 1900 both give 1280, 350 gives 399, 500 gives 599, and 700 gives 672, as does
    // any width up to 703.
    if (w >= 1024) return 1280;
    if (w < 400) return 399;
    if (w < 600) return 599;
    return std::floor(w / 32) * 32;
  }

  void followWindowWidth() {
    const auto* top = get_toplevel();
    // Before the screen is in a window, the top of the tree is no toplevel, and a width of 1 means
    // that it has no real size yet. While a relayout is pending, further allocations add no second
    // one.
    if (!top || !top->get_is_toplevel() || top->get_allocated_width() <= 1 || relayoutPending_) return;
    // peek, as this is a plain signal handler and not something to be run again when the width
    // changes.
    if (headWidthFor(top->get_allocated_width()) == headWidth_.peek()) return;
    relayoutPending_ = true;
    // Not inside the allocation: the head is rebuilt once the window's size is settled.
    Glib::signal_idle().connect_once([this, token = scope_.token()] {
      if (!token) return;
      // Cleared before the width is set, so that an allocation caused by the new head can ask for
      // another relayout.
      relayoutPending_ = false;
      const auto* top = get_toplevel();
      // Measured again rather than carried over, since the window may have been resized further in
      // the meantime. Setting the value makes the head's observer build the head anew.
      if (top && top->get_is_toplevel()) headWidth_.set(headWidthFor(top->get_allocated_width()));
    });
  }

  bool cardsNow() const {
    const auto* top = get_toplevel();
    // Until the window has a real size, the width the screen was opened with decides, so the first
    // entries already have the likely look.
    const double w =
        top && top->get_is_toplevel() && top->get_allocated_width() > 1 ? top->get_allocated_width() : options_.width;
    return w < kCardWidthBelow;
  }

  // Reached only from an armed "today" header. Taps 1 to 6 are counted and shown; the seventh
  // clears the alerts and puts the alert store back into its loading state.
  void tapToday() {
    const int taps = purgeTaps_.peek() + 1;
    if (taps <= 6) {
      purgeTaps_.set(taps);
      return;
    }
    auto& log = ulvi::Logger::instance();
    log.debug("🚨 HACK DEBUG ACTIVÉ ! Purge des alertes et redémarrage REVozodi");
    alerts_->clearAlerts();
    alerts_->setLoadingState(true);
    alerts_->setLoadingProgress(0);
    alerts_->forceClearTotalAlertsExpected();
    alerts_->setError(std::nullopt);
    log.debug("✅ Alertes purgées, états reset, prêt pour resynchronisation !");
    if (auto* host = ui::OverlayHost::of(*this))
      host->showSnackBar("insights.debug.purged", ui::SnackBarKind::warning, base::async::Millis(3000));
    // Back to 0, so the header loses its tag and the next purge takes seven taps again.
    purgeTaps_.set(0);
  }

  std::unique_ptr<Gtk::Widget> buildNotificationEntry(std::size_t i) {
    if (i == 0) return makeNotificationEventsHeader(ui::tr("insights.notification_events"));
    // Entry 1 is event 0, hence the shift; an index past the events gives no widget.
    if (i - 1 >= notifEvents_.size()) return nullptr;
    // A copy, which the three handlers copy in turn: notifEvents_ is replaced whenever the events
    // change, while a row already built keeps working with its own event.
    const auto event = notifEvents_[i - 1];
    NotificationRowCallbacks c;
    c.onChannel = [this, event] { openChannel(event); };
    c.onRoom = [this, event] { openRoom(event); };
    c.onAlert = [this, event] { store_->openNotificationAlert(event); };
    return makeNotificationEventRow(NotificationEventRowModel::of(event, i - 1), std::move(c));
  }

  void openRoom(const ulvi::NotificationEventModel& event) {
    if (!event.room) return;
    // The room is looked for at the click, because the event only carries a label and the fleet
    // may have changed since. If no room has that label, the user is told instead of getting an
    // empty page.
    for (const auto& r : fleet_->allRooms())
      if (r && r->label() == *event.room) {
        openInsightsRoomDetailsByLabel(*this, *event.room);
        return;
      }
    ulvi::Logger::instance().debug("[NotificationEvents] Room not found: " + *event.room);
    if (auto* host = ui::OverlayHost::of(*this))
      host->showSnackBarText(ui::tr("insights.room_not_found") + ": " + *event.room, ui::SnackBarKind::neutral);
  }

  void openChannel(const ulvi::NotificationEventModel& event) {
    if (!event.channelId) return;
    // Looked up at the click and optional. Without the store, the user gets the same message as
    // for a channel that is not in it.
    auto channels = ulvi::di::ServiceLocator::current().tryGet<ulvi::NotificationChannelStore>();
    if (channels)
      for (const auto& c : channels->observableNotificationChannels().peek())
        if (c && (c->oid() == *event.channelId || c->id() == *event.channelId || c->computedId() == *event.channelId)) {
          openNotificationChannel(*this, c);
          return;
        }
    if (auto* host = ui::OverlayHost::of(*this))
      host->showSnackBar("insights.channels.no_permission", ui::SnackBarKind::warning, base::async::Millis(4000));
  }

  EventsScreenOptions options_;
  std::shared_ptr<ulvi::AlertStore> alerts_;
  std::shared_ptr<ulvi::AlertFilterStore> filters_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  std::shared_ptr<ulvi::NotificationEventsStore> notifications_;
  std::shared_ptr<ulvi::UserStore> users_;
  std::shared_ptr<ulvi::MessageStore> messages_;
  // The look that the list's present heights were computed for. Comparing it with cardsNow tells
  // whether a resize crossed the limit.
  bool cardsShown_ = false;
  // Observable because the head's observer follows it; followWindowWidth sets it when the window
  // calls for another layout.
  base::rx::Observable<double> headWidth_{1280, "EventsScreen.headWidth"};
  bool relayoutPending_ = false;
  // What the list's widgets were built from: the shape last applied, and what rows and headers mark.
  std::optional<AlertListShape> shown_;
  // Copies of unwatched_ and of the taps from the last time entries were applied, kept apart from
  // the current values so that a change can be noticed.
  std::set<std::string> shownUnwatched_;
  int shownTaps_ = 0;
  ulvi::EventTrackingMixin tracking_;
  std::unique_ptr<EventsScreenStore> store_;
  // The id of the alert that stands for each unfolded run. Ids rather than positions, so a run
  // stays open when new alerts move it.
  base::rx::Observable<std::vector<std::string>> openRuns_{{}, "_AlertSection.openRuns"};
  base::rx::Observable<int> purgeTaps_{0, "_AlertSection.titleTaps"};
  // Written while the list reaction computes, and entries_ just after, when its result is applied;
  // an entry's section and alert numbers are positions in here.
  std::vector<PeriodSection> sections_;
  std::vector<ListEntry> entries_;
  std::set<std::string> unwatched_;
  std::unordered_set<std::string> roomLabels_;
  std::vector<ulvi::NotificationEventModel> notifEvents_;
  Gtk::Box* headSlot_ = nullptr;
  Gtk::Stack* stack_ = nullptr;
  ui::LazyList* alertList_ = nullptr;
  // This list, notifEmpty_ and notifProgress_ are null until buildNotificationPage has run.
  ui::LazyList* notifList_ = nullptr;
  Gtk::Box* alertsEmpty_ = nullptr;
  Gtk::Box* notifEmpty_ = nullptr;
  Gtk::Spinner* progress_ = nullptr;
  Gtk::Spinner* notifProgress_ = nullptr;
  // Declared last and so destroyed before the other fields, which the reactions held by it read
  // and write. New fields belong above it.
  ui::Scope scope_;
};

}  // namespace

// The screen without a title or scaffold, for a caller that provides its own surroundings.
std::unique_ptr<Gtk::Widget> makeEventsScreenBody(EventsScreenOptions options) {
  return std::make_unique<EventsScreenView>(std::move(options));
}

// The same body inside the application's scaffold, with the translated title.
std::unique_ptr<Gtk::Widget> makeEventsScreen(EventsScreenOptions options) {
  return ui::makeKarvoScaffold(makeEventsScreenBody(std::move(options)),
                               {.title = ui::tr("insights.events"), .backgroundClass = {}});
}

}  // namespace tevra::insights
