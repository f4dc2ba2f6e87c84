#include "tevra/presentation/features/insights/statistics_screen/room_statistics_table.h"

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <chrono>
#include <deque>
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
#include "ulvi_common/presentation/ui/styles.h"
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
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        compact_(ui::widthClass(windowWidth) == ui::WidthClass::sizeM),
        windowWidth_(windowWidth) {
    set_name("roomStatisticsTable");
    auto& locator = ulvi::di::ServiceLocator::current();
    fleet_ = locator.tryGet<ulvi::FleetStore>();
    filters_ = locator.tryGet<ulvi::AlertFilterStore>();
    statistics_ = locator.tryGet<ulvi::StatisticsStore>();
    users_ = locator.tryGet<ulvi::UserStore>();
    // The rows sit in a box of their own beside the observer's child: widgets for the rows in sight of the
    // page's scroller and a margin around them (the first ones at least), between two spacers that stand for
    // the others at one row height each; a scroll binds the rows that left to the rooms coming into sight.
    // 2,000 rows of widgets were some 100 MB and seconds of the loop's work.
    auto body = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    body_ = body.get();
    rows_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    above_ = Gtk::make_managed<Gtk::Box>();
    below_ = Gtk::make_managed<Gtk::Box>();
    rows_->pack_start(*above_, Gtk::PACK_SHRINK);
    rows_->pack_start(*below_, Gtk::PACK_SHRINK);
    resized_ = rows_->signal_size_allocate().connect([this](Gtk::Allocation&) { onAllocated(); });
    body->pack_start(*Gtk::make_managed<ui::Observer>([this] { return build(); }), Gtk::PACK_SHRINK);
    body->pack_start(*rows_, Gtk::PACK_SHRINK);
    auto card =
        makeStatisticsWidgetWrapper(std::move(body), ui::tr("insights.statistics.room_statistics.title"), windowWidth_);
    card_ = std::move(card);
    pack_start(*card_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

  ~RoomStatisticsTable() override {
    scrolled_.disconnect();
    resized_.disconnect();
  }

 private:
  std::unique_ptr<Gtk::Widget> build() {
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
    model_.clear();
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
      // Rows of other columns are not bound again: they go.
      if (columns != columns_ || makerAdmin != makerAdmin_) clearPool();
      columns_ = columns;
      makerAdmin_ = makerAdmin;
      layout_ = tableLayout(columns);
      ui::markTable(*body_);
      box->pack_start(*header(columns, sort), Gtk::PACK_SHRINK);
      box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      model_ = rows;
    }
    place(true);
    box->show_all();
    return box;
  }

  // One row of the pool: its shell (a table row of the page) and the parts a room's figures are set in.
  struct PoolRow {
    Gtk::Widget* shell = nullptr;
    Gtk::Box* name = nullptr;                       // the room cell: its content built again when its kind changes
    std::optional<std::pair<bool, bool>> nameKind;  // (a link, the merge mark)
    Gtk::Label* nameLabel = nullptr;
    std::vector<std::pair<SortColumn, Gtk::Label*>> figures;
    std::shared_ptr<ulvi::ObservableRoom> room;
    std::size_t index = 0;
  };

  // The rows with widgets: those in sight of the page's scroller and kMarginRows around them, kMinRows at least,
  // from the first row while the table's top is below the window. `all` binds every row again (the rooms or
  // their figures changed), else only the rows whose room changed place.
  void place(bool all) {
    const std::size_t n = model_.size();
    if (n == 0) {
      clearPool();
      setSpacers(0, 0);
      return;
    }
    const auto [first, count] = windowRange();
    while (pool_.size() > count) dropRow(pool_.size() - 1);
    if (all || pool_.empty() || first + pool_.size() <= first_ || first >= first_ + pool_.size()) {
      // Bound anew in order.
      while (pool_.size() < count) addRow(pool_.size());
      for (std::size_t k = 0; k < pool_.size(); ++k) bind(*pool_[k], first + k);
    } else if (first > first_) {
      // Down: the rows above the window move to its end.
      for (std::size_t k = 0; k < first - first_; ++k) {
        auto row = std::move(pool_.front());
        pool_.pop_front();
        pool_.push_back(std::move(row));
        rows_->reorder_child(*pool_.back()->shell, static_cast<int>(pool_.size()));
      }
      while (pool_.size() < count) addRow(pool_.size());
      for (std::size_t k = 0; k < pool_.size(); ++k)
        if (pool_[k]->index != first + k) bind(*pool_[k], first + k);
    } else {
      // Up: the rows below the window move to its start.
      for (std::size_t k = 0; k < first_ - first && !pool_.empty(); ++k) {
        auto row = std::move(pool_.back());
        pool_.pop_back();
        pool_.push_front(std::move(row));
        rows_->reorder_child(*pool_.front()->shell, 1);
      }
      while (pool_.size() < count) addRow(pool_.size());
      for (std::size_t k = 0; k < pool_.size(); ++k)
        if (pool_[k]->index != first + k) bind(*pool_[k], first + k);
    }
    first_ = first;
    setSpacers(first, n - first - pool_.size());
  }

  // (first row, rows) to have widgets for, the scroller's window as it is.
  std::pair<std::size_t, std::size_t> windowRange() {
    const std::size_t n = model_.size();
    const int height = rowHeight();
    std::size_t shown = kMinRows;
    std::ptrdiff_t top = 0;
    if (auto adj = scrollerAdjustment(); adj && rows_->get_allocated_height() > 1) {
      int x = 0, y = 0;
      // The rows' place in the scrolled content (inside the viewport GTK adds, whose window scrolls).
      Gtk::Widget* content = scroller_->get_child();
      if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content)) content = viewport->get_child();
      if (content && rows_->translate_coordinates(*content, 0, 0, x, y)) {
        top = static_cast<std::ptrdiff_t>(adj->get_value()) - y;
        shown = std::max<std::size_t>(
            kMinRows,
            static_cast<std::size_t>(adj->get_page_size()) / static_cast<std::size_t>(height) + 1 + 2 * kMarginRows);
      }
    }
    const std::size_t count = std::min(n, shown);
    const std::ptrdiff_t wanted = top / height - static_cast<std::ptrdiff_t>(kMarginRows);
    const std::size_t first =
        static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(wanted, 0, static_cast<std::ptrdiff_t>(n - count)));
    return {first, count};
  }

  // The page's scroller's vertical adjustment, followed from the first time it is found.
  Glib::RefPtr<Gtk::Adjustment> scrollerAdjustment() {
    if (!scroller_) {
      for (Gtk::Widget* w = rows_->get_parent(); w; w = w->get_parent())
        if (auto* s = dynamic_cast<Gtk::ScrolledWindow*>(w)) {
          scroller_ = s;
          break;
        }
      if (!scroller_) return {};
      scrolled_ = scroller_->get_vadjustment()->signal_value_changed().connect([this] { place(false); });
    }
    return scroller_->get_vadjustment();
  }

  // After a layout: the rows' height follows the tallest row (a two-line name), and the window its place.
  void onAllocated() {
    int tallest = rowHeight_;
    for (const auto& row : pool_) tallest = std::max(tallest, row->shell->get_allocated_height());
    const bool taller = tallest > rowHeight_;
    if (!taller && (model_.empty() || windowRange().first == first_)) return;
    rowHeight_ = tallest;
    if (placePending_) return;
    placePending_ = true;
    // Not inside the allocation: the rows change once it is over.
    placing_ = base::async::Scheduler::current().post([this, taller] {
      placePending_ = false;
      if (taller)
        for (const auto& row : pool_) row->shell->set_size_request(-1, rowHeight_);
      place(false);
    });
  }

  void setSpacers(std::size_t above, std::size_t below) {
    above_->set_size_request(-1, static_cast<int>(above) * rowHeight());
    below_->set_size_request(-1, static_cast<int>(below) * rowHeight());
  }

  // Until a row is laid out, a desktop row's height stands for it.
  int rowHeight() const { return rowHeight_ > 0 ? rowHeight_ : kRowHeightEstimate; }

  void clearPool() {
    while (!pool_.empty()) dropRow(pool_.size() - 1);
  }

  void dropRow(std::size_t k) {
    gtk_widget_destroy(GTK_WIDGET(pool_[k]->shell->gobj()));  // a managed child: destroyed, not only removed
    pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(k));
  }

  // A new row at place k of the pool, bound by the caller.
  void addRow(std::size_t k) {
    auto row = std::make_unique<PoolRow>();
    std::vector<Gtk::Widget*> cells;
    for (const ColumnSpec* c : columns_) {
      if (c->column == SortColumn::room) {
        row->name = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
        cells.push_back(row->name);
        continue;
      }
      auto* label = Gtk::make_managed<Gtk::Label>();
      label->set_ellipsize(Pango::ELLIPSIZE_END);
      label->set_name("roomStatisticsCell:" + columnName(c->column));
      row->figures.emplace_back(c->column, label);
      cells.push_back(label);
    }
    row->shell = customTableRow("roomStatisticsRow", layout_, cells, rowOptions("stat-row"));
    if (rowHeight_ > 0) row->shell->set_size_request(-1, rowHeight_);
    rows_->pack_start(*row->shell, Gtk::PACK_SHRINK);
    rows_->reorder_child(*row->shell, static_cast<int>(k) + 1);
    row->shell->show_all();
    pool_.insert(pool_.begin() + static_cast<std::ptrdiff_t>(k), std::move(row));
  }

  void bind(PoolRow& row, std::size_t index) {
    const auto& r = model_[index];
    row.index = index;
    row.room = r.room;
    const std::pair<bool, bool> kind{r.room != nullptr, r.isGrouped && makerAdmin_};
    if (row.nameKind != kind) {
      row.nameKind = kind;
      for (Gtk::Widget* child : row.name->get_children()) gtk_widget_destroy(GTK_WIDGET(child->gobj()));
      auto* cell = roomName(row, r);
      row.name->pack_start(*cell, Gtk::PACK_SHRINK);
      if (kind.second) {
        auto* mark = ui::named<Gtk::Image>("roomStatisticsMergeMark", "object-merge-symbolic", Gtk::ICON_SIZE_MENU);
        mark->get_style_context()->add_class("statistics-merge-mark");
        mark->set_tooltip_text(kGroupedText);
        mark->get_accessible()->set_name(kGroupedText);
        row.name->pack_start(*mark, Gtk::PACK_SHRINK);
      }
      row.name->show_all();
    } else if (row.nameLabel->get_text() != r.label) {
      row.nameLabel->set_text(r.label);
      if (kind.first) row.nameLabel->get_parent()->get_accessible()->set_name(r.label);
    }
    for (auto& [column, label] : row.figures) {
      const std::string text = figureText(r, column);
      if (label->get_text() != text) label->set_text(text);
    }
    const bool shaded = index % 2 == 1;
    auto style = row.shell->get_style_context();
    if (style->has_class("stat-row-shaded") != shaded) {
      style->remove_class(shaded ? "stat-row" : "stat-row-shaded");
      style->add_class(shaded ? "stat-row-shaded" : "stat-row");
    }
    row.shell->get_accessible()->set_name(r.label);
  }

  // The room's name: a link to its details for a room of the fleet, else plain.
  Gtk::Widget* roomName(PoolRow& row, const RoomStatisticsDisplayModel& r) {
    if (r.room) {
      auto* link = roomLink(r.label, compact_, [this, &row] { openRoom(row.room); });
      row.nameLabel = static_cast<Gtk::Label*>(static_cast<Gtk::Bin*>(link)->get_child());
      return link;
    }
    auto* plain = ui::named<Gtk::Label>("roomStatisticsName", r.label);
    plain->set_xalign(0);
    plain->set_ellipsize(Pango::ELLIPSIZE_END);
    if (compact_) {
      plain->set_lines(2);
      plain->set_line_wrap(true);
    }
    plain->get_style_context()->add_class("dim-label");
    row.nameLabel = plain;
    return plain;
  }

  static std::string figureText(const RoomStatisticsDisplayModel& r, SortColumn column) {
    switch (column) {
      case SortColumn::fallCount:
        return std::to_string(r.fallCount);
      case SortColumn::fallRate:
        return r.fallRateText;
      case SortColumn::beCount:
        return std::to_string(r.bedExitCount);
      case SortColumn::ltmCount:
        return std::to_string(r.ltmCount);
      case SortColumn::nbrCount:
        return std::to_string(r.nbrCount);
      case SortColumn::room:
        break;
    }
    return {};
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

  void tap(SortColumn column) { sort_.set(tapColumn(sort_.peek(), column)); }

  void openRoom(std::shared_ptr<ulvi::ObservableRoom> room) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host || !room) return;
    openRoomDetails(*host, std::move(room), statisticsRoomDetailsForm()).detach();
  }

  // The room names the row: it is the last column to be cut.
  static constexpr int kRoomMinWidth = 120;
  // Rows with widgets at least, and beyond each edge of the scroller's window.
  static constexpr std::size_t kMinRows = 40;
  static constexpr std::size_t kMarginRows = 10;
  static constexpr int kRowHeightEstimate = 44;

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
  // The rows last built, sorted, and what their widgets are made of.
  std::vector<RoomStatisticsDisplayModel> model_;
  std::vector<const ColumnSpec*> columns_;
  bool makerAdmin_ = false;
  Gtk::Box* rows_ = nullptr;   // the spacer above, the pool's rows in order, the spacer below
  Gtk::Box* above_ = nullptr;  // the rows before the pool's, at one row height each
  Gtk::Box* below_ = nullptr;  // and those after it
  std::deque<std::unique_ptr<PoolRow>> pool_;
  std::size_t first_ = 0;  // the row the pool starts at
  int rowHeight_ = 0;      // the tallest row laid out so far: every row's height
  bool placePending_ = false;
  Gtk::ScrolledWindow* scroller_ = nullptr;  // the page's, an ancestor
  sigc::connection scrolled_;
  sigc::connection resized_;
  base::async::TimerHandle placing_;  // last: no placing runs once the table starts going
  Gtk::Box* body_ = nullptr;          // the observer's header and rows_, in the card: the table to a screen reader
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeRealAlertRateSection(double windowWidth) {
  return std::make_unique<RoomStatisticsTable>(windowWidth);
}

}  // namespace tevra::insights
