/*
 * Two small status buttons, each drawing a service it holds by shared pointer. Each refresh()
 * reads the service's state, has a rule from `delivery` turn it into a look, and applies that look
 * as a tone class, tooltip and accessible description. The discovery chip redraws when the sensor
 * count changes, on a tick while mapped and after a tap; the hotspot chip redraws on the service's
 * change events. The two factories look the services up in the locator and hand out a chip that is
 * already shown.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/installer_status_chips.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include <string>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_delivery_rules.h"
#include "tevra/services/bluetooth/wake_hotspot_service.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra {
namespace {

using delivery::BtChipTone;
using delivery::HotspotChipTone;

// Eight steps of one turn about the vertical axis (the stylesheet narrows and mirrors the icon per step).
constexpr int kTurnSteps = 8;
// One step of the turn lasts 1400 / 8 = 175 ms, which divides evenly; another step count may not.
constexpr base::async::Millis kTurn{1400};
constexpr base::async::Millis kTick{1000};

// `current` is the caller's record of the class added last. Only that one is taken off, so fixed
// classes such as "status-chip" stay. The early return spares GTK a restyle on every tick that
// changes nothing, and an empty `next` just removes.
void setOneClass(Gtk::Widget& widget, std::string& current, const std::string& next) {
  if (current == next) return;
  auto style = widget.get_style_context();
  if (!current.empty()) style->remove_class(current);
  if (!next.empty()) style->add_class(next);
  current = next;
}

// Runs two timers: tick_ between map and unmap, and turn_ only while the look says spinning. Both
// call back into this object, so each must be cancelled before it goes.
class BtDiscoveryStatusChip final : public Gtk::Button {
 public:
  BtDiscoveryStatusChip(std::shared_ptr<services::discovery::SensorDiscoveryService> service,
                        base::async::Scheduler& scheduler)
      : service_(std::move(service)), scheduler_(scheduler) {
    set_name("btDiscoveryStatusChip");
    get_accessible()->set_name(ui::tr("sotra.chips.bt_discovery"));
    set_relief(Gtk::RELIEF_NONE);
    set_size_request(28, 28);
    set_valign(Gtk::ALIGN_CENTER);
    get_style_context()->add_class("status-chip");
    icon_.set_from_icon_name("bluetooth-active-symbolic", Gtk::ICON_SIZE_BUTTON);
    icon_.set_name("btDiscoveryStatusIcon");
    add(icon_);
    icon_.show();
    scope_.connect(signal_clicked(), [this] { onTap(); });
    // The count follows the sightings at once; the age and the stale colour follow the tick.
    scope_.react([service = service_] { return service->bluetoothSensors().size(); },
                 [this](std::size_t) { refresh(); });
    // The extra refresh() draws the present state at once; the first tick would come a second
    // later and leave an old age on screen until then.
    scope_.connect(signal_map(), [this] {
      tick_ = scheduler_.every(kTick, [this] { refresh(); });
      refresh();
    });
    scope_.connect(signal_unmap(), [this] {
      tick_.cancel();
      stopTurn();
    });
  }
  // Stops both timers before any member is destroyed, whether or not an unmap came first.
  ~BtDiscoveryStatusChip() override {
    tick_.cancel();
    turn_.cancel();
  }

 private:
  void refresh() {
    const auto& s = *service_;
    // The count is read untracked because the reaction set up in the constructor already follows
    // it.
    const auto look =
        delivery::btChipLook(s.btCycleInFlight(), base::rx::untracked([&] { return s.bluetoothSensors().size(); }),
                             s.btLastCycleStartedAt(), s.btLastCycleFinishedAt(), base::sys::Clock::current().now());
    setOneClass(*this, tone_,
                look.tone == BtChipTone::stale      ? "chip-orange"
                : look.tone == BtChipTone::scanning ? "chip-blue"
                                                    : "chip-grey");
    set_tooltip_text(look.tooltip);
    get_accessible()->set_description(look.tooltip);
    // refresh() comes every second, so a turn under way is left alone; starting it anew would
    // replace its timer each time. The mapped test matters because a sensor count change or a
    // finished scan can also call this while the chip is hidden.
    if (look.spinning && !turn_.active() && get_mapped()) {
      turn_ = scheduler_.every(kTurn / kTurnSteps, [this] {
        // Steps run 1, 2 … 7, 0 and round again. The first class appears one step after the start,
        // as step_ begins at 0.
        step_ = (step_ + 1) % kTurnSteps;
        setOneClass(icon_, stepClass_, "bt-turn-" + std::to_string(step_));
      });
    } else if (!look.spinning) {
      stopTurn();
    }
  }

  void stopTurn() {
    turn_.cancel();
    step_ = 0;
    setOneClass(icon_, stepClass_, "");
  }

  // The lambda captures nothing and takes all it needs as parameters, which are copied into the
  // coroutine's frame; captures would die with the temporary lambda at the first suspension. The
  // service is kept alive by its pointer, while `self` may be gone after the wait and is used only
  // if the token still holds.
  void onTap() {
    auto alive = scope_.token();
    [](std::shared_ptr<services::discovery::SensorDiscoveryService> service, ui::AliveToken alive,
       BtDiscoveryStatusChip* self) -> base::async::Task<void> {
      auto forcing = service->forceBluetoothScan();
      co_await forcing;
      if (alive) self->refresh();
    }(service_, alive, this)
                                           .detach();
    // Redraws without waiting for the scan to end; the coroutine redraws once more afterwards.
    refresh();
  }

  std::shared_ptr<services::discovery::SensorDiscoveryService> service_;
  base::async::Scheduler& scheduler_;
  Gtk::Image icon_;
  base::async::TimerHandle tick_;
  base::async::TimerHandle turn_;
  int step_ = 0;
  std::string tone_;
  std::string stepClass_;
  // Members are destroyed in reverse order, so the scope goes before the timers and strings its
  // handlers use, and before the button base.
  ui::Scope scope_;  // last
};

class WakeHotspotChip final : public Gtk::Button {
 public:
  explicit WakeHotspotChip(std::shared_ptr<services::bluetooth::WakeHotspotService> service)
      : service_(std::move(service)) {
    set_name("wakeHotspotChip");
    get_accessible()->set_name(ui::tr("sotra.chips.wake_hotspot"));
    set_relief(Gtk::RELIEF_NONE);
    set_size_request(28, 28);
    set_valign(Gtk::ALIGN_CENTER);
    get_style_context()->add_class("status-chip");
    auto* box = Gtk::make_managed<Gtk::Box>();
    icon_ = ui::named<Gtk::Image>("wakeHotspotIcon");
    spinner_ = ui::named<Gtk::Spinner>("wakeHotspotBusy");
    // Keeps a show_all() on a parent from revealing spinner and icon together; refresh() alone
    // picks which one is visible.
    spinner_->set_no_show_all(true);
    icon_->set_no_show_all(true);
    box->pack_start(*icon_, Gtk::PACK_SHRINK);
    box->pack_start(*spinner_, Gtk::PACK_SHRINK);
    add(*box);
    box->show();
    scope_.connect(signal_clicked(), [this] { onTap(); });
    // The listener covers later changes, and the direct refresh() gives the first look, including
    // the icon, which has no image until then.
    changes_ = service_->changes().listen([this](const bool&) { refresh(); });
    refresh();
  }

 private:
  void refresh() {
    const auto look = delivery::hotspotChipLook(service_->isActive(), service_->isBusy(), service_->lastError());
    setOneClass(*this, tone_,
                look.tone == HotspotChipTone::busy   ? "chip-primary"
                : look.tone == HotspotChipTone::live ? "chip-warm"
                                                     : "chip-grey");
    const bool busy = look.tone == HotspotChipTone::busy;
    spinner_->set_visible(busy);
    icon_->set_visible(!busy);
    if (busy) {
      spinner_->start();
    } else {
      spinner_->stop();
      icon_->set_from_icon_name(look.tone == HotspotChipTone::live ? "network-wireless-hotspot-symbolic"
                                                                   : "network-wireless-disabled-symbolic",
                                Gtk::ICON_SIZE_BUTTON);
    }
    set_tooltip_text(look.tooltip);
    get_accessible()->set_description(look.tooltip);
    set_sensitive(look.tappable);
  }

  void onTap() {
    // Checked here as well as through the button's sensitivity, so no start or stop is requested
    // while the service is busy.
    if (service_->isBusy()) return;
    // The service's change events redraw the chip; nothing waits here.
    if (service_->isActive()) {
      service_->stop().detach();
    } else {
      service_->start().detach();
    }
  }

  std::shared_ptr<services::bluetooth::WakeHotspotService> service_;
  Gtk::Image* icon_ = nullptr;
  Gtk::Spinner* spinner_ = nullptr;
  std::string tone_;
  // Declared after the widgets and tone_ that its callback uses, so the subscription is destroyed
  // before them.
  base::async::Subscription changes_;
  ui::Scope scope_;  // last
};

}  // namespace

// The caller owns the chip. The chip keeps only a reference to the scheduler, which must therefore
// outlive it.
std::unique_ptr<Gtk::Widget> makeBtDiscoveryStatusChip(ulvi::di::ServiceLocator& locator,
                                                       base::async::Scheduler* scheduler) {
  if (!locator.isRegistered<services::discovery::SensorDiscoveryService>()) return nullptr;
  auto chip = std::make_unique<BtDiscoveryStatusChip>(locator.get<services::discovery::SensorDiscoveryService>(),
                                                      scheduler ? *scheduler : base::async::Scheduler::current());
  chip->show();
  return chip;
}

std::unique_ptr<Gtk::Widget> makeWakeHotspotChip(ulvi::di::ServiceLocator& locator) {
  if (!locator.isRegistered<services::bluetooth::WakeHotspotService>()) return nullptr;
  auto chip = std::make_unique<WakeHotspotChip>(locator.get<services::bluetooth::WakeHotspotService>());
  chip->show();
  return chip;
}

}  // namespace tevra::admin::sotra
