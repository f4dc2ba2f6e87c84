/*
 * Shows the Wi-Fi configurations as a column of expandable tiles and keeps that column in step
 * with three stores. A render pass runs as an autorun: it reads the stores, computes the tile
 * data, settles the order and refills the column. Tile widgets outlive a pass, because a map holds
 * them by configuration oid and the pass only hands them new data. New data rebuilds a tile's
 * header, while its expanded state and open deployment list stay. The buttons open panels on the
 * overlay host found from the widget, and what those panels save comes back through the stores.
 */
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_configurations_card.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/sotra/network/model/network_rules.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/deployment_list_section.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_prerequisites_panel.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/wifi_configuration_form_panel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/network/wifi_config.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra::network {
namespace {

// Left-aligned text on one line; a text too long for its place ends in an ellipsis. The label is
// managed, so the container it is packed into owns it.
Gtk::Label* label(const std::string& value, const char* styleClass = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(value);
  l->set_xalign(0);
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  if (styleClass) l->get_style_context()->add_class(styleClass);
  return l;
}

// `name` goes on the box, not on the text inside it. The accessible name repeats the whole value,
// since the visible text may be cut short.
Gtk::Widget* metaChip(const char* icon, const std::string& value, const char* name) {
  auto* box = ui::named<Gtk::Box>(name, Gtk::ORIENTATION_HORIZONTAL, 3);
  box->get_style_context()->add_class("network-meta-chip");
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  auto* text = label(value, "network-meta-text");
  text->get_accessible()->set_name(value);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  return box;
}

// Both the box and its text carry `name`, unlike a meta chip, where only the box does.
Gtk::Widget* pill(const char* icon, const std::string& value, const char* colourClass, const char* name) {
  auto* box = ui::named<Gtk::Box>(name, Gtk::ORIENTATION_HORIZONTAL, 3);
  box->get_style_context()->add_class("network-pill");
  box->get_style_context()->add_class(colourClass);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
  image->set_pixel_size(12);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  auto* text = label(value, "network-pill-text");
  // label() cuts long texts; a count must stay readable in full, so that is turned off here.
  text->set_ellipsize(Pango::ELLIPSIZE_NONE);
  text->set_name(name);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* deploymentBadges(const NetworkTileData& data) {
  // No status is passed on as a null pointer. The answer then picks one of three forms: an empty
  // place, the "not deployed" text, or the pills.
  const BadgeCounts counts = badgeCounts(data.status ? &*data.status : nullptr, data.denominator);
  auto* box = ui::named<Gtk::Box>("networkBadges", Gtk::ORIENTATION_HORIZONTAL, 4);
  box->set_halign(Gtk::ALIGN_END);
  if (!counts.shown) {
    // The empty box still asks for 100 by 24 pixels, so the header keeps room for the badges while
    // there is nothing to show.
    box->set_size_request(100, 24);
    return box;
  }
  // Comes before the pills and returns, so this text and the pills do not appear together.
  if (counts.notDeployed) {
    auto* chip = label(ui::tr("sotra.network_configurations.not_deployed"), "network-not-deployed");
    chip->set_name("networkNotDeployed");
    box->pack_start(*chip, Gtk::PACK_SHRINK);
    return box;
  }
  // The done pill is shown in this form even when its count is low; the other two appear only
  // above zero. With 2 pending and 0 failed the row holds the done and the pending pill.
  box->pack_start(*pill("emblem-ok-symbolic", counts.doneText(), "network-pill-teal", "networkPillDone"),
                  Gtk::PACK_SHRINK);
  if (counts.pending > 0)
    box->pack_start(
        *pill("alarm-symbolic", std::to_string(counts.pending), "network-pill-orange", "networkPillPending"),
        Gtk::PACK_SHRINK);
  if (counts.failed > 0)
    box->pack_start(
        *pill("dialog-error-symbolic", std::to_string(counts.failed), "network-pill-red", "networkPillFailed"),
        Gtk::PACK_SHRINK);
  return box;
}

// One configuration; kept across the card's rebuilds so its expanded state and its deployment list stay.
class NetworkTile final : public Gtk::Box {
 public:
  // Sets up only what lasts for the tile's life. The header stays empty and chevron_ null until
  // setData() runs, so setData() must be called before the tile can be toggled.
  NetworkTile(ulvi::di::ServiceLocator& locator, base::async::Scheduler* scheduler)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), locator_(locator), scheduler_(scheduler) {
    get_style_context()->add_class("network-tile");
    get_accessible()->set_role(Atk::ROLE_LIST_ITEM);
    // A plain box receives no button events; the event box around the names does, and it has to
    // ask for the release event.
    events_.add_events(Gdk::BUTTON_RELEASE_MASK);
    events_.signal_button_release_event().connect([this](GdkEventButton*) {
      toggle();
      // True ends the event here, so no widget further up handles the same release.
      return true;
    });
    pack_start(header_, Gtk::PACK_SHRINK);
    pack_start(body_, Gtk::PACK_SHRINK);
  }

  // Refills the header from scratch and leaves the body alone, so it can run on an open tile
  // without rebuilding the deployment list. The card calls it for a new tile and again on later
  // passes.
  void setData(const NetworkTileData& data) {
    // Kept as a copy because openEdit() and showExpanded() use the configuration later, after the
    // caller's list is gone.
    data_ = data;
    set_name("networkTile");
    get_accessible()->set_name(data.configuration.name);
    // The managed children are deleted on removal, and the old chevron image with them. events_ is
    // a member, so it is only detached and is packed again below.
    for (auto* child : header_.get_children()) header_.remove(*child);
    header_.set_spacing(8);
    auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = label(data.configuration.name, "network-tile-name");
    name->set_name("networkTileName");
    left->pack_start(*name, Gtk::PACK_SHRINK);
    auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    const std::string& ssid = data.configuration.config.ssid;
    // An empty SSID shows a dash, so the chip never stands there with an icon alone.
    chips->pack_start(*metaChip("network-wireless-symbolic", ssid.empty() ? "—" : ssid, "networkSsidChip"),
                      Gtk::PACK_SHRINK);
    chips->pack_start(
        *metaChip("changes-prevent-symbolic",
                  std::string(ulvi::wifiSecurityTypeLabel(data.configuration.config.security)), "networkSecurityChip"),
        Gtk::PACK_SHRINK);
    const auto organization = locator_.get<ulvi::FleetStore>()->currentOrganization();
    // `organization` holds its reference in a local while resolveScope() works with the bare
    // pointer; the pointer is null without a current organization.
    const ScopeChip scope = resolveScope(data.status ? &*data.status : nullptr, organization.get());
    std::string scopeText = ui::tr(scope.key);
    // Only the first "{name}" is replaced, and a text without it stays as it is. The 6 is the
    // length of the token: "for {name}" with the name "North" becomes "for North".
    if (auto at = scopeText.find("{name}"); at != std::string::npos) scopeText.replace(at, 6, scope.name);
    chips->pack_start(*metaChip(scope.icon == ScopeIcon::roomset        ? "folder-symbolic"
                                : scope.icon == ScopeIcon::organization ? "go-home-symbolic"
                                                                        : "input-touchpad-symbolic",
                                scopeText, "networkScopeChip"),
                      Gtk::PACK_SHRINK);
    left->pack_start(*chips, Gtk::PACK_SHRINK);
    // The names and chips toggle the tile; the buttons beside them do only their own action.
    if (events_.get_child()) events_.remove();
    events_.add(*left);
    header_.pack_start(events_, Gtk::PACK_EXPAND_WIDGET);
    header_.pack_start(*deploymentBadges(data), Gtk::PACK_SHRINK);
    auto* edit = ui::named<Gtk::Button>("networkTileEdit");
    edit->set_image_from_icon_name("document-edit-symbolic", Gtk::ICON_SIZE_BUTTON);
    const std::string editText = ui::tr("sotra.network_configurations.action.edit");
    // The button shows only an icon, so its text is given as tooltip and as accessible name.
    edit->set_tooltip_text(editText);
    edit->get_accessible()->set_name(editText);
    edit->signal_clicked().connect([this] { openEdit(); });
    header_.pack_start(*edit, Gtk::PACK_SHRINK);
    auto* chevronButton = ui::named<Gtk::Button>("networkTileToggle");
    chevronButton->set_relief(Gtk::RELIEF_NONE);
    // Must be set anew on each run, before showExpanded() below writes the icon through this
    // pointer.
    chevron_ = Gtk::make_managed<Gtk::Image>();
    chevronButton->set_image(*chevron_);
    chevronButton->get_accessible()->set_name(data.configuration.name);
    chevronButton->signal_clicked().connect([this] { toggle(); });
    header_.pack_start(*chevronButton, Gtk::PACK_SHRINK);
    showExpanded();
    show_all();
    // show_all() has just shown the body too; a collapsed tile hides it again.
    body_.set_visible(expanded_);
  }

 private:
  void toggle() {
    expanded_ = !expanded_;
    showExpanded();
  }

  // Brings icon, style class and body in line with expanded_. It can run repeatedly in the same
  // state: setData() calls it on a tile that is already open.
  void showExpanded() {
    chevron_->set_from_icon_name(expanded_ ? "pan-up-symbolic" : "pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
    if (expanded_) {
      get_style_context()->add_class("network-tile-expanded");
      // An open tile keeps the list it has. Without this test each new status would add another
      // separator and another list.
      if (!preview_) {
        body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
        preview_ = makeDeploymentPreview(locator_, data_.configuration.oid, scheduler_);
        body_.pack_start(*preview_, Gtk::PACK_SHRINK);
      }
      body_.show_all();
    } else {
      get_style_context()->remove_class("network-tile-expanded");
      // The list and its refresh timer go while the tile is collapsed.
      if (preview_) {
        // The separator is managed and goes with its removal, while the list is owned by preview_
        // and goes with the reset. If the separator stayed, the next expansion would add a second
        // one.
        for (auto* child : body_.get_children()) body_.remove(*child);
        preview_.reset();
      }
      body_.hide();
    }
  }

  void openEdit() {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) return;
    // Hands over a copy of the configuration as of the last setData(), so a later refresh of the
    // tile does not change what the open form works on.
    openWifiConfigurationForm(
        locator_, *host,
        WifiFormOptions{.configuration = data_.configuration, .scheduler = scheduler_, .processes = nullptr});
  }

  // Held by reference: the locator must outlive the tile.
  ulvi::di::ServiceLocator& locator_;
  base::async::Scheduler* scheduler_;
  NetworkTileData data_;
  bool expanded_ = false;
  Gtk::EventBox events_;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Image* chevron_ = nullptr;
  // Null while the tile is collapsed. Declared after body_, so the list is destroyed before the
  // box that contains it.
  std::unique_ptr<Gtk::Widget> preview_;
};

// Owns the tiles and switches between three views: spinner, error text and content. The frame is
// built once; render() then changes visibility and the tile column only.
class NetworkConfigurationsCard final : public Gtk::Box {
 public:
  NetworkConfigurationsCard(ulvi::di::ServiceLocator& locator, NetworkCardOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
        locator_(locator),
        options_(options),
        wifi_(locator.get<ulvi::WifiConfigurationStore>()),
        statuses_(locator.get<ulvi::CustomizationStore>()),
        fleet_(locator.get<ulvi::FleetStore>()) {
    set_name("networkConfigurationsCard");
    get_style_context()->add_class("network-card");
    // The frame comes before the reactions, since render() works on its widgets, and its
    // show_all() must not undo what render() hides.
    buildFrame();
    if (fleet_->currentOrganization()) reloadStatuses();
    // Follows the organization's label, or nullopt while there is no organization.
    scope_.keep(base::rx::reaction(
        [this]() -> std::optional<std::string> {
          const auto organization = fleet_->currentOrganization();
          return organization ? std::optional<std::string>(organization->organizationLabel()) : std::nullopt;
        },
        [this](const std::optional<std::string>&) { reloadStatuses(); }));
    // render() runs again when something it read changes. That includes what
    // NetworkTile::setData() reads, as it is called from within the run.
    scope_.keep(base::rx::autorun([this] { render(); }));
  }

 private:
  void reloadStatuses() {
    // The lambda captures nothing and takes the store as a parameter, so the coroutine frame holds
    // the reference. A captured store would be gone with the temporary lambda at the end of this
    // statement, and the load may outlast the card.
    auto store = statuses_;
    [](std::shared_ptr<ulvi::CustomizationStore> s)
        -> base::async::Task<void> { co_await s->loadCustomizationStatuses(false); }(store).detach();
  }

  void buildFrame() {
    spinner_.set_halign(Gtk::ALIGN_CENTER);
    spinner_.set_name("networkCardSpinner");
    pack_start(spinner_, Gtk::PACK_SHRINK);
    error_.set_text(ui::tr("sotra.network_configurations.fetch_failed"));
    error_.set_name("networkCardError");
    pack_start(error_, Gtk::PACK_SHRINK);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = label(ui::tr("sotra.network_configurations.title"), "title-medium");
    header->pack_start(*title, Gtk::PACK_SHRINK);
    auto* info = ui::named<Gtk::Button>("networkCardInfo");
    info->set_image_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_BUTTON);
    info->set_relief(Gtk::RELIEF_NONE);
    info->set_tooltip_text(ui::tr("sotra.network_configurations.intro"));
    info->get_accessible()->set_name(ui::tr("sotra.network_configurations.intro"));
    info->signal_clicked().connect([this] {
      if (auto* host = ui::OverlayHost::of(*this))
        ui::showConfirm(*host, "sotra.network_configurations.title", "sotra.network_configurations.intro",
                        ui::ConfirmButtons{"", "common.dialog.close"})
            .detach();
    });
    header->pack_start(*info, Gtk::PACK_SHRINK);
    // What the customer's network must allow (server address, the sensors' MAC addresses).
    auto* prereqs = ui::named<Gtk::Button>("networkCardPrereqs", ui::tr("sotra.setup.prereq.cta"));
    prereqs->set_image_from_icon_name("network-workgroup-symbolic", Gtk::ICON_SIZE_BUTTON);
    prereqs->set_always_show_image(true);
    prereqs->set_relief(Gtk::RELIEF_NONE);
    // Detached: the button does not wait until the panel is closed.
    prereqs->signal_clicked().connect([this] {
      if (auto* host = ui::OverlayHost::of(*this)) showNetworkPrerequisites(*host).detach();
    });
    header->pack_start(*prereqs, Gtk::PACK_SHRINK);
    auto* create = ui::named<Gtk::Button>("networkCardCreate", ui::tr("sotra.network_configurations.create"));
    create->set_image_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
    create->set_always_show_image(true);
    create->get_style_context()->add_class("suggested-action");
    // No configuration in the options puts the form into its create mode.
    create->signal_clicked().connect([this] {
      if (auto* host = ui::OverlayHost::of(*this))
        openWifiConfigurationForm(
            locator_, *host,
            WifiFormOptions{.configuration = std::nullopt, .scheduler = options_.scheduler, .processes = nullptr});
    });
    header->pack_end(*create, Gtk::PACK_SHRINK);
    content_.pack_start(*header, Gtk::PACK_SHRINK);
    content_.pack_start(tiles_, Gtk::PACK_SHRINK);
    empty_.set_text(ui::tr("sotra.network_configurations.empty"));
    empty_.get_style_context()->add_class("network-muted");
    empty_.set_name("networkCardEmpty");
    content_.pack_start(empty_, Gtk::PACK_SHRINK);
    pack_start(content_, Gtk::PACK_SHRINK);
    // Shows all three views at once; the first render() then hides those that do not apply.
    show_all();
  }

  // Progress only until the first load: later polls and reloads update in place, so tiles keep their state.
  void render() {
    // Everything is read before the early return below, so a run that ends with the spinner or the
    // error still tracks the configurations and statuses.
    const bool loading = wifi_->isLoading() || fleet_->sp_loading();
    const bool failed = wifi_->hasError();
    const auto organization = fleet_->currentOrganization();
    const auto configurations = wifi_->wifiConfigurationsByCurrentOrg();
    const auto statuses = statuses_->customizationStatuses().items();
    // Set by the first run that finds no load going on and never cleared. A load then gives spin =
    // true before that run and spin = false after it, so a later reload leaves the tiles on
    // screen.
    if (!loading) loadedOnce_ = true;
    const bool spin = loading && !loadedOnce_;
    spinner_.set_visible(spin);
    if (spin)
      spinner_.start();
    else
      spinner_.stop();
    error_.set_visible(!spin && failed);
    content_.set_visible(!spin && !failed);
    // Leaves items_ as it is: after a failed load the tiles come back with their expanded state.
    if (spin || failed) return;
    auto tiles = computeTiles(configurations, statuses, organization.get());
    keepShownOrder(tiles);
    std::map<std::string, std::unique_ptr<NetworkTile>> next;
    // The tiles are owned by items_, so this takes them off the column without destroying them.
    for (auto* child : tiles_.get_children()) tiles_.remove(*child);
    for (const auto& data : tiles) {
      auto it = items_.find(data.configuration.oid);
      std::unique_ptr<NetworkTile> tile;
      if (it != items_.end()) {
        // Moves the tile over to `next`. The oid is the key, so the list must hold each oid once.
        tile = std::move(it->second);
      } else {
        tile = std::make_unique<NetworkTile>(locator_, options_.scheduler);
      }
      tile->setData(data);
      tiles_.pack_start(*tile, Gtk::PACK_SHRINK);
      next.emplace(data.configuration.oid, std::move(tile));
    }
    // Tiles that were not moved over belong to configurations that are no longer listed; they are
    // destroyed with the old map here.
    items_ = std::move(next);
    empty_.set_visible(tiles.empty());
    tiles_.show();
  }

  // The tiles stay where they are while the same configurations are listed: a status that changes (a delivery
  // done) would otherwise move a tile over another, and the open deployment list with it. The order by
  // pending and failed counts is taken again when a configuration comes or goes.
  void keepShownOrder(std::vector<NetworkTileData>& tiles) {
    // Compares the two lists as sets by sorting copies. Shown B, A and computed A, B are the same
    // set, so B, A is kept; with C added the sets differ and the computed order becomes the shown
    // one. On the first filled pass the shown list is empty, so the computed order is taken.
    std::vector<std::string> ids;
    for (const auto& t : tiles) ids.push_back(t.configuration.oid);
    auto sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    auto shown = shownOrder_;
    std::sort(shown.begin(), shown.end());
    if (sorted != shown) {
      shownOrder_ = std::move(ids);
      return;
    }
    // The sets are equal here, so both searches find their id and the positions compare as the
    // order on screen.
    std::stable_sort(tiles.begin(), tiles.end(), [this](const NetworkTileData& a, const NetworkTileData& b) {
      return std::find(shownOrder_.begin(), shownOrder_.end(), a.configuration.oid) <
             std::find(shownOrder_.begin(), shownOrder_.end(), b.configuration.oid);
    });
  }

  ulvi::di::ServiceLocator& locator_;
  NetworkCardOptions options_;
  std::shared_ptr<ulvi::WifiConfigurationStore> wifi_;
  std::shared_ptr<ulvi::CustomizationStore> statuses_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  bool loadedOnce_ = false;
  Gtk::Spinner spinner_;
  Gtk::Label error_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box tiles_{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Label empty_;
  // Owns the tile widgets, by configuration oid. Declared after tiles_, so they are destroyed
  // before the box they sit in.
  std::map<std::string, std::unique_ptr<NetworkTile>> items_;
  std::vector<std::string> shownOrder_;  // the configurations' order on screen
  // Destroyed first of the members, so what it keeps is released while the widgets and stores
  // still exist.
  ui::Scope scope_;                      // last
};

}  // namespace

// The caller owns the card. `locator` is kept by reference and must outlive it.
std::unique_ptr<Gtk::Widget> makeNetworkConfigurationsCard(ulvi::di::ServiceLocator& locator,
                                                           NetworkCardOptions options) {
  return std::make_unique<NetworkConfigurationsCard>(locator, options);
}

}  // namespace tevra::admin::sotra::network
