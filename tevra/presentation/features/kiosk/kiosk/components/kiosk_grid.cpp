#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_grid.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include <map>

#include "tevra/presentation/features/kiosk/kiosk/model/kiosk_grid_layout.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace tevra::kiosk {

namespace {

// What decides which cards exist: the groups' labels and their rooms, by identity.
struct Shape {
  std::vector<std::pair<std::string, std::vector<ulvi::ObservableRoom*>>> groups;
  friend bool operator==(const Shape&, const Shape&) = default;
};

constexpr double kSmallWindow = 600;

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
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) { onAllocate(a.get_width(), a.get_height()); });
  }

  int columns() const { return columns_; }

 protected:
  // The grid fits its columns to the width it gets: it never asks for the width its current cards need, or a
  // window narrower than the big tiles could not get the small ones.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    minimum = 0;
  }

 public:
  Gtk::Widget* cardOf(const ulvi::ObservableRoom& room) const {
    auto it = cards_.find(&room);
    return it == cards_.end() ? nullptr : it->second.get();
  }

 private:
  struct Section {
    std::unique_ptr<Gtk::Box> box;
    Gtk::Grid* grid = nullptr;
    std::vector<ulvi::ObservableRoom*> rooms;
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
    scope_.keep(Glib::signal_idle().connect(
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
        Glib::PRIORITY_HIGH_IDLE));
  }

  void rebuild() {
    // The cards are owned here, not by their grids: take them out before the grids go.
    for (auto& s : sections_) {
      for (auto* child : s.grid->get_children()) s.grid->remove(*child);
    }
    sections_.clear();
    std::map<const ulvi::ObservableRoom*, std::unique_ptr<Gtk::Widget>> old = std::move(cards_);
    cards_.clear();
    for (const auto& g : groups_) {
      Section s;
      s.box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* rule = Gtk::make_managed<Gtk::Separator>();
      rule->set_size_request(24, -1);
      rule->set_valign(Gtk::ALIGN_CENTER);
      header->pack_start(*rule, Gtk::PACK_SHRINK);
      auto* label = ui::named<Gtk::Label>("groupHeader_" + g.roomsetLabel, g.roomsetLabel);
      label->get_style_context()->add_class("group-header");
      header->pack_start(*label, Gtk::PACK_SHRINK);
      s.box->pack_start(*header, Gtk::PACK_SHRINK);
      s.grid = Gtk::make_managed<Gtk::Grid>();
      s.grid->set_row_spacing(static_cast<int>(kGridSpacing));
      s.grid->set_column_spacing(static_cast<int>(kGridSpacing));
      s.grid->set_column_homogeneous(true);
      s.box->pack_start(*s.grid, Gtk::PACK_SHRINK);
      for (const auto& room : g.rooms) {
        s.rooms.push_back(room.get());
        auto it = old.find(room.get());
        if (it != old.end() && !smallChanged_) {
          cards_[room.get()] = std::move(it->second);
          continue;
        }
        SensorCardOptions o;
        o.onTap = options_.onRoomTap;
        o.onFollowUp = options_.onFollowUp;
        o.context = options_.context;
        o.actions = options_.actions;
        o.small = small_;
        o.nowMicros = options_.nowMicros;
        cards_[room.get()] = makeSensorCard(room, std::move(o));
      }
      pack_start(*s.box, Gtk::PACK_SHRINK);
      sections_.push_back(std::move(s));
    }
    place();
    show_all();
  }

  void place() {
    const int height = static_cast<int>(small_ ? kSmallTileHeight : kTileHeight);
    for (auto& s : sections_) {
      for (auto* child : s.grid->get_children()) s.grid->remove(*child);
      int i = 0;
      for (auto* room : s.rooms) {
        auto& card = cards_.at(room);
        card->set_size_request(-1, height);
        s.grid->attach(*card, i % columns_, i / columns_);
        ++i;
      }
    }
  }

  KioskGridOptions options_;
  std::vector<ulvi::RoomGroupData> groups_;
  std::map<const ulvi::ObservableRoom*, std::unique_ptr<Gtk::Widget>> cards_;
  std::vector<Section> sections_;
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
