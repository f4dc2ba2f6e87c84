#pragma once

// The calibration image view's geometry: points are fractions of the whole view (margins beside a fitted
// picture included), the picture is fitted with its proportions kept and centred, and a point is hit within
// 15 logical pixels (the first placed wins).

#include <vector>

#include "tevra/presentation/features/calibration/store/calibration_store.h"

namespace tevra::calibration {

inline constexpr double kPointHitRadius = 15;

struct PictureFit {
  double scale = 1;
  double dx = 0;
  double dy = 0;
};
// A `w`×`h` picture in a `W`×`H` view.
PictureFit fitPicture(double W, double H, double w, double h);

struct Fraction {
  double x = 0;
  double y = 0;
};
// The pointer at (`px`, `py`) as fractions of the view; `clamped` pins them to 0..1 (a drag past the edge).
Fraction fractionAt(double px, double py, double W, double H, bool clamped);

// The first point within kPointHitRadius of (`px`, `py`), or none.
PointPtr pointAt(const std::vector<PointPtr>& points, double px, double py, double W, double H);

}  // namespace tevra::calibration
