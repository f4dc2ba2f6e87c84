/*
 * Builds the section as one tile for each alert of the store's group and turns the alerts'
 * notification lists into rows. HistorySection keeps the alerts and their expanded flags by index;
 * a click on a tile flips its flag and schedules the replacement of that one tile. An expanded
 * HistoryTile holds an observer that reads the alert's list and the known channels and rebuilds
 * the channel groups when they change. A collapsed tile has no observer and builds no history. The
 * options are held by reference throughout, so they must outlive the section.
 */
#include "tevra/presentation/features/insights/event_video_dialog/notification_history_section.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog.h"
#include "tevra/presentation/features/insights/event_video_dialog/store/notification_history.h"
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"
#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights::video {

namespace {

constexpr std::uint32_t kErrorRed = 0xFFB3261E;

void styled(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// Called inside a tile's observer, so observable state read here is tracked and a later change to
// the channels rebuilds the groups. No store, or an exception while reading it, gives an empty
// list; the history is then still shown, with subjects as plain labels instead of links.
std::vector<ChannelPtr> channelsOf(const EventVideoDialogOptions& o) {
  if (o.channels) return o.channels();
  try {
    auto store = ulvi::di::ServiceLocator::current().tryGet<ulvi::NotificationChannelStore>();
    if (!store) return {};
    const auto& list = store->observableNotificationChannels();
    // Copied, so the caller holds its own pointers and does not depend on the store's list.
    return std::vector<ChannelPtr>(list.begin(), list.end());
  } catch (...) {
    return {};
  }
}

// The id may match any of a channel's three identifiers, and the first match in list order wins. A
// missing or empty id is turned away first, as it could otherwise match a channel whose own
// identifier is empty. A null result means that the subject gets no link.
ChannelPtr resolveChannel(const std::optional<std::string>& id, const std::vector<ChannelPtr>& channels) {
  if (!id || id->empty()) return nullptr;
  for (const auto& c : channels) {
    if (!c) continue;
    if (c->oid() == *id || c->id() == *id || c->computedId() == *id) return c;
  }
  return nullptr;
}

// Lays out one step: status, time and delta on a line, with the optional message beneath.
Gtk::Widget* entryRow(const HistoryEntry& e) {
  const auto& r = e.record;
  auto* box = ui::named<Gtk::Box>("notificationHistoryEntry", Gtk::ORIENTATION_VERTICAL, 2);
  box->set_margin_start(16);
  styled(*box, "notification-history-entry");
  // Exactly one state class is added and an error wins: a record that is both an error and
  // absorbed is styled as an error.
  const char* state = r.isError ? "error" : r.absorbed ? "absorbed" : "plain";
  styled(*box, state);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  if (r.isError)
    line->pack_start(*ui::tevraSvgPicture("assets/icons/v2/error-outline.svg", 15, kErrorRed), Gtk::PACK_SHRINK);
  auto* status = ui::named<Gtk::Label>("notificationHistoryStatus", r.status);
  status->set_xalign(0);
  status->set_line_wrap(true);
  line->pack_start(*status, Gtk::PACK_EXPAND_WIDGET);
  auto* time = ui::named<Gtk::Label>("notificationHistoryTime", e.time);
  // A minimum width of 62 px with right-aligned text lines the times up from row to row; -1 leaves
  // the height to the label.
  time->set_size_request(62, -1);
  time->set_xalign(1);
  // An unreadable time shows as received: it wraps rather than widen the column.
  time->set_line_wrap(true);
  time->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  time->set_max_width_chars(10);
  time->set_justify(Gtk::JUSTIFY_RIGHT);
  styled(*time, "tabular");
  line->pack_start(*time, Gtk::PACK_SHRINK);
  // Created even without a delta: the empty label still takes its 46 px, so the times stay in line
  // between rows with and without one.
  auto* delta = ui::named<Gtk::Label>("notificationHistoryDelta", e.delta ? "(" + *e.delta + ")" : std::string());
  delta->set_size_request(46, -1);
  delta->set_xalign(1);
  styled(*delta, "tabular");
  line->pack_start(*delta, Gtk::PACK_SHRINK);
  box->pack_start(*line, Gtk::PACK_SHRINK);
  // An absent message and an empty one are treated alike, so neither leaves a blank line.
  if (r.message && !r.message->empty()) {
    auto* message = ui::named<Gtk::Label>("notificationHistoryMessage", *r.message);
    message->set_xalign(0);
    message->set_line_wrap(true);
    styled(*message, "notification-history-message");
    if (r.isError) message->set_margin_start(19);
    box->pack_start(*message, Gtk::PACK_SHRINK);
  }
  return box;
}

// The expanded state is fixed for the tile's lifetime. A click only calls toggle, and the owner
// then replaces the tile with one built the other way.
class HistoryTile final : public Gtk::Box {
 public:
  HistoryTile(AlertPtr alert, bool expanded, std::function<void()> toggle, const EventVideoDialogOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), alert_(std::move(alert)), options_(options) {
    set_name("notificationHistoryTile");
    styled(*this, "notification-history-tile");
    auto* header = ui::named<Gtk::Button>("notificationHistoryTileHeader");
    header->set_relief(Gtk::RELIEF_NONE);
    styled(*header, "no-highlight");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* arrow = ui::named<Gtk::Box>("circleArrowButton", Gtk::ORIENTATION_HORIZONTAL, 0);
    styled(*arrow, "circle-arrow-button");
    arrow->set_size_request(40, 40);
    auto* arrowIcon =
        ui::tevraSvgPicture(expanded ? "assets/icons/v2/arrow_top.svg" : "assets/icons/v2/arrow_bottom.svg", 32);
    arrowIcon->set_halign(Gtk::ALIGN_CENTER);
    arrow->pack_start(*arrowIcon, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*arrow, Gtk::PACK_SHRINK);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.detection_event_occurred"));
    title->set_xalign(0);
    title->set_ellipsize(Pango::ELLIPSIZE_END);  // the narrow column of a wide window holds the time whole
    row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*ui::named<Gtk::Label>("notificationHistoryTileTime",
                                           ulvi::DateTimeHelper::formatUtcToLocalTimeOnly(alert_->date())),
                    Gtk::PACK_SHRINK);
    header->add(*row);
    header->get_accessible()->set_name(ui::tr("tevra.detection_event_occurred"));
    // toggle must not delete this tile directly: the button inside it is still emitting its signal
    // while the handler runs.
    scope_.connect(header->signal_clicked(), std::move(toggle));
    pack_start(*header, Gtk::PACK_SHRINK);
    if (expanded) {
      // Follows the alert's list as the enrichment replaces it.
      body_ = std::make_unique<ui::Observer>([this] {
        // Both reads happen while the observer is tracking, which makes them the reasons for a
        // rebuild. An absent list is handled as an empty one.
        auto list = alert_->twilioList().value_or(ulvi::TwilioList{});
        auto channels = channelsOf(options_);
        // The widgets are built untracked, so anything observable read along the way does not
        // become a further reason to rebuild.
        return base::rx::untracked([&] { return buildGroups(list, channels); });
      });
      body_->set_margin_start(20);
      pack_start(*body_, Gtk::PACK_SHRINK);
    }
    show_all();
  }

 private:
  // Makes fresh widgets on each run and keeps nothing of the earlier groups. The list and the
  // channels are needed only during the call, so the observer's locals are enough; a click handler
  // takes its own copy of the channel pointer.
  std::unique_ptr<Gtk::Widget> buildGroups(const ulvi::TwilioList& list, const std::vector<ChannelPtr>& channels) {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 20);
    styled(*box, "notification-history-groups");
    const auto groups = notificationHistory(list, [](std::string_view key) { return ui::tr(key); });
    for (const auto& g : groups) {
      auto* group = ui::named<Gtk::Box>("notificationHistoryGroup", Gtk::ORIENTATION_VERTICAL, 8);
      auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
      const auto channel = resolveChannel(g.channelId, channels);
      if (channel) {
        auto* link = ui::named<Gtk::Button>("notificationHistoryChannelLink");
        link->set_relief(Gtk::RELIEF_NONE);
        auto* text = Gtk::make_managed<Gtk::Label>();
        text->set_line_wrap(true);
        // The subject is data placed in Pango markup, hence the escaping; the accessible name
        // takes the raw text.
        text->set_markup("<b><u>" + Glib::Markup::escape_text(g.subject) + "</u></b>");
        styled(*text, "notification-history-channel-link");
        link->add(*text);
        link->get_accessible()->set_name(g.subject);
        // The channel is captured by value, so the shared pointer keeps it alive for the click
        // even if the store has dropped it by then.
        scope_.connect(link->signal_clicked(), [this, channel] {
          if (options_.openChannel)
            options_.openChannel(*this, channel);
          else
            openNotificationChannel(*this, channel);
        });
        head->pack_start(*link, Gtk::PACK_SHRINK);
      } else {
        auto* subject = ui::named<Gtk::Label>("notificationHistorySubject");
        subject->set_line_wrap(true);
        subject->set_xalign(0);
        subject->set_markup("<b>" + Glib::Markup::escape_text(g.subject) + "</b>");
        head->pack_start(*subject, Gtk::PACK_SHRINK);
      }
      // The row has spacing 0, so the two leading spaces part the number from the subject: 123 is
      // shown as "(123)" after a gap.
      if (g.number) {
        auto* number = ui::named<Gtk::Label>("notificationHistoryNumber", "  (" + *g.number + ")");
        number->set_ellipsize(Pango::ELLIPSIZE_END);
        styled(*number, "dim-label");
        head->pack_start(*number, Gtk::PACK_SHRINK);
      }
      group->pack_start(*head, Gtk::PACK_SHRINK);
      for (const auto& e : g.entries) group->pack_start(*entryRow(e), Gtk::PACK_SHRINK);
      box->pack_start(*group, Gtk::PACK_SHRINK);
    }
    // The observer can run this again long after the tile's own show_all, so the new box has to
    // show its children itself.
    box->show_all();
    return box;
  }

  AlertPtr alert_;
  const EventVideoDialogOptions& options_;
  // Declared after alert_ and options_, which its callback reads, so it is destroyed before them.
  std::unique_ptr<ui::Observer> body_;
  ui::Scope scope_;
};

// The entries of alerts_ and expanded_ and the children of tiles_ run in parallel: index i means
// the same alert in all three. The alerts are taken once, at construction, so a child added to the
// group later gets no tile in this section.
class HistorySection final : public Gtk::Box {
 public:
  HistorySection(EventVideoDialogStore& store, const EventVideoDialogOptions& options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), alerts_(store.groupAlerts()), options_(options) {
    set_name("notificationHistorySection");
    expanded_.assign(alerts_.size(), false);
    // groupAlerts puts the dialog's own alert first, so that is the tile that starts open.
    if (!expanded_.empty()) expanded_[0] = true;
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.notification_history"));
    title->set_xalign(0);
    styled(*title, "notification-history-title");
    pack_start(*title, Gtk::PACK_SHRINK);
    tiles_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    pack_start(*tiles_, Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < alerts_.size(); ++i) tiles_->pack_start(*makeTile(i), Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // The toggle captures the index, not the tile, so it works the same for each replacement built
  // at that place.
  Gtk::Widget* makeTile(std::size_t i) {
    return Gtk::manage(new HistoryTile(
        alerts_[i], expanded_[i], [this, i] { onExpand(i); }, options_));
  }

  // Only that tile is rebuilt, after the click that asked for it has been handled.
  void onExpand(std::size_t i) {
    // Flipped before the task is posted, because makeTile reads the flag when the task runs.
    expanded_[i] = !expanded_[i];
    rebuild_ = base::async::Scheduler::current().post([this, i] {
      auto children = tiles_->get_children();
      if (i >= children.size()) return;
      // Removing a managed widget takes away the parent that would have freed it, so the old tile
      // is deleted by hand. The pointer in children stays valid between the two steps.
      tiles_->remove(*children[i]);
      delete children[i];
      auto* tile = makeTile(i);
      // pack_start appends, so the new tile must be moved back to its index: with three tiles, a
      // new tile 1 lands at position 2 and is then moved to 1. Without this the children would no
      // longer match alerts_.
      tiles_->pack_start(*tile, Gtk::PACK_SHRINK);
      tiles_->reorder_child(*tile, static_cast<int>(i));
    });
  }

  std::vector<AlertPtr> alerts_;
  const EventVideoDialogOptions& options_;
  std::vector<bool> expanded_;
  Gtk::Box* tiles_ = nullptr;
  base::async::TimerHandle rebuild_;  // cancelled with the section
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNotificationHistorySection(EventVideoDialogStore& store,
                                                            const EventVideoDialogOptions& options) {
  return std::make_unique<HistorySection>(store, options);
}

}  // namespace tevra::insights::video
