/*
 * Shows the dialog that moves or installs a sensor: a target list, a button that asks for a new
 * target's name, a label field and the errors. The widgets hold little state of their own; they
 * write to MoveSensorPanelStore and are updated by reactions on it that belong to the view's
 * scope. Button handlers start detached coroutines, which check the scope's token after waiting
 * because the dialog may have closed. The dialog's answer travels as a std::any, and show turns it
 * into a bool.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/move_sensor_panel.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <any>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/move_sensor_panel_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/translate.h"

namespace tevra::admin::sotra {
namespace {

// Builds a label that is visible only while the tracked function returns an error. The error is a
// translation key and is translated here, unlike the panel's general error, which builds its own
// text.
Gtk::Label* fieldError(ui::Scope& scope, std::string_view key, std::function<std::optional<std::string>()> error) {
  auto* label = ui::named<Gtk::Label>(key);
  label->set_xalign(0);
  label->get_style_context()->add_class("field-error");
  // Without this, the show_all at the end of the view's constructor would also show a label that
  // has no error.
  label->set_no_show_all(true);
  scope.react(std::move(error), [label](const std::optional<std::string>& e) {
    label->set_text(e ? ui::tr(*e) : std::string());
    label->set_visible(e.has_value());
  });
  return label;
}

// The small question for a new care unit's name: the trimmed name, or none.
base::async::Task<std::optional<std::string>> askRoomsetName(ui::OverlayHost& host) {
  auto opening = host.openDialog(
      [](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        box->set_name("moveCreateRoomsetDialog");
        box->set_size_request(360, -1);
        box->pack_start(*panelText(ui::tr("sotra.sensors.move.create_roomset.title"), "title-medium"),
                        Gtk::PACK_SHRINK);
        box->pack_start(*panelText(ui::tr("sotra.sensors.move.create_roomset.label"), "field-label"), Gtk::PACK_SHRINK);
        auto* name = ui::named<Gtk::Entry>("moveCreateRoomsetName");
        name->get_accessible()->set_name(ui::tr("sotra.sensors.move.create_roomset.label"));
        // Enter gives the same answer as the create button. The text is converted from
        // Glib::ustring because the any_cast below finds nothing unless the stored type is exactly
        // std::string.
        name->signal_activate().connect([handle, name] { handle.close(std::string(name->get_text())); });
        box->pack_start(*name, Gtk::PACK_SHRINK);
        auto* actions = panelActions();
        auto* cancel = ui::named<Gtk::Button>("moveCreateRoomsetCancel", ui::tr("sotra.wifi_form.action.cancel"));
        // Closes without a value, which the caller reads as no name.
        cancel->signal_clicked().connect([handle] { handle.close(); });
        auto* create =
            ui::named<Gtk::Button>("moveCreateRoomsetConfirm", ui::tr("sotra.sensors.move.create_roomset.action"));
        create->get_style_context()->add_class("suggested-action");
        create->signal_clicked().connect([handle, name] { handle.close(std::string(name->get_text())); });
        actions->pack_start(*cancel, Gtk::PACK_SHRINK);
        actions->pack_start(*create, Gtk::PACK_SHRINK);
        box->pack_start(*actions, Gtk::PACK_SHRINK);
        box->show_all();
        name->grab_focus();
        return box;
      },
      panelPlacement("MoveSensorCreateRoomset"));
  const std::any answer = co_await opening;
  // The pointer form of any_cast returns null for an empty or differently typed answer, where the
  // value form would throw.
  const auto* name = std::any_cast<std::string>(&answer);
  if (!name) co_return std::nullopt;
  // A name of blanks becomes an empty string, not none, so callers have to test for both.
  co_return trimmed(*name);
}

class MovePanelView final : public Gtk::Box {
 public:
  MovePanelView(ui::OverlayHost& host, std::shared_ptr<MoveSensorPanelStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), host_(host), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("moveSensorPanel");
    get_style_context()->add_class("sotra-dialog");
    set_size_request(480, -1);
    set_border_width(24);  // the change of configuration's: the dialog's frame has no padding of its own
    const auto& room = store_->room();
    const auto key = store_->install() ? "sotra.sensors.edit.action.install" : "sotra.sensors.move.title";
    auto* title = ui::named<Gtk::Label>("moveSensorTitle", ui::tr(key));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    pack_start(*title, Gtk::PACK_SHRINK);
    // Read once and untracked: the heading shows the room as it was when the panel opened and does
    // not follow later changes. The tuple holds copies, and a null room gives three empty values.
    const auto [label, hostname, serial] = base::rx::untracked([&] {
      return std::tuple{room ? room->label() : std::nullopt, room ? room->hostname() : std::nullopt,
                        room ? room->serial() : std::nullopt};
    });
    // An empty label counts as missing: with label "" and hostname "s-12" the heading is "s-12",
    // and with neither it is a dash.
    pack_start(*panelText(label && !label->empty()         ? *label
                          : hostname && !hostname->empty() ? *hostname
                                                           : "—",
                          "title-small"),
               Gtk::PACK_SHRINK);
    if (serial && !serial->empty())
      pack_start(*panelText(ui::tr("sotra.sensors.edit.field.serial") + ": " + *serial, "secondary-text"),
                 Gtk::PACK_SHRINK);

    pack_start(*panelText(ui::tr("sotra.sensors.move.target_roomset"), "field-label"), Gtk::PACK_SHRINK);
    combo_ = ui::named<Gtk::ComboBoxText>("moveTargetRoomset");
    combo_->get_accessible()->set_name(ui::tr("sotra.sensors.move.target_roomset"));
    // The connection is also kept as a member so that refill can block it while it rebuilds the
    // rows.
    changed_ = combo_->signal_changed().connect([this] { onPicked(); });
    scope_.keep(changed_);
    // Items and selection are read in one tracked function, so a change of either rebuilds the
    // list and the active row always comes from a matching pair.
    scope_.react(
        [store = store_] {
          return std::pair{store->dropdownItems(), store->selected()};
        },
        [this](const auto& state) { refill(state.first, state.second); });
    ui::bind(scope_, combo_->property_sensitive(), [store = store_] { return !store->saving(); });
    pack_start(*combo_, Gtk::PACK_SHRINK);
    pack_start(*fieldError(scope_, "moveTargetError", [store = store_] { return store->targetError(); }),
               Gtk::PACK_SHRINK);

    auto* create = ui::named<Gtk::Button>("moveCreateRoomset", ui::tr("sotra.sensors.move.create_roomset"));
    auto* plus = Gtk::make_managed<Gtk::Image>();
    plus->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
    create->set_image(*plus);
    create->set_always_show_image(true);
    create->set_relief(Gtk::RELIEF_NONE);
    create->set_halign(Gtk::ALIGN_START);
    // A signal handler cannot wait, so the coroutine is detached and has to check for itself that
    // the view still exists.
    scope_.connect(create->signal_clicked(), [this] { onCreateRoomset().detach(); });
    ui::bind(scope_, create->property_sensitive(), [store = store_] { return !store->saving(); });
    pack_start(*create, Gtk::PACK_SHRINK);

    pack_start(*panelText(ui::tr("sotra.sensors.move.new_label"), "field-label"), Gtk::PACK_SHRINK);
    auto* name = ui::named<Gtk::Entry>("moveNewLabel");
    name->get_accessible()->set_name(ui::tr("sotra.sensors.move.new_label"));
    ui::bindText(
        scope_, *name, [store = store_] { return store->label(); },
        [store = store_](std::string t) { store->setLabel(std::move(t)); });
    ui::bind(scope_, name->property_sensitive(), [store = store_] { return !store->saving(); });
    pack_start(*name, Gtk::PACK_SHRINK);
    pack_start(*panelText(ui::tr("sotra.sensors.move.new_label_helper"), "field-description"), Gtk::PACK_SHRINK);
    pack_start(*fieldError(scope_, "moveLabelError", [store = store_] { return store->labelError(); }),
               Gtk::PACK_SHRINK);

    auto* error = ui::named<Gtk::Label>("moveError");
    error->set_xalign(0);
    error->set_line_wrap(true);
    error->get_style_context()->add_class("error-text");
    error->set_no_show_all(true);
    // This label is for failures of the panel as a whole; those of the target and the name have
    // their own labels beside their fields.
    scope_.react([store = store_] { return store->error(); },
                 [error](const std::optional<PanelError>& e) {
                   error->set_text(e ? e->text(&ui::translate) : std::string());
                   error->set_visible(e.has_value());
                 });
    pack_start(*error, Gtk::PACK_SHRINK);

    auto* actions = panelActions();
    auto* cancel = ui::named<Gtk::Button>("moveCancel", ui::tr("sotra.wifi_form.action.cancel"));
    // Answers with false, so show returns the same as for a dialog closed without an answer.
    scope_.connect(cancel->signal_clicked(), [handle = handle_] { handle.close(false); });
    ui::bind(scope_, cancel->property_sensitive(), [store = store_] { return !store->saving(); });
    actions->pack_start(*cancel, Gtk::PACK_SHRINK);
    actions->pack_start(*panelConfirm(
                            scope_, "moveConfirm",
                            store_->install() ? "sotra.sensors.move.action.install" : "sotra.sensors.move.action.save",
                            "object-select-symbolic", [store = store_] { return !store->saving(); },
                            [store = store_] { return store->saving(); }, [this] { onSubmit().detach(); }),
                        Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
  }
  // Runs before the members are destroyed, so the store is told of the end while scope_ and the
  // widget pointers still exist.
  ~MovePanelView() override { store_->dispose(); }

 private:
  // Rebuilds the rows so that row i always stands for items_[i]; onPicked depends on this, so each
  // item must add exactly one row, headings included. With items A, heading, B and B selected, the
  // active row is 2.
  void refill(const std::vector<TargetItem>& items, const std::optional<TargetEntry>& selected) {
    // onPicked passes items_ itself, in which case this assignment leaves the list unchanged.
    items_ = items;
    // Clearing the rows and setting the active one both emit "changed"; unblocked, that would call
    // onPicked in the middle of the rebuild and could alter the store's selection.
    changed_.block();
    combo_->remove_all();
    // -1 means no active row, and it stays so when nothing is selected or the selected entry is no
    // longer among the items.
    int active = -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const auto& item = items_[i];
      if (!item.entry) {
        combo_->append("— " + ui::tr("sotra.sensors.move.stock_section") + " —");
        continue;
      }
      combo_->append(item.text);
      // Compared by key, so a selection still matches after the items have been built anew.
      if (selected && item.entry->key() == selected->key()) active = static_cast<int>(i);
    }
    combo_->set_active(active);
    changed_.unblock();
  }

  void onPicked() {
    const int at = combo_->get_active_row_number();
    // The row number is -1 when no row is active. The upper bound keeps the index inside items_.
    if (at < 0 || at >= static_cast<int>(items_.size())) return;
    if (!items_[at].entry) {  // the stock heading carries no value: keep what was chosen
      refill(items_, store_->selected());
      return;
    }
    // The store owns the choice; its change comes back through the reaction, which fills the list
    // again with this row active.
    store_->select(items_[at].entry);
  }

  base::async::Task<void> onCreateRoomset() {
    // The token and the store are taken before the first wait, because the view may be destroyed
    // while the question is open. After the wait, no member is read.
    auto alive = scope_.token();
    auto store = store_;
    auto asking = askRoomsetName(host_);
    const auto name = co_await asking;
    // Stops when the panel is gone, the question was dismissed or the trimmed name is empty.
    if (!alive || !name || name->empty()) co_return;
    co_await store->createRoomset(*name);
  }

  // Everything needed after the wait is copied to locals first, since the view can be destroyed
  // while the store submits. The store's shared_ptr keeps the store itself alive until submit
  // returns.
  base::async::Task<void> onSubmit() {
    auto alive = scope_.token();
    auto store = store_;
    auto& host = host_;
    auto handle = handle_;
    const bool moved = co_await store->submit();
    // After an unsuccessful submit the dialog stays open, and the store's error observables tell
    // the user why.
    if (!alive || !moved) co_return;
    // Closing may destroy this view, so the snack bar is shown through the local host reference
    // and not through host_.
    handle.close(true);
    host.showSnackBar("sotra.sensors.move.saved", ui::SnackBarKind::success);
  }

  ui::OverlayHost& host_;
  std::shared_ptr<MoveSensorPanelStore> store_;
  ui::DialogHandle handle_;
  Gtk::ComboBoxText* combo_ = nullptr;
  sigc::connection changed_;
  std::vector<TargetItem> items_;
  // Members are destroyed in reverse order, so being last ends the reactions and signal
  // connections before the store, items and connection they use are gone. New members belong above
  // it.
  ui::Scope scope_;  // last
};

}  // namespace

// Makes the store for the room and leaves the rest to the other overload, which also accepts a
// store built elsewhere. The install flag reaches the view through the store, where it picks the
// title and the text of the confirm button.
base::async::Task<bool> MoveSensorPanel::show(ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room,
                                              bool install) {
  co_return co_await show(host, MoveSensorPanelStore::create(std::move(room), install));
}

base::async::Task<bool> MoveSensorPanel::show(ui::OverlayHost& host, std::shared_ptr<MoveSensorPanelStore> store) {
  // The view and this coroutine share the store, while the host is held by reference and must
  // outlive the dialog.
  auto opening = host.openDialog(
      [&host, store](ui::DialogHandle handle) { return std::make_unique<MovePanelView>(host, store, handle); },
      panelPlacement("MoveSensorPanel"));
  const std::any answer = co_await opening;
  const bool* moved = std::any_cast<bool>(&answer);
  // True comes only from onSubmit after a successful move; cancelling gives false, and an answer
  // that holds no bool gives a null pointer and so false too.
  co_return moved&&* moved;
}

}  // namespace tevra::admin::sotra
