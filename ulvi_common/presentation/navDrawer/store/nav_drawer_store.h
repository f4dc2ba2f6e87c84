#pragma once

// NavDrawerStore: the drawer's entries, one observable list per section, and the selected category. The
// root view fills the lists through the configuration functions (nav_drawer_configuration.h) after each
// change of the login state; the drawer view reads them. One lazy singleton for the process. Loop thread only.

#include <string_view>
#include <vector>

#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_tile.h"

namespace ulvi {

class NavDrawerStore {
 public:
  using Tiles = base::rx::ObservableList<KarvoNavDrawerTile>;

  NavDrawerStore() = default;
  NavDrawerStore(const NavDrawerStore&) = delete;
  NavDrawerStore& operator=(const NavDrawerStore&) = delete;

  // Tracked reads.
  const Tiles& drawerKioskTiles() const { return kiosk_; }
  const Tiles& drawerAdminTiles() const { return admin_; }
  const Tiles& drawerInsightsTiles() const { return insights_; }
  const Tiles& drawerSetupTiles() const { return setup_; }
  NavDrawerCategoryType selectedCategoryType() const { return selected_.get(); }

  // Actions: each empties its section and appends `tiles` in order, in one change.
  void updateDrawerKioskTiles(std::vector<KarvoNavDrawerTile> tiles);
  void updateDrawerAdminTiles(std::vector<KarvoNavDrawerTile> tiles);
  void updateDrawerInsightsTiles(std::vector<KarvoNavDrawerTile> tiles);
  void updateDrawerSetupTiles(std::vector<KarvoNavDrawerTile> tiles);
  void clearDrawerKioskTiles();
  void clearDrawerAdminTiles();
  void clearDrawerInsightsTiles();
  void clearDrawerSetupTiles();
  void setSelectedDrawerItem(NavDrawerCategoryType category);

  // Selects the category of the tile whose route is the longest text prefix of `location` (the first of equal
  // length in the order kiosk, admin, insights, set-up); no such tile keeps the selection.
  void syncWithCurrentRoute(std::string_view location);

 private:
  static void replace(std::string_view name, Tiles& list, std::vector<KarvoNavDrawerTile> tiles);

  Tiles kiosk_{"_NavDrawerStore.drawerKioskTiles"};
  Tiles admin_{"_NavDrawerStore.drawerAdminTiles"};
  Tiles insights_{"_NavDrawerStore.drawerInsightsTiles"};
  Tiles setup_{"_NavDrawerStore.drawerSetupTiles"};
  base::rx::Observable<NavDrawerCategoryType> selected_{NavDrawerCategoryType::kiosk,
                                                        "_NavDrawerStore.selectedCategoryType"};
};

}  // namespace ulvi
