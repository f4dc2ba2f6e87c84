/*
 * Builds the widget that edits one user and turns the way it closes into an optional bool. The
 * dialog manager calls a builder that constructs it, and the constructor fills the store from the
 * user before the header, sections and footer read it. Clicks and Escape start detached
 * coroutines, and those that use the widget again after waiting test a scope token first. The
 * store's saving and dirty flags drive the veil and the save button. Closing the dialog handle,
 * here or from the delete confirmation's success callback, ends the wait in showUserEditDialog.
 */
#include "tevra/presentation/features/admin/user/view/user_edit_dialog.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <any>
#include <exception>
#include <string>
#include <tuple>
#include <utility>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"
#include "tevra/presentation/features/admin/user/store/user_edit_dialog_store.h"
#include "tevra/presentation/features/admin/user/store/users_screen_store.h"
#include "tevra/presentation/features/admin/user/view/user_delete_dialog.h"
#include "tevra/presentation/features/admin/user/view/user_edit_dialog_sections.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/reset_password_request_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tevra_popup.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::user {

namespace {

using UserPtr = std::shared_ptr<ulvi::ObservableUlviUser>;

// Both parameters are taken by value, so the coroutine keeps the use case and the request data
// alive until the request ends. A missing use case becomes an exception that reaches the caller
// where it awaits the task.
base::async::Task<void> resetThroughLocator(std::shared_ptr<ulvi::ResetPasswordRequestUseCase> useCase,
                                            ulvi::ResetPasswordRequestParams params) {
  if (!useCase) throw std::runtime_error("no password reset service");
  co_await useCase->execute(std::move(params));
}

class UserEditDialog final : public Gtk::Overlay {
 public:
  // user must not be null: it is dereferenced at once to fill the form. Without a store in the
  // options the locator must supply one, since that is dereferenced as well.
  UserEditDialog(ui::DialogHandle handle, ui::OverlayHost& host, ulvi::di::ServiceLocator& locator, UserPtr user,
                 UserEditDialogOptions options)
      : handle_(std::move(handle)),
        host_(host),
        locator_(locator),
        user_(std::move(user)),
        options_(std::move(options)),
        store_(options_.store ? options_.store : locator.get<UserEditDialogStore>()),
        popups_(std::make_shared<ulvi::PopupStore>(options_.scheduler ? *options_.scheduler : host.scheduler())) {
    set_name("userEditDialog");
    get_style_context()->add_class("user-edit-dialog");
    // The form and the permissions come first: the sections read their starting values from the
    // store while they are built, and header() and body() read permissions_. Built earlier, the
    // fields would show what the store held before this opening.
    store_->initializeForm(*user_);
    permissions_ = permissionsFor(*user_);

    column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column_->pack_start(*header(), Gtk::PACK_SHRINK);
    column_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    column_->pack_start(*body(), Gtk::PACK_EXPAND_WIDGET);
    column_->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    column_->pack_start(*footer(), Gtk::PACK_SHRINK);
    add(*column_);

    popup_ = ui::makeBoundTevraPopup(*popups_);
    popup_->set_halign(Gtk::ALIGN_CENTER);
    popup_->set_valign(Gtk::ALIGN_START);
    // The margin is 64 when the host's width falls in class M and 20 otherwise. GTK reports a
    // width of 1 before a widget has been laid out, so that counts as unknown and gives 20. A
    // later resize does not change it.
    popup_->set_margin_top(
        host.get_allocated_width() > 1 && ui::widthClass(host.get_allocated_width()) == ui::WidthClass::sizeM ? 64
                                                                                                              : 20);
    add_overlay(*popup_);

    // While a save runs: a light veil with a progress mark over everything, taking every input.
    veil_ = ui::named<Gtk::EventBox>("user_edit_dialog_veil");
    veil_->get_style_context()->add_class("busy-veil");
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(40, 40);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    spinner->start();
    veil_->add(*spinner);
    add_overlay(*veil_);
    show_all();
    // The show_all above has already made the spinner visible inside the veil, so showing or
    // hiding the veil is enough from here on. no_show_all keeps a later show_all on the dialog
    // from bringing the veil up with no save running.
    veil_->set_no_show_all(true);
    veil_->hide();

    scope_.react([this] { return store_->isSaving(); },
                 [this](bool saving) {
                   // The veil catches the pointer, and the insensitive column also stops keyboard
                   // input from reaching the controls beneath it.
                   column_->set_sensitive(!saving);
                   veil_->set_visible(saving);
                   if (saving) veil_->show_all();
                 });
    // Escape is the back key here (a pop attempt, wherever the focus is): on a changed form it asks first,
    // during a save it does nothing.
    handle_.onPopAttempt([this, alive = scope_.token()] {
      if (alive) onClose().detach();
    });
  }

  ~UserEditDialog() override {
    // Releasing the scope first ends the reactions and connections and marks the tokens dead while
    // the members still exist. popups_ is disposed explicitly because a reset request still
    // running may hold a second reference to it.
    scope_.release();
    popups_->dispose();
  }

 private:
  // The session callback from the options takes precedence over the locator's UserStore. With
  // neither, the rules get no subject and maker is false.
  UserAdminPermissions permissionsFor(const ulvi::ObservableUlviUser& user) const {
    std::optional<AdminSubject> who;
    bool maker = false;
    if (options_.session) {
      std::tie(who, maker) = options_.session();
    } else if (auto session = locator_.tryGet<ulvi::UserStore>()) {
      if (auto u = session->user()) who = adminSubjectOf(*u);
      maker = session->isKarvoAdmin();
    }
    return userAdminRules(who, maker, adminSubjectOf(user));
  }

  Gtk::Widget* header() {
    auto* row = ui::named<Gtk::Box>("user_edit_dialog_header", Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("user-edit-dialog-bar");
    const auto email = user_->email();
    // An empty address counts as none. With address "" and username "nurse1" the title is
    // "nurse1"; with no username either it is the translated "admin.user.new".
    const std::string title = email && !email->empty() ? *email : user_->username().value_or(ui::tr("admin.user.new"));
    auto* label = ui::named<Gtk::Label>("user_edit_dialog_title", title);
    handle_.setTitle(title);  // what a screen reader announces the panel as
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
    label->get_style_context()->add_class("title-medium");
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    if (user_->computedId() && permissions_.canDelete) {
      auto* remove = ui::named<Gtk::Button>("user_edit_dialog_delete_button", ui::tr("tevra.user_delete"));
      remove->set_image(*ui::tevraSvgPicture(ui::iconAsset("org-delete-outline"), 18));
      remove->set_always_show_image(true);
      remove->set_relief(Gtk::RELIEF_NONE);
      remove->get_style_context()->add_class("notification-delete-action");
      scope_.connect(remove->signal_clicked(), [this] { onDelete().detach(); });
      row->pack_start(*remove, Gtk::PACK_SHRINK);
      row->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    }
    auto* close = ui::named<Gtk::Button>("user_edit_dialog_close_button");
    close->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 20));
    close->set_relief(Gtk::RELIEF_NONE);
    close->get_accessible()->set_name(ui::tr("common.dialog.action.close"));
    close->set_tooltip_text(ui::tr("common.dialog.action.close"));
    scope_.connect(close->signal_clicked(), [this] { onClose().detach(); });
    row->pack_end(*close, Gtk::PACK_SHRINK);
    return row;
  }

  Gtk::Widget* body() {
    auto* scroll = ui::named<Gtk::ScrolledWindow>("user_edit_dialog_body");
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* sections = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
    sections->set_margin_top(24);
    sections->set_margin_bottom(24);
    sections->set_margin_start(24);
    sections->set_margin_end(24);
    // The context is a local that ends with this method, so the sections must copy what they keep
    // from it. Its two references lead to the store and the scope themselves, which the dialog
    // holds, and may be captured by reference.
    const UserEditSectionsContext context{*store_, scope_, user_, permissions_, [this] { onSendResetLink().detach(); }};
    sections->pack_start(*personalInformationSection(context), Gtk::PACK_SHRINK);
    sections->pack_start(*passwordSection(context), Gtk::PACK_SHRINK);
    sections->pack_start(*roleSection(context), Gtk::PACK_SHRINK);
    sections->pack_start(*userAccessScopeSection(context), Gtk::PACK_SHRINK);
    sections->pack_start(*mailReportsSection(context), Gtk::PACK_SHRINK);
    scroll->add(*sections);
    return scroll;
  }

  Gtk::Widget* footer() {
    auto* buttons = ui::named<Gtk::Box>("user_edit_dialog_footer", Gtk::ORIENTATION_HORIZONTAL, 12);
    buttons->get_style_context()->add_class("user-edit-dialog-bar");
    buttons->set_halign(Gtk::ALIGN_END);
    auto* cancel = ui::named<Gtk::Button>("user_edit_dialog_cancel_button", ui::tr("common.dialog.action.cancel"));
    cancel->get_style_context()->add_class("outlined-button");
    auto* save = ui::named<Gtk::Button>("user_edit_dialog_save_button", ui::tr("tevra.save_changes"));
    save->get_style_context()->add_class("suggested-action");
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*save, Gtk::PACK_SHRINK);
    scope_.connect(cancel->signal_clicked(), [this] { onClose().detach(); });
    scope_.connect(save->signal_clicked(), [this] { onSave().detach(); });
    scope_.react([this] { return store_->isFormDirty(); }, [save](bool dirty) { save->set_sensitive(dirty); });
    return buttons;
  }

  // ---- handlers ----

  base::async::Task<void> onClose() {
    // questionOpen_ stops a second Escape or click from stacking another question on the open one.
    if (store_->isSaving() || questionOpen_) co_return;
    if (!store_->isFormDirty()) {
      // Closing without a value is what makes showUserEditDialog answer none.
      handle_.close();
      co_return;
    }
    // The dialog can be destroyed while the question is open, so the token is taken before the
    // wait. If it is dead afterwards, even questionOpen_ must not be written.
    auto alive = scope_.token();
    questionOpen_ = true;
    // Named, not temporaries of the awaited call: g++ 12 destroys those twice.
    auto question = ui::showConfirm(host_, "tevra.unsaved_changes_title", "tevra.unsaved_changes_message",
                                    ui::ConfirmButtons{"tevra.stay", "tevra.leave"});
    const bool leave = co_await question;
    if (!alive) co_return;
    questionOpen_ = false;
    if (leave) handle_.close(false);
  }

  base::async::Task<void> onSave() {
    if (store_->isSaving()) co_return;
    auto alive = scope_.token();
    // The local copy keeps the store alive until saveUser has finished, even if the dialog and its
    // store_ go away meanwhile.
    auto store = store_;
    auto saving = store->saveUser(user_);
    const SaveUserResult result = co_await saving;
    if (!alive) co_return;  // closed while saving: nothing to show
    if (result.success) {
      handle_.close(true);
      co_return;
    }
    // why brings its own text and wins over error, which is mapped to a translation key. An error
    // without a key shows no popup here. In each case the dialog stays open for another try.
    if (result.why) {
      popups_->showErrorText(result.why->saveMessage());
    } else if (auto key = result.error ? saveUserErrorKey(*result.error) : std::nullopt) {
      popups_->showError(*key);
    }
  }

  base::async::Task<void> onDelete() {
    if (store_->isSaving()) co_return;
    ui::DialogOptions options;
    options.placement = ulvi::DialogPlacement::centred;
    options.fitContent = true;
    options.barrierLabel = "UserDelete";
    UserDeleteDialogOptions dialog;
    dialog.store = options_.deleteStore ? options_.deleteStore : locator_.get<UsersScreenStore>();
    dialog.user = user_;
    // The confirmation closes itself with true after onSuccess; this dialog goes with it.
    dialog.onSuccess = [self = handle_] { self.close(true); };
    // The builder owns a copy of dialog, and onSuccess owns a copy of the handle, so neither
    // depends on this widget. No token is needed either, as nothing here touches a member after
    // the wait.
    ui::DialogBuilder builder = [dialog](ui::DialogHandle handle) { return makeUserDeleteDialog(handle, dialog); };
    auto answer = ui::TevraDialogManager::showDialog(host_, std::move(builder), std::move(options));
    co_await answer;  // a refused deletion leaves both open
  }

  base::async::Task<void> onSendResetLink() {
    if (store_->isSaving() || !user_->computedId()) co_return;
    popups_->reset();
    ulvi::ResetPasswordRequestParams params;
    params.email = user_->email().value_or("");
    auto language = locator_.tryGet<ulvi::LanguageStore>();
    // Without a LanguageStore the language falls back to "en". Without a current app linkBaseUrl
    // keeps its default.
    params.language = language ? language->locale() : std::string("en");
    if (const auto* app = ulvi::KarvoApp::currentApp()) params.linkBaseUrl = app->WebUrl();
    auto alive = scope_.token();
    auto popups = popups_;
    try {
      // Both ways of making the request run inside the try, so a throw from the call itself and
      // one raised at the co_await end in the same handler.
      auto request = options_.resetPassword
                         ? options_.resetPassword(std::move(params))
                         : resetThroughLocator(locator_.tryGet<ulvi::ResetPasswordRequestUseCase>(), std::move(params));
      co_await request;
    } catch (const std::exception& e) {
      // The use case has shown its own error.
      ulvi::Logger::instance().debug(std::string("Error sending reset link: ") + e.what());
      co_return;
    }
    // Success is reported only while the dialog exists; closing it does not cancel the request
    // here.
    if (!alive) co_return;
    popups->showSuccess("tevra.password_reset_link_sent_success");
  }

  ui::DialogHandle handle_;
  ui::OverlayHost& host_;
  ulvi::di::ServiceLocator& locator_;
  UserPtr user_;
  // Must stay above store_ and popups_, whose initialisers read it.
  UserEditDialogOptions options_;
  std::shared_ptr<UserEditDialogStore> store_;
  std::shared_ptr<ulvi::PopupStore> popups_;
  UserAdminPermissions permissions_;
  // True from the moment the leave question opens until it is answered.
  bool questionOpen_ = false;
  Gtk::Box* column_ = nullptr;
  Gtk::EventBox* veil_ = nullptr;
  std::unique_ptr<Gtk::Widget> popup_;
  // Members are destroyed in reverse order, so the reactions go before the widgets and stores they
  // use, also when the constructor throws and the destructor body does not run.
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<std::optional<bool>> showUserEditDialog(ui::OverlayHost& host, ulvi::di::ServiceLocator& locator,
                                                          UserPtr user, UserEditDialogOptions options) {
  // The builder keeps plain pointers to the host and the locator, so both must stay valid while
  // the dialog is shown. user and options are copied into it.
  ui::OverlayHost* where = &host;
  ulvi::di::ServiceLocator* services = &locator;
  ui::DialogBuilder build = [where, services, user, options](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<UserEditDialog>(handle, *where, *services, user, options);
  };
  auto shown = ui::TevraDialogManager::showSlideDialog(host, std::move(build), "UserEdit");
  const std::any result = co_await shown;
  // The pointer form of any_cast gives null instead of throwing when the result is empty or not a
  // bool. So close(true) yields true, close(false) yields false, and close() yields none.
  if (const bool* closed = std::any_cast<bool>(&result)) co_return *closed;
  co_return std::nullopt;
}

}  // namespace tevra::admin::user
