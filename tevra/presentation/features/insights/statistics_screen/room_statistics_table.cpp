#include "tevra/presentation/features/insights/statistics_screen/room_statistics_table.h"

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/insights/custom_table_row.h"
#include "tevra/presentation/features/insights/statistics_screen/statistics_widgets.h"
#include "tevra/presentation/features/insights/store/statistics_screen_model.h"
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/alert/alert_filter_store.h"
#include "ulvi_common/domain/store/alert/statistics/statistics_store.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/table_layout.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::insights {

namespace {

constexpr const char* kGroupedText = "Grouped: multiple sensors with same label";

struct ColumnSpec {
  SortColumn column;
  int desktopWeight;
  int compactWeight;
  const char* headerKey;
  const char* descriptionKey;  // none for the room
  const char* icon;            // the compact header's: an icon name or an asset
};

const std::vector<ColumnSpec>& allColumns() {
  static const std::vector<ColumnSpec> columns{
      {SortColumn::room, 2, 3, "insights.statistics.table.column.room", nullptr, nullptr},
      {SortColumn::fallCount, 1, 1, "insights.statistics.table.column.fall_count",
       "insights.statistics.tooltip.fall_count_description", "dialog-warning-symbolic"},
      {SortColumn::fallRate, 2, 2, "insights.statistics.table.column.fall_rate",
       "insights.statistics.tooltip.fall_rate_description", "alarm-symbolic"},
      {SortColumn::beCount, 1, 1, "insights.statistics.table.column.bed_exit_count",
       "insights.statistics.tooltip.bed_exit_count_description", "assets/icons/v2/bed_exit_icon.svg"},
      {SortColumn::ltmCount, 1, 1, "insights.statistics.table.column.ltm_count",
       "insights.statistics.tooltip.ltm_count_description", "assets/icons/v2/long_term_missing_icon.svg"},
      {SortColumn::nbrCount, 1, 1, "insights.statistics.table.column.nbr_count",
       "insights.statistics.tooltip.nbr_count_description", "weather-clear-night-symbolic"},
  };
  return columns;
}

std::string columnName(SortColumn c) { return toString(c).substr(std::string("SortColumn.").size()); }

Gtk::Image* columnIcon(const char* icon) {
  const std::string name(icon);
  if (name.starts_with("assets/"))
    return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(name, 18));
  return Gtk::make_managed<Gtk::Image>(name, Gtk::ICON_SIZE_SMALL_TOOLBAR);
}

Gtk::Image* arrow(bool up) {
  return Gtk::make_managed<Gtk::Image>(up ? "pan-up-symbolic" : "pan-down-symbolic", Gtk::ICON_SIZE_MENU);
}

// The clicking hand over `w`. An event box with no window of its own takes its input through an input-only
// window that GTK keeps to itself: the child of the parent's window that reports the box as its widget.
void handCursor(Gtk::Widget& w) {
  w.signal_realize().connect([&w] {
    auto window = w.get_window();
    if (!window) return;
    auto cursor = Gdk::Cursor::create(w.get_display(), "pointer");
    if (w.get_has_window()) {
      window->set_cursor(cursor);
      return;
    }
    for (const auto& child : window->get_children()) {
      gpointer owner = nullptr;
      gdk_window_get_user_data(child->gobj(), &owner);
      if (owner == w.gobj()) child->set_cursor(cursor);
    }
  });
}

// A press-taken cell: one press, one action.
Gtk::EventBox* tappable(const std::string& key, const std::string& accessibleName, std::function<void()> onTap) {
  auto* box = ui::named<Gtk::EventBox>(key);
  box->set_visible_window(false);
  box->add_events(Gdk::BUTTON_PRESS_MASK);
  box->get_accessible()->set_name(accessibleName);
  box->get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
  box->signal_button_press_event().connect([onTap = std::move(onTap)](GdkEventButton* e) {
    if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return false;
    onTap();
    return true;
  });
  return box;
}

// The room name as a link: accent colour, underlined while hovered, the clicking hand over it.
Gtk::Widget* roomLink(const std::string& text, bool twoLines, std::function<void()> onTap) {
  // No window of its own: in a scrolled page GTK tells a screen reader that what lies in a child window below
  // the first screen is not showing, and the room's name would not be read.
  auto* box = tappable("roomStatisticsLink", text, std::move(onTap));
  box->get_style_context()->add_class("statistics-room-link");
  box->set_halign(Gtk::ALIGN_START);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  if (twoLines) {
    label->set_lines(2);
    label->set_line_wrap(true);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  box->add(*label);
  box->add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK);
  box->signal_enter_notify_event().connect([box](GdkEventCrossing*) {
    box->get_style_context()->add_class("hovered");
    return false;
  });
  box->signal_leave_notify_event().connect([box](GdkEventCrossing*) {
    box->get_style_context()->remove_class("hovered");
    return false;
  });
  handCursor(*box);
  return box;
}

class RoomStatisticsTable final : public Gtk::Box {
 public:
  explicit RoomStatisticsTable(double windowWidth)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), compact_(windowWidth < 600), windowWidth_(windowWidth) {
    set_name("roomStatisticsTable");
    auto& locator = ulvi::di::ServiceLocator::current();
    fleet_ = locator.tryGet<ulvi::FleetStore>();
    filters_ = locator.tryGet<ulvi::AlertFilterStore>();
    statistics_ = locator.tryGet<ulvi::StatisticsStore>();
    users_ = locator.tryGet<ulvi::UserStore>();
    // The rows sit in a box of their own beside the observer's child, never moved: taking 2,000 rows out of
    // a box (or destroying them with it) held the loop for a third of a second; a replaced table's rows are
    // hidden and destroyed a slice a turn instead.
    auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    body_ = body.get();
    rows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    body->pack_start(*Gtk::make_managed<ui::Observer>([this] { return build(); }), Gtk::PACK_SHRINK);
    body->pack_start(*rows_, Gtk::PACK_SHRINK);
    auto card =
        makeStatisticsWidgetWrapper(std::move(body), ui::tr("insights.statistics.room_statistics.title"), windowWidth_);
    card_ = std::move(card);
    pack_start(*card_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  std::unique_ptr<Gtk::Widget> build() {
    // The rows still to come and those shown belong to the table this rebuild replaces.
    nextSlice_ = {};
    pending_.reset();
    retireRows();
    const RoomSort sort = sort_.get();
    RoomRowsInput input;
    const auto organization = fleet_ ? fleet_->currentOrganization() : nullptr;
    readOrganization(organization.get(), input);
    if (filters_)
      for (const auto& unit : filters_->selectedRoomsets()) input.selectedRoomsets.insert(unit);
    if (statistics_) input.entries = statistics_->roomStatistics();
    input.unknownRoomName = ui::tr("insights.statistics.unknown_room");
    const bool makerAdmin = users_ && users_->isKarvoAdmin();
    const bool extra = organization && organization->orgIsMigrated();
    const bool loading = statistics_ && statistics_->awaitingFigures();
    auto rows = buildCompleteRoomList(input);
    sortRoomRows(rows, sort);
    return base::rx::untracked([&] { return layout(rows, sort, makerAdmin, extra, loading); });
  }

  std::unique_ptr<Gtk::Widget> layout(const std::vector<RoomStatisticsDisplayModel>& rows, RoomSort sort,
                                      bool makerAdmin, bool extra, bool loading) {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // What holds the header and the rows' slices is the table to a screen reader, while it shows one.
    body_->get_accessible()->set_role(Atk::ROLE_PANEL);
    if (loading) {
      auto* waiting = ui::named<Gtk::Box>("roomStatisticsLoading", Gtk::ORIENTATION_VERTICAL, 8);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      waiting->pack_start(*spinner, Gtk::PACK_SHRINK);
      waiting->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("insights.statistics.room_statistics.loading")),
                          Gtk::PACK_SHRINK);
      waiting->set_halign(Gtk::ALIGN_CENTER);
      box->pack_start(*waiting, Gtk::PACK_SHRINK);
    } else if (rows.empty()) {
      box->pack_start(
          *ui::named<Gtk::Label>("roomStatisticsEmpty", ui::tr("insights.statistics.room_statistics.no_rooms")),
          Gtk::PACK_SHRINK);
    } else {
      std::vector<const ColumnSpec*> columns;
      for (const auto& c : allColumns())
        if (extra || (c.column != SortColumn::ltmCount && c.column != SortColumn::nbrCount)) columns.push_back(&c);
      layout_ = tableLayout(columns);
      ui::markTable(*body_);
      box->pack_start(*header(columns, sort), Gtk::PACK_SHRINK);
      box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      pending_ = Pending{rows, std::move(columns), makerAdmin, 0};
      addRows(kRowsAtOnce);
    }
    box->show_all();
    return box;
  }

  // The rows of a large organization (2,000 rooms: 3-4 s of widgets in one turn) are added a slice a loop
  // turn, so the page paints and answers while the table grows; the first slice comes with the table.
  void addRows(std::size_t count) {
    if (!pending_) return;
    auto& p = *pending_;
    const std::size_t end = std::min(p.rows.size(), p.next + count);
    // Each slice in a box of its own: GTK finds a box child's place among its siblings (its style's path) by a
    // walk of the box's children, so 2,000 rows in one box cost a quadratic walk on every restyle.
    auto* slice = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    for (; p.next < end; ++p.next)
      slice->pack_start(*row(p.rows[p.next], p.columns, p.next % 2 == 1, p.makerAdmin), Gtk::PACK_SHRINK);
    rows_->pack_start(*slice, Gtk::PACK_SHRINK);
    slice->show_all();
    shown_.push_back(slice);
    if (p.next == p.rows.size()) {
      pending_.reset();
      return;
    }
    // A timer, not a post: posts run at the loop's default priority, before GTK's layout and paint, so a chain
    // of them would hold the frame until the last row.
    nextSlice_ =
        base::async::Scheduler::current().after(std::chrono::milliseconds(1), [this] { addRows(kRowsPerTurn); });
  }

  void retireRows() {
    for (Gtk::Widget* slice : shown_) {
      slice->set_no_show_all(true);  // an ancestor's show_all must not bring it back
      slice->hide();
      retired_.push_back(slice);
    }
    shown_.clear();
    if (!retired_.empty() && !retirePending_) retireSome();
  }
  void retireSome() {
    retirePending_ = false;
    if (retired_.empty()) return;
    std::unique_ptr<Gtk::Widget> slice(retired_.back());  // a managed child removed is ours to delete
    retired_.pop_back();
    rows_->remove(*slice);
    if (retired_.empty()) return;
    retirePending_ = true;
    retiring_ = base::async::Scheduler::current().after(std::chrono::milliseconds(1), [this] { retireSome(); });
  }

  // Header and rows share one layout: the column weights, the room's least width, the same padding.
  std::shared_ptr<const ui::TableLayout> tableLayout(const std::vector<const ColumnSpec*>& columns) const {
    auto layout = std::make_shared<ui::TableLayout>();
    for (const ColumnSpec* c : columns)
      layout->columns.push_back(
          {.weight = static_cast<double>(weight(*c)), .minWidth = c->column == SortColumn::room ? kRoomMinWidth : 0});
    return layout;
  }
  CustomTableRowOptions rowOptions(const char* background) const {
    CustomTableRowOptions options;
    options.backgroundClass = background;
    options.cornerRadius = 12;
    options.padding = compact_ ? 8 : 12;
    return options;
  }
  int weight(const ColumnSpec& c) const { return compact_ ? c.compactWeight : c.desktopWeight; }

  Gtk::Widget* header(const std::vector<const ColumnSpec*>& columns, RoomSort sort) {
    std::vector<Gtk::Widget*> cells;
    for (const ColumnSpec* c : columns) {
      const std::string text = ui::tr(c->headerKey);
      const SortColumn column = c->column;
      auto* cell = tappable("roomStatisticsHeader:" + columnName(column), text, [this, column] { tap(column); });
      auto* inner = Gtk::make_managed<Gtk::Box>(
          compact_ && column != SortColumn::room ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 4);
      const bool sorted = sort.column == column;
      if (column == SortColumn::room || !compact_) {
        auto* label = Gtk::make_managed<Gtk::Label>(text);
        label->get_style_context()->add_class(compact_ ? "statistics-header-small" : "statistics-header");
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        label->set_xalign(column == SortColumn::room ? 0 : 0.5);
        inner->pack_start(*label, column == SortColumn::room ? Gtk::PACK_SHRINK : Gtk::PACK_EXPAND_WIDGET);
      } else {
        inner->pack_start(*columnIcon(c->icon), Gtk::PACK_SHRINK);
      }
      if (!compact_ && c->descriptionKey) inner->pack_start(*descriptionIcon(*c, text), Gtk::PACK_SHRINK);
      // The compact room header always points up.
      if (sorted)
        inner->pack_start(*arrow(compact_ && column == SortColumn::room ? true : sort.ascending), Gtk::PACK_SHRINK);
      if (column != SortColumn::room) inner->set_halign(Gtk::ALIGN_CENTER);
      cell->add(*inner);
      cells.push_back(cell);
    }
    auto options = rowOptions("stat-row");
    options.header = true;
    auto* head = customTableRow("roomStatisticsHeader", layout_, cells, options);
    head->set_margin_bottom(8);
    return head;
  }

  Gtk::Widget* descriptionIcon(const ColumnSpec& c, const std::string& title) {
    auto* icon = ui::named<Gtk::EventBox>("roomStatisticsHeaderInfo:" + columnName(c.column));
    icon->add(*Gtk::make_managed<Gtk::Image>("dialog-information-symbolic", Gtk::ICON_SIZE_MENU));
    icon->get_accessible()->set_name(title + " (i)");
    icon->get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
    icon->add_events(Gdk::BUTTON_PRESS_MASK);
    const std::string text = ui::tr(c.descriptionKey);
    // Shows the description and keeps the press from the cell beneath (the sort stays).
    icon->signal_button_press_event().connect([icon, title, text](GdkEventButton* e) {
      StatisticsTooltipManager::showTooltip(
          *icon, e->x, e->y,
          makeStatisticsTooltip(title, text, [] { StatisticsTooltipManager::removeCurrentTooltip(); }),
          "header_" + title);
      return true;
    });
    return icon;
  }

  Gtk::Widget* row(const RoomStatisticsDisplayModel& r, const std::vector<const ColumnSpec*>& columns, bool shaded,
                   bool makerAdmin) {
    std::vector<Gtk::Widget*> cells;
    for (const ColumnSpec* c : columns) {
      Gtk::Widget* cell = nullptr;
      if (c->column == SortColumn::room) {
        auto* name = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
        if (r.room) {
          auto room = r.room;
          name->pack_start(*roomLink(r.label, compact_, [this, room] { openRoom(room); }), Gtk::PACK_SHRINK);
        } else {
          auto* plain = ui::named<Gtk::Label>("roomStatisticsName", r.label);
          plain->set_xalign(0);
          plain->set_ellipsize(Pango::ELLIPSIZE_END);
          if (compact_) {
            plain->set_lines(2);
            plain->set_line_wrap(true);
          }
          plain->get_style_context()->add_class("dim-label");
          name->pack_start(*plain, Gtk::PACK_SHRINK);
        }
        if (r.isGrouped && makerAdmin) {
          auto* mark = ui::named<Gtk::Image>("roomStatisticsMergeMark", "object-merge-symbolic", Gtk::ICON_SIZE_MENU);
          mark->get_style_context()->add_class("statistics-merge-mark");
          mark->set_tooltip_text(kGroupedText);
          mark->get_accessible()->set_name(kGroupedText);
          name->pack_start(*mark, Gtk::PACK_SHRINK);
        }
        cell = name;
      } else {
        std::string text;
        switch (c->column) {
          case SortColumn::fallCount:
            text = std::to_string(r.fallCount);
            break;
          case SortColumn::fallRate:
            text = r.fallRateText;
            break;
          case SortColumn::beCount:
            text = std::to_string(r.bedExitCount);
            break;
          case SortColumn::ltmCount:
            text = std::to_string(r.ltmCount);
            break;
          case SortColumn::nbrCount:
            text = std::to_string(r.nbrCount);
            break;
          case SortColumn::room:
            break;
        }
        auto* label = Gtk::make_managed<Gtk::Label>(text);
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        label->set_name("roomStatisticsCell:" + columnName(c->column));
        cell = label;
      }
      cells.push_back(cell);
    }
    auto* shell =
        customTableRow("roomStatisticsRow", layout_, cells, rowOptions(shaded ? "stat-row-shaded" : "stat-row"));
    shell->get_accessible()->set_name(r.label);
    return shell;
  }

  void tap(SortColumn column) { sort_.set(tapColumn(sort_.peek(), column)); }

  void openRoom(std::shared_ptr<ulvi::ObservableRoom> room) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host || !room) return;
    openRoomDetails(*host, std::move(room), statisticsRoomDetailsForm()).detach();
  }

  // The room names the row: it is the last column to be cut.
  static constexpr int kRoomMinWidth = 120;
  // Rows built with the table, then a loop turn: with each slice GTK lays the growing table out again (some
  // 60 ms a frame at 2,000 rows), so larger slices put turns over 100 ms and smaller ones add frames.
  static constexpr std::size_t kRowsAtOnce = 40;
  static constexpr std::size_t kRowsPerTurn = 20;

  // The rows of the last rebuild not yet added.
  struct Pending {
    std::vector<RoomStatisticsDisplayModel> rows;
    std::vector<const ColumnSpec*> columns;
    bool makerAdmin;
    std::size_t next;
  };

  const bool compact_;
  const double windowWidth_;
  std::shared_ptr<const ui::TableLayout> layout_;  // the columns of the rows last built
  std::shared_ptr<ulvi::FleetStore> fleet_;
  std::shared_ptr<ulvi::AlertFilterStore> filters_;
  std::shared_ptr<ulvi::StatisticsStore> statistics_;
  std::shared_ptr<ulvi::UserStore> users_;
  // Lives as long as the table: a new screen starts again with falls, largest first.
  base::rx::Observable<RoomSort> sort_{RoomSort{}, "_RealAlertRateSectionState.sort"};
  std::unique_ptr<Gtk::Widget> card_;  // the observer stops reading before the stores go
  std::optional<Pending> pending_;
  Gtk::Box* body_ = nullptr;           // the observer's header and rows_, in the card
  Gtk::Box* rows_ = nullptr;           // the slices of rows, below the observer's header
  std::vector<Gtk::Widget*> shown_;    // the slices of the table shown, in rows_
  std::vector<Gtk::Widget*> retired_;  // hidden slices of a replaced table, in rows_ still, to destroy
  base::async::TimerHandle retiring_;
  bool retirePending_ = false;
  base::async::TimerHandle nextSlice_;  // last: no slice runs once the table starts going
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeRealAlertRateSection(double windowWidth) {
  return std::make_unique<RoomStatisticsTable>(windowWidth);
}

}  // namespace tevra::insights
