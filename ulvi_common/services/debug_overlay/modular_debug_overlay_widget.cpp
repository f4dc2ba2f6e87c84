/*
 * Builds the overlay's frame and keeps its tabs in step with a state object. The constructor lays
 * out header, stack and footer, then registers two reactions: a change of the visible tabs runs
 * rebuild, a change of the selected tab runs select. A tab button changes nothing on screen
 * directly; it tells the state, and the reaction does the rest. The tab bodies are owned by a map
 * here, while the stack merely displays them, so a body must leave the stack before the map lets
 * it go.
 */
#include "ulvi_common/services/debug_overlay/modular_debug_overlay_widget.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/sys/clock.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_state.h"
#include "ulvi_common/services/debug_overlay/store/debug_text.h"
#include "ulvi_common/services/debug_overlay/tabs/database_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/general_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/kiosk_reset_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/logging_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/network_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/profiling_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/security_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/stores_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/syncers_tab.h"
#include "ulvi_common/services/debug_overlay/tabs/system_tab_simple.h"

namespace ulvi::debug_overlay {

namespace {

// Built from the tab's title, which also names the tab's page in the stack. Titles must therefore
// differ from one another, and changing one changes the widget's name too.
std::string tabKey(DebugTab tab) { return "debugOverlayTab" + std::string(tabTitle(tab)); }

class ModularDebugOverlayWidget final : public Gtk::EventBox {
 public:
  // The sources are copied into the object because bodies may be made long after the constructor,
  // when the caller's own object is gone.
  ModularDebugOverlayWidget(const DebugOverlaySources& sources, std::function<void()> close, ui::OverlayHost* host)
      : sources_(sources), state_(sources.user), host_(host) {
    set_name("debugOverlay");
    // Over the whole page: a dialog to a screen reader, which then leaves the page beneath alone.
    get_accessible()->set_role(Atk::ROLE_DIALOG);
    get_accessible()->set_name("Local Tevra Administration");
    get_style_context()->add_class("debug-overlay-backdrop");
    // Keeps the event box's window below its children, so that the buttons and tab bodies receive
    // their own clicks.
    set_above_child(false);
    // The host's layer frame is opaque; this one lets the page show through the backdrop.
    scope_.connect(signal_parent_changed(), [this](Gtk::Widget*) {
      // The widget has no parent during construction, so the class is added when the host puts it
      // in its frame. On removal the parent is null and nothing is done.
      if (auto* frame = get_parent()) frame->get_style_context()->add_class("debug-overlay-layer");
    });

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->set_border_width(16);
    add(*column);

    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    header->get_style_context()->add_class("debug-overlay-card");
    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = ui::named<Gtk::Label>("debugOverlayTitle", "Local Tevra Administration");
    title->set_xalign(0);
    title->get_style_context()->add_class("debug-overlay-title");
    auto* closeButton = ui::named<Gtk::Button>("debugOverlayClose");
    closeButton->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    closeButton->set_relief(Gtk::RELIEF_NONE);
    closeButton->get_accessible()->set_name("Close");
    closeButton->set_tooltip_text("Close");
    titleRow->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    titleRow->pack_start(*closeButton, Gtk::PACK_SHRINK);
    header->pack_start(*titleRow, Gtk::PACK_SHRINK);
    tabs_ = ui::named<Gtk::FlowBox>("debugOverlayTabs");
    // The FlowBox serves for layout alone. The chosen tab is marked by the "selected" class that
    // select puts on its button.
    tabs_->set_selection_mode(Gtk::SELECTION_NONE);
    tabs_->set_homogeneous(false);
    tabs_->set_column_spacing(8);
    tabs_->set_row_spacing(8);
    // GTK's default of 7 children per line would wrap the buttons even where the window has room
    // for more.
    tabs_->set_max_children_per_line(20);
    header->pack_start(*tabs_, Gtk::PACK_SHRINK);
    column->pack_start(*header, Gtk::PACK_SHRINK);

    stack_ = ui::named<Gtk::Stack>("debugOverlayContent");
    stack_->get_style_context()->add_class("debug-overlay-card");
    // As tall as the tab shown asks, not as the tallest of all: with every tab's height the overlay came out
    // taller than an 800 px kiosk screen and its footer went past the window's bottom.
    stack_->set_vhomogeneous(false);
    column->pack_start(*stack_, Gtk::PACK_EXPAND_WIDGET);

    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    footer->get_style_context()->add_class("debug-overlay-card");
    // The source may be unset or give no value; both end as "Build: N/A | Version: N/A".
    const auto info = sources.packageInfo ? sources.packageInfo() : std::nullopt;
    auto* build = ui::named<Gtk::Label>("debugOverlayBuild", "Build: " + (info ? info->buildNumber : "N/A") +
                                                                 " | Version: " + (info ? info->version : "N/A"));
    lastUpdated_ = ui::named<Gtk::Label>("debugOverlayLastUpdated");
    build->get_style_context()->add_class("dim-label");
    lastUpdated_->get_style_context()->add_class("dim-label");
    footer->pack_start(*build, Gtk::PACK_SHRINK);
    // Both on the left: the support chat's button stands at the window's bottom right, over the footer's end.
    lastUpdated_->set_margin_start(16);
    footer->pack_start(*lastUpdated_, Gtk::PACK_SHRINK);
    column->pack_start(*footer, Gtk::PACK_SHRINK);
    // Tab buttons and bodies do not exist yet. They are made by rebuild, which shows them itself.
    show_all();

    // The callback is moved into the handler, and an empty one makes the button do nothing.
    scope_.connect(closeButton->signal_clicked(), [close = std::move(close)] {
      if (close) close();
    });
    // The role test decides titles and bodies together; a login or logout while open follows.
    scope_.react([this] { return state_.visibleTabs(); }, [this](const std::vector<DebugTab>& tabs) { rebuild(tabs); });
    scope_.react([this] { return state_.selectedTab(); }, [this](DebugTab tab) { select(tab); });
  }

  // The scope goes first, so that no reaction or signal handler runs on a frame being taken apart.
  // The bodies then leave the stack while both still exist, and the map destroys them afterwards.
  ~ModularDebugOverlayWidget() override {
    scope_.release();
    for (auto& [tab, body] : bodies_) stack_->remove(*body);
  }

 private:
  // Gives the caller sole ownership of a new body. A new tab needs a case here as well as its
  // entry in the table.
  std::unique_ptr<Gtk::Widget> makeBody(DebugTab tab) {
    switch (tab) {
      case DebugTab::general:
        return makeGeneralTab(sources_);
      case DebugTab::system:
        return makeSystemTabSimple(sources_, host_);
      case DebugTab::stores:
        return makeStoresTab(sources_, host_);
      case DebugTab::syncers:
        return makeSyncersTab(sources_, host_);
      case DebugTab::network:
        return makeNetworkTab(sources_, host_);
      case DebugTab::profiling:
        return makeProfilingTab(sources_, host_);
      case DebugTab::database:
        return makeDatabaseTab(sources_, host_);
      case DebugTab::logging:
        return makeLoggingTab(sources_, host_);
      case DebugTab::security:
        return makeSecurityTab(sources_, host_);
      case DebugTab::kioskReset:
        return makeKioskResetTab(sources_);
    }
    // A value without a case gives null, which rebuild skips: its button may show, but it has no
    // page.
    return nullptr;
  }

  // Brings buttons and bodies in line with `tabs`. If the list goes from general and security to
  // general alone, the general body stays as it is, the security button is hidden and the security
  // body is destroyed. Should security come back, its button is shown again but its body is made
  // anew, without what the old one held.
  void rebuild(const std::vector<DebugTab>& tabs) {
    // One button per tab of the table, made once and shown while its tab is visible, in table order.
    if (buttons_.empty()) {
      for (const auto& info : debugTabTable()) {
        const DebugTab tab = info.id;
        auto* button = ui::named<Gtk::Button>(tabKey(tab), std::string(info.title));
        button->get_style_context()->add_class("debug-tab-button");
        scope_.connect(button->signal_clicked(), [this, tab] { state_.selectTab(tab); });
        tabs_->add(*button);
        buttons_[tab] = button;
      }
      tabs_->show_all();
    }
    for (auto& [id, button] : buttons_) {
      const bool shown = std::find(tabs.begin(), tabs.end(), id) != tabs.end();
      // FlowBox wraps each child in a cell of its own, which is the button's parent. Hiding just
      // the button would leave the empty cell in the row.
      if (auto* cell = button->get_parent()) {
        cell->set_no_show_all(!shown);  // the host shows the whole layer when it adds it
        cell->set_visible(shown);
      }
    }
    // Bodies: kept for the tabs still shown, made for new ones, dropped for those hidden.
    for (auto it = bodies_.begin(); it != bodies_.end();) {
      if (std::find(tabs.begin(), tabs.end(), it->first) == tabs.end()) {
        // Taken out of the stack before the erase, which destroys the widget. erase returns the
        // next entry, so the loop goes on with a valid iterator.
        stack_->remove(*it->second);
        it = bodies_.erase(it);
      } else {
        ++it;
      }
    }
    for (const DebugTab tab : tabs) {
      if (bodies_.count(tab)) continue;
      auto body = makeBody(tab);
      if (!body) continue;
      // GTK makes a stack child the visible one only if the child itself is shown, so this must
      // come before select.
      body->show();
      stack_->add(*body, std::string(tabTitle(tab)));
      bodies_[tab] = std::move(body);
    }
    // The selected tab's body may have been made just now, so the selection is applied again even
    // if the tab itself did not change.
    select(state_.selectedTab());
  }

  // Marks one button and brings its body to the front. If the tab has no body, the stack keeps the
  // page it shows.
  void select(DebugTab tab) {
    for (auto& [id, button] : buttons_) {
      auto style = button->get_style_context();
      if (id == tab) {
        style->add_class("selected");
      } else {
        style->remove_class("selected");
      }
    }
    if (const auto it = bodies_.find(tab); it != bodies_.end()) stack_->set_visible_child(*it->second);
    // The time is that of the last selection or rebuild; a tab that reloads its own data does not
    // move it. At most 19 characters of the text are kept.
    lastUpdated_->set_text("Last updated: " + fullLocalText(base::sys::Clock::current().now()).substr(0, 19));
  }

  DebugOverlaySources sources_;
  DebugOverlayState state_;
  ui::OverlayHost* host_;
  // These three point to managed widgets inside this frame and own nothing.
  Gtk::FlowBox* tabs_ = nullptr;
  Gtk::Stack* stack_ = nullptr;
  Gtk::Label* lastUpdated_ = nullptr;
  std::map<DebugTab, Gtk::Button*> buttons_;
  // Declared after the sources and the state, so the bodies are destroyed before them.
  std::map<DebugTab, std::unique_ptr<Gtk::Widget>> bodies_;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeModularDebugOverlayWidget(const DebugOverlaySources& sources,
                                                           std::function<void()> close, ui::OverlayHost* host) {
  return std::make_unique<ModularDebugOverlayWidget>(sources, std::move(close), host);
}

}  // namespace ulvi::debug_overlay
