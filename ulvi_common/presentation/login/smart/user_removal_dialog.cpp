/*
 * Walks the user through removing a remembered login: first a question, then a proof unless an
 * administrator is signed in, and last the removal itself. removeUserWithConfirmation runs these
 * steps in order and stops with false at the first one that is not answered with true. Each dialog
 * reports back by closing its handle with a bool. RemovalProofView runs the pattern and badge
 * checks as detached coroutines, guarded by a busy flag and a scope token.
 */
#include "ulvi_common/presentation/login/smart/user_removal_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <any>
#include <memory>

#include "base/async/broadcast.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/domain/store/login/user_login_record.h"
#include "ulvi_common/presentation/login/smart/pattern_input.h"
#include "ulvi_common/presentation/login/smart/pattern_login_screen.h"
#include "ulvi_common/presentation/login/smart/store/pattern_login_flow.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"
#include "ulvi_common/presentation/login/smart/store/user_removal.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"
#include "ulvi_common/presentation/login/store/pin_message.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {
namespace {

// The pointer form of any_cast gives null for an empty result or another type instead of throwing,
// so a dialog that closed without a bool counts as a no.
bool answeredTrue(const std::any& result) {
  const bool* yes = std::any_cast<bool>(&result);
  return yes && *yes;
}

// Builds the question only; nothing is removed here. The buttons close the dialog with false or
// true, and the caller acts on that.
std::unique_ptr<Gtk::Widget> questionContent(ui::DialogHandle handle, const std::string& displayName) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->set_name("userRemovalQuestion");
  box->get_style_context()->add_class("confirm-dialog");
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* warning = Gtk::make_managed<Gtk::Image>();
  warning->set_from_icon_name("dialog-warning-symbolic", Gtk::ICON_SIZE_DND);
  warning->get_style_context()->add_class("warning-icon");
  heading->pack_start(*warning, Gtk::PACK_SHRINK);
  auto* title = ui::named<Gtk::Label>("userRemovalTitle", ui::tr("common.users.delete_user_title"));
  title->get_style_context()->add_class("title-large");
  heading->pack_start(*title, Gtk::PACK_SHRINK);
  box->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* message = ui::named<Gtk::Label>(
      "userRemovalMessage", fillPlaceholders(ui::tr("common.users.delete_user_message"), {{"user", displayName}}));
  message->set_line_wrap(true);
  box->pack_start(*message, Gtk::PACK_SHRINK);
  auto* info = ui::named<Gtk::Label>("userRemovalInfo", ui::tr("common.users.delete_user_info"));
  info->set_line_wrap(true);
  info->get_style_context()->add_class("info-box");
  box->pack_start(*info, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* cancel = ui::named<Gtk::Button>("userRemovalCancel", ui::tr("common.cancel"));
  auto* remove = ui::named<Gtk::Button>("userRemovalDelete", ui::tr("common.dialog.delete"));
  remove->get_style_context()->add_class("destructive-action");
  // The handle does nothing once the dialog closed, so the buttons need no scope.
  cancel->signal_clicked().connect([handle] { handle.close(false); });
  remove->signal_clicked().connect([handle] { handle.close(true); });
  buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
  buttons->pack_start(*remove, Gtk::PACK_SHRINK);
  box->pack_end(*buttons, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// The proof: the user's pattern on the control, or their badge on the reader; closes with true once proven.
class RemovalProofView final : public Gtk::Box {
 public:
  // Offers only the proofs this user has: the pattern control if the record has a pattern, and the
  // badge hint and listener if it has a badge and a reader is present.
  RemovalProofView(ui::DialogHandle handle, UserLoginRecord record, UserRemovalDeps deps)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), handle_(handle), record_(std::move(record)), deps_(std::move(deps)) {
    set_name("userRemovalProof");
    get_style_context()->add_class("pattern-dialog");
    const std::string display = patternDisplayName(record_.username);
    auto* prompt = ui::named<Gtk::Label>(
        "userRemovalProofPrompt", fillPlaceholders(ui::tr("common.users.delete_user_proof"), {{"user", display}}));
    prompt->set_line_wrap(true);
    pack_start(*prompt, Gtk::PACK_SHRINK);
    if (record_.hasPattern) {
      input_ =
          makePatternInput({.onComplete = [this](std::vector<int> dots) { checkPattern(std::move(dots)).detach(); }});
      input_->set_name("userRemovalPattern");
      input_->set_size_request(350, 350);
      pack_start(*input_, Gtk::PACK_SHRINK);
    }
    const bool reader = deps_.reader && deps_.reader->hasReader();
    if (reader && record_.hasBadge)
      pack_start(*ui::named<Gtk::Label>("userRemovalBadgeHint", ui::tr("auth.badge.or_insert_badge")),
                 Gtk::PACK_SHRINK);
    error_ = ui::named<Gtk::Label>("userRemovalProofError");
    error_->get_style_context()->add_class("error");
    error_->set_line_wrap(true);
    // Keeps show_all below from revealing the empty error label; showError shows it explicitly
    // when there is a text.
    error_->set_no_show_all(true);
    pack_start(*error_, Gtk::PACK_SHRINK);
    auto* cancel = ui::named<Gtk::Button>("userRemovalProofCancel", ui::tr("common.cancel"));
    cancel->set_halign(Gtk::ALIGN_END);
    pack_end(*cancel, Gtk::PACK_SHRINK);
    cancel->signal_clicked().connect([handle] { handle.close(false); });
    show_all();
    if (reader && record_.hasBadge) {
      badges_ = deps_.reader->listenForInsertions([this](const std::string& uid) {
        // A badge is ignored while a pattern or another badge is being checked, or while the badge
        // service reports itself busy. Without a badgeServiceBusy callback only the view's own
        // flag counts.
        if (busy_ || (deps_.badgeServiceBusy && deps_.badgeServiceBusy())) return;
        checkBadge(uid).detach();
      });
    }
    // The attempts may have been used up before this dialog opened. This comes after show_all
    // because lockOut needs the control and the error label to exist.
    if (record_.hasPattern && deps_.store->patternFailures(record_.username) >= PatternLoginFlow::kMaxAttempts)
      lockOut();
  }
  // The subscription is cancelled first so that no insertion calls into a view being destroyed.
  // Releasing the scope then makes checks still waiting stop when they resume.
  ~RemovalProofView() override {
    badges_.cancel();
    scope_.release();
  }

 private:
  // A pattern completed while another check runs is dropped, so it is not counted as a failure
  // either.
  base::async::Task<void> checkPattern(std::vector<int> dots) {
    if (busy_) co_return;
    auto alive = scope_.token();
    busy_ = true;
    const RemovalCheck check =
        co_await checkRemovalPattern(*deps_.history, *deps_.store, record_.username, std::move(dots));
    // The view may have gone during the check, so no member may be read before this test.
    if (!alive) co_return;
    busy_ = false;
    switch (check) {
      case RemovalCheck::proven:
        handle_.close(true);
        break;
      case RemovalCheck::wrongPattern:
        // checkRemovalPattern has already counted this failure, so the difference is what is
        // really left. If the limit were 5, a second failure would show 3. It cannot show 0 here,
        // since reaching the limit gives lockedOut instead.
        showError(fillPlaceholders(ui::tr("auth.pattern.incorrect_attempts_remaining"),
                                   {{"count", std::to_string(PatternLoginFlow::kMaxAttempts -
                                                             deps_.store->patternFailures(record_.username))}}));
        break;
      case RemovalCheck::lockedOut:
        lockOut();
        break;
    }
  }

  // The listener has tested busy_ before calling, so it is not tested again here. A wrong badge
  // shows an error but is not counted towards the pattern limit.
  base::async::Task<void> checkBadge(std::string uid) {
    auto alive = scope_.token();
    busy_ = true;
    const bool proven = co_await checkRemovalBadge(*deps_.history, record_.username, std::move(uid));
    if (!alive) co_return;
    busy_ = false;
    if (proven)
      handle_.close(true);
    else
      showError(ui::tr("common.users.delete_user_wrong_badge"));
  }

  // Only the pattern control is disabled. The badge subscription stays active, so a user with a
  // badge can still prove themselves after the lockout. input_ is null when the record has no
  // pattern.
  void lockOut() {
    if (input_) input_->set_sensitive(false);
    showError(ui::tr("common.users.delete_user_locked"));
  }

  void showError(const std::string& text) {
    error_->set_text(text);
    error_->show();
  }

  ui::DialogHandle handle_;
  UserLoginRecord record_;
  UserRemovalDeps deps_;
  // Stays null when the record has no pattern.
  std::unique_ptr<Gtk::Widget> input_;
  Gtk::Label* error_ = nullptr;
  // Shared by the pattern and badge checks, so at most one runs at a time.
  bool busy_ = false;
  base::async::Subscription badges_;
  ui::Scope scope_;
};

}  // namespace

// Gives true only if the removal ran and reported success; cancelling, a failed proof and a caller
// no longer shown all give false. The record and dependencies are taken by value because they are
// needed after the dialogs, while the host is a reference and must outlive the wait.
base::async::Task<bool> removeUserWithConfirmation(ui::OverlayHost& host, UserLoginRecord record,
                                                   UserRemovalDeps deps) {
  const std::string display = patternDisplayName(record.username);
  // Named, not temporaries of the co_await expressions (g++ 12 destroys such temporaries twice).
  // The question is sized to its texts and buttons; the proof holds the pattern control and keeps its panel.
  auto question = ui::TevraDialogManager::showAlertDialog(
      host, [display](ui::DialogHandle h) { return questionContent(h, display); }, "UserRemoval");
  const std::any asked = co_await question;
  // stillShown is optional, and without it the flow carries on.
  if (!answeredTrue(asked) || (deps.stillShown && !deps.stillShown())) co_return false;
  if (removalNeedsProof(*deps.session)) {
    // With neither a pattern nor a badge there is nothing to prove with, so the flow ends without
    // opening a second dialog.
    if (!record.hasPattern && !record.hasBadge) co_return false;
    auto proof = ui::TevraDialogManager::showCenteredDialog(
        host,
        [record, deps](ui::DialogHandle h) -> std::unique_ptr<Gtk::Widget> {
          // The view gets its own copies, since the record and dependencies are used again below
          // once the dialog has closed.
          return std::make_unique<RemovalProofView>(h, record, deps);
        },
        "UserRemovalProof");
    const std::any proven = co_await proof;
    if (!answeredTrue(proven)) co_return false;
  }
  // Asked again because the proof dialog may have been open for a while, and the removal reloads
  // the store's list.
  if (deps.stillShown && !deps.stillShown()) co_return false;
  co_return co_await removeRememberedUser(*deps.history, *deps.store, record.username);
}

}  // namespace ulvi
