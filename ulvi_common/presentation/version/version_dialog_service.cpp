/*
 * Shows the update dialogs for a Linux desktop and a Linux kiosk, and the snack bars that report
 * how an upgrade went. registerVersionDialogs gives the shared service its navigator, and from
 * then on context finds the host to draw on; without a usable host the dialogs and notices are
 * skipped. Both dialogs share dialogContent, fed by a constant table of keys and icons, and close
 * with a string that accepted checks. Only an accepted answer runs the caller's callback; the
 * kiosk dialog also awaits the upgrade that callback starts.
 */
#include "ulvi_common/presentation/version/version_dialog_service.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <any>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/version/linux_kiosk_upgrade.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

using ui::named;
using ui::tr;

// The results the two buttons close the dialog with; accepted compares against the second, and
// everything else counts as no consent.
constexpr const char* kLater = "later";
constexpr const char* kAccepted = "accepted";

// A left-aligned label that wraps, so long translations grow downwards. A null cssClass adds no
// class.
Gtk::Label* label(std::string_view key, const std::string& text, const char* cssClass = nullptr) {
  auto* l = named<Gtk::Label>(key, text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (cssClass) l->get_style_context()->add_class(cssClass);
  return l;
}

// "<label>: " then the version on its badge.
Gtk::Widget* versionRow(std::string_view key, const std::string& labelKey, const std::string& version) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  row->pack_start(*Gtk::make_managed<Gtk::Label>(tr(labelKey) + ": "), Gtk::PACK_SHRINK);
  row->pack_start(*label(key, version, "version-badge"), Gtk::PACK_SHRINK);
  return row;
}

Gtk::Image* icon(const char* name, const char* cssClass = nullptr) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  if (cssClass) image->get_style_context()->add_class(cssClass);
  return image;
}

// What differs between the two dialogs. It holds translation keys and not texts, so the constants
// can be built at start-up while dialogContent translates when a dialog is made.
struct DialogTexts {
  const char* titleKey;
  const char* titleIcon;
  const char* titleIconClass;
  const char* acceptKey;
  const char* acceptKeyName;  // the accept button's widget key
  const char* acceptIcon;
  bool desktop;
};

// Builds the whole dialog from top to bottom: title, message, the two versions, a panel and the
// buttons. The desktop flag decides the widget name and whether the panel shows a command to copy
// or a plain note. Inner widgets are managed and belong to their containers; the caller owns the
// returned box.
std::unique_ptr<Gtk::Widget> dialogContent(ui::DialogHandle handle, const DialogTexts& texts,
                                           const std::string& current, const std::string& next) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_name(texts.desktop ? "linuxDesktopUpdateDialog" : "linuxKioskUpdateDialog");
  box->get_style_context()->add_class("version-dialog");

  auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  title->pack_start(*icon(texts.titleIcon, texts.titleIconClass), Gtk::PACK_SHRINK);
  title->pack_start(*label("versionDialogTitle", tr(texts.titleKey), "title-large"), Gtk::PACK_SHRINK);
  box->pack_start(*title, Gtk::PACK_SHRINK);

  box->pack_start(*label("versionUpdateMessage", tr("version.update_available_message")), Gtk::PACK_SHRINK);
  box->pack_start(*versionRow("versionCurrent", "version.current_version", current), Gtk::PACK_SHRINK);
  box->pack_start(*versionRow("versionNew", "version.new_version", next), Gtk::PACK_SHRINK);

  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  panel->get_style_context()->add_class("version-panel");
  panel->pack_start(*icon("utilities-terminal-symbolic"), Gtk::PACK_SHRINK);
  if (texts.desktop) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    auto* heading = label("versionCommandsTitle", tr("version.linux_desktop_commands"));
    heading->get_style_context()->add_class("title-small");
    column->pack_start(*heading, Gtk::PACK_SHRINK);
    auto* command = label("versionCommand", tr("version.linux_desktop_command"), "version-command");
    // Lets the user select the command with the mouse and copy it.
    command->set_selectable(true);
    column->pack_start(*command, Gtk::PACK_SHRINK);
    panel->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  } else {
    panel->pack_start(*label("versionKioskInfo", tr("version.linux_kiosk_info"), "version-info-small"),
                      Gtk::PACK_EXPAND_WIDGET);
  }
  box->pack_start(*panel, Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* later = named<Gtk::Button>("versionLaterButton", tr("version.later"));
  later->set_relief(Gtk::RELIEF_NONE);
  auto* accept = named<Gtk::Button>(texts.acceptKeyName, tr(texts.acceptKey));
  accept->set_image(*icon(texts.acceptIcon));
  // GTK may hide the image of a button that also has a label, depending on the settings; this
  // shows it regardless.
  accept->set_always_show_image(true);
  accept->get_style_context()->add_class("suggested-action");
  // The handle does nothing once the dialog closed, so the buttons need no scope.
  later->signal_clicked().connect([handle] { handle.close(std::string(kLater)); });
  // The result is wrapped in std::string on purpose: accepted asks the any for exactly that type,
  // and a bare const char* would not match it.
  accept->signal_clicked().connect([handle] { handle.close(std::string(kAccepted)); });
  buttons->pack_start(*later, Gtk::PACK_SHRINK);
  buttons->pack_start(*accept, Gtk::PACK_SHRINK);
  box->pack_end(*buttons, Gtk::PACK_SHRINK);
  // GTK 3 widgets start hidden, so the finished tree is shown in one go, after the last child is
  // packed.
  box->show_all();
  return box;
}

// The cast gives null for an empty any or another type, so a dialog closed without a button reads
// as not accepted, just like "later".
bool accepted(const std::any& result) {
  const auto* text = std::any_cast<std::string>(&result);
  return text && *text == kAccepted;
}

// Filled by position, in the field order of DialogTexts. The final true selects the command panel
// here; kKiosk ends with false and gets the note.
const DialogTexts kDesktop{"version.update_available_title",
                           "software-update-available-symbolic",
                           "version-icon-update",
                           "version.understood",
                           "versionUnderstoodButton",
                           "object-select-symbolic",
                           true};
const DialogTexts kKiosk{"version.sync_available_title",
                         "emblem-synchronizing-symbolic",
                         "version-icon-sync",
                         "version.upgrade",
                         "versionUpgradeButton",
                         "software-update-available-symbolic",
                         false};

}  // namespace

// A null argument is replaced by a default LinuxKioskUpgrade, so upgrade_ is set from the start
// and executeLinuxKioskUpgrade can use it without a check.
VersionDialogService::VersionDialogService(std::shared_ptr<LinuxKioskUpgrade> upgrade)
    : upgrade_(upgrade ? std::move(upgrade) : std::make_shared<LinuxKioskUpgrade>()) {}

VersionDialogService::~VersionDialogService() = default;

std::shared_ptr<VersionDialogService> VersionDialogService::shared() {
  // The pointer is created on the first call and never deleted, so the service is not torn down
  // with the other statics at exit and stays valid for late callers.
  static auto* service = new std::shared_ptr<VersionDialogService>(std::make_shared<VersionDialogService>());
  return *service;
}

// The shared_ptr returned by shared is a temporary copy, but the static one keeps the object
// alive, so the reference stays good.
VersionDialogService& VersionDialogService::instance() { return *shared(); }

// Keeps only the address, so the navigator has to outlive the use of this service. A later call
// replaces the earlier navigator.
void VersionDialogService::initialize(ui::Navigator& navigator) {
  navigator_ = &navigator;
  smartPrint("🔧 Version dialog service initialized");
}

// Gives the host only when it sits in a real window. For a widget outside a window, get_toplevel
// returns the topmost ancestor, possibly the widget itself, so the result must also be checked
// with get_is_toplevel. Null means that initialize has not run or that the host is not in a
// window.
ui::OverlayHost* VersionDialogService::context() const {
  if (!navigator_) return nullptr;
  auto& host = navigator_->host();
  auto* top = host.get_toplevel();
  return top && top->get_is_toplevel() ? &host : nullptr;
}

// The strings and the callback are taken by value, so they live in the coroutine's frame until the
// user has answered. Without a host the task ends normally and acknowledge is not called.
base::async::Task<void> VersionDialogService::showLinuxDesktopUpdateDialog(std::string currentVersion,
                                                                           std::string newVersion,
                                                                           std::function<void()> acknowledge) {
  auto* host = context();
  if (!host) {
    smartPrint("⚠️ Navigator context not available for Linux Desktop update dialog");
    co_return;
  }
  // The builder copies both versions and refers to the constant table, so it needs neither this
  // service nor the coroutine's frame.
  auto shown = ui::TevraDialogManager::showCenteredDialog(
      *host,
      [currentVersion, newVersion](ui::DialogHandle h) {
        return dialogContent(h, kDesktop, currentVersion, newVersion);
      },
      "VersionDialog");
  // Only the answer is read after the await: the host may be gone by then.
  const std::any result = co_await shown;
  // Uses just the result and the coroutine's own parameter. Choosing later or closing the dialog
  // leaves the callback uncalled, and an empty callback is allowed.
  if (accepted(result) && acknowledge) acknowledge();
}

base::async::Task<void> VersionDialogService::showLinuxKioskUpdateDialog(
    std::string currentVersion, std::string newVersion, std::function<base::async::Task<void>()> upgrade) {
  auto* host = context();
  if (!host) {
    // Never an upgrade without consent: the next check offers it again.
    smartPrint("⚠️ Navigator context not available for the kiosk update dialog: update " + newVersion +
               " (running " + currentVersion +
               ") not installed; to install it by hand run `tevractl upgrade` on the kiosk");
    co_return;
  }
  auto shown = ui::TevraDialogManager::showCenteredDialog(
      *host,
      [currentVersion, newVersion](ui::DialogHandle h) { return dialogContent(h, kKiosk, currentVersion, newVersion); },
      "VersionDialog");
  // Only the answer is read after the await: the host may be gone by then.
  const std::any result = co_await shown;
  // Consent and a callback are both needed; otherwise the task ends here without starting
  // anything.
  if (!accepted(result) || !upgrade) co_return;
  // The callback is a parameter kept in this frame, so if it is a lambda coroutine, its captures
  // stay alive until the await below is over. The task of this dialog thus ends after the upgrade,
  // not when the dialog closes.
  auto upgrading = upgrade();
  co_await upgrading;
}

// Hands the upgrade's own task to the caller, who gets its bool; nothing is awaited or shown here.
base::async::Task<bool> VersionDialogService::executeLinuxKioskUpgrade() { return upgrade_->execute(); }

void VersionDialogService::showSuccessNotification() {
  // Looks up the host anew at each call, since an upgrade may take long enough for the window to
  // change; without a host the notice is dropped.
  if (auto* host = context()) host->showSnackBar("version.update_success", ui::SnackBarKind::success, kSuccessDuration);
}

void VersionDialogService::showErrorNotification() {
  if (auto* host = context()) host->showSnackBar("version.update_error", ui::SnackBarKind::error, kErrorDuration);
}

// The navigator is set before the service is registered, so whoever gets it from the locator can
// already show dialogs. The locator receives the same object that instance returns.
void registerVersionDialogs(di::ServiceLocator& locator, ui::Navigator& navigator) {
  VersionDialogService::instance().initialize(navigator);
  locator.registerSingletonIfAbsent<VersionDialogInterface>(VersionDialogService::shared());
}

}  // namespace ulvi
