/*
 * Builds the overlay shown while a login synchronises and keeps it in step with UserStore. Data
 * arrives by two paths: reactions on scope_ and the Observer redraw the progress, the step and the
 * server rows, while a plain store listener feeds the completion watcher that arms the delayed
 * onSyncComplete. The version text is loaded by a detached coroutine, which replaces the footer
 * when it is done. Work that can finish late checks a token from scope_ before it touches the
 * screen. The store is held by reference and has to outlive the screen.
 */
#include "ulvi_common/presentation/login/session/login_sync_screen.h"

#include <fmt/format.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <exception>
#include <vector>

#include "base/async/errors.h"
#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "ulvi_common/constants/package_info.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/login/session/session_widgets.h"
#include "ulvi_common/presentation/login/session/store/login_sync_model.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

// "2.4.1" with build "57" gives "2.4.1+57"; with build "0" or an empty build it stays "2.4.1".
std::string footerVersionText(const std::string& version, const std::string& buildNumber) {
  std::string text = version;
  if (!buildNumber.empty() && buildNumber != "0") text += "+" + buildNumber;
  return text;
}

namespace {

// Time between the detected completion and the callback; the timer belongs to the screen's scope
// and does not outlast it.
constexpr base::async::Millis kCompletionDelay{500};

// The switch has no default label, so a compiler can warn when a new enumerator gets no case. The
// return after it covers a value outside the enumerators.
const char* stepIconAsset(SyncStepIcon icon) {
  switch (icon) {
    case SyncStepIcon::shield:
      return "info-outline";
    case SyncStepIcon::business:
      return "org-business";
    case SyncStepIcon::cloudDownload:
      return "download";
    case SyncStepIcon::sensors:
      return "icon-sensor-enabled";
    case SyncStepIcon::settings:
      return "sensor-setup";
    case SyncStepIcon::doubleCheck:
      return "check";
    case SyncStepIcon::checkCircle:
      return "check-circle-outline";
  }
  return "check-circle-outline";
}

// Tints for the icon pictures only. The texts beside them are styled through classes such as
// sync-ready and sync-step-green, so changing a colour here does not change the text.
constexpr std::uint32_t kPrimary = 0xFF4CB3B3;
constexpr std::uint32_t kSyncGreen = 0xFF2E7D32;
constexpr std::uint32_t kSyncRed = 0xFFB72844;
constexpr std::uint32_t kGrey = 0xFF757575;
constexpr std::uint32_t kOrange = 0xFFF57C00;

// Returns null when there is nothing to show, either because the step shows no request states or
// because the list is empty. Otherwise it builds a complete new panel from the current list, so no
// row is updated in place and none can keep an old state.
std::unique_ptr<Gtk::Widget> buildApiPanel(const UserStore& store) {
  if (!syncShowsApiStatuses(store.syncCurrentStep())) return nullptr;
  const auto& statuses = store.syncApiStatuses();
  if (statuses.empty()) return nullptr;
  auto panel = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  panel->set_name("loginSyncApiStatusPanel");
  panel->get_style_context()->add_class("sync-api-panel");
  panel->set_margin_top(20);
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    const ApiStatusRow row = apiStatusRow(statuses[i]);
    // The starting values are the look of a waiting row, which is why that case below changes
    // nothing.
    const char* asset = "sensor-setup";
    std::uint32_t color = kOrange;
    const char* cls = "sync-waiting";
    switch (row.state) {
      case ApiRowState::ready:
        asset = "check-circle-outline", color = kSyncGreen, cls = "sync-ready";
        break;
      case ApiRowState::error:
        asset = "error-outline", color = kSyncRed, cls = "sync-error";
        break;
      case ApiRowState::offline:
        asset = "sensor-offline", color = kGrey, cls = "sync-offline";
        break;
      case ApiRowState::waiting:
        break;
    }
    // The row's index goes into the widget names, so the first row is loginSyncApiRow0 and its
    // state label loginSyncApiRowState0. The names follow the position in the list, not the
    // server.
    const std::string n = std::to_string(i);
    auto* line = ui::named<Gtk::Box>("loginSyncApiRow" + n, Gtk::ORIENTATION_HORIZONTAL, 8);
    line->set_margin_top(3);
    line->set_margin_bottom(3);
    line->pack_start(
        *Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset(asset), 16, color)),
        Gtk::PACK_SHRINK);
    auto* label = ui::named<Gtk::Label>("loginSyncApiRowLabel" + n, row.label);
    label->set_xalign(0);
    // A long server name is cut with an ellipsis, which leaves the state text at the end of the
    // row its full width.
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->get_style_context()->add_class("sync-api-name");
    line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    auto* state = ui::named<Gtk::Label>("loginSyncApiRowState" + n, row.stateText);
    state->get_style_context()->add_class("sync-api-state");
    state->get_style_context()->add_class(cls);
    line->pack_start(*state, Gtk::PACK_SHRINK);
    panel->pack_start(*line, Gtk::PACK_SHRINK);
  }
  panel->show_all();
  return panel;
}

class LoginSyncScreen final : public Gtk::ScrolledWindow {
 public:
  // The scheduler is picked from options_, not from the moved-from parameter, so options_ has to
  // stay declared before scheduler_. The watcher starts from the step the store has now, and later
  // notifications are judged against that.
  LoginSyncScreen(UserStore& store, LoginSyncScreenOptions options)
      : store_(store),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
        watcher_(store.syncCurrentStep()) {
    set_name("loginSyncScreen");
    get_style_context()->add_class("login-sync-screen");
    // No sideways scrolling: the column's width comes from fitWidth(), and content that is too
    // tall scrolls vertically.
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    Logger::instance().user(fmt::format("🔄 SYNC: LoginSyncScreen initState - currentStep: {}, isSyncing: {}",
                                        store.syncCurrentStep(), store.isSyncingAfterLogin()));

    column_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    column_->set_halign(Gtk::ALIGN_CENTER);
    column_->set_margin_top(48);
    add(*column_);

    column_->pack_start(*brandLogo("loginSyncLogo", false), Gtk::PACK_SHRINK);
    auto* title = ui::named<Gtk::Label>("loginSyncTitle", ui::tr("login.sync.title"));
    title->get_style_context()->add_class("headline-large");
    title->set_justify(Gtk::JUSTIFY_CENTER);
    title->set_margin_top(48);
    column_->pack_start(*title, Gtk::PACK_SHRINK);
    auto* wait = ui::named<Gtk::Label>("loginSyncPleaseWait", ui::tr("login.sync.please_wait"));
    wait->get_style_context()->add_class("body-large");
    wait->get_style_context()->add_class("dim-label");
    wait->set_justify(Gtk::JUSTIFY_CENTER);
    wait->set_line_wrap(true);
    wait->set_margin_top(8);
    column_->pack_start(*wait, Gtk::PACK_SHRINK);

    auto* bar = ui::named<Gtk::ProgressBar>("loginSyncProgressBar");
    bar->get_style_context()->add_class("sync-progress");
    bar->set_margin_top(48);
    column_->pack_start(*bar, Gtk::PACK_SHRINK);
    auto* percent = ui::named<Gtk::Label>("loginSyncProgressPercent");
    percent->get_style_context()->add_class("sync-percent");
    percent->set_margin_top(12);
    column_->pack_start(*percent, Gtk::PACK_SHRINK);

    auto* step = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    step->set_halign(Gtk::ALIGN_CENTER);
    step->set_margin_top(40);
    auto* icon = ui::named<Gtk::Image>("loginSyncStepIcon");
    auto* spinner = ui::named<Gtk::Spinner>("loginSyncStepSpinner");
    spinner->set_size_request(28, 28);
    auto* message = ui::named<Gtk::Label>("loginSyncStepMessage");
    message->get_style_context()->add_class("body-large");
    message->get_style_context()->add_class("sync-step-message");
    message->set_line_wrap(true);
    message->set_justify(Gtk::JUSTIFY_CENTER);
    step->pack_start(*icon, Gtk::PACK_SHRINK);
    step->pack_start(*spinner, Gtk::PACK_SHRINK);
    step->pack_start(*message, Gtk::PACK_SHRINK);
    column_->pack_start(*step, Gtk::PACK_SHRINK);

    auto* panel = Gtk::make_managed<ui::Observer>([this] { return buildApiPanel(store_); });
    column_->pack_start(*panel, Gtk::PACK_SHRINK);

    footerSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    footerSlot_->set_margin_top(48);
    column_->pack_start(*footerSlot_, Gtk::PACK_SHRINK);
    // The footer is there from the start with an empty version, and loadVersion() replaces it
    // later. footerSlot_ must exist before this call.
    setFooter(std::string());

    show_all();
    // Set after show_all(), which has to show both once. From here on a show_all() from a parent
    // skips them, so it cannot bring back the one of the two that the step reaction has hidden.
    icon->set_no_show_all(true);
    spinner->set_no_show_all(true);

    scope_.react([this] { return store_.syncProgress(); },
                 [bar, percent](double p) {
                   // The bar takes a fraction from 0 to 1, so a progress of 1.2 fills it and -0.1
                   // leaves it empty.
                   bar->set_fraction(p < 0 ? 0 : p > 1 ? 1 : p);
                   percent->set_text(std::to_string(syncPercent(p)) + "%");
                 });
    scope_.react([this] { return syncStepView(store_.syncCurrentStep()); },
                 [icon, spinner, message](const SyncStepView& v) {
                   message->set_text(ui::tr(v.messageKey));
                   for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(message), static_cast<Gtk::Widget*>(spinner)}) {
                     auto style = w->get_style_context();
                     // The opposite class is removed before the new one is added, so a widget
                     // never carries both colours after a step change.
                     style->remove_class(v.green ? "sync-step-primary" : "sync-step-green");
                     style->add_class(v.green ? "sync-step-green" : "sync-step-primary");
                   }
                   icon->set(ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset(stepIconAsset(v.icon)), 28,
                                                                   v.green ? kSyncGreen : kPrimary));
                   // Icon and spinner share one place in the row, and exactly one of them is
                   // visible. The spinner is also stopped when hidden, so it does not keep
                   // animating unseen.
                   icon->set_visible(!v.spinning);
                   spinner->set_visible(v.spinning);
                   if (v.spinning) {
                     spinner->start();
                   } else {
                     spinner->stop();
                   }
                 });
    // The width to fit is known only once the screen sits in a window, and it changes with each
    // resize, hence both signals.
    scope_.connect(signal_hierarchy_changed(), [this](Gtk::Widget*) { fitWidth(); });
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation&) { fitWidth(); });

    // Registered last, when the widgets exist. This listener is not held by scope_, so the
    // destructor has to remove it by its id.
    listener_ = store_.addListener([this] { onStoreChanged(); });
    loadVersion().detach();
  }

  ~LoginSyncScreen() override {
    Logger::instance().user("🔄 SYNC: LoginSyncScreen dispose called");
    // The listener captures a bare this; left in the store, it would be called on a destroyed
    // screen.
    store_.removeListener(listener_);
  }

 private:
  // Runs on every store notification, not just on step changes; the watcher decides which one
  // counts as completion. The log line comes before onNotify() so that it shows the watcher's step
  // from before this notification.
  void onStoreChanged() {
    const std::string step = store_.syncCurrentStep();
    Logger::instance().user(
        fmt::format("🔄 SYNC: LoginSyncScreen listener called - step changed: {} -> {}, progress: {}",
                    watcher_.lastStep(), step, store_.syncProgress()));
    // There is no other guard against arming a second timer here: that the callback comes once
    // rests on onNotify() returning true once.
    if (!watcher_.onNotify(step, store_.isSyncingAfterLogin())) return;
    Logger::instance().user("🔄 SYNC: LoginSyncScreen detected completion, calling onSyncComplete in 500ms");
    auto alive = scope_.token();
    // The timer is kept by the scope, so it goes with the screen, and the token is tested before
    // any member is used. A screen closed 300 ms after completion therefore never calls
    // onSyncComplete.
    scope_.keep(scheduler_.after(kCompletionDelay, [this, alive] {
      if (!alive) return;
      Logger::instance().user("🔄 SYNC: LoginSyncScreen calling onSyncComplete now");
      if (options_.onSyncComplete) options_.onSyncComplete();
    }));
  }

  // The token is taken before the first suspension, since this may be gone when the lookup
  // resumes. Nobody awaits the task, so a failure ends here with a log line and the footer keeps
  // its version-less form.
  base::async::Task<void> loadVersion() {
    auto alive = scope_.token();
    std::string text;
    try {
      const PackageInfo info = co_await PackageInfoSource::current().load();
      text = footerVersionText(info.version, info.buildNumber);
    } catch (...) {
      if (alive)
        Logger::instance().user("🔄 Error loading version: " + base::async::describeError(std::current_exception()));
      co_return;
    }
    if (!alive) co_return;  // the screen went while the lookup ran
    setFooter(text);
  }

  // Called twice in the normal course, first with an empty text and then with the loaded version.
  // The old footer is destroyed first, which also takes it out of the slot, so the slot holds one
  // footer at most. footer_ owns the widget; the slot only displays it.
  void setFooter(const std::string& versionText) {
    footer_.reset();
    if (options_.footer) {
      footer_ = options_.footer(versionText);
    } else {
      // With no version yet the label stays blank instead of showing the word for "version" with
      // nothing behind it.
      auto label = std::make_unique<Gtk::Label>(
          versionText.empty() ? std::string() : ui::tr("common.footer.version") + " " + versionText);
      label->set_name("loginSyncVersion");
      label->get_style_context()->add_class("label-small");
      footer_ = std::move(label);
    }
    // The caller's footer function may return null; the slot then stays empty.
    if (!footer_) return;
    footerSlot_->pack_start(*footer_, Gtk::PACK_SHRINK);
    footer_->show_all();
  }

  // The login body's rule: the whole width below 600, half of it up to 1000, 30 % from 1000.
  void fitWidth() {
    // A window 500 wide gives a column of 452, 800 gives 400 and 1200 gives 360.
    const double width = ui::contextWidth(*this);
    const auto size = ui::widthClass(width);
    const int content = static_cast<int>(size == ui::WidthClass::sizeM   ? width - 48
                                         : size == ui::WidthClass::sizeL ? width * 0.5
                                                                         : width * 0.3);
    // This runs inside size allocation, and a size request queues another layout, so an unchanged
    // width must stop here or the layout would keep triggering itself. A window of 48 or less
    // would give no positive width and leaves the last one in place.
    if (content == contentWidth_ || content <= 0) return;
    contentWidth_ = content;
    column_->set_size_request(content, -1);
  }

  UserStore& store_;
  LoginSyncScreenOptions options_;
  base::async::Scheduler& scheduler_;
  SyncCompletionWatcher watcher_;
  // Managed widgets owned by their containers; these pointers are valid as long as the screen's
  // widget tree.
  Gtk::Box* column_ = nullptr;
  Gtk::Box* footerSlot_ = nullptr;
  std::unique_ptr<Gtk::Widget> footer_;
  int contentWidth_ = 0;
  std::size_t listener_ = 0;
  ui::Scope scope_;  // last: reactions, connections and the completion timer go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeLoginSyncScreen(UserStore& userStore, LoginSyncScreenOptions options) {
  return std::make_unique<LoginSyncScreen>(userStore, std::move(options));
}

}  // namespace ulvi
