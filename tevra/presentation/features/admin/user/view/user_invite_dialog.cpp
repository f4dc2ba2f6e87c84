/*
 * Builds the dialog that invites a user and runs the invitation itself. Input goes from the
 * controls through callbacks into the store, and reactions bring the store's values back to the
 * controls and the invite button. The e-mail text is the exception: it is read from the field when
 * the button is pressed. The invitation is a detached coroutine that can outlast the dialog, so it
 * works on local copies and checks a scope token after waiting. Errors appear in the dialog's own
 * popup store, success in the opener's.
 */
#include "tevra/presentation/features/admin/user/view/user_invite_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <utility>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/care_units/components/care_unit_selector/care_unit_selector.h"
#include "tevra/presentation/features/admin/user/flexible_input_text_field.h"
#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"
#include "tevra/presentation/features/admin/user/store/user_invite_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/user_role_keys.h"
#include "tevra/presentation/features/admin/user/view/user_form_controls.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/services/tracking/admin_action_tracking_service.h"
#include "ulvi_common/services/tracking/event_tracking_mixin.h"

namespace tevra::admin::user {

namespace {

constexpr const char* kDialogName = "user_invite_dialog";

Gtk::Label* sectionTitle(std::string_view key, std::string_view textKey) {
  auto* title = ui::named<Gtk::Label>(key, ui::tr(textKey));
  title->set_xalign(0);
  title->get_style_context()->add_class("title-small");
  return title;
}

// Decides which role cards can be chosen. The third argument of the rules, which the users list
// fills with a row's user, stays empty because the invited user does not exist yet. With no
// UserStore the session has no subject and is no administrator; with a store but no user,
// isKarvoAdmin() still counts.
UserAdminPermissions sessionPermissions(ulvi::di::ServiceLocator& locator) {
  auto session = locator.tryGet<ulvi::UserStore>();
  if (!session) return userAdminRules(std::nullopt, false, std::nullopt);
  auto user = session->user();
  std::optional<AdminSubject> subject;
  if (user) subject = adminSubjectOf(*user);
  return userAdminRules(subject, session->isKarvoAdmin(), std::nullopt);
}

class UserInviteDialog final : public Gtk::Overlay {
 public:
  // options_ is initialized before popups_ and store_, which read it, because the parameter
  // `options` has been moved from by then. options_.store must be set, since it is used without a
  // check; a null scheduler falls back to the current one. The locator is used only while
  // constructing.
  UserInviteDialog(ui::DialogHandle handle, ulvi::di::ServiceLocator& locator, UserInviteDialogOptions options)
      : handle_(std::move(handle)),
        options_(std::move(options)),
        popups_(std::make_shared<ulvi::PopupStore>(options_.scheduler ? *options_.scheduler
                                                                      : base::async::Scheduler::current())),
        store_(options_.store) {
    set_name("userInviteDialog");
    get_style_context()->add_class(options_.narrow ? "user-invite-dialog-narrow" : "user-invite-dialog");
    tracking_.initEventTracking(kDialogName);
    // Opened before any control is built, because the controls below take their first values from
    // the store.
    store_->open();
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    if (!options_.narrow) page->set_size_request(560, -1);

    auto* title = ui::named<Gtk::Label>("user_invite_dialog_title", ui::tr("tevra.invite_user"));
    handle_.setTitle(title->get_text());
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    title->set_margin_start(24);
    title->set_margin_end(24);
    title->set_margin_top(20);
    title->set_margin_bottom(12);
    page->pack_start(*title, Gtk::PACK_SHRINK);

    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    body->set_margin_start(24);
    body->set_margin_end(24);
    body->set_margin_bottom(24);
    FlexibleInputTextFieldOptions email;
    email.isValid = [this] { return store_->isEmailValid(); };
    email.onValidityChanged = [this](bool valid) { store_->setEmailValid(valid); };
    email.onChanged = [this](const std::string& text) { emailText_ = text; };
    email_ = emailInputFieldNoIcon(std::move(email));
    body->pack_start(*email_, Gtk::PACK_SHRINK);

    body->pack_start(*sectionTitle("role_title", "admin.role"), Gtk::PACK_SHRINK);
    // A pressed card only writes its key to the store; the reaction on selectedRole() then hands
    // the key back to the cards.
    roles_ =
        roleOptionsSwitcher("user_invite_dialog_role",
                            {store_->selectedRole(), [this](const std::string& key) { store_->setSelectedRole(key); },
                             sessionPermissions(locator)});
    body->pack_start(*roles_, Gtk::PACK_SHRINK);

    body->pack_start(*sectionTitle("user_access_scope_title", "tevra.user_access_scope"), Gtk::PACK_SHRINK);
    care_units::CareUnitSelectorOptions units;
    units.chosen = store_->selectedCareUnits();
    units.offered = store_->availableCareUnits();
    units.onChanged = [this](std::vector<std::string> chosen) { store_->setSelectedCareUnits(std::move(chosen)); };
    units_ = care_units::careUnitSelector("user_invite_dialog_care_units", std::move(units));
    body->pack_start(*units_, Gtk::PACK_SHRINK);

    body->pack_start(*sectionTitle("preferred_language_title", "preferred_language"), Gtk::PACK_SHRINK);
    // The last argument leaves out the drop-down's own label, which would repeat the section title
    // above it: both use "preferred_language".
    language_ = languageDropdown(
        "user_invite_dialog_language", store_->selectedLanguage(),
        [this](const std::string& code) { store_->setSelectedLanguage(code); }, false);
    body->pack_start(*language_, Gtk::PACK_SHRINK);

    body->pack_start(*sectionTitle("mail_reports_title", "admin.mail.reports"), Gtk::PACK_SHRINK);
    reports_ = reportTypeSection(
        "user_invite_dialog_reports", store_->receiveWeeklyReport(), store_->receiveMonthlyReport(),
        [this](bool on) { store_->setReceiveWeeklyReport(on); },
        [this](bool on) { store_->setReceiveMonthlyReport(on); });
    body->pack_start(*reports_, Gtk::PACK_SHRINK);

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // The form scrolls only vertically, and the scroller asks for the form's full natural height,
    // so a bar is needed only when there is less room. The title and the footer are packed outside
    // it and stay in sight.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_propagate_natural_height(true);
    scroller->add(*body);
    page->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

    if (!options_.narrow) page->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    footer->set_halign(Gtk::ALIGN_END);
    footer->set_valign(Gtk::ALIGN_CENTER);
    footer->set_margin_start(24);
    footer->set_margin_end(24);
    footer->set_margin_top(12);
    footer->set_margin_bottom(12);
    if (!options_.narrow) footer->set_size_request(-1, 76);  // with its margins, a 100 px bar
    auto* cancel = ui::named<Gtk::Button>("user_invite_dialog_cancel_button", ui::tr("common.dialog.action.cancel"));
    cancel->get_style_context()->add_class("outlined-button");
    scope_.connect(cancel->signal_clicked(), [this] {
      tracking_.trackButtonClick("cancel_invitation_button");
      tracking_.trackUserAction("cancel_user_invitation", "User invitation dialog cancelled");
      handle_.close(false);
    });
    invite_ =
        ui::tevraButton("user_invite_dialog_invite_button", "admin.user.invite", "", [this] { invite().detach(); });
    invite_->get_accessible()->set_name(ui::tr("admin.user.invite"));
    cancel->set_valign(Gtk::ALIGN_CENTER);
    invite_->set_valign(Gtk::ALIGN_CENTER);
    footer->pack_start(*cancel, Gtk::PACK_SHRINK);
    footer->pack_start(*invite_, Gtk::PACK_SHRINK);
    page->pack_start(*footer, Gtk::PACK_SHRINK);
    add(*page);

    // Held in a unique_ptr because its container does not own it. It spans the top in the narrow
    // form and sits in the upper end corner otherwise.
    popup_ = ui::makeBoundTevraPopup(*popups_);
    popup_->set_halign(options_.narrow ? Gtk::ALIGN_FILL : Gtk::ALIGN_END);
    popup_->set_valign(Gtk::ALIGN_START);
    popup_->set_margin_top(12);
    popup_->set_margin_end(12);
    add_overlay(*popup_);
    show_all();

    // Loading and validity are read together because both decide the button. Valid and idle gives
    // a button that can be pressed, valid and loading a disabled, busy one, invalid and idle a
    // disabled one without the busy look. The reactions come last in the constructor, once the
    // pointers they use are set.
    scope_.react([this] { return std::make_pair(store_->isLoading(), store_->isFormValid()); },
                 [this](const std::pair<bool, bool>& state) {
                   invite_->set_sensitive(!state.first && state.second);
                   ui::setTevraButtonBusy(*invite_, state.first);
                 });
    scope_.react([this] { return store_->selectedRole(); },
                 [this](const std::string& key) { setRoleOptionsSelected(*roles_, key); });
    scope_.react([this] { return std::make_pair(store_->selectedCareUnits(), store_->availableCareUnits()); },
                 [this](const std::pair<std::vector<std::string>, std::vector<std::string>>& units) {
                   care_units::setCareUnitSelectorValues(*units_, units.first, units.second);
                 });
    scope_.react([this] { return store_->selectedLanguage(); },
                 [this](const std::string& code) { setLanguageDropdownValue(*language_, code); });
    scope_.react([this] { return std::make_pair(store_->receiveWeeklyReport(), store_->receiveMonthlyReport()); },
                 [this](const std::pair<bool, bool>& on) { setReportTypeValues(*reports_, on.first, on.second); });
  }

  // The scope is released first, so that its reactions stop while the widgets and stores they use
  // still exist, and a waiting invite() learns from its token that the dialog is gone.
  ~UserInviteDialog() override {
    scope_.release();
    tracking_.dispose();
  }

 private:
  // Sends the invitation. On success it records it, pauses, refreshes the pending invitations,
  // leaves the message with the opener and closes; on failure the dialog stays open. The dialog
  // may be destroyed during a co_await, so each resumption checks before it uses `this` again.
  base::async::Task<void> invite() {
    if (store_->isLoading()) co_return;
    tracking_.trackButtonClick("invite_user_button");
    tracking_.trackUserAction("start_user_invitation", "Starting user invitation process");
    // Copied once, so that the address sent and the one recorded after the wait agree even if the
    // field is edited meanwhile.
    const std::string typed = user::fieldEntry(*email_).get_text();
    store_->setEmail(typed);
    // These copies live in the coroutine's frame: store, callbacks and handle stay usable after
    // the dialog is destroyed, and `alive` tells whether `this` is.
    auto alive = scope_.token();
    auto store = store_;
    auto options = options_;
    auto handle = handle_;
    const bool sent = co_await store->inviteUser();
    if (!alive || !handle.isOpen()) co_return;  // closed meanwhile: the outcome is dropped
    const auto code = static_cast<int>(roleCodeOfKey(store->selectedRole()));
    if (!sent) {
      const std::string message = store->lastError().value_or(ui::tr("common.error.unknown"));
      tracking_.trackError("user_invitation_failed", "Invitation failed: " + message);
      co_await base::async::settle(
          ulvi::AdminActionTrackingService::instance().trackInvitationSent(typed, code, false, message));
      // popups_ is reached through `this`, so the token is checked once more after the wait for
      // the tracking.
      if (!alive) co_return;
      popups_->showError(message);
      co_return;
    }
    tracking_.trackUserAction("user_invitation_success", "User invitation sent successfully");
    co_await base::async::settle(ulvi::AdminActionTrackingService::instance().trackInvitationSent(typed, code, true));
    if (!alive || !handle.isOpen()) co_return;
    auto& scheduler = options.scheduler ? *options.scheduler : base::async::Scheduler::current();
    // Half a second between the answer and the refresh. A dialog closed within it ends the run at
    // the next check, before the refresh, the success message and onInvited.
    constexpr base::async::Millis kRefreshPause(500);
    co_await base::async::settle(base::async::delay(kRefreshPause, {}, scheduler));
    if (!alive || !handle.isOpen()) co_return;
    if (options.refreshInvitations) co_await base::async::settle(options.refreshInvitations());
    if (!alive || !handle.isOpen()) co_return;
    store->setLoading(false);
    if (options.openerPopups) options.openerPopups->showSuccess("tevra.user_invited_successfully");
    handle.close(true);
    // Closing may destroy the dialog, so only the local `options` is used from here on; it keeps
    // the callback alive while its task runs.
    if (options.onInvited) co_await base::async::settle(options.onInvited());
  }

  ui::DialogHandle handle_;
  UserInviteDialogOptions options_;
  std::shared_ptr<ulvi::PopupStore> popups_;
  std::shared_ptr<UserInviteDialogStore> store_;
  ulvi::EventTrackingMixin tracking_;
  std::string emailText_;
  Gtk::Widget* email_ = nullptr;
  Gtk::Widget* roles_ = nullptr;
  Gtk::Widget* units_ = nullptr;
  Gtk::Widget* language_ = nullptr;
  Gtk::Widget* reports_ = nullptr;
  Gtk::Button* invite_ = nullptr;
  std::unique_ptr<Gtk::Widget> popup_;
  // Members are destroyed in reverse order, so the scope goes before the widgets and stores its
  // reactions use.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeUserInviteDialog(ui::DialogHandle handle, ulvi::di::ServiceLocator& locator,
                                                  UserInviteDialogOptions options) {
  return std::make_unique<UserInviteDialog>(std::move(handle), locator, std::move(options));
}

}  // namespace tevra::admin::user
