/*
 * Shows the dialog for swapping an installed sensor and turns its closing into a yes or no. Two
 * observers draw the changing parts, the current sensor and the choice of replacement, from the
 * store; the error text and the buttons follow it through reactions and bindings held by the
 * scope. A pick in the drop-down goes to the store, and confirming submits it: success closes the
 * dialog with true and shows a snack bar, while failure leaves the dialog open. The view asks for
 * the stock when it is built and disposes the store when it is destroyed.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/swap_sensor_panel.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/swap_sensor_panel_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/presentation/common/sotra/sotra_dialogs.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/translate.h"

namespace tevra::admin::sotra {
namespace {

// Gives the first text that is present and not empty, so an empty label counts as missing: an
// empty label with serial "S9" gives "S9", and two missing values give the dash.
std::string orDash(const std::optional<std::string>& a, const std::optional<std::string>& b = std::nullopt) {
  if (a && !a->empty()) return *a;
  if (b && !b->empty()) return *b;
  return "—";
}

// The look is a style class added beside the common banner class, which is how the red, orange and
// blue-grey banners below share one layout. The key becomes the name of the widget.
Gtk::Widget* infoBanner(std::string_view key, const char* icon, const char* look, const std::string& text) {
  auto* banner = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 8);
  banner->get_style_context()->add_class("sotra-info-banner");
  banner->get_style_context()->add_class(look);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  banner->pack_start(*image, Gtk::PACK_SHRINK);
  banner->pack_start(*panelText(text), Gtk::PACK_EXPAND_WIDGET);
  return banner;
}

class SwapPanelView final : public Gtk::Box {
 public:
  SwapPanelView(ui::OverlayHost& host, std::shared_ptr<SwapSensorPanelStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), host_(host), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("swapSensorPanel");
    get_style_context()->add_class("sotra-dialog");
    set_size_request(540, -1);
    set_border_width(24);  // the change of configuration's: the dialog's frame has no padding of its own
    auto* title = ui::named<Gtk::Label>("swapSensorTitle", ui::tr("sotra.sensors.swap.title"));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*Gtk::manage(new ui::Observer([this] { return currentRow(); })), Gtk::PACK_SHRINK);
    auto* arrow = Gtk::make_managed<Gtk::Image>();
    arrow->set_from_icon_name("view-sort-descending-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    pack_start(*arrow, Gtk::PACK_SHRINK);
    // Rebuilt as the organization's care units and rooms change, so new stock shows at once.
    pack_start(*Gtk::manage(new ui::Observer([this] { return choice(); })), Gtk::PACK_SHRINK);

    auto* error = ui::named<Gtk::Label>("swapError");
    error->set_xalign(0);
    error->set_line_wrap(true);
    error->get_style_context()->add_class("error-text");
    // Keeps the show_all() further down from revealing an empty error line; from then on the
    // reaction alone decides its visibility.
    error->set_no_show_all(true);
    // An error sets the text and shows the label, and a cleared error empties and hides it, so no
    // old message stays behind.
    scope_.react([store = store_] { return store->error(); },
                 [error](const std::optional<PanelError>& e) {
                   error->set_text(e ? e->text(&ui::translate) : std::string());
                   error->set_visible(e.has_value());
                 });
    pack_start(*error, Gtk::PACK_SHRINK);

    auto* actions = panelActions();
    auto* cancel = ui::named<Gtk::Button>("swapCancel", ui::tr("sotra.wifi_form.action.cancel"));
    // Cancel answers false explicitly, the same result the caller gets when the dialog ends
    // without an answer.
    scope_.connect(cancel->signal_clicked(), [handle = handle_] { handle.close(false); });
    // While a swap is running the button is insensitive, so the dialog cannot be cancelled through
    // it halfway.
    ui::bind(scope_, cancel->property_sensitive(), [store = store_] { return !store->busy(); });
    actions->pack_start(*cancel, Gtk::PACK_SHRINK);
    // The confirm button gets two separate conditions, whether a swap is possible and whether one
    // is running. The click detaches the task, so the click handler returns at once and onSubmit()
    // goes on by itself.
    actions->pack_start(*panelConfirm(
                            scope_, "swapConfirm", "sotra.sensors.swap.action.swap", "view-refresh-symbolic",
                            [store = store_] { return store->canSwap(); }, [store = store_] { return store->busy(); },
                            [this] { onSubmit().detach(); }),
                        Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
    // Opened outside the Sensors screen (a kiosk's room details), the stock may not have been asked for yet.
    store_->loadStock().detach();
  }
  ~SwapPanelView() override { store_->dispose(); }

 private:
  // Rebuilds the description of the sensor to be replaced from the store's room. A missing room is
  // allowed: label and serial are then absent and the main line is a dash.
  std::unique_ptr<Gtk::Widget> currentRow() const {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    box->set_name("swapCurrentSensor");
    box->get_style_context()->add_class("sotra-banner");
    const auto& room = store_->room();
    box->pack_start(*panelText(ui::tr("sotra.sensors.swap.current"), "field-label"), Gtk::PACK_SHRINK);
    const auto label = room ? room->label() : std::nullopt;
    const auto serial = room ? room->serial() : std::nullopt;
    const std::string main = orDash(label, serial);
    box->pack_start(*panelText(main, "title-small"), Gtk::PACK_SHRINK);
    if (const auto source = store_->sourceRoomset()) {
      box->pack_start(*panelText(orDash(source->label()), "secondary-text"), Gtk::PACK_SHRINK);
    }
    // The serial gets its own line when it is not already the main text. Label "Bed 4" with serial
    // "S9" gives two lines; without a label "S9" is the main line and is not repeated.
    if (serial && !serial->empty() && *serial != main)
      box->pack_start(*panelText(*serial, "secondary-text"), Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  // Draws one of four states, tested in this order: the sensor is itself in stock, the stock is
  // still loading, the stock is empty, or there is a replacement to pick. The order matters
  // because an empty list means "none left" once loading has ended, not before.
  std::unique_ptr<Gtk::Widget> choice() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->set_name("swapChoice");
    if (store_->sensorInStock()) {
      box->pack_start(*infoBanner("swapInStock", "action-unavailable-symbolic", "sotra-info-red",
                                  ui::tr("sotra.sensors.swap.in_stock_error")),
                      Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    // This copy is kept in a member because the drop-down's handler later turns a row number back
    // into an entry; rows and entries have to come from the same build.
    entries_ = store_->entries();
    // Entries that are already known are offered even while more stock is loading; the spinner
    // appears when there is nothing to show yet.
    if (entries_.empty() && store_->loadingStock()) {
      auto* loading = ui::named<Gtk::Box>("swapLoading", Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      loading->pack_start(*spinner, Gtk::PACK_SHRINK);
      loading->pack_start(*panelText(ui::tr("sotra.sensors.swap.loading"), "secondary-text"), Gtk::PACK_SHRINK);
      box->pack_start(*loading, Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    if (entries_.empty()) {
      box->pack_start(*infoBanner("swapNoStock", "package-x-generic-symbolic", "sotra-info-orange",
                                  ui::tr("sotra.sensors.swap.no_stock")),
                      Gtk::PACK_SHRINK);
      if (store_->mayAddStock()) {
        auto* add = ui::named<Gtk::Button>("swapAddFromStock", ui::tr("sotra.add.action"));
        auto* icon = Gtk::make_managed<Gtk::Image>();
        icon->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
        add->set_image(*icon);
        add->set_always_show_image(true);
        add->set_relief(Gtk::RELIEF_NONE);
        add->set_halign(Gtk::ALIGN_START);
        // The busy flag is read during the build, so the observer draws this part again when it
        // changes, and no separate binding is needed.
        add->set_sensitive(!store_->busy());
        // Connected directly and not through scope_: the button is replaced at the next rebuild,
        // and the connection goes with it.
        add->signal_clicked().connect([this] { onAddFromStock().detach(); });
        box->pack_start(*add, Gtk::PACK_SHRINK);
      }
      box->show_all();
      return box;
    }
    box->pack_start(*panelText(ui::tr("sotra.sensors.swap.replacement"), "field-label"), Gtk::PACK_SHRINK);
    auto* combo = ui::named<Gtk::ComboBoxText>("swapReplacement");
    combo->get_accessible()->set_name(ui::tr("sotra.sensors.swap.replacement"));
    // Long room and unit names end in an ellipsis instead of widening the panel.
    for (auto* cell : combo->get_cells())
      if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) text->property_ellipsize() = Pango::ELLIPSIZE_END;
    // Untracked: a pick must not rebuild the drop-down it was made in.
    const auto selected = base::rx::untracked([&] { return store_->selected(); });
    // -1 is GTK's value for no active row. It stays when nothing is selected yet or when the
    // selected entry is no longer in the list.
    int active = -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const auto& e = entries_[i];
      const auto line = orDash(e.room->label(), e.room->serial()) + " · " + orDash(e.roomset->label());
      combo->append(line);
      if (selected && e == *selected) active = static_cast<int>(i);
    }
    // The active row is set before signal_changed is connected, so restoring the pick does not
    // call select() again.
    combo->set_active(active);
    combo->set_sensitive(!store_->busy());
    combo->signal_changed().connect([this, combo] {
      // Rows were appended in the order of entries_, so the row number is the index. The range
      // check covers -1, which GTK reports when no row is active.
      const int at = combo->get_active_row_number();
      if (at >= 0 && at < static_cast<int>(entries_.size())) store_->select(entries_[at]);
    });
    box->pack_start(*combo, Gtk::PACK_SHRINK);
    box->pack_start(*infoBanner("swapExplanation", "dialog-information-symbolic", "sotra-info-bluegrey",
                                ui::tr("sotra.sensors.swap.explanation")),
                    Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  // Opens the add-from-stock dialog on top of this one, aimed at the organization unit the store
  // names; without a target nothing happens.
  base::async::Task<void> onAddFromStock() {
    auto alive = scope_.token();
    auto target = store_->addStockTarget();
    if (!target) co_return;
    auto opening = ulvi::sotra::SotraAddFromStockDialog::show(host_, target->label(), target->oid());
    const bool added = co_await opening;
    (void)added;  // the list follows the stores: sensors added to stock show once the fleet has them
    if (!alive) co_return;
  }

  // Submits the pick and closes on success. A failed submit returns without closing, so the user
  // can read the error and try again.
  base::async::Task<void> onSubmit() {
    // The view can be destroyed while the submit is pending. The token tells whether it still
    // exists, and the copies below keep the coroutine from reading members after the wait.
    auto alive = scope_.token();
    auto store = store_;
    auto& host = host_;
    auto handle = handle_;
    const bool swapped = co_await store->submit();
    // If the view has gone there is no dialog left to close here, so neither the close nor the
    // snack bar follows, even after a successful swap.
    if (!alive || !swapped) co_return;
    handle.close(true);
    host.showSnackBar("sotra.sensors.swap.saved", ui::SnackBarKind::success);
  }

  ui::OverlayHost& host_;
  std::shared_ptr<SwapSensorPanelStore> store_;
  ui::DialogHandle handle_;
  std::vector<StockEntry> entries_;
  // Being destroyed first, it ends the connections and reactions before the store and the handle
  // they use.
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<bool> SwapSensorPanel::show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
  co_return co_await show(host, SwapSensorPanelStore::create(std::move(room)));
}

// The view keeps a reference to the host and opens a further dialog and the snack bar through it,
// so the host has to outlive the dialog.
base::async::Task<bool> SwapSensorPanel::show(ui::OverlayHost& host, std::shared_ptr<SwapSensorPanelStore> store) {
  auto opening = host.openDialog(
      [&host, store](ui::DialogHandle handle) { return std::make_unique<SwapPanelView>(host, store, handle); },
      panelPlacement("SwapSensorPanel"));
  const std::any answer = co_await opening;
  // The pointer form of any_cast gives null instead of throwing when the answer is empty or not a
  // bool. Such an ending counts as not swapped.
  const bool* swapped = std::any_cast<bool>(&answer);
  co_return swapped&&* swapped;
}

}  // namespace tevra::admin::sotra
