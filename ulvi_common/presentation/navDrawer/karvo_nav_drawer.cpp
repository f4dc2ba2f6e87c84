/*
 * Builds the side drawer: logo, navigation tiles, service status, volume control and a kiosk
 * footer with serial, user, organization and network addresses. Tiles, status and footer are each
 * an Observer, so a change in what one reads rebuilds that part alone. A tap closes the drawer,
 * then either runs the tile's own action or navigates and records the selection in the store.
 * Since navigation can destroy the drawer, and address loading can outlast it, both paths avoid
 * touching it afterwards. The drawer's width is a share of the window's and follows its size.
 */
#include "ulvi_common/presentation/navDrawer/karvo_nav_drawer.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "base/rx/observable.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/navDrawer/kiosk_volume_control.h"
#include "ulvi_common/presentation/navDrawer/store/api_status_block.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/network_info_service.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

// The share depends on the window's width class. A width of 800 would give 600 as sizeM, 280 as
// sizeL and 144 in any other class.
double navDrawerWidth(double windowWidth) {
  switch (ui::widthClass(windowWidth)) {
    case ui::WidthClass::sizeM:
      return windowWidth * 0.75;
    case ui::WidthClass::sizeL:
      return windowWidth * 0.35;
    default:
      return windowWidth * 0.18;
  }
}

namespace {

using Element = std::unique_ptr<Gtk::Widget>;

// A line of the drawer's footer gives way to the drawer's width (its share of the window), shortened in the
// middle with the whole text in its tooltip, rather than widening the drawer to its own length.
void shortened(Gtk::Label& label) {
  label.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  // With ellipsizing on, this sets the smallest width, about eight characters, that the label asks
  // for.
  label.set_width_chars(8);
  label.set_max_width_chars(1);  // no natural width of its own: the drawer's width decides
  // Takes the text the label has at this moment, so the function must be called after the text is
  // set.
  label.set_tooltip_text(label.get_text());
}
constexpr std::uint32_t kSelection = 0xFF4CB3B3;
// The top byte is the alpha: 0xCC is 204 of 255, or 80 percent.
constexpr std::uint32_t kWhite80 = 0xCCFFFFFF;
// An address of all zeros is treated in the footer like a missing one.
constexpr const char* kZeroMac = "00:00:00:00:00:00";
constexpr int kEdgeInset = 12;  // the status block's and the footer's texts off the drawer's edges

// Maps a level to the style class used for both the dot and the word. The return after the switch
// also covers a value outside the enum, which is shown as an error.
const char* statusClass(ApiStatusLevel l) {
  switch (l) {
    case ApiStatusLevel::healthy:
      return "status-ok";
    case ApiStatusLevel::warning:
      return "status-warning";
    case ApiStatusLevel::error:
      return "status-error";
  }
  return "status-error";
}

// The drawer widget. It owns its options and view parts but only borrows the store, which must
// outlive it. Kiosk state, serial and status entries are settled once in the constructor; the rest
// is read when a part is built.
class KarvoNavDrawer final : public Gtk::Box {
 public:
  KarvoNavDrawer(NavDrawerStore& store, NavDrawerOptions o)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), store_(store), o_(std::move(o)) {
    // Fills in defaults for the options left empty, so the code below can call both without
    // checking. The default navigation does nothing when no router is registered.
    if (!o_.isLinuxKiosk) o_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
    if (!o_.navigate)
      o_.navigate = [](const std::string& l) {
        if (auto router = di::ServiceLocator::current().tryGet<SessionRouterInterface>()) router->go(l);
      };
    set_name("nav_drawer");
    get_style_context()->add_class("nav-drawer");
    // Slid in over the page (the page stays where it is beneath the scrim): a pane drawn above the others.
    get_accessible()->set_role(Atk::ROLE_GLASS_PANE);
    // A width given by the caller stays fixed. Otherwise the drawer starts from an assumed 1280
    // and corrects itself once it is placed in a window, which is when the hierarchy signal fires.
    if (o_.windowWidth > 0) {
      setWidthFor(o_.windowWidth);
    } else {
      setWidthFor(1280);
      signal_hierarchy_changed().connect([this](Gtk::Widget*) { followWindow(); });
    }
    auto& locator = di::ServiceLocator::current();
    // These lookups give null for a service that is not registered, and each use below checks for
    // that, leaving out the lines that depend on it.
    metrics_ = locator.tryGet<NetworkMetricsService>();
    tokens_ = locator.tryGet<TokenStore>();
    fleet_ = locator.tryGet<FleetStore>();
    entries_ = apiStatusEntries(o_.currentApp ? o_.currentApp() : KarvoApp::currentApp());
    kiosk_ = o_.isLinuxKiosk();
    // The serial is read on a kiosk only; elsewhere it stays empty and no footer is built.
    if (kiosk_) serial_ = readKioskSerial();

    auto* logo = Gtk::make_managed<Gtk::Image>(
        ui::CachedSvgIcons::instance().pixbuf("assets/images/v2/karvo_logo_white.svg", 32));
    pack_start(*logo, Gtk::PACK_SHRINK);
    // The parts are made once the scope their rows connect through exists.
    tiles_ = std::make_unique<ui::Observer>([this] { return buildTiles(); });
    status_ = std::make_unique<ui::Observer>([this] { return buildStatus(); });
    footer_ = std::make_unique<ui::Observer>([this] { return buildFooter(); });
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // The tiles alone scroll. Status, volume and footer are packed outside the scroller and so
    // stay in view at the bottom.
    scroll->add(*tiles_);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*status_, Gtk::PACK_SHRINK);
    volume_ = makeKioskVolumeControl(o_.volume);
    pack_start(*volume_, Gtk::PACK_SHRINK);
    pack_start(*footer_, Gtk::PACK_SHRINK);
    show_all();
    // The selection follows the location whenever the entries change.
    scope_.react(
        [this] {
          // The total number of tiles is the watched value. Sections of 3, 5, 2 and 4 give 14; one
          // more set-up tile makes 15 and triggers the sync with the current route.
          return store_.drawerKioskTiles().size() + store_.drawerAdminTiles().size() +
                 store_.drawerInsightsTiles().size() + store_.drawerSetupTiles().size();
        },
        [this](std::size_t) {
          if (o_.currentLocation) store_.syncWithCurrentRoute(o_.currentLocation());
        });
    // Detached, as a constructor cannot wait. The footer first appears without addresses and is
    // rebuilt when they arrive.
    if (kiosk_) loadAddresses().detach();
    ui::onStop(*this, [this] { stop(); });
  }

  // The window may outlive the drawer: its size signal must not reach a drawer gone.
  ~KarvoNavDrawer() override { windowSize_.disconnect(); }
  // Cuts the drawer off from the window and releases its reactions and connections while the
  // widget may still exist. The destructor disconnects again, which has no effect on a closed
  // connection.
  void stop() {
    windowSize_.disconnect();
    scope_.release();
  }

 private:
  void setWidthFor(double windowWidth) {
    const int width = static_cast<int>(navDrawerWidth(windowWidth));
    int current = 0, height = 0;
    get_size_request(current, height);
    // Asks for a new size only when the whole-pixel width differs, since this runs on each size
    // allocation of the window. At a share of 0.18, windows of 1280 and 1283 both come to 230, so
    // no new layout is requested.
    if (current != width) set_size_request(width, -1);
  }

  // The window's width class changes with its size: the drawer's width follows the window it is in.
  void followWindow() {
    // While the drawer is not inside a window the topmost ancestor is some other widget, and the
    // cast gives null.
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    // The hierarchy signal can fire without the window changing; returning here avoids
    // reconnecting to the same one.
    if (window == followed_) return;
    windowSize_.disconnect();
    followed_ = window;
    if (!window) return;
    windowSize_ = window->signal_size_allocate().connect(
        [this](Gtk::Allocation& allocation) { setWidthFor(allocation.get_width()); });
    // The signal reports later allocations, so the present size is applied by hand for a window
    // that is already laid out.
    int width = 0, height = 0;
    window->get_size(width, height);
    if (width > 0) setWidthFor(width);
  }

  // Builds the list from the four sections and the selected category. Both are read inside the
  // Observer, so a new selection redraws the highlight by rebuilding the column.
  Element buildTiles() {
    auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    const auto selected = store_.selectedCategoryType();
    // This order is the order on screen: kiosk, insights, admin, set-up.
    const NavDrawerStore::Tiles* sections[] = {&store_.drawerKioskTiles(), &store_.drawerInsightsTiles(),
                                               &store_.drawerAdminTiles(), &store_.drawerSetupTiles()};
    for (const auto* section : sections) {
      for (const auto& tile : section->items()) {
        if (tile.itemType == NavDrawerItemType::sectionHeader) {
          // The kiosk section has no heading, because its row already carries the section's title.
          if (tile.contentType == NavDrawerContentType::kiosk) continue;
          const std::string key(sectionTitleLocalizationKey(tile.contentType));
          auto* header = ui::named<Gtk::Label>("nav_drawer_section_" + key, ui::tr(key));
          header->set_xalign(0);
          header->set_margin_top(16);
          header->get_style_context()->add_class("nav-drawer-header");
          column->pack_start(*header, Gtk::PACK_SHRINK);
          continue;
        }
        // The category is optional and tested before it is compared, so a tile without one is not
        // highlighted.
        column->pack_start(*row(tile, tile.category && *tile.category == selected), Gtk::PACK_SHRINK);
      }
    }
    column->show_all();
    return column;
  }

  // Makes one tappable entry. Kiosk rows take their text from the section title, the others from
  // their category.
  Gtk::Widget* row(const KarvoNavDrawerTile& tile, bool selected) {
    const std::string route = tile.route.value_or("");
    const std::string titleKey(tile.contentType == NavDrawerContentType::kiosk
                                   ? sectionTitleLocalizationKey(tile.contentType)
                                   : getCategoryTitleLocalizationKey(tile));
    // The widget name comes from the route when there is one, so a route of /fleet gives
    // nav_drawer_item_/fleet; a tile without a route is named by its title key.
    const std::string key = route.empty() ? "nav_drawer_section_" + titleKey : "nav_drawer_item_" + route;
    auto* b = ui::named<Gtk::Button>(key);
    b->set_relief(Gtk::RELIEF_NONE);
    b->get_style_context()->add_class("nav-drawer-item");
    if (selected) {
      b->get_style_context()->add_class("selected");
      // The highlight is colour only: screen readers hear which entry is the page shown.
      b->get_accessible()->set_description(ui::tr("nav_drawer.current_page"));
    }
    // Sub-items are indented to 32 instead of 16, and this applies to the set-up section alone.
    const bool sub = tile.contentType == NavDrawerContentType::setup && tile.itemType == NavDrawerItemType::subItem;
    b->set_margin_start(sub ? 32 : 16);
    b->set_margin_end(16);
    if (tile.contentType == NavDrawerContentType::kiosk) b->set_margin_top(32);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    if (tile.icon)
      box->pack_start(*Gtk::make_managed<Gtk::Image>(
                          ui::CachedSvgIcons::instance().pixbuf(*tile.icon, 20, 20, selected ? kSelection : kWhite80)),
                      Gtk::PACK_SHRINK);
    auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(titleKey));
    label->set_xalign(0);
    box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    b->add(*box);
    // The tile is captured by copy, because the section's list may be replaced while this row is
    // still on screen.
    scope_.connect(b->signal_clicked(), [this, tile] { onTap(tile); });
    return b;
  }

  // Taken by value: the click handler that holds the original can be destroyed together with the
  // drawer during the call.
  void onTap(KarvoNavDrawerTile tile) {
    if (o_.closeDrawer) o_.closeDrawer();  // once, before anything else
    // Without a route there is nowhere to navigate, so the tile's own action, if it has one, is
    // the whole effect.
    if (!tile.route) {
      if (tile.onTap) tile.onTap();
      return;
    }
    // A tile with a route but no category has nothing to select in the store, so it also runs its
    // own action instead of navigating here.
    if (!tile.category) {
      if (tile.onTap) tile.onTap();
      return;
    }
    Logger::instance().ui("NavDrawer: navigating to " + *tile.route);
    // The new page replaces the one this drawer is in, so the drawer is gone once navigate returns: nothing
    // of it is used after.
    auto& store = store_;
    // A copy on the stack, since the original sits in o_ and would be destroyed while it is still
    // running if the page change removes the drawer.
    const auto navigate = o_.navigate;
    try {
      navigate(*tile.route);
    } catch (const std::exception& e) {
      Logger::instance().uiError("NavDrawer: navigation failed", e);
    }
    store.setSelectedDrawerItem(*tile.category);
  }

  // Builds one line per monitored endpoint. The health map is read inside the Observer, so a new
  // result rebuilds the block.
  Element buildStatus() {
    if (entries_.empty()) return nullptr;
    auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    block->set_name("nav_drawer_api_status");
    block->set_margin_start(kEdgeInset);
    block->set_margin_end(kEdgeInset);
    auto* title = Gtk::make_managed<Gtk::Label>(ui::tr("common.api_status"));
    title->set_xalign(0);
    title->get_style_context()->add_class("nav-drawer-status-title");
    block->pack_start(*title, Gtk::PACK_SHRINK);
    for (const auto& e : entries_) {
      std::optional<EndpointHealthStatus> health;
      // Health stays empty when there is no metrics service, no address or no result yet, and
      // apiStatusRow chooses the level and word for that case too.
      if (metrics_ && !e.url.empty()) health = metrics_->endpointHealthStatus().lookup(e.url);
      const auto r = apiStatusRow(e, health);
      auto* line = ui::named<Gtk::Box>("nav_drawer_api_status_" + r.label, Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* dot = Gtk::make_managed<Gtk::Box>();
      dot->set_size_request(8, 8);
      dot->set_valign(Gtk::ALIGN_CENTER);
      dot->get_style_context()->add_class("status-dot");
      dot->get_style_context()->add_class(statusClass(r.level));
      line->pack_start(*dot, Gtk::PACK_SHRINK);
      line->pack_start(*Gtk::make_managed<Gtk::Label>(r.label), Gtk::PACK_SHRINK);
      auto* word = ui::named<Gtk::Label>("nav_drawer_api_status_word_" + r.label, r.word);
      word->get_style_context()->add_class(statusClass(r.level));
      // Packed from the end, so the words line up at the right edge whatever the length of the
      // labels.
      line->pack_end(*word, Gtk::PACK_SHRINK);
      block->pack_start(*line, Gtk::PACK_SHRINK);
    }
    block->show_all();
    return block;
  }

  // Builds the kiosk details, or nothing on other devices. Lines without a value are left out
  // rather than shown empty.
  Element buildFooter() {
    if (!kiosk_) return nullptr;
    auto footer = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    footer->set_name("nav_drawer_kiosk_footer");
    footer->set_margin_start(kEdgeInset);
    footer->set_margin_end(kEdgeInset);
    auto line = [&](const std::string& key, const std::optional<std::string>& text) {
      // A missing and an empty text are treated alike, so callers can pass an optional straight
      // through.
      if (!text || text->empty()) return;
      auto* l = ui::named<Gtk::Label>(key, *text);
      l->set_xalign(0);
      shortened(*l);
      footer->pack_start(*l, Gtk::PACK_SHRINK);
    };
    line("nav_drawer_serial", serial_);
    line("nav_drawer_kiosk_user", tokens_ ? tokens_->kioskUsername() : std::nullopt);
    if (fleet_)
      if (auto org = fleet_->currentOrganization()) line("nav_drawer_organization", org->organizationLabel());
    const auto known = [](const std::optional<std::string>& mac) { return mac && !mac->empty() && *mac != kZeroMac; };
    // Reading the observable here ties the footer to it, so the set in loadAddresses brings the
    // network row in.
    const auto& a = addresses_.get();
    // One usable address is enough for the row and its settings button. With a LAN address of all
    // zeros and a real wireless one, just the WiFi line is added.
    if (known(a.lanMac) || known(a.wifiMac)) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* settings = ui::named<Gtk::Button>("nav_drawer_network_settings");
      settings->set_image_from_icon_name("preferences-system-network-symbolic");
      settings->set_tooltip_text(ui::tr("wifi_settings"));
      settings->get_accessible()->set_name(ui::tr("wifi_settings"));
      scope_.connect(settings->signal_clicked(), [this] {
        if (o_.openNetworkConfig) o_.openNetworkConfig();
      });
      row->pack_start(*settings, Gtk::PACK_SHRINK);
      auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      // An interface can have a hardware address and no IP; the line then shows a translated note
      // in its place.
      const auto ipOr = [](const std::optional<std::string>& ip) { return ip ? *ip : ui::tr("network_no_ip"); };
      if (known(a.lanMac))
        lines->pack_start(*ui::named<Gtk::Label>("nav_drawer_eth", "ETH: " + *a.lanMac + "  " + ipOr(a.lanIp)));
      if (known(a.wifiMac))
        lines->pack_start(*ui::named<Gtk::Label>("nav_drawer_wifi", "WiFi: " + *a.wifiMac + "  " + ipOr(a.wifiIp)));
      // Both lines get the same treatment here: fixed-width type, left alignment and shortening,
      // with the full text in the tooltip.
      for (auto* child : lines->get_children()) {
        child->get_style_context()->add_class("monospace");
        if (auto* label = dynamic_cast<Gtk::Label*>(child)) {
          label->set_xalign(0);
          shortened(*label);
        }
      }
      row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
      footer->pack_start(*row, Gtk::PACK_SHRINK);
    }
    // The footer is rebuilt after the drawer's own show_all has run, so the new widgets have to be
    // shown here.
    footer->show_all();
    return footer;
  }

  base::async::Task<void> loadAddresses() {
    // Taken before the first wait, while the drawer certainly exists. The token lives in the
    // coroutine frame, so it can be asked afterwards without touching the drawer.
    auto alive = scope_.token();
    try {
      // A local of the coroutine, so it stays alive across the wait below.
      NetworkInfoService service;
      auto info = co_await service.getNetworkInfo();
      if (!alive) co_return;  // the drawer closed meanwhile
      // The order follows the fields of Addresses: both hardware addresses first, then both IPs,
      // with the Wan values going to the wireless fields.
      addresses_.set({info.macAddress, info.macAddressWan, info.ip, info.ipWan});
    } catch (const std::exception& e) {
      // A failure leaves the addresses empty, so the footer simply has no network row. The token
      // is checked here as well, and nothing is logged for a drawer already closed.
      if (alive) Logger::instance().debug(std::string("NavDrawer: Error loading MAC addresses: ") + e.what());
    }
  }

  struct Addresses {
    std::optional<std::string> lanMac, wifiMac, lanIp, wifiIp;
    bool operator==(const Addresses&) const = default;
  };

  NavDrawerStore& store_;
  NavDrawerOptions o_;
  std::shared_ptr<NetworkMetricsService> metrics_;
  std::shared_ptr<TokenStore> tokens_;
  std::shared_ptr<FleetStore> fleet_;
  std::vector<ApiStatusEntry> entries_;
  bool kiosk_ = false;
  std::optional<std::string> serial_;
  // Declared before the observers, so it is destroyed after the footer that reads it.
  base::rx::Observable<Addresses> addresses_{Addresses{}};
  std::unique_ptr<ui::Observer> tiles_;
  std::unique_ptr<ui::Observer> status_;
  std::unique_ptr<Gtk::Widget> volume_;
  std::unique_ptr<ui::Observer> footer_;
  // Remembers which window the size signal is connected to; it is compared and not followed as a
  // pointer.
  Gtk::Window* followed_ = nullptr;
  sigc::connection windowSize_;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKarvoNavDrawer(NavDrawerStore& store, NavDrawerOptions options) {
  return std::make_unique<KarvoNavDrawer>(store, std::move(options));
}

std::unique_ptr<Gtk::Widget> makeKarvoNavDrawer(NavDrawerOptions options) {
  auto& locator = di::ServiceLocator::current();
  // The store is registered on first use and shared from then on, so the selection carries over
  // from one drawer to the next. A store registered earlier by the application is left in place.
  if (!locator.isRegistered<NavDrawerStore>())
    locator.registerLazySingleton<NavDrawerStore>([] { return std::make_shared<NavDrawerStore>(); });
  // The locator keeps its singletons for the process: the reference outlives the drawer.
  return makeKarvoNavDrawer(*locator.get<NavDrawerStore>(), std::move(options));
}

}  // namespace ulvi
