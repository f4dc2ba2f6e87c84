/*
 * Builds the content of two modal dialogs as GTK widget trees that follow observable stores. A
 * show call creates the store, opens the dialog through the overlay host and waits until a button
 * closes it; the value given to the handle comes back as a std::any and is reduced to a bool.
 * Inside each dialog a ui::Observer reads the store and picks what to display, so state changes,
 * not button handlers, move it from form to report. Handlers only call the store or the close
 * callback. The store is shared by the coroutine, the builder callback and the widgets, and the
 * view disposes it when it is destroyed.
 */
#include "ulvi_common/presentation/common/sotra/sotra_dialogs.h"

#include <atkmm/object.h>
#include <glib.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <any>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "ulvi_common/presentation/common/sotra/sotra_add_from_stock_dialog_store.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"
#include "ulvi_common/presentation/common/sotra/sotra_serial_field.h"
#include "ulvi_common/presentation/common/sotra/sotra_step_report.h"
#include "ulvi_common/presentation/common/sotra/sotra_swap_dialog_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi::sotra {
namespace {

// The label is managed, so it must be packed into a container, which then owns it. A null `cls`
// leaves the default style.
Gtk::Label* text(const std::string& t, const char* cls = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(t);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

// With the translation "Swap" and the title "Room 4" this gives "Swap — Room 4"; without a title,
// the translation alone. An empty but present title still adds the dash.
std::string titleOf(const char* key, const std::optional<std::string>& title) {
  std::string out = ui::tr(key);
  if (title) out += " — " + *title;
  return out;
}

// Error is the starting choice, so any string other than "ok" and "partial", an empty one
// included, shows as an error.
Gtk::Widget* overallBadge(const std::string& overall) {
  const char* key = "sotra.result.error";
  const char* look = "sotra-badge-error";
  if (overall == "ok") {
    key = "sotra.result.ok";
    look = "sotra-badge-ok";
  } else if (overall == "partial") {
    key = "sotra.result.partial";
    look = "sotra-badge-partial";
  }
  auto* badge = ui::named<Gtk::Label>("sotraOverallBadge", ui::tr(key));
  badge->get_style_context()->add_class("sotra-badge");
  badge->get_style_context()->add_class(look);
  badge->set_halign(Gtk::ALIGN_START);
  return badge;
}

// A push button whose label follows `label()`, sensitive while `enabled()`, showing a spinner for its text
// while `busy()`.
template <class Label, class Enabled, class Busy>
Gtk::Button* busyButton(ui::Scope& scope, std::string_view key, Label label, Enabled enabled, Busy busy,
                        std::function<void()> onPressed) {
  auto* button = ui::named<Gtk::Button>(key);
  button->get_style_context()->add_class("suggested-action");
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* caption = Gtk::make_managed<Gtk::Label>();
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  // The forms call show_all() once they are built, which would reveal the spinner whatever the
  // state. With this flag its visibility is left to the busy reaction below.
  spinner->set_no_show_all(true);
  inner->pack_start(*caption, Gtk::PACK_EXPAND_WIDGET);
  inner->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  button->add(*inner);
  scope.connect(button->signal_clicked(), std::move(onPressed));
  // The button's child is a box, not a plain label, so its accessible name is set by hand. It
  // keeps the caption's text even while the spinner stands in for the caption.
  scope.react(std::move(label), [button, caption](const std::string& l) {
    caption->set_text(l);
    button->get_accessible()->set_name(l);
  });
  // Sensitivity comes from `enabled` alone; the busy reaction only changes what is drawn. A caller
  // that wants no second press during work must make `enabled` say so.
  ui::bind(scope, button->property_sensitive(), std::move(enabled));
  scope.react(std::move(busy), [caption, spinner](bool b) {
    caption->set_visible(!b);
    spinner->set_visible(b);
    // The spinner is stopped as well as hidden, so that no animation goes on behind the caption.
    if (b) {
      spinner->start();
    } else {
      spinner->stop();
    }
  });
  return button;
}

Gtk::Box* actionRow() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_END);
  return row;
}

// What the report shows under the badge when the server said nothing more: the client's own failure text.
void addErrorLine(Gtk::Box& box, const std::optional<std::string>& error) {
  // A missing error and an empty one are treated alike: no line is added, so no blank gap appears
  // under the badge.
  if (!error || error->empty()) return;
  auto* line = text(*error, "error-text");
  line->set_name("sotraResultError");
  box.pack_start(*line, Gtk::PACK_SHRINK);
}

// ---- the swap dialog ----

class SwapForm final : public Gtk::Box {
 public:
  // The form is built once per showing. Afterwards its parts change through bindings and one small
  // observer, so the entry keeps its focus and cursor while the store changes.
  SwapForm(std::shared_ptr<SotraSwapDialogStore> store, std::function<void(bool)> close)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), store_(std::move(store)) {
    pack_start(*text(ui::tr("sotra.swap.new_serial_prompt")), Gtk::PACK_SHRINK);
    // Built inside the dialog's observer: what the form reads for its start must not rebuild it.
    const auto [initial, enabled] = base::rx::untracked([&] {
      return std::pair{store_->serialText(), !store_->submitting()};
    });
    // Text flows one way: the entry is seeded once with `initial`, then each edit goes to
    // onSerial(). Nothing here writes the store's text back into the entry.
    auto field = sotraSerialField("sotraSerialField", initial, enabled,
                                  [store = store_](const std::string& t) { store->onSerial(t); });
    // `enabled` above sets only the starting state; this binding makes the entry follow
    // submitting() from then on.
    ui::bind(scope_, field.entry->property_sensitive(), [store = store_] { return !store->submitting(); });
    pack_start(*field.widget, Gtk::PACK_SHRINK);
    // The hint has an observer of its own, so a change in the serial check rebuilds this row and
    // leaves the entry being typed in alone.
    pack_start(*Gtk::manage(new ui::Observer([store = store_] { return hint(*store); })), Gtk::PACK_SHRINK);

    auto* actions = actionRow();
    auto* cancel = ui::named<Gtk::Button>("sotraSwapCancel", ui::tr("sotra.cancel"));
    scope_.connect(cancel->signal_clicked(), [close] { close(false); });
    // Cancel is off during a submit, so the user can't leave through it while the operation runs
    // and its result is still to be shown.
    ui::bind(scope_, cancel->property_sensitive(), [store = store_] { return !store->submitting(); });
    actions->pack_start(*cancel, Gtk::PACK_SHRINK);
    // A signal handler can't await, so the submit task is detached. Its outcome returns through
    // the store: submitting() turns on the spinner, and once result() is set the view's observer
    // replaces this form with the report.
    auto* confirm = busyButton(
        scope_, "sotraSwapConfirm", [] { return ui::tr("sotra.swap.confirm"); },
        [store = store_] { return store->canConfirm(); }, [store = store_] { return store->submitting(); },
        [store = store_] { store->submit().detach(); });
    actions->pack_start(*confirm, Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Verifying is tested first, so an earlier answer is not shown while a new check runs. With
  // neither a check nor an answer the row is returned empty.
  static std::unique_ptr<Gtk::Widget> hint(const SotraSwapDialogStore& store) {
    auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row->set_name("sotraSwapHint");
    if (store.verifying()) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      row->pack_start(*spinner, Gtk::PACK_SHRINK);
      row->pack_start(*text(ui::tr("sotra.verifying"), "secondary-text"), Gtk::PACK_SHRINK);
    } else if (const auto& answer = store.resolved()) {
      std::string line;
      const char* look = "sotra-hint-ok";
      // A valid answer of type "T1" reads "✓ T1 — " followed by the in-stock text; an answer
      // without a type uses the general word for a sensor instead.
      if (answer->valid) {
        line = "✓ " + answer->type.value_or(ui::tr("sotra.sensor")) + " — " + ui::tr("sotra.in_stock");
      } else {
        // The reason is translated in two steps: sotraReasonLabel() gives a translation key, and
        // ui::tr() turns that key into the text.
        line = "✗ " + ui::tr(sotraReasonLabel(answer->reason));
        look = "sotra-hint-error";
      }
      auto* label = text(line, look);
      label->set_name("sotraSwapHintText");
      row->pack_start(*label, Gtk::PACK_SHRINK);
    }
    row->show_all();
    return row;
  }

  std::shared_ptr<SotraSwapDialogStore> store_;
  // Members are destroyed in reverse order, so the scope goes first, while store_ and the child
  // widgets held as raw pointers by its reactions still exist. A member added below it would
  // already be gone when the scope ends.
  ui::Scope scope_;  // last
};

// Needs store.result() to be set, since it is dereferenced without a check; the view's observer
// tests it before calling.
std::unique_ptr<Gtk::Widget> swapReport(const SotraSwapDialogStore& store, const std::function<void(bool)>& close) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_name("sotraSwapReport");
  const auto& result = *store.result();
  box->pack_start(*overallBadge(result.overall), Gtk::PACK_SHRINK);
  // The general error text appears only when there are no steps. Otherwise the step rows below do
  // the explaining.
  if (result.steps.empty()) addErrorLine(*box, result.error);
  box->pack_start(*sotraStepReport("sotraSwapSteps", result.steps), Gtk::PACK_SHRINK);
  auto* actions = actionRow();
  auto* done = ui::named<Gtk::Button>("sotraClose", ui::tr("sotra.close"));
  // The answer is read when the report is built and captured by value, so pressing Close doesn't
  // go back to the store.
  const bool answer = store.closeValue();
  done->signal_clicked().connect([close, answer] { close(answer); });
  actions->pack_start(*done, Gtk::PACK_SHRINK);
  box->pack_start(*actions, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

class SwapDialogView final : public Gtk::Box {
 public:
  // The heading sits outside the observer and so stays in place when the form gives way to the
  // report.
  SwapDialogView(std::shared_ptr<SotraSwapDialogStore> store, std::optional<std::string> title,
                 std::function<void(bool)> close)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)) {
    set_name("sotraSwapDialog");
    get_style_context()->add_class("sotra-dialog");
    // The width is a minimum of 440; -1 leaves the height to the content.
    set_size_request(440, -1);
    // The dialog's frame has no padding of its own: without this the texts touched its edges.
    set_border_width(24);
    auto* heading = ui::named<Gtk::Label>("sotraSwapTitle", titleOf("sotra.swap.title", title));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("title-large");
    pack_start(*heading, Gtk::PACK_SHRINK);
    // Reading result() here is what ties the observer to it: the form shows while it is empty and
    // the report once it is set. The return type is spelled out because the two branches return
    // different pointer types.
    pack_start(*Gtk::manage(new ui::Observer([store = store_, close]() -> std::unique_ptr<Gtk::Widget> {
      if (store->result()) return swapReport(*store, close);
      return std::make_unique<SwapForm>(store, close);
    })),
               Gtk::PACK_SHRINK);
    show_all();
  }
  // The coroutine and the builder callback may still hold the store when the widget goes, so its
  // work is ended by an explicit dispose() and not left to the last shared_ptr.
  ~SwapDialogView() override { store_->dispose(); }

 private:
  std::shared_ptr<SotraSwapDialogStore> store_;
};

// ---- the add-from-stock dialog ----

std::string localDay(const wire::DateTime& when) {
  // Microseconds become whole seconds, for example 1'700'000'000'000'000 gives 1'700'000'000,
  // which is 2023-11-14 22:13:20 UTC. With `utc` set, a machine two hours ahead of UTC shows
  // 2023-11-15; without it the day stays 2023-11-14.
  GDateTime* utc = g_date_time_new_from_unix_utc(when.micros / 1'000'000);
  // GLib returns null for a time outside its supported range; the caller then gets an empty
  // string.
  if (!utc) return {};
  // A value not marked as UTC is taken as wall-clock time and keeps its day. It gets an extra
  // reference so that both branches own one and the unref below balances either way.
  GDateTime* shown = when.utc ? g_date_time_to_local(utc) : g_date_time_ref(utc);
  gchar* day = shown ? g_date_time_format(shown, "%Y-%m-%d") : nullptr;
  std::string out = day ? day : "";
  // g_free() accepts null, but g_date_time_unref() does not, hence the test only on the next line.
  g_free(day);
  if (shown) g_date_time_unref(shown);
  g_date_time_unref(utc);
  return out;
}

// A card passes on its position in store->orders(), so cards must be created in exactly that
// order, with none left out or sorted differently.
std::unique_ptr<Gtk::Widget> orderChoice(const std::shared_ptr<SotraAddFromStockDialogStore>& store) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  box->set_name("sotraAddOrders");
  box->pack_start(*text(ui::tr("sotra.add.orders.prompt")), Gtk::PACK_SHRINK);
  const auto& orders = store->orders();
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const auto& order = orders[i];
    auto* card = ui::named<Gtk::Button>("sotraAddOrder_" + std::to_string(i));
    card->get_style_context()->add_class("sotra-order-card");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("x-office-document-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    lines->pack_start(*text(order.origin, "title-small"), Gtk::PACK_SHRINK);
    lines->pack_start(*text(order.summary(), "secondary-text"), Gtk::PACK_SHRINK);
    // Orders without a scheduled date get two lines of text instead of three.
    if (order.scheduledDate)
      lines->pack_start(
          *text(ui::tr("sotra.add.orders.scheduled") + " " + localDay(*order.scheduledDate), "secondary-text"),
          Gtk::PACK_SHRINK);
    row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    card->add(*row);
    // The button holds a box of texts, so it is given the order's origin as its accessible name.
    card->get_accessible()->set_name(order.origin);
    // The choice rebuilds this list: act on the next turn, never inside the pressed button's own handler.
    card->signal_clicked().connect([weak = std::weak_ptr(store), i] {
      base::async::Scheduler::current()
          .post([weak, i] {
            if (auto s = weak.lock()) s->pickOrder(i);
          })
          .detach();
    });
    box->pack_start(*card, Gtk::PACK_SHRINK);
  }
  auto* spontaneous = ui::named<Gtk::Button>("sotraAddSpontaneous", ui::tr("sotra.add.orders.spontaneous"));
  auto* cart = Gtk::make_managed<Gtk::Image>();
  cart->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
  spontaneous->set_image(*cart);
  spontaneous->set_always_show_image(true);
  spontaneous->set_halign(Gtk::ALIGN_START);
  // Deferred for the same reason as the cards, since this button is part of the content being
  // replaced. The nullopt stands in for an index and means that no order was picked.
  spontaneous->signal_clicked().connect([weak = std::weak_ptr(store)] {
    base::async::Scheduler::current()
        .post([weak] {
          if (auto s = weak.lock()) s->pickOrder(std::nullopt);
        })
        .detach();
  });
  box->pack_start(*spontaneous, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// The serial rows: rebuilt only when rows come and go, so typing never rebuilds its own field.
std::unique_ptr<Gtk::Widget> serialRows(const std::shared_ptr<SotraAddFromStockDialogStore>& store) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->set_name("sotraAddRows");
  // This read is tracked, so the rows are built anew when a submit starts or ends, each time with
  // the matching sensitivity.
  const bool enabled = !store->submitting();
  for (const auto& row : store->rows().toVector()) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // Handlers and widget names use the row's id, not its position. With ids 1, 2 and 3, removing
    // 2 leaves the last field named sotraAddRow_3 and its handler still meaning the same row.
    const int id = row->id;
    // The text is read untracked because every edit passes through setRowText(); a tracked read
    // could destroy the entry under the cursor. The stored text refills the field whenever the
    // list is rebuilt.
    const std::string initial = base::rx::untracked([&] { return row->text.get(); });
    auto field = sotraSerialField("sotraAddRow_" + std::to_string(id), initial, enabled,
                                  [weak = std::weak_ptr(store), id](const std::string& t) {
                                    if (auto s = weak.lock()) s->setRowText(id, t);
                                  });
    line->pack_start(*field.widget, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = ui::named<Gtk::Button>("sotraAddRemove_" + std::to_string(id));
    auto* bin = Gtk::make_managed<Gtk::Image>();
    bin->set_from_icon_name("user-trash-symbolic", Gtk::ICON_SIZE_BUTTON);
    remove->set_image(*bin);
    // The field has its label above the entry, so aligning the button to the bottom places it
    // beside the entry.
    remove->set_valign(Gtk::ALIGN_END);
    remove->set_sensitive(enabled);
    remove->get_accessible()->set_name(ui::tr("sotra.add.remove_row"));
    remove->set_tooltip_text(ui::tr("sotra.add.remove_row"));
    // Removing a row rebuilds the list and destroys this very button, so the call waits for the
    // next turn, after the click handler has returned. The weak pointer makes it a no-op if the
    // store is gone.
    remove->signal_clicked().connect([weak = std::weak_ptr(store), id] {
      base::async::Scheduler::current()
          .post([weak, id] {
            if (auto s = weak.lock()) s->removeRow(id);
          })
          .detach();
    });
    line->pack_start(*remove, Gtk::PACK_SHRINK);
    box->pack_start(*line, Gtk::PACK_SHRINK);
  }
  box->show_all();
  return box;
}

class AddForm final : public Gtk::Box {
 public:
  // Only the serial rows are rebuilt while this form is up; the banner, the add-row button and the
  // action row are made once.
  AddForm(std::shared_ptr<SotraAddFromStockDialogStore> store, std::function<void(bool)> close)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), store_(std::move(store)) {
    // An untracked read keeps the surrounding observer from depending on the chosen order. The
    // banner is left out when there is none and stays as built for the life of the form.
    if (const auto& order = base::rx::untracked([&] { return store_->chosenOrder(); })) {
      auto* banner = ui::named<Gtk::Box>("sotraAddOrderBanner", Gtk::ORIENTATION_VERTICAL, 2);
      banner->get_style_context()->add_class("sotra-banner");
      banner->pack_start(*text(ui::tr("sotra.add.orders.banner") + " · " + order->origin, "title-small"),
                         Gtk::PACK_SHRINK);
      banner->pack_start(*text(order->summary(), "secondary-text"), Gtk::PACK_SHRINK);
      pack_start(*banner, Gtk::PACK_SHRINK);
    }
    pack_start(*text(ui::tr("sotra.add.prompt")), Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // There is no sideways scrolling, so the width follows the rows. The height grows with them up
    // to 360, after which they scroll and the buttons below stay in view.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_propagate_natural_height(true);
    scroller->set_max_content_height(360);
    scroller->add(*Gtk::manage(new ui::Observer([store = store_] {
      store->submitting();  // the fields are disabled while the add runs
      return serialRows(store);
    })));
    pack_start(*scroller, Gtk::PACK_SHRINK);
    auto* more = ui::named<Gtk::Button>("sotraAddAddRow", ui::tr("sotra.add.add_row"));
    auto* plus = Gtk::make_managed<Gtk::Image>();
    plus->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
    more->set_image(*plus);
    more->set_always_show_image(true);
    more->set_halign(Gtk::ALIGN_START);
    // Called directly, unlike the removal of a row: this button lies outside the observed rows, so
    // rebuilding them doesn't destroy it during its own handler.
    scope_.connect(more->signal_clicked(), [store = store_] { store->addRow(); });
    ui::bind(scope_, more->property_sensitive(), [store = store_] { return !store->submitting(); });
    pack_start(*more, Gtk::PACK_SHRINK);

    auto* actions = actionRow();
    auto* cancel = ui::named<Gtk::Button>("sotraAddCancel", ui::tr("sotra.cancel"));
    scope_.connect(cancel->signal_clicked(), [close] { close(false); });
    ui::bind(scope_, cancel->property_sensitive(), [store = store_] { return !store->submitting(); });
    actions->pack_start(*cancel, Gtk::PACK_SHRINK);
    // The caption carries the number of serials the store counts, not the number of rows: three
    // serials add "(3)". As the label is a reaction, the number and the accessible name change
    // while the user types.
    auto* confirm = busyButton(
        scope_, "sotraAddConfirm",
        [store = store_] { return ui::tr("sotra.add.confirm") + " (" + std::to_string(store->serials().size()) + ")"; },
        [store = store_] { return store->canConfirm(); }, [store = store_] { return store->submitting(); },
        [store = store_] { store->submit().detach(); });
    actions->pack_start(*confirm, Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  std::shared_ptr<SotraAddFromStockDialogStore> store_;
  // As in the swap form, it must stay the last member so that its reactions end before the store
  // and the child widgets go.
  ui::Scope scope_;  // last
};

// Needs a set result, which is dereferenced unchecked; the view calls this only in the report
// phase.
std::unique_ptr<Gtk::Widget> addReport(const SotraAddFromStockDialogStore& store,
                                       const std::function<void(bool)>& close) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_name("sotraAddReport");
  const auto& result = *store.result();
  box->pack_start(*overallBadge(result.overall), Gtk::PACK_SHRINK);
  // As in the swap report, the general error text is used only when no item is there to explain
  // itself.
  if (result.items.empty()) addErrorLine(*box, result.error);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  // The list scrolls beyond 420 while the badge above and the Close button below stay visible,
  // however many sensors were added.
  scroller->set_max_content_height(420);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  for (std::size_t i = 0; i < result.items.size(); ++i) {
    const auto& item = result.items[i];
    auto* serial = text(item.serial, "title-small");
    // Names carry the item's index so that they stay distinct. The step report adds the step's
    // index, so the third step of the second item is named sotraAddSteps_1_2.
    serial->set_name("sotraAddItem_" + std::to_string(i));
    items->pack_start(*serial, Gtk::PACK_SHRINK);
    items->pack_start(*sotraStepReport("sotraAddSteps_" + std::to_string(i), item.steps), Gtk::PACK_SHRINK);
    items->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  }
  scroller->add(*items);
  box->pack_start(*scroller, Gtk::PACK_SHRINK);
  auto* actions = actionRow();
  auto* done = ui::named<Gtk::Button>("sotraClose", ui::tr("sotra.close"));
  // Taken by value at build time, as in the swap report, so the click needs no access to the
  // store.
  const bool answer = store.closeValue();
  done->signal_clicked().connect([close, answer] { close(answer); });
  actions->pack_start(*done, Gtk::PACK_SHRINK);
  box->pack_start(*actions, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// The way out of the loading and order choice phases. It shares its name with the form's cancel
// button, which works because the observer shows one phase at a time, and it stays enabled since
// nothing is being submitted yet.
std::unique_ptr<Gtk::Widget> cancelOnly(const std::function<void(bool)>& close) {
  auto* actions = actionRow();
  auto* cancel = ui::named<Gtk::Button>("sotraAddCancel", ui::tr("sotra.cancel"));
  cancel->signal_clicked().connect([close] { close(false); });
  actions->pack_start(*cancel, Gtk::PACK_SHRINK);
  auto holder = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  holder->pack_start(*actions, Gtk::PACK_SHRINK);
  holder->show_all();
  return holder;
}

class AddDialogView final : public Gtk::Box {
 public:
  AddDialogView(std::shared_ptr<SotraAddFromStockDialogStore> store, std::optional<std::string> title,
                std::function<void(bool)> close)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)) {
    set_name("sotraAddDialog");
    get_style_context()->add_class("sotra-dialog");
    set_size_request(480, -1);
    set_border_width(24);  // as the swap dialog
    auto* heading = ui::named<Gtk::Label>("sotraAddTitle", titleOf("sotra.add.title", title));
    heading->set_xalign(0);
    heading->get_style_context()->add_class("title-large");
    pack_start(*heading, Gtk::PACK_SHRINK);
    // phase() is the tracked read that drives the whole dialog: whenever it changes, the old
    // content is dropped and the content of the new phase is built.
    pack_start(*Gtk::manage(new ui::Observer([store = store_, close]() -> std::unique_ptr<Gtk::Widget> {
      switch (store->phase()) {
        case SotraAddFromStockDialogStore::Phase::report:
          return addReport(*store, close);
        case SotraAddFromStockDialogStore::Phase::loading: {
          auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
          auto* spinner = ui::named<Gtk::Spinner>("sotraAddLoading");
          spinner->start();
          box->pack_start(*spinner, Gtk::PACK_SHRINK);
          // Ownership passes from the unique_ptr to the container: release() gives up the pointer
          // and Gtk::manage() lets the box own it. Without release() the widget would be deleted
          // at the end of the statement.
          box->pack_start(*Gtk::manage(cancelOnly(close).release()), Gtk::PACK_SHRINK);
          box->show_all();
          return box;
        }
        case SotraAddFromStockDialogStore::Phase::orderChoice: {
          auto box = orderChoice(store);
          // orderChoice() returns a plain Widget pointer but creates a Gtk::Box, and this cast
          // relies on that. Changing the type of its outer widget means changing this line too.
          static_cast<Gtk::Box*>(box.get())->pack_start(*Gtk::manage(cancelOnly(close).release()), Gtk::PACK_SHRINK);
          box->show_all();
          return box;
        }
        case SotraAddFromStockDialogStore::Phase::form:
          break;
      }
      // The form phase leaves the switch and ends here, so every path out of the lambda returns a
      // widget.
      return std::make_unique<AddForm>(store, close);
    })),
               Gtk::PACK_SHRINK);
    show_all();
  }
  // Runs whichever button closed the dialog, and ends the store's work even if the coroutine still
  // holds it.
  ~AddDialogView() override { store_->dispose(); }

 private:
  std::shared_ptr<SotraAddFromStockDialogStore> store_;
};

// Both dialogs open with the same options and differ only in the barrier's label.
ui::DialogOptions placement(const char* barrier) {
  ui::DialogOptions options;
  options.placement = DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = barrier;
  return options;
}

// The pointer form of any_cast gives null instead of throwing, so an empty result or one of
// another type counts as false, the same as a cancel.
bool answerOf(const std::any& result) {
  const bool* value = std::any_cast<bool>(&result);
  return value && *value;
}

}  // namespace

// Kept apart from show(), so the content can be created over a given store without an overlay
// host.
std::unique_ptr<Gtk::Widget> SotraSwapDialog::build(std::shared_ptr<SotraSwapDialogStore> store,
                                                    std::optional<std::string> title, std::function<void(bool)> close) {
  return std::make_unique<SwapDialogView>(std::move(store), std::move(title), std::move(close));
}

// The host is taken by reference and used across a suspension, so it must outlive the returned
// task. The strings are taken by value and live in the coroutine.
base::async::Task<bool> SotraSwapDialog::show(ui::OverlayHost& host, std::optional<std::string> title,
                                              std::string roomOid) {
  co_return co_await show(host, std::move(title), std::move(roomOid), nullptr);
}

base::async::Task<bool> SotraSwapDialog::show(ui::OverlayHost& host, std::optional<std::string> title,
                                              std::string roomOid, std::shared_ptr<const SotraApi> api) {
  auto store = SotraSwapDialogStore::create(std::move(roomOid), std::move(api), host.scheduler());
  auto opening = host.openDialog(
      [store, title](ui::DialogHandle handle) {
        // The handle is copied into the close callback because the buttons use it long after this
        // builder has returned. The value passed must be a bool, or answerOf() would read every
        // answer as false.
        return build(store, title, [handle](bool answer) { handle.close(answer); });
      },
      placement("SotraSwapDialog"));
  // Suspends until the dialog closes; `store` stays alive in the coroutine for that time.
  const std::any result = co_await opening;
  co_return answerOf(result);
}

std::unique_ptr<Gtk::Widget> SotraAddFromStockDialog::build(std::shared_ptr<SotraAddFromStockDialogStore> store,
                                                            std::optional<std::string> title,
                                                            std::function<void(bool)> close) {
  return std::make_unique<AddDialogView>(std::move(store), std::move(title), std::move(close));
}

// Forwards to the overload below with a null api. As in the swap dialog, the host must outlive the
// task.
base::async::Task<bool> SotraAddFromStockDialog::show(ui::OverlayHost& host, std::optional<std::string> title,
                                                      std::string roomsetOid) {
  co_return co_await show(host, std::move(title), std::move(roomsetOid), nullptr);
}

base::async::Task<bool> SotraAddFromStockDialog::show(ui::OverlayHost& host, std::optional<std::string> title,
                                                      std::string roomsetOid, std::shared_ptr<const SotraApi> api) {
  auto store = SotraAddFromStockDialogStore::create(std::move(roomsetOid), std::move(api));
  // Started without waiting, so the dialog can open at once and show its spinner. What start()
  // achieves reaches the dialog through the store's phase, not through this task.
  store->start().detach();
  auto opening = host.openDialog(
      [store, title](ui::DialogHandle handle) {
        return build(store, title, [handle](bool answer) { handle.close(answer); });
      },
      placement("SotraAddFromStockDialog"));
  // Resumes with whatever a button gave to the handle: false from a cancel, closeValue() from the
  // report.
  const std::any result = co_await opening;
  co_return answerOf(result);
}

}  // namespace ulvi::sotra
