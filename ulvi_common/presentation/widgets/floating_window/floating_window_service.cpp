/*
 * Keeps the open windows with their geometry and stacking, and beside them a list of remembered
 * rectangles by identifier. Opening, raising, moving, resizing and closing bump a revision number,
 * which is what tracked readers such as the window host follow. A move or resize also starts a
 * delayed save, which copies the open geometries into the remembered list and writes that list to
 * the preferences. Stored rectangles affect windows opened after loadGeometry() has run, and they
 * are fitted to the host only once setArea() has given a real size.
 */
#include "ulvi_common/presentation/widgets/floating_window/floating_window_service.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/storage/preferences_file.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

namespace ulvi {
namespace {

// Like std::clamp, but a range that crossed (an area smaller than the limits) gives its lower end.
double bound(double v, double lo, double hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }

// Accepts the text only when strtod consumes all of it, so "12px" gives nothing. The empty text
// needs its own test: there the end pointer would equal the end of the text and the result would
// pass as 0. Overflow to infinity is refused too.
std::optional<double> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Keeps empty parts: "a||b" gives three, and an empty text gives one empty part. A caller can
// therefore check the format by counting the parts.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

const FloatingWindowState FloatingWindowState::none{};

FloatingWindowService::FloatingWindowService(std::shared_ptr<SharedPreferenceHelper> preferences,
                                             base::async::Scheduler& scheduler)
    : preferences_(std::move(preferences)), scheduler_(scheduler) {}

// peek() reads without tracking, unlike the get() in the lookups, so a tracked computation that
// causes a change does not come to depend on the revision through this line.
void FloatingWindowService::notify() { revision_.set(revision_.peek() + 1); }

std::vector<FloatingWindowState> FloatingWindowService::windows() const {
  (void)revision_.get();
  // The vector itself is not observable. Reading the revision first is what subscribes the caller,
  // and the other tracked lookups do the same.
  return windows_;
}

bool FloatingWindowService::hasAny() const {
  (void)revision_.get();
  return !windows_.empty();
}

bool FloatingWindowService::isOpen(std::string_view identifier) const {
  (void)revision_.get();
  return find(identifier) != nullptr;
}

// The reference points into the window list, so it must not be kept across a call that opens or
// closes windows.
const FloatingWindowState& FloatingWindowService::window(std::string_view identifier) const {
  (void)revision_.get();
  const auto* w = find(identifier);
  return w ? *w : FloatingWindowState::none;
}

FloatingWindowState* FloatingWindowService::find(std::string_view identifier) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& w) { return w.identifier == identifier; });
  return it == windows_.end() ? nullptr : &*it;
}

const FloatingWindowState* FloatingWindowService::find(std::string_view identifier) const {
  return const_cast<FloatingWindowService*>(this)->find(identifier);
}

// Size is settled before position, because the room left for the position depends on it. In a 400
// by 300 area the default 420 by 380 becomes 400 by 300, and left and top both end at 0. While the
// area is unknown the rectangle passes unchanged.
FloatingWindowRect FloatingWindowService::fitted(FloatingWindowRect r) const {
  if (areaWidth_ <= 0 || areaHeight_ <= 0) return r;
  r.width = std::min(std::max(r.width, kMinWidth), areaWidth_);
  r.height = std::min(std::max(r.height, kMinHeight), areaHeight_);
  r.left = bound(r.left, 0, areaWidth_ - r.width);
  r.top = bound(r.top, 0, areaHeight_ - r.height);
  return r;
}

void FloatingWindowService::open(const std::string& identifier, const std::string& title) {
  // An identifier has at most one window. Opening it again raises the existing one and leaves its
  // title as it was.
  if (find(identifier)) {
    bringToFront(identifier);
    return;
  }
  // Windows without remembered geometry cascade by the number already open: the third one starts
  // at 80 + 32 * 2 = 144 on both axes.
  const double n = static_cast<double>(windows_.size());
  FloatingWindowRect rect{80 + 32 * n, 80 + 32 * n, kDefaultWidth, kDefaultHeight};
  auto it = std::find_if(remembered_.begin(), remembered_.end(), [&](const auto& e) { return e.first == identifier; });
  if (it != remembered_.end()) rect = it->second;
  windows_.push_back({identifier, title, fitted(rect), ++zCounter_});
  notify();
}

void FloatingWindowService::bringToFront(std::string_view identifier) {
  auto* w = find(identifier);
  // Raising hands out the next counter value, so the window holding the current value is already
  // on top and nobody needs to be notified.
  if (!w || w->zOrder == zCounter_) return;
  w->zOrder = ++zCounter_;
  notify();
}

void FloatingWindowService::close(std::string_view identifier) {
  std::erase_if(windows_, [&](const auto& w) { return w.identifier == identifier; });
  notify();
}

void FloatingWindowService::closeAll() {
  if (windows_.empty()) return;
  windows_.clear();
  notify();
}

// The deltas are added to the current position, so callers pass the movement since their previous
// call, not the total of the drag.
void FloatingWindowService::move(std::string_view identifier, double dx, double dy, double areaWidth,
                                 double areaHeight) {
  auto* w = find(identifier);
  if (!w) return;
  auto& g = w->geometry;
  // With a width of 420 in an area 1000 wide, left may run from -372 to 952, which leaves 48 units
  // visible at either side. The top edge stops at 0, so the title bar cannot slide out above the
  // area.
  g.left = bound(g.left + dx, kReachable - g.width, areaWidth - kReachable);
  g.top = bound(g.top + dy, 0, areaHeight - kReachable);
  notify();
  scheduleSave();
}

void FloatingWindowService::resize(std::string_view identifier, double dx, double dy, double areaWidth,
                                   double areaHeight) {
  auto* w = find(identifier);
  if (!w) return;
  auto& g = w->geometry;
  // On an area smaller than the minimum the area wins: the frame never grows past the window.
  g.width = std::min(std::max(g.width + dx, kMinWidth), areaWidth);
  g.height = std::min(std::max(g.height + dy, kMinHeight), areaHeight);
  notify();
  scheduleSave();
}

void FloatingWindowService::setArea(double width, double height) {
  areaWidth_ = width;
  areaHeight_ = height;
}

void FloatingWindowService::scheduleSave() {
  // The save comes 800 ms after the change, and the new timer handle takes the place of the one
  // from the previous step.
  saveTimer_ = scheduler_.after(kSaveDelay, [this] { save(); });
}

void FloatingWindowService::remember(const std::string& identifier, const FloatingWindowRect& rect) {
  auto it = std::find_if(remembered_.begin(), remembered_.end(), [&](const auto& e) { return e.first == identifier; });
  if (it != remembered_.end()) {
    it->second = rect;
  } else {
    remembered_.emplace_back(identifier, rect);
  }
}

std::string FloatingWindowService::formatNumber(double v) {
  char buf[64];
  // to_chars without a precision gives the shortest text that restores the value, so 80 comes out
  // as "80" and gets ".0" added. The "n" in the search leaves "inf" and "nan" alone, and the "e"
  // does the same for exponents.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, ec == std::errc() ? end : buf);
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

void FloatingWindowService::save() {
  // Open windows are merged into the list rather than replacing it, so entries of identifiers that
  // are not open now are written again. One entry reads like "room|80.0|80.0|420.0|380.0".
  for (const auto& w : windows_) remember(w.identifier, w.geometry);
  if (!preferences_) return;
  std::vector<std::string> entries;
  entries.reserve(remembered_.size());
  for (const auto& [id, r] : remembered_) {
    entries.push_back(id + "|" + formatNumber(r.left) + "|" + formatNumber(r.top) + "|" + formatNumber(r.width) + "|" +
                      formatNumber(r.height));
  }
  try {
    preferences_->preferences()->set(kGeometryKey, entries);
  } catch (...) {
    // Not saved: the next change saves again.
  }
}

void FloatingWindowService::loadGeometry() {
  if (!preferences_) return;
  try {
    const auto entries = preferences_->preferences()->getStringList(kGeometryKey).value_or(std::vector<std::string>{});
    for (const auto& entry : entries) {
      const auto parts = split(entry, '|');
      if (parts.size() != 5) continue;
      const auto left = parseNumber(parts[1]), top = parseNumber(parts[2]);
      const auto width = parseNumber(parts[3]), height = parseNumber(parts[4]);
      if (!left || !top || !width || !height) continue;
      // No window of no size: such an entry opens at the default place instead.
      if (*width <= 0 || *height <= 0) continue;
      // Position is not checked here, since fitted() corrects it when the window opens. If an
      // identifier occurs twice, the later entry wins.
      remember(parts[0], {*left, *top, *width, *height});
    }
  } catch (...) {
    // What was read so far stays.
  }
}

}  // namespace ulvi
