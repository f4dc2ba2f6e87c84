/*
 * Builds a scrollable page around the card from makeNetworkConfigurationsCard and starts the loads
 * behind it. The constructor loads once if an organization is already current, then a reaction on
 * that organization's label starts the later loads. Each load runs as a detached coroutine on the
 * Wi-Fi store, so the page neither waits for it nor handles its result. The factory returns the
 * page bare or wrapped in the scaffold.
 */
#include "tevra/presentation/features/admin/sotra/network/network_configurations_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <optional>
#include <string>
#include <utility>

#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_configurations_card.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::network {
namespace {

class NetworkConfigurationsScreen final : public Gtk::Box {
 public:
  NetworkConfigurationsScreen(ulvi::di::ServiceLocator& locator, NetworkScreenOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        wifi_(locator.get<ulvi::WifiConfigurationStore>()),
        fleet_(locator.get<ulvi::FleetStore>()) {
    set_name("networkConfigurationsScreen");
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    body->set_margin_top(8);
    body->set_margin_start(12);
    body->set_margin_end(12);
    card_ = makeNetworkConfigurationsCard(locator, NetworkCardOptions{.scheduler = options.scheduler});
    body->pack_start(*card_, Gtk::PACK_SHRINK);
    scroll->add(*body);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // The reaction below answers label changes, so an organization that is already current needs
    // this first load.
    if (fleet_->currentOrganization()) load();
    // The tracked value is the label, not the organization object: a new object with the same
    // label loads nothing, and neither does a change to no organization.
    scope_.keep(base::rx::reaction(
        [this]() -> std::optional<std::string> {
          const auto organization = fleet_->currentOrganization();
          return organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
        },
        [this](const std::optional<std::string>& label) {
          if (label) load();
        }));
    show_all();
  }

 private:
  void load() {
    // The store is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures would die with this temporary lambda at the end of the statement. The copy
    // also keeps the store alive if the page is destroyed during the load.
    [](std::shared_ptr<ulvi::WifiConfigurationStore> store) -> base::async::Task<void> {
      try {
        co_await store->loadWifiConfigurations();
      } catch (const std::exception& e) {
        ulvi::Logger::instance().userError(std::string("NetworkConfigurationsScreen: loadWifiConfigurations failed: ") +
                                           e.what());
      }
    }(wifi_)
                                                                   .detach();
  }

  std::shared_ptr<ulvi::WifiConfigurationStore> wifi_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  // Owned here although packed into the body, since a widget that is not managed stays the
  // property of its unique_ptr.
  std::unique_ptr<Gtk::Widget> card_;
  // Destroyed first, which ends the reaction while fleet_ and wifi_, which its lambdas use through
  // `this`, still exist.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNetworkConfigurationsScreen(ulvi::di::ServiceLocator& locator,
                                                             NetworkScreenOptions options) {
  auto screen = std::make_unique<NetworkConfigurationsScreen>(locator, options);
  if (!options.frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "sotra.drawer.network", .backgroundClass = ""});
}

}  // namespace tevra::admin::sotra::network
