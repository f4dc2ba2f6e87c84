/*
 * Shows the general debug information in one scrolling column over a GeneralTabStore that it owns.
 * The sections read the store inside observed parts, while the kiosk buttons are built once and
 * then adjusted by reactions in scope_. Clicks only start store operations; texts, icons,
 * sensitivity and command output follow from the store's values. The store is started before the
 * sections are built.
 */
#include "ulvi_common/services/debug_overlay/tabs/general_tab.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/debug_overlay/debug_overlay_builders.h"
#include "ulvi_common/services/debug_overlay/store/general_tab_store.h"

namespace ulvi::debug_overlay {

namespace {

// Tooltip of the kiosk buttons while maintenance access is missing.
constexpr const char* kNoAccess = "Needs a maker administrator or the machine's debug marker";

class GeneralTab final : public Gtk::ScrolledWindow {
 public:
  explicit GeneralTab(const DebugOverlaySources& sources) : store_(sources) {
    set_name("generalTab");
    set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_border_width(16);
    add(*column);
    // Started before the layout, because showsKioskActions() is asked directly below and its
    // answer decides what is built.
    store_.start();
    column->pack_start(
        *observedPart("generalInfoSection",
                      [this] { return buildSection("General Information", *buildRows(store_.generalInfoRows())); }),
        Gtk::PACK_SHRINK);
    column->pack_start(
        *observedPart("userInfoSection",
                      [this] { return buildSection("User Information", *buildRows(store_.userInfoRows())); }),
        Gtk::PACK_SHRINK);
    // Read once, outside an observed part: a later change of the answer neither adds nor removes
    // the section.
    if (store_.showsKioskActions()) column->pack_start(*kioskActions(), Gtk::PACK_SHRINK);
    column->pack_start(*observedPart("jwtSection",
                                     [this] {
                                       auto* groups = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
                                       // Headings and rows are made anew on each call, so the
                                       // number of groups may differ from one build to the next.
                                       for (const auto& g : store_.jwtGroups()) {
                                         auto* heading = Gtk::make_managed<Gtk::Label>(g.heading);
                                         heading->set_xalign(0);
                                         heading->get_style_context()->add_class("debug-heading");
                                         groups->pack_start(*heading, Gtk::PACK_SHRINK);
                                         groups->pack_start(*buildRows(g.rows), Gtk::PACK_SHRINK);
                                       }
                                       return buildSection("JWT Debug Information", *groups);
                                     }),
                       Gtk::PACK_SHRINK);
    column->pack_start(
        *observedPart("loginHistorySection",
                      [this] { return buildSection("Login History", *buildRows(store_.loginHistoryRows())); }),
        Gtk::PACK_SHRINK);
    show_all();
  }

 private:
  // Called once from the constructor. It registers its reactions in scope_, so a second call would
  // add a second set of them on a second set of buttons.
  Gtk::Widget* kioskActions() {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    body->pack_start(
        *observedPart("currentEnvironmentRow",
                      [this] {
                        return buildInfoRow({"Current Environment", store_.isStaging() ? "STAGING" : "PRODUCTION"});
                      }),
        Gtk::PACK_SHRINK);
    auto* upgrade = iconTextButton("forceUpgradeButton", "Force Upgrade", "software-update-available-symbolic");
    auto* environment = iconTextButton("environmentButton", "Switch to Staging", "applications-science-symbolic");
    auto* output = ui::named<Gtk::Label>("commandOutput");
    output->set_xalign(0);
    output->set_line_wrap(true);
    output->set_selectable(true);
    output->get_style_context()->add_class("debug-mono-small");
    output->get_style_context()->add_class("debug-output");
    body->pack_start(*upgrade, Gtk::PACK_SHRINK);
    body->pack_start(*environment, Gtk::PACK_SHRINK);
    body->pack_start(*output, Gtk::PACK_SHRINK);
    // Keeps the constructor's final show_all() from revealing the label; its visibility belongs to
    // the commandOutput() reaction alone.
    output->set_no_show_all(true);

    scope_.react([this] { return store_.isUpgrading(); },
                 [upgrade](bool busy) {
                   setIconTextButton(*upgrade, busy ? "Upgrading..." : "Force Upgrade",
                                     "software-update-available-symbolic", busy);
                 });
    // Both values are read as one pair because text and icon depend on them together. Busy wins
    // for the text, while the icon still follows the environment: {true, true} gives
    // "Switching..." with the production icon, {false, false} gives "Switch to Staging".
    scope_.react(
        [this] {
          return std::pair{store_.isSwitchingEnvironment(), store_.isStaging()};
        },
        [environment](const std::pair<bool, bool>& v) {
          const auto [busy, staging] = v;
          setIconTextButton(*environment,
                            busy ? "Switching..." : (staging ? "Switch to Production" : "Switch to Staging"),
                            staging ? "mail-send-symbolic" : "applications-science-symbolic", busy);
        });
    // Without maintenance access the controls stay visible but do nothing.
    scope_.react(
        [this] {
          return std::pair{store_.canMaintain(), store_.isUpgrading()};
        },
        [upgrade](const std::pair<bool, bool>& v) {
          // The button needs access and no running upgrade. GTK sends no clicks to an insensitive
          // button, so a second upgrade cannot be started from it meanwhile. The tooltip explains
          // only the missing access, not the busy state.
          upgrade->set_sensitive(v.first && !v.second);
          upgrade->set_tooltip_text(v.first ? "" : kNoAccess);
        });
    scope_.react(
        [this] {
          return std::pair{store_.canMaintain(), store_.isSwitchingEnvironment()};
        },
        [environment](const std::pair<bool, bool>& v) {
          // The same rule for the environment switch, with its own busy flag: a running upgrade
          // does not block it.
          environment->set_sensitive(v.first && !v.second);
          environment->set_tooltip_text(v.first ? "" : kNoAccess);
        });
    scope_.react([this] { return store_.commandOutput(); },
                 [output](const std::optional<std::string>& text) {
                   output->set_text(text.value_or(""));
                   // Presence decides, not length: an empty output still shows the label, and only
                   // an absent one hides it.
                   output->set_visible(text.has_value());
                 });
    // Detached, so the handler returns at once; progress and output arrive through the reactions
    // above.
    scope_.connect(upgrade->signal_clicked(), [this] { store_.executeUpgrade().detach(); });
    scope_.connect(environment->signal_clicked(), [this] { store_.toggleEnvironment().detach(); });
    auto* section = buildSection("Kiosk Actions", *body);
    section->set_name("kioskActionsSection");
    return section;
  }

  GeneralTabStore store_;
  // Declared after store_ and so destroyed before it, since the reactions held here read the
  // store.
  ui::Scope scope_;
};

}  // namespace

// The caller owns the tab; its children are managed and go with it.
std::unique_ptr<Gtk::Widget> makeGeneralTab(const DebugOverlaySources& sources) {
  return std::make_unique<GeneralTab>(sources);
}

}  // namespace ulvi::debug_overlay
