/*
 * Shows application, platform and user details as cards above a panel with two buttons, all fed by
 * a store that the tab owns. The store is loaded before the cards are made, and each card asks it
 * for rows through a function given to observedPart. Refresh loads the store again and Copy Info
 * passes it the screen size; both then show a short notice if there is a host. The screen size is
 * measured by the tab, since the store has no access to the widgets.
 */
#include "ulvi_common/services/debug_overlay/tabs/system_tab_simple.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <utility>

#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/system_tab_store.h"

namespace ulvi::debug_overlay {

namespace {

// Two seconds for the notices of both buttons.
constexpr base::async::Millis kNoticeDuration{2000};

// Owns its store and only points to the host, which may be null but must otherwise outlive the
// tab.
class SystemTab final : public Gtk::ScrolledWindow {
 public:
  SystemTab(const DebugOverlaySources& sources, ui::OverlayHost* host) : store_(sources), host_(host) {
    set_name("systemTab");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_border_width(16);
    add(*column);
    // Called before the cards are set up, so their first rows are asked for after the load has
    // been started.
    store_.load();

    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    titleRow->pack_start(*Gtk::make_managed<Gtk::Image>("computer-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR),
                         Gtk::PACK_SHRINK);
    auto* title = Gtk::make_managed<Gtk::Label>("System Information");
    title->get_style_context()->add_class("debug-title");
    titleRow->pack_start(*title, Gtk::PACK_SHRINK);
    column->pack_start(*titleRow, Gtk::PACK_SHRINK);

    column->pack_start(*observedPart("applicationCard",
                                     [this] {
                                       return buildInfoCard("Application", "applications-system-symbolic", "blue",
                                                            *buildRows(store_.applicationRows()));
                                     }),
                       Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("platformCard",
                                     [this] {
                                       // Measured each time the card's content is made, so the
                                       // rows show the size at that moment.
                                       const auto [w, h] = screenSize();
                                       return buildInfoCard("Platform", "phone-symbolic", "green",
                                                            *buildRows(store_.platformRows(w, h)));
                                     }),
                       Gtk::PACK_SHRINK);
    // The return type is written out so that both branches give a Gtk::Widget*. Without user rows
    // an empty box takes the card's place, so no "User" heading stands over nothing.
    column->pack_start(*observedPart("userCard",
                                     [this]() -> Gtk::Widget* {
                                       const auto rows = store_.userRows();
                                       if (rows.empty()) return Gtk::make_managed<Gtk::Box>();
                                       return buildInfoCard("User", "avatar-default-symbolic", "orange",
                                                            *buildRows(rows));
                                     }),
                       Gtk::PACK_SHRINK);

    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    // Gives both buttons the same width, whatever the length of their labels.
    actions->set_homogeneous(true);
    auto* refresh = iconTextButton("systemRefreshButton", "Refresh", "view-refresh-symbolic");
    refresh->get_style_context()->add_class("suggested-action");
    auto* copy = iconTextButton("systemCopyInfoButton", "Copy Info", "edit-copy-symbolic");
    copy->get_style_context()->add_class("debug-green-button");
    actions->pack_start(*refresh);
    actions->pack_start(*copy);
    auto* quick = Gtk::make_managed<Gtk::Label>("Quick Actions");
    quick->set_xalign(0);
    quick->get_style_context()->add_class("debug-title");
    auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    panel->get_style_context()->add_class("debug-section");
    panel->pack_start(*quick, Gtk::PACK_SHRINK);
    panel->pack_start(*actions, Gtk::PACK_SHRINK);
    column->pack_start(*panel, Gtk::PACK_SHRINK);
    show_all();

    // Reloads the same store object that the card functions read, so the cards need no reference
    // to a new one.
    scope_.connect(refresh->signal_clicked(), [this] {
      store_.load();
      if (host_) host_->showSnackBar("System information refreshed", ui::SnackBarKind::neutral, kNoticeDuration);
    });
    scope_.connect(copy->signal_clicked(), [this] {
      // Measured again on each click, so the copied size is the current one even if the window was
      // resized after the card was made.
      const auto [w, h] = screenSize();
      store_.copySystemInfo(w, h);
      if (host_) host_->showSnackBar("System information copied to logs", ui::SnackBarKind::neutral, kNoticeDuration);
    });
  }

 private:
  // The application's screen area: the root overlay's size, else its window's.
  std::pair<int, int> screenSize() const {
    if (!host_) return {0, 0};
    int w = host_->get_allocated_width(), h = host_->get_allocated_height();
    // GTK reports a size of 1 by 1 for a widget that has not been laid out yet, so such values are
    // not taken as real. With 1 by 1 in a 1280 by 800 window the result is {1280, 800}. If the
    // top-level widget is not a window, the small size is returned as it is.
    if (w <= 1 || h <= 1) {
      if (auto* window = dynamic_cast<Gtk::Window*>(host_->get_toplevel())) window->get_size(w, h);
    }
    return {w, h};
  }

  // Declared first, so it exists before the constructor body uses it and is destroyed after the
  // scope whose handlers call it.
  SystemTabStore store_;
  ui::OverlayHost* host_;
  ui::Scope scope_;
};

}  // namespace

// The caller owns the returned tab. `host` may be null: the size then reads 0 by 0 and the buttons
// work without notices.
std::unique_ptr<Gtk::Widget> makeSystemTabSimple(const DebugOverlaySources& sources, ui::OverlayHost* host) {
  return std::make_unique<SystemTab>(sources, host);
}

}  // namespace ulvi::debug_overlay
