/*
 * Puts the detection sections on one card and connects them to their controller. An outer observer
 * builds the list of sections, and an inner observer for each one turns the controller's state and
 * the stored width into a fresh section. User actions travel the other way: a section's callback
 * posts a controller call to the loop, and the changed state brings about the next build. Refusals
 * of mode and threshold choices skip the loop and open a dialog at once. The card must be taken
 * down in a fixed order, since observers, posted actions and window signals all point back into
 * it.
 */
#include "tevra/presentation/features/kiosk/room_details/alerts_configuration_widget.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/kiosk/room_details/alert_configuration_section.h"
#include "tevra/presentation/features/kiosk/room_details/store/room_details_store.h"
#include "ulvi_common/core/theme/width_class.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk {

namespace {

using Type = AlertConfigurationSectionType;

std::string flag(bool v) { return v ? "true" : "false"; }

// The section callbacks capture both this card and a shared pointer to the controller. The card is
// needed for later() and the refusal dialog, the controller for the action itself.
class AlertsConfigurationWidget final : public Gtk::Box {
 public:
  AlertsConfigurationWidget(std::shared_ptr<ulvi::ObservableRoom> room, ulvi::PopupStore& popups,
                            AlertsConfigurationWidgetOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        popups_(popups),
        showRefusal_(std::move(options.showRefusal)),
        controller_(AlertsConfigurationController::create(std::move(room), popups, std::move(options.calls),
                                                          std::move(options.store))),
        width_(ui::contextWidth(*this), "_AlertsConfigurationWidgetState.width") {
    set_name("alerts_configuration_card");
    get_style_context()->add_class("alerts-configuration-card");
    // Filled in before the observer is created, so the sections can call showRefusal_ without
    // testing it for empty.
    if (!showRefusal_)
      showRefusal_ = [](Gtk::Widget& card, const std::string& key) { showSensorDisabledDialog(card, key); };
    auto* title = ui::named<Gtk::Label>("alerts_configuration_title", ui::tr("tevra.alerts_configuration"));
    title->set_halign(Gtk::ALIGN_START);
    title->get_style_context()->add_class("title-medium");
    pack_start(*title, Gtk::PACK_SHRINK);
    // Created in the constructor body, when the controller, the popup store and the width that the
    // builder reads are all initialised.
    sections_ = std::make_unique<ui::Observer>([this] { return buildSections(); });
    pack_start(*sections_, Gtk::PACK_SHRINK);
    // The layout follows the width class of the window the card is shown in.
    scope_.connect(signal_hierarchy_changed(), [this](Gtk::Widget*) { followWindow(); });
    show_all();
  }

  ~AlertsConfigurationWidget() override {
    // Order matters here. The scope goes first, as its connections and posted actions refer to
    // this card. The observers follow, inner before outer, so that nothing is left to rebuild when
    // the controller is disposed of last.
    scope_.release();
    sectionObservers_.clear();
    sections_.reset();
    controller_->dispose();
  }

  AlertsConfigurationController& controller() { return *controller_; }

 private:
  void followWindow() {
    // The card may have moved to another window. Without this the old window would go on reporting
    // its size changes here.
    windowResize_.disconnect();
    // For a widget that is in no window GTK returns the topmost parent, or the widget itself. The
    // cast then gives null and only the width is read again.
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
      // The handler is connected ahead of the window's default one (the false at the end), and its
      // own result of false lets the event continue to it.
      windowResize_ = window->signal_configure_event().connect(
          [this](GdkEventConfigure*) {
            updateWidth();
            return false;
          },
          false);
      scope_.keep(windowResize_);
    }
    updateWidth();
  }

  void updateWidth() {
    const double w = ui::contextWidth(*this);
    // Only a change of width class rebuilds the sections.
    if (theme::widthClassOf(w) != theme::widthClassOf(width_.peek())) width_.set(w);
  }

  // Runs a section's action on the next turn of the loop, outside the handler of the control that asked: the
  // action rebuilds the section, and with it that control.
  void later(std::function<void()> action) {
    std::weak_ptr<AlertsConfigurationController> alive = controller_;
    scope_.keep(base::async::Scheduler::current().post([alive, action = std::move(action)] {
      if (alive.lock()) action();
    }));
  }

  std::unique_ptr<Gtk::Widget> buildSections() {
    if (ulvi::debugTracesEnabled()) ulvi::printLine("[SCHED_DEBUG] Observer REBUILD triggered");
    // The observers of the previous build belong to this vector, not to the old box. Left in
    // place, they would go on rebuilding sections that are no longer shown.
    sectionObservers_.clear();
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    bool first = true;
    for (Type type : controller_->sections()) {
      // Separators go between sections only: three sections get two.
      if (!first) box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
      first = false;
      // Each section has an observer of its own, so what buildSection reads is tracked apart from
      // the list of sections.
      auto observer = std::make_unique<ui::Observer>([this, type] { return buildSection(type); });
      box->pack_start(*observer, Gtk::PACK_SHRINK);
      sectionObservers_.push_back(std::move(observer));
    }
    box->show_all();
    return box;
  }

  std::unique_ptr<Gtk::Widget> buildSection(Type type) {
    auto state = controller_->section(type);
    // Read through get(), so that a change of width class rebuilds this section.
    const double width = width_.get();
    // The item text is put together only when traces are on. A list of two might read
    // "everyday=true,24h=false, everyday=false,24h=true".
    if (ulvi::debugTracesEnabled()) {
      std::string items;
      for (std::size_t i = 0; i < state.scheduleItems.size(); ++i)
        items += std::string(i ? ", " : "") + "everyday=" + flag(state.scheduleItems[i].everyday) +
                 ",24h=" + flag(state.scheduleItems[i].enabled_24hours);
      ulvi::printLine("[SCHED_DEBUG] _buildAlertSection Observer rebuild for " + toString(type) +
                      ": isAlwaysEnabled=" + flag(state.isAlwaysEnabled) +
                      ", listLen=" + std::to_string(state.scheduleItems.size()) + ", items=[" + items + "]");
    }
    auto c = controller_;
    AlertConfigurationSectionOptions o;
    // The title key has to be read before the state is moved into the options on the next line.
    o.title = ui::tr(state.titleKey);
    o.state = std::move(state);
    o.popupStore = &popups_;
    o.width = width;
    // This lambda and those below capture the type and the controller by value, because the locals
    // of this method are gone by the time a control is used. toggle() returns a task that is
    // detached, so nothing here waits for its result.
    o.onToggle = [this, c, type] { later([c, type] { c->toggle(type).detach(); }); };
    o.onToggleOptions = [this, c, type] { later([c, type] { c->toggleOptionsVisibility(type); }); };
    o.onSelectAlwaysEnabled = [this, c, type] { later([c, type] { c->selectAlwaysEnabled(type); }); };
    o.onSelectCustomSchedule = [this, c, type] { later([c, type] { c->selectCustomSchedule(type); }); };
    o.onAddTimeRange = [this, c, type] { later([c, type] { c->addTimeRange(type); }); };
    o.onRemoveTimeRange = [this, c, type](std::size_t i, const ulvi::TimescheduleItem&) {
      later([c, type, i] { c->removeTimeRange(type, i); });
    };
    o.onScheduleEdited = [this, c, type](std::size_t i, const ulvi::TimescheduleItem& item) {
      // The item is copied into the posted action: the reference passed in is only good for the
      // duration of this call.
      later([c, type, i, item] { c->scheduleEdited(type, i, item); });
    };
    // The edit itself went with onScheduleEdited: the room already holds it.
    o.onTimeEdited = {};
    o.onThresholdChanged = [this, c, type](std::int64_t minutes) {
      later([c, type, minutes] { c->thresholdChanged(type, minutes).detach(); });
    };
    // Called directly rather than through later(), with a local copy of the function and this card
    // as the dialog's context.
    o.onRefused = [this](const std::string& key) {
      auto show = showRefusal_;
      show(*this, key);
    };
    return makeAlertConfigurationSection(std::move(o));
  }

  ulvi::PopupStore& popups_;
  std::function<void(Gtk::Widget&, const std::string&)> showRefusal_;
  std::shared_ptr<AlertsConfigurationController> controller_;
  base::rx::Observable<double> width_;
  // Owned here although each is also packed into the box that buildSections returns.
  std::vector<std::unique_ptr<ui::Observer>> sectionObservers_;
  std::unique_ptr<ui::Observer> sections_;
  sigc::connection windowResize_;
  // Members are destroyed in reverse order, so as the last one the scope is the first to go.
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeAlertsConfigurationWidget(std::shared_ptr<ulvi::ObservableRoom> room,
                                                           ulvi::PopupStore& popupStore,
                                                           AlertsConfigurationWidgetOptions options) {
  return std::make_unique<AlertsConfigurationWidget>(std::move(room), popupStore, std::move(options));
}

AlertsConfigurationController& alertsConfigurationController(Gtk::Widget& card) {
  // Casting a reference throws std::bad_cast when the widget is not such a card. The card shares
  // ownership of the controller, so the returned reference must not be kept beyond the card.
  return dynamic_cast<AlertsConfigurationWidget&>(card).controller();
}

void showSensorDisabledDialog(Gtk::Widget& context, const std::string& reasonKey) {
  auto* host = ui::OverlayHost::of(context);
  if (!host) {
    // Without an overlay host the refusal leaves only this log entry; the caller is not told.
    ulvi::Logger::instance().ui("No overlay to show the refusal on: " + reasonKey);
    return;
  }
  ui::TevraDialogManager::showAlertDialog(
      *host,
      [reasonKey](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        // This builder owns a copy of the key, so it does not depend on how long the caller's
        // string lives.
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
        box->get_style_context()->add_class("confirm-dialog");
        auto* title = ui::named<Gtk::Label>("sensorDisabledTitle", ui::tr("tevra.room.detection.sensor_disabled"));
        title->get_style_context()->add_class("title-large");
        auto* text = ui::named<Gtk::Label>("sensorDisabledText", ui::tr(reasonKey));
        text->set_line_wrap(true);
        auto* ok = ui::named<Gtk::Button>("sensorDisabledOk", "OK");
        ok->set_halign(Gtk::ALIGN_END);
        ui::setDialogDefault(*ok);
        // The handle does nothing once the dialog closed, so the button needs no scope.
        ok->signal_clicked().connect([handle] { handle.close(); });
        box->pack_start(*title, Gtk::PACK_SHRINK);
        box->pack_start(*text, Gtk::PACK_SHRINK);
        box->pack_end(*ok, Gtk::PACK_SHRINK);
        return box;
      },
      "TevraSensorDisabled")
      .detach();
}

}  // namespace tevra::kiosk
