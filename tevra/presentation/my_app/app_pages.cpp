#include "tevra/presentation/my_app/app_pages.h"

#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <optional>
#include <string>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/care_units/view/care_units_screen.h"
#include "tevra/presentation/features/admin/notifications/component/notification_edit_dialog/notification_edit_dialog.h"
#include "tevra/presentation/features/admin/notifications/notifications_screen.h"
#include "tevra/presentation/features/admin/sotra/network/network_configurations_screen.h"
#include "tevra/presentation/features/admin/sotra/sensors/screen/sotra_sensors_screen.h"
#include "tevra/presentation/features/admin/sotra/setup/sotra_setup_screen.h"
#include "tevra/presentation/features/admin/sotra/troubleshooting/sensor_notifications_section.h"
#include "tevra/presentation/features/admin/sotra/troubleshooting/troubleshooting_screen.h"
#include "tevra/presentation/features/admin/user/view/users_screen.h"
#include "tevra/presentation/features/calibration/orientation_assistant_panel.h"
#include "tevra/presentation/features/home/home_screen.h"
#include "tevra/presentation/features/insights/events_screen/events_screen.h"
#include "tevra/presentation/features/insights/statistics_screen/statistics_screen.h"
#include "tevra/presentation/features/insights/utils/insights_dialog_utils.h"
#include "tevra/presentation/features/messaging/notification_preferences_view.h"
#include "tevra/presentation/features/sessions/landing_pages.h"
#include "tevra/presentation/features/ticketing/ticket_detail_screen.h"
#include "tevra/presentation/features/ticketing/tickets_screen.h"
#include "tevra/presentation/my_app/app_router.h"
#include "tevra/presentation/my_app/kiosk_page.h"
#include "tevra/presentation/my_app/login_page.h"
#include "tevra/presentation/my_app/utils/deep_links/deep_link_handler.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/presentation/features/network_config/network_config_screen.h"
#include "ulvi_common/presentation/features/organization/common_organization_selector.h"
#include "ulvi_common/presentation/features/organization/store/organization_selector_store.h"
#include "ulvi_common/presentation/kiosk/provisioning/kiosk_provisioning_page.h"
#include "ulvi_common/presentation/login/smart/smart_login_wiring.h"
#include "ulvi_common/presentation/login/widgets/login_screen.h"
#include "ulvi_common/presentation/ui/navigator.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/karvo_app.h"

namespace tevra::presentation::my_app {

using ulvi::di::ServiceLocator;

const ulvi::SmartLoginWiring& smartLogin() {
  static const ulvi::SmartLoginWiring none;
  static std::optional<ulvi::SmartLoginWiring> made;
  if (made) return *made;
  auto& locator = ServiceLocator::current();
  auto router = locator.tryGet<AppRouter>();
  if (!router) return none;
  made = ulvi::makeSmartLoginWiring(locator, router->navigator().host());
  return *made;
}

void openNetworkConfig() {
  auto router = ServiceLocator::current().tryGet<AppRouter>();
  if (!router) return;
  ulvi::openNetworkConfigPage(router->navigator().host()).detach();
}

void installAppPages(AppRouter& router) {
  // The notification history's channel names open the channel's editor.
  tevra::insights::setNotificationChannelOpener(
      [](ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableNotificationChannel> channel) {
        return tevra::admin::notifications::showNotificationEditDialog(host, std::move(channel), false, {});
      });
  router.setPage("/login", [](const AppRouter::RouteState&) {
    auto& locator = ServiceLocator::current();
    ulvi::LoginScreenOptions options = loginPageOptions(locator.get<ulvi::UserStore>(), openNetworkConfig);
    options.offerPatternSetup = smartLogin().offerPatternSetup;
    return ulvi::makeLoginScreen(locator, std::move(options));
  });
  // The home screen shows the kiosk page, or the kiosk set-up screens while the kiosk is the maker's.
  router.setPage("/kiosk", [r = &router](const AppRouter::RouteState&) {
    return tevra::home::makeHomeScreen(
        ServiceLocator::current(), [] { return makeKioskPage(); }, [r](std::string route) { r->go(route); },
        openNetworkConfig);
  });
  router.setPage("/kiosk-provisioning", [](const AppRouter::RouteState&) { return ulvi::makeKioskProvisioningPage(); });
  // An administrator of a core-server organization lands on the Sotra setup screen (the router's home choice);
  // rebuilt when the values of the choice change, not on the chosen screen's own reads.
  router.setPage("/home", [r = &router](const AppRouter::RouteState&) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<ui::Observer>([r]() -> std::unique_ptr<Gtk::Widget> {
      const auto& choice = r->services().homeShowsSotraSetup;
      const bool setup = choice && choice();
      return base::rx::untracked([&]() -> std::unique_ptr<Gtk::Widget> {
        if (setup) return tevra::admin::sotra::setup::makeSotraSetupScreen(ServiceLocator::current());
        return tevra::home::makeHomeScreen(
            ServiceLocator::current(), [] { return makeKioskPage(); }, [r](std::string route) { r->go(route); },
            openNetworkConfig);
      });
    });
  });
  // The common organization selector; choosing an organization or a user to impersonate goes home.
  router.setPage("/organization-selector", [r = &router](const AppRouter::RouteState&) {
    namespace organization = ulvi::organization;
    auto& locator = ServiceLocator::current();
    auto services = organization::OrganizationSelectorStore::Services::fromLocator(locator);
    services.onSelected = [r] { r->goLater("/home"); };
    organization::CommonOrganizationSelectorOptions options;
    options.host = &r->navigator().host();
    options.title = ui::tr("common.organization_selector_title");
    options.subtitle = ui::tr("common.organization_selector_subtitle");
    options.linuxKiosk = ulvi::KarvoApp::isLinuxKiosk();
    auto page = organization::makeCommonOrganizationSelector(
        locator, organization::OrganizationSelectorStore::create(std::move(services)), std::move(options));
    page->set_name("organizationSelectorPage");
    return page;
  });
  router.setPage("/admin/notification-management", [](const AppRouter::RouteState&) {
    return tevra::admin::notifications::makeNotificationsScreen(ServiceLocator::current());
  });
  router.setPage("/notification-preferences",
                 [](const AppRouter::RouteState&) { return tevra::messaging::makeNotificationPreferencesScreen(); });
  router.setPage("/admin/user-management", [](const AppRouter::RouteState&) {
    return tevra::admin::user::makeUsersScreen(ServiceLocator::current());
  });
  router.setPage("/admin/care-units", [](const AppRouter::RouteState&) {
    return tevra::admin::care_units::makeCareUnitsScreen(ServiceLocator::current());
  });
  router.setPage("/admin/sotra/network", [](const AppRouter::RouteState&) {
    return tevra::admin::sotra::network::makeNetworkConfigurationsScreen(ServiceLocator::current());
  });
  // The troubleshooting lines that ask for an orientation open the sensor's orientation assistant.
  tevra::admin::sotra::troubleshooting::setOrientationAssistantOpener(
      [](ui::OverlayHost& host, std::shared_ptr<ulvi::ObservableRoom> room) {
        tevra::calibration::OrientationAssistantPanel::show(host, std::move(room)).detach();
      });
  router.setPage("/admin/sotra/troubleshooting", [](const AppRouter::RouteState&) {
    return tevra::admin::sotra::troubleshooting::makeTroubleshootingScreen(ServiceLocator::current());
  });
  router.setPage("/admin/sotra/setup", [](const AppRouter::RouteState&) {
    return tevra::admin::sotra::setup::makeSotraSetupScreen(ServiceLocator::current());
  });
  // The Sotra sensors, first filtered by the route's "filter".
  router.setPage("/admin/sotra/sensors", [r = &router](const AppRouter::RouteState& state) {
    tevra::admin::sotra::sensors::SotraSensorsScreenOptions options;
    options.filter = state.location.queryParameter("filter");
    options.navigate = [r](std::string route) { r->goLater(std::move(route)); };
    return tevra::admin::sotra::sensors::makeSotraSensorsScreen(ServiceLocator::current(), std::move(options));
  });
  // The public landing pages of the e-mailed links; their timed navigations leave on a later turn.
  router.setPage("/app/sessions/invitation", [r = &router](const AppRouter::RouteState& state) {
    namespace sessions = presentation::features::sessions;
    return sessions::makeInvitationLandingPage(
        sessions::makeInvitationLandingStore(ServiceLocator::current(), state.location.queryParameter("token"),
                                             [r](const std::string& location) { r->goLater(location); }));
  });
  router.setPage("/app/sessions/reset", [r = &router](const AppRouter::RouteState& state) {
    namespace sessions = presentation::features::sessions;
    return sessions::makeResetPasswordLandingPage(sessions::makeResetPasswordLandingStore(
        ServiceLocator::current(), state.location.queryParameter("token"), state.location.queryParameter("i"),
        [r](const std::string& location) { r->goLater(location); }));
  });
  // The events screen, also with a video to open (its organization in "o"); a video route without identifier is
  // a plain page.
  router.setPage("/insights/alert-list", [](const AppRouter::RouteState&) {
    tevra::insights::EventsScreenOptions options;
    options.pendingVideo = [] { return DeepLinkHandler::instance().getPendingVideoParams(); };
    options.followWindow = true;
    return tevra::insights::makeEventsScreen(std::move(options));
  });
  router.setPage("/insights/statistics",
                 [](const AppRouter::RouteState&) { return tevra::insights::makeStatisticsScreen(); });
  router.setPage("/video/:videoId", [](const AppRouter::RouteState& state) -> std::unique_ptr<Gtk::Widget> {
    const auto id = state.params.find("videoId");
    if (id == state.params.end() || id->second.empty()) {
      auto label = std::make_unique<Gtk::Label>(ui::tr("video.missing_id"));
      label->set_name("missingVideoId");
      return label;
    }
    tevra::insights::EventsScreenOptions options;
    options.videoId = id->second;
    options.organizationLabel = state.location.queryParameter("o");
    options.pendingVideo = [] { return DeepLinkHandler::instance().getPendingVideoParams(); };
    options.followWindow = true;
    return tevra::insights::makeEventsScreen(std::move(options));
  });
  // The support tickets: the list, and one ticket at its own route (0 for an id that is not a number).
  router.setPage("/admin/ticketing", [](const AppRouter::RouteState&) {
    return presentation::features::ticketing::makeTicketsScreen(ServiceLocator::current());
  });
  router.setPage("/admin/ticketing/:id", [r = &router](const AppRouter::RouteState& state) {
    namespace ticketing = presentation::features::ticketing;
    ticketing::TicketDetailScreenOptions options;
    const auto id = state.params.find("id");
    options.ticketId = ticketing::ticketIdFromRoute(id == state.params.end() ? std::string() : id->second);
    options.onLeave = [r] { r->goLater("/admin/ticketing"); };
    return ticketing::makeTicketDetailScreen(std::move(options));
  });
}

}  // namespace tevra::presentation::my_app
