/*
 * Builds the slide-in panels of the Sotra setup screen: the choice of connectivity strategy, the
 * Wi-Fi configurations and the list of sensors to do and done. Each show function hands the dialog
 * manager a builder, which receives the dialog's handle and constructs the panel around it; the
 * coroutine then waits on the manager's task. A panel closes itself through that handle, and a
 * chosen strategy travels back through a callback, not through the awaited result. The sensor list
 * is built inside an observer from a function that supplies the entries, while the other two
 * panels lay out their widgets once, in the constructor.
 */
#include "tevra/presentation/features/admin/sotra/setup/setup_panels.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/admin/sotra/overview/widgets/network_configurations_card.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/move_sensor_panel.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/sensor_edit_panel.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra::setup {
namespace {

// Left-aligned, wrapping text with optional style classes. The label is managed, so the caller
// must pack it into a container, which then owns it.
Gtk::Label* panelText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  for (const char* c : classes) label->get_style_context()->add_class(c);
  return label;
}

Gtk::Image* panelGlyph(const char* icon, Gtk::IconSize size = Gtk::ICON_SIZE_BUTTON) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, size);
  return image;
}

// Title row with a close button at its right end. `under` goes below the title and may be null,
// which leaves the title alone; it should be a managed widget, as both callers that give one pass
// a panelText label.
Gtk::Box* panelHeader(const std::string& title, const std::string& closeKey, ui::DialogHandle handle,
                      Gtk::Widget* under = nullptr) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*panelText(title, {"title-medium"}), Gtk::PACK_SHRINK);
  if (under) texts->pack_start(*under, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* close = ui::named<Gtk::Button>(closeKey);
  close->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  close->set_relief(Gtk::RELIEF_NONE);
  close->set_valign(Gtk::ALIGN_START);
  // The button shows only an icon, so assistive technology needs this name to have something to
  // read out.
  close->get_accessible()->set_name(ui::tr("common.dialog.close"));
  // The handle is captured by value because the click comes long after this function has returned.
  close->signal_clicked().connect([handle] { handle.close(); });
  row->pack_end(*close, Gtk::PACK_SHRINK);
  return row;
}

void panelMargins(Gtk::Widget& w) {
  w.set_margin_top(16);
  w.set_margin_bottom(16);
  w.set_margin_start(16);
  w.set_margin_end(16);
}

// One card of the picker. `code` ends up in the widget's name, as in "strategyCard:wifi"; title,
// tagline and description are translation keys that go through ui::tr when the card is built, so
// the table itself holds no displayed text.
struct StrategyCardSpec {
  ConnectivityStrategy strategy;
  const char* code;
  const char* icon;
  const char* title;
  const char* tagline;
  const char* description;
};
// The order here is the order of the cards on screen. A strategy without an entry cannot be picked
// and is never marked as chosen.
constexpr StrategyCardSpec kStrategyCards[] = {
    {ConnectivityStrategy::wifi, "wifi", "network-wireless-symbolic", "sotra.setup.connectivity.wifi",
     "sotra.setup.connectivity.wifi.tagline", "sotra.setup.connectivity.wifi.description"},
    {ConnectivityStrategy::ethernet, "ethernet", "network-wired-symbolic", "sotra.setup.connectivity.ethernet",
     "sotra.setup.connectivity.ethernet.tagline", "sotra.setup.connectivity.ethernet.description"},
    {ConnectivityStrategy::advanced, "advanced", "preferences-system-symbolic", "sotra.setup.connectivity.advanced",
     "sotra.setup.connectivity.advanced.tagline", "sotra.setup.connectivity.advanced.description"},
};

// One card per entry of kStrategyCards, side by side or stacked depending on the host's width. The
// host is kept by reference and must outlive the panel.
class ConnectivityStrategyPicker final : public Gtk::Box {
 public:
  ConnectivityStrategyPicker(ui::DialogHandle handle, ui::OverlayHost& host,
                             std::optional<ConnectivityStrategy> current,
                             std::function<void(ConnectivityStrategy)> choose)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), host_(host) {
    set_name("strategyPicker");
    panelMargins(*this);
    pack_start(*panelHeader(ui::tr("sotra.setup.connectivity.picker.title"), "strategyPickerClose", handle,
                            panelText(ui::tr("sotra.setup.connectivity.picker.subtitle"), {"dim-label"})),
               Gtk::PACK_SHRINK);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No horizontal scrolling: the content has to fit the width, so long descriptions wrap and
    // only the height scrolls.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    cards_.set_name("strategyCards");
    for (const auto& spec : kStrategyCards) {
      auto* card = ui::named<Gtk::Button>(std::string("strategyCard:") + spec.code);
      card->get_style_context()->add_class("strategy-card");
      card->set_relief(Gtk::RELIEF_NONE);
      // -1 leaves the width to the box; 220 is a minimum height, so a card with longer text still
      // grows.
      card->set_size_request(-1, 220);
      // An empty `current` equals no strategy, so before a first choice no card gets the style
      // class or the tick.
      const bool chosen = current == spec.strategy;
      if (chosen) card->get_style_context()->add_class("chosen");
      auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      inner->set_valign(Gtk::ALIGN_START);
      auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* square = panelGlyph(spec.icon, Gtk::ICON_SIZE_DND);
      square->get_style_context()->add_class("strategy-glyph");
      top->pack_start(*square, Gtk::PACK_SHRINK);
      if (chosen) top->pack_end(*panelGlyph("emblem-ok-symbolic"), Gtk::PACK_SHRINK);
      inner->pack_start(*top, Gtk::PACK_SHRINK);
      inner->pack_start(*panelText(ui::tr(spec.title), {"strategy-title"}), Gtk::PACK_SHRINK);
      inner->pack_start(*panelText(ui::tr(spec.tagline), {"strategy-tagline"}), Gtk::PACK_SHRINK);
      inner->pack_start(*panelText(ui::tr(spec.description), {"dim-label"}), Gtk::PACK_SHRINK);
      card->add(*inner);
      card->get_accessible()->set_name(ui::tr(spec.title));
      // Closes first and reports afterwards. Pressing the card that is already chosen reports it
      // again, while leaving through the header's close button reports nothing. An empty callback
      // is skipped.
      card->signal_clicked().connect([handle, choose, strategy = spec.strategy] {
        handle.close();
        if (choose) choose(strategy);
      });
      cards_.pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
    }
    scroll->add(cards_);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // Sets the layout for the width the host has now; the connection below only reacts to later
    // allocations.
    arrange();
    scope_.connect(host_.signal_size_allocate(), [this](Gtk::Allocation&) { arrange(); });
    show_all();
  }

 private:
  // Side by side with equal widths from kStrategyCardsSideBySide, stacked below.
  void arrange() {
    // Measures the host, not this panel, so the panel's own size, which changes with the layout,
    // has no say in the decision. A width exactly equal to the limit counts as wide.
    const bool wide = host_.get_allocated_width() >= kStrategyCardsSideBySide;
    const auto orientation = wide ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL;
    // This runs on every allocation of the host, and changing the orientation asks for a new
    // layout, so an unchanged result must end here. The early return also suits a narrow start:
    // cards_ begins vertical and not homogeneous, which is already the stacked state.
    if (cards_.get_orientation() == orientation) return;
    cards_.set_orientation(orientation);
    // Goes together with the orientation: equal shares when side by side, but each card's own
    // height when stacked.
    cards_.set_homogeneous(wide);
  }

  ui::OverlayHost& host_;
  Gtk::Box cards_{Gtk::ORIENTATION_VERTICAL, 12};
  // Declared last and so destroyed first, while cards_, which the connected handler uses, still
  // exists.
  ui::Scope scope_;
};

// A frame with header and scrolling around the network configurations card, which is made
// elsewhere and brings its own content.
class SetupWifiConfigurationsPanel final : public Gtk::Box {
 public:
  SetupWifiConfigurationsPanel(ui::DialogHandle handle, ulvi::di::ServiceLocator& locator,
                               base::async::Scheduler* scheduler)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
    set_name("setupWifiPanel");
    panelMargins(*this);
    pack_start(*panelHeader(ui::tr("sotra.setup.row.wifi_configurations"), "setupWifiPanelClose", handle),
               Gtk::PACK_SHRINK);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    card_ = network::makeNetworkConfigurationsCard(locator, network::NetworkCardOptions{.scheduler = scheduler});
    scroll->add(*card_);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  // The card comes as a unique_ptr and not as a managed widget, so the scrolled window only
  // displays it and the panel has to own it. As a member it is destroyed before the Gtk::Box base
  // takes down the remaining children.
  std::unique_ptr<Gtk::Widget> card_;
};

// One sensor as a button: state glyph, title, serial, online dot and arrow. entry.room is
// dereferenced without a check, so it must not be null. `tap` runs directly in the click handler;
// any deferring is up to the caller.
Gtk::Widget* sensorRow(const SetupSensorEntry& entry, std::function<void()> tap) {
  auto* row = ui::named<Gtk::Button>("setupSensorRow");
  row->set_relief(Gtk::RELIEF_NONE);
  row->get_style_context()->add_class("setup-sensor-row");
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto* glyph = panelGlyph(entry.done ? "emblem-ok-symbolic" : "radio-symbolic");
  glyph->get_style_context()->add_class(entry.done ? "setup-done-glyph" : "setup-todo-glyph");
  box->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  const std::string title = sensorTitle(*entry.room);
  texts->pack_start(*panelText(title, {entry.done ? "setup-sensor-done" : "setup-sensor-todo"}), Gtk::PACK_SHRINK);
  // An absent serial and an empty one are treated alike: the second text line is left out.
  if (const auto serial = entry.room->serial().value_or(""); !serial.empty())
    texts->pack_start(*panelText(serial, {"setup-muted-small"}), Gtk::PACK_SHRINK);
  box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* dot = ui::named<Gtk::Label>("setupSensorDot", "●");
  // Only the value 1 gives the online dot; 0, any other number and an absent value all show as
  // offline.
  dot->get_style_context()->add_class(entry.room->isOnline().value_or(0) == 1 ? "online" : "offline");
  box->pack_start(*dot, Gtk::PACK_SHRINK);
  box->pack_start(*panelGlyph("go-next-symbolic"), Gtk::PACK_SHRINK);
  row->add(*box);
  row->get_accessible()->set_name(title);
  row->signal_clicked().connect(std::move(tap));
  return row;
}

// Coloured dot and translated heading with the count in brackets, so three entries end in " (3)".
// `key` is the widget's name, `textKey` the translation key and `dot` a style class.
Gtk::Widget* sectionTitle(const std::string& key, const std::string& textKey, std::size_t count, const char* dot) {
  auto* box = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* mark = Gtk::make_managed<Gtk::Label>("●");
  mark->get_style_context()->add_class(dot);
  box->pack_start(*mark, Gtk::PACK_SHRINK);
  box->pack_start(*panelText(ui::tr(textKey) + " (" + std::to_string(count) + ")", {"setup-section-title"}),
                  Gtk::PACK_SHRINK);
  return box;
}

// Lists the entries in two groups, to do above done, and opens another panel when a row is tapped.
// The list is never stored: options_.entries is asked again on each build.
class SetupSensorsListPanel final : public Gtk::Box {
 public:
  SetupSensorsListPanel(ui::DialogHandle handle, ui::OverlayHost& host, SetupSensorsListOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), handle_(std::move(handle)), host_(host), options_(std::move(options)) {
    set_name("setupSensorsPanel");
    panelMargins(*this);
    // The whole page, header and count included, is made inside the observer, so a rebuild
    // replaces the figures and the rows together. It comes after the initialiser list because
    // build() needs handle_ and options_.
    content_ = std::make_unique<ui::Observer>([this] { return build(); });
    pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  // Makes a complete page from one reading of the entries. With five entries of which two are
  // done, the header reads "2/5 · " and the hint, the first section counts 3 and the second 2.
  std::unique_ptr<Gtk::Widget> build() {
    // Without an entries function the list is empty and the panel shows its empty text.
    const auto entries = options_.entries ? options_.entries() : std::vector<SetupSensorEntry>{};
    const auto sorted = sortSensorEntries(entries);
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* count =
        panelText(std::to_string(sorted.done.size()) + "/" + std::to_string(entries.size()) + " · " + options_.hint,
                  {"dim-label"});
    count->set_name("setupSensorsCount");
    page->pack_start(*panelHeader(options_.title, "setupSensorsClose", handle_, count), Gtk::PACK_SHRINK);
    // The header is already packed at this point, so an empty panel still has its close button and
    // shows "0/0".
    if (entries.empty()) {
      auto* empty = ui::named<Gtk::Label>("setupSensorsEmpty", ui::tr("sotra.setup.sensors_panel.empty"));
      page->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
      page->show_all();
      return page;
    }
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    if (!sorted.todo.empty()) {
      list->pack_start(
          *sectionTitle("setupSensorsTodo", "sotra.setup.sensors_panel.todo", sorted.todo.size(), "setup-tertiary"),
          Gtk::PACK_SHRINK);
      for (const auto& e : sorted.todo) list->pack_start(*sensorRow(e, tapFor(e)), Gtk::PACK_SHRINK);
    }
    if (!sorted.done.empty()) {
      auto* title =
          sectionTitle("setupSensorsDone", "sotra.setup.sensors_panel.done", sorted.done.size(), "setup-primary");
      // The gap separates the two sections; when nothing is left to do, this title is the first
      // line and needs none.
      if (!sorted.todo.empty()) title->set_margin_top(16);
      list->pack_start(*title, Gtk::PACK_SHRINK);
      for (const auto& e : sorted.done) list->pack_start(*sensorRow(e, tapFor(e)), Gtk::PACK_SHRINK);
    }
    scroll->add(*list);
    page->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // The constructor's show_all runs once, so a page built later has to show its own widgets.
    page->show_all();
    return page;
  }

  // On the next loop turn: the tap may change what this panel lists, and so rebuild the row pressed.
  std::function<void()> tapFor(const SetupSensorEntry& entry) {
    // The entry is copied, which keeps the room alive through its shared_ptr even if the row is
    // rebuilt in the meantime. Its done flag is the one from when the row was built.
    return [this, entry] {
      auto alive = scope_.token();
      scope_.keep(host_.scheduler().post([this, alive, entry] {
        // The panel may be closed between the click and this turn, so the token is tested before
        // any member is touched.
        if (!alive) return;
        if (options_.installOnTap) {
          // Here the list stays open beneath the new panel. The last argument is true for a sensor
          // still to do and false for one already done. Nobody awaits the task, hence detach.
          MoveSensorPanel::show(host_, entry.room, !entry.done).detach();
          return;
        }
        // The host is taken out before closing, because closing can end this panel and its members
        // with it. On this path the edit panel takes the list's place.
        auto& host = host_;
        handle_.close();
        openSensorEditPanel(host, entry.room, "SensorEdit").detach();
      }));
    };
  }

  // Copied into the header on each build, so build() must not move from it: the next rebuild and
  // the taps need it again.
  ui::DialogHandle handle_;
  ui::OverlayHost& host_;
  SetupSensorsListOptions options_;
  std::unique_ptr<ui::Observer> content_;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeConnectivityStrategyPicker(ui::DialogHandle handle, ui::OverlayHost& host,
                                                            std::optional<ConnectivityStrategy> current,
                                                            std::function<void(ConnectivityStrategy)> choose) {
  return std::make_unique<ConnectivityStrategyPicker>(std::move(handle), host, current, std::move(choose));
}

base::async::Task<void> showConnectivityStrategyPicker(ui::OverlayHost& host,
                                                       std::optional<ConnectivityStrategy> current,
                                                       std::function<void(ConnectivityStrategy)> choose) {
  // `choose` and `current` are copied into the builder, but the host is captured by reference and
  // must outlive the dialog.
  ui::DialogBuilder builder = [&host, current, choose](ui::DialogHandle handle) {
    return makeConnectivityStrategyPicker(std::move(handle), host, current, choose);
  };
  auto showing = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "ConnectivityStrategyPicker");
  co_await showing;
}

base::async::Task<void> showSetupWifiConfigurationsPanel(ui::OverlayHost& host, ulvi::di::ServiceLocator& locator,
                                                         base::async::Scheduler* scheduler) {
  // Neither the locator nor the scheduler is owned here; both must outlive the panel, and the
  // scheduler pointer is passed on to the card as it is.
  ui::DialogBuilder builder = [&locator, scheduler](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<SetupWifiConfigurationsPanel>(std::move(handle), locator, scheduler);
  };
  auto showing = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "SetupWifiConfigurations");
  co_await showing;
}

std::unique_ptr<Gtk::Widget> makeSetupSensorsListPanel(ui::DialogHandle handle, ui::OverlayHost& host,
                                                       SetupSensorsListOptions options) {
  return std::make_unique<SetupSensorsListPanel>(std::move(handle), host, std::move(options));
}

base::async::Task<void> showSetupSensorsListPanel(ui::OverlayHost& host, SetupSensorsListOptions options) {
  // The options are copied, not moved, into each panel, so the builder keeps its own set with the
  // entries function.
  ui::DialogBuilder builder = [&host, options](ui::DialogHandle handle) {
    return makeSetupSensorsListPanel(std::move(handle), host, options);
  };
  auto showing = ui::TevraDialogManager::showSlideDialog(host, std::move(builder), "SetupSensorsList");
  co_await showing;
}

}  // namespace tevra::admin::sotra::setup
