/*
 * Shows the install wizard as a dialog: a step strip, a stack of four pages and a row with Back
 * and the primary button. The step, choices, busy flag and error live in InstallSensorStore;
 * observers and reactions redraw from it, and clicks and edits are written back to it. Sensor
 * discovery runs beside this and reaches its page through the shared cell ready_. On the last step
 * the primary button runs submit(), which closes the dialog once the installation is queued.
 * show() creates one store for each opening and closes it after the dialog ends.
 */
#include "tevra/presentation/features/admin/sotra/sensors/screen/install_sensor_panel.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/store/install_sensor_store.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::sensors {
namespace {

// Indexed by the store's step, so step 3 shows "configure". The order must match kInstallStepKeys,
// which labels the dots of the strip by the same index.
constexpr const char* kPageNames[kInstallSteps] = {"stock", "firewall", "discover", "configure"};
constexpr const char* kNoOrganization = "sotra.sensors.install.no_organization";  // a translation key

// The label is managed: the container it is packed into owns it and deletes it with itself. The
// caller must therefore pack it and must not delete it.
Gtk::Label* wizardText(const std::string& text, const char* cls = nullptr) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

Gtk::Image* wizardIcon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_MENU);
  return image;
}

// Returned as a unique_ptr because observer callbacks hand over ownership of what they build. It
// shows itself, as the other rebuilt parts do, since the view's show_all() runs once, at
// construction, and does not reach widgets made later.
std::unique_ptr<Gtk::Widget> centredText(const std::string& text, const std::string& key) {
  auto label = std::make_unique<Gtk::Label>(text);
  label->set_name(key);
  label->set_halign(Gtk::ALIGN_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  label->show();
  return label;
}

// An empty label counts like a missing one, and so does an empty serial.
std::string sensorTitle(const ulvi::ObservableRoom& room) {
  if (auto l = room.label(); l && !l->empty()) return *l;
  if (auto s = room.serial(); s && !s->empty()) return *s;
  return "—";
}

// Label "Ward 2" with serial "A17" gives "Ward 2 (SN A17)". Without a label the serial appears
// twice, "A17 (SN A17)"; without a serial the bracket is dropped.
std::string sensorChoice(const ulvi::ObservableRoom& room) {
  auto text = sensorTitle(room);
  if (auto s = room.serial(); s && !s->empty()) text += " (SN " + *s + ")";
  return text;
}

// The dialog's content. Its raw widget pointers refer to managed children owned by their
// containers, and the build methods must have set them before the reactions in the constructor use
// them.
class InstallSensorView final : public Gtk::Box {
 public:
  InstallSensorView(ui::DialogHandle handle, ui::OverlayHost& host, std::shared_ptr<InstallSensorStore> store,
                    std::shared_ptr<services::discovery::SensorDiscoveryService> discovery)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        handle_(std::move(handle)),
        host_(host),
        store_(std::move(store)),
        discovery_(std::move(discovery)) {
    set_name("installSensorPanel");
    set_size_request(640, 560);
    set_margin_top(16);
    set_margin_bottom(16);
    set_margin_start(20);
    set_margin_end(20);
    pack_start(*buildHeader(), Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<ui::Observer>([this] { return buildStepStrip(); }), Gtk::PACK_SHRINK);

    // The pages are added once and stay in the stack, so stepping back and forth keeps their
    // widgets, including the text in the label entry. Pages that depend on live data are wrapped
    // in an observer and redraw in place.
    stack_ = ui::named<Gtk::Stack>("installSensorPages");
    stack_->set_transition_type(Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT_RIGHT);
    stack_->set_transition_duration(250);
    stack_->set_vexpand(true);
    stack_->add(*scrolled(Gtk::make_managed<ui::Observer>([this] { return buildStockPage(); })), kPageNames[0]);
    stack_->add(*scrolled(buildFirewallPage()), kPageNames[1]);
    stack_->add(*scrolled(Gtk::make_managed<ui::Observer>([this] { return buildDiscoverPage(); })), kPageNames[2]);
    stack_->add(*scrolled(buildConfigurePage()), kPageNames[3]);
    pack_start(*stack_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*buildNavRow(), Gtk::PACK_SHRINK);
    // Must come before the step reaction, because a Gtk::Stack switches only to a child that is
    // visible. Back and the busy spinner opt out of show_all() and are shown by the reactions.
    show_all();

    // Captures copies of the handle and the store, not the view, so the callback does not depend
    // on the view's lifetime. The store is closed first, as the close button does, so that a
    // submit() still waiting finds closed() true.
    handle_.onPopAttempt([handle = handle_, store = store_] {
      store->close();
      handle.close();
    });
    // The first step has nothing to go back to, so Back is hidden there; while the store is busy
    // it stays visible but cannot be pressed.
    scope_.react([this] { return store_->step(); },
                 [this](int step) {
                   stack_->set_visible_child(kPageNames[step]);
                   back_->set_visible(step > 0);
                 });
    scope_.react([this] { return std::make_pair(store_->step(), store_->busy()); },
                 [this](const std::pair<int, bool>& s) { back_->set_sensitive(!s.second); });
    scope_.react(
        [this] {
          // Which condition enables the button depends on the step: with four steps, 0 to 2 ask
          // canGoNext() and 3 asks canFinish(). Both are read inside the tracked function, so a
          // changed choice updates the button without a change of step.
          const int step = store_->step();
          return std::make_tuple(step, store_->busy(),
                                 step == kInstallSteps - 1 ? store_->canFinish() : store_->canGoNext());
        },
        [this](const std::tuple<int, bool, bool>& s) {
          updatePrimary(std::get<0>(s), std::get<1>(s), std::get<2>(s));
        });
    startDiscovery();
  }

 private:
  // With horizontal scrolling off, the page is held to the dialog's width and long labels wrap;
  // just the height scrolls.
  static Gtk::Widget* scrolled(Gtk::Widget* page) {
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->add(*page);
    return scroll;
  }

  Gtk::Widget* buildHeader() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*wizardIcon("list-add-symbolic"), Gtk::PACK_SHRINK);
    row->pack_start(*wizardText(ui::tr("sotra.sensors.install.title"), "title-medium"), Gtk::PACK_SHRINK);
    auto* close = ui::named<Gtk::Button>("installSensorClose");
    close->set_image_from_icon_name("window-close-symbolic");
    close->set_relief(Gtk::RELIEF_NONE);
    close->set_tooltip_text(ui::tr("sotra.wifi_form.action.cancel"));
    close->get_accessible()->set_name(ui::tr("sotra.wifi_form.action.cancel"));
    // The same order as for a pop attempt: store first, then dialog.
    scope_.connect(close->signal_clicked(), [this] {
      store_->close();
      handle_.close();
    });
    row->pack_end(*close, Gtk::PACK_SHRINK);
    return row;
  }

  // Reads the step while tracked, so the strip is rebuilt whenever the step changes.
  std::unique_ptr<Gtk::Widget> buildStepStrip() {
    const int current = store_->step();
    auto strip = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    strip->set_name("installSensorSteps");
    for (int i = 0; i < kInstallSteps; ++i) {
      if (i > 0) {
        auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
        line->set_valign(Gtk::ALIGN_CENTER);
        strip->pack_start(*line, Gtk::PACK_EXPAND_WIDGET);
      }
      auto* dot = ui::named<Gtk::Box>("installSensorStep_" + std::to_string(i + 1), Gtk::ORIENTATION_HORIZONTAL, 4);
      // At step 2 the first two dots show a check mark, the third shows "3" as active and the
      // fourth shows "4" as still to come. Widget names count from 1, the step from 0.
      const bool active = i == current, done = i < current;
      auto* badge = Gtk::make_managed<Gtk::Label>(done ? "✓" : std::to_string(i + 1));
      badge->get_style_context()->add_class(active || done ? "step-dot-on" : "step-dot-off");
      dot->pack_start(*badge, Gtk::PACK_SHRINK);
      dot->pack_start(*wizardText(ui::tr(kInstallStepKeys[i]), active ? "step-label-active" : "step-label"),
                      Gtk::PACK_SHRINK);
      strip->pack_start(*dot, Gtk::PACK_SHRINK);
    }
    strip->show_all();
    return strip;
  }

  // The organization and the stock list are tracked reads, so the page changes by itself from a
  // message to the list once sensors arrive. A missing organization is told apart from an empty
  // stock.
  std::unique_ptr<Gtk::Widget> buildStockPage() {
    if (!store_->organization()) return centredText(ui::tr(kNoOrganization), "installSensorNoOrganization");
    const auto sensors = store_->stockSensors();
    if (sensors.empty()) return centredText(ui::tr("sotra.sensors.install.stock.empty"), "installSensorStockEmpty");
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    box->set_name("installSensorStockList");
    box->pack_start(*wizardText(ui::tr("sotra.sensors.install.stock.intro")), Gtk::PACK_SHRINK);
    for (std::size_t i = 0; i < sensors.size(); ++i) {
      const auto& room = *sensors[i];
      if (i > 0) box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      const bool configured = room.wlan_ip() != "unkown";
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->get_accessible()->set_name(sensorTitle(room));
      auto* icon = wizardIcon(configured ? "network-wireless-symbolic" : "network-wireless-offline-symbolic");
      icon->get_style_context()->add_class(configured ? "teal-text" : "orange-text");
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(*wizardText(sensorTitle(room), "row-title"), Gtk::PACK_SHRINK);
      std::vector<std::string> parts;
      if (auto s = room.serial(); s && !s->empty()) parts.push_back("SN " + *s);
      if (auto h = room.hostname(); h && !h->empty()) parts.push_back(*h);
      std::string subtitle;
      // The separator goes in front of a part only when something precedes it: "SN A17" and
      // "ward-a" give "SN A17 · ward-a", while a single part stands alone.
      for (const auto& p : parts) subtitle += (subtitle.empty() ? "" : " · ") + p;
      texts->pack_start(*wizardText(subtitle, "dim-label"), Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      row->pack_end(*wizardText(ui::tr(configured ? "sotra.sensors.install.stock.configured"
                                                  : "sotra.sensors.install.stock.fresh"),
                                configured ? "teal-text" : "orange-text"),
                    Gtk::PACK_SHRINK);
      box->pack_start(*row, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  // Built once and without an observer: nothing on this page depends on the store.
  Gtk::Widget* buildFirewallPage() {
    auto* box = ui::named<Gtk::Box>("installSensorFirewall", Gtk::ORIENTATION_VERTICAL, 8);
    box->pack_start(*wizardText(ui::tr("sotra.sensors.install.firewall.intro")), Gtk::PACK_SHRINK);
    auto* hosts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    hosts->get_style_context()->add_class("firewall-hosts");
    for (const auto& h : firewallHosts()) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*wizardIcon("network-server-symbolic"), Gtk::PACK_SHRINK);
      row->pack_start(*wizardText(h.host, "monospace"), Gtk::PACK_EXPAND_WIDGET);
      row->pack_end(*wizardText(h.port), Gtk::PACK_SHRINK);
      hosts->pack_start(*row, Gtk::PACK_SHRINK);
    }
    box->pack_start(*hosts, Gtk::PACK_SHRINK);
    box->pack_start(*wizardText(ui::tr("sotra.sensors.install.firewall.note"), "dim-label"), Gtk::PACK_SHRINK);
    return box;
  }

  void startDiscovery() {
    if (!discovery_) return;
    // The lambda captures nothing on purpose. Its temporary is gone after this statement while the
    // coroutine goes on, so captures would dangle; parameters are copied into the coroutine's
    // frame and stay valid.
    [](std::shared_ptr<services::discovery::SensorDiscoveryService> discovery,
       std::shared_ptr<base::rx::Observable<bool>> ready, ui::AliveToken alive) -> base::async::Task<void> {
      try {
        co_await discovery->initialize();
        if (alive) ready->set(true);  // the page may be gone: the cell is shared, the view is not touched
      } catch (...) {
        // The task is detached, so nobody awaits it to receive an exception; it has to be caught
        // and logged here.
        ulvi::Logger::instance().userError("InstallSensorPanel: discovery init failed", std::current_exception());
      }
    }(discovery_, ready_, scope_.token())
                                                                                       .detach();
  }

  std::unique_ptr<Gtk::Widget> buildDiscoverPage() {
    // The null test comes first because the later ones use the service. Reading ready_ with get()
    // makes the observer rebuild this page when startDiscovery() sets it.
    if (!discovery_ || !ready_->get() || discovery_->isInitializing()) {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      box->set_name("installSensorScanning");
      box->set_valign(Gtk::ALIGN_CENTER);
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
      box->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("sotra.sensors.install.discover.scanning")),
                      Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    box->set_name("installSensorDiscovered");
    box->pack_start(*wizardText(ui::tr("sotra.sensors.install.discover.intro")), Gtk::PACK_SHRINK);
    auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    chips->pack_start(*wizardText("API " + std::to_string(discovery_->apiSensors().size()), "pill-teal"),
                      Gtk::PACK_SHRINK);
    chips->pack_start(*wizardText("mDNS " + std::to_string(discovery_->mdnsSensors().size()), "pill-teal"),
                      Gtk::PACK_SHRINK);
    chips->pack_start(*wizardText("BT " + std::to_string(discovery_->bluetoothSensors().size()), "pill-teal"),
                      Gtk::PACK_SHRINK);
    box->pack_start(*chips, Gtk::PACK_SHRINK);
    const auto all = discovery_->allSensors();
    if (all.empty()) box->pack_start(*wizardText(ui::tr("sotra.sensors.install.discover.empty")), Gtk::PACK_SHRINK);
    // A flag, not the index, decides on the separator, because null entries are skipped: if entry
    // 0 is null, entry 1 is the first row and gets no line above it.
    bool first = true;
    for (const auto& sensor : all) {
      if (!sensor) continue;
      if (!first) box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*wizardIcon("network-wireless-symbolic"), Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(*wizardText(sensor->primaryName(), "row-title"), Gtk::PACK_SHRINK);
      std::string methods;
      // A sensor found in several ways is one row with its methods joined, such as "a, b".
      for (const auto& m : sensor->activeDiscoveryMethods()) methods += (methods.empty() ? "" : ", ") + m;
      texts->pack_start(*wizardText(sensor->primaryId() + " · " + methods, "dim-label"), Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      box->pack_start(*row, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  // The label entry is built once, outside the observers around it. Were it part of a rebuilt
  // block, a redraw would replace it and the user would lose focus and cursor while typing.
  Gtk::Widget* buildConfigurePage() {
    auto* page = ui::named<Gtk::Box>("installSensorConfigure", Gtk::ORIENTATION_VERTICAL, 8);
    page->pack_start(*Gtk::make_managed<ui::Observer>([this] { return buildChoices(); }), Gtk::PACK_SHRINK);
    labelHeading_ = wizardText(ui::tr("sotra.sensors.install.configure.label.label"), "field-label");
    page->pack_start(*labelHeading_, Gtk::PACK_SHRINK);
    label_ = ui::named<Gtk::Entry>("installSensorLabel");
    label_->set_placeholder_text(ui::tr("sotra.sensors.install.configure.label.hint"));
    label_->get_accessible()->set_name(ui::tr("sotra.sensors.install.configure.label.label"));
    page->pack_start(*label_, Gtk::PACK_SHRINK);
    // set_text() emits this signal too. The writing_ flag keeps text that came from the store from
    // being sent back to it as if the user had typed it.
    scope_.connect(label_->signal_changed(), [this] {
      if (!writing_) store_->setLabel(label_->get_text());
    });
    scope_.react([this] { return store_->label(); },
                 [this](const std::string& text) {
                   // Typing travels through setLabel() and comes back here with the same text;
                   // returning early leaves the cursor where it is.
                   if (label_->get_text() == text) return;
                   writing_ = true;
                   label_->set_text(text);
                   writing_ = false;
                 });
    page->pack_start(*Gtk::make_managed<ui::Observer>([this] { return buildWifiChoice(); }), Gtk::PACK_SHRINK);
    auto* note = wizardText(ui::tr("sotra.sensors.install.configure.note"), "install-note");
    page->pack_start(*note, Gtk::PACK_SHRINK);
    page->pack_start(*Gtk::make_managed<ui::Observer>([this]() -> std::unique_ptr<Gtk::Widget> {
      // Returning null leaves the place empty while there is no error. An error with a key is
      // translated; one without a key shows its text as it is.
      const auto& error = store_->error();
      if (!error) return nullptr;
      auto label = std::make_unique<Gtk::Label>(error->key.empty() ? error->text : ui::tr(error->key));
      label->set_name("installSensorError");
      label->set_xalign(0);
      label->set_line_wrap(true);
      label->get_style_context()->add_class("install-error");
      label->show();
      return label;
    }),
                     Gtk::PACK_SHRINK);
    return page;
  }

  // Rebuilds both combo boxes when the organization or the lists change. The earlier selection is
  // restored from the store, since new combo boxes start with none.
  std::unique_ptr<Gtk::Widget> buildChoices() {
    const auto organization = store_->organization();
    if (!organization) return centredText(ui::tr(kNoOrganization), "installSensorConfigureNoOrganization");
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    const auto sensors = store_->stockSensors();
    const auto targets = store_->targetRoomsets();
    // Read untracked: a tracked read would make each choice rebuild this block, destroying the
    // combo box while it is still handling its own change signal.
    const auto chosenSensor = base::rx::untracked([&] { return store_->sensor(); });
    const auto chosenTarget = base::rx::untracked([&] { return store_->target(); });

    box->pack_start(*wizardText(ui::tr("sotra.sensors.install.configure.sensor.label"), "field-label"),
                    Gtk::PACK_SHRINK);
    auto* sensor = ui::named<Gtk::ComboBoxText>("installSensorSensor");
    sensor->get_accessible()->set_name(ui::tr("sotra.sensors.install.configure.sensor.label"));
    for (std::size_t i = 0; i < sensors.size(); ++i) {
      sensor->append(sensorChoice(*sensors[i]));
      // Sensors are matched by pointer, so the choice is restored only if the list still holds the
      // same room object.
      if (sensors[i] == chosenSensor) sensor->set_active(static_cast<int>(i));
    }
    // Connected after set_active(), so restoring the selection does not call chooseSensor(). The
    // row number is an index into the captured copy of the list, which keeps rows and sensors
    // aligned even if the store's list changes meanwhile. GTK gives -1 when no row is active,
    // hence the range test.
    sensor->signal_changed().connect([store = store_, sensors, sensor] {
      const int at = sensor->get_active_row_number();
      if (at >= 0 && static_cast<std::size_t>(at) < sensors.size()) store->chooseSensor(sensors[at]);
    });
    box->pack_start(*sensor, Gtk::PACK_SHRINK);

    box->pack_start(*wizardText(ui::tr("sotra.sensors.install.configure.target.label"), "field-label"),
                    Gtk::PACK_SHRINK);
    auto* target = ui::named<Gtk::ComboBoxText>("installSensorTarget");
    target->get_accessible()->set_name(ui::tr("sotra.sensors.install.configure.target.label"));
    for (std::size_t i = 0; i < targets.size(); ++i) {
      // A care unit without a label still gets a row; leaving it out would shift the row numbers
      // against the indexes of targets.
      target->append(targets[i]->label().value_or("—"));
      if (targets[i] == chosenTarget) target->set_active(static_cast<int>(i));
    }
    // Follows the same rules as the sensor box: connected after the selection is restored, with
    // its own copy of the list.
    target->signal_changed().connect([store = store_, targets, target] {
      const int at = target->get_active_row_number();
      if (at >= 0 && static_cast<std::size_t>(at) < targets.size()) store->chooseTarget(targets[at]);
    });
    box->pack_start(*target, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  std::unique_ptr<Gtk::Widget> buildWifiChoice() {
    // Nothing is shown without an organization, because buildChoices() already puts up the message
    // for that case.
    if (!store_->organization()) return nullptr;
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    box->pack_start(*wizardText(ui::tr("sotra.sensors.install.configure.wifi.label"), "field-label"), Gtk::PACK_SHRINK);
    // The bar does not replace what follows: while loading, it stands above either the combo box
    // or the note that there are no configurations.
    if (store_->configurationsLoading()) {
      auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
      bar->pulse();
      box->pack_start(*bar, Gtk::PACK_SHRINK);
    }
    const auto configurations = store_->configurations();
    if (configurations.empty()) {
      box->pack_start(*wizardText(ui::tr("sotra.sensors.install.configure.wifi.empty"), "orange-text"),
                      Gtk::PACK_SHRINK);
    } else {
      const auto chosen = base::rx::untracked([&] { return store_->configuration(); });
      auto* wifi = ui::named<Gtk::ComboBoxText>("installSensorWifi");
      wifi->get_accessible()->set_name(ui::tr("sotra.sensors.install.configure.wifi.label"));
      for (std::size_t i = 0; i < configurations.size(); ++i) {
        wifi->append(configurations[i].name + " · " + configurations[i].config.ssid);
        // Configurations are compared by value, unlike sensors and care units, so an equal entry
        // in a reloaded list is selected again.
        if (chosen && *chosen == configurations[i]) wifi->set_active(static_cast<int>(i));
      }
      wifi->signal_changed().connect([store = store_, configurations, wifi] {
        const int at = wifi->get_active_row_number();
        if (at >= 0 && static_cast<std::size_t>(at) < configurations.size())
          store->chooseConfiguration(configurations[at]);
      });
      box->pack_start(*wifi, Gtk::PACK_SHRINK);
    }
    box->show_all();
    return box;
  }

  Gtk::Widget* buildNavRow() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_END);
    back_ = ui::named<Gtk::Button>("installSensorBack", ui::tr("sotra.sensors.install.action.back"));
    back_->set_image_from_icon_name("go-previous-symbolic");
    back_->set_always_show_image(true);
    // Without this the constructor's show_all() would show Back on the first step; the step
    // reaction alone decides its visibility.
    back_->set_no_show_all(true);
    scope_.connect(back_->signal_clicked(), [this] { store_->back(); });
    primary_ = ui::named<Gtk::Button>("installSensorPrimary");
    primary_->get_style_context()->add_class("suggested-action");
    // The button holds a box of its own so that the spinner can stand before the text and the icon
    // after it.
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    primaryText_ = Gtk::make_managed<Gtk::Label>();
    primaryIcon_ = Gtk::make_managed<Gtk::Image>();
    primarySpinner_ = Gtk::make_managed<Gtk::Spinner>();
    primarySpinner_->set_no_show_all(true);
    inner->pack_start(*primarySpinner_, Gtk::PACK_SHRINK);
    inner->pack_start(*primaryText_, Gtk::PACK_SHRINK);
    inner->pack_start(*primaryIcon_, Gtk::PACK_SHRINK);
    primary_->add(*inner);
    scope_.connect(primary_->signal_clicked(), [this] { onPrimary(); });
    row->pack_start(*back_, Gtk::PACK_SHRINK);
    row->pack_start(*primary_, Gtk::PACK_SHRINK);
    return row;
  }

  // Called with the step, the busy flag and the condition for that step. On the last step with
  // everything chosen but a submit running, enabled and busy are both true: the spinner shows and
  // the button cannot be pressed, which stops a second submit.
  void updatePrimary(int step, bool busy, bool enabled) {
    const bool last = step == kInstallSteps - 1;
    const auto text = ui::tr(last ? "sotra.sensors.install.action.finish" : "sotra.sensors.install.action.next");
    primaryText_->set_text(text);
    // The button's content is a box and not a plain label, so its accessible name is set by hand
    // and must follow the text.
    primary_->get_accessible()->set_name(text);
    primaryIcon_->set_from_icon_name(last ? "object-select-symbolic" : "go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
    primarySpinner_->set_visible(busy);
    if (busy) primarySpinner_->start();
    primary_->set_sensitive(enabled && !busy);
  }

  void onPrimary() {
    // Every step but the last just moves on; the last one starts the installation, detached
    // because a click handler cannot wait for it.
    if (store_->step() < kInstallSteps - 1) {
      store_->next();
      return;
    }
    submit().detach();
  }

  base::async::Task<void> submit() {
    auto alive = scope_.token();
    // Store, handle and host are copied into the coroutine before the wait. The user may close the
    // dialog meanwhile and the view may be destroyed, so nothing after the co_await may go through
    // this.
    auto store = store_;
    auto handle = handle_;
    auto* host = &host_;
    auto submitting = store->submit();
    const bool queued = co_await std::move(submitting);
    // If nothing was queued the dialog stays open. If the store was closed during the wait, the
    // dialog has already been dismissed, so it is not closed again and no message appears.
    if (!queued || store->closed()) co_return;
    // Closed first: the snack bar belongs to the page under the dialog. `host` outlives its dialogs.
    handle.close(true);
    (void)alive;
    host->showSnackBar("sotra.sensors.install.queued", ui::SnackBarKind::success);
  }

  ui::DialogHandle handle_;
  ui::OverlayHost& host_;
  std::shared_ptr<InstallSensorStore> store_;
  std::shared_ptr<services::discovery::SensorDiscoveryService> discovery_;
  // Shared with the discovery coroutine, which can outlive the view and still needs a valid cell
  // to write to.
  std::shared_ptr<base::rx::Observable<bool>> ready_ =
      std::make_shared<base::rx::Observable<bool>>(false, "_DiscoverPageState.ready");
  Gtk::Stack* stack_ = nullptr;
  Gtk::Label* labelHeading_ = nullptr;
  Gtk::Entry* label_ = nullptr;
  Gtk::Button* back_ = nullptr;
  Gtk::Button* primary_ = nullptr;
  Gtk::Label* primaryText_ = nullptr;
  Gtk::Image* primaryIcon_ = nullptr;
  Gtk::Spinner* primarySpinner_ = nullptr;
  // True just while the label reaction writes into the entry.
  bool writing_ = false;
  // Members are destroyed in reverse order, so being last means the scope goes first: its
  // reactions and connections end before the store, the cell and the other members they use. New
  // members belong above it.
  ui::Scope scope_;  // last
};

}  // namespace

// The view class is private to this source file; this is the way to create it from outside, with a
// store and discovery service of the caller's choosing. The discovery pointer may be null.
std::unique_ptr<Gtk::Widget> InstallSensorPanel::build(
    ui::DialogHandle handle, ui::OverlayHost& host, std::shared_ptr<InstallSensorStore> store,
    std::shared_ptr<services::discovery::SensorDiscoveryService> discovery) {
  return std::make_unique<InstallSensorView>(std::move(handle), host, std::move(store), std::move(discovery));
}

// Completes when the dialog has closed. The locator is used only before the wait, but the host is
// also held by reference in the builder and must outlive the dialog.
base::async::Task<void> InstallSensorPanel::show(ui::OverlayHost& host, ulvi::di::ServiceLocator& locator) {
  auto store = InstallSensorStore::create(InstallSensorStore::Services::fromLocator(locator));
  std::shared_ptr<services::discovery::SensorDiscoveryService> discovery;
  // Discovery is optional: when the service is not registered the pointer stays null, and the
  // wizard still opens.
  if (locator.isRegistered<services::discovery::SensorDiscoveryService>())
    discovery = locator.get<services::discovery::SensorDiscoveryService>();
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = "InstallSensorPanel";
  auto builder = [&host, store, discovery](ui::DialogHandle handle) {
    return InstallSensorPanel::build(std::move(handle), host, store, discovery);
  };
  auto opening = host.openDialog(std::move(builder), options);
  (void)co_await std::move(opening);
  // Runs however the dialog ended, including after a successful submit(), which does not close the
  // store itself. The close button and a pop attempt have already closed it by then, so close()
  // must accept a second call.
  store->close();
}

}  // namespace tevra::admin::sotra::sensors
