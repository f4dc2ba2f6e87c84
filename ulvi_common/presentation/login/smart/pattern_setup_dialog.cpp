/*
 * Decides after a password login whether to offer a pattern, and builds the dialog that sets one
 * up. The service first rules out the cases with nothing to offer, then creates the store, opens
 * the view over it and waits for the string the dialog closes with, which is also the translation
 * key of the closing snack bar. In the view, clicks and the finished drawing only call the store,
 * and reactions turn the store's values back into shown or hidden sections. The store's callbacks
 * close the dialog through a shared handle, which gets its value only when the dialog is built.
 */
#include "ulvi_common/presentation/login/smart/pattern_setup_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>

#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/pattern_input.h"
#include "ulvi_common/presentation/login/smart/pattern_login_screen.h"
#include "ulvi_common/presentation/login/smart/store/pattern_config_store.h"
#include "ulvi_common/presentation/login/widgets/pin_field.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {
namespace {

// Line wrap lets a long translation break inside the 600 wide dialog instead of widening it.
Gtk::Label* text(const char* key, const std::string& translationKey) {
  auto* label = ui::named<Gtk::Label>(key, ui::tr(translationKey));
  label->set_line_wrap(true);
  return label;
}

class PatternSetupView final : public Gtk::Box {
 public:
  // Builds all sections once, shows the plain widgets, then connects clicks and reactions.
  // Switching steps later changes visibility only, so no widget is created or destroyed while the
  // dialog is open.
  explicit PatternSetupView(std::shared_ptr<PatternConfigStore> store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)) {
    set_name("patternSetupDialog");
    get_style_context()->add_class("pattern-dialog");
    set_size_request(600, -1);
    // The lambdas below capture this plain reference. It stays valid because store_ holds a share
    // of the store and is destroyed after input_ and scope_, which keep those lambdas.
    PatternConfigStore& s = *store_;

    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* back = ui::named<Gtk::Button>("patternSetupBackButton");
    back->set_image_from_icon_name("go-previous-symbolic");
    auto* close = ui::named<Gtk::Button>("patternSetupCloseButton");
    close->set_image_from_icon_name("window-close-symbolic");
    bar->pack_start(*back, Gtk::PACK_SHRINK);
    bar->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*bar, Gtk::PACK_SHRINK);
    auto* title = text("patternSetupTitle", "auth.pattern.setup.title");
    title->get_style_context()->add_class("screen-title");
    pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*ui::named<Gtk::Label>("patternSetupUserName", patternDisplayName(s.username())), Gtk::PACK_SHRINK);

    // Explanation.
    auto* explanation = ui::named<Gtk::Box>("patternSetupExplanation", Gtk::ORIENTATION_VERTICAL, 8);
    explanation->pack_start(*text("patternSetupSecurityTitle", "auth.pattern.setup.security_title"), Gtk::PACK_SHRINK);
    explanation->pack_start(*text("patternSetupExplanationText", "auth.pattern.setup.explanation"), Gtk::PACK_SHRINK);
    explanation->pack_start(*text("patternSetupFallback", "auth.pin.setup.password_fallback"), Gtk::PACK_SHRINK);
    if (s.hasReader())
      explanation->pack_start(*text("patternSetupBadgeHint", "auth.badge.or_insert_badge"), Gtk::PACK_SHRINK);
    // This flag makes the show_all() below pass over the whole section, children included. That is
    // why the reactions call ui::revealChildren after making such a section visible; without it
    // the box would appear empty.
    explanation->set_no_show_all(true);
    pack_start(*explanation, Gtk::PACK_EXPAND_WIDGET);

    // Drawing.
    auto* drawing = ui::named<Gtk::Box>("patternSetupDrawing", Gtk::ORIENTATION_VERTICAL, 8);
    auto* message = ui::named<Gtk::Label>("patternSetupStepMessage");
    drawing->pack_start(*message, Gtk::PACK_SHRINK);
    // The view owns the input through input_, since later reactions hide, restyle and redraw it.
    // The completed points are moved into the store's coroutine, which runs detached because a
    // plain callback cannot await it.
    input_ =
        makePatternInput({.onComplete = [&s](std::vector<int> p) { s.handlePatternComplete(std::move(p)).detach(); }});
    drawing->pack_start(*input_, Gtk::PACK_SHRINK);
    auto* saving = ui::named<Gtk::Spinner>("patternSetupSaving");
    // The spinner stands in for the hidden input while saving, and its fixed size keeps the
    // section from collapsing.
    saving->set_size_request(350, 350);
    saving->set_no_show_all(true);
    drawing->pack_start(*saving, Gtk::PACK_SHRINK);
    auto* mismatch = ui::named<Gtk::Box>("patternSetupMismatch", Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* mismatchText = text("patternSetupMismatchText", "common.pattern.mismatch_error");
    mismatchText->get_style_context()->add_class("error");
    mismatch->pack_start(*mismatchText, Gtk::PACK_EXPAND_WIDGET);
    auto* restart = ui::named<Gtk::Button>("patternSetupRestart", ui::tr("tevra.restart"));
    mismatch->pack_start(*restart, Gtk::PACK_SHRINK);
    mismatch->set_no_show_all(true);
    drawing->pack_start(*mismatch, Gtk::PACK_SHRINK);
    auto* remove = ui::named<Gtk::Button>("patternSetupDeleteButton", ui::tr("auth.pattern.delete_existing_pattern"));
    remove->set_relief(Gtk::RELIEF_NONE);
    remove->get_style_context()->add_class("destructive-action");
    drawing->pack_start(*remove, Gtk::PACK_SHRINK);
    // Deleting removes every stored secret of the user: it asks first.
    auto* warning = ui::named<Gtk::Box>("patternSetupDeleteWarning", Gtk::ORIENTATION_VERTICAL, 8);
    warning->pack_start(*text("patternSetupDeleteWarningText", "auth.pattern.delete_warning"), Gtk::PACK_SHRINK);
    auto* warningButtons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* keep = ui::named<Gtk::Button>("patternSetupDeleteCancel", ui::tr("common.cancel"));
    auto* confirm = ui::named<Gtk::Button>("patternSetupDeleteConfirm", ui::tr("common.dialog.delete"));
    confirm->get_style_context()->add_class("destructive-action");
    warningButtons->pack_start(*keep, Gtk::PACK_SHRINK);
    warningButtons->pack_end(*confirm, Gtk::PACK_SHRINK);
    warning->pack_start(*warningButtons, Gtk::PACK_SHRINK);
    warning->set_no_show_all(true);
    drawing->pack_start(*warning, Gtk::PACK_SHRINK);
    drawing->set_no_show_all(true);
    pack_start(*drawing, Gtk::PACK_EXPAND_WIDGET);

    // Badge.
    auto* badgeBusy = ui::named<Gtk::Box>("patternSetupBadgeProcessing", Gtk::ORIENTATION_VERTICAL, 8);
    auto* badgeSpinner = Gtk::make_managed<Gtk::Spinner>();
    // Started once and never stopped: only the visibility of the surrounding box is switched.
    badgeSpinner->start();
    badgeBusy->pack_start(*badgeSpinner, Gtk::PACK_SHRINK);
    badgeBusy->pack_start(*text("patternSetupBadgeRegistering", "auth.badge.setup.registering"), Gtk::PACK_SHRINK);
    badgeBusy->set_no_show_all(true);
    pack_start(*badgeBusy, Gtk::PACK_EXPAND_WIDGET);
    auto* badgeDone = ui::named<Gtk::Box>("patternSetupBadgeSuccess", Gtk::ORIENTATION_VERTICAL, 8);
    badgeDone->pack_start(*text("patternSetupBadgeSuccessText", "auth.badge.setup.success"), Gtk::PACK_SHRINK);
    auto* badgeId = ui::named<Gtk::Label>("patternSetupBadgeId");
    badgeDone->pack_start(*badgeId, Gtk::PACK_SHRINK);
    badgeDone->pack_start(*text("patternSetupAutoClose", "common.auto_close_message"), Gtk::PACK_SHRINK);
    badgeDone->set_no_show_all(true);
    pack_start(*badgeDone, Gtk::PACK_EXPAND_WIDGET);

    // Actions.
    auto* actions = ui::named<Gtk::Box>("patternSetupActions", Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* skip = ui::named<Gtk::Button>("patternSetupSkipButton", ui::tr("auth.pin.setup.skip"));
    // Its own words: the PIN set-up's "Set a PIN" here said the button started something else.
    auto* start = ui::named<Gtk::Button>("patternSetupStartButton", ui::tr("auth.pattern.setup.start"));
    start->get_style_context()->add_class("suggested-action");
    auto* ignore = ui::named<Gtk::Button>("patternSetupIgnore", ui::tr("common.dialog.action.ignore"));
    ignore->set_relief(Gtk::RELIEF_NONE);
    actions->pack_start(*skip, Gtk::PACK_SHRINK);
    actions->pack_start(*ignore, Gtk::PACK_SHRINK);
    actions->pack_end(*start, Gtk::PACK_SHRINK);
    actions->set_no_show_all(true);
    pack_start(*actions, Gtk::PACK_SHRINK);
    // Shows the header and the contents that carry no flag of their own. The flagged sections stay
    // hidden until a reaction shows them, so this call has to come before the reactions.
    show_all();

    // All four buttons lead to the same skip() call at every step. The back arrow is therefore a
    // way out of the dialog's flow and not a step back from drawing to the explanation.
    for (Gtk::Button* b : {back, close, skip, ignore}) scope_.connect(b->signal_clicked(), [&s] { s.skip(); });
    scope_.connect(start->signal_clicked(), [&s] { s.start(); });
    scope_.connect(restart->signal_clicked(), [&s] { s.resetPatternState(); });
    scope_.connect(remove->signal_clicked(), [&s] { s.requestDelete(); });
    scope_.connect(keep->signal_clicked(), [&s] { s.cancelDelete(); });
    scope_.connect(confirm->signal_clicked(), [&s] { s.confirmDelete().detach(); });

    // The three values are read in one reaction so that the sections change together, with the
    // badge taking precedence over the pattern step. Example: with busy and done both true, only
    // the success box shows; with both false and the step at explanation, the explanation and the
    // action row show.
    scope_.react([&s] { return std::make_tuple(s.step(), s.isBadgeProcessing(), s.isBadgeRegistered()); },
                 [explanation, drawing, badgeBusy, badgeDone, actions, skip, start,
                  ignore](const std::tuple<PatternConfigStep, bool, bool>& v) {
                   const auto [step, busy, done] = v;
                   const bool badge = busy || done;
                   badgeDone->set_visible(done);
                   badgeBusy->set_visible(busy && !done);
                   explanation->set_visible(!badge && step == PatternConfigStep::explanation);
                   drawing->set_visible(!badge && step != PatternConfigStep::explanation);
                   actions->set_visible(!badge);
                   for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(explanation), static_cast<Gtk::Widget*>(drawing),
                                          static_cast<Gtk::Widget*>(badgeBusy), static_cast<Gtk::Widget*>(badgeDone),
                                          static_cast<Gtk::Widget*>(actions)})
                     if (w->get_visible()) ui::revealChildren(*w);
                   // The explanation offers skip and start. Any later step leaves just the ignore
                   // button in the row.
                   skip->set_visible(step == PatternConfigStep::explanation);
                   start->set_visible(step == PatternConfigStep::explanation);
                   ignore->set_visible(step != PatternConfigStep::explanation);
                 });
    scope_.react([&s] { return s.message(); }, [message](const PinMessage& m) { message->set_text(messageText(m)); });
    scope_.react([&s] { return s.mismatch(); },
                 [this, message, mismatch](bool on) {
                   mismatch->set_visible(on);
                   if (on) ui::revealChildren(*mismatch);
                   // The message and the input carry the same error class, added on a mismatch and
                   // taken off when it clears. The input is then asked to redraw, so that what it
                   // paints follows the new style.
                   for (auto style : {message->get_style_context(), input_->get_style_context()}) {
                     if (on)
                       style->add_class("error");
                     else
                       style->remove_class("error");
                   }
                   input_->queue_draw();
                 });
    scope_.react([&s] { return s.isSaving(); },
                 [this, saving](bool busy) {
                   // Hiding the input while saving also keeps a second pattern from being drawn
                   // before the first is stored.
                   input_->set_visible(!busy);
                   saving->set_visible(busy);
                   if (busy)
                     saving->start();
                   else
                     saving->stop();
                 });
    scope_.react([&s] { return s.confirmingDelete(); },
                 [warning, remove](bool asking) {
                   warning->set_visible(asking);
                   if (asking) ui::revealChildren(*warning);
                   // The delete button is greyed out while its question is open, so the question
                   // cannot be asked twice.
                   remove->set_sensitive(!asking);
                 });
    scope_.react([&s] { return s.badgeSuffix(); },
                 [badgeId](const std::optional<std::string>& tail) {
                   // Only the tail of the badge number is shown. A tail of "4F2A" gives the
                   // translated caption followed by ": ...4F2A"; no tail clears the label.
                   badgeId->set_text(tail ? ui::tr("auth.badge.setup.badge_id") + ": ..." + *tail : std::string());
                 });
  }

 private:
  // Declared first and so destroyed last of the members, because the callbacks in input_ and
  // scope_ refer to the store.
  std::shared_ptr<PatternConfigStore> store_;
  std::unique_ptr<Gtk::Widget> input_;
  ui::Scope scope_;  // last: reactions and connections go first
};

// Maps a message to its snack bar look. A warning leaves the switch and ends as neutral, as would
// any value the switch does not name.
ui::SnackBarKind kindOf(const PinMessage& m) {
  switch (m.kind) {
    case PinMessageKind::success:
      return ui::SnackBarKind::success;
    case PinMessageKind::error:
      return ui::SnackBarKind::error;
    case PinMessageKind::warning:
      break;
  }
  return ui::SnackBarKind::neutral;
}

}  // namespace

std::unique_ptr<Gtk::Widget> makePatternSetupView(std::shared_ptr<PatternConfigStore> store) {
  return std::make_unique<PatternSetupView>(std::move(store));
}

PatternSetupService::PatternSetupService(PatternSetupServiceDeps deps) : deps_(std::move(deps)) {
  // Filled in only when the caller gave no function. Calling an empty std::function throws, so the
  // check in requestPatternSetupAfterLogin relies on this default.
  if (!deps_.isLinuxKiosk) deps_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
}

// Takes the password by value: each early return wipes this copy, and when the offer is made the
// copy is moved into the store's parameters. Exceptions end in the log, so the awaiting login
// carries on whether the offer was made, skipped or failed.
base::async::Task<void> PatternSetupService::requestPatternSetupAfterLogin(ui::OverlayHost& host, std::string username,
                                                                           std::string email, std::string password,
                                                                           std::string organizationLabel,
                                                                           std::shared_ptr<const User> checkedUser) {
  try {
    if (!deps_.isLinuxKiosk() || !deps_.history) {
      wipe(password);
      co_return;
    }
    // With no checkedUser the role is unknown and this test is passed over; the history then
    // decides alone.
    if (checkedUser && checkedUser->role() == 5) {
      logger().user("PatternSetupService: User is Karvo Admin (role 5), skipping pattern setup for security reasons");
      wipe(password);
      co_return;
    }
    const auto& history = deps_.history->loginHistory().peek();
    logger().user("PatternSetupService: Checking login history for " + username);
    logger().user("PatternSetupService: Current history size: " + std::to_string(history.size()));
    // Points into the history list itself, so it is used only before the co_await below, after
    // which the list may have changed. The first record with this username decides.
    const UserLoginRecord* record = nullptr;
    for (const auto& r : history)
      if (r.username == username) {
        record = &r;
        break;
      }
    // A record with only a password does not stop the offer. A user without any record gets it as
    // well.
    if (record && (record->hasPattern || record->hasBadge)) {
      logger().user("PatternSetupService: Existing user with pattern/badge, skipping setup");
      wipe(password);
      co_return;
    }
    logger().user(std::string("PatternSetupService: ") +
                  (record ? "Existing user without pattern/badge" : "New user detected") + ", showing setup dialog");
    // The callbacks need a handle before the dialog exists. They share this empty one, and the
    // builder assigns the real handle to it.
    auto handle = std::make_shared<ui::DialogHandle>();
    PatternConfigCallbacks callbacks;
    // The explicit std::string matters: the any_cast below matches the exact type, and a bare
    // literal would be stored as a const char* and not be found.
    callbacks.onSuccess = [handle] { handle->close(std::string("pattern_configured_success")); };
    callbacks.onDeleted = [handle] { handle->close(std::string("auth.pattern.deleted_success")); };
    callbacks.onCancel = [handle] { handle->close(std::string("skip_pattern")); };
    callbacks.onMessage = [&host](const PinMessage& m) { host.showSnackBar(messageText(m), kindOf(m)); };
    PatternConfigDeps deps;
    deps.history = deps_.history;
    deps.session = deps_.session;
    deps.reader = deps_.reader;
    deps.scheduler = &host.scheduler();
    auto store = std::make_shared<PatternConfigStore>(
        PatternConfigParams{std::move(username), std::move(email), std::move(password), std::move(organizationLabel)},
        callbacks, deps);
    ui::DialogOptions options;
    options.width = 600;
    // Named, not a temporary of the co_await expression (g++ 12 destroys such temporaries twice).
    ui::DialogBuilder build = [handle, store, &host](ui::DialogHandle h) -> std::unique_ptr<Gtk::Widget> {
      *handle = h;
      return makeDialogScroller(makePatternSetupView(store), host.get_allocated_height());
    };
    // Drops the local share. The builder and the view it makes then hold the store, so it need not
    // live until this coroutine ends.
    store.reset();
    logger().user("PatternSetupService: Showing pattern setup dialog");
    std::any result = co_await host.openDialog(std::move(build), std::move(options));
    // The pointer form of any_cast gives null instead of throwing. A dialog closed without one of
    // the keys above thus ends quietly, with no snack bar.
    const std::string* key = std::any_cast<std::string>(&result);
    if (!key) co_return;
    if (*key == "skip_pattern") {
      logger().user("PatternSetupService: onCancel called - pattern setup skipped");
      host.showSnackBar(ui::tr(*key), ui::SnackBarKind::neutral);
    } else {
      logger().user("PatternSetupService: Dialog closed after pattern configuration");
      host.showSnackBar(ui::tr(*key), ui::SnackBarKind::success);
    }
  } catch (...) {
    logger().userError("PatternSetupService: Error during pattern setup", LogError(std::current_exception()));
  }
}

}  // namespace ulvi
