#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"

#include <glibmm/extraclassinit.h>
#include <glibmm/main.h>
#include <gtk/gtk-a11y.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/kiosk/kiosk/components/room_accessible.h"
#include "tevra/presentation/features/kiosk/kiosk/model/kiosk_grid_layout.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::kiosk {

namespace {

// What decides which rooms the grid places: the groups' labels and their rooms, by identity.
struct Shape {
  std::vector<std::pair<std::string, std::vector<ulvi::ObservableRoom*>>> groups;
  friend bool operator==(const Shape&, const Shape&) = default;
};

constexpr double kSmallWindow = 600;
constexpr int kFirstColumns = 6;  // until the window's size gives the columns
constexpr int kSpacing = static_cast<int>(kGridSpacing);

class KioskGrid;

// One care unit's rooms in rows of cells. It holds only the cards the page builds (those on screen or near it)
// and asks for the height of all its rows, so the page scrolls as far as with every card. For a screen reader
// it lists every room (KioskGrid's objects for them), built or not.
class UnitGrid final : public Glib::ExtraClassInit, public Gtk::Container {
 public:
  UnitGrid(KioskGrid& owner, std::size_t unit);
  ~UnitGrid() override;

  KioskGrid& owner;
  std::size_t unit;        // its place among the page's units
  bool readAloud = false;  // a screen reader asked for its rooms: tell it when they change

  int columns() const { return columns_; }
  int rowCount() const { return (rooms_ + columns_ - 1) / columns_; }
  // Where a row starts and how tall it is, as last laid out (rows past those: tiles' heights below them).
  int rowTop(int row) const {
    if (row < static_cast<int>(tops_.size())) return tops_[row];
    const int laid = static_cast<int>(tops_.size());
    const int below = laid > 0 ? tops_.back() + heights_.back() + kSpacing : 0;
    return below + (row - laid) * (tileHeight_ + kSpacing);
  }
  int rowHeight(int row) const { return row < static_cast<int>(heights_.size()) ? heights_[row] : tileHeight_; }

  void setShape(int rooms, int columns, int tileHeight) {
    if (rooms == rooms_ && columns == columns_ && tileHeight == tileHeight_) return;
    rooms_ = rooms;
    columns_ = std::max(columns, 1);
    tileHeight_ = tileHeight;
    queue_resize();
  }
  void put(Gtk::Widget& card, int index) {
    children_.push_back({&card, index});
    card.set_parent(*this);
  }
  void move(Gtk::Widget& card, int index) {
    for (auto& c : children_)
      if (c.widget == &card && c.index != index) {
        c.index = index;
        queue_resize();
      }
  }
  void take(Gtk::Widget& card) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.widget == &card; });
    if (it == children_.end()) return;
    children_.erase(it);
    card.unparent();
    queue_resize();
  }
  void takeAll() {
    for (auto children = std::move(children_); auto& c : children) c.widget->unparent();
    children_.clear();
  }

  // The cell of room `index`, in the grid's own coordinates.
  Gdk::Rectangle cell(int index) const {
    const auto [left, width] = columnIn(get_allocated_width(), index % columns_);
    const int row = index / columns_;
    return {left, rowTop(row), width, rowHeight(row)};
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
  // Never the width its cards need: a window narrower than the big tiles must still get the small ones.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 0; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = heightOf(rowHeights(-1));
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = heightOf(rowHeights(width));
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override { minimum = natural = 0; }

  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    heights_ = rowHeights(allocation.get_width());
    tops_.assign(heights_.size(), 0);
    for (std::size_t row = 1; row < heights_.size(); ++row) tops_[row] = tops_[row - 1] + heights_[row - 1] + kSpacing;
    for (auto& c : children_) {
      // GTK wants each child measured before it is placed: its heights for its cell's width were (rowHeights); a
      // height for its natural width as well (get_preferred_size) would lay its texts out once more.
      int minimum = 0, natural = 0;
      c.widget->get_preferred_width(minimum, natural);
      const auto r = cell(c.index);
      // Never less than the card's least (the columns of a width just taken come at the next layout).
      Gtk::Allocation a(allocation.get_x() + r.get_x(), allocation.get_y() + r.get_y(),
                        std::max(r.get_width(), minimum), r.get_height());
      c.widget->size_allocate(a);
    }
  }

  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    // A callback may take the child out (a destroy): walk a copy.
    std::vector<GtkWidget*> children;
    children.reserve(children_.size());
    for (auto& c : children_) children.push_back(c.widget->gobj());
    for (auto* w : children) callback(w, data);
  }
  void on_add(Gtk::Widget*) override { g_warning("UnitGrid: cards are placed by their page, not added"); }
  void on_remove(Gtk::Widget* widget) override {
    if (widget) take(*widget);
  }
  GType child_type_vfunc() const override { return G_TYPE_NONE; }

 private:
  struct Child {
    Gtk::Widget* widget;
    int index;
  };

  // A row is the tiles' height, or more where a built card needs more at its width (as a grid's row grows to its
  // tallest child): a card must not spill into the row below. Without a width, the tiles' heights.
  std::vector<int> rowHeights(int width) const {
    std::vector<int> heights(rowCount(), tileHeight_);
    if (width <= 1) return heights;
    for (const auto& c : children_) {
      const int row = c.index / columns_;
      if (row >= static_cast<int>(heights.size())) continue;
      int minimum = 0, natural = 0;
      c.widget->get_preferred_height_for_width(columnIn(width, c.index % columns_).second, minimum, natural);
      heights[row] = std::max(heights[row], minimum);
    }
    return heights;
  }
  static int heightOf(const std::vector<int>& heights) {
    int total = 0;
    for (int h : heights) total += h;
    return heights.empty() ? 0 : total + (static_cast<int>(heights.size()) - 1) * kSpacing;
  }
  // Columns of equal width, the pixels left over spread among them as a homogeneous grid spreads them: a
  // column's left edge and width.
  std::pair<int, int> columnIn(int width, int column) const {
    const int span = width + kSpacing;
    const int left = column * span / columns_;
    const int right = (column + 1) * span / columns_ - kSpacing;
    return {left, std::max(right - left, 1)};
  }

  std::vector<Child> children_;
  std::vector<int> tops_, heights_;  // of the rows, as last laid out
  int rooms_ = 0;
  int columns_ = kFirstColumns;
  int tileHeight_ = static_cast<int>(kTileHeight);
};

// The unit grid's accessible object lists the unit's rooms, not the cards it holds.
struct TevraUnitGridAccessible {
  GtkContainerAccessible parent;
};
struct TevraUnitGridAccessibleClass {
  GtkContainerAccessibleClass parent;
};
G_DEFINE_TYPE(TevraUnitGridAccessible, tevra_unit_grid_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE)

UnitGrid* unitGridOf(AtkObject* accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  return widget ? dynamic_cast<UnitGrid*>(Glib::wrap(widget)) : nullptr;
}

// The rooms of the grid's unit, as the page has them now, and the object of one of them (a reference).
int roomCountOf(UnitGrid& grid);
AtkObject* refRoomOf(UnitGrid& grid, int index);

// A card out of the unit grid that holds it.
void unparentCard(Gtk::Widget& card) {
  if (auto* grid = dynamic_cast<UnitGrid*>(card.get_parent())) grid->take(card);
}

gint unitGridChildren(AtkObject* accessible) {
  auto* grid = unitGridOf(accessible);
  return grid ? roomCountOf(*grid) : 0;
}
AtkObject* unitGridChild(AtkObject* accessible, gint index) {
  auto* grid = unitGridOf(accessible);
  return grid ? refRoomOf(*grid, index) : nullptr;
}
void tevra_unit_grid_accessible_class_init(TevraUnitGridAccessibleClass* klass) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = unitGridChildren;
  atk->ref_child = unitGridChild;
}
void tevra_unit_grid_accessible_init(TevraUnitGridAccessible*) {}

void unitGridClassInit(void* klass, void*) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), tevra_unit_grid_accessible_get_type());
}

UnitGrid::UnitGrid(KioskGrid& o, std::size_t u)
    : Glib::ObjectBase("TevraKioskUnitGrid"), Glib::ExtraClassInit(unitGridClassInit), owner(o), unit(u) {
  set_has_window(false);
}
UnitGrid::~UnitGrid() { takeAll(); }

// The page's body: a titled unit grid per care unit, all sharing the layout chosen from the room count and the
// width. Only the cards on screen or within a screen of it are built (at 2,000 rooms a widget for every room
// took seconds and most of the memory); those two screens away are let go. A screen reader still finds every
// room (an object per room, the card's content inside it while built), reads its name and state and can scroll
// to it.
class KioskGrid final : public Gtk::Box, public RoomPlaces {
 public:
  explicit KioskGrid(KioskGridOptions options) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), options_(std::move(options)) {
    set_name("kioskGrid");
    set_halign(Gtk::ALIGN_FILL);
    scope_.react(
        [this] {
          Shape shape;
          groups_ = options_.groups ? options_.groups() : std::vector<ulvi::RoomGroupData>{};
          for (const auto& g : groups_) {
            std::vector<ulvi::ObservableRoom*> rooms;
            for (const auto& r : g.rooms) rooms.push_back(r.get());
            shape.groups.emplace_back(g.roomsetLabel, std::move(rooms));
          }
          return shape;
        },
        [this](const Shape&) { rebuild(); });
    scope_.connect(signal_hierarchy_changed(), [this](Gtk::Widget*) {
      if (!estimateColumns()) return;
      place();
      buildFirstScreen();
    });
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) {
      onAllocate(a.get_width(), a.get_height());
      queueLive();
      queueKeepActions();  // a card that turned to an alert is laid out again with its pill
    });
  }
  ~KioskGrid() override {
    for (auto* c : {&layoutIdle_, &nearIdle_, &aheadIdle_, &scrolled_, &resized_, &realized_}) c->disconnect();
    stopFrameWatch();
    stopLayoutWatch();
    labels_ = {};
    scope_.release();
    std::vector<AtkObject*> rooms;
    rooms.reserve(accessibles_.size());
    for (auto& [room, acc] : accessibles_) rooms.push_back(acc);
    accessibles_.clear();
    forgetRoomAccessiblesLater(std::move(rooms));
    // The cards are owned here, not by their grids: take them out before the grids go.
    for (auto& s : sections_) s.grid->takeAll();
    std::vector<std::unique_ptr<Gtk::Widget>> cards;
    cards.reserve(cards_.size());
    for (auto& [room, card] : cards_) {
      stopSensorCard(*card.widget);
      cards.push_back(std::move(card.widget));
    }
    cards_.clear();
    // Out of every window and following nothing any more: destroyed a slice a turn, since the built cards let go
    // in the turn their page went held it for 70 ms, their accessible objects each telling a screen reader.
    ui::letGoLater(std::move(cards));
  }

  int columns() const { return columns_; }

  // A card asked for by a test or the benchmark is built and stays built.
  Gtk::Widget* cardOf(const ulvi::ObservableRoom& room) {
    for (std::size_t u = 0; u < sections_.size(); ++u) {
      const auto& rooms = sections_[u].rooms;
      auto it = std::find(rooms.begin(), rooms.end(), &room);
      if (it == rooms.end()) continue;
      pinned_.insert(&room);
      return &ensureCard(u, static_cast<int>(it - rooms.begin()));
    }
    return nullptr;
  }

  // ---- for a screen reader ----
  int roomCount(const UnitGrid& grid) const {
    return holds(grid) ? static_cast<int>(sections_[grid.unit].rooms.size()) : 0;
  }
  AtkObject* refRoom(UnitGrid& grid, int index) {
    if (index < 0 || index >= roomCount(grid)) return nullptr;
    grid.readAloud = true;
    auto* room = sections_[grid.unit].rooms[index];
    auto& acc = accessibles_[room];
    if (!acc) {
      acc = makeRoomAccessible(*this, grid.get_accessible()->gobj(), static_cast<int>(grid.unit), index);
      if (auto it = cards_.find(room); it != cards_.end()) {
        setSensorCardSpeaker(*it->second.widget, acc);
      } else {
        atk_object_set_name(acc, room->label().value_or("").c_str());
      }
    }
    return ATK_OBJECT(g_object_ref(acc));
  }

  bool roomExtents(int unit, int index, AtkCoordType coords, int& x, int& y, int& width, int& height) override {
    const Section* section = sectionAt(unit);
    if (!section) return false;
    UnitGrid& grid = *section->grid;
    GdkWindow* window = grid.get_realized() ? gtk_widget_get_parent_window(GTK_WIDGET(grid.gobj())) : nullptr;
    if (!window || grid.get_allocated_width() <= 1) return false;
    // As GTK places a widget's extents: the window it draws in, then its place in that window.
    const auto cell = grid.cell(index);
    Gtk::Allocation a = grid.get_allocation();
    int ox = 0, oy = 0;
    gdk_window_get_origin(window, &ox, &oy);
    x = ox + a.get_x() + cell.get_x();
    y = oy + a.get_y() + cell.get_y();
    width = cell.get_width();
    height = cell.get_height();
    if (coords == ATK_XY_WINDOW) {
      gdk_window_get_origin(gdk_window_get_toplevel(window), &ox, &oy);
      x -= ox;
      y -= oy;
    }
    return true;
  }
  bool roomShowing(int unit, int index) override {
    const Section* section = sectionAt(unit);
    if (!section) return false;
    UnitGrid& grid = *section->grid;
    if (!scroll_) return grid.get_mapped();
    const int top = unitTop(grid);
    if (top == INT_MIN) return false;
    const auto cell = grid.cell(index);
    return top + cell.get_y() + cell.get_height() > 0 && top + cell.get_y() < scroll_->get_allocated_height();
  }
  AtkObject* roomContent(int unit, int index) override {
    const Section* section = sectionAt(unit);
    if (!section) return nullptr;
    const auto& rooms = section->rooms;
    if (index < 0 || index >= static_cast<int>(rooms.size())) return nullptr;
    auto it = cards_.find(rooms[index]);
    if (it == cards_.end()) return nullptr;
    auto* surface = sensorCardSurface(*it->second.widget);
    if (!surface) return nullptr;
    AtkObject* content = surface->get_accessible()->gobj();
    auto acc = accessibles_.find(rooms[index]);
    if (acc != accessibles_.end() && atk_object_get_parent(content) != acc->second)
      atk_object_set_parent(content, acc->second);
    return content;
  }

 private:
  struct Section {
    std::string label;
    std::unique_ptr<Gtk::Box> box;
    UnitGrid* grid = nullptr;
    std::vector<ulvi::ObservableRoom*> rooms;
  };
  // A built card and the cell it is in.
  struct Card {
    std::unique_ptr<Gtk::Widget> widget;
    std::size_t unit = 0;
    int index = 0;
  };

  // Whether `grid` is still its unit's (not one of a unit that went).
  bool holds(const UnitGrid& grid) const { return grid.unit < sections_.size() && sections_[grid.unit].grid == &grid; }
  const Section* sectionAt(int unit) const {
    return unit >= 0 && static_cast<std::size_t>(unit) < sections_.size() ? &sections_[unit] : nullptr;
  }

  int roomCount() const {
    int n = 0;
    for (const auto& g : groups_) n += static_cast<int>(g.rooms.size());
    return n;
  }
  int tileHeight() const { return static_cast<int>(small_ ? kSmallTileHeight : kTileHeight); }

  void onAllocate(int width, int height) {
    if (width <= 1) return;
    if (!firstFrameLogged_) watchFirstFrame();
    const bool small = width < kSmallWindow;
    const double bodyHeight = options_.bodyHeight ? options_.bodyHeight() : height;
    const int columns =
        small ? getLayout({}, width).columns : calculateOptimalGridDelegate(roomCount(), bodyHeight, width).columns;
    // A width that keeps the columns needs nothing more: each unit's grid places its cells in its own width.
    width_ = width;
    if (small == small_ && columns == columns_) return;
    // Re-laying out inside an allocation is not allowed: do it right after.
    layoutIdle_.disconnect();
    layoutIdle_ = Glib::signal_idle().connect(
        [this, small, columns] {
          const bool remake = small != small_;
          small_ = small;
          columns_ = columns;
          if (remake) {
            smallChanged_ = true;
            rebuild();
            smallChanged_ = false;
          } else {
            place();
          }
          return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
  }

  Section makeSection(const std::string& label, std::size_t unit) {
    Section s;
    s.label = label;
    s.box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* rule = Gtk::make_managed<Gtk::Separator>();
    rule->set_size_request(24, -1);
    rule->set_valign(Gtk::ALIGN_CENTER);
    header->pack_start(*rule, Gtk::PACK_SHRINK);
    auto* text = ui::named<Gtk::Label>("groupHeader_" + label, label);
    text->get_style_context()->add_class("group-header");
    header->pack_start(*text, Gtk::PACK_SHRINK);
    s.box->pack_start(*header, Gtk::PACK_SHRINK);
    s.grid = Gtk::make_managed<UnitGrid>(*this, unit);
    ui::setKey(*s.grid, "unitGrid_" + label);
    s.box->pack_start(*s.grid, Gtk::PACK_SHRINK);
    pack_start(*s.box, Gtk::PACK_SHRINK);
    s.box->show_all();
    return s;
  }

  // Before the first allocation, once the grid is in its window and has its rooms: the columns that window's
  // size gives, so that the first frame is laid out as the next ones (the cards of its first screen built for
  // them). An allocation that gives other columns lays the grid out again. Whether the columns changed.
  bool estimateColumns() {
    if (width_ > 0 || small_ || roomCount() == 0) return false;
    const auto* top = dynamic_cast<const Gtk::Window*>(get_toplevel());
    if (!top) return false;
    int width = 0, height = 0;
    top->get_size(width, height);
    if (width < kSmallWindow || height <= 1) return false;
    const int columns = calculateOptimalGridDelegate(roomCount(), height, width).columns;
    if (columns == columns_) return false;
    columns_ = columns;
    return true;
  }
  // The first screen's cards: in a page that scrolls, those the first layout puts on screen, built in that
  // layout (GDK lays the frame out again before it paints, the cards in it), and after that frame, with the
  // cards ahead, those a screen's height can show (as many as were built before the first frame until then: a
  // screen reader finds them built); else, or before the grid is in a window, the latter at once.
  void buildFirstScreen() {
    if (firstLayout_ || realized_.connected()) return;
    // At least the default columns' worth: the grid built as many before its columns came from the window.
    estimated_ = firstScreenCards(std::max(columns_, kFirstColumns));
    if (scrolls() && !get_realized()) {
      realized_ = signal_realize().connect([this] {
        realized_.disconnect();
        buildFirstScreen();
      });
      return;
    }
    if (auto* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj())); clock && scrolls()) {
      firstLayout_ = GDK_FRAME_CLOCK(g_object_ref(clock));
      // After GTK's own handler, which allocates the page.
      onLayout_ = g_signal_connect_after(
          clock, "layout",
          G_CALLBACK(+[](GdkFrameClock*, gpointer self) { static_cast<KioskGrid*>(self)->onLayout(); }), this);
      return;
    }
    buildEstimated();
  }
  void buildEstimated() {
    int left = std::exchange(estimated_, 0);
    for (std::size_t u = 0; u < sections_.size() && left > 0; ++u)
      for (int i = 0; i < static_cast<int>(sections_[u].rooms.size()) && left > 0; ++i, --left) ensureCard(u, i);
  }

  void onLayout() {
    if (get_allocated_width() <= 1 || !get_mapped()) return;
    stopLayoutWatch();
    updateLive(false);
  }
  void stopLayoutWatch() {
    if (!firstLayout_) return;
    g_signal_handler_disconnect(firstLayout_, onLayout_);
    g_object_unref(firstLayout_);
    firstLayout_ = nullptr;
  }
  bool scrolls() {
    for (Gtk::Widget* up = get_parent(); up; up = up->get_parent())
      if (dynamic_cast<Gtk::ScrolledWindow*>(up)) return true;
    return false;
  }

  // The cards of the first screen, before anything is allocated: they are built at once so that the first
  // frame shows them; the others follow the scroll position. Unscrolled, the first row starts at the top or
  // below it, so the rows a body's height can show are all.
  int firstScreenCards(int columns) const {
    double height = options_.bodyHeight ? options_.bodyHeight() : 0;
    if (height <= 1) height = 1080;
    const double tile = tileHeight() + kGridSpacing;
    return columns * static_cast<int>(std::ceil(height / tile));
  }

  // The cards share their options (one copy of the page's facts and actions, not one a room).
  std::unique_ptr<Gtk::Widget> makeCard(const RoomPtr& room) {
    if (!cardOptions_ || cardOptions_->small != small_) {
      SensorCardOptions o;
      o.onTap = options_.onRoomTap;
      o.onFollowUp = options_.onFollowUp;
      o.context = options_.context;
      o.actions = options_.actions;
      o.small = small_;
      o.nowMicros = options_.nowMicros;
      cardOptions_ = std::make_shared<const SensorCardOptions>(std::move(o));
    }
    return makeSensorCard(room, cardOptions_, true);
  }

  // The card of room `index` of `unit`, built in its cell if it was not.
  Gtk::Widget& ensureCard(std::size_t unit, int index) {
    auto* room = sections_[unit].rooms[index];
    auto it = cards_.find(room);
    if (it != cards_.end()) return *it->second.widget;
    Card card{makeCard(groups_[unit].rooms[index]), unit, index};
    auto& widget = *card.widget;
    if (hidden_) {
      widget.hide();
      hidden_->push_back(&widget);
    }
    sections_[unit].grid->put(widget, index);
    cards_.emplace(room, std::move(card));
    if (auto acc = accessibles_.find(room); acc != accessibles_.end()) {
      setSensorCardSpeaker(widget, acc->second);
      roomContentChanged(acc->second, nullptr, roomContent(static_cast<int>(unit), index));
    }
    return widget;
  }

  // Lets the card go; its room's object, if a screen reader has it, is named after the room again.
  void releaseCard(const ulvi::ObservableRoom* room) {
    auto it = cards_.find(room);
    if (it == cards_.end()) return;
    AtkObject* content = nullptr;
    // Read while the card still holds the room: the grid's groups may no longer.
    const std::string label = room->label().value_or("");
    auto acc = accessibles_.find(room);
    if (acc != accessibles_.end()) {
      if (auto* surface = sensorCardSurface(*it->second.widget))
        content = ATK_OBJECT(g_object_ref(surface->get_accessible()->gobj()));
      setSensorCardSpeaker(*it->second.widget, nullptr);
    }
    unparentCard(*it->second.widget);
    cards_.erase(it);
    if (acc != accessibles_.end()) {
      atk_object_set_name(acc->second, label.c_str());
      atk_object_set_description(acc->second, "");
      roomContentChanged(acc->second, content, nullptr);
    }
    if (content) g_object_unref(content);
  }

  void rebuild() {
    std::multimap<std::string, Section> oldSections;
    std::vector<std::vector<ulvi::ObservableRoom*>> oldRooms;  // of the units a screen reader read
    std::vector<UnitGrid*> oldGrids;
    for (auto& s : sections_) {
      if (s.grid->readAloud) {
        oldGrids.push_back(s.grid);
        oldRooms.push_back(s.rooms);
      }
      oldSections.emplace(s.label, std::move(s));
    }
    sections_.clear();
    const bool firstCards = cards_.empty();
    int position = 0;
    for (const auto& g : groups_) {
      Section s;
      const std::size_t unit = sections_.size();
      if (auto it = oldSections.find(g.roomsetLabel); it != oldSections.end()) {
        s = std::move(it->second);
        oldSections.erase(it);
        s.rooms.clear();
        s.grid->unit = unit;
      } else {
        s = makeSection(g.roomsetLabel, unit);
      }
      reorder_child(*s.box, position++);
      for (const auto& room : g.rooms) s.rooms.push_back(room.get());
      sections_.push_back(std::move(s));
    }
    std::unordered_map<const ulvi::ObservableRoom*, std::pair<std::size_t, int>> where;
    for (std::size_t u = 0; u < sections_.size(); ++u)
      for (int i = 0; i < static_cast<int>(sections_[u].rooms.size()); ++i) where[sections_[u].rooms[i]] = {u, i};
    // The cards of rooms that went, and all of them when the tiles changed size; the others to their cells.
    for (auto it = cards_.begin(); it != cards_.end();) {
      const auto* room = it->first;
      ++it;
      if (smallChanged_ || !where.count(room)) releaseCard(room);
    }
    for (auto& [room, card] : cards_) {
      const auto [unit, index] = where.at(room);
      if (card.widget->get_parent() != sections_[unit].grid) {
        unparentCard(*card.widget);
        sections_[unit].grid->put(*card.widget, index);
      } else {
        sections_[unit].grid->move(*card.widget, index);
      }
      card.unit = unit;
      card.index = index;
    }
    // The rooms' objects follow them; those of rooms that went say so.
    for (auto it = accessibles_.begin(); it != accessibles_.end();) {
      if (auto w = where.find(it->first); w != where.end()) {
        moveRoomAccessible(it->second, sections_[w->second.first].grid->get_accessible()->gobj(),
                           static_cast<int>(w->second.first), w->second.second);
        ++it;
      } else {
        forgetRoomAccessible(it->second);
        g_object_unref(it->second);
        it = accessibles_.erase(it);
      }
    }
    // The grids of units that went, once their cards are out (a grid would destroy the cards it held).
    for (auto& [label, s] : oldSections) s.grid->takeAll();
    // The units a screen reader read hear of their rooms again.
    for (std::size_t k = 0; k < oldGrids.size(); ++k) {
      UnitGrid* grid = oldGrids[k];
      const bool kept = holds(*grid);
      if (kept && sections_[grid->unit].rooms == oldRooms[k]) continue;
      AtkObject* unitAcc = grid->get_accessible()->gobj();
      for (int i = static_cast<int>(oldRooms[k].size()) - 1; i >= 0; --i)
        g_signal_emit_by_name(unitAcc, "children-changed::remove", i, nullptr);
      if (!kept) continue;
      for (int i = 0; i < static_cast<int>(sections_[grid->unit].rooms.size()); ++i) {
        AtkObject* child = refRoom(*grid, i);
        g_signal_emit_by_name(unitAcc, "children-changed::add", i, child);
        g_object_unref(child);
      }
    }
    oldSections.clear();
    followLabels();
    // The page makes the grid before its rooms come (its reactions run after the page's): the columns of the
    // window are taken with the first rooms, else the first frame is laid out at the default columns, then again.
    estimateColumns();
    place();
    // The cards of the first screen, so that the first frame has them.
    if (firstCards) buildFirstScreen();
    for (auto it = pinned_.begin(); it != pinned_.end();) it = cards_.count(*it) ? std::next(it) : pinned_.erase(it);
    // What a run's log shows of the grid's rooms (a screen reader finds every one from then on).
    if (roomCount() > 0) ulvi::smartPrint("KioskGrid: every room has its place (" + std::to_string(roomCount()) + ")");
    queueLive();
  }

  // The names of the rooms follow their labels through one reaction over the grid's rooms, made again with the
  // groups: a built card's, and a screen reader's object of a room without its card.
  void followLabels() {
    labels_ = base::rx::reaction(
        [this] {
          std::vector<std::optional<std::string>> labels;
          for (const auto& g : groups_)
            for (const auto& r : g.rooms) labels.push_back(r->label());
          return labels;
        },
        [this] {
          for (auto& [room, card] : cards_) setSensorCardLabel(*card.widget, room->label());
          for (auto& [room, acc] : accessibles_)
            if (!cards_.count(room)) atk_object_set_name(acc, room->label().value_or("").c_str());
        },
        {.name = "KioskGrid.labels"});
  }

  // Each unit's grid to the current layout; its cards keep their place in it (moving a card out of its grid
  // and back unrealizes and realizes it).
  void place() {
    for (std::size_t u = 0; u < sections_.size(); ++u)
      sections_[u].grid->setShape(static_cast<int>(sections_[u].rooms.size()), columns_, tileHeight());
    queueLive();
  }

  // Which cards are built follows the page's scroll position: those on screen before the next frame, those
  // within a screen of it after that frame.
  void queueLive() { queuePass(nearIdle_, Glib::PRIORITY_HIGH_IDLE, false); }
  void queuePass(sigc::connection& pending, int priority, bool ahead) {
    if (pending.connected()) return;
    pending = Glib::signal_idle().connect(
        [this, ahead] {
          updateLive(ahead);
          return false;
        },
        priority);
  }

  void watchScroll() {
    Gtk::Widget* up = get_parent();
    while (up && !dynamic_cast<Gtk::ScrolledWindow*>(up)) up = up->get_parent();
    auto* scroll = static_cast<Gtk::ScrolledWindow*>(up);
    if (scroll == scroll_) return;
    scrolled_.disconnect();
    resized_.disconnect();
    scroll_ = scroll;
    adjustment_.reset();
    if (!scroll_) return;
    adjustment_ = scroll_->get_vadjustment();
    scrolled_ = adjustment_->signal_value_changed().connect([this] {
      queueLive();
      queueKeepActions();
    });
    resized_ = adjustment_->signal_changed().connect([this] {
      queueLive();
      queueKeepActions();
    });
    queueKeepActions();
  }

  // Once the page has stopped moving, no alert card's "Take in charge" is left cut by the page's top or bottom
  // edge: the page is moved by what the cut one needs (a row of 225 px under the banner at 1280x800 left the
  // first alerts' pills half below the window). A page that cuts one at each edge is left as it is.
  static constexpr base::async::Millis kSettleDelay{250};
  static constexpr int kActionClearance = 8;
  void queueKeepActions() {
    keepActions_ = base::async::Scheduler::current().after(kSettleDelay, [this] { keepActionsWhole(); });
  }
  static Gtk::Widget* actionOf(Gtk::Widget& w) {
    if (w.get_name() == "acknowledgeButton") return &w;
    auto* c = dynamic_cast<Gtk::Container*>(&w);
    if (!c) return nullptr;
    Gtk::Widget* found = nullptr;
    c->forall([&](Gtk::Widget& child) {
      if (!found) found = actionOf(child);
    });
    return found;
  }
  void keepActionsWhole() {
    if (!scroll_ || !adjustment_) return;
    const int page = scroll_->get_allocated_height();
    if (page <= 1) return;
    int down = 0, up = 0;
    for (auto& [room, card] : cards_) {
      Gtk::Widget* action = card.widget ? actionOf(*card.widget) : nullptr;
      if (!action || !action->get_mapped()) continue;
      int x = 0, y = 0;
      if (!action->translate_coordinates(*scroll_, 0, 0, x, y)) continue;
      const int h = action->get_allocated_height();
      if (y < page && y + h > page) down = std::max(down, y + h - page + kActionClearance);
      if (y < 0 && y + h > 0) up = std::max(up, -y + kActionClearance);
    }
    if ((down > 0) == (up > 0)) return;
    // While the page shows what stands above the rooms (the message banner, the title), it keeps it whole: a
    // move down would slide the banner's title under the top bar (1366x768). The cut pill is then the edge
    // of a page that scrolls, as any row below it.
    int gx = 0, gy = 0;
    if (down > 0 && translate_coordinates(*scroll_, 0, 0, gx, gy) && gy > 0) return;
    const double top = adjustment_->get_lower();
    const double bottom = std::max(top, adjustment_->get_upper() - adjustment_->get_page_size());
    adjustment_->set_value(std::clamp(adjustment_->get_value() + (down > 0 ? down : -up), top, bottom));
  }

  // Where each unit's grid starts in the page's visible part (INT_MIN for one not laid out).
  int unitTop(UnitGrid& grid) const {
    int x = 0, y = 0;
    const bool placed =
        grid.get_mapped() && grid.get_allocated_width() > 1 && grid.translate_coordinates(*scroll_, 0, 0, x, y);
    return placed ? y : INT_MIN;
  }
  std::vector<int> unitTops() const {
    std::vector<int> tops;
    for (const auto& s : sections_) tops.push_back(unitTop(*s.grid));
    return tops;
  }

  // The cards a pass builds are put in their cells hidden and shown together at its end: shown as each was
  // put in, the first screen's cards took twice as long to map (GTK styles a widget as it maps it).
  void updateLive(bool ahead) {
    std::vector<Gtk::Widget*> built;
    auto* outer = std::exchange(hidden_, &built);
    buildLive(ahead);
    hidden_ = outer;
    for (auto* card : built)
      if (isCard(card)) card->show();
  }
  bool isCard(const Gtk::Widget* widget) const {
    for (const auto& [room, card] : cards_)
      if (card.widget.get() == widget) return true;
    return false;
  }
  void buildLive(bool ahead) {
    watchScroll();
    if (!scroll_) {
      // Nothing scrolls the grid: all of it is shown.
      for (std::size_t u = 0; u < sections_.size(); ++u)
        for (int i = 0; i < static_cast<int>(sections_[u].rooms.size()); ++i) ensureCard(u, i);
      return;
    }
    const int page = scroll_->get_allocated_height();
    if (page <= 1) return;
    const int margin = ahead ? page : 0;
    const auto tops = unitTops();
    int visible = 0;
    for (std::size_t u = 0; u < sections_.size(); ++u) {
      if (tops[u] == INT_MIN) continue;
      const UnitGrid& grid = *sections_[u].grid;
      const int n = static_cast<int>(sections_[u].rooms.size()), columns = grid.columns();
      // The rows that reach into [-margin, page + margin).
      for (int row = 0; row < grid.rowCount(); ++row) {
        const int y = tops[u] + grid.rowTop(row), h = grid.rowHeight(row);
        if (y >= page + margin) break;
        if (y + h <= -margin) continue;
        const bool onScreen = y + h > 0 && y < page;
        for (int i = row * columns; i < std::min(n, (row + 1) * columns); ++i) {
          ensureCard(u, i);
          if (onScreen) ++visible;
        }
      }
    }
    if (ahead) {
      buildEstimated();
      // Those two screens away go.
      std::vector<const ulvi::ObservableRoom*> far;
      for (const auto& [room, card] : cards_) {
        if (pinned_.count(room) || card.unit >= tops.size() || tops[card.unit] == INT_MIN) continue;
        const UnitGrid& grid = *sections_[card.unit].grid;
        const int row = card.index / grid.columns();
        const int y = tops[card.unit] + grid.rowTop(row);
        if (y + grid.rowHeight(row) < -2 * page || y > 3 * page) far.push_back(room);
      }
      for (const auto* room : far) releaseCard(room);
      return;
    }
    if (visible > 0 && !firstFrameLogged_) watchFirstFrame();
    queuePass(aheadIdle_, Glib::PRIORITY_DEFAULT_IDLE, true);
  }

  // The first frame painted with every card on screen built, at the grid's settled columns: what a run's log
  // shows of the grid's start. Watched from the first allocation; each paint until then is looked at.
  void watchFirstFrame() {
    if (frameClock_) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
    if (!clock) return;
    frameClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    afterPaint_ = g_signal_connect(
        clock, "after-paint",
        G_CALLBACK(+[](GdkFrameClock*, gpointer self) { static_cast<KioskGrid*>(self)->onPainted(); }), this);
  }
  void onPainted() {
    const int visible = builtOnScreen();
    if (visible <= 0) return;
    firstFrameLogged_ = true;
    ulvi::smartPrint("KioskGrid: first frame with " + std::to_string(visible) + " of " + std::to_string(roomCount()) +
                     " rooms on screen");
    stopFrameWatch();
  }
  // The cards on screen as laid out now, or 0 when one of them is not built or the columns are about to change.
  int builtOnScreen() {
    watchScroll();
    if (!scroll_ || layoutIdle_.connected()) return 0;
    const int page = scroll_->get_allocated_height();
    if (page <= 1) return 0;
    const auto tops = unitTops();
    int visible = 0;
    for (std::size_t u = 0; u < sections_.size(); ++u) {
      if (tops[u] == INT_MIN) continue;
      const UnitGrid& grid = *sections_[u].grid;
      const int n = static_cast<int>(sections_[u].rooms.size()), columns = grid.columns();
      for (int row = 0; row < grid.rowCount(); ++row) {
        const int y = tops[u] + grid.rowTop(row), h = grid.rowHeight(row);
        if (y >= page) break;
        if (y + h <= 0) continue;
        for (int i = row * columns; i < std::min(n, (row + 1) * columns); ++i) {
          if (!cards_.count(sections_[u].rooms[i])) return 0;
          ++visible;
        }
      }
    }
    return visible;
  }
  void stopFrameWatch() {
    if (!frameClock_) return;
    g_signal_handler_disconnect(frameClock_, afterPaint_);
    g_object_unref(frameClock_);
    frameClock_ = nullptr;
  }

  KioskGridOptions options_;
  std::shared_ptr<const SensorCardOptions> cardOptions_;  // the current cards', at the current tile size
  std::vector<ulvi::RoomGroupData> groups_;
  std::unordered_map<const ulvi::ObservableRoom*, Card> cards_;              // the built cards
  std::unordered_map<const ulvi::ObservableRoom*, AtkObject*> accessibles_;  // made when a screen reader asks
  std::set<const ulvi::ObservableRoom*> pinned_;
  std::vector<Section> sections_;
  Gtk::ScrolledWindow* scroll_ = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  sigc::connection layoutIdle_, nearIdle_, aheadIdle_, scrolled_, resized_, realized_;
  base::async::TimerHandle keepActions_;  // the check once the page has stopped moving
  base::rx::Disposer labels_;             // the rooms' names
  GdkFrameClock* frameClock_ = nullptr;
  gulong afterPaint_ = 0;
  GdkFrameClock* firstLayout_ = nullptr;  // while the first screen's cards wait for the first layout
  gulong onLayout_ = 0;
  int estimated_ = 0;                            // the first screen's cards still to build after the first frame
  std::vector<Gtk::Widget*>* hidden_ = nullptr;  // while a pass builds cards: those it put in, to show at its end
  bool firstFrameLogged_ = false;
  int columns_ = kFirstColumns;
  int width_ = 0;
  bool small_ = false;
  bool smallChanged_ = false;
  ui::Scope scope_;  // last
};

int roomCountOf(UnitGrid& grid) { return grid.owner.roomCount(grid); }
AtkObject* refRoomOf(UnitGrid& grid, int index) { return grid.owner.refRoom(grid, index); }

}  // namespace

std::unique_ptr<Gtk::Widget> makeKioskGrid(KioskGridOptions options) {
  return std::make_unique<KioskGrid>(std::move(options));
}

int kioskGridColumns(Gtk::Widget& grid) {
  auto* g = dynamic_cast<KioskGrid*>(&grid);
  return g ? g->columns() : 0;
}

Gtk::Widget* kioskGridCard(Gtk::Widget& grid, const ulvi::ObservableRoom& room) {
  auto* g = dynamic_cast<KioskGrid*>(&grid);
  return g ? g->cardOf(room) : nullptr;
}

}  // namespace tevra::kiosk
