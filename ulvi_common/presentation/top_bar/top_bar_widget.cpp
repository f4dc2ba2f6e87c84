/*
 * Lays out a horizontal GTK bar whose changing parts are built by functions that return an owned
 * widget, or nullptr when the part has no place. Each such function runs in a ui::Observer and
 * reads the shell model and the stored width, so new state leads to a rebuilt part instead of
 * edits to an old one. Size allocations feed the stored width through an idle callback, and clicks
 * end in a callback from the options, a call on the model or a detached coroutine. A coroutine
 * that touches the bar after a wait takes a scope token first and tests it on return. The menus
 * live on the window's overlay, outside the bar, so stop() has to take them down with the signals,
 * the timers and the connectivity watch.
 */
#include "ulvi_common/presentation/top_bar/top_bar_widget.h"

#include <atkmm/object.h>
#include <cairomm/context.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/extensions/user_colors.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/theme/width_class.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/presentation/login/widgets/pin_setup_service.h"
#include "ulvi_common/presentation/top_bar/api_health_widget.h"
#include "ulvi_common/presentation/top_bar/profile_menu_overlay.h"
#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"
#include "ulvi_common/presentation/top_bar/store/shell_session.h"
#include "ulvi_common/presentation/top_bar/store/top_bar_model.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/let_go_later.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/shell_chrome.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/kiosk/connectivity_monitor_service.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

constexpr std::uint32_t kTeal = 0xFF4CB3B3;
// Only a press held on purpose opens the network page: a finger resting on the menu button must not reach the
// kiosk's Wi-Fi settings (the drawer's network button is the quick way).
constexpr auto kLongPress = std::chrono::milliseconds(4000);
// A press held longer is no tap either: let go before the shortcut, it does nothing.
constexpr auto kTapLimit = std::chrono::milliseconds(1000);

// The image is managed: the container it is put into owns it, so the result has to be packed or
// set on a button. One size serves for width and height.
Gtk::Image* tintedIcon(std::string_view asset, int size, std::optional<std::uint32_t> tint = std::nullopt) {
  return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, size, size, tint));
}

// For example "menu_icon" becomes "assets/icons/v2/menu_icon.svg"; the name comes without folder
// or extension.
std::string iconAsset(const std::string& name) { return "assets/icons/v2/" + name + ".svg"; }

// The round avatar: the letter in white bold on the user's colour.
class Avatar final : public Gtk::DrawingArea {
 public:
  Avatar(std::string letter, std::uint32_t color) : letter_(std::move(letter)), color_(color) {
    set_size_request(32, 32);
    ui::onStop(*this, {});  // draws its letter only
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    // Unpacks 0xAARRGGBB into cairo's 0 to 1 range. With 0xFF4CB3B3 red is 76 / 255 = 0.298, green
    // and blue are 179 / 255 = 0.702 and alpha is 1.
    cr->set_source_rgba(((color_ >> 16) & 0xFF) / 255.0, ((color_ >> 8) & 0xFF) / 255.0, (color_ & 0xFF) / 255.0,
                        ((color_ >> 24) & 0xFF) / 255.0);
    // The radius is half of the requested 32, so the disc just fills the minimum size. In a larger
    // allocation it stays centred and does not grow.
    cr->arc(w / 2, h / 2, 16, 0, 2 * M_PI);
    cr->fill();
    cr->set_source_rgb(1, 1, 1);
    cr->select_font_face("Sans", Cairo::FONT_SLANT_NORMAL, Cairo::FONT_WEIGHT_BOLD);
    cr->set_font_size(16);
    Cairo::TextExtents e;
    cr->get_text_extents(letter_, e);
    // Centres the ink of the letter, not its text origin, which is why the bearings are
    // subtracted. In a 32 by 32 area a letter 10 wide with x_bearing 1 starts at 16 - 5 - 1 = 10,
    // so its ink runs from 11 to 21. With height 12 and y_bearing -12 the baseline is at 16 - 6 +
    // 12 = 22 and the ink runs from 10 to 22.
    cr->move_to(w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
    cr->show_text(letter_);
    return true;
  }

 private:
  std::string letter_;
  std::uint32_t color_;
};

class TopBarWidget final : public Gtk::Box {
 public:
  // Members are initialised in the order of their declaration: scheduler_ reads the options_
  // member, as the parameter is moved from by then, and taps_ needs scheduler_. Keep that order
  // when adding or moving fields.
  TopBarWidget(ShellServices services, std::shared_ptr<ProfileMenuStore> menu, TopBarOptions options)
      : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8),
        model_(std::move(services)),
        menu_(std::move(menu)),
        options_(std::move(options)),
        scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()),
        width_(ui::contextWidth(*this), "_TopBarWidgetState.width"),
        taps_(scheduler_, [this] { onDebugGesture(); }) {
    set_name("topbar");
    get_style_context()->add_class("top-bar");
    if (!options_.backgroundColor) get_style_context()->add_class("top-bar-white");
    set_size_request(-1, 56);
    // The row's own minimum must not hold the window at the width of the wide layout: it scrolls, without a
    // bar, until the narrower layout is in.
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // External means the row can be scrolled and clipped sideways with no bar drawn. Vertically
    // there is no scrolling, so the height of the row still counts towards the height of the bar.
    scroll->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
    scroll->set_shadow_type(Gtk::SHADOW_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    scroll->add(*row);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* right = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*left, Gtk::PACK_SHRINK);
    // Packed from the end, this group keeps to the far edge while the free space falls between the
    // two groups. Inside it the parts stand in the order of the calls below, the profile button
    // last.
    row->pack_end(*right, Gtk::PACK_SHRINK);
    // The menu button is built once and not observed: whether it gets the kiosk size and long
    // press is settled here.
    if (options_.showMenuButton) left->pack_start(*menuButton(), Gtk::PACK_SHRINK);
    left->pack_start(*observe([this] { return logoOrTitle(); }), Gtk::PACK_SHRINK);
    left->pack_start(*observe([this] { return sotraPill(); }), Gtk::PACK_SHRINK);
    if (model_.isLinuxKiosk()) right->pack_start(*observe([this] { return serversAwaySign(); }), Gtk::PACK_SHRINK);
    right->pack_start(*observe([this] { return organizationDropdown(); }), Gtk::PACK_SHRINK);
    right->pack_start(*observe([this] { return healthPill(); }), Gtk::PACK_SHRINK);
    right->pack_start(*observe([this] { return roomsetDropdown(); }), Gtk::PACK_SHRINK);
    right->pack_start(*observe([this] { return kioskPatternButton(); }), Gtk::PACK_SHRINK);
    if (const auto chrome = ui::shellChrome(); chrome->topBarTrailingBuilder)
      if (auto trailing = chrome->topBarTrailingBuilder(*this)) {
        // The bar owns this widget and the row merely shows it. The builder runs once, while the
        // bar is still under construction and not yet in a window, so it cannot count on a parent
        // window.
        trailing_ = std::move(trailing);
        right->pack_start(*trailing_, Gtk::PACK_SHRINK);
      }
    right->pack_start(*observe([this] { return profileButton(); }), Gtk::PACK_SHRINK);
    show_all();
    // A constructor cannot wait, so the watch starts as a detached task and finishes its set-up
    // later.
    if (model_.isLinuxKiosk()) startConnectivityWatch().detach();
    scope_.connect(signal_size_allocate(), [this](Gtk::Allocation& a) { onAllocate(a.get_width()); });
    ui::onStop(*this, [this] { stop(); });
  }

  // stop() may already have run through onStop. A second pass finds the menu pointers empty and
  // watching_ false.
  ~TopBarWidget() override { stop(); }

 protected:
  // A page colour is the page's own, not one of the stylesheet's: it is painted under the children.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (const auto c = options_.backgroundColor) {
      // Cairo blends by default, so a page colour with an alpha below 0xFF lets what lies behind
      // the bar show through.
      cr->set_source_rgba(((*c >> 16) & 0xFF) / 255.0, ((*c >> 8) & 0xFF) / 255.0, (*c & 0xFF) / 255.0,
                          ((*c >> 24) & 0xFF) / 255.0);
      cr->paint();
    }
    return Gtk::Box::on_draw(cr);
  }

 private:
  using Element = std::unique_ptr<Gtk::Widget>;

  // The vector owns the observer and the caller gets a plain pointer for packing. That pointer
  // stays valid when the vector grows, since the unique_ptr moves and the widget does not.
  Gtk::Widget* observe(std::function<Element()> builder) {
    observers_.push_back(std::make_unique<ui::Observer>(std::move(builder)));
    return observers_.back().get();
  }

  // Widths change inside an allocation; the rebuild they cause waits for the loop to be idle.
  void onAllocate(int width) {
    // Changes inside one width class are dropped here, so width_ tells the class and is not an
    // exact pixel count to lay things out by.
    if (theme::widthClassOf(width) == theme::widthClassOf(width_.peek())) return;
    pendingWidth_ = width;
    // One queued callback is enough: it reads pendingWidth_ when it runs, not when it was queued.
    if (widthIdle_.connected()) return;
    widthIdle_ = Glib::signal_idle().connect([this] {
      width_.set(pendingWidth_);
      // Returning false removes the idle source, after which connected() is false and a later
      // change can queue a new one.
      return false;
    });
    scope_.keep(widthIdle_);
  }
  // Reads with get(), unlike the peek() in onAllocate: a part that asks this while it is built
  // depends on width_ and follows its changes.
  bool narrow() const { return theme::sizeM(width_.get()); }
  bool wide() const { return ui::widthClass(width_.get()) >= ui::WidthClass::sizeXl; }

  Gtk::Widget* menuButton() {
    auto* b = ui::named<Gtk::Button>("topbar_menu_button");
    b->set_relief(Gtk::RELIEF_NONE);
    const bool kiosk = model_.isLinuxKiosk();
    b->set_image(*tintedIcon("assets/icons/v2/menu_icon.svg", kiosk ? 32 : 24));
    b->get_accessible()->set_name(ui::tr("topbar.menu"));
    if (kiosk) {
      // A larger target for touch. As the row passes its height up, a kiosk bar with this button
      // is at least 96 high, although the constructor asks for 56.
      b->set_size_request(96, 96);
      scope_.keep(b->signal_button_press_event().connect(
          [this](GdkEventButton*) {
            // Reset at the press as well as in the click handler: a long press let go outside the
            // button gives no click, and its flag would otherwise swallow the next tap.
            longPressed_ = false;
            shortcutRan_ = false;
            // Two timers run from the same press. Let go after 600 ms, both are cancelled and the
            // click is a tap; after 2 s longPressed_ is set, so the click is dropped and the
            // release is logged; at 4 s the network page opens with the finger still down, and the
            // click that follows is dropped too.
            tapLimit_ = scheduler_.after(kTapLimit, [this] { longPressed_ = true; });
            longPress_ = scheduler_.after(kLongPress, [this] {
              shortcutRan_ = true;
              openNetworkConfigDirect();
            });
            return false;  // the button still sees the press
          },
          false));
      scope_.keep(b->signal_button_release_event().connect(
          [this](GdkEventButton*) {
            if (longPressed_ && !shortcutRan_)
              smartPrint("[TopBar] Menu button held and let go before the network shortcut");
            // longPressed_ is left as it is: this handler runs before the click is reported, and
            // the click handler still has to read the flag.
            tapLimit_.cancel();
            longPress_.cancel();
            return false;
          },
          false));
    }
    scope_.connect(b->signal_clicked(), [this] {
      // Uses up the flag of a long press. Off the kiosk nothing sets it, so there each click goes
      // on to the drawer.
      if (longPressed_) {
        longPressed_ = false;
        return;
      }
      handleMenuButtonTap().detach();
    });
    return b;
  }

  // A given checkRights replaces the login test and is not added to it. Refusal is silent: the
  // drawer stays shut without a message.
  base::async::Task<void> handleMenuButtonTap() {
    auto alive = scope_.token();
    bool ok = true;
    if (options_.checkRights) {
      ok = co_await options_.checkRights();
    } else {
      ok = model_.services().session->isLoggedIn();
    }
    if (!alive) co_return;  // the bar went while the check ran
    if (ok && options_.openDrawer) options_.openDrawer();
  }

  void openNetworkConfigDirect() {
    if (!model_.isLinuxKiosk()) return;
    if (options_.openNetworkConfig) {
      options_.openNetworkConfig();
    } else {
      Logger::instance().ui("[TopBar] Long-press WiFi shortcut: no network configuration page");
    }
  }

  // The monitor is shared by the process and has one handler for lost connectivity, so the
  // assignment below replaces whatever handler was there.
  base::async::Task<void> startConnectivityWatch() {
    auto alive = scope_.token();
    auto& monitor = ConnectivityMonitorService::instance();
    co_await monitor.initialize();
    if (!alive) co_return;  // the bar went while the monitor started
    // Set after the wait: if the bar stops while the monitor is still starting, stop() must not
    // end a watch this bar never took.
    watching_ = true;
    monitor.onConnectivityLost = [this, alive = scope_.token()] {
      if (alive) showConnectivityDialog().detach();
    };
    Logger::instance().ui("[TopBar] Connectivity monitoring démarré");
  }

  base::async::Task<void> showConnectivityDialog() {
    auto alive = scope_.token();
    if (connectivityDialogOpen_) co_return;  // one dialog at a time
    if (!options_.showConnectivityDialog) {
      Logger::instance().ui("[TopBar] Connectivity lost");
      co_return;
    }
    // Set before the wait, so that further losses reported while the dialog is open return at the
    // check above.
    connectivityDialogOpen_ = true;
    co_await options_.showConnectivityDialog();
    // The bar may have been destroyed under the open dialog; without this test the next line would
    // write into freed memory.
    if (!alive) co_return;
    connectivityDialogOpen_ = false;
  }

  void onDebugGesture() {
    if (options_.showDebugOverlay) {
      options_.showDebugOverlay();
    } else {
      Logger::instance().debug("[TopBar] Debug overlay not available");
    }
  }

  Element logoOrTitle() {
    // The narrow layout shows the logo even when showTitle is false; that option governs the wider
    // layouts alone.
    if (narrow()) {
      auto b = std::make_unique<Gtk::Button>();
      b->set_name("topbar_logo");
      b->get_accessible()->set_name(ui::tr(options_.title));  // the logo stands where the page's title would
      b->set_relief(Gtk::RELIEF_NONE);
      b->set_image(
          *Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf("assets/images/v2/karvo_logo.svg", 34)));
      // The count is kept in the bar's taps_ and not in the button, so a rebuild between two taps
      // does not lose it. The title button below feeds the same counter.
      scope_.connect(b->signal_clicked(), [this] { taps_.tap(); });
      // Parts can be rebuilt long after the constructor's show_all(), so each one has to show its
      // own children.
      b->show_all();
      return b;
    }
    if (!options_.showTitle) return nullptr;
    auto b = std::make_unique<Gtk::Button>(ui::tr(options_.title));
    b->set_name("topbar_title");
    b->set_relief(Gtk::RELIEF_NONE);
    b->get_style_context()->add_class("screen-title");
    scope_.connect(b->signal_clicked(), [this] { taps_.tap(); });
    b->show_all();
    return b;
  }

  Element sotraPill() {
    auto pill = model_.sotraShortcut();
    if (!pill) return nullptr;
    const bool compact = narrow();
    auto b = std::make_unique<Gtk::Button>();
    b->set_name(pill->key);
    b->get_style_context()->add_class("top-bar-pill");
    b->get_style_context()->add_class(pill->key == "topbar_sotra_setup_shortcut" ? "pill-teal" : "pill-orange");
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    box->pack_start(*tintedIcon(iconAsset(pill->icon), 16, pill->color), Gtk::PACK_SHRINK);
    // Without room for the label its text moves to the tooltip and the accessible name, since the
    // icon alone would leave the button unnamed.
    if (compact) {
      b->set_tooltip_text(ui::tr(pill->labelKey));
      b->get_accessible()->set_name(ui::tr(pill->labelKey));
    } else {
      box->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr(pill->labelKey)), Gtk::PACK_SHRINK);
    }
    b->add(*box);
    scope_.connect(b->signal_clicked(), [this] { model_.services().navigate("/admin/sotra/setup"); });
    b->show_all();
    return b;
  }

  Element organizationDropdown() {
    // A missing condition yields nullptr, which leaves the place in the bar empty. The drop-down
    // needs the wide layout, the page's option and the model's consent, and on the next line a
    // loaded list.
    if (!wide() || !options_.showOrganizationSelector || !model_.showOrganizationChoice()) return nullptr;
    if (!model_.organizationsReady()) return nullptr;
    ui::OrganizationDropdownOptions o;
    // The list and the current choice are given as functions that read the model when called, not
    // as copies made when the button is built.
    o.organizations = [this] {
      std::vector<ui::OrganizationChoice> out;
      for (const auto& org : model_.organizations())
        out.push_back(
            {.oid = org->oid().empty() ? org->organizationLabel() : org->oid(),
             .names = {.erpCustomerName = org->erpCustomerName(), .organizationLabel = org->organizationLabel()},
             .partnerType = std::nullopt,
             .hasRooms = true});
      return out;
    };
    o.currentOrganizationOid = [this]() -> std::optional<std::string> {
      auto org = model_.currentOrganization();
      if (!org) return std::nullopt;
      // An organization without an oid goes by its label. The list above, this function and the
      // search in onSelected must use the same rule: with an empty oid and the label "North" all
      // three work with "North", and a change in one alone would break the match.
      return org->oid().empty() ? org->organizationLabel() : org->oid();
    };
    // The choice carries an id and no pointer, so the organization is looked up again in the
    // model's present list. The first match wins, and an id that has gone from the list changes
    // nothing.
    o.onSelected = [this](const ui::OrganizationChoice& choice) {
      for (const auto& org : model_.organizations())
        if ((org->oid().empty() ? org->organizationLabel() : org->oid()) == choice.oid) {
          model_.setCurrentOrganization(org);
          return;
        }
    };
    auto name = model_.currentOrganizationName();
    o.label = name ? *name : ui::tr("common.select_organization");
    o.leading = tintedIcon("assets/icons/v2/organization_icon.svg", 20, kTeal);
    // Administrators get both the search field and the extra entry that opens the full selector;
    // others get the plain list.
    o.showSearch = model_.services().session->isKarvoAdmin();
    if (o.showSearch)
      o.specialItems.push_back({.label = ui::tr("common.organization_selector"),
                                .icon = std::string(ShellModel::kOrganizationSelectorIcon),
                                .onTap = [this] { model_.showOrganizationSelector(); }});
    auto* dropdown = ui::organizationDropdownButton("topbar_org_selector", std::move(o));
    return wrap(ui::asWidget(*dropdown));
  }

  Element healthPill() {
    // Follows the roomset drop-down's conditions: a page that hides either selector has no pill,
    // and neither has one without a server address.
    if (!wide() || !options_.showOrganizationSelector || !options_.showRoomsetSelector) return nullptr;
    auto url = model_.apiHealthUrl();
    if (!url) return nullptr;
    return makeApiHealthWidget(*url, options_.currentApp);
  }

  Element roomsetDropdown() {
    if (!wide() || !options_.showOrganizationSelector || !options_.showRoomsetSelector) return nullptr;
    auto entries = model_.roomsetEntries();
    if (entries.empty()) return nullptr;
    ui::CommonDropdownOptions o;
    o.items = std::move(entries);
    // Both callbacks receive just the label, so the model finds the entry by its text.
    o.isSelected = [this](const std::string& label) { return model_.roomsetEntrySelected(label); };
    o.onSelect = [this](const std::string& label) { model_.chooseRoomsetEntry(label); };
    o.label = ui::tr("tevra.roomsets");
    o.leading = tintedIcon("assets/icons/v2/roomset_icon.svg", 20, kTeal);
    o.multiSelect = true;
    o.showBorder = true;
    auto* dropdown = ui::commonDropdownButton(model_.roomsetDropdownKey(), std::move(o));
    return wrap(ui::asWidget(*dropdown));
  }

  // From the first request a server leaves unanswered until it answers again: a grid that no longer changes
  // must not look live (the connectivity dialog waits for three failed checks).
  Element serversAwaySign() {
    // Looked up at the first build and then kept. If no service is registered yet, the sign stays
    // away and a later build asks again.
    if (!metrics_) metrics_ = di::ServiceLocator::current().tryGet<NetworkMetricsService>();
    if (!metrics_ || !metrics_->anyServerUnanswered()) return nullptr;
    auto sign = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    sign->set_name("topbar_servers_away");
    sign->get_style_context()->add_class("top-bar-pill");
    sign->get_style_context()->add_class("pill-red");
    sign->set_valign(Gtk::ALIGN_CENTER);
    sign->pack_start(*tintedIcon("assets/icons/v2/warning_icon.svg", 20, 0xFFE53935), Gtk::PACK_SHRINK);
    sign->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("topbar.servers_away")), Gtk::PACK_SHRINK);
    sign->show_all();
    return sign;
  }

  Element kioskPatternButton() {
    if (!model_.showKioskPatternButton()) return nullptr;
    auto b = std::make_unique<Gtk::Button>();
    b->set_name("topbar_kiosk_login_button");
    b->get_style_context()->add_class("kiosk-login-button");
    b->set_image(*tintedIcon("assets/icons/v2/kiosk_on.svg", 20));
    b->get_accessible()->set_name(ui::tr("topbar.kiosk_login"));
    scope_.connect(b->signal_clicked(), [this] { showSmartPatternLogin().detach(); });
    b->show_all();
    return b;
  }

  base::async::Task<void> showSmartPatternLogin() {
    if (!options_.showSmartLogin) co_return;
    co_await options_.showSmartLogin();
    // The session's cells redraw the buttons when a login happened.
  }

  Element profileButton() {
    if (!model_.showProfileButton()) return nullptr;
    auto b = std::make_unique<Gtk::Button>();
    b->set_name("topbar_profile_button");
    b->set_relief(Gtk::RELIEF_NONE);
    b->get_style_context()->add_class("topbar-avatar");
    b->get_accessible()->set_name(ui::tr("topbar.profile"));
    // The avatar copies its letter and colour and has no setters; another user is shown by
    // building a new button through the observer.
    b->add(
        *Gtk::make_managed<Avatar>(model_.avatarLetter(), UserColors::getColorForUsername(model_.avatarColorName())));
    scope_.connect(b->signal_clicked(), [this] { toggleProfileOverlay(); });
    b->show_all();
    return b;
  }

  // A managed widget of the kernel inside an owned box, as the observer holds its child.
  static Element wrap(Gtk::Widget& managed) {
    auto box = std::make_unique<Gtk::Box>();
    box->pack_start(managed, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  // ---- the profile menu and the languages list ----
  void toggleProfileOverlay() {
    // The panel pointer doubles as the open state, so whatever closes the menu has to reset it;
    // closeMenus() does.
    if (menuPanel_) {
      closeMenus();
    } else {
      showProfileOverlay();
    }
  }

  // Puts two children on the window's overlay: a layer that catches clicks outside the menu, and
  // above it the panel, hung from the bar's lower edge. Does nothing without an overlay host or
  // when a panel is already open.
  void showProfileOverlay() {
    auto* host = ui::OverlayHost::of(*this);
    if (!host || menuPanel_) return;
    host_ = host;
    int x = 0, bottom = get_allocated_height();
    // Turns the bar's lower edge into overlay coordinates: a bar 56 high that begins 20 below the
    // top of the overlay gives 76. The starting value of bottom stands if the translation fails.
    translate_coordinates(*host, 0, get_allocated_height(), x, bottom);
    const double window = width_.peek();
    layer_ = std::make_unique<Gtk::EventBox>();
    layer_->set_name("profile_menu_layer");
    // With no visible window the layer receives presses but paints nothing, so the page stays in
    // view behind the menu.
    layer_->set_visible_window(false);
    scope_.connect(layer_->signal_button_press_event(), [this](GdkEventButton*) {
      closeMenus();
      // The press ends here: a click that closes the menu does not also act on the page below it.
      return true;
    });
    ProfileMenuContext c;
    // The panel gets plain pointers to the bar's model and store, so it must not outlive the bar;
    // stop() closes it for that reason.
    c.model = &model_;
    c.store = menu_.get();
    c.windowWidth = window;
    c.showRoomsetSelector = options_.showRoomsetSelector;
    c.close = [this] { closeMenus(); };
    // On a narrow window the panel itself turns to its language state, while a wider one opens a
    // separate list beside it. The width is the one from the moment of opening and holds for as
    // long as this panel lives.
    c.languageAction = [this, window] {
      if (theme::sizeM(window)) {
        menu_->setState(ProfileMenuState::language);
      } else {
        toggleLanguageOverlay(bottomEdge_);
      }
    };
    c.changePassword = [this] {
      if (options_.changePassword) {
        options_.changePassword(*host_);
      } else {
        Logger::instance().ui("[TopBar] change password: no dialog installed");
      }
    };
    c.changePin = [this] { showPinChangeDialog().detach(); };
    menuPanel_ = makeProfileMenuPanel(std::move(c));
    menuPanel_->set_halign(Gtk::ALIGN_END);
    menuPanel_->set_valign(Gtk::ALIGN_START);
    menuPanel_->set_margin_top(bottom);
    menuPanel_->set_margin_end(16);
    bottomEdge_ = bottom;
    // The layer goes in first, so the panel lies above it and gets its own clicks. The other way
    // round, a press on a menu entry would just close the menu.
    host->add_overlay(*layer_);
    host->add_overlay(*menuPanel_);
    layer_->show_all();
    menuPanel_->show();
    menuEscape_ = host->closeOnEscape([this] { closeMenus(); });
  }

  void toggleLanguageOverlay(int bottom) {
    // Choosing the entry a second time closes the list and leaves the profile menu open.
    if (languages_) {
      languages_.reset();
      return;
    }
    if (!host_) return;
    languages_ = makeLanguagesList([this] { languages_.reset(); });
    languages_->set_halign(Gtk::ALIGN_END);
    languages_->set_valign(Gtk::ALIGN_START);
    // Starts 50 below the bar's lower edge: with an edge at 56 the list begins at 106.
    languages_->set_margin_top(bottom + 50);
    languages_->set_margin_end(417);
    host_->add_overlay(*languages_);
    languages_->show();
  }

  // Destroying an overlay child takes it off the overlay.
  // Follows nothing more: also when let go later, before the next page's bar takes the connectivity watch.
  void stop() {
    // Comes first, so that no signal reaches the bar while the rest is taken apart.
    scope_.release();
    widthIdle_.disconnect();
    // The callbacks of both timers hold a plain pointer to the bar, so neither may stay pending
    // after this.
    longPress_ = {};
    tapLimit_ = {};
    closeMenus();
    if (watching_) {
      // Cleared at once: stop() runs again in the destructor, and by then the monitor may serve
      // another bar.
      watching_ = false;
      auto& monitor = ConnectivityMonitorService::instance();
      monitor.stopMonitoring();
      monitor.onConnectivityLost = nullptr;  // it named this bar
    }
  }

  // Can be called in any state, since resetting an empty pointer does nothing: a click outside,
  // Escape, the panel's close action and stop() all come here.
  void closeMenus() {
    languages_.reset();
    menuPanel_.reset();
    layer_.reset();
    menuEscape_.reset();
  }

  base::async::Task<void> showPinChangeDialog() {
    // The request comes from the open panel; it goes first, so that the dialog does not share the
    // overlay with the menu and its click layer.
    closeMenus();
    auto alive = scope_.token();
    auto user = model_.services().session->user();
    // Without a user name there is no account to change, so the request ends quietly.
    if (!user || !user->username() || user->username()->empty()) co_return;
    auto service = di::ServiceLocator::current().tryGet<PinSetupService>();
    auto* host = ui::OverlayHost::of(*this);
    if (!service || !host) {
      Logger::instance().ui("[TopBar] change PIN: no PIN set-up service");
      co_return;
    }
    // The service is held by a local of the coroutine, not by the bar, and so stays alive until
    // the dialog ends. A missing e-mail or organization is passed as an empty string.
    co_await service->showPinChangeDialog(*host, *user->username(), user->email().value_or(""),
                                          user->organizationLabel().value_or(""));
    if (!alive) co_return;  // nothing of the bar to redraw
  }

  ShellModel model_;
  std::shared_ptr<void> menuEscape_;  // Escape closes the open menu
  std::shared_ptr<ProfileMenuStore> menu_;
  TopBarOptions options_;
  // A reference: a scheduler given in the options has to outlive the bar.
  base::async::Scheduler& scheduler_;
  base::rx::Observable<double> width_;
  int pendingWidth_ = 0;
  sigc::connection widthIdle_;
  LogoTapCounter taps_;
  base::async::TimerHandle longPress_;
  base::async::TimerHandle tapLimit_;
  bool longPressed_ = false;  // held past a tap: the release is no tap
  bool shortcutRan_ = false;
  bool watching_ = false;
  bool connectivityDialogOpen_ = false;
  std::shared_ptr<NetworkMetricsService> metrics_;  // the process-wide one: it outlives the bar
  Element trailing_;
  std::vector<std::unique_ptr<ui::Observer>> observers_;
  // Not owned. Set when the menu opens, and used by the languages list and the password dialog
  // opened from it.
  ui::OverlayHost* host_ = nullptr;
  int bottomEdge_ = 0;
  std::unique_ptr<Gtk::EventBox> layer_;
  Element menuPanel_;
  Element languages_;
  // Members are destroyed in reverse order, so as the last one the scope goes first, while
  // everything its handlers refer to still exists.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeTopBarWidget(ShellServices services, std::shared_ptr<ProfileMenuStore> menu,
                                              TopBarOptions options) {
  // Without a store the bar gets one of its own, since the profile menu uses the pointer without
  // testing it.
  if (!menu) menu = std::make_shared<ProfileMenuStore>();
  return std::make_unique<TopBarWidget>(std::move(services), std::move(menu), std::move(options));
}

std::unique_ptr<Gtk::Widget> makeTopBarWidget(TopBarOptions options) {
  // May come back empty when no store is registered; the overload above then supplies one.
  auto menu = di::ServiceLocator::current().tryGet<ProfileMenuStore>();
  return makeTopBarWidget(currentShellServices(), std::move(menu), std::move(options));
}

}  // namespace ulvi
