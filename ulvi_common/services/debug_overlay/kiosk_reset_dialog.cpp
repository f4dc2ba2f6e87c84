/*
 * Runs the confirmation and progress dialog over one store, made for each call. The dialog has two
 * parts, the content and the row of buttons, and each is rebuilt from the store when a value it
 * read changes. Confirming starts the reset as a task of its own. From then on the store's flags
 * move the dialog from question to progress rows to a "Close" button, and the click handlers never
 * alter the widgets themselves. The store is shared by the builders, the confirm handler and the
 * running reset, so it lasts as long as the longest of them.
 */
#include "ulvi_common/services/debug_overlay/kiosk_reset_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>
#include <utility>

#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"

namespace ulvi::debug_overlay {

namespace {

using ui::tr;

// Every status has an icon of its own. The switch has no default case, so a new status needs its
// own entry here and in statusName, or it shows as pending.
const char* statusIcon(ApiCallStatus status) {
  switch (status) {
    case ApiCallStatus::pending:
      return "radio-symbolic";
    case ApiCallStatus::loading:
      return "content-loading-symbolic";
    case ApiCallStatus::success:
      return "emblem-ok-symbolic";
    case ApiCallStatus::error:
      return "dialog-error-symbolic";
  }
  // Reached when the value matches no enumerator; such a value looks like a server not yet begun.
  return "radio-symbolic";
}

// These words are not translated, because they also end the icon's CSS class: `error` gives
// "kiosk-reset-error". Changing a word here changes the class that a style sheet has to match, as
// well as the tooltip.
const char* statusName(ApiCallStatus status) {
  switch (status) {
    case ApiCallStatus::pending:
      return "pending";
    case ApiCallStatus::loading:
      return "loading";
    case ApiCallStatus::success:
      return "success";
    case ApiCallStatus::error:
      return "error";
  }
  return "pending";
}

// One server's row: its icon (20 pixels; its tooltip names the status) and its label.
Gtk::Widget* buildStatusRow(const std::string& key, const std::string& label, ApiCallStatus status) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_name(key);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(statusIcon(status), Gtk::ICON_SIZE_BUTTON);
  icon->set_pixel_size(20);
  icon->set_tooltip_text(statusName(status));
  // The icon's name derives from the row's: "kioskResetRowBroker" gives
  // "kioskResetRowBrokerStatus".
  icon->set_name(key + "Status");
  icon->get_style_context()->add_class(std::string("kiosk-reset-") + statusName(status));
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(label);
  text->set_xalign(0);
  row->pack_start(*text);
  return row;
}

// Takes the shared pointer by value, so the coroutine's frame holds its own reference. The store
// then lives until performReset ends, even if the dialog and its click handlers are gone by that
// time. A reference parameter would not give this.
base::async::Task<void> runKioskResetDialog(std::shared_ptr<KioskResetDialogStore> store) {
  co_await store->performReset();
}

}  // namespace

base::async::Task<void> showKioskResetDialog(ui::OverlayHost& host, KioskResetDialogStore::Services services) {
  auto store = std::make_shared<KioskResetDialogStore>(std::move(services));
  ui::DialogOptions options;
  options.fitContent = true;
  options.width = 440;
  // Started before the co_await: g++ 12 destroys a capturing lambda of a co_await expression twice.
  auto shown = host.openDialog(
      [store](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        // The outer box goes to the host as a unique_ptr; the widgets inside are managed and
        // belong to their containers.
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        box->set_name("kioskResetDialog");
        box->set_border_width(20);
        auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        titleRow->pack_start(*Gtk::make_managed<Gtk::Image>("dialog-warning-symbolic", Gtk::ICON_SIZE_BUTTON),
                             Gtk::PACK_SHRINK);
        auto* title = Gtk::make_managed<Gtk::Label>(tr("common.kiosk_reset_title"));
        title->get_style_context()->add_class("debug-title");
        titleRow->pack_start(*title, Gtk::PACK_SHRINK);
        box->pack_start(*titleRow, Gtk::PACK_SHRINK);

        // Before the start this build reads started() and nothing else of the store, so the
        // statuses and the error text begin to drive rebuilds once the reset has started.
        box->pack_start(
            *observedPart(
                "kioskResetContent",
                [store]() -> Gtk::Widget* {
                  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
                  // 400 pixels plus the outer box's 20-pixel border on both sides makes 440, the
                  // width set in the dialog's options. Change the three together.
                  content->set_size_request(400, -1);
                  // Captures `content` by reference, which holds because the helper is called only
                  // during this build. It returns the label so that the error line can be named
                  // and styled after it is packed.
                  auto text = [&](const std::string& t, bool bold) {
                    auto* l = Gtk::make_managed<Gtk::Label>(t);
                    l->set_xalign(0);
                    l->set_line_wrap(true);
                    if (bold) l->get_style_context()->add_class("debug-title");
                    content->pack_start(*l, Gtk::PACK_SHRINK);
                    return l;
                  };
                  if (!store->started()) {
                    text(tr("common.kiosk_reset_confirmation"), false);
                    text(tr("common.kiosk_reset_warning"), true);
                    return content;
                  }
                  text(tr("common.kiosk_reset_progress"), false);
                  content->pack_start(
                      *buildStatusRow("kioskResetRowLogistic", "ULVICore Logistic", store->logisticStatus()),
                      Gtk::PACK_SHRINK);
                  content->pack_start(*buildStatusRow("kioskResetRowBroker", "ULVICore Broker", store->brokerStatus()),
                                      Gtk::PACK_SHRINK);
                  content->pack_start(*buildStatusRow("kioskResetRowOpenapi", "OpenAPI", store->openapiStatus()),
                                      Gtk::PACK_SHRINK);
                  // The error line comes below the three server rows and is left out while the
                  // store has no error text.
                  if (const auto& error = store->errorText()) {
                    auto* l = text(*error, false);
                    l->set_name("kioskResetError");
                    l->get_style_context()->add_class("error");
                  }
                  return content;
                }),
            Gtk::PACK_SHRINK);

        // The handle is captured by copy, so that the buttons made on each rebuild can close the
        // dialog.
        box->pack_start(
            *observedPart("kioskResetActions",
                          [store, handle]() -> Gtk::Widget* {
                            auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
                            // started, busy and canClose are all read before the first return, so
                            // a change in any of them rebuilds the buttons, whichever branch was
                            // taken last.
                            const bool started = store->started();
                            const bool busy = store->busy();
                            // Once closing is allowed, "Close" stands alone and neither of the
                            // other buttons is made.
                            if (store->canClose()) {
                              auto* close = Gtk::make_managed<Gtk::Button>(tr("common.close"));
                              close->set_name("kioskResetClose");
                              close->signal_clicked().connect([handle] { handle.close(); });
                              actions->pack_end(*close, Gtk::PACK_SHRINK);
                              return actions;
                            }
                            // While canClose is false there are three cases. Not started and not
                            // busy: an active confirm button with cancel beside it. Busy: no
                            // button at all. Started but not busy: the confirm button alone,
                            // greyed out, with the in-progress text.
                            if (!busy) {
                              auto* confirm = Gtk::make_managed<Gtk::Button>(
                                  started ? tr("common.kiosk_reset_in_progress") : tr("common.confirm"));
                              confirm->set_name("kioskResetConfirm");
                              confirm->get_style_context()->add_class("suggested-action");
                              confirm->set_sensitive(!started);
                              // A click handler cannot wait for a coroutine, so the reset is
                              // detached and reports back through the store.
                              confirm->signal_clicked().connect([store] { runKioskResetDialog(store).detach(); });
                              actions->pack_end(*confirm, Gtk::PACK_SHRINK);
                            }
                            if (!started && !busy) {
                              auto* cancel = Gtk::make_managed<Gtk::Button>(tr("common.cancel"));
                              cancel->set_name("kioskResetCancel");
                              cancel->signal_clicked().connect([handle] { handle.close(); });
                              // pack_end fills from the row's end, so the confirm button, packed
                              // first, is outermost and cancel stands before it.
                              actions->pack_end(*cancel, Gtk::PACK_SHRINK);
                            }
                            return actions;
                          }),
            Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      },
      options);
  // This frame waits here, with its own reference to the store, until the dialog's task completes.
  co_await std::move(shown);
}

}  // namespace ulvi::debug_overlay
