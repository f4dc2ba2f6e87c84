/*
 * Decides which page the home route shows and replaces it when the decision changes. HomeScreen
 * creates a HomeScreenStore, and an Observer that reads the store's choice() builds the matching
 * page: the set-up login, the organization change, the configuration wait or the caller's kiosk
 * view. Messages take a second path, from the store through a listener to a snack bar on the
 * overlay host. The locator overload of makeHomeScreen only gathers the options from registered
 * services and passes them to the plain one.
 */
#include "tevra/presentation/features/home/home_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/home/admin_invitation_screen.h"
#include "tevra/presentation/features/home/home_texts.h"
#include "tevra/presentation/features/home/organization_change_screen.h"
#include "tevra/presentation/features/home/store/home_screen_store.h"
#include "tevra/presentation/features/home/store/home_session.h"
#include "tevra/presentation/features/home/store/kiosk_setup_login_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/services/organization/organization_analytics_service.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::home {

namespace {

// The waiting screen while the kiosk moves itself to the signed-in administrator's organization; a person who
// may not set the kiosk up reads why before the logout.
class ClientConfigScreen final : public Gtk::Box {
 public:
  // Keeps `store` by reference in its reaction, so the caller must hold the store for as long as
  // this page lives; HomeScreen does.
  explicit ClientConfigScreen(HomeScreenStore& store) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
    set_name("homeClientConfigScreen");
    get_style_context()->add_class("home-setup-page");
    set_halign(Gtk::ALIGN_CENTER);
    set_valign(Gtk::ALIGN_CENTER);
    pack_start(*logo(true), Gtk::PACK_SHRINK);
    auto* icon =
        Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf("assets/icons/v2/settings.svg", 48));
    pack_start(*icon, Gtk::PACK_SHRINK);
    title_ = ui::named<Gtk::Label>("homeClientConfigTitle");
    title_->get_style_context()->add_class("screen-title");
    line_ = ui::named<Gtk::Label>("homeClientConfigLine");
    line_->set_line_wrap(true);
    line_->set_justify(Gtk::JUSTIFY_CENTER);
    auto* spinner = ui::named<Gtk::Spinner>("homeClientConfigProgress");
    spinner->start();
    wait_ = ui::named<Gtk::Label>("homeClientConfigWait", ui::tr("tevra.home.please_wait"));
    // The list's type is spelled out because the pointers have different widget types and would
    // not deduce to one. Its order is the order on the screen.
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{title_, line_, spinner, wait_})
      pack_start(*w, Gtk::PACK_SHRINK);
    // Before the reaction, so that a show_all() does not bring back the spinner and the wait label
    // it hides.
    show_all();
    scope_.react(
        [&store] {
          const auto label = store.userOrganizationLabel();
          // An organization without a label is shown as the translated "unknown" text, so the
          // sentence below never has a gap.
          return std::make_pair(store.clientRefused(), label ? *label : ui::tr("tevra.home.unknown"));
        },
        [this, spinner](const std::pair<bool, std::string>& state) {
          const bool refused = state.first;
          title_->set_text(
              ui::tr(refused ? "tevra.home.configuration_needs_admin_title" : "tevra.home.configuring_kiosk"));
          // For the label "North Depot", the mark {organization} in the translated line becomes
          // "North Depot"; the refusal text takes no value.
          line_->set_text(refused ? ui::tr("tevra.home.configuration_needs_admin")
                                  : fill(ui::tr("tevra.home.configuring_for"), {{"organization", state.second}}));
          // After a refusal there is nothing to wait for, so the spinner and the wait label go and
          // only the reason stays.
          spinner->set_visible(!refused);
          wait_->set_visible(!refused);
        });
  }

 private:
  Gtk::Label* title_ = nullptr;
  Gtk::Label* line_ = nullptr;
  Gtk::Label* wait_ = nullptr;
  ui::Scope scope_;
};

// The constructor's order matters: the store first, then the listener and the observer that depend
// on it, and the store's start last, so that messages or choices it brings about are not missed.
class HomeScreen final : public Gtk::Box {
 public:
  explicit HomeScreen(HomeScreenOptions options) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
    set_name("homeScreen");
    // The options are copied rather than moved from, because build() later hands the same session
    // to the set-up login.
    store_ = HomeScreenStore::create({.session = options_.session,
                                      .isLinuxKiosk = options_.isLinuxKiosk,
                                      .navigate = options_.navigate,
                                      .scheduler = options_.scheduler});
    store_->setSnackListener([this](const HomeSnack& snack) { show(snack); });
    observer_ = std::make_unique<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      // Read outside untracked() on purpose: this is the read that subscribes the observer to the
      // choice.
      const auto choice = store_->choice();
      // Only the choice rebuilds the page: what the screens read while they are built is theirs.
      return base::rx::untracked([&] { return build(choice); });
    });
    pack_start(*observer_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    store_->start();
  }
  // The store is shared with the organization change page and may outlive this screen, while the
  // listener captures `this`; it is therefore removed here.
  ~HomeScreen() override { store_->setSnackListener(nullptr); }

 private:
  // Names for the log line only. The switch has no default, so a compiler can warn when a new
  // choice is not handled; the return after it covers kioskView.
  static const char* nameOf(HomeScreenChoice choice) {
    switch (choice) {
      case HomeScreenChoice::adminInvitation:
        return "kiosk set-up login";
      case HomeScreenChoice::organizationChange:
        return "organization change";
      case HomeScreenChoice::clientConfiguration:
        return "kiosk configuration";
      case HomeScreenChoice::kioskView:
        break;
    }
    return "kiosk view";
  }

  // Runs anew for each choice the observer sees and returns a fresh page, so what was typed into
  // an earlier one is not carried over.
  std::unique_ptr<Gtk::Widget> build(HomeScreenChoice choice) {
    // What a run's log shows of the screen.
    ulvi::smartPrint(std::string("HomeScreen: showing the ") + nameOf(choice));
    switch (choice) {
      case HomeScreenChoice::adminInvitation: {
        // Each showing of the set-up login gets its own store, whereas the other two set-up pages
        // work on this screen's store_.
        auto login = KioskSetupLoginStore::create({.session = options_.session, .connectivity = options_.connectivity});
        return makeAdminInvitationScreen(std::move(login), {.openNetworkConfig = options_.openNetworkConfig});
      }
      case HomeScreenChoice::organizationChange:
        return makeOrganizationChangeScreen(store_, {.fleet = options_.fleet,
                                                     .waitForOrganizations = options_.waitForOrganizations,
                                                     .recordOrganizationOpened = options_.recordOrganizationOpened});
      case HomeScreenChoice::clientConfiguration:
        return std::make_unique<ClientConfigScreen>(*store_);
      case HomeScreenChoice::kioskView:
        break;
    }
    // The observer still gets a widget when no kiosk view was given: an empty box instead of null.
    if (options_.kioskView) return options_.kioskView();
    return std::make_unique<Gtk::Box>();
  }

  void show(const HomeSnack& snack) {
    // Without an overlay host above this widget the message is dropped.
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    std::string text = fill(ui::tr(snack.key), snack.values);
    if (!snack.details.empty()) {
      std::string details;
      // A line break goes before each detail but the first: "a" and "b" become "a\nb", which then
      // fills the {details} mark under the main message.
      for (const auto& d : snack.details) details += (details.empty() ? "" : "\n") + d;
      text += "\n" + fill(ui::tr("tevra.home.error_details"), {{"details", details}});
    }
    showTextSnackBar(*host, snack.key, text, snack.success);
  }

  HomeScreenOptions options_;
  std::shared_ptr<HomeScreenStore> store_;
  // Declared after store_ and so destroyed before it, since its builder reads the store.
  std::unique_ptr<ui::Observer> observer_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeHomeScreen(HomeScreenOptions options) {
  return std::make_unique<HomeScreen>(std::move(options));
}

std::unique_ptr<Gtk::Widget> makeHomeScreen(ulvi::di::ServiceLocator& locator,
                                            std::function<std::unique_ptr<Gtk::Widget>()> kioskView,
                                            std::function<void(std::string)> navigate,
                                            std::function<void()> openNetworkConfig) {
  HomeScreenOptions options;
  options.openNetworkConfig = std::move(openNetworkConfig);
  options.kioskView = std::move(kioskView);
  options.session = makeLocatorHomeSession(locator);
  options.navigate = std::move(navigate);
  // Stays null when no monitor is registered, which stands for the default named in the options.
  options.connectivity = locator.tryGet<ulvi::ConnectivityMonitorService>().get();
  if (auto fleet = locator.tryGet<ulvi::FleetStore>()) {
    options.fleet = fleet.get();
    // The lambda holds its own copy of the handle. As HomeScreen keeps the options, this also
    // keeps the store behind the raw options.fleet alive.
    options.waitForOrganizations = [fleet] { return fleet->waitForOrganizations(); };
  }
  options.recordOrganizationOpened = [](std::string label) {
    // Detached, so opening an organization does not wait for the record of it.
    ulvi::OrganizationAnalyticsService::instance().recordOrganizationOpened(std::move(label)).detach();
  };
  return makeHomeScreen(std::move(options));
}

}  // namespace tevra::home
