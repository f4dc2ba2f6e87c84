/*
 * Builds the PIN set-up dialog and runs it as a coroutine that answers how it ended. The view
 * makes the widgets of all steps up front; reactions over the shared PinSetupStore then choose
 * what is visible or sensitive, and clicks go back to the store as calls. The store ends the
 * dialog through callbacks that close a shared DialogHandle with an outcome, which the waiting
 * coroutine unpacks. Two orders matter: widgets are built and shown before the reactions are
 * attached, and the handle is filled before the view exists.
 */
#include "ulvi_common/presentation/login/widgets/pin_setup_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>

#include "ulvi_common/presentation/login/store/pin_setup_store.h"
#include "ulvi_common/presentation/login/widgets/pin_field.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"

namespace ulvi {
namespace {

// Makes a wrapped, centred label. The first key names the widget and the second is looked up as a
// translation, so the two can differ freely; an empty class adds no style.
Gtk::Label* text(std::string_view key, std::string_view textKey, std::string_view cls = {}) {
  auto* label = ui::named<Gtk::Label>(key, ui::tr(textKey));
  label->set_line_wrap(true);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  if (!cls.empty()) label->get_style_context()->add_class(std::string(cls));
  return label;
}

// Makes a named, translated button that expands, so the buttons of the homogeneous row share its
// width evenly.
Gtk::Button* button(std::string_view key, std::string_view textKey, std::string_view cls = {}) {
  auto* b = ui::named<Gtk::Button>(key, ui::tr(textKey));
  b->set_hexpand(true);
  if (!cls.empty()) b->get_style_context()->add_class(std::string(cls));
  return b;
}

// Shown with its content by the view's show_all; only then kept out of later ones, so that a step's column
// shows what it holds when the step comes.
Gtk::Box* column(std::string_view key) { return ui::named<Gtk::Box>(key, Gtk::ORIENTATION_VERTICAL, 12); }

// The dialog's content. It keeps no step or PIN of its own: both live in the store, and the view
// reads them through reactions. The typed current password is the exception, as it sits in the
// entry until it is submitted or cleared.
class PinSetupView final : public Gtk::Box {
 public:
  // Works in four stages: build the columns and buttons, show them, shield the columns from later
  // show_all calls, then connect clicks and reactions. Reactions come last so that what they hide
  // is not shown again by the show_all above them.
  explicit PinSetupView(std::shared_ptr<PinSetupStore> store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)) {
    set_name("pinSetupDialog");
    get_style_context()->add_class("pin-dialog");
    set_size_request(450, -1);
    // The lambdas below capture this reference and so refer to the store object itself, not to a
    // local. That holds because store_ owns the store and scope_, which holds the lambdas, is
    // destroyed before it.
    PinSetupStore& s = *store_;

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    header->get_style_context()->add_class("pin-dialog-header");
    header->pack_start(*ui::named<Gtk::Label>("pinSetupUsername", s.username()), Gtk::PACK_SHRINK);
    header->pack_start(*text("pinSetupTitle", "auth.pin.setup.title"), Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    // Badge views.
    auto* success = column("pinSetupBadgeSuccess");
    success->pack_start(*text("pinSetupBadgeSuccessText", "auth.badge.setup.success", "success"), Gtk::PACK_SHRINK);
    auto* badgeId = ui::named<Gtk::Label>("pinSetupBadgeId");
    success->pack_start(*badgeId, Gtk::PACK_SHRINK);
    success->pack_start(*text("pinSetupAutoClose", "common.auto_close_message", "dim-label"), Gtk::PACK_SHRINK);
    auto* processing = column("pinSetupBadgeProcessing");
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    processing->pack_start(*spinner, Gtk::PACK_SHRINK);
    processing->pack_start(*text("pinSetupBadgeRegistering", "auth.badge.setup.registering"), Gtk::PACK_SHRINK);

    // Steps.
    auto* explanation = column("pinSetupExplanation");
    explanation->pack_start(*text("pinSetupSecurityTitle", "auth.pin.setup.security_title", "screen-title"),
                            Gtk::PACK_SHRINK);
    explanation->pack_start(*text("pinSetupExplanationText", "auth.pin.setup.explanation"), Gtk::PACK_SHRINK);
    explanation->pack_start(*text("pinSetupPasswordFallback", "auth.pin.setup.password_fallback", "info-box"),
                            Gtk::PACK_SHRINK);
    auto* badgeHint = text("pinSetupBadgeHint", "auth.pin.setup.or_insert_badge", "accent-box");
    // Excluded from show_all, since whether a badge is offered is the store's answer; the
    // offersBadge reaction below shows or hides it.
    badgeHint->set_no_show_all(true);
    explanation->pack_start(*badgeHint, Gtk::PACK_SHRINK);

    auto* password = column("pinSetupCurrentPassword");
    password->pack_start(*text("pinSetupPasswordTitle", "auth.pin.setup.current_password"), Gtk::PACK_SHRINK);
    KarvoTextFieldOptions passwordOptions;
    passwordOptions.obscureText = true;
    // Kept as a member because the back button, the submit handler, the focus reaction and the
    // destructor all reach for this entry.
    passwordField_ = karvoTextField("pinSetupPasswordField", std::move(passwordOptions));
    // The entry has no text of its own that names it, so assistive technology gets the column's
    // title as its name. The two PIN fields are named the same way.
    passwordField_->get_accessible()->set_name(ui::tr("auth.pin.setup.current_password"));
    password->pack_start(*passwordField_, Gtk::PACK_SHRINK);
    auto* passwordError = ui::named<Gtk::Label>("pinSetupPasswordError");
    passwordError->get_style_context()->add_class("error");
    passwordError->set_no_show_all(true);
    password->pack_start(*passwordError, Gtk::PACK_SHRINK);

    auto* first = column("pinSetupFirstPin");
    first->pack_start(*text("pinSetupEnterPin", "auth.pin.setup.enter_pin", "screen-title"), Gtk::PACK_SHRINK);
    first->pack_start(*text("pinSetupChooseEasy", "auth.pin.setup.choose_easy", "dim-label"), Gtk::PACK_SHRINK);
    // The getter and setter tie the field to the store's first PIN, so the dots, the match check
    // and the continue button all follow the same value.
    firstField_ = pinField(
        scope_, "pinSetupFirstPinField", [&s] { return s.firstPin(); },
        [&s](const std::string& t) { return s.setFirstPinText(t); });
    firstField_->get_accessible()->set_name(ui::tr("auth.pin.setup.enter_pin"));
    first->pack_start(*firstField_, Gtk::PACK_SHRINK);
    // The dots are given the number of digits, not the digits: a first PIN of three characters
    // yields 3.
    first->pack_start(*pinDots(scope_, "pinSetupFirstDots", [&s] { return s.firstPin().size(); }), Gtk::PACK_SHRINK);

    auto* confirm = column("pinSetupConfirmPin");
    confirm->pack_start(*text("pinSetupConfirmTitle", "auth.pin.setup.confirm_pin", "screen-title"), Gtk::PACK_SHRINK);
    confirm->pack_start(*text("pinSetupReenter", "auth.pin.setup.reenter_pin", "dim-label"), Gtk::PACK_SHRINK);
    // Same pairing as the first field, but over the confirmation, so the store can compare the two
    // entries while the user types.
    confirmField_ = pinField(
        scope_, "pinSetupConfirmPinField", [&s] { return s.confirmPin(); },
        [&s](const std::string& t) { return s.setConfirmPinText(t); });
    confirmField_->get_accessible()->set_name(ui::tr("auth.pin.setup.confirm_pin"));
    confirm->pack_start(*confirmField_, Gtk::PACK_SHRINK);
    // Unlike the first row of dots, this one also receives pinsMatch, so it can reflect whether
    // the two entries agree as well as how many digits were typed.
    confirm->pack_start(
        *pinDots(
            scope_, "pinSetupConfirmDots", [&s] { return s.confirmPin().size(); }, [&s] { return s.pinsMatch(); }),
        Gtk::PACK_SHRINK);
    auto* match = text("pinSetupPinsMatch", "auth.pin.setup.pins_match", "success-box");
    // The match and mismatch boxes each have their own reaction. While the store reports neither,
    // for instance, both stay hidden.
    match->set_no_show_all(true);
    confirm->pack_start(*match, Gtk::PACK_SHRINK);
    auto* mismatch = text("pinSetupPinsMismatch", "auth.pin.setup.pins_mismatch", "error-box");
    mismatch->get_style_context()->add_class("error");
    mismatch->set_no_show_all(true);
    confirm->pack_start(*mismatch, Gtk::PACK_SHRINK);

    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(success), static_cast<Gtk::Widget*>(processing),
                           static_cast<Gtk::Widget*>(explanation), static_cast<Gtk::Widget*>(password),
                           static_cast<Gtk::Widget*>(first), static_cast<Gtk::Widget*>(confirm)})
      pack_start(*w, Gtk::PACK_SHRINK);

    // Buttons.
    auto* deleteButton = button("pinSetupDeleteButton", "auth.pin.setup.delete_pin", "destructive-action");
    // Kept out of show_all because the deletion is offered under conditions of its own, checked in
    // a separate reaction below.
    deleteButton->set_no_show_all(true);
    pack_start(*deleteButton, Gtk::PACK_SHRINK);
    auto* row = ui::named<Gtk::Box>("pinSetupButtons", Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_homogeneous(true);
    // With this flag the view's show_all passes over the row and its buttons; the step reaction
    // makes them visible one by one.
    row->set_no_show_all(true);
    auto* skip = button("pinSetupSkipButton", "auth.pin.setup.skip");
    auto* start = button("pinSetupStartButton", "auth.pin.setup.start", "suggested-action");
    auto* back = button("pinSetupBackButton", "auth.pin.setup.back");
    auto* next = button("pinSetupContinueButton", "auth.pin.setup.continue", "suggested-action");
    auto* save = button("pinSetupConfirmButton", "auth.pin.setup.confirm", "suggested-action");
    auto* verify = button("pinSetupVerifyButton", "auth.pin.setup.verify_password", "suggested-action");
    // Packing order is display order. Since the step reaction shows a subset, the explanation step
    // reads skip, start, and the first PIN step reads back, continue.
    for (Gtk::Button* b : {skip, back, start, next, save, verify}) {
      b->set_no_show_all(true);
      row->pack_start(*b);
    }
    pack_start(*row, Gtk::PACK_SHRINK);
    show_all();
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(success), static_cast<Gtk::Widget*>(processing),
                           static_cast<Gtk::Widget*>(explanation), static_cast<Gtk::Widget*>(password),
                           static_cast<Gtk::Widget*>(first), static_cast<Gtk::Widget*>(confirm)})
      w->set_no_show_all(true);

    scope_.connect(skip->signal_clicked(), [&s] { s.skip(); });
    scope_.connect(start->signal_clicked(), [&s] { s.start(); });
    // The typed password is wiped before the store steps back, so returning to the password step
    // later starts with an empty field.
    scope_.connect(back->signal_clicked(), [this, &s] {
      passwordField_->set_text("");
      s.back();
    });
    scope_.connect(next->signal_clicked(), [&s] { s.goToNextStep(); });
    // A click handler cannot wait for a coroutine, so the task is detached and its result comes
    // back through the store's state and callbacks.
    scope_.connect(save->signal_clicked(), [&s] { s.validateAndSavePin().detach(); });
    scope_.connect(deleteButton->signal_clicked(), [&s] { s.removePin().detach(); });
    // Shared by the verify button and the Enter key. The text is copied out first, then the entry
    // is cleared, and the copy is moved into the store's task, so the field is already empty while
    // the check runs.
    auto submitPassword = [this, &s] {
      std::string typed = passwordField_->get_text();
      passwordField_->set_text("");
      s.submitCurrentPassword(std::move(typed)).detach();
    };
    scope_.connect(verify->signal_clicked(), submitPassword);
    scope_.connect(passwordField_->signal_activate(), submitPassword);

    // The three values are read together, so one run settles the whole layout and no state is seen
    // with half the widgets switched.
    scope_.react([&s] { return std::make_tuple(s.step(), s.isBadgeProcessing(), s.isBadgeSuccess()); },
                 [=](const std::tuple<PinSetupStep, bool, bool>& state) {
                   const auto [step, badgeBusy, badgeDone] = state;
                   // A badge being read or registered takes over the dialog: the step columns and
                   // the button row vanish until both flags are false. With step firstPin and both
                   // flags false, the first PIN column, the row, back and continue are visible.
                   const bool steps = !badgeBusy && !badgeDone;
                   success->set_visible(badgeDone);
                   // Success wins when both flags are true, so the spinner and the success text
                   // are not shown together.
                   processing->set_visible(badgeBusy && !badgeDone);
                   explanation->set_visible(steps && step == PinSetupStep::explanation);
                   password->set_visible(steps && step == PinSetupStep::currentPassword);
                   first->set_visible(steps && step == PinSetupStep::firstPin);
                   confirm->set_visible(steps && step == PinSetupStep::confirmPin);
                   row->set_visible(steps);
                   // The buttons look at the step alone. They need no badge check because hiding
                   // the row hides them with it.
                   skip->set_visible(step == PinSetupStep::explanation);
                   start->set_visible(step == PinSetupStep::explanation);
                   back->set_visible(step != PinSetupStep::explanation);
                   next->set_visible(step == PinSetupStep::firstPin);
                   save->set_visible(step == PinSetupStep::confirmPin);
                   verify->set_visible(step == PinSetupStep::currentPassword);
                 });
    // The delete button sits outside the row, so it has to test the badge flags itself. It appears
    // on the explanation step when the store offers deletion and no badge is in progress or done.
    scope_.react(
        [&s] {
          return s.showDeleteOption() && s.step() == PinSetupStep::explanation && !s.isBadgeProcessing() &&
                 !s.isBadgeSuccess();
        },
        [deleteButton](bool on) { deleteButton->set_visible(on); });
    // Sensitivity is bound apart from visibility: a shown button turns grey while the store is
    // busy or the entry is incomplete, and it keeps its place in the layout.
    ui::bind(scope_, deleteButton->property_sensitive(), [&s] { return !s.isBusy(); });
    ui::bind(scope_, next->property_sensitive(), [&s] { return s.canContinue(); });
    ui::bind(scope_, save->property_sensitive(), [&s] { return s.canConfirm(); });
    ui::bind(scope_, verify->property_sensitive(), [&s] { return !s.isBusy(); });
    scope_.react([&s] { return s.offersBadge(); }, [badgeHint](bool on) { badgeHint->set_visible(on); });
    scope_.react([&s] { return s.pinsMatch(); }, [match](bool on) { match->set_visible(on); });
    scope_.react([&s] { return s.pinsMismatch(); }, [mismatch](bool on) { mismatch->set_visible(on); });
    // No message means hidden and emptied, so an old error is not left in the label for the next
    // time it is shown.
    scope_.react([&s] { return s.passwordError(); },
                 [passwordError](const std::optional<PinMessage>& m) {
                   passwordError->set_visible(m.has_value());
                   passwordError->set_text(m ? messageText(*m) : std::string());
                 });
    // With a suffix of 4F2A the label reads the translated badge text followed by ": ...4F2A";
    // without a suffix it is empty.
    scope_.react([&s] { return s.badgeSuffix(); },
                 [badgeId](const std::optional<std::string>& suffix) {
                   badgeId->set_text(suffix ? ui::tr("auth.badge.setup.badge_id") + ": ..." + *suffix : std::string());
                 });
    scope_.react([&s] { return s.focusRequest(); },
                 [this](const std::pair<PinSetupField, int>& request) {
                   // A number of 0 moves no focus, which leaves the initial focus alone. Having
                   // the number in the pair lets two requests for the same field differ as values.
                   if (request.second == 0) return;
                   // The two PIN fields are matched by name and any other field falls to the
                   // password entry, so a new PinSetupField value would focus that one unless it
                   // is added here.
                   Gtk::Entry* target = request.first == PinSetupField::firstPin     ? firstField_
                                        : request.first == PinSetupField::confirmPin ? confirmField_
                                                                                     : passwordField_;
                   target->grab_focus();
                 });
  }

  // The destructor body runs before the members and the base box are torn down, so the entry still
  // exists at this point.
  ~PinSetupView() override {
    // The typed password never stays in the entry's buffer.
    if (passwordField_) passwordField_->set_text("");
  }

 private:
  // Shared rather than owned alone, because a store task that is still running may hold the store
  // after the view is gone.
  std::shared_ptr<PinSetupStore> store_;
  // These three are borrowed pointers: the widgets belong to the columns they are packed in. They
  // start as null and are set while the constructor builds the steps.
  Gtk::Entry* firstField_ = nullptr;
  Gtk::Entry* confirmField_ = nullptr;
  Gtk::Entry* passwordField_ = nullptr;
  ui::Scope scope_;  // last: reactions and connections go first
};

// Maps a store message to a snack bar style. A warning is shown as neutral, and error shares the
// final return with any value outside the enum.
ui::SnackBarKind snackKind(PinMessageKind kind) {
  switch (kind) {
    case PinMessageKind::success:
      return ui::SnackBarKind::success;
    case PinMessageKind::warning:
      return ui::SnackBarKind::neutral;
    case PinMessageKind::error:
      break;
  }
  return ui::SnackBarKind::error;
}

}  // namespace

std::unique_ptr<Gtk::Widget> makePinSetupView(std::shared_ptr<PinSetupStore> store) {
  return std::make_unique<PinSetupView>(std::move(store));
}

// Wires store, view and host together, then waits for the dialog to close. Parameters and deps are
// moved into the store, so the caller's objects are used up.
base::async::Task<PinSetupOutcome> showPinSetupDialog(ui::OverlayHost& host, PinSetupParams params, PinSetupDeps deps,
                                                      bool withBadgeCallback) {
  // The store reaches its dialog through this slot, filled once the dialog opens.
  auto handle = std::make_shared<ui::DialogHandle>();
  // The callbacks must be complete before the store is made, as they are moved into it. Each
  // ending closes the same handle with its own outcome, which becomes the result of openDialog.
  PinSetupCallbacks callbacks;
  callbacks.onComplete = [handle] { handle->close(PinSetupOutcome::completed); };
  callbacks.onSkip = [handle] { handle->close(PinSetupOutcome::skipped); };
  // The callback stays unset when the caller makes no distinction for badges.
  if (withBadgeCallback) callbacks.onBadgeRegistered = [handle] { handle->close(PinSetupOutcome::badgeRegistered); };
  ui::OverlayHost* hostPtr = &host;
  // Guards the borrowed host pointer. The message callback lives in the store, which can last
  // longer than this coroutine; once the dialog has ended the flag turns false and late messages
  // are dropped instead of reaching the host.
  auto alive = std::make_shared<bool>(true);
  callbacks.onMessage = [hostPtr, alive](const PinMessage& m) {
    if (*alive) hostPtr->showSnackBar(messageText(m), snackKind(m.kind));
  };
  auto store = std::make_shared<PinSetupStore>(std::move(params), std::move(callbacks), std::move(deps));
  ui::DialogOptions options;
  options.width = 450;
  // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
  ui::DialogBuilder build = [handle, store](ui::DialogHandle h) {
    *handle = h;
    // The handle is filled before the view is made, so a store call coming from the view's very
    // first reaction already has a dialog to close.
    return makePinSetupView(store);
  };
  // Drops this coroutine's own reference before the wait. From here the builder and the view keep
  // the store, so it is not held for the whole wait by this frame.
  store.reset();
  std::any result = co_await host.openDialog(std::move(build), std::move(options));
  *alive = false;
  // The pointer form of any_cast yields null for an empty or differently typed result instead of
  // throwing, and that case is answered as closed.
  if (const auto* outcome = std::any_cast<PinSetupOutcome>(&result)) co_return *outcome;
  co_return PinSetupOutcome::closed;
}

}  // namespace ulvi
