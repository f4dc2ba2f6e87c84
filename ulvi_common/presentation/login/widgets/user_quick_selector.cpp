/*
 * Shows recent users as a scrolling row of tiles, each a coloured disc with an initial and a short
 * name, and reports the tapped one. The store holds the users, the hidden flag and the selection.
 * An Observer rebuilds the row when the users or the flag change, while a selection change merely
 * restyles the existing tiles through the tiles_ map. A tap goes to the store first and then to
 * the caller's callback.
 */
#include "ulvi_common/presentation/login/widgets/user_quick_selector.h"

#include <atkmm/object.h>
#include <gdkmm/window.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>
#include <map>

#include "base/rx/batch.h"
#include "ulvi_common/core/extensions/user_colors.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/store/user_quick_selector_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {
namespace {

// Colours here are packed as alpha, red, green, blue from the highest byte down, which is the
// order on_draw unpacks.
constexpr std::uint32_t kAccent = 0xFF78B6B1;
constexpr int kCircle = 32;

// The person's colour disc behind the initial (the colour is per user, so it is painted, not styled).
class AvatarDisc final : public Gtk::DrawingArea {
 public:
  explicit AvatarDisc(std::uint32_t argb) : argb_(argb) { set_size_request(kCircle, kCircle); }
  // Returns early for an unchanged colour, so restyling the whole row repaints just the discs
  // whose colour differs.
  void setColor(std::uint32_t argb) {
    if (argb == argb_) return;
    argb_ = argb;
    queue_draw();
  }

 protected:
  // A drawing area has a window of its own, which would take the presses on the disc from the tile's button.
  void on_realize() override {
    // The base call creates the window; before it get_window() would have nothing to return.
    Gtk::DrawingArea::on_realize();
    get_window()->set_pass_through(true);
  }
  // Splits the packed colour into fractions and fills a centred circle. For 0xFF78B6B1 the red
  // byte 0x78 is 120, so red is about 0.47, and the alpha byte gives 1. Taking the smaller side
  // keeps it round: an area of 50 by 32 gives a radius of 16 at (25, 16).
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    const double r = std::min(w, h) / 2;
    cr->set_source_rgba(((argb_ >> 16) & 0xFF) / 255.0, ((argb_ >> 8) & 0xFF) / 255.0, (argb_ & 0xFF) / 255.0,
                        ((argb_ >> 24) & 0xFF) / 255.0);
    cr->arc(w / 2, h / 2, r, 0, 2 * M_PI);
    cr->fill();
    return true;
  }

 private:
  std::uint32_t argb_;
};

// The tile row and its wiring. Rebuilding and restyling are separate paths on purpose, since a
// rebuild destroys the buttons and a click is still being handled on one of them when the
// selection changes.
class UserQuickSelector final : public Gtk::Box {
 public:
  UserQuickSelector(LoginHistoryStore& history, std::function<void(std::string, std::string)> onUserSelected)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        store_(std::make_shared<UserQuickSelectorStore>(history)),
        onUserSelected_(std::move(onUserSelected)) {
    set_name("userQuickSelector");
    UserQuickSelectorStore& s = *store_;
    rows_ = std::make_unique<ui::Observer>([this, &s]() -> std::unique_ptr<Gtk::Widget> {
      // Reads what the row shows: the users and whether it is hidden. The selection only restyles the tiles
      // (a tap must not destroy the tile it came from).
      const bool hidden = s.isHidden();
      // Read before the hidden check, so the row depends on both values whichever way the check
      // goes.
      const auto users = s.users();
      // The map points at widgets of the previous row, so it is emptied before a new row is built
      // or none is shown. A restyle in between then finds nothing to touch.
      tiles_.clear();
      if (hidden) return nullptr;
      // Reads inside this block are not recorded as dependencies. Without it, reading the selected
      // name for the first restyle would make every tap rebuild the row.
      return base::rx::untracked([&] {
        auto row = buildRow(users);
        // Has to follow buildRow, which is what fills the map that restyle walks.
        restyle(s.selectedUsername());
        return row;
      });
    });
    pack_start(*rows_, Gtk::PACK_SHRINK);
    show_all();
    scope_.react([&s] { return s.selectedUsername(); },
                 [this](const std::optional<std::string>& selected) { restyle(selected); });
    // A change in the number of remembered people (data cleared elsewhere) loads again.
    scope_.react([&s] { return s.needsReload(); },
                 [this](bool reload) {
                   if (!reload) return;
                   // The stale mark comes before the load, so the load finds the store marked when
                   // it starts.
                   store_->markStale();
                   startQuickSelectorLoad(store_);
                 });
    // The first load starts once the row and the reactions exist, so its result has something to
    // update.
    startQuickSelectorLoad(store_);
  }

 private:
  // Borrowed pointers to the tile's button and disc, plus the user's own colour, which is needed
  // again when the selection moves elsewhere.
  struct Tile {
    Gtk::Button* button;
    AvatarDisc* disc;
    std::uint32_t color;
  };

  // Goes over all tiles, so the old selection is cleared in the same pass that marks the new one.
  // An empty optional equals no name and leaves every tile in its own colour.
  void restyle(const std::optional<std::string>& selected) {
    for (auto& [username, t] : tiles_) {
      const bool on = selected == username;
      auto ctx = t.button->get_style_context();
      if (on) {
        ctx->add_class("selected");
      } else {
        ctx->remove_class("selected");
      }
      t.disc->setColor(on ? kAccent : t.color);
    }
  }

  // Builds label and scroller afresh from the list passed in. The row must end with show_all, as
  // it can be made long after the selector itself was shown.
  std::unique_ptr<Gtk::Widget> buildRow(const std::vector<UserLoginRecord>& users) {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* label = ui::named<Gtk::Label>("userQuickSelectorLabel", ui::tr("auth.login.recent_users"));
    label->set_halign(Gtk::ALIGN_START);
    label->get_style_context()->add_class("quick-selector-label");
    column->pack_start(*label, Gtk::PACK_SHRINK);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Scrolls sideways when the tiles do not fit and has no vertical bar, so the height of the
    // tiles counts towards the scroller's.
    scroll->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    scroll->set_size_request(-1, 60);
    auto* row = ui::named<Gtk::Box>("userQuickSelectorRow", Gtk::ORIENTATION_HORIZONTAL, 8);
    for (const auto& record : users) row->pack_start(*tile(record), Gtk::PACK_SHRINK);
    scroll->add(*row);
    column->pack_start(*scroll, Gtk::PACK_SHRINK);
    column->show_all();
    return column;
  }

  // Makes one tile and enters it in tiles_, so that restyle can find it by user name.
  Gtk::Widget* tile(const UserLoginRecord& record) {
    auto* button = ui::named<Gtk::Button>("quickUserTile_" + record.username);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_size_request(50, -1);
    button->get_style_context()->add_class("quick-user-tile");
    button->get_accessible()->set_name(record.username);  // the tile shows a short name only
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* avatar = Gtk::make_managed<Gtk::Overlay>();
    avatar->set_halign(Gtk::ALIGN_CENTER);
    const std::uint32_t color = UserColors::getColorForUsername(record.username);
    auto* disc = Gtk::make_managed<AvatarDisc>(color);
    avatar->add(*disc);
    tiles_[record.username] = Tile{button, disc, color};
    auto* initial = Gtk::make_managed<Gtk::Label>(quickSelectorInitial(record.username));
    initial->get_style_context()->add_class("quick-user-initial");
    avatar->add_overlay(*initial);
    avatar->set_overlay_pass_through(*initial, true);  // a press on the initial is the tile's
    content->pack_start(*avatar, Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<Gtk::Label>(quickSelectorDisplayName(record.username));
    // The name takes about six characters at most and is cut at its end, which keeps a long name
    // from widening its tile.
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    name->set_max_width_chars(6);
    name->get_style_context()->add_class("quick-user-name");
    content->pack_start(*name, Gtk::PACK_SHRINK);
    button->add(*content);
    // Copied for the click handler, because the record belongs to the list of the current build,
    // which is gone by the time of a click.
    const std::string username = record.username, organization = record.organizationLabel;
    scope_.connect(button->signal_clicked(), [this, username, organization] {
      // The store learns the selection first, so the callback already sees the new state. An empty
      // callback is allowed.
      store_->select(username);
      if (onUserSelected_) onUserSelected_(username, organization);
    });
    return button;
  }

  // Destruction runs upwards from scope_: reactions stop first, then the row and its builder go,
  // and the store they refer to goes last.
  std::shared_ptr<UserQuickSelectorStore> store_;
  std::function<void(std::string, std::string)> onUserSelected_;
  std::map<std::string, Tile> tiles_;  // of the row shown
  std::unique_ptr<ui::Observer> rows_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeUserQuickSelector(LoginHistoryStore& history,
                                                   std::function<void(std::string, std::string)> onUserSelected) {
  return std::make_unique<UserQuickSelector>(history, std::move(onUserSelected));
}

}  // namespace ulvi
