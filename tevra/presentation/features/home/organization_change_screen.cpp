/*
 * Builds the page from which a signed-in administrator moves the kiosk to another organization,
 * and runs the two dialogs that lead there. Reactions copy the store's organization label and
 * running flag into the widgets; the page keeps no such state of its own. A click on the change
 * button starts a coroutine that opens the target selector, then the confirmation, and finally
 * hands the chosen label to the store, which carries out the move. Each dialog's answer comes back
 * as a std::any, so what a builder passes to close() and what the coroutine casts to must be the
 * same type.
 */
#include "tevra/presentation/features/home/organization_change_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>
#include <string>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/home/home_texts.h"
#include "tevra/presentation/features/home/organization_target_selector.h"
#include "tevra/presentation/features/home/store/home_screen_store.h"
#include "tevra/presentation/features/home/store/organization_target_selector_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::home {

namespace {

void logUser(const std::string& message) { ulvi::Logger::instance().user(message); }
void logUserError(const std::string& message) { ulvi::Logger::instance().userError(message); }

// Wrapping lets a long translation or organization label take more lines instead of widening the
// card. A null `cls` adds no style class.
Gtk::Label* textLabel(std::string_view key, const std::string& value, const char* cls = nullptr) {
  auto* label = ui::named<Gtk::Label>(key, value);
  label->set_line_wrap(true);
  label->set_xalign(0);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

// "Confirm Organization Change": closes with true on Confirm, false on Cancel.
std::unique_ptr<Gtk::Widget> confirmation(ui::DialogHandle handle, const std::string& current,
                                          const std::string& target) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_name("organizationChangeConfirmation");
  box->set_margin_top(24);
  box->set_margin_bottom(24);
  box->set_margin_start(24);
  box->set_margin_end(24);
  box->pack_start(
      *textLabel("organizationChangeConfirmationTitle", ui::tr("tevra.home.confirm_change_title"), "screen-title"),
      Gtk::PACK_SHRINK);
  box->pack_start(*textLabel("organizationChangeConfirmationCurrent",
                             fill(ui::tr("tevra.home.current_organization"), {{"organization", current}})),
                  Gtk::PACK_SHRINK);
  box->pack_start(*textLabel("organizationChangeConfirmationTarget",
                             fill(ui::tr("tevra.home.target_organization"), {{"organization", target}})),
                  Gtk::PACK_SHRINK);
  box->pack_start(*textLabel("organizationChangeConfirmationQuestion", ui::tr("tevra.home.confirm_change_question")),
                  Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* cancel = ui::named<Gtk::Button>("organizationChangeCancel", ui::tr("tevra.home.cancel"));
  auto* confirm = ui::named<Gtk::Button>("organizationChangeConfirm", ui::tr("tevra.home.confirm"));
  confirm->get_style_context()->add_class("suggested-action");
  // The handle is captured by value: the builder has returned, and its parameter is gone, by the
  // time a button is clicked.
  cancel->signal_clicked().connect([handle] {
    logUser("HomeScreen: User cancelled organization change");
    // Both buttons close with a plain bool because the caller casts the answer to bool; a value of
    // another type would read as no answer.
    handle.close(false);
  });
  confirm->signal_clicked().connect([handle] {
    logUser("HomeScreen: User confirmed organization change");
    handle.close(true);
  });
  buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
  buttons->pack_start(*confirm, Gtk::PACK_SHRINK);
  box->pack_start(*buttons, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

class OrganizationChangeScreen final : public Gtk::Box {
 public:
  // The widgets are built first and the reactions connected last, because the reactions write
  // through current_, change_ and the other pointers set on the way.
  OrganizationChangeScreen(std::shared_ptr<HomeScreenStore> store, OrganizationChangeOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)), options_(std::move(options)) {
    set_name("organizationChangeScreen");
    get_style_context()->add_class("home-setup-page");
    auto* bar = textLabel("organizationChangeAppBar", ui::tr("tevra.home.kiosk_configuration"), "home-app-bar");
    pack_start(*bar, Gtk::PACK_SHRINK);

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_halign(Gtk::ALIGN_CENTER);
    column->set_size_request(500, -1);
    auto* card = ui::named<Gtk::Box>("organizationChangeCard", Gtk::ORIENTATION_VERTICAL, 12);
    card->get_style_context()->add_class("home-card");
    card->pack_start(*textLabel("organizationChangeTitle", ui::tr("tevra.home.kiosk_configuration"), "screen-title"),
                     Gtk::PACK_SHRINK);
    card->pack_start(*textLabel("organizationChangeCurrentLine", ui::tr("tevra.home.currently_configured_for")),
                     Gtk::PACK_SHRINK);
    // Empty at first; the label reaction below supplies the text.
    current_ = textLabel("organizationChangeCurrent", "", "home-tinted-box");
    card->pack_start(*current_, Gtk::PACK_SHRINK);
    card->pack_start(*textLabel("organizationChangeRedirectLine", ui::tr("tevra.home.redirect_possible")),
                     Gtk::PACK_SHRINK);

    change_ = ui::named<Gtk::Button>("changeTargetOrganizationButton");
    change_->get_style_context()->add_class("suggested-action");
    // The button holds a box with both a label and a spinner, so the busy state can swap one for
    // the other without replacing the button's child.
    auto* changeContent = Gtk::make_managed<Gtk::Box>();
    changeContent->set_halign(Gtk::ALIGN_CENTER);
    changeLabel_ = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.home.change_target_organization"));
    changeSpinner_ = ui::named<Gtk::Spinner>("changeTargetOrganizationProgress");
    changeContent->pack_start(*changeLabel_, Gtk::PACK_SHRINK);
    changeContent->pack_start(*changeSpinner_, Gtk::PACK_SHRINK);
    change_->add(*changeContent);
    card->pack_start(*change_, Gtk::PACK_SHRINK);
    logout_ = ui::named<Gtk::Button>("logoutAdministratorButton", ui::tr("tevra.home.logout_administrator"));
    logout_->get_style_context()->add_class("outlined");
    card->pack_start(*logout_, Gtk::PACK_SHRINK);
    column->pack_start(*card, Gtk::PACK_SHRINK);

    auto* info = ui::named<Gtk::Box>("organizationChangeStatus", Gtk::ORIENTATION_VERTICAL, 4);
    info->get_style_context()->add_class("home-info-box");
    info->pack_start(
        *textLabel("organizationChangeStatusTitle", ui::tr("tevra.home.configuration_status"), "section-title"),
        Gtk::PACK_SHRINK);
    info->pack_start(*textLabel("organizationChangeStatusText", ui::tr("tevra.home.configuration_status_text")),
                     Gtk::PACK_SHRINK);
    column->pack_start(*info, Gtk::PACK_SHRINK);
    pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
    show_all();

    // The constructor's `store` parameter has been moved from, so the reactions refer to the
    // object through store_, which keeps it alive for as long as the page exists.
    HomeScreenStore& s = *store_;
    scope_.react([&s] { return s.kioskOrganizationLabel().value_or(ui::tr("tevra.home.unknown")); },
                 [this](const std::string& label) { current_->set_text(label); });
    // Set after the show_all() above, so that a later show_all() from a parent cannot reveal the
    // spinner while nothing runs. From here on the reaction below decides its visibility.
    changeSpinner_->set_no_show_all(true);
    // While a move runs both buttons are insensitive, so neither a second move nor a logout can be
    // started from this page in the middle of it.
    scope_.react([&s] { return s.isChangingOrganization(); },
                 [this](bool running) {
                   change_->set_sensitive(!running);
                   logout_->set_sensitive(!running);
                   changeLabel_->set_visible(!running);
                   changeSpinner_->set_visible(running);
                   if (running) {
                     changeSpinner_->start();
                   } else {
                     changeSpinner_->stop();
                   }
                 });
    // A click handler cannot await, so the task is detached and goes on after the handler returns.
    // The coroutine must therefore find out for itself whether the page still exists.
    scope_.connect(change_->signal_clicked(), [this] { showOrganizationSelector().detach(); });
    scope_.connect(logout_->signal_clicked(), [this] { store_->logoutAdmin().detach(); });
  }

 private:
  // The manual move: the target selector, the confirmation, then the store's run.
  base::async::Task<void> showOrganizationSelector() {
    // Taken before the first suspension, because the page can be destroyed while a dialog is open
    // and `this` must not be used after that. The copied store pointer also lets the last await
    // below outlive the page.
    auto alive = scope_.token();
    auto store = store_;
    auto* host = ui::OverlayHost::of(*this);
    // The host is needed to open a dialog and the fleet to fill the selector. Without either one
    // the click ends in a log entry and nothing is shown.
    if (!host || !options_.fleet) {
      logUserError("HomeScreen: Widget not mounted, cannot show organization selector");
      co_return;
    }
    if (!store->hasKioskAccount()) {
      logUserError("HomeScreen: Kiosk user is null in organization selector");
      co_return;
    }
    // A snapshot for the log and both dialogs, read untracked because the coroutine must not
    // subscribe to it. An absent label becomes an empty string.
    const std::string current = base::rx::untracked([&] { return store->kioskOrganizationLabel(); }).value_or("");
    logUser("HomeScreen: Showing organization selector for kiosk " + current);
    ui::DialogOptions placement;
    placement.placement = ulvi::DialogPlacement::centred;
    // A height of -1 leaves the selector at its natural size. A window of 1280 by 800 gives a
    // dialog 1152 wide and a selector 640 high.
    int height = -1;
    if (auto* top = get_toplevel()) {
      placement.width = top->get_allocated_width() * 0.9;
      height = static_cast<int>(top->get_allocated_height() * 0.8);
    }
    // The builder captures this copy and not `this`, so it does not depend on the page.
    auto options = options_;
    // Named, not a temporary of the await: g++ 12 destroys such temporaries twice.
    ui::DialogBuilder selectorDialog = [options, current, height](ui::DialogHandle handle) {
      OrganizationTargetSelectorStore::Options selector;
      selector.fleet = options.fleet;
      selector.waitForOrganizations = options.waitForOrganizations;
      selector.recordOrganizationOpened = options.recordOrganizationOpened;
      selector.currentLabel = current;
      // Closes with a std::string, the type that `picked` is cast to below.
      selector.onSelected = [handle](std::string label) {
        logUser("HomeScreen: User selected organization: " + label);
        handle.close(std::move(label));
      };
      auto view = makeOrganizationTargetSelector(OrganizationTargetSelectorStore::create(std::move(selector)),
                                                 [handle] { handle.close(); });
      view->set_size_request(-1, height);
      return view;
    };
    const std::any picked = co_await host->openDialog(std::move(selectorDialog), placement);
    if (!alive) co_return;
    // The pointer form of any_cast returns null instead of throwing when the any is empty or holds
    // another type, so a dialog closed without a choice simply ends the flow.
    const auto* label = std::any_cast<std::string>(&picked);
    logUser("HomeScreen: Organization selector result: " + (label ? *label : std::string("null")));
    if (!label || label->empty()) co_return;
    const std::string target = *label;

    // Checked a second time because the kiosk account may have gone while the selector was open.
    if (!store->hasKioskAccount()) {
      logUserError("HomeScreen: Kiosk user is null in confirmation dialog");
      co_return;
    }
    // The absent label was turned into an empty string above, so absent and empty both appear as
    // unknown in the dialog, while the log keeps the raw value.
    const std::string shownCurrent = current.empty() ? ui::tr("tevra.home.unknown") : current;
    logUser("HomeScreen: Showing confirmation dialog for organization change from " + current + " to " + target);
    ui::DialogOptions centred;
    centred.placement = ulvi::DialogPlacement::centred;
    centred.fitContent = true;  // a question and two buttons, not a panel of the window's height
    // Kept as a named local for the same reason as selectorDialog, and it captures copies of both
    // labels.
    ui::DialogBuilder confirmationDialog = [shownCurrent, target](ui::DialogHandle handle) {
      return confirmation(handle, shownCurrent, target);
    };
    const std::any answer = co_await host->openDialog(std::move(confirmationDialog), centred);
    if (!alive) co_return;
    const auto* confirmed = std::any_cast<bool>(&answer);
    logUser(std::string("HomeScreen: Confirmation dialog result: ") +
            (confirmed ? (*confirmed ? "true" : "false") : "null"));
    // Only an explicit true goes on. No answer and false both end here with nothing sent.
    if (!confirmed || !*confirmed) co_return;
    co_await store->changeKioskOrganization(target);
  }

  std::shared_ptr<HomeScreenStore> store_;
  // Holds the fleet as a bare pointer, so the fleet must outlive the page and a selector opened
  // from it.
  OrganizationChangeOptions options_;
  // These point at widgets packed in the constructor and are set once there; the null defaults are
  // replaced before a callback can read them.
  Gtk::Label* current_ = nullptr;
  Gtk::Button* change_ = nullptr;
  Gtk::Label* changeLabel_ = nullptr;
  Gtk::Spinner* changeSpinner_ = nullptr;
  Gtk::Button* logout_ = nullptr;
  // Declared last and so destroyed first, while the store and the pointers used by its callbacks
  // are still there.
  ui::Scope scope_;
};

}  // namespace

// Callers see only a Gtk::Widget. `options.fleet` may be null: the page still opens and can log
// out, but the change button then does no more than log.
std::unique_ptr<Gtk::Widget> makeOrganizationChangeScreen(std::shared_ptr<HomeScreenStore> store,
                                                          OrganizationChangeOptions options) {
  return std::make_unique<OrganizationChangeScreen>(std::move(store), std::move(options));
}

}  // namespace tevra::home
