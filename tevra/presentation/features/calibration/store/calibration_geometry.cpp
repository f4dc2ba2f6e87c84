/*
 * Maps between a view, the picture fitted into it and the points on it; the functions are pure and
 * keep no state.
 */
#include "tevra/presentation/features/calibration/store/calibration_geometry.h"

#include <algorithm>
#include <cmath>

namespace tevra::calibration {

// A 1600×900 picture in a 400×300 view is the wider shape, so scale is 0.25, dx 0 and dy (300 -
// 225) / 2 = 37.5.
PictureFit fitPicture(double W, double H, double w, double h) {
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return {};
  if (w / h > W / H) {
    const double s = W / w;
    return {s, 0, (H - h * s) / 2};
  }
  const double s = H / h;
  return {s, (W - w * s) / 2, 0};
}

Fraction fractionAt(double px, double py, double W, double H, bool clamped) {
  Fraction f{W > 0 ? px / W : 0, H > 0 ? py / H : 0};
  if (clamped) {
    f.x = std::clamp(f.x, 0.0, 1.0);
    f.y = std::clamp(f.y, 0.0, 1.0);
  }
  return f;
}

PointPtr pointAt(const std::vector<PointPtr>& points, double px, double py, double W, double H) {
  for (const auto& p : points)
    if (p && std::hypot(p->x * W - px, p->y * H - py) <= kPointHitRadius) return p;
  return nullptr;
}

}  // namespace tevra::calibration
