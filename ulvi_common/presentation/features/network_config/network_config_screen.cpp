#include "ulvi_common/presentation/features/network_config/network_config_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "base/async/completer.h"
#include "ulvi_common/presentation/features/network_config/network_page_parts.h"
#include "ulvi_common/presentation/features/network_config/store/network_config_page_store.h"
#include "ulvi_common/presentation/features/network_config/wifi_network_form.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/ui/ui_kit.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace ulvi {
namespace {

using Store = NetworkConfigPageStore;

class NetworkConfigScreen final : public Gtk::Box {
 public:
  NetworkConfigScreen(std::shared_ptr<Store> store, std::function<void()> close)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), store_(std::move(store)), close_(std::move(close)) {
    set_name("networkConfigScreen");
    get_style_context()->add_class("network-page");
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_halign(Gtk::ALIGN_CENTER);
    column->set_margin_top(24);
    column->set_margin_bottom(24);
    scroller->add(*column);

    const bool kiosk = store_->kiosk();
    column->set_size_request(kiosk ? 600 : 400, -1);
    column->pack_start(*networkIcon(kiosk ? "network-wireless-symbolic" : "network-wireless-offline-symbolic", 64),
                       Gtk::PACK_SHRINK);
    auto* title = ui::named<Gtk::Label>("networkConfigTitle", ui::tr("tevra.network.configuration"));
    title->get_style_context()->add_class("headline-large");
    column->pack_start(*title, Gtk::PACK_SHRINK);
    if (!kiosk) {
      column->pack_start(*wrapped("networkNotAvailableText", ui::tr("tevra.network.not_available")), Gtk::PACK_SHRINK);
      column->pack_start(*cancelButton(), Gtk::PACK_SHRINK);
      column->pack_start(*ui::copyrightFooter("networkConfigFooter"), Gtk::PACK_SHRINK);
      show_all();
      return;
    }
    column->pack_start(*wrapped("networkConfigDescription", ui::tr("tevra.network.configuration_description")),
                       Gtk::PACK_SHRINK);
    auto* card = ui::named<Gtk::Box>("networkConfigForm", Gtk::ORIENTATION_VERTICAL, 16);
    card->get_style_context()->add_class("network-card");
    column->pack_start(*card, Gtk::PACK_SHRINK);
    column->pack_start(*ui::copyrightFooter("networkConfigFooter"), Gtk::PACK_SHRINK);

    card->pack_start(*observe([this] { return statusBanner(*store_); }), Gtk::PACK_SHRINK);
    card->pack_start(*heading("tevra.network.interfaces"), Gtk::PACK_SHRINK);
    card->pack_start(*observe([this] { return interfaceCards(*store_); }), Gtk::PACK_SHRINK);
    card->pack_start(*heading("tevra.network.connection_type"), Gtk::PACK_SHRINK);
    card->pack_start(*connectionType(), Gtk::PACK_SHRINK);
    wifiPart_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    wifiPart_->pack_start(*Gtk::manage(makeWifiNetworkForm(store_).release()), Gtk::PACK_SHRINK);
    wifiPart_->pack_start(*observe([this] {
      return savedProfiles(*store_,
                           [this](SavedWiFiConnection p) { store_->deleteSavedConnection(std::move(p)).detach(); });
    }),
                          Gtk::PACK_SHRINK);
    card->pack_start(*wifiPart_, Gtk::PACK_SHRINK);
    card->pack_start(*heading("tevra.network.ip_config"), Gtk::PACK_SHRINK);
    card->pack_start(*ipConfig(), Gtk::PACK_SHRINK);
    card->pack_start(*observe([this] { return messageBoxes(*store_); }), Gtk::PACK_SHRINK);
    card->pack_start(*buttons(), Gtk::PACK_SHRINK);

    show_all();
    wifiPart_->set_no_show_all(true);
    staticFields_->set_no_show_all(true);
    scope_.react([this] { return store_->wifiMode(); },
                 [this](bool wifi) {
                   if (wifi) {
                     ui::revealChildren(*wifiPart_);
                   } else {
                     wifiPart_->hide();
                   }
                 });
    scope_.react([this] { return store_->dhcp(); },
                 [this](bool dhcp) {
                   if (dhcp) {
                     staticFields_->hide();
                   } else {
                     ui::revealChildren(*staticFields_);
                   }
                 });
    scope_.react([this] { return store_->applying(); },
                 [this](bool applying) {
                   apply_->set_sensitive(!applying);
                   applyLabel_->set_visible(!applying);
                   applySpinner_->set_visible(applying);
                   if (applying) {
                     applySpinner_->start();
                   } else {
                     applySpinner_->stop();
                   }
                 });
    // Enter on the on-screen keyboard applies, for as long as the page is up.
    submit_ = VirtualKeyboardService::instance().setOnSubmit([weak = std::weak_ptr<Store>(store_)] {
      if (auto s = weak.lock()) s->connectToNetwork().detach();
    });
  }

  ~NetworkConfigScreen() override {
    submit_.reset();
    store_->dispose();
  }

 private:
  ui::Observer* observe(std::function<std::unique_ptr<Gtk::Widget>()> build) {
    return Gtk::manage(new ui::Observer(std::move(build)));
  }

  Gtk::Widget* cancelButton() {
    auto* b = ui::named<Gtk::Button>("networkCancelButton", ui::tr("tevra.cancel"));
    scope_.connect(b->signal_clicked(), [this] {
      if (close_) close_();
    });
    return b;
  }

  Gtk::Widget* connectionType() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
    auto* wifi = ui::named<Gtk::RadioButton>("wifiModeRadio", "WiFi");
    auto* ethernet = ui::named<Gtk::RadioButton>("ethernetModeRadio", "Ethernet");
    ethernet->join_group(*wifi);
    row->pack_start(*wifi, Gtk::PACK_SHRINK);
    row->pack_start(*ethernet, Gtk::PACK_SHRINK);
    ui::bindActive(
        scope_, *wifi, [this] { return store_->wifiMode(); },
        [this](bool on) {
          if (on) store_->setWifiMode(true);
        });
    ui::bindActive(
        scope_, *ethernet, [this] { return !store_->wifiMode(); },
        [this](bool on) {
          if (on) store_->setWifiMode(false);
        });
    return row;
  }

  Gtk::Widget* ipConfig() {
    auto* part = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
    auto* dhcp = ui::named<Gtk::RadioButton>("dhcpRadio", ui::tr("tevra.network.dhcp"));
    auto* manual = ui::named<Gtk::RadioButton>("manualIpRadio", ui::tr("tevra.network.manual_ip"));
    manual->join_group(*dhcp);
    row->pack_start(*dhcp, Gtk::PACK_SHRINK);
    row->pack_start(*manual, Gtk::PACK_SHRINK);
    part->pack_start(*row, Gtk::PACK_SHRINK);
    ui::bindActive(
        scope_, *dhcp, [this] { return store_->dhcp(); },
        [this](bool on) {
          if (on) store_->setDhcp(true);
        });
    ui::bindActive(
        scope_, *manual, [this] { return !store_->dhcp(); },
        [this](bool on) {
          if (on) store_->setDhcp(false);
        });

    staticFields_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    const auto pair = [this](Gtk::Widget* a, Gtk::Widget* b) {
      auto* r = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      r->set_homogeneous(true);
      r->pack_start(*a, Gtk::PACK_EXPAND_WIDGET);
      if (b) r->pack_start(*b, Gtk::PACK_EXPAND_WIDGET);
      staticFields_->pack_start(*r, Gtk::PACK_SHRINK);
    };
    pair(field("ipAddressField", "tevra.network.ip_address", Store::Field::address),
         field("subnetMaskField", "tevra.network.subnet_mask", Store::Field::subnetMask));
    pair(field("gatewayField", "tevra.network.gateway", Store::Field::gateway),
         field("dns1Field", "tevra.network.dns1", Store::Field::dns1));
    pair(field("dns2Field", "tevra.network.dns2", Store::Field::dns2), nullptr);
    part->pack_start(*staticFields_, Gtk::PACK_SHRINK);
    return part;
  }

  // A labelled single-line field whose text goes to the store.
  Gtk::Widget* field(const char* key, const char* labelKey, Store::Field which) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(labelKey));
    label->set_xalign(0);
    auto* entry =
        karvoTextFormField(key, {.onChanged = [weak = std::weak_ptr<Store>(store_), which](const std::string& text) {
                             if (auto s = weak.lock()) s->setText(which, text);
                           }});
    entry->get_accessible()->set_name(ui::tr(labelKey));
    label->set_mnemonic_widget(*entry);
    box->pack_start(*label, Gtk::PACK_SHRINK);
    box->pack_start(*entry, Gtk::PACK_SHRINK);
    return box;
  }

  Gtk::Widget* buttons() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_homogeneous(true);
    row->pack_start(*cancelButton(), Gtk::PACK_EXPAND_WIDGET);
    apply_ = ui::named<Gtk::Button>("networkApplyButton");
    apply_->get_style_context()->add_class("suggested-action");
    apply_->get_accessible()->set_name(ui::tr("tevra.network.apply_config"));
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    inner->set_halign(Gtk::ALIGN_CENTER);
    applyLabel_ = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.network.apply_config"));
    applySpinner_ = ui::named<Gtk::Spinner>("networkApplyProgress");
    applySpinner_->set_no_show_all(true);
    inner->pack_start(*applyLabel_, Gtk::PACK_SHRINK);
    inner->pack_start(*applySpinner_, Gtk::PACK_SHRINK);
    apply_->add(*inner);
    scope_.connect(apply_->signal_clicked(), [this] { store_->connectToNetwork().detach(); });
    row->pack_start(*apply_, Gtk::PACK_EXPAND_WIDGET);
    return row;
  }

  std::shared_ptr<Store> store_;
  std::function<void()> close_;
  Gtk::Box* wifiPart_ = nullptr;
  Gtk::Box* staticFields_ = nullptr;
  Gtk::Button* apply_ = nullptr;
  Gtk::Label* applyLabel_ = nullptr;
  Gtk::Spinner* applySpinner_ = nullptr;
  VirtualKeyboardSubmitToken submit_;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeNetworkConfigScreen(std::shared_ptr<NetworkConfigPageStore> store,
                                                     std::function<void()> close) {
  return std::make_unique<NetworkConfigScreen>(std::move(store), std::move(close));
}

base::async::Task<void> openNetworkConfigPage(ui::OverlayHost& host) {
  co_await openNetworkConfigPage(host, NetworkConfigPageStoreOptions{});
}

base::async::Task<void> openNetworkConfigPage(ui::OverlayHost& host, NetworkConfigPageStoreOptions options) {
  auto handle = std::make_shared<ui::LayerHandle>();
  base::async::Completer<bool> closed;
  auto done = closed.future();
  options.close = [handle] { handle->close(); };
  options.confirmDelete = [&host](std::string name) -> base::async::Task<bool> {
    // The buttons, the arguments and the question are named before the co_await: g++ 12 destroys a braced
    // temporary written inside it twice.
    ui::ConfirmButtons buttons{.cancelKey = "tevra.cancel", .confirmKey = "tevra.delete"};
    ui::TextArguments arguments{{"name", std::move(name)}};
    auto question = ui::showConfirm(host, "tevra.network.saved.delete_title", "tevra.network.saved.delete_confirm",
                                    std::move(buttons), std::move(arguments));
    co_return co_await std::move(question);
  };
  auto store = std::make_shared<NetworkConfigPageStore>(std::move(options));
  auto page = makeNetworkConfigScreen(store, [handle] { handle->close(); });
  *handle = host.addLayer(std::move(page), [closed]() mutable { closed.tryComplete(true); });
  store->start();
  co_await std::move(done);
}

}  // namespace ulvi
