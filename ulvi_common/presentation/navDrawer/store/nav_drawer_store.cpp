/*
 * Holds the writing side of the drawer state: replacement of whole sections and the choice of the
 * selected category. Updates and clears both go through replace(), a clear being a replacement
 * with no tiles, so old entries of a section never mix with new ones. The selection is separate
 * state: refilling or clearing a section does not touch it, and syncWithCurrentRoute derives it
 * from the routes now in the lists.
 */
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_store.h"

#include <string>

#include "base/rx/batch.h"

namespace ulvi {

void NavDrawerStore::replace(std::string_view name, Tiles& list, std::vector<KarvoNavDrawerTile> tiles) {
  base::rx::action(name, [&] {
    list.clear();
    list.addAll(tiles);
  });
}

void NavDrawerStore::updateDrawerKioskTiles(std::vector<KarvoNavDrawerTile> tiles) {
  replace("_NavDrawerStore.updateDrawerKioskTiles", kiosk_, std::move(tiles));
}
void NavDrawerStore::updateDrawerAdminTiles(std::vector<KarvoNavDrawerTile> tiles) {
  replace("_NavDrawerStore.updateDrawerAdminTiles", admin_, std::move(tiles));
}
void NavDrawerStore::updateDrawerInsightsTiles(std::vector<KarvoNavDrawerTile> tiles) {
  replace("_NavDrawerStore.updateDrawerInsightsTiles", insights_, std::move(tiles));
}
void NavDrawerStore::updateDrawerSetupTiles(std::vector<KarvoNavDrawerTile> tiles) {
  replace("_NavDrawerStore.updateDrawerSetupTiles", setup_, std::move(tiles));
}
void NavDrawerStore::clearDrawerKioskTiles() { replace("_NavDrawerStore.clearDrawerKioskTiles", kiosk_, {}); }
void NavDrawerStore::clearDrawerAdminTiles() { replace("_NavDrawerStore.clearDrawerAdminTiles", admin_, {}); }
void NavDrawerStore::clearDrawerInsightsTiles() { replace("_NavDrawerStore.clearDrawerInsightsTiles", insights_, {}); }
void NavDrawerStore::clearDrawerSetupTiles() { replace("_NavDrawerStore.clearDrawerSetupTiles", setup_, {}); }

void NavDrawerStore::setSelectedDrawerItem(NavDrawerCategoryType category) {
  base::rx::action("_NavDrawerStore.setSelectedDrawerItem", [&] { selected_.set(category); });
}

void NavDrawerStore::syncWithCurrentRoute(std::string_view location) {
  base::rx::action("_NavDrawerStore.syncWithCurrentRoute", [&] {
    // Points into a list's own storage, which holds because no list changes before the last use
    // below.
    const KarvoNavDrawerTile* best = nullptr;
    for (const Tiles* list : {&kiosk_, &admin_, &insights_, &setup_}) {
      for (const auto& tile : list->peek()) {
        // Headers have neither field, and the lines below dereference both.
        if (!tile.route || !tile.category) continue;
        if (!location.starts_with(*tile.route)) continue;
        // Only a strictly longer route wins, so the first tile keeps a tie. With routes /a and
        // /a/b, the location /a/b/c matches both and the second is taken, 4 characters against 2.
        if (!best || tile.route->size() > best->route->size()) best = &tile;
      }
    }
    if (best && *best->category != selected_.get()) selected_.set(*best->category);
  });
}

}  // namespace ulvi
