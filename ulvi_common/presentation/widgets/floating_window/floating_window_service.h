#pragma once

// The movable, resizable windows drawn above every page inside the application's window (the kiosk's multi
// follow-up), and the geometry remembered per window identifier in the preferences.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/observable.h"

namespace ulvi {

class SharedPreferenceHelper;

struct FloatingWindowRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const FloatingWindowRect&) const = default;
};

struct FloatingWindowState {
  std::string identifier;
  std::string title;
  FloatingWindowRect geometry;
  int zOrder = 0;
  // What lookups give for an identifier with no open window.
  static const FloatingWindowState none;
};

class FloatingWindowService {
 public:
  static constexpr std::string_view kGeometryKey = "floating_window_geometry";
  static constexpr base::async::Millis kSaveDelay{800};
  static constexpr double kDefaultWidth = 420;
  static constexpr double kDefaultHeight = 380;
  static constexpr double kMinWidth = 280;
  static constexpr double kMinHeight = 220;
  static constexpr double kReachable = 48;  // of the frame that stays on screen while moving

  explicit FloatingWindowService(std::shared_ptr<SharedPreferenceHelper> preferences,
                                 base::async::Scheduler& scheduler = base::async::Scheduler::current());

  // Tracked: every change notifies.
  int revision() const { return revision_.get(); }
  // A copy, in opening order.
  std::vector<FloatingWindowState> windows() const;
  bool hasAny() const;
  bool isOpen(std::string_view identifier) const;
  const FloatingWindowState& window(std::string_view identifier) const;

  void open(const std::string& identifier, const std::string& title);
  void bringToFront(std::string_view identifier);
  void close(std::string_view identifier);
  void closeAll();
  void move(std::string_view identifier, double dx, double dy, double areaWidth, double areaHeight);
  void resize(std::string_view identifier, double dx, double dy, double areaWidth, double areaHeight);

  // The host's size: a window that opens is fitted into it, so remembered geometry from a larger screen, or
  // a damaged entry, never puts a window out of reach. Unknown (0) until the host is laid out.
  void setArea(double width, double height);
  void loadGeometry();
  const std::vector<std::pair<std::string, FloatingWindowRect>>& rememberedGeometry() const { return remembered_; }
  int zCounter() const { return zCounter_; }

  // The shortest decimal form that reads back to `v`; whole values keep one decimal ("80.0").
  static std::string formatNumber(double v);

 private:
  FloatingWindowState* find(std::string_view identifier);
  const FloatingWindowState* find(std::string_view identifier) const;
  void notify();
  void scheduleSave();
  void save();
  void remember(const std::string& identifier, const FloatingWindowRect& rect);
  FloatingWindowRect fitted(FloatingWindowRect rect) const;

  std::shared_ptr<SharedPreferenceHelper> preferences_;
  base::async::Scheduler& scheduler_;
  base::rx::Observable<int> revision_{0, "FloatingWindowService.revision"};
  std::vector<FloatingWindowState> windows_;
  std::vector<std::pair<std::string, FloatingWindowRect>> remembered_;
  base::async::TimerHandle saveTimer_;
  int zCounter_ = 0;
  double areaWidth_ = 0;
  double areaHeight_ = 0;
};

}  // namespace ulvi
