/*
 * Shows one room's events over a period as a vertical box. Header and body are builder functions
 * inside observers that read the store; the events row between them is built once. Period choice,
 * "Show more" and "See All" go through later(), so the store changes on a following loop turn and
 * the observers rebuild after the handler has ended. buildBody() works out one wide flag and hands
 * it to each row, so headings, rows and video buttons agree on the layout.
 */
#include "tevra/presentation/features/kiosk/room_summary/summary_section.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <algorithm>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/kiosk/room_summary/events_count_tiles_section.h"
#include "tevra/presentation/features/kiosk/room_summary/store/summary_periods.h"
#include "tevra/presentation/features/kiosk/room_summary/watch_video_button.h"
#include "ulvi_common/core/extensions/alert_type_ext.h"
#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::kiosk::summary {
namespace {

// A width of exactly 1000 is already wide. buildRow() also passes this value on as the button's
// width.
constexpr double kWide = 1000;
constexpr std::uint32_t kIconTint = 0x99102444;  // 0xFF102444 at 60 %

void addClass(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// Types without a case of their own share the no-bed-return icon, so a new alert type still gets a
// picture without a change here.
std::string rowIcon(ulvi::AlertType type) {
  switch (type.value()) {
    case ulvi::AlertType::Value::bedExit:
      return "assets/icons/v2/icon-bed-exit.svg";
    case ulvi::AlertType::Value::fall:
      return "assets/icons/v2/fall-alert-icon.svg";
    case ulvi::AlertType::Value::longTermMissing:
      return "assets/icons/v2/long-term-missing.svg";
    default:
      return "assets/icons/v2/icon-no-bed-return.svg";
  }
}

// Used when the options give no openVideo. The texts come from the item model, captured by value
// so that the builder does not depend on the caller's reference. Without an overlay host around
// the context nothing opens.
void openVideoPlaceholder(Gtk::Widget& context, const AlertPtr&, const AlertItemModel& item) {
  auto* host = ui::OverlayHost::of(context);
  if (!host) return;
  ui::TevraDialogManager::showSlideDialog(
      *host,
      [item](ui::DialogHandle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
        box->set_name("eventVideoPlaceholder");
        for (const std::string& line : {item.type, item.date, item.careUnit, item.room})
          box->pack_start(*Gtk::make_managed<Gtk::Label>(line), Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      },
      "SensorDetails")
      .detach();
}

// Replaces the first "{count}", whose 7 characters are the length given to replace(). With 12
// remaining, a text such as "Show {count} more" becomes "Show 12 more"; a translation without the
// mark is returned unchanged.
std::string showMoreText(std::size_t remaining) {
  std::string text = ui::tr("tevra.summary.show_more");
  if (const auto at = text.find("{count}"); at != std::string::npos) text.replace(at, 7, std::to_string(remaining));
  return text;
}

// Log text in the set's sorted order: b and a give "{a, b}", an empty set gives "{}". The opening
// brace alone has size 1, which is how the first id goes without a comma.
std::string idsText(const std::set<std::string>& ids) {
  std::string out = "{";
  for (const auto& id : ids) out += (out.size() > 1 ? ", " : "") + id;
  return out + "}";
}

class SummarySection final : public Gtk::Box {
 public:
  // The alert store decides where the services come from: with it, the given ones are moved into
  // store_; without it, the whole set comes from the locator and the other services in the options
  // are not used. Either way, options_.services is not to be read after this.
  SummarySection(std::shared_ptr<ulvi::ObservableRoom> room, SummarySectionOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        options_(std::move(options)),
        store_(std::move(room), options_.services.alerts
                                    ? std::move(options_.services)
                                    : SummarySectionServices::fromLocator(ulvi::di::ServiceLocator::current())),
        scheduler_(base::async::Scheduler::current()) {
    set_name("summarySection");
    addClass(*this, "summary-section");
    // Filled in before a row can be tapped, so buildRow() calls openVideo without testing it.
    if (!options_.openVideo) options_.openVideo = openVideoPlaceholder;
    header_ = std::make_unique<ui::Observer>([this] { return buildHeader(); });
    pack_start(*header_, Gtk::PACK_SHRINK);
    pack_start(*buildEventsRow(), Gtk::PACK_SHRINK);
    body_ = std::make_unique<ui::Observer>([this] { return buildBody(); });
    pack_start(*body_, Gtk::PACK_SHRINK);
    // A given latestNightSummary may return null, and then nothing is packed. The widget stays
    // owned by night_ and is not managed by the box.
    if (options_.latestNightSummary) {
      night_ = options_.latestNightSummary(store_.room());
    } else {
      night_ = std::make_unique<Gtk::Box>();
      night_->set_name("latestNightSummary");
    }
    if (night_) pack_start(*night_, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Asked anew in each body build, not stored. A width function in the options takes precedence
  // over the window.
  double width() const { return options_.width ? options_.width() : ui::contextWidth(*this); }

  // The handlers below change what the observers show, which rebuilds the widget whose handler runs:
  // the change waits for the next turn of the loop.
  template <class F>
  void later(F fn) {
    // scope_ holds what post() returns, so the pending call is tied to the section. The widget
    // whose handler posted fn may be gone when it runs: fn may capture values or this, but not
    // that widget.
    scope_.keep(scheduler_.post(std::move(fn)));
  }

  std::unique_ptr<Gtk::Widget> buildHeader() {
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = ui::named<Gtk::Label>("summarySectionTitle", ui::tr("tevra.summary"));
    addClass(*title, "title-large");
    title->set_xalign(0);
    row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);

    // No period while the room's alerts come: the adaptive one would change under the eye.
    if (store_.awaitingAlerts()) {
      auto* waiting = ui::named<Gtk::Label>("summaryPeriodLoading", ui::tr("tevra.summary.loading"));
      addClass(*waiting, "body-medium");
      row->pack_end(*waiting, Gtk::PACK_SHRINK);
      row->show_all();
      return row;
    }
    const auto period = store_.period();
    const std::string face = ui::tr(translationKeyFromLabel(period.key));
    ui::CommonDropdownOptions o;
    for (const auto& p : summaryPeriods()) o.items.push_back(ui::tr(p.key));
    o.isSelected = [face](const std::string& item) { return item == face; };
    // The dropdown knows translated texts only, so the picked one is mapped back to its period
    // here. The first match wins and a text that matches none changes nothing; two periods
    // therefore need different translations.
    o.onSelect = [this](const std::string& item) {
      for (const auto& p : summaryPeriods()) {
        if (ui::tr(p.key) != item) continue;
        // The store takes the label, not the key. It is copied into a string because the call runs
        // after this handler has returned.
        later([this, label = std::string(p.label)] { store_.choosePeriod(label); });
        return;
      }
    };
    o.label = face;
    o.leading = ui::tevraSvgPicture(ui::iconAsset("check"), 16, 0xFF102444);
    o.width = 200;
    o.backgroundClass = "summary-period-face";
    row->pack_end(ui::asWidget(*ui::commonDropdownButton("summaryPeriodChooser", std::move(o))), Gtk::PACK_SHRINK);
    row->show_all();
    return row;
  }

  // Runs once from the constructor, outside the observers, so its texts stay as they were
  // translated at that moment.
  Gtk::Widget* buildEventsRow() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* heading = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.detected_events"));
    addClass(*heading, "title-small");
    heading->set_xalign(0);
    row->pack_start(*heading, Gtk::PACK_EXPAND_WIDGET);
    auto* link = ui::named<Gtk::EventBox>("summarySeeAll");
    auto* linkRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* text = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.summary.see_all"));
    addClass(*text, "summary-link");
    linkRow->pack_start(*text, Gtk::PACK_SHRINK);
    linkRow->pack_start(*ui::tevraSvgPicture(ui::iconAsset("arrow_right"), 14, 0xFF4CB3B3), Gtk::PACK_SHRINK);
    link->add(*linkRow);
    link->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    scope_.connect(link->signal_button_release_event(), [this](GdkEventButton* e) {
      // The navigation closes the dialog this section is in.
      if (e->button == 1) later([this] { store_.seeAll(); });
      // True ends the event here for the other mouse buttons too, so no release on the link goes
      // on to the widgets around it.
      return true;
    });
    row->pack_end(*link, Gtk::PACK_SHRINK);
    return row;
  }

  // The frame in the middle holds one of three things: the spinner while loading, the picture and
  // text when there is neither a listed alert nor a live one, otherwise the scrolling list.
  // Headings appear only over a list in the wide layout or, while loading, over alerts the store
  // already has.
  std::unique_ptr<Gtk::Widget> buildBody() {
    const double w = width();
    const bool wide = w >= kWide;
    const Alerts alerts = store_.alertsInPeriod();
    const bool loading = store_.isLoading();
    auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    body->pack_start(*makeEventsCountTilesSection(store_.tiles(), loading, w), Gtk::PACK_SHRINK);

    // The alert in progress heads the list until the alert list holds it.
    const auto live = loading ? std::nullopt : store_.liveAlert();
    if (wide && (!alerts.empty() || live)) {
      auto* headings = ui::named<Gtk::Box>("summaryColumnHeadings", Gtk::ORIENTATION_HORIZONTAL, 8);
      // Three equal columns with a spacing of 8, the same as in the wide branch of layRow(), put
      // each heading over its column. The empty box added last stands for the button column, which
      // has no heading; without it the first two would drift away from their rows.
      headings->set_homogeneous(true);
      for (const char* key : {"common.type", "common.date"}) {
        auto* l = Gtk::make_managed<Gtk::Label>(ui::tr(key));
        addClass(*l, "label-medium");
        l->set_xalign(0);
        headings->pack_start(*l, Gtk::PACK_EXPAND_WIDGET);
      }
      headings->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
      body->pack_start(*headings, Gtk::PACK_SHRINK);
      body->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    }

    auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // The minimum height is the same in all three states, so the section does not collapse when
    // the spinner gives way to a short list or to the empty text.
    frame->set_size_request(-1, 300);
    if (loading) {
      auto* spinner = ui::named<Gtk::Spinner>("summaryLoading");
      spinner->start();
      frame->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
    } else if (alerts.empty() && !live) {
      auto* empty = ui::named<Gtk::Box>("summaryEmpty", Gtk::ORIENTATION_VERTICAL, 8);
      empty->set_valign(Gtk::ALIGN_CENTER);
      // An illustration in its own colours: tinted as the icons are, it was one dark blot.
      empty->pack_start(*Gtk::make_managed<Gtk::Image>(
                            ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset("no_events"), 120, 90, std::nullopt)),
                        Gtk::PACK_SHRINK);
      auto* text = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.no_events_in_period"));
      text->set_line_wrap(true);
      text->set_justify(Gtk::JUSTIFY_CENTER);
      addClass(*text, "body-medium");
      empty->pack_start(*text, Gtk::PACK_SHRINK);
      frame->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* scroll = ui::named<Gtk::ScrolledWindow>("summaryEventList");
      scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      const auto unwatched = store_.unwatchedIds();
      // Bounds the index by both numbers: 5 alerts with a visible count of 10 give 5 rows, 25
      // alerts give 10.
      const std::size_t shown = std::min(alerts.size(), store_.visibleCount());
      // A live row takes place 0, so the alerts start at 1 and the shading keeps alternating: live
      // even, first alert odd, second even. The live row is not counted in shown.
      const std::size_t first = live ? 1 : 0;
      if (live) rows->pack_start(*buildLiveRow(*live, wide), Gtk::PACK_SHRINK);
      for (std::size_t i = 0; i < shown; ++i)
        rows->pack_start(*buildRow(first + i, alerts[i], unwatched, wide), Gtk::PACK_SHRINK);
      scroll->add(*rows);
      frame->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    }
    body->pack_start(*frame, Gtk::PACK_SHRINK);

    if (const std::size_t remaining = store_.remaining(); remaining > 0) {
      auto* more = ui::named<Gtk::Button>("summaryShowMore", showMoreText(remaining));
      more->set_relief(Gtk::RELIEF_NONE);
      more->set_halign(Gtk::ALIGN_CENTER);
      more->signal_clicked().connect([this] { later([this] { store_.showMore(); }); });
      body->pack_start(*more, Gtk::PACK_SHRINK);
    }
    if (!wide) body->set_halign(Gtk::ALIGN_FILL);
    body->show_all();
    return body;
  }

  // The room's alert in progress, from its own record: no video yet, "In progress" in its place.
  Gtk::Widget* buildLiveRow(const SummarySectionStore::LiveAlert& live, bool wide) {
    auto* row = ui::named<Gtk::Box>("summaryLiveEventRow", Gtk::ORIENTATION_HORIZONTAL, 8);
    addClass(*row, "summary-event-row");
    addClass(*row, "even");
    auto* name = ui::named<Gtk::Label>("summaryEventType", ulvi::AlertTypeExt::getTypeName(live.type));
    // Without a start time the date label is empty but still laid out, so the columns keep their
    // places.
    auto* date = ui::named<Gtk::Label>(
        "summaryEventDate", live.since ? ulvi::DateTimeHelper::formatUtcToLocalShort(*live.since) : std::string());
    auto* state = ui::named<Gtk::Label>("summaryEventInProgress", ui::tr("tevra.summary.in_progress"));
    for (auto* l : {name, date, state}) {
      l->set_xalign(0);
      addClass(*l, "summary-unwatched");
    }
    auto* icon = ui::tevraSvgPicture(rowIcon(live.type), 20, kIconTint);
    layRow(*row, *icon, *name, *date, *state, wide);
    return row;
  }

  // One event row's places: wide, icon and type, date and the trailing part in equal columns; narrow, the icon,
  // the type over the date, and the trailing part at the end.
  static void layRow(Gtk::Box& row, Gtk::Widget& icon, Gtk::Widget& name, Gtk::Widget& date, Gtk::Widget& trailing,
                     bool wide) {
    if (wide) {
      auto* lead = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      lead->pack_start(icon, Gtk::PACK_SHRINK);
      lead->pack_start(name, Gtk::PACK_SHRINK);
      row.set_homogeneous(true);
      row.pack_start(*lead, Gtk::PACK_EXPAND_WIDGET);
      row.pack_start(date, Gtk::PACK_EXPAND_WIDGET);
      // Without this the button would be stretched over its whole column.
      trailing.set_halign(Gtk::ALIGN_END);
      row.pack_start(trailing, Gtk::PACK_EXPAND_WIDGET);
    } else {
      row.pack_start(icon, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(name, Gtk::PACK_SHRINK);
      texts->pack_start(date, Gtk::PACK_SHRINK);
      row.pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      row.pack_end(trailing, Gtk::PACK_SHRINK);
    }
  }

  // i is the row's place on screen, counting a live row, and not the alert's index in the list. It
  // sets the shading and picks the rows to log.
  Gtk::Widget* buildRow(std::size_t i, const AlertPtr& alert, const std::set<std::string>& unwatched, bool wide) {
    const bool isUnwatched = unwatched.count(alert->captureId()) != 0;
    // Only places 0 to 2 are logged. Under a live row i starts at 1, so just two alerts are.
    if (i < 3)
      ulvi::smartPrint("[BOLD] alert[" + std::to_string(i) + "]: captureId=" + alert->captureId() +
                       ", isUnwatched=" + (isUnwatched ? "true" : "false") + ", unwatched=" + idsText(unwatched));
    auto* row = ui::named<Gtk::Box>("summaryEventRow", Gtk::ORIENTATION_HORIZONTAL, 8);
    addClass(*row, "summary-event-row");
    addClass(*row, i % 2 == 0 ? "even" : "odd");
    auto* name = ui::named<Gtk::Label>("summaryEventType", ulvi::AlertTypeExt::getTypeName(alert->type()));
    auto* date = ui::named<Gtk::Label>("summaryEventDate", ulvi::DateTimeHelper::formatUtcToLocalShort(alert->date()));
    for (auto* l : {name, date}) {
      l->set_xalign(0);
      addClass(*l, isUnwatched ? "summary-unwatched" : "summary-watched");
    }
    auto* icon = ui::tevraSvgPicture(rowIcon(alert->type()), 20, kIconTint);
    const int videos = SummarySectionStore::videoCount(*alert);
    // onTap keeps its own copy of the alert pointer and makes the item model at the tap, not at
    // the build. The width passed is 1000 or 0 and not the real one, so that the button follows
    // the row's layout; in the narrow case it picks its own text and does not read label.
    auto* button =
        makeWatchVideoButton({.videoCount = videos,
                              .label = wide ? ui::tr("tevra.watch_video") : std::string("Video"),
                              .onTap = [this, alert] { options_.openVideo(*this, alert, store_.itemModel(*alert)); },
                              .isUnwatched = isUnwatched,
                              .hasVideo = true,
                              .width = wide ? kWide : 0});
    layRow(*row, *icon, *name, *date, *button, wide);
    return row;
  }

  // Must stay before store_, whose initialiser reads options_.services: members are initialised in
  // the order of declaration.
  SummarySectionOptions options_;
  SummarySectionStore store_;
  base::async::Scheduler& scheduler_;
  std::unique_ptr<ui::Observer> header_;
  std::unique_ptr<ui::Observer> body_;
  std::unique_ptr<Gtk::Widget> night_;
  // Declared last and so destroyed first, while the store and the observers that its calls and
  // handlers use still exist.
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeSummarySection(std::shared_ptr<ulvi::ObservableRoom> room,
                                                SummarySectionOptions options) {
  return std::make_unique<SummarySection>(std::move(room), std::move(options));
}

}  // namespace tevra::kiosk::summary
