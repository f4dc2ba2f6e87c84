#pragma once

// The layout every care unit's grid of sensor cards shares: a fixed number of columns chosen from the room
// count and the page body's size, or on small windows as many tiles of at least 255 as fit.

namespace tevra::kiosk {

inline constexpr double kGridSpacing = 3;
inline constexpr double kTileHeight = 225;
inline constexpr double kSmallTileHeight = 143;
inline constexpr double kSmallTileMinWidth = 255;

struct FixedColumnLayout {
  int columns = 6;
  double mainAxisSpacing = kGridSpacing;
  double crossAxisSpacing = kGridSpacing;
  double mainAxisExtent = kTileHeight;
  friend bool operator==(const FixedColumnLayout&, const FixedColumnLayout&) = default;
};

struct SliverGridDelegateWithMinCrossAxisExtent {
  double minCrossAxisExtent = kSmallTileMinWidth;
  double mainAxisSpacing = kGridSpacing;
  double crossAxisSpacing = kGridSpacing;
  double childAspectRatio = 1;
  double mainAxisExtent = kSmallTileHeight;
};

struct GridTileLayout {
  int columns = 1;
  double mainAxisStride = 0;
  double crossAxisStride = 0;
  double tileHeight = 0;
  double tileWidth = 0;
  bool reverseCrossAxis = false;
};

// The most rows that fit the height, and among counts giving that many rows the most columns (4 to a cap
// set by the width); when nothing fits, the cap, and the page scrolls.
FixedColumnLayout calculateOptimalGridDelegate(int roomCount, double height, double width);

// `crossAxisPointsBack`: the cross axis runs up or left.
GridTileLayout getLayout(const SliverGridDelegateWithMinCrossAxisExtent& delegate, double width,
                         bool crossAxisPointsBack = false);

// The tile width of a fixed-column layout over `width`.
double tileWidth(const FixedColumnLayout& layout, double width);

}  // namespace tevra::kiosk
