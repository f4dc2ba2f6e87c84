/*
 * Builds the security page of the debug overlay: a scrolling column of five sections filled from a
 * shared SecurityTabStore. The constructor completes the store's services with two UI hooks, one
 * for notices and one for the deletion dialog, and then hands the store over to the section
 * builders. Clicks start detached coroutines that call the store, and the store comes back through
 * those hooks to ask or to report. Handlers and coroutines hold their own reference to the store,
 * so a run can outlast the tab, and `host` has to outlast the runs.
 */
#include "ulvi_common/services/debug_overlay/tabs/security_tab.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <any>
#include <chrono>
#include <ctime>
#include <utility>

#include "base/sys/clock.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/security_tab_store.h"

namespace ulvi::debug_overlay {

namespace {

// Two spellings for the same flags: the login history shows true/false, the local users section
// Yes/No.
const char* yesNo(bool value) { return value ? "Yes" : "No"; }
const char* trueFalse(bool value) { return value ? "true" : "false"; }

// Wrapping lets the long dialog warnings break over several lines instead of widening the window.
Gtk::Label* securityLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  return label;
}

// `tint` is the end of a style class name: "red" gives "debug-card-red". A new tint needs a
// matching class in the style sheet to have a visible effect.
Gtk::Box* tintedBox(const char* tint) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  box->get_style_context()->add_class(std::string("debug-card-") + tint);
  box->set_border_width(8);
  return box;
}

// A record's time is on the local wall clock (or UTC); now is taken on the same one.
std::string timeAgo(const wire::DateTime& when) {
  const auto now = base::sys::Clock::current().now();
  std::int64_t nowMicros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  // A non-UTC record holds wall-clock digits counted as if they were UTC, so now has to be shifted
  // by the local offset before the two can be subtracted.
  if (!when.utc) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC. At UTC+2 and 12:00 UTC, 7200 s are added and now reads
    // 14:00; a record of 13:30 local time then gives 1800 s, where the unshifted value would give
    // -1800 s.
    nowMicros += static_cast<std::int64_t>(local.tm_gmtoff) * 1'000'000;
  }
  // The division drops fractions of a second, so 1.9 s counts as 1. A record a second or more
  // ahead of the clock gives a negative duration to formatTimeAgo().
  return formatTimeAgo(std::chrono::seconds((nowMicros - when.micros) / 1'000'000));
}

// The confirmation of one deletion; answers yes only on "Delete".
base::async::Task<bool> confirmDeletion(ui::OverlayHost* host, UserLoginRecord record) {
  // With no host there is nowhere to ask, and an unasked question counts as a refusal.
  if (!host) co_return false;
  const std::string label = record.username + "@" + record.organizationLabel;
  // The organisation label "*" is what triggers the extra red warning. A record shown as "user1@*"
  // gets it, "user1@shop" does not.
  const bool admin = record.organizationLabel == "*";
  ui::DialogOptions options;
  options.fitContent = true;
  // Started before the co_await: g++ 12 destroys a capturing lambda of a co_await expression twice.
  auto shown = host->openDialog(
      [label, admin](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        box->set_name("securityDeleteDialog");
        box->set_border_width(20);
        box->pack_start(*securityLabel("⚠ Delete User"), Gtk::PACK_SHRINK);
        box->pack_start(*securityLabel("Are you sure you want to delete " + label + " from this device?"),
                        Gtk::PACK_SHRINK);
        if (admin) {
          auto* warn = tintedBox("red");
          warn->pack_start(
              *securityLabel("⚠ WARNING: This user may be a Karvo Admin. Deleting admin users may "
                             "prevent access to this kiosk."));
          box->pack_start(*warn, Gtk::PACK_SHRINK);
        }
        auto* info = tintedBox("blue");
        info->pack_start(
            *securityLabel("This will remove their stored credentials, PIN, pattern, and biometrics. "
                           "They can log in again with their credentials."));
        box->pack_start(*info, Gtk::PACK_SHRINK);
        auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        auto* cancel = Gtk::make_managed<Gtk::Button>("Cancel");
        cancel->set_name("securityDeleteCancel");
        auto* remove = Gtk::make_managed<Gtk::Button>("Delete");
        remove->set_name("securityDeleteConfirm");
        remove->get_style_context()->add_class("destructive-action");
        // The handle is copied into each handler. The bool given to close() is the answer the
        // coroutine below receives.
        cancel->signal_clicked().connect([handle] { handle.close(false); });
        remove->signal_clicked().connect([handle] { handle.close(true); });
        // pack_end() fills from the right, so Delete, packed first, ends up at the far right with
        // Cancel to its left.
        actions->pack_end(*remove, Gtk::PACK_SHRINK);
        actions->pack_end(*cancel, Gtk::PACK_SHRINK);
        box->pack_start(*actions, Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      },
      options);
  // The coroutine is suspended here until the dialog yields its answer.
  const std::any answer = co_await std::move(shown);
  // The pointer form of any_cast gives null instead of throwing when the answer is empty or not a
  // bool, so a dialog that ends without either button pressed reads as no.
  const bool* yes = std::any_cast<bool>(&answer);
  co_return yes&&* yes;
}

// The runs hold the store, so a tab closed meanwhile leaves it whole until they end.
base::async::Task<void> runSecurity(std::shared_ptr<SecurityTabStore> store,
                                    base::async::Task<void> (SecurityTabStore::*action)()) {
  // `action` is a pointer to a member function, which lets one coroutine serve the different
  // clearing operations. `store` is taken by value so that it lives in the coroutine frame; a
  // reference could dangle once the task is detached.
  co_await ((*store).*action)();
}
// The record is by value for the same reason: the list it came from is local to the section
// builder and gone by the time of the click.
base::async::Task<void> runDeletion(std::shared_ptr<SecurityTabStore> store, UserLoginRecord record) {
  co_await store->deleteIndividualUser(std::move(record));
}

// Has no state beyond the store. The section builders read the store afresh on each call and keep
// no widget pointers.
class SecurityTab final : public Gtk::ScrolledWindow {
 public:
  SecurityTab(const DebugOverlaySources& sources, ui::OverlayHost* host) {
    // Without a security source the store starts from default services, to which the two hooks
    // below are still added.
    auto services = sources.security ? sources.security() : SecurityTabStore::Services{};
    // Captures `host` and not `this`, because a store kept by a running coroutine may call it
    // after the tab is destroyed. The same goes for confirmDelete.
    services.notify = [host](SecurityTabStore::Notice notice) {
      if (host)
        host->showSnackBarText(notice.text, notice.success ? ui::SnackBarKind::success : ui::SnackBarKind::error,
                               notice.duration);
    };
    services.confirmDelete = [host](UserLoginRecord record) { return confirmDeletion(host, std::move(record)); };
    // The services are moved in, so both hooks must be set before this line. It also has to
    // precede the sections, whose builders dereference store_.
    store_ = std::make_shared<SecurityTabStore>(std::move(services));

    set_name("securityTab");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_border_width(16);
    add(*column);

    // Each section is its own observed part with its own builder, so the sections do not depend on
    // one another's widgets.
    column->pack_start(
        *observedPart("securityCurrentUser",
                      [this] { return buildSection("Current User", *buildRows(store_->currentUserRows())); }),
        Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("securityLoginHistory", [this] { return loginHistorySection(); }),
                       Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("securityLocalUsers", [this] { return localUsersSection(); }), Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("securityKioskMode", [this] { return kioskSection(); }), Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("securityTokenStore", [this] { return tokenSection(); }), Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Shared by the two "clear" buttons; `action` names the store method to run. Whether the button
  // is enabled is read once, while the section is being built.
  Gtk::Button* actionButton(const char* key, const char* label, const char* icon,
                            base::async::Task<void> (SecurityTabStore::*action)()) {
    auto* button = iconTextButton(key, label, icon);
    button->get_style_context()->add_class("debug-orange-button");
    button->set_sensitive(store_->canClear());
    // A local copy is needed because naming store_ in the lambda would capture `this` instead of
    // the shared pointer.
    auto store = store_;
    // A click handler cannot await, so the task is detached and goes on by itself after the
    // handler returns.
    button->signal_clicked().connect([store, action] { runSecurity(store, action).detach(); });
    return button;
  }

  Gtk::Widget* loginHistorySection() {
    // The builder has to return a widget, so a session without this role gets an empty box with no
    // title or button.
    if (!store_->isRole5()) return Gtk::make_managed<Gtk::Box>();
    const auto records = store_->history();
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    if (records.empty()) {
      body->pack_start(*buildInfoRow({"No login history", "Empty"}), Gtk::PACK_SHRINK);
    } else {
      body->pack_start(*buildInfoRow({"Total records", std::to_string(records.size())}), Gtk::PACK_SHRINK);
      // The total above counts the full history, but the list stops at kShownRecords. Were that
      // limit 5, 12 records would show "12" and five boxes.
      for (std::size_t i = 0; i < records.size() && i < SecurityTabStore::kShownRecords; ++i) {
        const auto& r = records[i];
        auto* box = tintedBox("grey");
        box->pack_start(*buildRows({{"User", r.username + "@" + r.organizationLabel},
                                    {"  Last login", timeAgo(r.lastLogin)},
                                    {"  Has PIN", trueFalse(r.hasPin)},
                                    {"  Has pattern", trueFalse(r.hasPattern)},
                                    {"  Has biometrics", trueFalse(r.hasBiometrics)}}));
        body->pack_start(*box, Gtk::PACK_SHRINK);
      }
    }
    body->pack_start(*actionButton("securityClearHistoryButton", "Clear Login History", "document-open-recent-symbolic",
                                   &SecurityTabStore::clearLoginHistory),
                     Gtk::PACK_SHRINK);
    return buildSection("Login History", *body);
  }

  // Reads the same history() as the login history section, but has no role check, so it is shown
  // to other roles too.
  Gtk::Widget* localUsersSection() {
    const auto records = store_->history();
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    if (records.empty()) {
      body->pack_start(*buildInfoRow({"No local users", "Empty"}), Gtk::PACK_SHRINK);
    } else {
      body->pack_start(*buildInfoRow({"Total users", std::to_string(records.size())}), Gtk::PACK_SHRINK);
      for (std::size_t i = 0; i < records.size() && i < SecurityTabStore::kShownRecords; ++i) {
        const auto& r = records[i];
        auto* box = tintedBox("blue");
        auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        head->pack_start(*buildInfoRow({"User", r.username + "@" + r.organizationLabel}));
        // The number in the widget name is the position in the current list, not an identity: once
        // the first record is deleted, the next one takes over index 0.
        auto* remove = iconButton("securityDeleteUser_" + std::to_string(i), "user-trash-symbolic", "Delete this user");
        remove->set_sensitive(store_->canClear());
        auto store = store_;
        // `r` is a reference, but capturing it by value copies the record itself. The button thus
        // deletes the user it was drawn for, even if the history has changed since, and does not
        // rely on the local `records`.
        remove->signal_clicked().connect([store, r] { runDeletion(store, r).detach(); });
        head->pack_end(*remove, Gtk::PACK_SHRINK);
        box->pack_start(*head, Gtk::PACK_SHRINK);
        box->pack_start(*buildRows({{"  Credentials stored", "Yes"},
                                    {"  PIN stored", yesNo(r.hasPin)},
                                    {"  Pattern stored", yesNo(r.hasPattern)},
                                    {"  Biometrics stored", yesNo(r.hasBiometrics)}}));
        body->pack_start(*box, Gtk::PACK_SHRINK);
      }
    }
    body->pack_start(*actionButton("securityClearUsersButton", "Clear All Local Users", "list-remove-symbolic",
                                   &SecurityTabStore::clearLocalUsers),
                     Gtk::PACK_SHRINK);
    return buildSection("Local Users", *body);
  }

  Gtk::Widget* kioskSection() {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    body->pack_start(*buildRows(store_->kioskModeRows()), Gtk::PACK_SHRINK);
    // Held for 2 s to wipe; a shorter press does nothing.
    auto* press = Gtk::make_managed<Gtk::EventBox>();
    press->set_name("securityLongPress");
    // An event box gets presses and releases only if its event mask asks for them.
    press->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    // An insensitive widget receives no button events, so a hold cannot begin when the section was
    // built with clearing disallowed.
    press->set_sensitive(store_->canClear());
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    inner->get_style_context()->add_class("debug-card-red");
    inner->set_border_width(12);
    inner->pack_start(*Gtk::make_managed<Gtk::Image>("user-trash-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
    // Also used as the accessible name below, so a screen reader hears the same change of state
    // that is shown.
    const char* text = store_->isWiping() ? "Clearing all authentication data..." : "Clear Kiosk Auth (Long Press 2s)";
    inner->pack_start(*securityLabel(text));
    press->add(*inner);
    // A box that takes presses: a screen reader is told it is a button, and what it does.
    press->get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
    press->get_accessible()->set_name(text);
    auto store = store_;
    // The handlers just report the start and end of a press. The state of the hold lives in the
    // store, so it is not tied to this widget. Returning true marks the event as handled and stops
    // it from reaching the parent widgets.
    press->signal_button_press_event().connect([store](GdkEventButton*) {
      store->pressStarted();
      return true;
    });
    press->signal_button_release_event().connect([store](GdkEventButton*) {
      store->pressReleased();
      return true;
    });
    body->pack_start(*press, Gtk::PACK_SHRINK);
    return buildSection("Kiosk Mode", *body);
  }

  Gtk::Widget* tokenSection() {
    if (!store_->isRole5()) return Gtk::make_managed<Gtk::Box>();
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    for (const auto& group : store_->tokenGroups()) {
      // The number is the count of boxes in the group; an empty group still shows its title with
      // 0.
      body->pack_start(*buildInfoRow({group.title, std::to_string(group.boxes.size())}), Gtk::PACK_SHRINK);
      // Picks the suffix that tintedBox() expects: Tone::accent ends up as "debug-card-blue".
      // Tones not listed here fall through to purple.
      const char* tint = group.colour == Tone::success   ? "green"
                         : group.colour == Tone::warning ? "orange"
                         : group.colour == Tone::accent  ? "blue"
                                                         : "purple";
      for (const auto& box : group.boxes) {
        auto* tinted = tintedBox(tint);
        tinted->pack_start(*buildRows(box.rows));
        body->pack_start(*tinted, Gtk::PACK_SHRINK);
      }
    }
    return buildSection("Token Store Status", *body);
  }

  // Shared rather than unique because click handlers and detached runs keep copies; the store goes
  // away with the last of them.
  std::shared_ptr<SecurityTabStore> store_;
};

}  // namespace

// `sources` is used during construction and not kept, whereas `host` is captured by the store's
// hooks.
std::unique_ptr<Gtk::Widget> makeSecurityTab(const DebugOverlaySources& sources, ui::OverlayHost* host) {
  return std::make_unique<SecurityTab>(sources, host);
}

}  // namespace ulvi::debug_overlay
