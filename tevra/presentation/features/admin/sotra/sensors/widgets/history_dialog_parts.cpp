/*
 * Supplies the shared parts of history dialogs: a header row with a time window menu, a body that
 * shows one of four states, and a size that fits the monitor. The header and the body attach their
 * reactions to the caller's ui::Scope and capture raw widget pointers, so the scope must end
 * before those widgets do. Data comes from a HistoryFetch, which the body only reads; starting a
 * fetch is up to the caller.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/history_dialog_parts.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <utility>

#include "tevra/presentation/features/admin/sotra/sensors/widgets/quick_bt_toolbox.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {

namespace {

// An icon alone gives a screen reader nothing to say, so the tooltip text also serves as the
// accessible name.
Gtk::Button* historyIconButton(const std::string& name, const char* icon, const std::string& tip) {
  auto* b = ui::named<Gtk::Button>(name);
  b->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  b->set_relief(Gtk::RELIEF_NONE);
  b->set_tooltip_text(tip);
  b->get_accessible()->set_name(tip);
  return b;
}

Gtk::Label* historyText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

}  // namespace

// The refresh and close buttons are returned unconnected and badgeSlot empty; the caller wires and
// fills them.
HistoryHeader historyHeader(ui::Scope& scope, const std::string& prefix, const char* icon, const std::string& title,
                            const std::vector<HistoryWindow>& windows, std::function<int()> current,
                            std::function<void(int)> onWindow) {
  HistoryHeader h;
  h.row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  h.row->pack_start(*image, Gtk::PACK_SHRINK);
  auto* t = historyText(title, {"title-medium"});
  t->set_name(prefix + "Title");
  h.row->pack_start(*t, Gtk::PACK_SHRINK);
  auto* menu = ui::named<Gtk::ComboBoxText>(prefix + "Window");
  // The entry id is the number of minutes as text, so 60 becomes "60" and the change handler can
  // turn it back into a number.
  for (const auto& w : windows) menu->append(std::to_string(w.minutes), ui::tr(w.label));
  menu->get_accessible()->set_name(ui::tr("sotra.sensors.history.window"));
  h.row->pack_start(*menu, Gtk::PACK_SHRINK);
  h.refresh = historyIconButton(prefix + "Refresh", "view-refresh-symbolic", ui::tr("sotra.sensors.history.refresh"));
  h.row->pack_start(*h.refresh, Gtk::PACK_SHRINK);
  h.close = historyIconButton(prefix + "Close", "window-close-symbolic", ui::tr("sotra.sensors.history.close"));
  // With pack_end the first widget packed sits outermost, so close is at the far right and the
  // badge slot to its left.
  h.row->pack_end(*h.close, Gtk::PACK_SHRINK);
  h.badgeSlot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  h.row->pack_end(*h.badgeSlot, Gtk::PACK_SHRINK);
  // The menu shows the current window; a choice made by the program is not a choice of the user.
  auto syncing = std::make_shared<bool>(false);
  // set_active_id() emits the changed signal before it returns. When the window goes from 60 to
  // 1440, the handler below runs with the flag set and leaves, so onWindow is not called for a
  // change that came from the program. The flag is shared because both closures outlive this
  // function.
  scope.react(std::move(current), [menu, syncing](int minutes) {
    *syncing = true;
    menu->set_active_id(std::to_string(minutes));
    *syncing = false;
  });
  scope.connect(menu->signal_changed(), [menu, syncing, onWindow = std::move(onWindow)] {
    if (*syncing) return;
    const auto id = menu->get_active_id();
    // The id is empty when nothing is selected, and std::stoi would throw on it.
    if (!id.empty()) onWindow(std::stoi(id));
  });
  return h;
}

// The fetch is kept as a raw pointer. The loading observer holds owner to keep it alive, but the
// two reactions below do not, so the fetch must last as long as scope.
Gtk::Widget* historyBody(ui::Scope& scope, const std::string& prefix, std::shared_ptr<const void> owner,
                         const HistoryFetch& fetch, const std::string& loadingKey, const std::string& emptyKey,
                         std::function<bool()> empty, Gtk::Widget* content) {
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  const HistoryFetch* f = &fetch;
  auto* loading = Gtk::make_managed<ui::Observer>([owner, f, prefix, loadingKey]() -> std::unique_ptr<Gtk::Widget> {
    if (!f->loading()) return nullptr;
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->set_name(prefix + "Loading");
    box->set_valign(Gtk::ALIGN_CENTER);
    box->set_vexpand(true);
    // The source can be Bluetooth before a client is held, so both are tested; otherwise a spinner
    // with text is shown.
    if (f->source() == FetchSource::bluetooth && f->heldClient()) {
      // Ownership passes from the unique_ptr to the box: release() gives up the widget and
      // manage() lets the container free it.
      box->pack_start(*Gtk::manage(makeBtStatusPanel(f->heldClient()).release()), Gtk::PACK_SHRINK);
    } else {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(24, 24);
      spinner->start();
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
      box->pack_start(*historyText(ui::tr(loadingKey)), Gtk::PACK_SHRINK);
      box->pack_start(*historyText(ui::tr("sotra.sensors.history.not_visible_bt"), {"secondary-text"}),
                      Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  });
  body->pack_start(*loading, Gtk::PACK_EXPAND_WIDGET);
  auto* error = historyText("", {"error-text"});
  error->set_name(prefix + "Error");
  error->set_selectable(true);
  error->set_valign(Gtk::ALIGN_CENTER);
  body->pack_start(*error, Gtk::PACK_EXPAND_WIDGET);
  auto* none = historyText(ui::tr(emptyKey), {"secondary-text"});
  none->set_name(prefix + "Empty");
  body->pack_start(*none, Gtk::PACK_EXPAND_WIDGET);
  body->pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  body->show_all();
  // Comes after show_all(), so that the widgets inside content have already been shown. From here
  // on a show_all() on the whole dialog skips these three and cannot reveal a state that should be
  // hidden.
  for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(error), static_cast<Gtk::Widget*>(none), content})
    w->set_no_show_all(true);
  enum class Shown { loading, error, empty, content };
  // The order sets the priority: a refresh shows loading even if an old error or old rows exist,
  // and empty() is asked only when there is neither loading nor error.
  scope.react(
      [f, empty] {
        if (f->loading()) return Shown::loading;
        if (f->error()) return Shown::error;
        return empty() ? Shown::empty : Shown::content;
      },
      [loading, error, none, content](Shown shown) {
        loading->set_visible(shown == Shown::loading);
        error->set_visible(shown == Shown::error);
        none->set_visible(shown == Shown::empty);
        content->set_visible(shown == Shown::content);
      });
  // Separate from the reaction above, so a second error with another text is shown although the
  // state stays the same.
  scope.react([f] { return f->error(); },
              [error](const std::optional<std::string>& text) {
                error->set_text(text ? ui::tr("sotra.sensors.history.error") + *text : std::string());
              });
  return body;
}

std::pair<int, int> historyDialogSize(int maxW, int maxH) {
  // Without a display or monitor these defaults yield exactly maxW by maxH. Otherwise 32 pixels
  // are kept free in each direction: a maxW of 900 gives 768 on a monitor 800 wide and 900 on one
  // 1920 wide. The lower bound of 0 prevents a negative size; both limits must be at least 0 for
  // std::clamp.
  int sw = maxW + 32, sh = maxH + 32;
  if (auto display = Gdk::Display::get_default())
    if (auto monitor = display->get_monitor(0)) {
      Gdk::Rectangle area;
      monitor->get_geometry(area);
      sw = area.get_width();
      sh = area.get_height();
    }
  return {std::clamp(sw - 32, 0, maxW), std::clamp(sh - 32, 0, maxH)};
}

}  // namespace tevra::admin::sotra
