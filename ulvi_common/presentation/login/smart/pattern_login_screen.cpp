/*
 * Builds the pattern login dialog and awaits its outcome. The view creates a pattern, a password
 * and a set-up form once; user input goes to the PatternLoginFlow, and reactions on the state of
 * the flow and the SmartPatternLoginStore decide which form is visible, which texts it shows and
 * whether it is busy. The result travels through a shared dialog handle: the flow's success or
 * cancel callback closes the dialog with true or false, and the waiting coroutine returns that
 * value. The view shares ownership of the flow but only refers to the store, which has to outlive
 * it.
 */
#include "ulvi_common/presentation/login/smart/pattern_login_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <any>

#include "ulvi_common/presentation/login/smart/pattern_input.h"
#include "ulvi_common/presentation/login/smart/store/pattern_login_flow.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/store/pin_message.h"
#include "ulvi_common/presentation/login/widgets/pin_field.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace ulvi {
namespace {

// Goes through Glib::ustring because that counts characters and not bytes: a first letter of two
// UTF-8 bytes is taken whole, where std::string would cut it in half. An empty name gives an empty
// avatar.
std::string upperFirst(const std::string& name) {
  if (name.empty()) return {};
  return Glib::ustring(name).substr(0, 1).uppercase();
}

// The label is left out by show_all() and stays hidden until a reaction makes it visible together
// with its text.
Gtk::Label* errorBox(const char* key) {
  auto* label = ui::named<Gtk::Label>(key);
  label->get_style_context()->add_class("error");
  label->get_style_context()->add_class("error-box");
  label->set_line_wrap(true);
  label->set_no_show_all(true);
  return label;
}

// A dialog's content, at most 850 high and never taller than the window less its margins; it scrolls inside.
class DialogScroller final : public Gtk::ScrolledWindow {
 public:
  DialogScroller(std::unique_ptr<Gtk::Widget> content, int windowHeight) : content_(std::move(content)) {
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // Lets the scroller ask for the height of its content, up to the maximum set below; otherwise
    // it would request only a small minimum height and scroll far too early.
    set_propagate_natural_height(true);
    const int margins = 48;
    // A window of 800 gives 752, one of 1000 gives 850. At 48 or less the subtraction would leave
    // nothing, so the plain limit of 850 is used.
    set_max_content_height(windowHeight > margins ? std::min(850, windowHeight - margins) : 850);
    add(*content_);
    show();
  }

 private:
  // Owns the content, since adding a widget to a container does not pass on a unique_ptr's
  // ownership. As a member it is destroyed before the ScrolledWindow base, and so removes itself
  // from a container that still exists.
  std::unique_ptr<Gtk::Widget> content_;
};

// The three forms are children of one box, and the first reaction keeps exactly one of them
// visible. Widgets never change the flow's state directly; they call its methods and wait for the
// reactions to bring the result back.
class PatternLoginView final : public Gtk::Box {
 public:
  PatternLoginView(std::shared_ptr<PatternLoginFlow> flow, SmartPatternLoginStore& store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 24), flow_(std::move(flow)), store_(store) {
    set_name("patternLoginScreen");
    get_style_context()->add_class("pattern-dialog");
    set_size_request(600, -1);
    // The callbacks below capture this reference and not the shared pointer. It stays valid for
    // them because flow_ holds a share for as long as the view and its connections exist.
    PatternLoginFlow& f = *flow_;
    SmartPatternLoginStore& s = store_;

    // The user header.
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    header->get_style_context()->add_class("pattern-user-header");
    const std::string display = patternDisplayName(f.username());
    auto* avatar = ui::named<Gtk::Label>("patternLoginAvatar", upperFirst(display));
    avatar->get_style_context()->add_class("user-avatar");
    header->pack_start(*avatar, Gtk::PACK_SHRINK);
    auto* name = ui::named<Gtk::Label>("patternLoginUserName", display);
    name->get_style_context()->add_class("bold");
    header->pack_start(*name, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    // Pattern view.
    auto* patternView = ui::named<Gtk::Box>("patternLoginPatternView", Gtk::ORIENTATION_VERTICAL, 12);
    auto* status = ui::named<Gtk::Label>("patternLoginStatus");
    patternView->pack_start(*status, Gtk::PACK_SHRINK);
    // The handler returns a task, which a plain callback cannot await, so it is detached. Its
    // outcome arrives through the observed state and not through this call.
    input_ =
        makePatternInput({.onComplete = [&f](std::vector<int> p) { f.handlePatternComplete(std::move(p)).detach(); }});
    auto* spinner = ui::named<Gtk::Spinner>("patternLoginSpinner");
    // As large as the pattern input it takes the place of, so the dialog does not jump when the
    // two are swapped.
    spinner->set_size_request(350, 350);
    spinner->set_no_show_all(true);
    patternView->pack_start(*input_, Gtk::PACK_SHRINK);
    patternView->pack_start(*spinner, Gtk::PACK_SHRINK);
    auto* patternError = errorBox("patternLoginError");
    patternView->pack_start(*patternError, Gtk::PACK_SHRINK);
    // Decided once, while the view is built; a later change of hasReader() neither adds nor
    // removes the hint.
    if (f.hasReader())
      patternView->pack_start(*ui::named<Gtk::Label>("patternLoginBadgeHint", ui::tr("auth.badge.or_insert_badge")),
                              Gtk::PACK_SHRINK);
    auto* forgot = ui::named<Gtk::Button>("patternLoginForgotButton", ui::tr("auth.pattern.forgot_pattern"));
    forgot->set_relief(Gtk::RELIEF_NONE);
    forgot->get_style_context()->add_class("link");
    patternView->pack_start(*forgot, Gtk::PACK_SHRINK);
    pack_start(*patternView, Gtk::PACK_EXPAND_WIDGET);

    // Password view.
    auto* passwordView = ui::named<Gtk::Box>("patternLoginPasswordView", Gtk::ORIENTATION_VERTICAL, 12);
    passwordView->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("auth.pattern.enter_password_to_reset")),
                             Gtk::PACK_SHRINK);
    auto* user = ui::named<Gtk::Entry>("patternLoginUserField");
    user->set_text(f.username());
    // Shown for information only: the login uses the flow's own user name, and submitPassword()
    // hands over nothing but the password.
    user->set_sensitive(false);
    user->set_placeholder_text(ui::tr("auth.login.field.user_email"));
    passwordView->pack_start(*user, Gtk::PACK_SHRINK);
    password_ = ui::named<Gtk::Entry>("patternLoginPasswordField");
    password_->set_visibility(false);
    password_->set_placeholder_text(ui::tr("auth.login.field.user_password"));
    password_->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    passwordView->pack_start(*password_, Gtk::PACK_SHRINK);
    auto* fieldError = errorBox("patternLoginPasswordError");
    passwordView->pack_start(*fieldError, Gtk::PACK_SHRINK);
    auto* passwordError = errorBox("patternLoginPasswordErrorBox");
    passwordView->pack_start(*passwordError, Gtk::PACK_SHRINK);
    auto* signIn = ui::named<Gtk::Button>("patternLoginSignInButton", ui::tr("auth.login.button.sign_in"));
    signIn->get_style_context()->add_class("suggested-action");
    passwordView->pack_start(*signIn, Gtk::PACK_SHRINK);
    auto* back = ui::named<Gtk::Button>("patternLoginBackButton", ui::tr("auth.pattern.back_to_pattern"));
    back->set_relief(Gtk::RELIEF_NONE);
    back->get_style_context()->add_class("link");
    passwordView->pack_start(*back, Gtk::PACK_SHRINK);
    // Keeps show_all() from showing this form at the start. GTK then skips its children as well,
    // which is why the visibility reaction has to reveal them later.
    passwordView->set_no_show_all(true);
    pack_start(*passwordView, Gtk::PACK_EXPAND_WIDGET);

    // Set-up view.
    auto* setupView = ui::named<Gtk::Box>("patternLoginSetupView", Gtk::ORIENTATION_VERTICAL, 12);
    auto* setupMessage = ui::named<Gtk::Label>("patternSetupMessage");
    setupView->pack_start(*setupMessage, Gtk::PACK_SHRINK);
    setupInput_ = makePatternInput(
        {.onComplete = [&f](std::vector<int> p) { f.handlePatternSetupComplete(std::move(p)).detach(); }});
    // Replaces the name "pattern_input" that each pattern input gives itself, so the two inputs of
    // this view can be told apart.
    setupInput_->set_name("patternSetupInput");
    auto* setupSpinner = ui::named<Gtk::Spinner>("patternSetupSpinner");
    setupSpinner->set_size_request(350, 350);
    setupSpinner->set_no_show_all(true);
    setupView->pack_start(*setupInput_, Gtk::PACK_SHRINK);
    setupView->pack_start(*setupSpinner, Gtk::PACK_SHRINK);
    auto* setupError = errorBox("patternSetupError");
    setupView->pack_start(*setupError, Gtk::PACK_SHRINK);
    auto* restart = ui::named<Gtk::Button>("patternSetupRestartButton", ui::tr("auth.pattern.restart"));
    restart->get_style_context()->add_class("warning-action");
    // Appears only after a mismatch, through the reaction on patternMismatch().
    restart->set_no_show_all(true);
    setupView->pack_start(*restart, Gtk::PACK_SHRINK);
    auto* ignore = ui::named<Gtk::Button>("patternSetupIgnoreButton", ui::tr("common.dialog.action.ignore"));
    ignore->set_relief(Gtk::RELIEF_NONE);
    setupView->pack_start(*ignore, Gtk::PACK_SHRINK);
    setupView->set_no_show_all(true);
    pack_start(*setupView, Gtk::PACK_EXPAND_WIDGET);

    auto* cancel = ui::named<Gtk::Button>("patternLoginCancelButton", ui::tr("common.dialog.action.cancel"));
    cancel->set_relief(Gtk::RELIEF_NONE);
    cancel->set_halign(Gtk::ALIGN_CENTER);
    cancel->set_no_show_all(true);
    pack_start(*cancel, Gtk::PACK_SHRINK);
    // Has to run before the reactions are set up. The pattern form and both inputs are not exempt
    // from show_all(), so a later call would show them again after a reaction had hidden them.
    show_all();

    scope_.connect(forgot->signal_clicked(), [&f] { f.switchToPasswordForm(); });
    scope_.connect(back->signal_clicked(), [&f] { f.switchToPatternForm(); });
    scope_.connect(signIn->signal_clicked(), [this] { submitPassword(); });
    scope_.connect(password_->signal_activate(), [this] { submitPassword(); });
    // The on-screen keyboard's Enter, while the password form is shown.
    keyboardSubmit_ = VirtualKeyboardService::instance().setOnSubmit([this] {
      // The same condition under which the password form is visible. The keyboard's Enter is not
      // tied to a field, so without the test it would also send a password login from the pattern
      // or set-up form.
      if (flow_->showPasswordForm() && !flow_->isPatternSetupMode()) submitPassword();
    });
    scope_.connect(restart->signal_clicked(), [&f] { f.resetPatternSetup(); });
    scope_.connect(ignore->signal_clicked(), [&f] { f.skipPatternSetup().detach(); });
    scope_.connect(cancel->signal_clicked(), [&f] { f.cancel(); });

    // Set-up takes precedence over the password form: (true, true) shows set-up, (false, true) the
    // password form and (false, false) the pattern form. Both values are read in one reaction, so
    // the three forms are always switched together.
    scope_.react([&f] { return std::make_pair(f.isPatternSetupMode(), f.showPasswordForm()); },
                 [patternView, passwordView, setupView, cancel](std::pair<bool, bool> v) {
                   setupView->set_visible(v.first);
                   passwordView->set_visible(!v.first && v.second);
                   patternView->set_visible(!v.first && !v.second);
                   // Set-up offers the ignore button as its way out, so cancel is hidden there.
                   cancel->set_visible(!v.first);
                   // The form's children were passed over by show_all() and would stay hidden if
                   // only the box itself became visible.
                   if (!v.first && v.second) ui::revealChildren(*passwordView);
                   if (v.first) ui::revealChildren(*setupView);
                 });
    scope_.react([&f] { return f.statusMessage(); },
                 [status](const PinMessage& m) { status->set_text(messageText(m)); });
    // Follows the store's error and not the flow's message, so the status line keeps its error
    // style even when the box under it is suppressed.
    ui::bindClass(scope_, *status, "error", [&s] { return s.errorMessage().has_value(); });
    // Makes a handler for one error box. The handler keeps a bare pointer to the label, which is
    // valid because scope_ drops the reactions before the box and its children are destroyed.
    auto showError = [](Gtk::Label* box) {
      return [box](const std::optional<std::string>& e) {
        box->set_visible(e.has_value());
        box->set_text(e.value_or(""));
      };
    };
    // A refused pattern is said once, by the status line ("Wrong pattern, 5 attempts left"): the store's
    // reason for it (the password could not be decrypted) is not repeated under it.
    scope_.react(
        [&s, &f]() -> std::optional<std::string> {
          // Only these two messages suppress the store's error. Once the status line moves on to
          // another key, an error that is still set appears in the box.
          const auto& key = f.statusMessage().key;
          if (key == "auth.pattern.incorrect_attempts_remaining" || key == "auth.pattern.too_many_attempts")
            return std::nullopt;
          return s.errorMessage();
        },
        showError(patternError));
    // Unlike the pattern form, the password form shows the store's error unfiltered, as the status
    // line belongs to the pattern form and is not visible here.
    scope_.react([&s] { return s.errorMessage(); }, showError(passwordError));
    // A failed save shows its error in the set-up view.
    scope_.react([&s] { return s.errorMessage(); }, showError(setupError));
    // The flow gives a translation key for the field error, so it goes through ui::tr; the store's
    // errors above are shown as they come.
    scope_.react([&f] { return f.passwordError(); },
                 [fieldError](const std::optional<std::string>& key) {
                   fieldError->set_visible(key.has_value());
                   fieldError->set_text(key ? ui::tr(*key) : std::string());
                 });
    // Swaps input and spinner in the pattern and the set-up form at once. Only one of the forms is
    // visible, so the reaction need not know which, and a change of form while busy still finds
    // the spinner in place.
    scope_.react([&f] { return f.isLoading(); },
                 [this, spinner, setupSpinner, forgot, signIn, back, ignore, cancel](bool busy) {
                   input_->set_visible(!busy);
                   spinner->set_visible(busy);
                   setupInput_->set_visible(!busy);
                   setupSpinner->set_visible(busy);
                   if (busy) {
                     spinner->start();
                     setupSpinner->start();
                   } else {
                     spinner->stop();
                     setupSpinner->stop();
                   }
                   // The casts give all entries one type; a braced list of different pointer types
                   // could not be deduced for the loop.
                   for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(forgot), static_cast<Gtk::Widget*>(signIn),
                                          static_cast<Gtk::Widget*>(back), static_cast<Gtk::Widget*>(ignore),
                                          static_cast<Gtk::Widget*>(cancel)})
                     w->set_sensitive(!busy);
                 });
    // On a mismatch the class "error" goes on the message and on the set-up input, whose drawing
    // code reads it to choose the colour of the selection. Without a mismatch both lose it and the
    // restart button disappears.
    scope_.react([&f] { return std::make_pair(f.setupMessageKey(), f.patternMismatch()); },
                 [this, setupMessage, restart](const std::pair<std::string, bool>& v) {
                   setupMessage->set_text(ui::tr(v.first));
                   auto style = setupMessage->get_style_context();
                   auto inputStyle = setupInput_->get_style_context();
                   if (v.second) {
                     style->add_class("error");
                     inputStyle->add_class("error");
                   } else {
                     style->remove_class("error");
                     inputStyle->remove_class("error");
                   }
                   restart->set_visible(v.second);
                   // The input picks its colour only while drawing, so the changed class is
                   // followed by a request to redraw.
                   setupInput_->queue_draw();
                 });
    // A counter and not a flag: going from 1 to 2 is a change too, so a repeated request moves the
    // focus again. 0 means that none was made yet.
    scope_.react([&f] { return f.focusRequests(); },
                 [this](int n) {
                   if (n > 0) password_->grab_focus();
                 });
  }

 private:
  // The sign-in button, Enter in the field and the on-screen keyboard's Enter all end here. The
  // text is handed to the flow unchecked, even when it is empty.
  void submitPassword() {
    std::string typed = password_->get_text();
    flow_->handlePasswordLogin(std::move(typed)).detach();
  }

  std::shared_ptr<PatternLoginFlow> flow_;
  SmartPatternLoginStore& store_;
  // Both inputs are owned here and are only referred to by the boxes they are packed in. They go
  // before the Gtk::Box base, while those boxes still exist.
  std::unique_ptr<Gtk::Widget> input_;
  std::unique_ptr<Gtk::Widget> setupInput_;
  Gtk::Entry* password_ = nullptr;
  VirtualKeyboardSubmitToken keyboardSubmit_;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

// Takes over the content. The window height is used once, so the limit does not follow a later
// resize of the window.
std::unique_ptr<Gtk::Widget> makeDialogScroller(std::unique_ptr<Gtk::Widget> content, int windowHeight) {
  return std::make_unique<DialogScroller>(std::move(content), windowHeight);
}

// The part before the first '@': "user1@site" gives "user1", and a name without '@' is returned
// whole. "@site" gives an empty name, and with it an empty avatar.
std::string patternDisplayName(const std::string& username) {
  const auto at = username.find('@');
  return at == std::string::npos ? username : username.substr(0, at);
}

std::unique_ptr<Gtk::Widget> makePatternLoginView(std::shared_ptr<PatternLoginFlow> flow,
                                                  SmartPatternLoginStore& store) {
  return std::make_unique<PatternLoginView>(std::move(flow), store);
}

// Completes when the dialog closes, with true only after a successful login. `host` is held by
// reference across the wait and has to outlive it, and deps.store must be set, as it is
// dereferenced without a test.
base::async::Task<bool> showPatternLoginScreen(ui::OverlayHost& host, std::string username,
                                               std::string organizationLabel, PatternLoginDeps deps) {
  // The defaults are filled in before `deps` is moved into the flow; later changes would no longer
  // reach it.
  if (!deps.scheduler) deps.scheduler = &host.scheduler();
  if (!deps.translate) deps.translate = [](const std::string& key) { return ui::tr(key); };
  // Breaks a circle: the flow needs callbacks that close the dialog, but the dialog can only be
  // built around the flow. The callbacks share this still empty handle, and the builder fills it
  // in when the dialog opens.
  auto handle = std::make_shared<ui::DialogHandle>();
  PatternLoginCallbacks callbacks;
  callbacks.onLoginSuccess = [handle] { handle->close(true); };
  callbacks.onCancel = [handle] { handle->close(false); };
  callbacks.onMessage = [&host](const PinMessage& m) {
    host.showSnackBar(messageText(m), m.kind == PinMessageKind::success ? ui::SnackBarKind::success
                                      : m.kind == PinMessageKind::error ? ui::SnackBarKind::error
                                                                        : ui::SnackBarKind::neutral);
  };
  // Taken before `deps` is moved from in the next statement.
  SmartPatternLoginStore& store = *deps.store;
  auto flow = std::make_shared<PatternLoginFlow>(std::move(username), std::move(organizationLabel), std::move(deps),
                                                 std::move(callbacks));
  ui::DialogOptions options;
  options.width = 600;
  // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
  ui::DialogBuilder build = [handle, flow, &store, &host](ui::DialogHandle h) -> std::unique_ptr<Gtk::Widget> {
    *handle = h;
    // The height is read when the builder runs, so the scroller is limited by the window as it is
    // at that moment.
    return makeDialogScroller(makePatternLoginView(flow, store), host.get_allocated_height());
  };
  // Drops this coroutine's own share after the builder has copied it, so the suspended coroutine
  // does not keep the flow alive; the builder and the view do.
  flow.reset();
  std::any result = co_await host.openDialog(std::move(build), std::move(options));
  // The pointer form of any_cast gives null instead of throwing when the result is empty or holds
  // another type. A dialog closed without a bool therefore counts as not logged in.
  const bool* ok = std::any_cast<bool>(&result);
  co_return ok&&* ok;
}

}  // namespace ulvi
