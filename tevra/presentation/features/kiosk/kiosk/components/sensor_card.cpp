#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "tevra/presentation/features/kiosk/kiosk/components/event_chips.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card_sections.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_tooltip_service.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk {

using base::async::Task;
using ulvi::usecase::TakeInChargeAlertUseCaseParams;

SensorCardActions SensorCardActions::fromLocator() {
  SensorCardActions a;
  a.takeInCharge = [](TakeInChargeAlertUseCaseParams p) {
    return ulvi::di::ServiceLocator::current().get<ulvi::usecase::TakeInChargeAlertUseCase>()->execute(std::move(p));
  };
  a.snooze = [](TakeInChargeAlertUseCaseParams p) {
    return ulvi::di::ServiceLocator::current().get<ulvi::usecase::SnoozeAlertUseCase>()->execute(std::move(p));
  };
  a.unsnooze = [](TakeInChargeAlertUseCaseParams p) {
    return ulvi::di::ServiceLocator::current().get<ulvi::usecase::UnsnoozeAlertUseCase>()->execute(std::move(p));
  };
  return a;
}

namespace {

// Cancel and the confirm of taking in charge; true only on the confirm.
Task<bool> confirmTakeInCharge(ui::OverlayHost& host) {
  return ui::showConfirm(host, "kiosk.alert.acknowledge.title", "kiosk.alert.acknowledge.message",
                         {.cancelKey = "common.cancel", .confirmKey = "kiosk.alert.acknowledge.confirm"});
}

const char* outlineClass(BurstOutline o) {
  switch (o) {
    case BurstOutline::amber:
      return "burst-outline-amber";
    case BurstOutline::rose:
      return "burst-outline-rose";
    case BurstOutline::none:
      break;
  }
  return "burst-outline-calm";
}

class SensorCard final : public Gtk::EventBox {
 public:
  SensorCard(RoomPtr room, SensorCardOptions options) : room_(std::move(room)), options_(std::move(options)) {
    get_style_context()->add_class("sensor-card");
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    // For a screen reader the card is a button named after its room; its state is the description.
    get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
    // Until its content is built (the grid builds only what is on screen or near it), the card is still
    // named after its room, so a screen reader finds every room and can scroll to it.
    scope_.react([this] { return room_->label(); },
                 [this](const std::optional<std::string>& label) {
                   if (observer_) return;  // the content names the card itself
                   set_name(label && !label->empty() ? "sensor_card_" + *label : "");
                   get_accessible()->set_name(label.value_or(""));
                 });
    if (options_.live) setLive(true);
    // A tap is a press and a release on the card itself: the buttons inside let their release through, so a
    // press that began on one of them (or on the help mark) is theirs alone.
    scope_.connect(signal_button_press_event(), [this](GdkEventButton* e) {
      pressed_ = e->type == GDK_BUTTON_PRESS && e->button == 1 && !startsOnControl(reinterpret_cast<GdkEvent*>(e));
      return false;
    });
    scope_.connect(signal_button_release_event(), [this](GdkEventButton* e) {
      if (e->button != 1) return false;
      const bool tap = std::exchange(pressed_, false);
      if (!tap || !options_.onTap) return false;
      options_.onTap(room_);
      return true;
    });
    show_all();
  }
  ~SensorCard() override {
    scope_.release();
    SensorTooltipService::instance().dispose(*this);
  }

  int builds() const { return builds_ + (observer_ ? observer_->builds() : 0); }
  bool live() const { return observer_ != nullptr; }

  void setLive(bool live) {
    if (live == this->live()) return;
    if (!live) {
      builds_ += observer_->builds();
      remove();
      observer_.reset();
      return;
    }
    observer_ = std::make_unique<ui::Observer>([this] { return build(); });
    add(*observer_);
    observer_->show_all();
  }

 private:
  std::unique_ptr<Gtk::Widget> build() {
    const auto ctx = options_.context ? options_.context(*room_) : SensorCardContext{};
    const auto m = sensorCardModel(*room_, ctx);
    set_name(m.widgetKey.value_or(""));
    for (const char* cls : {"burst-outline-amber", "burst-outline-rose", "burst-outline-calm"}) {
      get_style_context()->remove_class(cls);
    }
    if (m.burstOngoing) get_style_context()->add_class(outlineClass(m.burstOutline));
    auto accessible = get_accessible();
    accessible->set_name(m.roomName);
    Glib::ustring state = ui::tr(m.statusTextKey);
    if (m.durationMinutes) {
      state += ", " + humanizeDuration(*m.durationMinutes, [](const std::string& k) { return ui::tr(k); });
    }
    accessible->set_description(state);

    auto overlay = std::make_unique<Gtk::Overlay>();
    auto* layout = Gtk::make_managed<Gtk::Box>(options_.small ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL,
                                               options_.small ? 6 : 4);
    // An event box gives its child no room for the card's padding: the content keeps its own.
    layout->property_margin() = 6;
    auto* status = ui::named<Gtk::EventBox>("sensorStatusArea");
    status->get_style_context()->add_class("sensor-status-area");
    status->get_style_context()->add_class(m.tintClass);
    status->add(*makeSensorStatusSection(m, options_.small, [this](double x, double y) { showTooltip(x, y); }));
    if (options_.small && m.hasActiveAlert) {
      // On small tiles the whole status area takes the alert in charge.
      status->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
      markCardControl(*status);
      status->get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
      status->get_accessible()->set_name(ui::tr("kiosk.alert.acknowledge.button"));
      status->signal_button_release_event().connect([this](GdkEventButton*) {
        handleAlertAcknowledge().detach();
        return true;
      });
    }
    RoomInfoActions actions;
    if (options_.onFollowUp && m.followUpOffered) actions.onFollowUp = [this] { options_.onFollowUp(room_); };
    if (m.hasActiveAlert) actions.onAcknowledge = [this] { handleAlertAcknowledge().detach(); };
    if (m.burstAffordance) actions.onToggleSnooze = [this] { toggleSnooze().detach(); };
    actions.nowMicros = options_.nowMicros;
    auto* info = makeRoomInfoSection(m, options_.small, std::move(actions));
    if (options_.small) {
      // Status and information share the width 4 to 5, whatever their texts ask for.
      auto* shares = Gtk::make_managed<Gtk::Grid>();
      shares->set_column_homogeneous(true);
      shares->set_column_spacing(6);
      status->set_hexpand(true);
      status->set_vexpand(true);
      info->set_hexpand(true);
      shares->attach(*status, 0, 0, 4, 1);
      shares->attach(*info, 4, 0, 5, 1);
      layout->pack_start(*shares, Gtk::PACK_EXPAND_WIDGET);
    } else {
      layout->pack_start(*status, Gtk::PACK_EXPAND_WIDGET);
      layout->pack_start(*info, Gtk::PACK_SHRINK);
    }
    overlay->add(*layout);
    if (m.messageCount > 0) {
      auto* chip = makeNotificationChip(m.messageCount);
      chip->set_halign(Gtk::ALIGN_END);
      chip->set_valign(Gtk::ALIGN_START);
      overlay->add_overlay(*chip);
    }
    overlay->show_all();
    return overlay;
  }

  // Whether the press went first to a control inside the card.
  bool startsOnControl(GdkEvent* event) {
    for (GtkWidget* w = gtk_get_event_widget(event); w && w != GTK_WIDGET(gobj()); w = gtk_widget_get_parent(w)) {
      if (isCardControl(*Glib::wrap(w))) return true;
    }
    return false;
  }

  void showTooltip(double x, double y) {
    SensorTooltipService::instance().showTooltip(room_->getAlertStatus(), x, y, room_, *this);
  }

  // Only on a live card: callers check their token first, since a call on a card that went is itself invalid.
  void snack(const char* key, bool ok) {
    if (auto* host = ui::OverlayHost::of(*this)) {
      host->showSnackBar(key, ok ? ui::SnackBarKind::success : ui::SnackBarKind::error);
    }
  }

  Task<void> handleAlertAcknowledge() {
    auto alive = scope_.token();
    auto* host = ui::OverlayHost::of(*this);
    if (!host || !options_.actions.takeInCharge) co_return;
    // A confirmed answer is sent even when the card went meanwhile: only what the task holds is used.
    auto room = room_;
    auto call = options_.actions.takeInCharge;
    auto asking = confirmTakeInCharge(*host);
    const bool confirmed = co_await asking;
    if (!confirmed) co_return;
    room->markAlertHandledOptimistically();
    bool ok = false;
    try {
      ok = co_await call(TakeInChargeAlertUseCaseParams::fromRoom(*room));
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) room->clearAlertHandledOptimistically();
    if (!alive) co_return;  // the card went while the server answered: the mark is settled, no snack bar
    snack(ok ? "kiosk.alert.acknowledge.success" : "kiosk.alert.acknowledge.error", ok);
  }

  Task<void> toggleSnooze() {
    auto alive = scope_.token();
    auto room = room_;
    const bool snoozed = room->burstSnoozed();
    auto call = snoozed ? options_.actions.unsnooze : options_.actions.snooze;
    if (!call) co_return;
    bool ok = false;
    try {
      ok = co_await call(TakeInChargeAlertUseCaseParams::fromRoom(*room));
    } catch (const std::exception&) {
      ok = false;
    }
    if (ok) room->markSnoozedOptimistically(!snoozed);
    if (!alive) co_return;  // the card went while the server answered
    if (snoozed) {
      snack(ok ? "kiosk.alert.unsnooze.success" : "kiosk.alert.unsnooze.error", ok);
    } else {
      snack(ok ? "kiosk.alert.snooze.success" : "kiosk.alert.snooze.error", ok);
    }
  }

  RoomPtr room_;
  SensorCardOptions options_;
  std::unique_ptr<ui::Observer> observer_;  // the content, while the card is live
  int builds_ = 0;                          // of the content released before
  bool pressed_ = false;                    // a press on the card itself, waiting for its release
  ui::Scope scope_;                         // last: reactions and connections go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeSensorCard(RoomPtr room, SensorCardOptions options) {
  return std::make_unique<SensorCard>(std::move(room), std::move(options));
}

int sensorCardBuilds(Gtk::Widget& card) {
  auto* c = dynamic_cast<SensorCard*>(&card);
  return c ? c->builds() : 0;
}

void setSensorCardLive(Gtk::Widget& card, bool live) {
  if (auto* c = dynamic_cast<SensorCard*>(&card)) c->setLive(live);
}

bool sensorCardLive(Gtk::Widget& card) {
  auto* c = dynamic_cast<SensorCard*>(&card);
  return c && c->live();
}

}  // namespace tevra::kiosk
