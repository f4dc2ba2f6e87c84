#include "tevra/presentation/features/kiosk/kiosk/components/sensor_card_sections.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <chrono>
#include <cmath>
#include <string_view>

#include "base/async/scheduler.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::kiosk {

namespace {

constexpr std::uint32_t kInk = 0xFF102444;
constexpr int kRoomInfoSpacing = 4;

std::uint32_t withAlpha(std::uint32_t color, double opacity) {
  return (static_cast<std::uint32_t>(std::lround(opacity * 255)) << 24) | (color & 0xFFFFFF);
}

void addSectionClass(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

// A card's picture named by its key: drawn from the icon's shared surface (ui::showShared gives it its pixbuf).
Gtk::Image* namedPicture(const char* key) {
  auto* picture = ui::sharedPicture({});
  picture->set_name(key);
  return picture;
}

ui::SensorType iconType(ulvi::SensorType t) {
  switch (t) {
    case ulvi::SensorType::bedExit:
      return ui::SensorType::bedExit;
    case ulvi::SensorType::longTermMissing:
      return ui::SensorType::longTermMissing;
    case ulvi::SensorType::noBedReturn:
      break;
  }
  return ui::SensorType::noBedReturn;
}

std::int64_t systemMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The ring, the phone and the minutes to the next call; redrawn every second. Windowless, ring included: a
// child window (a drawing area's, an overlay's) would stand over the button's input window and take its presses.
class BurstIndicator final : public Gtk::Box {
 public:
  BurstIndicator(std::optional<std::int64_t> next, bool snoozed, bool compact, std::function<std::int64_t()> now)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), next_(next), snoozed_(snoozed), now_(now ? std::move(now) : systemMicros) {
    const int side = compact ? 34 : 46;
    set_size_request(side, side);
    set_halign(Gtk::ALIGN_END);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_valign(Gtk::ALIGN_CENTER);
    column->set_halign(Gtk::ALIGN_CENTER);
    column->set_vexpand(true);
    auto* phone = namedPicture(snoozed ? "burstPhoneOff" : "burstPhoneOn");
    ui::showShared(
        *phone, ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset(snoozed ? "phone_off" : "phone"), compact ? 13 : 16,
                                                      withAlpha(kInk, snoozed ? 0.4 : 0.8)));
    column->pack_start(*phone, Gtk::PACK_SHRINK);
    minutes_ = ui::named<Gtk::Label>("burstMinutes");
    addSectionClass(*minutes_, compact ? "burst-minutes-compact" : "burst-minutes");
    minutes_->set_no_show_all(true);
    column->pack_start(*minutes_, Gtk::PACK_SHRINK);
    pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
    tick();
    scope_.keep(base::async::Scheduler::current().every(base::async::Millis(1000), [this] { tick(); }));
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    drawRing(cr);
    return Gtk::Box::on_draw(cr);
  }

 private:
  void tick() {
    const auto left = burstMinutesLeft(next_, now_());
    minutes_->set_visible(!snoozed_ && left.has_value());
    if (left) minutes_->set_text(std::to_string(*left) + " min");
    queue_draw();
  }
  void drawRing(const Cairo::RefPtr<Cairo::Context>& cr) {
    const double w = get_allocated_width(), h = get_allocated_height();
    const double r = std::min(w, h) / 2 - 2;
    auto ink = [&](double a) { cr->set_source_rgba(0x10 / 255.0, 0x24 / 255.0, 0x44 / 255.0, a); };
    const auto fraction = burstMinuteFraction(next_, now_());
    cr->save();
    cr->set_line_width(snoozed_ || !fraction ? 1 : 2.5);
    ink(snoozed_ || !fraction ? 0.25 : 0.12);
    cr->arc(w / 2, h / 2, r, 0, 2 * M_PI);
    cr->stroke();
    if (!snoozed_ && fraction && *fraction > 0) {
      ink(0.75);
      cr->arc(w / 2, h / 2, r, -M_PI / 2, -M_PI / 2 + 2 * M_PI * *fraction);
      cr->stroke();
    }
    cr->restore();
  }

  std::optional<std::int64_t> next_;
  bool snoozed_;
  std::function<std::int64_t()> now_;
  Gtk::Label* minutes_ = nullptr;
  ui::Scope scope_;
};

Gtk::Label* textLabel(std::string_view key, const Glib::ustring& text, const char* cls, int lines) {
  // A room's label comes from the server: a very long one would take its card's row, state included.
  auto* l = ui::named<Gtk::Label>(key, ulvi::labelText(text.raw()));
  if (cls) addSectionClass(*l, cls);
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  if (lines > 1) {
    l->set_line_wrap(true);
    // Long words may break too, so a tile never asks for more width than the grid gives it.
    l->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    l->set_lines(lines);
  }
  return l;
}

constexpr const char* kCardControl = "tevra-card-control";

// What a screen reader says of a control that shows no text: a push button named by `key`.
void nameControl(Gtk::Widget& w, const std::string& key) {
  auto accessible = w.get_accessible();
  accessible->set_role(Atk::ROLE_PUSH_BUTTON);
  accessible->set_name(ui::tr(key));
}

// The card's way into its room's details.
Gtk::Image* makeChevron(bool small) {
  auto* chevron = namedPicture("cardChevron");
  ui::showShared(*chevron, ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset("chevron_right"), small ? 30 : 40,
                                                                 small ? 30 : 40, withAlpha(kInk, 0.8)));
  addSectionClass(*chevron, "chevron-circle");
  return chevron;
}

}  // namespace

void markCardControl(Gtk::Widget& widget) {
  g_object_set_data(G_OBJECT(widget.gobj()), kCardControl, GINT_TO_POINTER(1));
}

bool isCardControl(Gtk::Widget& widget) {
  return GTK_IS_BUTTON(widget.gobj()) || g_object_get_data(G_OBJECT(widget.gobj()), kCardControl) != nullptr;
}

namespace {

// The status area's content: the icon, the state's text with the help mark of a disabled or offline sensor,
// and the state's age. It shows a new model by changing only what differs, so a posture change re-measures
// one label: made afresh, its widgets took their styles, realized and were sized again, and under a stream of
// changes the frame after them outgrew 16 ms.
class SensorStatusSection final : public Gtk::Box {
 public:
  SensorStatusSection(const SensorCardModel& m, bool small, std::function<void(double, double)> onShowTooltip)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), onShowTooltip_(std::move(onShowTooltip)) {
    set_name("sensorStatusSection");
    set_valign(Gtk::ALIGN_CENTER);
    set_halign(Gtk::ALIGN_CENTER);
    icon_ = namedPicture("sensorStatusIcon");
    pack_start(*icon_, Gtk::PACK_SHRINK);
    text_ = textLabel("sensorStatusText", "", nullptr, 2);
    text_->set_justify(Gtk::JUSTIFY_CENTER);
    pack_start(*text_, Gtk::PACK_SHRINK);
    show(m, small);
  }

  void show(const SensorCardModel& m, bool small) {
    const bool alert = m.hasActiveAlert;
    const int height = small ? (alert ? 32 : 36) : (alert ? 40 : 46);
    if (m.iconAsset != iconAsset_ || height != iconHeight_) {
      ui::showShared(*icon_, ui::CachedSvgIcons::instance().pixbuf(m.iconAsset, height));
      iconAsset_ = m.iconAsset;
      iconHeight_ = height;
    }
    const Glib::ustring text = ui::tr(m.statusTextKey);
    if (text != text_->get_text()) text_->set_text(text);
    swapClass(*text_, textClass_, small ? (alert ? "status-text-small-alert" : "status-text-small") : "status-text");
    // The text shares a row with the help mark only while the mark is shown: most cards have none.
    if (m.showHelp && !help_) {
      row_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
      row_->set_halign(Gtk::ALIGN_CENTER);
      moveText(*row_);
      help_ = makeHelp();
      row_->pack_start(*help_, Gtk::PACK_SHRINK);
      pack_start(*row_, Gtk::PACK_SHRINK);
      reorder_child(*row_, 1);
      row_->show_all();
    } else if (!m.showHelp && help_) {
      moveText(*this);
      reorder_child(*text_, 1);
      remove(*row_);
      delete row_;  // managed, and no longer held by its parent; the help mark goes with it
      row_ = nullptr;
      help_ = nullptr;
    }
    if (m.durationMinutes) {
      const Glib::ustring age = humanizeDuration(*m.durationMinutes, [](const std::string& k) { return ui::tr(k); });
      if (!age_) {
        age_ = textLabel("sensorStateAge", age, nullptr, 1);
        pack_start(*age_, Gtk::PACK_SHRINK);
        age_->show();
      } else if (age != age_->get_text()) {
        age_->set_text(age);
      }
      swapClass(*age_, ageClass_, small ? "state-age-small" : "state-age");
    } else if (age_) {
      remove(*age_);
      delete age_;
      age_ = nullptr;
      ageClass_ = nullptr;
    }
  }

 private:
  static void swapClass(Gtk::Widget& w, const char*& shown, const char* cls) {
    if (shown && std::string_view(shown) == cls) return;
    auto look = w.get_style_context();
    if (shown) look->remove_class(shown);
    look->add_class(cls);
    shown = cls;
  }

  // The status text into `to`, kept alive while it has no parent.
  void moveText(Gtk::Box& to) {
    text_->reference();
    if (auto* from = text_->get_parent()) static_cast<Gtk::Container*>(from)->remove(*text_);
    to.pack_start(*text_, Gtk::PACK_SHRINK);
    text_->unreference();
  }

  Gtk::EventBox* makeHelp() {
    auto* help = ui::named<Gtk::EventBox>("sensorHelpButton");
    help->add(*ui::sharedPicture(ui::CachedSvgIcons::instance().pixbuf(ui::iconAsset("question_mark_icon"), 18, kInk)));
    help->add_events(Gdk::BUTTON_PRESS_MASK);
    markCardControl(*help);
    nameControl(*help, "kiosk.sensor.help");
    help->signal_button_press_event().connect([this](GdkEventButton* e) {
      if (onShowTooltip_) onShowTooltip_(e->x_root, e->y_root);
      return true;
    });
    return help;
  }

  std::function<void(double, double)> onShowTooltip_;
  Gtk::Image* icon_ = nullptr;
  Gtk::Box* row_ = nullptr;  // the text and the help mark, while the mark is shown
  Gtk::Label* text_ = nullptr;
  Gtk::EventBox* help_ = nullptr;
  Gtk::Label* age_ = nullptr;
  std::string iconAsset_;
  int iconHeight_ = 0;
  const char* textClass_ = nullptr;
  const char* ageClass_ = nullptr;
};

}  // namespace

Gtk::Widget* makeSensorStatusSection(const SensorCardModel& m, bool small,
                                     std::function<void(double, double)> onShowTooltip) {
  return Gtk::make_managed<SensorStatusSection>(m, small, std::move(onShowTooltip));
}

bool updateSensorStatusSection(Gtk::Widget& section, const SensorCardModel& m, bool small) {
  auto* s = dynamic_cast<SensorStatusSection*>(&section);
  if (!s) return false;
  s->show(m, small);
  return true;
}

namespace {

// On a large tile with neither the eye nor another control the buttons' row is the chevron alone.
bool chevronAlone(const SensorCardModel& m, bool small, const RoomInfoActions& actions) {
  return !small && !actions.onFollowUp && !(m.hasActiveAlert && actions.onAcknowledge) && !m.burstOngoing;
}

// The section's rows into `column`: the name with the detections at its start, the buttons' row at its end.
void packRoomInfoRows(Gtk::Box& column, const SensorCardModel& m, bool small, RoomInfoActions actions) {
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  const bool kiosk = ulvi::KarvoApp::isLinuxKiosk();
  auto* name = textLabel("roomName", m.roomName, small ? "title-small" : "title-large", 2);
  name->set_xalign(0);
  top->pack_start(*name, Gtk::PACK_SHRINK);
  for (auto type : m.enabledSensors) {
    const bool active = m.activeSensors.count(type) && m.activeSensors.at(type);
    // The picture carries its tooltip and name itself: an event box around it would give every card a window
    // per detection.
    auto* icon = ui::sharedPicture(ui::CachedSvgIcons::instance().pixbuf(ui::CachedSvgIcons::assetOf(iconType(type)),
                                                                         20, active ? kInk : withAlpha(kInk, 0.35)));
    icon->set_name(std::string("detectionIcon_") + std::string(toString(type)).substr(11));
    Glib::ustring tip = ui::tr("common.sensor.enabled_on_room");
    const std::string token = "{sensorType}";
    const Glib::ustring typeName = ui::tr(sensorTypeNameKey(type));
    for (auto pos = tip.find(token); pos != Glib::ustring::npos; pos = tip.find(token, pos + typeName.size())) {
      tip.replace(pos, token.size(), typeName);
    }
    // A touch screen has no hover: a tooltip shown where a finger last rested stays over the card. There the
    // help comes from a tap on the status area.
    if (!kiosk) icon->set_tooltip_text(tip);
    icon->get_accessible()->set_name(tip);
    top->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  column.pack_start(*top, small ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);

  // The chevron alone is the row: it stands in the column with the row's margin, at its end (the row's box
  // drew nothing and was one widget more in most cards; the chevron, 42 px with its ring, is taller than the
  // row's 40).
  if (chevronAlone(m, small, actions)) {
    auto* chevron = makeChevron(false);
    chevron->set_margin_start(90 + kRoomInfoSpacing);
    chevron->set_halign(Gtk::ALIGN_END);
    chevron->set_valign(Gtk::ALIGN_END);
    column.pack_end(*chevron, Gtk::PACK_SHRINK);
    return;
  }
  auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  if (actions.onFollowUp) {
    auto* eye = ui::named<Gtk::Button>("followUpButton");
    addSectionClass(*eye, "eye-pill");
    if (m.followUpEnabled) addSectionClass(*eye, "on");
    eye->set_size_request(small ? 50 : 90, small ? 30 : 40);
    eye->set_image(*ui::tevraSvgPicture(ui::iconAsset(m.followUpEnabled ? "eye_icon" : "eye_crossed_icon"), 24, kInk));
    eye->get_accessible()->set_name(ui::tr("common.dialog.follow_up"));
    // The crossed eye is a picture only: a screen reader hears whether the room is followed.
    eye->get_accessible()->set_description(
        ui::tr(m.followUpEnabled ? "common.dialog.follow_up_enabled" : "common.dialog.follow_up_disabled"));
    eye->signal_clicked().connect(actions.onFollowUp);
    bottom->pack_start(*eye, Gtk::PACK_SHRINK);
  } else {
    // Where the eye would be, the row keeps its place and height without a widget: a margin as wide as the
    // eye and the row's spacing. On small tiles a 120-wide space and the chevron would not fit the
    // information's share of a 255 tile: there only the height is kept, and the 1 pixel of the empty box
    // that once kept it.
    bottom->set_margin_start((small ? 1 : 90) + bottom->get_spacing());
    bottom->set_size_request(-1, small ? 50 : 40);
  }
  Gtk::Widget* right = nullptr;
  if (m.hasActiveAlert && actions.onAcknowledge) {
    auto* pill = ui::named<Gtk::Button>("acknowledgeButton");
    // The card's main action is never cut: a longer translation ("Prendre en charge") goes on two lines, and
    // the room's name beside it gives up its room first.
    auto* pillText = ui::named<Gtk::Label>("acknowledgeText", ui::tr("kiosk.alert.acknowledge.button"));
    pillText->set_line_wrap(true);
    pillText->set_line_wrap_mode(Pango::WRAP_WORD);
    pillText->set_justify(Gtk::JUSTIFY_CENTER);
    pillText->set_max_width_chars(20);
    pill->add(*pillText);
    // Every card has one: a screen reader tells them apart by the alert and the room.
    pill->get_accessible()->set_name(acknowledgeActionName(m, [](const std::string& k) { return ui::tr(k); }));
    addSectionClass(*pill, small ? "acknowledge-pill-small" : "acknowledge-pill");
    pill->signal_clicked().connect(actions.onAcknowledge);
    right = pill;
  } else if (m.burstOngoing) {
    right =
        makeBurstIndicator(m.burstNextCallAtMicros, m.burstSnoozed, actions.onToggleSnooze, small, actions.nowMicros);
  } else {
    right = makeChevron(small);
  }
  right->set_valign(Gtk::ALIGN_END);
  bottom->pack_end(*right, Gtk::PACK_SHRINK);
  column.pack_end(*bottom, Gtk::PACK_SHRINK);
}

}  // namespace

Gtk::Widget* makeRoomInfoSection(const SensorCardModel& m, bool small, RoomInfoActions actions) {
  auto* column = ui::named<Gtk::Box>("roomInfoSection", Gtk::ORIENTATION_VERTICAL, kRoomInfoSpacing);
  packRoomInfoRows(*column, m, small, std::move(actions));
  return column;
}

void packRoomInfo(Gtk::Box& content, const SensorCardModel& m, bool small, RoomInfoActions actions) {
  // Straight into the content only where the rows are placed there as in a section of their own: the
  // section takes its natural height under the status area, and the chevron's height is all it asks (a row
  // that may get less than it asks, a pill's wrapping text, would share what is missing otherwise).
  if (chevronAlone(m, small, actions)) {
    packRoomInfoRows(content, m, small, std::move(actions));
    return;
  }
  content.pack_start(*makeRoomInfoSection(m, small, std::move(actions)), Gtk::PACK_SHRINK);
}

Gtk::Widget* makeBurstIndicator(std::optional<std::int64_t> next, bool snoozed, std::function<void()> onToggle,
                                bool compact, std::function<std::int64_t()> now) {
  auto* indicator = Gtk::make_managed<BurstIndicator>(next, snoozed, compact, std::move(now));
  if (!onToggle) {
    indicator->set_name("burstIndicator");
    return indicator;
  }
  auto* button = ui::named<Gtk::Button>("burstIndicator");
  addSectionClass(*button, "burst-button");
  button->set_relief(Gtk::RELIEF_NONE);
  button->add(*indicator);
  button->get_accessible()->set_name(ui::tr(snoozed ? "kiosk.alert.snooze.resume" : "kiosk.alert.snooze.confirm"));
  button->signal_clicked().connect(std::move(onToggle));
  button->set_halign(Gtk::ALIGN_END);
  return button;
}

}  // namespace tevra::kiosk
