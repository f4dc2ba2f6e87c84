#include "tevra/presentation/features/admin/sotra/sensors/widgets/change_configuration_panel.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <any>
#include <utility>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/wifi_configuration_form_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/change_configuration_store.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/panel_parts.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

using delivery::ChangeConfigurationStore;
using delivery::DeliveryRoute;

// An icon and a text in a box tinted with the hint's tone.
Gtk::Box* changeHint(const char* key, const char* iconName, const char* tone, const std::string& text) {
  auto* box = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 8);
  box->get_style_context()->add_class("delivery-hint");
  box->get_style_context()->add_class(tone);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* label = panelText(text);
  label->set_name("changeConfigHintText");
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  return box;
}

// The offline guidance: how to bring the sensor within reach. The barrier closes it.
base::async::Task<void> showOfflineGuidance(ui::OverlayHost& host) {
  auto opening = ui::TevraDialogManager::showAlertDialog(
      host,
      [](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
        box->set_name("changeConfigOfflineGuidance");
        box->set_size_request(420, -1);
        auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        auto* power = Gtk::make_managed<Gtk::Image>();
        power->set_from_icon_name("system-shutdown-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
        power->get_style_context()->add_class("tone-orange");
        head->pack_start(*power, Gtk::PACK_SHRINK);
        head->pack_start(*panelText(ui::tr("sotra.sensors.change_config.offline.title"), "title-medium"),
                         Gtk::PACK_SHRINK);
        box->pack_start(*head, Gtk::PACK_SHRINK);
        box->pack_start(*panelText(ui::tr("sotra.sensors.change_config.offline.body")), Gtk::PACK_SHRINK);
        for (const char* n : {"1", "2", "3"}) {
          auto* step = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
          auto* number = Gtk::make_managed<Gtk::Label>(n);
          number->get_style_context()->add_class("guidance-step-number");
          number->set_size_request(22, 22);
          number->set_valign(Gtk::ALIGN_START);
          step->pack_start(*number, Gtk::PACK_SHRINK);
          step->pack_start(*panelText(ui::tr(std::string("sotra.sensors.change_config.offline.step") + n)),
                           Gtk::PACK_EXPAND_WIDGET);
          box->pack_start(*step, Gtk::PACK_SHRINK);
        }
        auto* note = panelText(ui::tr("sotra.sensors.change_config.offline.note"), "guidance-note");
        box->pack_start(*note, Gtk::PACK_SHRINK);
        auto* actions = panelActions();
        auto* close = ui::named<Gtk::Button>("changeConfigOfflineClose", ui::tr("common.action.cancel"));
        close->signal_clicked().connect([handle] { handle.close(); });
        actions->pack_start(*close, Gtk::PACK_SHRINK);
        box->pack_start(*actions, Gtk::PACK_SHRINK);
        box->show_all();
        ui::setDialogDefault(*close);
        return box;
      },
      "ChangeConfigurationOfflineGuidance");
  co_await opening;
}

class ChangeConfigurationView final : public Gtk::Box {
 public:
  ChangeConfigurationView(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host,
                          std::shared_ptr<ChangeConfigurationStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        locator_(locator),
        host_(host),
        store_(std::move(store)),
        handle_(std::move(handle)) {
    set_name("changeConfigurationPanel");
    get_style_context()->add_class("sotra-dialog");
    set_size_request(480, -1);
    set_border_width(24);  // the dialog's frame has no padding of its own: the texts touched its edges
    auto* title = ui::named<Gtk::Label>("changeConfigTitle", ui::tr("sotra.sensors.change_config.title"));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-large");
    pack_start(*title, Gtk::PACK_SHRINK);
    auto* subtitle = panelText(base::rx::untracked([&] { return store_->room().title(); }), "title-small");
    subtitle->set_name("changeConfigRoom");
    pack_start(*subtitle, Gtk::PACK_SHRINK);

    selector_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    pack_start(*selector_, Gtk::PACK_SHRINK);
    // Configurations compare by oid alone: a renamed one counts as a change too.
    scope_.react(
        [this] {
          loading_ = store_->loading();
          listed_ = store_->configurations();
          return ++generation_;
        },
        [this](std::uint64_t) { buildSelector(loading_, listed_); });
    // A later selection (the preselection, the list's own) shows in the drop-down.
    scope_.react([store = store_] { return store->selected(); }, [this](const auto&) { showSelection(); });

    auto* error = ui::named<Gtk::Label>("changeConfigError");
    error->set_xalign(0);
    error->set_line_wrap(true);
    error->get_style_context()->add_class("error-text");
    error->set_no_show_all(true);
    scope_.react([store = store_] { return store->error(); },
                 [error](const std::optional<std::string>& e) {
                   error->set_text(e ? ui::tr(*e) : std::string());
                   error->set_visible(e.has_value());
                 });
    pack_start(*error, Gtk::PACK_SHRINK);

    hintSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    pack_start(*hintSlot_, Gtk::PACK_SHRINK);
    scope_.react(
        [store = store_] {
          return std::pair{store->busy(), store->error()};
        },
        [this](const auto&) { buildHint(); });

    auto* actions = panelActions();
    auto* cancel = ui::named<Gtk::Button>("changeConfigCancel", ui::tr("sotra.wifi_form.action.cancel"));
    scope_.connect(cancel->signal_clicked(), [handle = handle_] { handle.close(false); });
    ui::bind(scope_, cancel->property_sensitive(), [store = store_] { return !store->busy(); });
    actions->pack_start(*cancel, Gtk::PACK_SHRINK);
    actions->pack_start(
        *panelConfirm(
            scope_, "changeConfigPublish", "sotra.sensors.change_config.action.publish", "mail-send-symbolic",
            [store = store_] { return !store->busy() && store->selected().has_value(); },
            [store = store_] { return store->busy(); }, [this] { onSubmit().detach(); }),
        Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();
  }
  ~ChangeConfigurationView() override { store_->dispose(); }

 private:
  void buildSelector(bool loading, const std::vector<ulvi::WifiConfiguration>& configurations) {
    // The old widgets' bindings go before the widgets do.
    selectorScope_ = std::make_unique<ui::Scope>();
    auto& scope = *selectorScope_;
    for (auto* child : selector_->get_children()) {
      selector_->remove(*child);
      delete child;  // managed children are not freed by remove()
    }
    combo_ = nullptr;
    configurations_ = configurations;
    if (loading) {
      auto* spinner = ui::named<Gtk::Spinner>("changeConfigLoading");
      spinner->start();
      selector_->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else if (configurations.empty()) {
      auto* box = ui::named<Gtk::Box>("changeConfigNoConfigs", Gtk::ORIENTATION_VERTICAL, 8);
      box->get_style_context()->add_class("delivery-empty");
      box->pack_start(*panelText(ui::tr("sotra.sensors.change_config.no_configs")), Gtk::PACK_SHRINK);
      box->pack_start(*createButton(scope), Gtk::PACK_SHRINK);
      selector_->pack_start(*box, Gtk::PACK_SHRINK);
    } else {
      if (auto preselect = store_->maybePreselect(configurations)) {
        auto alive = scope_.token();
        scope_.keep(ui::afterNextFrame(host_.scheduler(), [alive, store = store_, c = *preselect] {
          if (alive) store->applyPreselection(c);
        }));
      }
      selector_->pack_start(*panelText(ui::tr("sotra.sensors.change_config.config"), "field-label"), Gtk::PACK_SHRINK);
      combo_ = ui::named<Gtk::ComboBoxText>("changeConfigSelect");
      combo_->get_accessible()->set_name(ui::tr("sotra.sensors.change_config.config"));
      for (const auto& c : configurations) combo_->append(c.oid, c.name + " · " + c.config.ssid);
      if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(combo_->get_first_cell()))
        cell->property_ellipsize() = Pango::ELLIPSIZE_END;
      changed_ = combo_->signal_changed().connect([this] { onPicked(); });
      scope.keep(changed_);
      ui::bind(scope, combo_->property_sensitive(), [store = store_] { return !store->busy(); });
      selector_->pack_start(*combo_, Gtk::PACK_SHRINK);
      auto* create = createButton(scope);
      create->set_relief(Gtk::RELIEF_NONE);
      create->set_halign(Gtk::ALIGN_START);
      selector_->pack_start(*create, Gtk::PACK_SHRINK);
      showSelection();
    }
    selector_->show_all();
  }

  Gtk::Button* createButton(ui::Scope& scope) {
    auto* create = ui::named<Gtk::Button>("changeConfigCreate", ui::tr("sotra.sensors.change_config.create_new"));
    auto* plus = Gtk::make_managed<Gtk::Image>();
    plus->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
    create->set_image(*plus);
    create->set_always_show_image(true);
    scope.connect(create->signal_clicked(), [this] { onCreate().detach(); });
    ui::bind(scope, create->property_sensitive(), [store = store_] { return !store->busy(); });
    return create;
  }

  void showSelection() {
    if (!combo_) return;
    const auto selected = base::rx::untracked([&] { return store_->selected(); });
    changed_.block();
    if (selected) {
      combo_->set_active_id(selected->oid);
    } else {
      combo_->set_active(-1);
    }
    changed_.unblock();
  }

  void onPicked() {
    const std::string id = combo_->get_active_id();
    for (const auto& c : configurations_)
      if (c.oid == id) store_->select(c);
  }

  // The hint reads the room and the sightings when the panel changes, as the publication does.
  void buildHint() {
    for (auto* child : hintSlot_->get_children()) {
      hintSlot_->remove(*child);
      delete child;
    }
    const auto decision = base::rx::untracked([&] { return store_->delivery(); });
    Gtk::Box* hint = nullptr;
    switch (decision.route) {
      case DeliveryRoute::server:
        hint = changeHint("changeConfigHintOnline", "network-wireless-symbolic", "tone-teal",
                          ui::tr("sotra.sensors.change_config.delivery.online"));
        break;
      case DeliveryRoute::bluetooth:
        hint = changeHint("changeConfigHintBluetooth", "bluetooth-active-symbolic", "tone-teal",
                          ui::tr("sotra.sensors.change_config.delivery.bluetooth"));
        break;
      case DeliveryRoute::guidance:
        hint = changeHint("changeConfigHintNotice", "dialog-information-symbolic", "tone-orange",
                          ui::tr("sotra.sensors.change_config.notice"));
        break;
    }
    hintSlot_->pack_start(*hint, Gtk::PACK_SHRINK);
    hintSlot_->show_all();
  }

  base::async::Task<void> onCreate() {
    auto alive = scope_.token();
    auto& locator = locator_;
    auto& host = host_;
    network::WifiFormOptions options;
    options.scheduler = &host.scheduler();
    auto opening = ui::TevraDialogManager::showSlideDialog(
        host,
        [&locator, options](ui::DialogHandle handle) {
          return network::makeWifiConfigurationFormPanel(locator, std::move(handle), options);
        },
        "WifiConfigCreate");
    co_await opening;
    if (!alive) co_return;
    // The store holds the new configuration already; the selector follows it.
    buildHint();
  }

  base::async::Task<void> onSubmit() {
    auto alive = scope_.token();
    auto store = store_;
    auto& host = host_;
    auto handle = handle_;
    auto submitting = store->submit();
    const auto outcome = co_await submitting;
    if (!alive) co_return;
    switch (outcome) {
      case ChangeConfigurationStore::Outcome::guidance: {
        auto guiding = showOfflineGuidance(host);
        co_await guiding;
        break;
      }
      case ChangeConfigurationStore::Outcome::queued:
        handle.close(true);
        host.showSnackBar("sotra.sensors.change_config.queued", ui::SnackBarKind::info);
        break;
      case ChangeConfigurationStore::Outcome::pushed:
        handle.close(true);
        host.showSnackBar("sotra.sensors.change_config.bt_pushed", ui::SnackBarKind::success);
        break;
      case ChangeConfigurationStore::Outcome::none:
        break;
    }
  }

  ulvi::di::ServiceLocator& locator_;
  ui::OverlayHost& host_;
  std::shared_ptr<ChangeConfigurationStore> store_;
  ui::DialogHandle handle_;
  Gtk::Box* selector_ = nullptr;
  Gtk::Box* hintSlot_ = nullptr;
  Gtk::ComboBoxText* combo_ = nullptr;
  sigc::connection changed_;
  std::vector<ulvi::WifiConfiguration> configurations_;
  std::unique_ptr<ui::Scope> selectorScope_;
  bool loading_ = false;
  std::vector<ulvi::WifiConfiguration> listed_;
  std::uint64_t generation_ = 0;
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<bool> ChangeConfigurationPanel::show(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host,
                                                       std::shared_ptr<ulvi::ObservableRoom> room) {
  auto store =
      ChangeConfigurationStore::create(ChangeConfigurationStore::Services::fromLocator(locator, std::move(room)));
  auto showing = show(locator, host, std::move(store));
  co_return co_await showing;
}

base::async::Task<bool> ChangeConfigurationPanel::show(ulvi::di::ServiceLocator& locator, ui::OverlayHost& host,
                                                       std::shared_ptr<ChangeConfigurationStore> store) {
  store->setUp();
  auto opening = host.openDialog(
      [&locator, &host, store](ui::DialogHandle handle) {
        return std::make_unique<ChangeConfigurationView>(locator, host, store, handle);
      },
      panelPlacement("ChangeConfigurationPanel"));
  const std::any answer = co_await opening;
  const bool* published = std::any_cast<bool>(&answer);
  co_return published&&* published;
}

}  // namespace tevra::admin::sotra
