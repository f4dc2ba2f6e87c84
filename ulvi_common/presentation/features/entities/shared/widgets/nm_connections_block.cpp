#include "ulvi_common/presentation/features/entities/shared/widgets/nm_connections_block.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>
#include <utility>
#include <vector>

#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/nm_edit_dialogs.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_connections_block_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_edit_dialog_stores.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/pivar_service.h"
#include "ulvi_common/services/transports/pivar_http_transport.h"

namespace ulvi::shell_widgets {
namespace {

Gtk::Label* nmText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

Gtk::Image* nmIcon(const char* name, Gtk::IconSize size = Gtk::ICON_SIZE_MENU) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, size);
  return image;
}

Gtk::Button* nmIconButton(const char* key, const std::string& text, const char* iconName) {
  auto* b = ui::named<Gtk::Button>(key, text);
  b->set_image(*nmIcon(iconName));
  b->set_always_show_image(true);
  return b;
}

ui::DialogOptions nmQuestionPlacement(const char* barrier) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = barrier;
  return options;
}

// A yes/no question; dismissing it is a no. `yesClass`: the yes button's colour, none for the plain one.
base::async::Task<bool> nmAsk(ui::OverlayHost& host, std::string title, std::string message, std::string no,
                              std::string yes, const char* yesClass) {
  auto build = [title, message, no, yes, yesClass](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    box->set_name("nmConfirm");
    box->set_border_width(20);
    box->pack_start(*nmText(title, {"title-medium"}), Gtk::PACK_SHRINK);
    auto* text = nmText(message);
    text->set_max_width_chars(56);
    box->pack_start(*text, Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* noButton = ui::named<Gtk::Button>("nmConfirmNo", no);
    auto* yesButton = ui::named<Gtk::Button>("nmConfirmYes", yes);
    if (yesClass) yesButton->get_style_context()->add_class(yesClass);
    noButton->signal_clicked().connect([handle] { handle.close(false); });
    yesButton->signal_clicked().connect([handle] { handle.close(true); });
    handle.onPopAttempt([handle] { handle.close(false); });
    row->pack_end(*yesButton, Gtk::PACK_SHRINK);
    row->pack_end(*noButton, Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  };
  auto opening = host.openDialog(std::move(build), nmQuestionPlacement("NmConfirmDialog"));
  const std::any answer = co_await std::move(opening);
  const bool* confirmed = std::any_cast<bool>(&answer);
  co_return confirmed&&* confirmed;
}

// One text field; `check` refuses with a translation key, else the answer is `finish` of the text.
base::async::Task<std::optional<std::string>> nmPrompt(
    ui::OverlayHost& host, std::string title, std::string label, std::string initial, std::string hint, bool mono,
    std::string okText, std::function<std::optional<std::string>(const std::string&)> check,
    std::function<std::string(const std::string&)> finish) {
  auto build = [=](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    box->set_name("nmPrompt");
    box->set_border_width(20);
    box->set_size_request(400, -1);
    box->pack_start(*nmText(title, {"title-medium"}), Gtk::PACK_SHRINK);
    box->pack_start(*nmText(label, {"secondary-text"}), Gtk::PACK_SHRINK);
    auto* entry = ui::named<Gtk::Entry>("nmPromptEntry");
    entry->set_text(initial);
    entry->set_placeholder_text(hint);
    entry->get_accessible()->set_name(label);
    entry->set_activates_default(false);
    if (mono) entry->get_style_context()->add_class("monospace");
    box->pack_start(*entry, Gtk::PACK_SHRINK);
    auto* error = ui::named<Gtk::Label>("nmPromptError");
    error->set_xalign(0);
    error->get_style_context()->add_class("error-text");
    error->set_no_show_all(true);
    box->pack_start(*error, Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* cancel = ui::named<Gtk::Button>("nmPromptCancel", ulvi::tr("nm.cancel"));
    auto* ok = ui::named<Gtk::Button>("nmPromptOk", okText);
    ok->get_style_context()->add_class("suggested-action");
    auto submit = [handle, entry, error, check, finish] {
      const std::string text = entry->get_text();
      if (check) {
        if (auto refusal = check(text)) {
          error->set_text(ulvi::tr(*refusal));
          error->show();
          return;
        }
      }
      handle.close(finish ? finish(text) : text);
    };
    cancel->signal_clicked().connect([handle] { handle.close(); });
    ok->signal_clicked().connect(submit);
    entry->signal_activate().connect(submit);
    handle.onPopAttempt([handle] { handle.close(); });
    row->pack_end(*ok, Gtk::PACK_SHRINK);
    row->pack_end(*cancel, Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    box->show_all();
    entry->grab_focus();
    return box;
  };
  auto opening = host.openDialog(std::move(build), nmQuestionPlacement("NmPromptDialog"));
  const std::any answer = co_await std::move(opening);
  if (const auto* text = std::any_cast<std::string>(&answer)) co_return *text;
  co_return std::nullopt;
}

base::async::Task<std::optional<Customization>> nmPick(ui::OverlayHost& host, std::vector<Customization> list) {
  auto build = [list](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->set_name("nmPicker");
    box->set_border_width(20);
    box->set_size_request(420, -1);
    box->pack_start(*nmText(ulvi::tr("nm.picker.title"), {"title-medium"}), Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& c = list[i];
      const bool isStatic = NetworkConfigCustomization::isStaticIpCustomization(c);
      auto* row = ui::named<Gtk::Button>("nmPickerRow");
      row->set_relief(Gtk::RELIEF_NONE);
      auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
      auto* icon =
          nmIcon(isStatic ? "changes-prevent-symbolic" : "network-wireless-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
      if (isStatic) icon->get_style_context()->add_class("nm-static");
      line->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      const std::string name = c.name && !c.name->empty() ? *c.name : ulvi::tr("nm.unnamed");
      texts->pack_start(*nmText(name, {"semibold"}), Gtk::PACK_SHRINK);
      texts->pack_start(*nmText(ulvi::tr(isStatic ? "nm.picker.static" : "nm.picker.dhcp"), {"secondary-text"}),
                        Gtk::PACK_SHRINK);
      line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      row->add(*line);
      row->get_accessible()->set_name(name);
      row->signal_clicked().connect([handle, c] { handle.close(c); });
      box->pack_start(*row, Gtk::PACK_SHRINK);
    }
    auto* cancel = ui::named<Gtk::Button>("nmPickerCancel", ulvi::tr("nm.cancel"));
    cancel->signal_clicked().connect([handle] { handle.close(); });
    handle.onPopAttempt([handle] { handle.close(); });
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_end(*cancel, Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  };
  auto opening = host.openDialog(std::move(build), nmQuestionPlacement("NmPickerDialog"));
  const std::any answer = co_await std::move(opening);
  if (const auto* c = std::any_cast<Customization>(&answer)) co_return *c;
  co_return std::nullopt;
}

// The block's questions as the host's dialogs.
class NmHostDialogs final : public NmBlockDialogs {
 public:
  NmHostDialogs(ui::OverlayHost& host, std::shared_ptr<RemoteShellTransport> transport)
      : host_(host), transport_(std::move(transport)) {}

  base::async::Task<bool> confirmLockoutRisk(std::string name, bool outOfBand) override {
    return nmAsk(host_, ulvi::tr("nm.lockout.title"),
                 trWith(outOfBand ? "nm.lockout.bt" : "nm.lockout.pivar", {{"name", name}}), ulvi::tr("nm.cancel"),
                 ulvi::tr("nm.deactivate"), outOfBand ? nullptr : "destructive-action");
  }
  base::async::Task<bool> confirmApply(std::string name, bool outOfBand) override {
    return nmAsk(host_, ulvi::tr("nm.apply.title"),
                 trWith(outOfBand ? "nm.apply.bt" : "nm.apply.pivar", {{"name", name}}), ulvi::tr("nm.later"),
                 ulvi::tr("nm.apply"), outOfBand ? nullptr : "warning-action");
  }
  base::async::Task<std::optional<NmIpEditResult>> editIp(NmConnectionDetail detail) override {
    return NmIpEditDialog::show(host_, std::move(detail));
  }
  base::async::Task<bool> editFull(std::string uuid, std::string name) override {
    return NmFullEditDialog::show(host_, transport_, std::move(uuid), std::move(name));
  }
  base::async::Task<std::optional<NmCreateResult>> create() override { return NmCreateDialog::show(host_); }
  base::async::Task<std::optional<std::string>> promptName(std::string initial) override {
    return nmPrompt(host_, ulvi::tr("nm.prompt_name.title"), ulvi::tr("nm.prompt_name.field"), std::move(initial), "",
                    false, ulvi::tr("nm.save"), nullptr, nullptr);
  }
  base::async::Task<std::optional<Customization>> pickConfiguration(std::vector<Customization> list) override {
    return nmPick(host_, std::move(list));
  }
  base::async::Task<std::optional<std::string>> promptStaticIp() override {
    return nmPrompt(
        host_, ulvi::tr("nm.static_prompt.title"), ulvi::tr("nm.static_prompt.field"), "", "192.168.1.50/24", true,
        ulvi::tr("nm.continue"), [](const std::string& t) { return nmAddressRefusal(t); },
        [](const std::string& t) {
          std::string a = trimmed(t);
          if (a.find('/') == std::string::npos) a += "/24";
          return a;
        });
  }
  void snack(std::string text, NmSnackKind kind) override {
    host_.showSnackBarText(text, kind == NmSnackKind::error     ? ui::SnackBarKind::error
                                 : kind == NmSnackKind::success ? ui::SnackBarKind::success
                                                                : ui::SnackBarKind::neutral);
  }

 private:
  ui::OverlayHost& host_;
  std::shared_ptr<RemoteShellTransport> transport_;
};

class NmConnectionsBlockView final : public Gtk::Box {
 public:
  explicit NmConnectionsBlockView(std::shared_ptr<NmConnectionsBlockStore> store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), store_(std::move(store)) {
    set_name("nmConnectionsBlock");
    auto* s = store_.get();

    auto* banner = ui::named<Gtk::Box>("nmOfflineBanner", Gtk::ORIENTATION_HORIZONTAL, 8);
    banner->get_style_context()->add_class("shell-offline-banner");
    banner->pack_start(*nmIcon("network-offline-symbolic"), Gtk::PACK_SHRINK);
    banner->pack_start(*nmText(trWith("nm.offline", {{"noun", s->targetLabel()}})), Gtk::PACK_EXPAND_WIDGET);
    pack_start(*banner, Gtk::PACK_SHRINK);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* via = ui::named<Gtk::Label>("nmVia");
    via->set_xalign(0);
    via->set_ellipsize(Pango::ELLIPSIZE_END);
    via->get_style_context()->add_class("secondary-text");
    header->pack_start(*via, Gtk::PACK_EXPAND_WIDGET);
    auto* create = nmIconButton("nmNew", ulvi::tr("nm.new"), "list-add-symbolic");
    auto* apply = nmIconButton("nmApplyConfig", ulvi::tr("nm.apply_config"), "document-save-as-symbolic");
    auto* reload = nmIconButton("nmReload", ulvi::tr("nm.load"), "view-refresh-symbolic");
    for (auto* b : {create, apply, reload}) b->set_relief(Gtk::RELIEF_NONE);
    auto* reloadSpinner = ui::named<Gtk::Spinner>("nmReloadSpinner");
    header->pack_end(*reload, Gtk::PACK_SHRINK);
    header->pack_end(*reloadSpinner, Gtk::PACK_SHRINK);
    header->pack_end(*apply, Gtk::PACK_SHRINK);
    header->pack_end(*create, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* body = Gtk::make_managed<ui::Observer>([this] { return buildBody(); });
    pack_start(*body, Gtk::PACK_SHRINK);
    show_all();
    banner->set_no_show_all(true);
    reloadSpinner->set_no_show_all(true);

    ui::bind(scope_, banner->property_visible(), [s] { return !s->online(); });
    // The path's name follows the transport's status (a Pivar hub comes online).
    scope_.react(
        [s] {
          (void)s->online();
          return trWith("nm.via", {{"name", s->displayName()}});
        },
        [via](const std::string& text) { via->set_text(text); });
    ui::bind(scope_, create->property_sensitive(), [s] { return !s->busy(); });
    ui::bind(scope_, apply->property_sensitive(), [s] { return !s->busy(); });
    scope_.react([s] { return std::make_pair(s->loading(), s->connections().empty()); },
                 [reload, reloadSpinner](const std::pair<bool, bool>& state) {
                   reload->set_sensitive(!state.first);
                   reload->set_label(ulvi::tr(state.second ? "nm.load" : "nm.refresh"));
                   reloadSpinner->set_visible(state.first);
                   if (state.first)
                     reloadSpinner->start();
                   else
                     reloadSpinner->stop();
                 });
    scope_.connect(create->signal_clicked(), [this] { store_->createConnection().detach(); });
    scope_.connect(apply->signal_clicked(), [this] { store_->applyStoredConfig().detach(); });
    scope_.connect(reload->signal_clicked(), [this] { store_->loadConnections().detach(); });
  }
  // What is still running finds the panel gone: no state change, no message.
  ~NmConnectionsBlockView() override { store_->close(); }

 private:
  std::unique_ptr<Gtk::Widget> buildBody() {
    auto* s = store_.get();
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    if (s->error()) {
      auto* error = ui::named<Gtk::Label>("nmError", trWith("nm.error", {{"text", *s->error()}}));
      error->set_xalign(0);
      error->set_line_wrap(true);
      error->set_selectable(true);
      error->get_style_context()->add_class("shell-error-box");
      box->pack_start(*error, Gtk::PACK_SHRINK);
    } else if (!s->connections().empty()) {
      for (const auto& c : s->connections()) box->pack_start(*buildTile(c), Gtk::PACK_SHRINK);
    } else {
      auto* empty = ui::named<Gtk::Label>("nmEmpty", ulvi::tr(s->loading() ? "nm.reading" : "nm.empty"));
      empty->set_xalign(0);
      empty->get_style_context()->add_class("secondary-text");
      empty->get_style_context()->add_class("italic");
      box->pack_start(*empty, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  Gtk::Widget* buildTile(const NmConnection& c) {
    auto* s = store_.get();
    const bool open = s->expandedUuid() == c.uuid;
    auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    tile->get_style_context()->add_class("nm-tile");
    auto* head = ui::named<Gtk::Button>("nmTile");
    head->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* icon = nmIcon(c.isWifi()       ? "network-wireless-symbolic"
                        : c.isEthernet() ? "network-wired-symbolic"
                                         : "network-workgroup-symbolic",
                        Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->get_style_context()->add_class(c.isActive() ? "nm-active" : "nm-inactive");
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*nmText(c.name, {"semibold"}), Gtk::PACK_SHRINK);
    std::string subtitle = c.typeLabel();
    if (!c.device.empty()) subtitle += " · " + c.device;
    if (c.isActive()) subtitle += " · " + ulvi::tr("nm.active");
    texts->pack_start(*nmText(subtitle, {"secondary-text"}), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*nmIcon(open ? "pan-up-symbolic" : "pan-down-symbolic"), Gtk::PACK_SHRINK);
    head->add(*row);
    head->get_accessible()->set_name(c.name);
    std::weak_ptr<NmConnectionsBlockStore> weak = store_;
    head->signal_clicked().connect([weak, c] {
      if (auto st = weak.lock()) st->toggleDetail(c).detach();
    });
    tile->pack_start(*head, Gtk::PACK_SHRINK);
    if (open) tile->pack_start(*buildDetail(c), Gtk::PACK_SHRINK);
    return tile;
  }

  Gtk::Widget* buildDetail(const NmConnection& c) {
    auto* s = store_.get();
    auto* box = ui::named<Gtk::Box>("nmDetail", Gtk::ORIENTATION_VERTICAL, 4);
    box->set_margin_start(44);
    box->set_margin_bottom(8);
    if (s->detailLoading()) {
      auto* spinner = ui::named<Gtk::Spinner>("nmDetailSpinner");
      spinner->start();
      spinner->set_halign(Gtk::ALIGN_START);
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
      return box;
    }
    const auto& detail = s->detail();
    if (!detail) return box;
    if (detail->isStatic()) {
      auto* badge = ui::named<Gtk::Box>("nmStaticBadge", Gtk::ORIENTATION_HORIZONTAL, 4);
      badge->pack_start(*nmIcon("changes-prevent-symbolic"), Gtk::PACK_SHRINK);
      badge->pack_start(*nmText(ulvi::tr("nm.static_ip")), Gtk::PACK_SHRINK);
      badge->get_style_context()->add_class("nm-static");
      box->pack_start(*badge, Gtk::PACK_SHRINK);
    }
    const std::pair<const char*, std::optional<std::string>> rows[] = {
        {"nm.row.ssid", detail->ssid()},           {"nm.row.security", detail->wifiSecurity()},
        {"nm.row.ipv4", detail->ipv4Method()},     {"nm.row.address", detail->ipv4Addresses()},
        {"nm.row.gateway", detail->ipv4Gateway()}, {"nm.row.dns", detail->ipv4Dns()},
        {"nm.row.ipv6", detail->ipv6Method()},
    };
    bool any = false;
    for (const auto& [labelKey, value] : rows) {
      if (!value) continue;
      any = true;
      auto* line = ui::named<Gtk::Box>("nmDetailRow", Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* label = nmText(ulvi::tr(labelKey), {"secondary-text"});
      label->set_size_request(96, -1);
      line->pack_start(*label, Gtk::PACK_SHRINK);
      auto* text = nmText(*value, {"monospace"});
      text->set_selectable(true);
      line->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
      box->pack_start(*line, Gtk::PACK_SHRINK);
    }
    if (!any) box->pack_start(*ui::named<Gtk::Label>("nmNoDetail", ulvi::tr("nm.no_detail")), Gtk::PACK_SHRINK);
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    const bool active = c.isActive();
    auto* toggle = nmIconButton("nmToggleActive", ulvi::tr(active ? "nm.deactivate" : "nm.activate"),
                                active ? "network-offline-symbolic" : "network-transmit-receive-symbolic");
    if (!active) toggle->get_style_context()->add_class("suggested-action");
    auto* full = nmIconButton("nmEditFull", ulvi::tr("nm.modify"), "preferences-system-symbolic");
    auto* quick = nmIconButton("nmQuickIp", ulvi::tr("nm.quick_ip"), "network-workgroup-symbolic");
    auto* capture = nmIconButton("nmSaveConfig", ulvi::tr("nm.save_config"), "document-save-symbolic");
    std::weak_ptr<NmConnectionsBlockStore> weak = store_;
    toggle->signal_clicked().connect([weak, c, active] {
      if (auto st = weak.lock()) st->setConnectionActive(c, !active).detach();
    });
    full->signal_clicked().connect([weak, c] {
      if (auto st = weak.lock()) st->editFull(c).detach();
    });
    quick->signal_clicked().connect([weak, c] {
      if (auto st = weak.lock()) st->editIp(c).detach();
    });
    capture->signal_clicked().connect([weak, c] {
      if (auto st = weak.lock()) st->captureToCustomization(c).detach();
    });
    const bool busy = s->busy();
    for (auto* b : {toggle, full, quick, capture}) {
      b->set_sensitive(!busy);
      actions->pack_start(*b, Gtk::PACK_SHRINK);
    }
    if (busy) {
      auto* spinner = ui::named<Gtk::Spinner>("nmBusy");
      spinner->start();
      actions->pack_start(*spinner, Gtk::PACK_SHRINK);
    }
    box->pack_start(*actions, Gtk::PACK_SHRINK);
    return box;
  }

  std::shared_ptr<NmConnectionsBlockStore> store_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> NmConnectionsBlock::create(ui::OverlayHost& host, NmConnectionsBlockServices services) {
  auto& locator = di::ServiceLocator::current();
  if (!services.transport)
    services.transport = std::make_shared<PivarHttpTransport>(services.serial, locator.get<PivarService>());
  NmConnectionsBlockStore::Options o;
  o.serial = services.serial;
  o.targetLabel = services.targetLabel;
  o.transport = services.transport;
  o.dialogs = std::make_shared<NmHostDialogs>(host, services.transport);
  if (auto customizations = locator.tryGet<CustomizationStore>()) {
    o.createCustomization = [customizations](usecase::CreateCustomizationParams p) {
      return customizations->createCustomization(std::move(p));
    };
    o.loadCustomizations = [customizations] { return customizations->loadCustomizations(); };
    o.networkConfigurations = [customizations] {
      return customizations->getCustomizationsByType(kNetworkConfigurationCustomizationType);
    };
  }
  if (auto fleet = locator.tryGet<FleetStore>()) {
    o.organizationLabel = [fleet] {
      const auto organization = fleet->currentOrganization();
      return organization ? organization->organizationLabel() : std::string();
    };
  }
  auto store = NmConnectionsBlockStore::create(std::move(o));
  auto view = std::make_unique<NmConnectionsBlockView>(store);
  store->start();
  return view;
}

}  // namespace ulvi::shell_widgets
