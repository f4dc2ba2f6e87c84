#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "base/rx/reaction.h"
#include "tevra/presentation/features/kiosk/kiosk/model/kiosk_grid_layout.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::kiosk {

namespace {

// What decides which cards exist: the groups' labels and their rooms, by identity.
struct Shape {
  std::vector<std::pair<std::string, std::vector<ulvi::ObservableRoom*>>> groups;
  friend bool operator==(const Shape&, const Shape&) = default;
};

constexpr double kSmallWindow = 600;
constexpr int kFillChunk = 200;
constexpr int kMostColumns =
    12;  // calculateOptimalGridDelegate's widest  // tiles made in one turn of the loop after the first frame

// Every room has its tile (named after the room, sized and placed), but a tile's content is built only while
// it is on screen or within a screen of it, and released two screens away: at 2,000 rooms building every
// card at once took seconds and most of the memory. The tiles of the first screen are made at once, the others
// in chunks once the first frame is painted (each unit's grid asks for all its rows meanwhile, so the page
// scrolls as far from the start). Tiles stay in their grids when the columns change; they are only given their
// new cells.
// A tile into its cell through the container's "add": a grid's accessible object learns of its children from
// that signal (gtk_grid_attach does not emit it), and a tile added after a screen reader read the grid would
// be missing from what it finds.
void attachTile(Gtk::Grid& grid, Gtk::Widget& tile, int column, int row) {
  grid.add(tile);
  gtk_container_child_set(GTK_CONTAINER(grid.gobj()), tile.gobj(), "left-attach", column, "top-attach", row, nullptr);
}

class KioskGrid final : public Gtk::Box {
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
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) {
      onAllocate(a.get_width(), a.get_height());
      queueLive();
    });
  }
  ~KioskGrid() override {
    for (auto* c : {&layoutIdle_, &nearIdle_, &aheadIdle_, &fillIdle_, &scrolled_, &resized_}) c->disconnect();
    stopFrameWatch();
    labels_ = {};
    scope_.release();
    // The cards are owned here, not by their grids: take them out before the grids go.
    for (auto& s : sections_)
      for (auto* child : s.grid->get_children()) s.grid->remove(*child);
  }

  int columns() const { return columns_; }

  // A card asked for by a test or the benchmark is built and stays built.
  Gtk::Widget* cardOf(const ulvi::ObservableRoom& room) {
    while (!cards_.count(&room) && fillSome()) {
    }
    auto it = cards_.find(&room);
    if (it == cards_.end()) return nullptr;
    pinned_.insert(&room);
    setSensorCardLive(*it->second, true);
    return it->second.get();
  }

 protected:
  // The grid fits its columns to the width it gets: it never asks for the width its current cards need, or a
  // window narrower than the big tiles could not get the small ones.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    minimum = 0;
  }

 private:
  struct Section {
    std::string label;
    std::unique_ptr<Gtk::Box> box;
    Gtk::Grid* grid = nullptr;
    std::vector<ulvi::ObservableRoom*> rooms;
  };
  // A tile still to make: its room, its unit and its place in the unit.
  struct Pending {
    RoomPtr room;
    std::size_t section = 0;
    int index = 0;
  };

  int roomCount() const {
    int n = 0;
    for (const auto& g : groups_) n += static_cast<int>(g.rooms.size());
    return n;
  }

  void onAllocate(int width, int height) {
    if (width <= 1) return;
    const bool small = width < kSmallWindow;
    const double bodyHeight = options_.bodyHeight ? options_.bodyHeight() : height;
    const int columns =
        small ? getLayout({}, width).columns : calculateOptimalGridDelegate(roomCount(), bodyHeight, width).columns;
    if (small == small_ && columns == columns_ && width == width_) return;
    width_ = width;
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

  Section makeSection(const std::string& label) {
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
    s.grid = Gtk::make_managed<Gtk::Grid>();
    s.grid->set_row_spacing(static_cast<int>(kGridSpacing));
    s.grid->set_column_spacing(static_cast<int>(kGridSpacing));
    s.grid->set_column_homogeneous(true);
    s.box->pack_start(*s.grid, Gtk::PACK_SHRINK);
    pack_start(*s.box, Gtk::PACK_SHRINK);
    s.box->show_all();
    return s;
  }

  // The cards of the first screen, before anything is allocated: they are built at once so that the first
  // frame shows them; the others follow the scroll position. Unscrolled, the first row starts at the top or
  // below it, so the rows a body's height can show are all (a row more was a row of cards built for nothing
  // before the first frame).
  int firstScreenCards(int columns) const {
    double height = options_.bodyHeight ? options_.bodyHeight() : 0;
    if (height <= 1) height = 1080;
    const double tile = (small_ ? kSmallTileHeight : kTileHeight) + kGridSpacing;
    return columns * static_cast<int>(std::ceil(height / tile));
  }

  // The cards share their options (one copy of the page's facts and actions, not one a room).
  std::unique_ptr<Gtk::Widget> makeCard(const RoomPtr& room, bool live) {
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
    return makeSensorCard(room, cardOptions_, live || pinned_.count(room.get()) > 0);
  }

  void rebuild() {
    std::multimap<std::string, Section> oldSections;
    for (auto& s : sections_) oldSections.emplace(s.label, std::move(s));
    sections_.clear();
    std::map<const ulvi::ObservableRoom*, std::unique_ptr<Gtk::Widget>> old = std::move(cards_);
    cards_.clear();
    // Built at once: the cards of the first screen at the current column count. Made at once: the tiles of
    // the first screen at the most columns the layout gives, so the first frame has all its tiles.
    const int liveAtOnce = old.empty() ? firstScreenCards(columns_) : 0;
    const int tilesAtOnce = firstScreenCards(std::max(columns_, kMostColumns));
    pending_.clear();
    pendingAt_ = 0;
    int position = 0, shown = 0;
    for (const auto& g : groups_) {
      Section s;
      if (auto it = oldSections.find(g.roomsetLabel); it != oldSections.end()) {
        s = std::move(it->second);
        oldSections.erase(it);
        s.rooms.clear();
      } else {
        s = makeSection(g.roomsetLabel);
      }
      reorder_child(*s.box, position++);
      for (const auto& room : g.rooms) {
        const int index = static_cast<int>(s.rooms.size());
        s.rooms.push_back(room.get());
        const int at = shown++;
        auto it = old.find(room.get());
        if (it != old.end() && !smallChanged_) {
          cards_[room.get()] = std::move(it->second);
          continue;
        }
        if (at < tilesAtOnce || pinned_.count(room.get())) {
          cards_[room.get()] = makeCard(room, at < liveAtOnce);
        } else {
          pending_.push_back({room, sections_.size(), index});
        }
      }
      sections_.push_back(std::move(s));
    }
    followLabels();
    place();
    fillIdle_.disconnect();
    // Below the redraw's priority: the first frame comes first.
    if (!pending_.empty())
      fillIdle_ = Glib::signal_idle().connect([this] { return fillSome(); }, Glib::PRIORITY_DEFAULT_IDLE);
    // The cards of rooms that went (all of them, when the tiles changed size) leave their grids, then the
    // grids of units that went: a grid would destroy the cards it still held, and they are owned here.
    old.clear();
    for (auto& [label, s] : oldSections)
      for (auto* child : s.grid->get_children()) s.grid->remove(*child);
    for (auto it = pinned_.begin(); it != pinned_.end();) it = cards_.count(*it) ? std::next(it) : pinned_.erase(it);
    queueLive();
  }

  // The tiles' names follow their rooms' labels through one reaction over the grid's rooms, made again with
  // the groups; a tile made later reads its label as it is made.
  void followLabels() {
    labels_ = base::rx::reaction(
        [this] {
          std::vector<std::optional<std::string>> labels;
          for (const auto& g : groups_)
            for (const auto& r : g.rooms) labels.push_back(r->label());
          return labels;
        },
        [this] {
          for (auto& [room, card] : cards_) setSensorCardLabel(*card, room->label());
        },
        {.name = "KioskGrid.labels"});
  }

  // Each card to its cell; a card already in its unit's grid is only moved (taking a card out of its grid and
  // attaching it again unrealizes and realizes it: seconds at 2,000 rooms on a change of column count).
  void place() {
    const int height = static_cast<int>(small_ ? kSmallTileHeight : kTileHeight);
    for (auto& s : sections_) {
      // All the unit's rows, also those whose tiles are still to make.
      const int rows = (static_cast<int>(s.rooms.size()) + columns_ - 1) / columns_;
      s.grid->set_size_request(-1, rows > 0 ? rows * height + (rows - 1) * static_cast<int>(kGridSpacing) : -1);
      int i = 0;
      for (auto* room : s.rooms) {
        const int column = i % columns_, row = i / columns_;
        ++i;
        auto found = cards_.find(room);
        if (found == cards_.end()) continue;  // still to make
        auto& card = found->second;
        card->set_size_request(-1, height);
        if (card->get_parent() == s.grid) {
          gtk_container_child_set(GTK_CONTAINER(s.grid->gobj()), card->gobj(), "left-attach", column, "top-attach", row,
                                  nullptr);
          continue;
        }
        if (auto* parent = card->get_parent()) parent->remove(*card);
        attachTile(*s.grid, *card, column, row);
      }
    }
    queueLive();
  }

  // Makes the next chunk of tiles in their cells; false once every room has its tile.
  bool fillSome() {
    const int height = static_cast<int>(small_ ? kSmallTileHeight : kTileHeight);
    for (int made = 0; pendingAt_ < pending_.size() && made < kFillChunk; ++pendingAt_, ++made) {
      const auto& p = pending_[pendingAt_];
      auto card = makeCard(p.room, false);
      card->set_size_request(-1, height);
      attachTile(*sections_[p.section].grid, *card, p.index % columns_, p.index / columns_);
      cards_[p.room.get()] = std::move(card);
    }
    queueLive();
    if (pendingAt_ < pending_.size()) return true;
    // What a run's log shows of the grid's completion (a screen reader finds every room from then on).
    ulvi::smartPrint("KioskGrid: every room has its tile (" + std::to_string(cards_.size()) + ")");
    pending_.clear();
    pendingAt_ = 0;
    fillIdle_.disconnect();
    return false;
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
    scrolled_ = adjustment_->signal_value_changed().connect([this] { queueLive(); });
    resized_ = adjustment_->signal_changed().connect([this] { queueLive(); });
  }

  void updateLive(bool ahead) {
    watchScroll();
    if (!scroll_) {
      // Nothing scrolls the grid: all of it is shown.
      for (auto& [room, card] : cards_) setSensorCardLive(*card, true);
      return;
    }
    const int page = scroll_->get_allocated_height();
    if (page <= 1) return;
    const int margin = ahead ? page : 0;
    int visible = 0;
    for (auto& [room, card] : cards_) {
      const int h = card->get_allocated_height();
      int x = 0, y = 0;
      if (h <= 1 || !card->get_mapped() || !card->translate_coordinates(*scroll_, 0, 0, x, y)) continue;
      if (y + h > -margin && y < page + margin) {
        setSensorCardLive(*card, true);
        if (y + h > 0 && y < page) ++visible;
      } else if (ahead && !pinned_.count(room) && (y + h < -2 * page || y > 3 * page)) {
        setSensorCardLive(*card, false);
      }
    }
    if (ahead) return;
    if (visible > 0 && !firstFrameLogged_) watchFirstFrame(visible);
    queuePass(aheadIdle_, Glib::PRIORITY_DEFAULT_IDLE, true);
  }

  // The first frame painted with every card on screen built: what a run's log shows of the grid's start.
  void watchFirstFrame(int visible) {
    if (frameClock_) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
    if (!clock) return;
    frameClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    frameVisible_ = visible;
    afterPaint_ = g_signal_connect(
        clock, "after-paint",
        G_CALLBACK(+[](GdkFrameClock*, gpointer self) { static_cast<KioskGrid*>(self)->onFirstFrame(); }), this);
  }
  void onFirstFrame() {
    firstFrameLogged_ = true;
    ulvi::smartPrint("KioskGrid: first frame with " + std::to_string(frameVisible_) + " of " +
                     std::to_string(roomCount()) + " rooms on screen");
    stopFrameWatch();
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
  std::map<const ulvi::ObservableRoom*, std::unique_ptr<Gtk::Widget>> cards_;
  std::set<const ulvi::ObservableRoom*> pinned_;
  std::vector<Pending> pending_;  // tiles still to make, in the page's order
  std::size_t pendingAt_ = 0;
  std::vector<Section> sections_;
  Gtk::ScrolledWindow* scroll_ = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  sigc::connection layoutIdle_, nearIdle_, aheadIdle_, fillIdle_, scrolled_, resized_;
  base::rx::Disposer labels_;  // the tiles' labels
  GdkFrameClock* frameClock_ = nullptr;
  gulong afterPaint_ = 0;
  int frameVisible_ = 0;
  bool firstFrameLogged_ = false;
  int columns_ = 6;
  int width_ = 0;
  bool small_ = false;
  bool smallChanged_ = false;
  ui::Scope scope_;  // last
};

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
