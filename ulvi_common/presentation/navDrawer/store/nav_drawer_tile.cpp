/*
 * Maps categories and sections to localization keys and builds the two shapes of drawer tile,
 * headers and entries. The key functions return views of string literals, which stay valid for the
 * whole run, and fall back to the unknown-page key. The builders set the fields that tell the
 * shapes apart: an entry has a category and a route, a header has neither.
 */
#include "ulvi_common/presentation/navDrawer/store/nav_drawer_tile.h"

namespace ulvi {

std::string_view getCategoryTitleLocalizationKey(const KarvoNavDrawerTile& tile) {
  if (!tile.category) return "common.page.title.unknown";
  switch (*tile.category) {
    case NavDrawerCategoryType::kiosk:
      return "tevra.page.title.kiosk";
    case NavDrawerCategoryType::users:
      return "admin.page.title.users";
    case NavDrawerCategoryType::statistics:
      return "tevra.page.title.statistics";
    case NavDrawerCategoryType::notifications:
      return "tevra.page.title.notifications";
    case NavDrawerCategoryType::care:
      return "admin.page.title.care_units";
    case NavDrawerCategoryType::events:
      return "tevra.page.title.events";
    case NavDrawerCategoryType::ticketing:
      return "admin.page.title.ticketing";
    case NavDrawerCategoryType::sotraSetup:
      return "sotra.drawer.setup";
    case NavDrawerCategoryType::sotraSensorSetup:
      return "sotra.drawer.sensor_setup";
    case NavDrawerCategoryType::sotraNetwork:
      return "sotra.drawer.network";
    case NavDrawerCategoryType::sotraTroubleshooting:
      return "sotra.drawer.troubleshooting";
  }
  // Each category has its case above and there is no default, so a compiler with switch warnings
  // can point out a new enumerator. This line serves values outside the list.
  return "common.page.title.unknown";
}

std::string_view sectionTitleLocalizationKey(NavDrawerContentType type) {
  switch (type) {
    case NavDrawerContentType::kiosk:
      return "tevra.page.title.kiosk";
    case NavDrawerContentType::admin:
      return "admin.page.title.administration";
    case NavDrawerContentType::insights:
      return "insights.page.title.insights";
    case NavDrawerContentType::setup:
      return "sotra.drawer.section.setup";
  }
  return "common.page.title.unknown";
}

// Category, route and icon stay unset, which makes the store's route matching pass over headers.
KarvoNavDrawerTile navDrawerHeader(NavDrawerContentType type) {
  KarvoNavDrawerTile t;
  t.itemType = NavDrawerItemType::sectionHeader;
  t.contentType = type;
  return t;
}

KarvoNavDrawerTile navDrawerEntry(NavDrawerContentType type, NavDrawerCategoryType category, std::string route,
                                  std::string icon, NavDrawerItemType itemType) {
  // The tap action stays empty, since a tile with a route does not run it.
  KarvoNavDrawerTile t;
  t.category = category;
  t.route = std::move(route);
  t.itemType = itemType;
  t.contentType = type;
  t.icon = std::move(icon);
  return t;
}

}  // namespace ulvi
