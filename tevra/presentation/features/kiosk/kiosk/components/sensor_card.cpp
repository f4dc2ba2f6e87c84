#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card.h"

#include <atk/atk.h>
#include <atkmm/object.h>
#include <gtkmm/bin.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/kiosk/kiosk/components/event_chips.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card_sections.h"
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_tooltip_service.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/alert/snooze_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/take_in_charge_alert_use_case.h"
#include "ulvi_common/domain/usecase/alert/unsnooze_alert_use_case.h"
#include "ulvi_common/presentation/ui/named.h"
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
    return ulvi::di::ServiceLocator::current().get<ulvi::usecase::TakeInChargeAlertUseCase>()->attempt(std::move(p));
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

// A card is a plain windowless bin named after its room; its accessible object (a button named after the
// room) is made only when a screen reader asks for it, and in the kiosk grid the grid's object for the room
// speaks for it (setSensorCardSpeaker). The look (the card's CSS classes), the input window that takes taps
// and the content come with the content (live): a card's content can be let go and built again.
// The options are shared by the grid's cards. The content is as few widgets as show it: one window (the
// surface) unless a control needs its own, no overlay without a counter, no row without the help mark.
class SensorCard final : public Gtk::Bin {
 public:
  SensorCard(RoomPtr room, std::shared_ptr<const SensorCardOptions> options, bool live, bool followLabel)
      : room_(std::move(room)), options_(std::move(options)) {
    // Until its content is built the card is still named after its room. Its key is kept beside its name,
    // which the content sets. The grid follows the labels of all its rooms at once (a reaction a card took
    // 0.4 KB each).
    if (followLabel) {
      scope_.react([this] { return room_->label(); }, [this](const std::optional<std::string>& l) { setLabel(l); });
    } else {
      setLabel(base::rx::untracked([this] { return room_->label(); }));
    }
    if (live) setLive(true);
    show();
  }
  ~SensorCard() override {
    stop();
    if (live_) live_->content_.reset();
    if (speaker_) g_object_unref(speaker_);
  }

  void stop() {
    if (live_) {
      for (auto& c : live_->taps_) c.disconnect();
      live_->drawing_ = {};
    }
    scope_.release();
    SensorTooltipService::instance().dispose(*this);
  }

  int builds() const { return builds_; }
  bool live() const { return live_ != nullptr; }

  void setLabel(const std::optional<std::string>& label) {
    if (label.value_or("") == label_) return;
    label_ = label.value_or("");
    ui::setKey(*this, !label_.empty() ? "sensor_card_" + label_ : "");
    if (live_) return;  // the content names the card itself
    speak(label_, "");
  }

  void setSpeaker(AtkObject* speaker) {
    if (speaker == speaker_) return;
    if (speaker_) g_object_unref(speaker_);
    speaker_ = speaker ? ATK_OBJECT(g_object_ref(speaker)) : nullptr;
    if (live_) {
      speak(live_->name_, live_->description_);
    } else {
      speak(label_, "");
    }
  }

  void setLive(bool live) {
    if (live == this->live()) return;
    if (!live) {
      for (auto& c : live_->taps_) c.disconnect();
      live_->drawing_ = {};  // first: nothing redraws what goes
      live_->content_.reset();
      remove();
      live_.reset();
      speak(label_, "");
      return;
    }
    live_ = std::make_unique<Live>();
    live_->surface_ = std::make_unique<Gtk::EventBox>();
    live_->surface_->get_style_context()->add_class("sensor-card");
    live_->surface_->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    // A tap is a press and a release on the card itself: the buttons inside let their release through, so a
    // press that began on one of them (or on the help mark) is theirs alone.
    live_->taps_.push_back(live_->surface_->signal_button_press_event().connect([this](GdkEventButton* e) {
      live_->pressed_ =
          e->type == GDK_BUTTON_PRESS && e->button == 1 && !startsOnControl(reinterpret_cast<GdkEvent*>(e));
      return false;
    }));
    live_->taps_.push_back(live_->surface_->signal_button_release_event().connect([this](GdkEventButton* e) {
      if (e->button != 1) return false;
      const bool tap = std::exchange(live_->pressed_, false);
      if (!tap || !options_->onTap) return false;
      options_->onTap(room_);
      return true;
    }));
    add(*live_->surface_);
    live_->surface_->show();
    // Runs tracked: the card follows what its build read. A build either redraws in place or gives the
    // content that replaces the one shown.
    live_->drawing_ = base::rx::autorun(
        [this] {
          ++builds_;
          if (auto next = build(live_->content_.get())) {
            live_->content_ = std::move(next);  // the content before leaves the surface as it goes
            live_->surface_->add(*live_->content_);
            live_->content_->show_all();
          }
        },
        {.name = "SensorCard"});
  }

  Gtk::Widget* surface() { return live_ ? live_->surface_.get() : nullptr; }

 protected:
  // For a screen reader the card is a button named after its room; its state is the description.
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override {
    auto accessible = Gtk::Bin::get_accessible_vfunc();
    if (accessible && !accessibleMade_) {
      accessibleMade_ = true;
      accessible->set_role(Atk::ROLE_PUSH_BUTTON);
      accessible->set_name(live_ ? live_->name_ : Glib::ustring(label_));
      if (live_) accessible->set_description(live_->description_);
    }
    return accessible;
  }

 private:
  // A change of the room's state alone (a posture, its age) redraws the status area in place: the stream
  // brings many of them, and the rest of the card (its buttons and icons) costs twice as much to make again.
  static bool onlyStatusDiffers(SensorCardModel before, const SensorCardModel& after) {
    // The take-in-charge button is named after the alert: another alert names it anew.
    if (after.hasActiveAlert && before.status != after.status) return false;
    before.status = after.status;
    before.iconAsset = after.iconAsset;
    before.tintClass = after.tintClass;
    before.statusTextKey = after.statusTextKey;
    before.durationMinutes = after.durationMinutes;
    before.showHelp = after.showHelp;
    return before == after;
  }

  // The section takes the whole status area (it centres itself), as an event box gives its child.
  static void fill(Gtk::Container& status, Gtk::Widget& section) {
    if (auto* box = dynamic_cast<Gtk::Box*>(&status)) {
      box->pack_start(section, Gtk::PACK_EXPAND_WIDGET);
    } else {
      status.add(section);
    }
  }

  // The status area paints its tint itself; only on a small tile with an open alert, where it takes the alert
  // in charge, is it an event box, with a window of its own for its presses.
  Gtk::Container* makeStatusArea(const SensorCardModel& m, bool takesPresses) {
    Gtk::Container* status = nullptr;
    if (takesPresses) {
      status = ui::named<Gtk::EventBox>("sensorStatusArea");
    } else {
      status = ui::named<Gtk::Box>("sensorStatusArea");
    }
    status->get_style_context()->add_class("sensor-status-area");
    status->get_style_context()->add_class(m.tintClass);
    live_->section_ = makeSensorStatusSection(m, options_->small, [this](double x, double y) { showTooltip(x, y); });
    fill(*status, *live_->section_);
    return status;
  }

  // Runs tracked (the card follows what it reads); `current` is the content made before, if any.
  std::unique_ptr<Gtk::Widget> build(Gtk::Widget* current) {
    const auto ctx = options_->context ? options_->context(*room_) : SensorCardContext{};
    const auto m = sensorCardModel(*room_, ctx);
    // Its key, not its name: a name is the card's CSS id, and GTK shares computed styles only between cards of one
    // id (each card, and every widget in it, was styled on its own).
    if (ui::keyOf(*this) != m.widgetKey.value_or("")) ui::setKey(*this, m.widgetKey.value_or(""));
    // A class taken off and put back restyles the whole card: only a change touches them.
    auto look = live_->surface_->get_style_context();
    const char* outline = m.burstOngoing ? outlineClass(m.burstOutline) : nullptr;
    for (const char* cls : {"burst-outline-amber", "burst-outline-rose", "burst-outline-calm"})
      if (cls != std::string_view(outline ? outline : "")) look->remove_class(cls);
    if (outline && !look->has_class(outline)) look->add_class(outline);
    live_->name_ = m.roomName;
    live_->description_ = ui::tr(m.statusTextKey);
    if (m.durationMinutes) {
      live_->description_ +=
          ", " + humanizeDuration(*m.durationMinutes, [](const std::string& k) { return ui::tr(k); });
    }
    speak(live_->name_, live_->description_);
    // The texts the content was built with: after a switch of language the whole content is built again.
    const std::string texts = ui::tr("kiosk.alert.acknowledge.button") + "\n" + ui::tr("common.dialog.follow_up") +
                              "\n" + acknowledgeActionName(m, [](const std::string& k) { return ui::tr(k); });
    const bool sameTexts = std::exchange(live_->texts_, texts) == texts;

    if (current && sameTexts && live_->status_ && live_->shown_ && onlyStatusDiffers(*live_->shown_, m)) {
      if (m.tintClass != live_->shown_->tintClass) {
        auto look = live_->status_->get_style_context();
        look->remove_class(live_->shown_->tintClass);
        look->add_class(m.tintClass);
      }
      if (!live_->section_ || !updateSensorStatusSection(*live_->section_, m, options_->small)) {
        if (live_->section_) {
          live_->status_->remove(*live_->section_);
          delete live_->section_;  // managed, and no longer held by its parent
        }
        live_->section_ =
            makeSensorStatusSection(m, options_->small, [this](double x, double y) { showTooltip(x, y); });
        fill(*live_->status_, *live_->section_);
        live_->status_->show_all();
      }
      *live_->shown_ = m;
      return nullptr;
    }

    const bool small = options_->small;
    auto* status = makeStatusArea(m, small && m.hasActiveAlert);
    live_->status_ = status;
    live_->shown_ = std::make_unique<SensorCardModel>(m);
    if (small && m.hasActiveAlert) {
      // On small tiles the whole status area takes the alert in charge.
      status->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
      markCardControl(*status);
      status->get_accessible()->set_role(Atk::ROLE_PUSH_BUTTON);
      status->get_accessible()->set_name(acknowledgeActionName(m, [](const std::string& k) { return ui::tr(k); }));
      status->signal_button_release_event().connect([this](GdkEventButton*) {
        handleAlertAcknowledge().detach();
        return true;
      });
    }
    RoomInfoActions actions;
    if (options_->onFollowUp && m.followUpOffered) actions.onFollowUp = [this] { options_->onFollowUp(room_); };
    if (m.hasActiveAlert) actions.onAcknowledge = [this] { handleAlertAcknowledge().detach(); };
    if (m.burstAffordance) actions.onToggleSnooze = [this] { toggleSnooze().detach(); };
    actions.nowMicros = options_->nowMicros;
    std::unique_ptr<Gtk::Container> layout;
    if (small) {
      auto* info = makeRoomInfoSection(m, small, std::move(actions));
      // Status and information share the width 4 to 5, whatever their texts ask for.
      auto shares = std::make_unique<Gtk::Grid>();
      shares->set_column_homogeneous(true);
      shares->set_column_spacing(6);
      status->set_hexpand(true);
      status->set_vexpand(true);
      info->set_hexpand(true);
      shares->attach(*status, 0, 0, 4, 1);
      shares->attach(*info, 4, 0, 5, 1);
      layout = std::move(shares);
    } else {
      auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      column->pack_start(*status, Gtk::PACK_EXPAND_WIDGET);
      packRoomInfo(*column, m, small, std::move(actions));
      layout = std::move(column);
    }
    // An event box gives its child no room for the card's padding: the content keeps its own.
    layout->property_margin() = 6;
    if (m.messageCount <= 0) return layout;
    // The counter sits over the card's top right corner.
    auto overlay = std::make_unique<Gtk::Overlay>();
    overlay->add(*Gtk::manage(layout.release()));
    auto* chip = makeNotificationChip(m.messageCount);
    chip->set_halign(Gtk::ALIGN_END);
    chip->set_valign(Gtk::ALIGN_START);
    overlay->add_overlay(*chip);
    return overlay;
  }

  // What a screen reader reads of the card, on the objects it may have: the card's own and the speaker.
  void speak(const Glib::ustring& name, const Glib::ustring& description) {
    if (accessibleMade_) {
      get_accessible()->set_name(name);
      get_accessible()->set_description(description);
    }
    if (!speaker_) return;
    // Only a change: each one is an event to every screen reader.
    if (name != Glib::ustring(atk_object_get_name(speaker_) ? atk_object_get_name(speaker_) : ""))
      atk_object_set_name(speaker_, name.c_str());
    if (description != Glib::ustring(atk_object_get_description(speaker_) ? atk_object_get_description(speaker_) : ""))
      atk_object_set_description(speaker_, description.c_str());
  }

  // Whether the press went first to a control inside the card.
  bool startsOnControl(GdkEvent* event) {
    GtkWidget* card = GTK_WIDGET(live_->surface_->gobj());
    for (GtkWidget* w = gtk_get_event_widget(event); w && w != card; w = gtk_widget_get_parent(w)) {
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
    if (!host || !options_->actions.takeInCharge) co_return;
    // A confirmed answer is sent even when the card went meanwhile: only what the task holds is used.
    auto room = room_;
    auto call = options_->actions.takeInCharge;
    auto asking = confirmTakeInCharge(*host);
    const bool confirmed = co_await asking;
    if (!confirmed) co_return;
    room->markAlertHandledOptimistically();
    ulvi::ChangeOutcome outcome = false;
    try {
      outcome = co_await call(TakeInChargeAlertUseCaseParams::fromRoom(*room));
    } catch (const std::exception&) {
      outcome = false;
    }
    if (!outcome.done()) room->clearAlertHandledOptimistically();
    if (!alive) co_return;  // the card went while the server answered: the mark is settled, no snack bar
    if (outcome.done()) {
      if (options_->actions.sayFailure) options_->actions.sayFailure("");
      snack("kiosk.alert.acknowledge.success", true);
      co_return;
    }
    // The one message of the failure, with its cause; the card's action stays for another try.
    const std::string text = outcome.failure->message("kiosk.alert.acknowledge.not_done");
    if (options_->actions.sayFailure) {
      options_->actions.sayFailure(text);
    } else if (auto* host = ui::OverlayHost::of(*this)) {
      host->showSnackBarText(text, ui::SnackBarKind::error);
    }
  }

  Task<void> toggleSnooze() {
    auto alive = scope_.token();
    auto room = room_;
    const bool snoozed = room->burstSnoozed();
    auto call = snoozed ? options_->actions.unsnooze : options_->actions.snooze;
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

  // What a live card holds; none while its content is let go.
  struct Live {
    std::unique_ptr<Gtk::EventBox> surface_;  // the card's look and taps, holding the content
    std::unique_ptr<Gtk::Widget> content_;    // in the surface
    Gtk::Container* status_ = nullptr;        // the content's status area
    Gtk::Widget* section_ = nullptr;          // what the status area shows
    std::unique_ptr<SensorCardModel> shown_;  // what the content shows
    std::vector<sigc::connection> taps_;      // the surface's press and release
    Glib::ustring name_, description_;        // what the content says of the room, for a screen reader
    std::string texts_;                       // the translated texts the content was built with
    bool pressed_ = false;                    // a press on the card itself, waiting for its release
    base::rx::Disposer drawing_;              // redraws the content when what it read changes
  };

  RoomPtr room_;
  std::shared_ptr<const SensorCardOptions> options_;
  std::string label_;             // the room's label: the tile's name until the content names it
  bool accessibleMade_ = false;   // a screen reader asked for the tile: keep its object current
  AtkObject* speaker_ = nullptr;  // what a screen reader reads for the card besides its own object (a reference)
  int builds_ = 0;                // of the content, in place or afresh
  std::unique_ptr<Live> live_;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeSensorCard(RoomPtr room, SensorCardOptions options) {
  const bool live = options.live;
  return std::make_unique<SensorCard>(std::move(room), std::make_shared<const SensorCardOptions>(std::move(options)),
                                      live, true);
}

std::unique_ptr<Gtk::Widget> makeSensorCard(RoomPtr room, std::shared_ptr<const SensorCardOptions> options, bool live) {
  return std::make_unique<SensorCard>(std::move(room), std::move(options), live, false);
}

void setSensorCardLabel(Gtk::Widget& card, const std::optional<std::string>& label) {
  if (auto* c = dynamic_cast<SensorCard*>(&card)) c->setLabel(label);
}

void setSensorCardSpeaker(Gtk::Widget& card, AtkObject* speaker) {
  if (auto* c = dynamic_cast<SensorCard*>(&card)) c->setSpeaker(speaker);
}

int sensorCardBuilds(Gtk::Widget& card) {
  auto* c = dynamic_cast<SensorCard*>(&card);
  return c ? c->builds() : 0;
}

void setSensorCardLive(Gtk::Widget& card, bool live) {
  if (auto* c = dynamic_cast<SensorCard*>(&card)) c->setLive(live);
}

Gtk::Widget* sensorCardSurface(Gtk::Widget& card) {
  auto* c = dynamic_cast<SensorCard*>(&card);
  return c ? c->surface() : nullptr;
}

void stopSensorCard(Gtk::Widget& card) {
  if (auto* c = dynamic_cast<SensorCard*>(&card)) c->stop();
}

bool sensorCardLive(Gtk::Widget& card) {
  auto* c = dynamic_cast<SensorCard*>(&card);
  return c && c->live();
}

}  // namespace tevra::kiosk
