#pragma once

// The help card of a sensor state, laid over the screen near the tapped point. One service for every card:
// the card that asks gives its own widget, and the card shows on that widget's root overlay, so the help of
// every live card works whichever card came or went last.

#include <memory>
#include <optional>
#include <utility>

#include "ulvi_common/core/models/observables/alert_status.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class ObservableRoom;
}

namespace tevra::kiosk {

inline constexpr int kTooltipWidth = 280;
inline constexpr int kTooltipHeight = 350;

struct TooltipPlacement {
  int left = 0;
  int top = 0;
  friend bool operator==(const TooltipPlacement&, const TooltipPlacement&) = default;
};

// Near the tapped point, kept inside a screen of `width` x `height`.
TooltipPlacement placeTooltip(double x, double y, int width, int height);

// A point of the screen (an event's root coordinates) in the coordinates of `overlay`, the layer the help card
// is placed on.
std::pair<double, double> overlayPoint(Gtk::Widget& overlay, double xRoot, double yRoot);

class SensorTooltipService {
 public:
  static SensorTooltipService& instance();
  SensorTooltipService();
  ~SensorTooltipService();

  // Shows the help card of `state` for `room` at the root-window point (x, y) on the overlay `anchor` is
  // in, replacing the card shown; nothing when `anchor` is in no overlay.
  void showTooltip(ulvi::AlertStatus state, double x, double y, const std::shared_ptr<ulvi::ObservableRoom>& room,
                   Gtk::Widget& anchor);
  void hideTooltip();
  // A card goes away: the help card it opened goes with it; the others' stays.
  void dispose(const Gtk::Widget& anchor);
  bool shown() const;
  // The help card shown, for tests.
  Gtk::Widget* card() const;

  // The support address shown at the bottom of the card.
  static constexpr const char* kSupportEmail = "support@tevra.care";

 private:
  struct Shown;
  std::unique_ptr<Shown> shown_;
};

}  // namespace tevra::kiosk
