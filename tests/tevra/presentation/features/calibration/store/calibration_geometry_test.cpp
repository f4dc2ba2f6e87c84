// The image view's geometry: the fitted picture, fractions of the whole view, the 15 px hit test.
#include "tevra/presentation/features/calibration/store/calibration_geometry.h"

#include <gtest/gtest.h>

namespace tevra::calibration {
namespace {

TEST(CalibrationGeometryTest, APictureIsFittedAndCentred) {
  const auto wide = fitPicture(800, 400, 640, 480);  // a view wider than the picture: margins left and right
  EXPECT_DOUBLE_EQ(wide.scale, 400.0 / 480);
  EXPECT_DOUBLE_EQ(wide.dx, (800 - 640 * wide.scale) / 2);
  EXPECT_DOUBLE_EQ(wide.dy, 0);
  const auto tall = fitPicture(400, 800, 640, 480);
  EXPECT_DOUBLE_EQ(tall.scale, 400.0 / 640);
  EXPECT_DOUBLE_EQ(tall.dx, 0);
  EXPECT_DOUBLE_EQ(tall.dy, (800 - 480 * tall.scale) / 2);
  // A click in the left margin lies left of the picture's edge, in fractions of the view.
  EXPECT_LT(fractionAt(wide.dx / 2, 200, 800, 400, false).x, wide.dx / 800);
}

TEST(CalibrationGeometryTest, ADragPastTheEdgeIsPinned) {
  const auto f = fractionAt(-30, 900, 800, 400, true);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 1);
  EXPECT_DOUBLE_EQ(fractionAt(200, 100, 800, 400, false).x, 0.25);
}

TEST(CalibrationGeometryTest, TheFirstPointWithin15PixelsIsHit) {
  auto a = std::make_shared<CalibrationPoint>(CalibrationPoint{0.5, 0.5, CalibrationPointType::floorIn, "Floor IN 0"});
  auto b = std::make_shared<CalibrationPoint>(CalibrationPoint{0.5, 0.5, CalibrationPointType::bedIn, "Bed IN 0"});
  const std::vector<PointPtr> points{a, b};
  EXPECT_EQ(pointAt(points, 400 + 9, 200 + 12, 800, 400), a);  // 15 px away: still hit, the first placed wins
  EXPECT_EQ(pointAt(points, 400 + 16, 200, 800, 400), nullptr);
}

}  // namespace
}  // namespace tevra::calibration
