/*
 * Computes the column count and tile sizes of the sensor card grid from plain numbers.
 * calculateOptimalGridDelegate picks a fixed column count that tileWidth turns into a width, while
 * getLayout derives the columns from a minimum tile width.
 */
#include "tevra/presentation/features/kiosk/kiosk/model/kiosk_grid_layout.h"

#include <algorithm>
#include <cmath>

namespace tevra::kiosk {

FixedColumnLayout calculateOptimalGridDelegate(int roomCount, double height, double width) {
  FixedColumnLayout layout;
  if (roomCount <= 0) return layout;
  const int rowsFit = std::clamp(static_cast<int>(std::floor(height / 228)), 3, 10);
  int maxColumns = std::clamp(static_cast<int>(std::floor((width + 3) / 259)), 4, 12);
  if (width <= 2000) {
    maxColumns = std::min(maxColumns, 7);
  } else if (width <= 2700) {
    maxColumns = std::min(maxColumns, 9);
  }
  int bestColumns = 0, bestRows = 0, bestCells = 0;
  for (int n = 4; n <= maxColumns; ++n) {
    const int rowsNeeded = (roomCount + n - 1) / n;
    // With 20 rooms, height 1000 and width 1900, 4 rows fit and the cap is 7: 4 columns need 5
    // rows and are skipped, 5 and 6 both give 4 rows, and 6 wins with 24 cells over 20.
    if (rowsNeeded > rowsFit) continue;
    const int cells = std::min(rowsNeeded, rowsFit) * n;
    if (rowsNeeded > bestRows || (rowsNeeded == bestRows && cells > bestCells)) {
      bestColumns = n;
      bestRows = rowsNeeded;
      bestCells = cells;
    }
  }
  layout.columns = bestColumns > 0 ? bestColumns : maxColumns;
  return layout;
}

GridTileLayout getLayout(const SliverGridDelegateWithMinCrossAxisExtent& d, double width, bool back) {
  GridTileLayout t;
  // At width 800 with the defaults, 800 / 258 gives 3 columns of (800 - 6) / 3, about 264.7. At
  // least one column is kept, so a narrower width gives one tile below the minimum.
  t.columns = std::max(1, static_cast<int>(std::floor(width / (d.minCrossAxisExtent + d.crossAxisSpacing))));
  const double usable = std::max(0.0, width - (t.columns - 1) * d.crossAxisSpacing);
  t.tileWidth = usable / t.columns;
  t.crossAxisStride = t.tileWidth + d.crossAxisSpacing;
  t.tileHeight = d.mainAxisExtent;
  t.mainAxisStride = d.mainAxisExtent + d.mainAxisSpacing;
  t.reverseCrossAxis = back;
  return t;
}

double tileWidth(const FixedColumnLayout& layout, double width) {
  const double usable = std::max(0.0, width - (layout.columns - 1) * layout.crossAxisSpacing);
  return usable / layout.columns;
}

}  // namespace tevra::kiosk
