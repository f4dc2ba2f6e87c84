#pragma once

// One entry of the navigation drawer and the names of its sections and categories.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ulvi {

// The section a tile belongs to, in display order of the store's lists.
enum class NavDrawerContentType { kiosk, admin, insights, setup };
enum class NavDrawerItemType { item, subItem, sectionHeader };
// What an entry opens; the unit of selection.
enum class NavDrawerCategoryType {
  kiosk,
  users,
  statistics,
  notifications,
  care,
  events,
  ticketing,
  sotraSetup,
  sotraSensorSetup,
  sotraNetwork,
  sotraTroubleshooting,
};

struct KarvoNavDrawerTile {
  std::optional<NavDrawerCategoryType> category;  // none on section headers
  std::optional<std::string> route;               // none on section headers
  NavDrawerItemType itemType = NavDrawerItemType::item;
  NavDrawerContentType contentType = NavDrawerContentType::kiosk;
  std::optional<std::string> icon;  // asset path of the shared package
  std::function<void()> onTap{};    // run on tap only when the tile has no route

  // The tap action is not part of a tile's identity.
  bool operator==(const KarvoNavDrawerTile& o) const {
    return category == o.category && route == o.route && itemType == o.itemType && contentType == o.contentType &&
           icon == o.icon;
  }
};

// The title key of a tile's category ("common.page.title.unknown" without one).
std::string_view getCategoryTitleLocalizationKey(const KarvoNavDrawerTile& tile);
// The title key of a section (headers and the kiosk entry).
std::string_view sectionTitleLocalizationKey(NavDrawerContentType type);

// A section header tile.
KarvoNavDrawerTile navDrawerHeader(NavDrawerContentType type);
// An entry of `type` opening `route`.
KarvoNavDrawerTile navDrawerEntry(NavDrawerContentType type, NavDrawerCategoryType category, std::string route,
                                  std::string icon, NavDrawerItemType itemType = NavDrawerItemType::item);

}  // namespace ulvi
