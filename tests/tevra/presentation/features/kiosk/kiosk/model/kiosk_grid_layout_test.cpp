/*
 * Table-driven checks of two pure calculations: the column count picked from the number of rooms
 * and the body size, and the tile geometry obtained by sharing out a given width.
 */
#include "tevra/presentation/features/kiosk/kiosk/model/kiosk_grid_layout.h"

#include <gtest/gtest.h>

namespace tevra::kiosk {
namespace {

TEST(KioskGridLayout, ColumnsByRoomsAndBodySize) {
  struct Case {
    int rooms;
    double width, height;
    int columns;
  };
  // Neighbouring rows pin where a column is gained: at height 700, 200 rooms get 11 columns at
  // width 3104 and 12 at 3105.
  const Case cases[] = {
      {0, 1920, 1080, 6},  {0, 300, 200, 6},     {1, 1920, 1080, 7},   {5, 1920, 1080, 4},   {10, 1280, 720, 4},
      {16, 1920, 1080, 5}, {24, 1920, 1080, 7},  {30, 1920, 1000, 7},  {20, 2560, 1440, 4},  {100, 3840, 2160, 12},
      {200, 2600, 700, 9}, {200, 2701, 700, 10}, {200, 3105, 700, 12}, {200, 3104, 700, 11}, {12, 1920, 600, 5},
      {40, 1920, 2280, 4}, {41, 1920, 2280, 5},
  };
  for (const auto& c : cases) {
    // Height goes before width here, the reverse of the table's order.
    const auto layout = calculateOptimalGridDelegate(c.rooms, c.height, c.width);
    EXPECT_EQ(layout.columns, c.columns) << c.rooms << " rooms at " << c.width << "x" << c.height;
    EXPECT_EQ(layout.mainAxisExtent, 225);
    EXPECT_EQ(layout.mainAxisSpacing, 3);
    EXPECT_EQ(layout.crossAxisSpacing, 3);
  }
}

TEST(KioskGridLayout, SmallTilesFillTheWidth) {
  struct Case {
    double width;
    int columns;
    double tileWidth;
  };
  // Gaps of 3 come off before sharing: 774 gives (774 - 2 * 3) / 3 = 256. Width 0 still yields one
  // column.
  const Case cases[] = {{500, 1, 500}, {520, 2, 258.5}, {200, 1, 200}, {0, 1, 0}, {774, 3, 256}};
  for (const auto& c : cases) {
    const auto t = getLayout(SliverGridDelegateWithMinCrossAxisExtent{}, c.width);
    EXPECT_EQ(t.columns, c.columns) << c.width;
    EXPECT_DOUBLE_EQ(t.tileWidth, c.tileWidth) << c.width;
    EXPECT_DOUBLE_EQ(t.crossAxisStride, c.tileWidth + 3) << c.width;
    EXPECT_EQ(t.tileHeight, 143);
    EXPECT_EQ(t.mainAxisStride, 146);
    EXPECT_FALSE(t.reverseCrossAxis);
  }
  EXPECT_TRUE(getLayout(SliverGridDelegateWithMinCrossAxisExtent{}, 500, true).reverseCrossAxis);
}

}  // namespace
}  // namespace tevra::kiosk
