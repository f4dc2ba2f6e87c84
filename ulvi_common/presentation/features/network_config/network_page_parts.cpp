#include "ulvi_common/presentation/features/network_config/network_page_parts.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include "base/async/scheduler.h"
#include "ulvi_common/presentation/features/network_config/store/network_config_page_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {

Gtk::Label* networkText(const std::string& t, const char* cls) {
  auto* l = Gtk::make_managed<Gtk::Label>(t);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

namespace {

Gtk::Label* text(const std::string& t, const char* cls = nullptr) { return networkText(t, cls); }

// Runs `fn` on the store on the next turn: a handler of a rebuilt part must not rebuild it under itself.
void later(NetworkConfigPageStore& store, std::function<void(NetworkConfigPageStore&)> fn) {
  base::async::Scheduler::current()
      .post([weak = store.weak_from_this(), fn = std::move(fn)] {
        if (auto s = weak.lock()) fn(*s);
      })
      .detach();
}

}  // namespace

Gtk::Image* networkIcon(const char* iconName, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  return image;
}

Gtk::Widget* heading(std::string_view key) {
  auto* l = text(ui::tr(key), "title-large");
  l->set_margin_top(8);
  return l;
}

Gtk::Widget* wrapped(std::string_view key, const std::string& t) {
  auto* l = ui::named<Gtk::Label>(key, t);
  l->set_line_wrap(true);
  l->set_justify(Gtk::JUSTIFY_CENTER);
  l->set_max_width_chars(60);
  return l;
}

std::string messageText(const NetworkPageMessage& m) {
  std::string out;
  if (!m.key.empty()) {
    out = ui::tr(m.key);
    if (auto at = out.find("{name}"); at != std::string::npos) out.replace(at, 6, m.name);
  }
  if (!m.detail.empty()) out += (out.empty() ? "" : ": ") + m.detail;
  return out;
}

std::unique_ptr<Gtk::Widget> statusBanner(const NetworkConfigPageStore& store) {
  const bool online = store.isOnline();
  auto banner = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  banner->set_name("networkStatusBanner");
  banner->get_style_context()->add_class("network-banner");
  banner->get_style_context()->add_class(online ? "online" : "offline");
  banner->pack_start(*networkIcon(online ? "network-wireless-symbolic" : "network-wireless-offline-symbolic", 24),
                     Gtk::PACK_SHRINK);
  auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* state =
      ui::named<Gtk::Label>("networkStatusText", ui::tr(online ? "tevra.network.online" : "tevra.network.offline"));
  state->set_xalign(0);
  lines->pack_start(*state, Gtk::PACK_SHRINK);
  if (const auto& ssid = store.currentSsid()) {
    auto* network = ui::named<Gtk::Label>("networkStatusSsid", ui::tr("tevra.network.network") + ": " + *ssid);
    network->set_xalign(0);
    lines->pack_start(*network, Gtk::PACK_SHRINK);
  }
  banner->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
  banner->show_all();
  return banner;
}

std::unique_ptr<Gtk::Widget> interfaceCards(NetworkConfigPageStore& store) {
  auto list = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list->set_name("networkInterfaceList");
  const auto& selected = store.selectedInterface();
  Gtk::RadioButton::Group group;
  for (const auto& i : store.interfaces()) {
    auto* card = ui::named<Gtk::Box>("interfaceCard_" + i.name, Gtk::ORIENTATION_HORIZONTAL, 12);
    card->get_style_context()->add_class("interface-card");
    card->get_style_context()->add_class(i.isConnected ? "connected" : "idle");
    auto* radio = ui::named<Gtk::RadioButton>("interfaceRadio_" + i.name);
    radio->set_group(group);
    radio->get_accessible()->set_name(i.name);
    radio->set_active(i.name == selected);
    radio->signal_toggled().connect([radio, &store, name = i.name] {
      if (radio->get_active()) later(store, [name](NetworkConfigPageStore& s) { s.selectInterface(name); });
    });
    card->pack_start(*radio, Gtk::PACK_SHRINK);
    card->pack_start(*networkIcon(i.type == "WiFi" ? "network-wireless-symbolic" : "network-wired-symbolic", 24),
                     Gtk::PACK_SHRINK);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    lines->pack_start(*text(i.name + " (" + i.type + ")", "title-small"), Gtk::PACK_SHRINK);
    lines->pack_start(*text("MAC: " + i.macAddress, "body-small"), Gtk::PACK_SHRINK);
    if (i.ipAddress) lines->pack_start(*text("IP: " + *i.ipAddress, "body-small"), Gtk::PACK_SHRINK);
    card->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    list->pack_start(*card, Gtk::PACK_SHRINK);
  }
  list->show_all();
  return list;
}

std::unique_ptr<Gtk::Widget> savedProfiles(NetworkConfigPageStore& store,
                                           std::function<void(SavedWiFiConnection)> onDelete) {
  auto part = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*heading("tevra.network.saved.title"), Gtk::PACK_EXPAND_WIDGET);
  auto* refresh = ui::named<Gtk::Button>("savedRefreshButton");
  refresh->get_accessible()->set_name(ui::tr("tevra.network.saved.title"));
  const bool loading = store.loadingSaved();
  refresh->set_sensitive(!loading);
  if (loading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    refresh->add(*spinner);
  } else {
    refresh->set_image(*networkIcon("view-refresh-symbolic", 16));
  }
  refresh->signal_clicked().connect(
      [&store] { later(store, [](NetworkConfigPageStore& s) { s.loadSavedConnections().detach(); }); });
  head->pack_start(*refresh, Gtk::PACK_SHRINK);
  part->pack_start(*head, Gtk::PACK_SHRINK);

  const auto& profiles = store.savedProfiles();
  if (profiles.empty() && !loading) {
    part->pack_start(*ui::named<Gtk::Label>("savedEmptyText", ui::tr("tevra.network.saved.empty")), Gtk::PACK_SHRINK);
  } else {
    auto* list = ui::named<Gtk::Box>("savedProfileList", Gtk::ORIENTATION_VERTICAL, 0);
    list->get_style_context()->add_class("saved-list");
    bool first = true;
    for (const auto& p : profiles) {
      if (!first) list->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      auto* row = ui::named<Gtk::Box>("savedProfile_" + p.name, Gtk::ORIENTATION_HORIZONTAL, 12);
      row->get_style_context()->add_class("saved-row");
      auto* icon = networkIcon(p.isActive ? "network-wireless-symbolic" : "network-wireless-encrypted-symbolic", 20);
      icon->get_style_context()->add_class(p.isActive ? "active" : p.autoconnect ? "autoconnect" : "manual");
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      lines->pack_start(*text(p.name, p.isActive ? "title-small" : "body-medium"), Gtk::PACK_SHRINK);
      lines->pack_start(*text(ui::tr(p.isActive      ? "tevra.network.saved.active"
                                     : p.autoconnect ? "tevra.network.saved.autoconnect_on"
                                                     : "tevra.network.saved.autoconnect_off"),
                              "body-small"),
                        Gtk::PACK_SHRINK);
      row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
      auto* remove = ui::named<Gtk::Button>("savedDelete_" + p.name);
      remove->set_image(*networkIcon("user-trash-symbolic", 16));
      remove->set_tooltip_text(ui::tr("tevra.network.saved.delete_tooltip"));
      remove->get_accessible()->set_name(ui::tr("tevra.network.saved.delete_tooltip") + " " + p.name);
      remove->signal_clicked().connect([onDelete, p] { onDelete(p); });
      row->pack_start(*remove, Gtk::PACK_SHRINK);
      list->pack_start(*row, Gtk::PACK_SHRINK);
    }
    part->pack_start(*list, Gtk::PACK_SHRINK);
  }
  part->show_all();
  return part;
}

std::unique_ptr<Gtk::Widget> messageBoxes(const NetworkConfigPageStore& store) {
  auto part = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  const auto box = [&](const char* key, const NetworkPageMessage& m, const char* cls, const char* icon) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("network-message");
    row->get_style_context()->add_class(cls);
    row->pack_start(*networkIcon(icon, 20), Gtk::PACK_SHRINK);
    auto* l = ui::named<Gtk::Label>(key, messageText(m));
    l->set_line_wrap(true);
    l->set_xalign(0);
    row->pack_start(*l, Gtk::PACK_EXPAND_WIDGET);
    part->pack_start(*row, Gtk::PACK_SHRINK);
  };
  if (const auto& e = store.errorText()) box("networkErrorText", *e, "error", "dialog-error-symbolic");
  if (const auto& s = store.successText()) box("networkSuccessText", *s, "success", "emblem-ok-symbolic");
  part->show_all();
  return part;
}

}  // namespace ulvi
