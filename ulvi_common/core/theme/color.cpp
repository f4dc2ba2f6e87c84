/*
 * Packs, blends and prints ARGB colours; results are assembled in fromChannels(), which clamps
 * each channel.
 */
#include "ulvi_common/core/theme/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace theme {
namespace {
// Without the clamp, a value above 255 or below 0, as from a blend with t outside [0, 1], would
// spill into the neighbouring channels.
std::uint32_t channel(int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); }
Color fromChannels(int a, int r, int g, int b) {
  return Color{channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b)};
}
// Halves round away from zero: mix(0, 255, 0.5) is 127.5 and gives 128.
int mix(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }
}  // namespace

Color Color::withOpacity(double opacity) const {
  return fromChannels(static_cast<int>(std::lround(255 * std::clamp(opacity, 0.0, 1.0))), red(), green(), blue());
}

std::string Color::toCss() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%.3g)", red(), green(), blue(), alpha() / 255.0);
  return buf;
}

Color lerp(Color a, Color b, double t) {
  return fromChannels(mix(a.alpha(), b.alpha(), t), mix(a.red(), b.red(), t), mix(a.green(), b.green(), t),
                      mix(a.blue(), b.blue(), t));
}

}  // namespace theme
