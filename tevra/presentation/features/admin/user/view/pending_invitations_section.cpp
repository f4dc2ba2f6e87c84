/*
 * Shows the open invitations in a GTK box that rebuilds itself when the active invitations or the
 * narrow layout change. One reaction, set up in the constructor, reads both and hands them to
 * rebuild, which replaces the header and the rows. A click on a row's link runs confirmResend,
 * which belongs to the section and gives up when the section is gone, and then resend, which works
 * on copies and can finish without it. After a successful resend the user store is refreshed, and
 * a change in its active invitations comes back through the same reaction.
 */
#include "tevra/presentation/features/admin/user/view/pending_invitations_section.h"

#include <atkmm/object.h>
#include <gdkmm/cursor.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/admin/user/store/pending_invitations.h"
#include "tevra/presentation/features/admin/user/store/user_role_keys.h"
#include "ulvi_common/core/models/observables/observable_invitation.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::user {

namespace {

// Microseconds since the clock's epoch. isUrgentInvitation and invitationPill both receive this
// value, so the unit cannot be changed here alone.
std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(base::sys::Clock::current().now().time_since_epoch())
      .count();
}

// Used when the options bring no send function. The use case is looked up at each resend, and its
// absence is thrown as an exception, which resend catches and reports like any other failure.
base::async::Task<ulvi::usecase::SendInvitationResult> sendThroughLocator(
    ulvi::usecase::SendInvitationUsecaseParams params) {
  auto useCase = ulvi::di::ServiceLocator::current().tryGet<ulvi::usecase::SendInvitationUsecase>();
  if (!useCase) throw std::runtime_error("no invitation use case");
  co_return co_await useCase->execute(std::move(params));
}

// Used when the options bring no webUrl function. Without a current app the absent value is passed
// on to resendParams.
std::optional<std::string> editionWebUrl() {
  const auto* app = ulvi::KarvoApp::currentApp();
  if (!app) return std::nullopt;
  return app->WebUrl();
}

class PendingInvitationsSection final : public Gtk::Box {
 public:
  explicit PendingInvitationsSection(PendingInvitationsSectionOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()) {
    set_name("PendingInvitationsSection");
    // resend calls send and webUrl without testing them, so both are filled before any row can be
    // clicked.
    if (!options_.send) options_.send = sendThroughLocator;
    if (!options_.webUrl) options_.webUrl = editionWebUrl;
    // Set before the reaction is created, so the first rows it builds already have the right
    // layout.
    narrow_.set(options_.narrow);
    // Keeps a show_all on a parent from revealing the section while it has no invitations; rebuild
    // alone decides on its visibility.
    set_no_show_all(true);
    scope_.react(
        [this] {
          // Both values are read inside the tracked function, so a change of either one rebuilds
          // the rows. Without a user store the list is empty and the section stays hidden.
          return std::make_pair(options_.users ? options_.users->activeInvitations() : std::vector<InvitationPtr>{},
                                narrow_.get());
        },
        [this](const std::pair<std::vector<InvitationPtr>, bool>& state) { rebuild(state.first, state.second); });
  }

  void setNarrow(bool narrow) { narrow_.set(narrow); }

 private:
  void rebuild(const std::vector<InvitationPtr>& active, bool narrow) {
    // Removing a child only detaches it. The header and the rows are not managed widgets: rows_
    // owns them, and clearing it destroys them together with the managed widgets inside.
    for (auto* child : get_children()) remove(*child);
    rows_.clear();
    if (active.empty()) {
      set_visible(false);
      return;
    }
    // The title counts these, not the active invitations: three invitations of which two share an
    // e-mail give two rows and the number 2.
    const auto unique = uniqueInvitations(active);
    get_style_context()->add_class("pending-invitations");
    set_margin_top(24);
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*ui::tevraSvgPicture(ui::iconAsset("schedule_clock"), 20, 0xFF0F766E), Gtk::PACK_SHRINK);
    auto* title = ui::named<Gtk::Label>(
        "pendingInvitationsTitle", withArgument(ui::tr("tevra.pending_invitations"), std::to_string(unique.size())));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-small");
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*header, Gtk::PACK_SHRINK);
    rows_.push_back(std::move(header));
    // Read once so that all rows are judged at the same instant. The time left that a row shows is
    // the one of this rebuild and does not count down by itself.
    const auto now = nowMicros();
    for (const auto& invitation : unique) {
      rows_.push_back(buildRow(invitation, now, narrow));
      pack_start(*rows_.back(), Gtk::PACK_SHRINK);
    }
    // show_all stops at a widget that does not show with its parent, as this one: its rows are shown one by one.
    for (auto& row : rows_) row->show_all();
    set_visible(true);
  }

  // Creates the widgets first and then packs them in one of two arrangements. They are managed, so
  // each must end up in a container that will delete it; a widget added here has to be packed in
  // both branches below.
  std::unique_ptr<Gtk::Widget> buildRow(const InvitationPtr& invitation, std::int64_t now, bool narrow) {
    const bool urgent = isUrgentInvitation(*invitation, now);
    // May be absent, in which case the row has no pill. The pill takes its colour from its own
    // urgent flag, the badge from isUrgentInvitation.
    const auto pill = invitationPill(*invitation, now);
    auto row = std::make_unique<Gtk::Box>(narrow ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name("pending_invitation_" + invitation->email());
    row->get_style_context()->add_class("pending-invitation-row");
    row->get_accessible()->set_name(invitation->email());

    auto* badge = Gtk::make_managed<Gtk::Box>();
    badge->get_style_context()->add_class(urgent ? "invitation-icon-urgent" : "invitation-icon");
    badge->set_valign(Gtk::ALIGN_CENTER);
    badge->pack_start(*ui::tevraSvgPicture(ui::iconAsset(urgent ? "warning-outline" : "schedule_clock"), 18,
                                           urgent ? 0xFFDC2626 : 0xFF0F766E),
                      Gtk::PACK_SHRINK);
    auto* email = ui::named<Gtk::Label>("pendingInvitationEmail", invitation->email());
    email->set_xalign(0);
    email->set_ellipsize(Pango::ELLIPSIZE_END);
    email->get_style_context()->add_class("label-medium");
    auto* role = ui::named<Gtk::Label>("pendingInvitationRole", ui::tr(roleKeyOfCode(invitation->targetRole())));
    role->set_xalign(0);
    role->get_style_context()->add_class("dim-label");
    Gtk::Label* pillLabel = nullptr;
    if (pill) {
      pillLabel = Gtk::make_managed<Gtk::Label>();
      std::string text = ui::tr(pill->key);
      // Only a pill that carries a number of days has its placeholder filled: with days at 3,
      // "{0}" in the translated text becomes "3".
      if (pill->days) text = withArgument(std::move(text), std::to_string(*pill->days));
      pillLabel->set_text(text);
      pillLabel->set_name("pendingInvitationPill");
      pillLabel->get_style_context()->add_class(pill->urgent ? "invitation-pill-urgent" : "invitation-pill");
    }
    auto* resend =
        ui::named<Gtk::Button>("resend_invitation_" + invitation->email(), ui::tr("tevra.resend_invitation"));
    resend->set_relief(Gtk::RELIEF_NONE);
    resend->get_style_context()->add_class("link-button");
    resend->set_halign(narrow ? Gtk::ALIGN_START : Gtk::ALIGN_END);
    // A widget has no GDK window before it is realized, so the cursor cannot be set at
    // construction. The captured pointer is the button that owns the signal, so it is valid
    // whenever the handler runs.
    resend->signal_realize().connect([resend] {
      if (auto window = resend->get_window()) window->set_cursor(Gdk::Cursor::create(resend->get_display(), "pointer"));
    });
    // The handler keeps its own reference to the invitation. A signal handler cannot await, so the
    // task is detached.
    resend->signal_clicked().connect([this, invitation] { confirmResend(invitation).detach(); });

    if (narrow) {
      auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      top->pack_start(*badge, Gtk::PACK_SHRINK);
      top->pack_start(*email, Gtk::PACK_EXPAND_WIDGET);
      row->pack_start(*top, Gtk::PACK_SHRINK);
      row->pack_start(*role, Gtk::PACK_SHRINK);
      if (pillLabel) {
        pillLabel->set_halign(Gtk::ALIGN_START);
        row->pack_start(*pillLabel, Gtk::PACK_SHRINK);
      }
      row->pack_start(*resend, Gtk::PACK_SHRINK);
    } else {
      row->pack_start(*badge, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(*email, Gtk::PACK_SHRINK);
      texts->pack_start(*role, Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      auto* end = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      end->set_valign(Gtk::ALIGN_CENTER);
      if (pillLabel) {
        pillLabel->set_halign(Gtk::ALIGN_END);
        end->pack_start(*pillLabel, Gtk::PACK_SHRINK);
      }
      end->pack_start(*resend, Gtk::PACK_SHRINK);
      row->pack_end(*end, Gtk::PACK_SHRINK);
    }
    return row;
  }

  // Asks first and sends only on a yes. The invitation is taken by value because the row that
  // started this may be rebuilt while the question is open. Without an overlay host there is
  // nowhere to ask, and nothing is sent.
  base::async::Task<void> confirmResend(InvitationPtr invitation) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) co_return;
    // Taken before the await: afterwards it is the only way to learn whether the section still
    // exists.
    auto alive = scope_.token();
    ui::ConfirmButtons buttons{"common.dialog.action.cancel", "tevra.resend_invitation"};
    ui::TextArguments arguments{{"0", invitation->email()}};
    auto answer = ui::showConfirm(*host, "tevra.resend_invitation", "tevra.confirm_resend_invitation",
                                  std::move(buttons), std::move(arguments));
    const bool confirmed = co_await answer;
    // The token is tested before options_ and scheduler_ are read below, since both belong to the
    // section.
    if (!confirmed || !alive) co_return;
    // options_ is copied into the new task, not moved: the section still needs it for later
    // resends.
    resend(options_, scheduler_, std::move(invitation)).detach();
  }

  // Outlives the section: it reports in the screen's popup store, which it holds.
  static base::async::Task<void> resend(PendingInvitationsSectionOptions options, base::async::Scheduler& scheduler,
                                        InvitationPtr invitation) {
    auto popups = options.popups;
    bool failed = false;
    try {
      // Inside the try, so a failure to build the parameters, to find the use case or to send ends
      // in the same error message.
      auto result = co_await options.send(resendParams(*invitation, options.webUrl()));
      if (result.success) {
        if (popups) popups->showSuccess("tevra.user_invited_successfully");
        constexpr base::async::Millis kRefreshPause(500);
        // The success message is already up during this half second. The section may disappear
        // meanwhile, so only the parameters and locals are used from here on; the scheduler is
        // held by reference and must outlive the task.
        co_await base::async::delay(kRefreshPause, {}, scheduler);
        if (options.users) co_await options.users->refreshInvitations();
      } else if (popups) {
        // The result's own error text is preferred, and the general one stands in when it has
        // none.
        popups->showError(result.error.value_or("tevra.invitation_resent_failed"));
      }
    } catch (const std::exception& e) {
      ulvi::Logger::instance().debug(std::string("Error resending invitation: ") + e.what());
      failed = true;
    }
    // Set only by an exception. A result without success has already shown its message above, so
    // one failed send does not show two.
    if (failed && popups) popups->showError("tevra.invitation_resent_failed");
  }

  PendingInvitationsSectionOptions options_;
  base::async::Scheduler& scheduler_;
  base::rx::Observable<bool> narrow_{false, "PendingInvitationsSection.narrow"};
  std::vector<std::unique_ptr<Gtk::Widget>> rows_;
  // Members are destroyed in reverse order, so the scope goes first, while the options, the narrow
  // flag and the rows its reaction uses still exist.
  ui::Scope scope_;  // last
};

}  // namespace

std::string withArgument(std::string text, const std::string& value) {
  const auto at = text.find("{0}");
  // 3 is the length of "{0}": "Expires in {0} days" with "3" becomes "Expires in 3 days". A text
  // without the placeholder comes back unchanged.
  if (at != std::string::npos) text.replace(at, 3, value);
  return text;
}

std::unique_ptr<Gtk::Widget> makePendingInvitationsSection(PendingInvitationsSectionOptions options) {
  return std::make_unique<PendingInvitationsSection>(std::move(options));
}

void setPendingInvitationsNarrow(Gtk::Widget& section, bool narrow) {
  // Callers hold the section as a plain Gtk::Widget, so its type is recovered here; any other
  // widget is left alone.
  if (auto* s = dynamic_cast<PendingInvitationsSection*>(&section)) s->setNarrow(narrow);
}

}  // namespace tevra::admin::user
