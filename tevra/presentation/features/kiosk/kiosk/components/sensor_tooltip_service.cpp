/*
 * Builds and shows one help card at a time for a sensor state, on the overlay that holds the
 * widget asking for it. showTooltip picks the state's translation keys, builds the card, turns the
 * tapped screen point into overlay coordinates and clamps the result to the overlay. What is on
 * screen belongs to the Shown object in shown_, so resetting that pointer is all that closing
 * takes. A press outside the card, or the pointer leaving it, closes it from an idle callback,
 * while hideTooltip and dispose close it at once.
 */
#include "tevra/presentation/features/kiosk/kiosk/components/sensor_tooltip_service.h"

#include <atkmm/object.h>
#include <gdkmm/window.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include <vector>

#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk {

using ulvi::AlertStatus;

namespace {

// title and message are full translation keys, but an action is only the last part of one:
// helpCard puts "kiosk.sensor.action." in front of it.
struct HelpText {
  const char* title;
  const char* message;
  std::vector<const char*> actions;
};

HelpText helpOf(AlertStatus s) {
  switch (s) {
    case AlertStatus::sensorOnline:
      return {"tevra.sensor_online",
              "kiosk.sensor.help_online_message",
              {"monitoring_active", "all_systems_ok", "data_collection"}};
    case AlertStatus::sensorDisabled:
      return {"tevra.sensor_disabled",
              "kiosk.sensor.help_disabled_message",
              {"check_connection", "verify_power", "contact_support"}};
    case AlertStatus::sensorOffline:
      return {"tevra.sensor_offline",
              "kiosk.sensor.help_offline_message",
              {"check_network", "verify_internet", "restart_sensor", "contact_support"}};
    case AlertStatus::sensorSetup:
      return {"tevra.sensor_setup",
              "kiosk.sensor.help_setup_message",
              {"verify_dimensions", "check_position", "confirm_network", "wait_calibration"}};
    case AlertStatus::fallAlert:
      return {"kiosk.alert.type.fall",
              "kiosk.sensor.help_fall_message",
              {"check_patient", "verify_alert", "follow_protocol"}};
    case AlertStatus::bedExit:
      return {"common.alert.type.bedexit",
              "kiosk.sensor.help_bedexit_message",
              {"patient_left_bed", "check_movement", "monitor_return"}};
    case AlertStatus::longTermMissing:
      return {"common.alert.type.longtermmissing",
              "kiosk.sensor.help_longtermmissing_message",
              {"patient_missing", "search_patient", "alert_staff"}};
    // Leaves the switch for the return below, which also gives a value outside the listed states a
    // usable result.
    case AlertStatus::noBedReturn:
      break;
  }
  return {"common.alert.type.nobedreturn",
          "kiosk.sensor.help_nobedreturn_message",
          {"patient_not_returned", "check_location", "follow_up"}};
}

// A null cls adds no style class.
Gtk::Label* wrapped(std::string_view key, const Glib::ustring& text, const char* cls) {
  auto* l = ui::named<Gtk::Label>(key, text);
  l->set_line_wrap(true);
  l->set_xalign(0);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

// The card itself is not managed, so the returned pointer owns it; the widgets from make_managed
// belong to the containers they are added to.
std::unique_ptr<Gtk::Widget> helpCard(AlertStatus state, const ulvi::ObservableRoom& room) {
  const auto help = helpOf(state);
  auto card = std::make_unique<Gtk::EventBox>();
  card->set_name("sensorHelpCard");
  // placeTooltip clamps with the same two constants, so the requested size and the clamping have
  // to change together.
  card->set_size_request(kTooltipWidth, kTooltipHeight);
  card->get_style_context()->add_class("sensor-help-card");
  // A tooltip over the grid, to a screen reader as to the eye: it covers the cards beneath while it shows.
  card->get_accessible()->set_role(Atk::ROLE_TOOL_TIP);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->property_margin() = 16;
  box->pack_start(*wrapped("sensorHelpTitle", ui::tr(help.title), "title-small"), Gtk::PACK_SHRINK);
  // A room without a label shows its oid, and one with neither gets an empty line.
  const auto name = room.label() ? *room.label() : room.oid().value_or("");
  box->pack_start(*wrapped("sensorHelpRoom", name, "semi-bold"), Gtk::PACK_SHRINK);
  box->pack_start(*wrapped("sensorHelpMessage", ui::tr(help.message), nullptr), Gtk::PACK_SHRINK);
  for (const char* action : help.actions) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* dot = Gtk::make_managed<Gtk::Label>("•");
    dot->get_style_context()->add_class("help-dot");
    row->pack_start(*dot, Gtk::PACK_SHRINK);
    row->pack_start(*wrapped("", ui::tr(std::string("kiosk.sensor.action.") + action), nullptr), Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
  }
  auto* contact = ui::named<Gtk::Label>("sensorHelpContact");
  // set_markup parses the whole string, so both texts are escaped: a bare & or < in a translation
  // would make the markup invalid.
  contact->set_markup(Glib::Markup::escape_text(ui::tr("help_sensor_disable_contact")) + "<u>" +
                      Glib::Markup::escape_text(SensorTooltipService::kSupportEmail) + "</u>).");
  contact->set_line_wrap(true);
  contact->set_xalign(0);
  box->pack_end(*contact, Gtk::PACK_SHRINK);
  card->add(*box);
  return card;
}

}  // namespace

TooltipPlacement placeTooltip(double x, double y, int width, int height) {
  TooltipPlacement p;
  // The card starts 8 px left of and above the tap, which puts the pointer inside it, and is
  // pushed back when it would cross the right or bottom edge. With x = 1000 and width = 1200, 992
  // + 280 passes 1200, so left is 920. An area narrower than the card gives a negative left, which
  // showTooltip raises to 0.
  p.left = static_cast<int>(x - 8 + kTooltipWidth > width ? width - kTooltipWidth : x - 8);
  p.top = static_cast<int>(y - 8 + kTooltipHeight > height ? height - kTooltipHeight : y - 8);
  return p;
}

// Owns one displayed card with its layer and signal connections. anchor is only compared by
// address, in dispose.
struct SensorTooltipService::Shown {
  const Gtk::Widget* anchor = nullptr;
  Gtk::Overlay* overlay = nullptr;
  std::unique_ptr<Gtk::EventBox> layer;
  std::unique_ptr<Gtk::Widget> card;
  std::vector<sigc::connection> connections;
  ~Shown() {
    // The handlers go first, so none of them runs while the widgets are torn down; then the card
    // leaves its container before the layer around it is destroyed.
    for (auto& c : connections) c.disconnect();
    // Destroying the layer takes it off the overlay.
    card.reset();
    layer.reset();
  }
};

std::pair<double, double> overlayPoint(Gtk::Widget& overlay, double xRoot, double yRoot) {
  auto* top = overlay.get_toplevel();
  // get_toplevel returns the topmost ancestor even when that is no window, and a window not yet
  // realized has no Gdk window; in both cases the point comes back unchanged.
  const auto window = top && top->get_is_toplevel() ? top->get_window() : Glib::RefPtr<Gdk::Window>();
  if (!window) return {xRoot, yRoot};
  // The window's place on the screen (a desktop window is rarely at 0, 0), then the overlay's in the window.
  int ox = 0, oy = 0;
  window->get_origin(ox, oy);
  const double xWindow = xRoot - ox, yWindow = yRoot - oy;
  int x = 0, y = 0;
  if (!top->translate_coordinates(overlay, static_cast<int>(xWindow), static_cast<int>(yWindow), x, y))
    return {xWindow, yWindow};
  // translate_coordinates works in whole pixels, so the fraction cut off above is added back:
  // 410.5 in the window, with the overlay starting at 10, becomes 400 + 0.5.
  return {x + (xWindow - static_cast<int>(xWindow)), y + (yWindow - static_cast<int>(yWindow))};
}

SensorTooltipService& SensorTooltipService::instance() {
  static SensorTooltipService service;
  return service;
}
SensorTooltipService::SensorTooltipService() = default;
// Defined here, where Shown is complete, because unique_ptr needs the full type to delete it.
SensorTooltipService::~SensorTooltipService() = default;

void SensorTooltipService::showTooltip(AlertStatus state, double x, double y,
                                       const std::shared_ptr<ulvi::ObservableRoom>& room, Gtk::Widget& anchor) {
  auto* host = ui::OverlayHost::of(anchor);
  // These checks come before hideTooltip, so a request that cannot be served leaves the current
  // card open.
  if (!host || !room) return;
  hideTooltip();
  auto shown = std::make_unique<Shown>();
  shown->anchor = &anchor;
  shown->overlay = host;
  shown->layer = std::make_unique<Gtk::EventBox>();
  shown->layer->set_name("sensorHelpLayer");
  // Without a visible window the layer still receives presses but paints nothing over the cards
  // beneath.
  shown->layer->set_visible_window(false);
  auto* fixed = Gtk::make_managed<Gtk::Fixed>();
  shown->card = helpCard(state, *room);
  const auto point = overlayPoint(*host, x, y);
  const auto at = placeTooltip(point.first, point.second, host->get_allocated_width(), host->get_allocated_height());
  fixed->put(*shown->card, std::max(0, at.left), std::max(0, at.top));
  shown->layer->add(*fixed);
  shown->card->add_events(Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK);
  // A press on the layer outside the card closes it; the card's own presses stop there.
  shown->connections.push_back(shown->card->signal_button_press_event().connect([](GdkEventButton*) { return true; }));
  shown->connections.push_back(shown->layer->signal_button_press_event().connect([this](GdkEventButton*) {
    // Hiding destroys the layer whose handler is running, so it waits for the main loop. The
    // callback keeps this, so the service has to outlive it.
    Glib::signal_idle().connect_once([this] { hideTooltip(); });
    return true;
  }));
  shown->connections.push_back(shown->card->signal_leave_notify_event().connect([this](GdkEventCrossing* e) {
    // GDK_NOTIFY_INFERIOR means the pointer moved into a child window of the card, so it is still
    // inside and the card stays.
    if (e->detail != GDK_NOTIFY_INFERIOR) Glib::signal_idle().connect_once([this] { hideTooltip(); });
    return false;
  }));
  host->add_overlay(*shown->layer);
  shown->layer->show_all();
  shown_ = std::move(shown);
}

void SensorTooltipService::hideTooltip() { shown_.reset(); }

void SensorTooltipService::dispose(const Gtk::Widget& anchor) {
  // Matches only the widget passed to showTooltip, so a card going away must pass that same
  // widget.
  if (shown_ && shown_->anchor == &anchor) hideTooltip();
}

bool SensorTooltipService::shown() const { return shown_ != nullptr; }
// The service keeps ownership; the pointer is valid only until the card is hidden or replaced.
Gtk::Widget* SensorTooltipService::card() const { return shown_ ? shown_->card.get() : nullptr; }

}  // namespace tevra::kiosk
