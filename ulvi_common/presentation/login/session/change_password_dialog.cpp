/*
 * Builds the password form as a GTK widget over a ChangePasswordStore and opens it as a dialog on
 * an overlay host. Typing goes to the store's change handlers; the store's error keys and busy
 * flag come back through reactions that mark the entries and swap the buttons for a spinner.
 * Submitting and asking for a reset link run as detached coroutines that can outlast the view, so
 * both take a scope token before they wait and test it before they touch a member again. Results
 * appear on the host, not in the form, and so survive the closing of the dialog.
 */
#include "ulvi_common/presentation/login/session/change_password_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "ulvi_common/core/stores/tevra_popup_type.h"
#include "ulvi_common/presentation/login/session/store/change_password_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"

namespace ulvi {
namespace {

constexpr base::async::Millis kResultDuration{3000};
constexpr base::async::Millis kLinkSentDuration{10000};

// Joins with ", ": {"a", "b"} gives "a, b", one name stays as it is, and an empty list gives "".
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

// The result popup over the window for 3 s; its close mark removes it at once. The root overlay keeps it off the
// controls of the dialog still open under it. Returns the popup (it lives 3 s).
struct ShownResult {
  // Null once the popup is removed. The timer, the close mark and a following result may all reset
  // it, in whatever order, because resetting a null pointer does nothing.
  std::unique_ptr<Gtk::Widget> popup;
};
std::weak_ptr<ShownResult> lastResult;  // a new result replaces the one still shown (two submits in a row)

Gtk::Widget& showResultPopup(ui::OverlayHost& host, const std::string& text, TevraPopupType type) {
  if (auto previous = lastResult.lock()) previous->popup.reset();
  // A holder of its own for this result: the timer of a replaced popup still fires later, but
  // finds its own holder empty and cannot take the new popup away early.
  auto shown = std::make_shared<ShownResult>();
  lastResult = shown;
  // The close callback captures the scheduler by reference, so the host's scheduler has to outlive
  // the popup.
  auto& scheduler = host.scheduler();
  // The close mark belongs to the popup: it goes on a later turn, not inside its own click.
  shown->popup = ui::makeTevraPopup(
      text, type, [shown, &scheduler] { scheduler.post([shown] { shown->popup.reset(); }).detach(); });
  shown->popup->set_name("changePasswordResultPopup");
  // Narrow windows get the popup centered, 40 px from the top; wider ones get it in the upper end
  // corner, 20 px from both edges.
  const bool narrow = ui::widthClass(ui::contextWidth(host)) == ui::WidthClass::sizeM;
  shown->popup->set_halign(narrow ? Gtk::ALIGN_CENTER : Gtk::ALIGN_END);
  shown->popup->set_valign(Gtk::ALIGN_START);
  const int top = narrow ? 40 : 20;
  shown->popup->set_margin_top(top);
  if (!narrow) shown->popup->set_margin_end(20);
  // The popup is not a managed widget: the overlay displays it, but the holder's unique_ptr owns
  // it, and resetting that pointer is what takes it off the screen.
  host.add_overlay(*shown->popup);
  shown->popup->show_all();
  // The holder owns the popup and the popup's close callback holds the holder. Resetting the popup
  // breaks that circle; without this timer a popup nobody closes would keep both alive.
  scheduler.after(kResultDuration, [shown] { shown->popup.reset(); }).detach();
  return *shown->popup;
}

// Pointers to managed children that the form's boxes own. Copies are cheap and stay valid as long
// as the view does.
struct PasswordField {
  Gtk::Entry* entry = nullptr;
  Gtk::Label* error = nullptr;
};

// The form itself. The constructor builds the widgets, shows them, then connects the signals and
// reactions; after that the store decides what is enabled, visible or marked as wrong.
class ChangePasswordView final : public Gtk::ScrolledWindow {
 public:
  ChangePasswordView(std::shared_ptr<ChangePasswordStore> store, ui::DialogHandle handle, ui::OverlayHost& host,
                     bool mobile)
      : store_(std::move(store)), handle_(std::move(handle)), host_(host) {
    set_name("changePasswordDialog");
    get_style_context()->add_class(mobile ? "change-password-mobile" : "change-password-desktop");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // Lets the dialog grow to the form's full height; the vertical scrollbar appears when the
    // window leaves less room than that.
    set_propagate_natural_height(true);
    // The reactions below capture this reference. It stays valid because `store_` holds the store
    // and `scope_`, declared last, drops the reactions before `store_` goes.
    ChangePasswordStore& s = *store_;

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, mobile ? 24 : 20);
    column->set_border_width(mobile ? 16 : 20);
    add(*column);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    // Set in the mobile layout alone, where it replaces the Cancel button of the desktop layout,
    // so later uses test it for null.
    Gtk::Button* close = nullptr;
    if (mobile) {
      close = ui::named<Gtk::Button>("changePasswordCloseButton");
      close->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
      close->set_relief(Gtk::RELIEF_NONE);
      header->pack_start(*close, Gtk::PACK_SHRINK);
    }
    auto* title = ui::named<Gtk::Label>("changePasswordTitle", ui::tr("common.change_password"));
    title->get_style_context()->add_class("dialog-title");
    title->set_xalign(0);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    column->pack_start(*header, Gtk::PACK_SHRINK);

    auto* fields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    fields->set_halign(Gtk::ALIGN_CENTER);
    fields->set_size_request(320, -1);
    current_ = field(*fields, "changePasswordCurrentField", "common.dialog.current_password");
    auto* forgot = ui::karvoTextButton("changePasswordForgotButton", "tevra.forgot_password_title",
                                       [this] { onForgotPassword().detach(); });
    forgot->set_halign(Gtk::ALIGN_START);
    // Keeps the link out of the Tab order: Tab goes from the current password straight to the new
    // one, while a click on the link still works.
    forgot->set_can_focus(false);
    fields->pack_start(*forgot, Gtk::PACK_SHRINK);
    new_ = field(*fields, "changePasswordNewField", "common.dialog.new_password");
    confirm_ = field(*fields, "changePasswordConfirmField", "auth.login.confirm_new_password");
    column->pack_start(*fields, Gtk::PACK_SHRINK);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    Gtk::Button* cancel = nullptr;
    if (!mobile) {
      buttons->set_halign(Gtk::ALIGN_END);
      cancel =
          ui::karvoTextButton("changePasswordCancelButton", "common.dialog.action.cancel", [this] { handle_.close(); });
      cancel->set_can_focus(false);
      buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    }
    auto* submit =
        ui::karvoButton("changePasswordSubmitButton", "common.change_password", [this] { onSubmit().detach(); });
    buttons->pack_start(*submit, mobile ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
    auto* spinner = ui::named<Gtk::Spinner>("changePasswordSpinner");
    column->pack_start(*buttons, Gtk::PACK_SHRINK);
    column->pack_start(*spinner, Gtk::PACK_SHRINK);

    // Has to come before the two calls below. show_all() skips a widget flagged no-show-all
    // together with its children, so flagging `buttons` first would leave the buttons inside it
    // hidden. Flagged afterwards, a later show_all() from outside cannot undo the visibility set
    // by the busy reaction.
    show_all();
    spinner->set_no_show_all(true);
    buttons->set_no_show_all(true);

    if (close) scope_.connect(close->signal_clicked(), [this] { handle_.close(); });
    scope_.connect(current_.entry->signal_changed(),
                   [this] { store_->onCurrentPasswordChanged(current_.entry->get_text().raw()); });
    scope_.connect(new_.entry->signal_changed(),
                   [this] { store_->onNewPasswordChanged(new_.entry->get_text().raw()); });
    // Passes the new password along with the confirmation, as a confirmation can be judged only
    // against it.
    scope_.connect(confirm_.entry->signal_changed(), [this] {
      store_->onConfirmPasswordChanged(new_.entry->get_text().raw(), confirm_.entry->get_text().raw());
    });
    // Enter walks through the form: current, new, confirmation, and from the last field it
    // submits.
    scope_.connect(current_.entry->signal_activate(), [this] { new_.entry->grab_focus(); });
    scope_.connect(new_.entry->signal_activate(), [this] { confirm_.entry->grab_focus(); });
    scope_.connect(confirm_.entry->signal_activate(), [this] { onSubmit().detach(); });

    bindError(current_, [&s] { return s.currentPasswordError(); });
    bindError(new_, [&s] { return s.newPasswordError(); });
    bindError(confirm_, [&s] { return s.confirmPasswordError(); });
    // While a change runs, the entries and the close mark are disabled and the whole button row
    // gives way to the spinner. Cancel needs no handling of its own because it sits in that row.
    scope_.react([&s] { return s.isChanging(); },
                 [this, close, buttons, spinner](bool busy) {
                   for (auto* f : {&current_, &new_, &confirm_}) f->entry->set_sensitive(!busy);
                   if (close) close->set_sensitive(!busy);
                   buttons->set_visible(!busy);
                   spinner->set_visible(busy);
                   if (busy) {
                     spinner->start();
                   } else {
                     spinner->stop();
                   }
                 });
    current_.entry->grab_focus();
  }

 private:
  // Stacks label, entry and error line in `into`. The key names the entry, and with "Error"
  // appended the error line: "changePasswordNewField" gives "changePasswordNewFieldError".
  PasswordField field(Gtk::Box& into, const std::string& key, const char* labelKey) {
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(labelKey));
    label->set_xalign(0);
    auto* entry = ui::named<Gtk::Entry>(key);
    entry->set_visibility(false);
    entry->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    entry->set_size_request(-1, 48);
    // Ties the label to the entry for assistive tools; the accessible name below gives the entry
    // the same text directly.
    label->set_mnemonic_widget(*entry);
    entry->get_accessible()->set_name(ui::tr(labelKey));
    auto* error = ui::named<Gtk::Label>(key + "Error");
    error->set_xalign(0);
    error->get_style_context()->add_class("error");
    for (Gtk::Widget* w :
         {static_cast<Gtk::Widget*>(label), static_cast<Gtk::Widget*>(entry), static_cast<Gtk::Widget*>(error)})
      into.pack_start(*w, Gtk::PACK_SHRINK);
    return {entry, error};
  }

  // `error` is a callable that reads an optional translation key from the store. The field is
  // captured by copy, so the reaction does not depend on the reference passed in.
  template <class Error>
  void bindError(PasswordField& f, Error error) {
    // The message's line is kept while it is empty: a message that comes moves none of the fields under it.
    scope_.react(std::move(error), [f](const std::optional<std::string>& key) {
      f.error->set_text(key ? ui::tr(*key) : std::string());
      if (key) {
        f.entry->get_style_context()->add_class("error");
      } else {
        f.entry->get_style_context()->remove_class("error");
      }
    });
  }

  // Runs detached, so the view may be destroyed during the wait. The local `store` keeps the store
  // alive until submit() ends, and `host` is copied out because members cannot be read once the
  // view is gone.
  base::async::Task<void> onSubmit() {
    auto alive = scope_.token();
    auto store = store_;
    ui::OverlayHost& host = host_;
    const auto result = co_await store->submit(current_.entry->get_text().raw(), new_.entry->get_text().raw(),
                                               confirm_.entry->get_text().raw());
    using Outcome = ChangePasswordStore::Outcome;
    // Invalid input and a change already running end without a popup; messages about single fields
    // reach the form through the error reactions.
    switch (result.outcome) {
      case Outcome::invalid:
      case Outcome::busy:
        co_return;
      case Outcome::changed:
      case Outcome::changedPartially:
        if (!alive) co_return;  // the dialog went while the change ran: the result shows nothing
        // Closing may destroy this view, so the lines after it use only locals: `host` and
        // `result`.
        handle_.close(true);
        if (result.outcome == Outcome::changed) {
          showResultPopup(host, ui::tr("tevra.password_changed_successfully"), TevraPopupType::success);
        } else {
          std::string text = ui::tr("tevra.password_changed_partially");
          const std::string mark = "{servers}";
          // With failed servers a and b, "Not on {servers}." becomes "Not on a, b."; a translation
          // reading "Changed" becomes "Changed (a, b)".
          if (const auto at = text.find(mark); at != std::string::npos) {
            text.replace(at, mark.size(), joined(result.failedServers));
          } else {
            text += " (" + joined(result.failedServers) + ")";  // a text without the mark still names them
          }
          showResultPopup(host, text, TevraPopupType::info);
        }
        co_return;
      case Outcome::failed:
      case Outcome::currentRefused:
        if (!alive) co_return;
        // Over the window beside the form's fields, never pushing them: the form stays as typed.
        showResultPopup(host,
                        ui::tr(result.outcome == Outcome::currentRefused ? "tevra.password_change_current_refused"
                                                                         : "tevra.password_change_error"),
                        TevraPopupType::error);
        co_return;
    }
  }

  // Uses the same token and local copies as onSubmit(). Without an e-mail address or after a
  // failed request the form stays open; once the link is sent the dialog closes.
  base::async::Task<void> onForgotPassword() {
    auto alive = scope_.token();
    auto store = store_;
    ui::OverlayHost& host = host_;
    const auto result = co_await store->sendResetLink();
    if (!alive) co_return;  // the dialog went while the request ran
    switch (result.outcome) {
      case ChangePasswordStore::ResetOutcome::noEmail:
        host.showSnackBar("auth.login.error.email_not_found", ui::SnackBarKind::error);
        break;
      case ChangePasswordStore::ResetOutcome::failed:
        host.showSnackBar("auth.login.error.reset_link_failed", ui::SnackBarKind::error);
        break;
      case ChangePasswordStore::ResetOutcome::sent:
        // As after a submit, the view may be gone from here on; the snack bar is built from `host`
        // and `result`.
        handle_.close();
        host.showSnackBar(ui::tr("auth.login.we_have_sent_link_part_1") + " " + result.email + " " +
                              ui::tr("auth.login.we_have_sent_link_part_2"),
                          ui::SnackBarKind::success, kLinkSentDuration);
        break;
    }
  }

  std::shared_ptr<ChangePasswordStore> store_;
  ui::DialogHandle handle_;
  ui::OverlayHost& host_;
  PasswordField current_;
  PasswordField new_;
  PasswordField confirm_;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeChangePasswordView(std::shared_ptr<ChangePasswordStore> store, ui::DialogHandle handle,
                                                    ui::OverlayHost& host, bool mobile) {
  return std::make_unique<ChangePasswordView>(std::move(store), std::move(handle), host, mobile);
}

// Both references are used beyond the first suspension, so the host and the user store have to
// outlive the dialog.
base::async::Task<void> showChangePasswordDialog(ui::OverlayHost& host, UserStore& userStore) {
  auto store = ChangePasswordStore::create(userStore);
  // Decided once, on opening: a window resized later keeps the layout the dialog was built with.
  const bool mobile = ui::widthClass(ui::contextWidth(host)) == ui::WidthClass::sizeM;
  ui::DialogOptions options;
  options.width = mobile ? ui::contextWidth(host) : 500.0;
  if (!mobile) options.borderRadius = 24;
  options.barrierLabel = "ChangePasswordDialog";
  ui::OverlayHost* where = &host;
  // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
  ui::DialogBuilder build = [store, where, mobile](ui::DialogHandle h) {
    return makeChangePasswordView(store, std::move(h), *where, mobile);
  };
  // Gives up this coroutine's share, so that while it waits for the dialog to close the store
  // belongs to the builder and the view alone.
  store.reset();
  co_await host.openDialog(std::move(build), std::move(options));
}

}  // namespace ulvi
