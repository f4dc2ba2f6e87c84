#include "ulvi_common/presentation/dialogs/network_connectivity_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <utility>

#include "ulvi_common/presentation/features/network_config/network_config_screen.h"
#include "ulvi_common/presentation/features/network_config/network_page_parts.h"
#include "ulvi_common/presentation/features/network_config/store/connectivity_dialog_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {
namespace {

Gtk::Label* text(const std::string& t, const char* cls = nullptr) { return networkText(t, cls); }

Gtk::Widget* infoRow(const std::string& label, const std::string& value) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* l = text(label, "secondary-text");
  l->set_size_request(100, -1);
  row->pack_start(*l, Gtk::PACK_SHRINK);
  row->pack_start(*text(value, "monospace"), Gtk::PACK_EXPAND_WIDGET);
  return row;
}

std::unique_ptr<Gtk::Widget> interfaceCards(const ConnectivityDialogStore& store) {
  auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list->set_name("connectivityInterfaces");
  if (store.loading()) {
    auto* spinner = ui::named<Gtk::Spinner>("connectivityLoading");
    spinner->start();
    list->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else if (store.interfaces().empty()) {
    list->pack_start(*ui::named<Gtk::Label>("connectivityNoInterfaces", ui::tr("tevra.network.no_interfaces")),
                     Gtk::PACK_SHRINK);
  }
  if (!store.loading()) {
    for (const auto& i : store.interfaces()) {
      auto* card = ui::named<Gtk::Box>("connectivityInterface_" + i.name, Gtk::ORIENTATION_VERTICAL, 4);
      card->get_style_context()->add_class("interface-card");
      auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      head->pack_start(*networkIcon(i.type == "Ethernet" ? "network-wired-symbolic" : "network-wireless-symbolic", 20),
                       Gtk::PACK_SHRINK);
      head->pack_start(*text(i.name, "title-small"), Gtk::PACK_EXPAND_WIDGET);
      const auto badge = ConnectivityDialogStore::badgeOf(i);
      auto* pill = ui::named<Gtk::Label>("interfaceBadge_" + i.name, ui::tr(badge.key));
      pill->get_style_context()->add_class("status-badge");
      pill->get_style_context()->add_class(badge.look);
      head->pack_start(*pill, Gtk::PACK_SHRINK);
      card->pack_start(*head, Gtk::PACK_SHRINK);
      card->pack_start(*infoRow(ui::tr("tevra.network.type"), i.type), Gtk::PACK_SHRINK);
      card->pack_start(*infoRow(ui::tr("tevra.network.mac_address"), i.macAddress), Gtk::PACK_SHRINK);
      auto* ip = infoRow(ui::tr("tevra.network.ip_address"), i.ipAddress.value_or(ui::tr("common.none")));
      ip->set_name("interfaceIp_" + i.name);
      card->pack_start(*ip, Gtk::PACK_SHRINK);
      if (i.ssid) card->pack_start(*infoRow("SSID", *i.ssid), Gtk::PACK_SHRINK);
      list->pack_start(*card, Gtk::PACK_SHRINK);
    }
  }
  list->show_all();
  return list;
}

std::unique_ptr<Gtk::Widget> routeCards(const ConnectivityDialogStore& store) {
  auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list->set_name("connectivityRoutes");
  if (store.routes().empty()) {
    auto* none = ui::named<Gtk::Label>("connectivityNoRoutes", ui::tr("tevra.network.no_routes"));
    none->get_style_context()->add_class("warning-text");
    none->set_xalign(0);
    list->pack_start(*none, Gtk::PACK_SHRINK);
  }
  for (const auto& r : store.routes()) {
    const bool isDefault = ConnectivityDialogStore::isDefaultRoute(r);
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    card->get_style_context()->add_class("route-card");
    if (isDefault) card->get_style_context()->add_class("default-route");
    card->pack_start(*networkIcon(isDefault ? "network-server-symbolic" : "network-workgroup-symbolic", 20),
                     Gtk::PACK_SHRINK);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    lines->pack_start(*text(isDefault ? ui::tr("tevra.network.default_gateway") : r.destination,
                            isDefault ? "title-small" : "body-medium"),
                      Gtk::PACK_SHRINK);
    lines->pack_start(*text("via " + r.gateway + " dev " + r.interface, "route-detail"), Gtk::PACK_SHRINK);
    card->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    list->pack_start(*card, Gtk::PACK_SHRINK);
  }
  list->show_all();
  return list;
}

class NetworkConnectivityDialog final : public Gtk::Box {
 public:
  NetworkConnectivityDialog(ui::OverlayHost& host, std::shared_ptr<ConnectivityDialogStore> store,
                            std::function<base::async::Task<void>(ui::OverlayHost&)> openPage)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), host_(host), store_(std::move(store)), openPage_(std::move(openPage)) {
    set_name("networkConnectivityDialog");
    get_style_context()->add_class("connectivity-dialog");
    auto* title = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* titleIcon = networkIcon("network-wireless-offline-symbolic", 24);
    titleIcon->get_style_context()->add_class("error-text");
    title->pack_start(*titleIcon, Gtk::PACK_SHRINK);
    title->pack_start(*ui::named<Gtk::Label>("connectivityTitle", ui::tr("tevra.network.connectivity_lost")),
                      Gtk::PACK_SHRINK);
    title->get_style_context()->add_class("title-large");
    pack_start(*title, Gtk::PACK_SHRINK);

    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_propagate_natural_height(true);
    scroller->set_max_content_height(520);
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    content->set_size_request(600, -1);
    auto* warning = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    warning->get_style_context()->add_class("connectivity-warning");
    warning->pack_start(*networkIcon("dialog-warning-symbolic", 20), Gtk::PACK_SHRINK);
    warning->pack_start(*text(ui::tr("tevra.network.connectivity_lost_message")), Gtk::PACK_EXPAND_WIDGET);
    content->pack_start(*warning, Gtk::PACK_SHRINK);
    content->pack_start(*heading("tevra.network.interfaces"), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::manage(new ui::Observer([this] { return interfaceCards(*store_); })), Gtk::PACK_SHRINK);
    content->pack_start(*heading("tevra.network.routes"), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::manage(new ui::Observer([this] { return routeCards(*store_); })), Gtk::PACK_SHRINK);
    scroller->add(*content);
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

    auto* configure = ui::named<Gtk::Button>("configureNetworkButton", ui::tr("tevra.network.configure_network"));
    configure->set_image(*networkIcon("emblem-system-symbolic", 16));
    configure->set_always_show_image(true);
    configure->get_style_context()->add_class("suggested-action");
    configure->set_halign(Gtk::ALIGN_END);
    scope_.connect(configure->signal_clicked(), [this] { onConfigure().detach(); });
    pack_start(*configure, Gtk::PACK_SHRINK);
    show_all();
  }

  ~NetworkConnectivityDialog() override { store_->dispose(); }

 private:
  base::async::Task<void> onConfigure() {
    auto store = store_;
    if (openPage_) co_await openPage_(host_);
    // The page went: an immediate check of the monitor; the next tick reads its outcome (the store lives on
    // if the dialog went meanwhile).
    co_await store->configurationPageClosed();
  }

  ui::OverlayHost& host_;
  std::shared_ptr<ConnectivityDialogStore> store_;
  std::function<base::async::Task<void>(ui::OverlayHost&)> openPage_;
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<void> showNetworkConnectivityDialog(ui::OverlayHost& host) {
  co_await showNetworkConnectivityDialog(host, NetworkConnectivityDialogOptions{});
}

base::async::Task<void> showNetworkConnectivityDialog(ui::OverlayHost& host, NetworkConnectivityDialogOptions options) {
  if (!options.openConfigPage) options.openConfigPage = [](ui::OverlayHost& h) { return openNetworkConfigPage(h); };
  ui::DialogOptions placement;
  placement.placement = DialogPlacement::centred;
  placement.fitContent = true;
  placement.barrierLabel = "NetworkConnectivityDialog";
  auto openPage = std::move(options.openConfigPage);
  ConnectivityDialogStore::Options storeOptions{
      .monitor = options.monitor, .info = options.info, .scheduler = options.scheduler, .close = {}};
  // Started before the co_await: g++ 12 destroys a capturing lambda of a co_await expression twice.
  auto shown = host.openDialog(
      [&host, storeOptions, openPage](ui::DialogHandle handle) mutable -> std::unique_ptr<Gtk::Widget> {
        storeOptions.close = [handle] { handle.close(); };
        auto store = std::make_shared<ConnectivityDialogStore>(storeOptions);
        auto view = std::make_unique<NetworkConnectivityDialog>(host, store, openPage);
        store->open();
        return view;
      },
      placement);
  co_await std::move(shown);
}

}  // namespace ulvi
