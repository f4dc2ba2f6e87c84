// User colours, alert type names, the organization picker's filter and sort, modal window sizes and
// the overlay close registry.
#include <gtest/gtest.h>

#include <set>

#include "ulvi_common/constants/translator.h"
#include "ulvi_common/core/extensions/alert_type_ext.h"
#include "ulvi_common/core/extensions/modal_window_size.h"
#include "ulvi_common/core/extensions/organization_filter.h"
#include "ulvi_common/core/extensions/overlay_manager.h"
#include "ulvi_common/core/extensions/user_colors.h"

namespace ulvi {
namespace {

// The colour is a palette entry picked by a hash modulo 64. The first expected value spells the
// sum out: 2166136261 % 64 is 5, so it is entry 5.
TEST(UserColorsTest, AUserKeepsTheSameColourInEveryRun) {
  // Fixed values: a change of the hash would recolour every avatar.
  EXPECT_EQ(UserColors::getColorForUsername(""), UserColors::palette()[2166136261u % 64]);
  // The second name is put together at run time, so equal colours must come from the characters
  // and not from where the text is stored.
  EXPECT_EQ(UserColors::getColorForUsername("nurse.anna@example.com"),
            UserColors::getColorForUsername(std::string("nurse.anna@") + "example.com"));
  std::set<std::uint32_t> seen;
  for (const char* name : {"anna", "bram", "chloe", "dries", "emma", "femke", "gilles", "hanne"})
    seen.insert(UserColors::getColorForUsername(name));
  // Eight names need at least five different colours; a few may share one, as 64 entries cannot
  // keep all users apart.
  EXPECT_GT(seen.size(), 4u);  // names spread over the palette
  // Positions are fixed as well: moving a palette entry recolours users just as a new hash would.
  // Index 63 is the highest that modulo 64 can give.
  EXPECT_EQ(UserColors::palette()[8], 0xFF3498DB);
  EXPECT_EQ(UserColors::palette()[63], 0xFFD84315);
}

// Literal results tie hash and palette together, so a change in either one fails here even if the
// other tests still agree with themselves.
TEST(UserColorsTest, GoldenColours) {
  EXPECT_EQ(UserColors::getColorForUsername("anna"), 0xFFAFB42Bu);
  EXPECT_EQ(UserColors::getColorForUsername("admin@example.com"), 0xFF689F38u);
}

TEST(AlertTypeExtTest, EveryTypeHasANameAndAValueOutsideTheTableShowsTheUnknownKey) {
  // The brackets show which texts passed through the translator: getTypeName returns a translated
  // text, typeNameKey the bare key.
  ScopedTranslator t([](std::string_view key) { return "<" + std::string(key) + ">"; });
  EXPECT_EQ(AlertTypeExt::getTypeName(AlertType::fall), "<common.alert.type.fall>");
  EXPECT_EQ(AlertTypeExt::typeNameKey(AlertType::orientationChange), "common.alert.type.orientationchange");
  EXPECT_EQ(AlertTypeExt::typeNameKey(AlertType::noBedReturn), "common.alert.type.nobedreturn");
  std::set<std::string_view> keys;
  for (auto type : AlertType::values()) keys.insert(AlertTypeExt::typeNameKey(type));
  // A set drops duplicates, so equal sizes mean that no two alert types share a key.
  EXPECT_EQ(keys.size(), AlertType::values().size());
  EXPECT_EQ(AlertTypeExt::typeNameKey(AlertType(static_cast<AlertType::Value>(42))), "common.alert.type.unknown");
}

TEST(OrganizationFilterTest, SortsByCustomerNameElseLabelIgnoringCase) {
  const std::vector<OrganizationNames> orgs{
      {"Zorghuis Noord", "aaa-first-by-label"},  // sorts by its customer name
      {std::nullopt, "bravo"},
      {"ALPHA care", "ALPHA care"},
      {"", "charlie"},  // an empty customer name counts as none
      {"Élan", "elan"},
  };
  const auto order = filterAndSortOrganizations(orgs, "");
  // The result holds positions in the input, not copies. Compared without case the names run alpha
  // care, bravo, charlie, zorghuis noord, élan; the accented name comes after z because no
  // language's collation is applied.
  EXPECT_EQ(order, (std::vector<std::size_t>{2, 1, 3, 0, 4}));
  // The label becomes the subtitle only where it adds something to the customer name shown as
  // title.
  EXPECT_EQ(organizationSubtitle(orgs[0]), "aaa-first-by-label");
  EXPECT_EQ(organizationSubtitle(orgs[2]), std::nullopt);  // customer name equals label
  EXPECT_EQ(organizationTitle(orgs[3]), "charlie");
}

// Matches are substrings and come back sorted, so "Bellevue Annex" (1) precedes "RESIDENCE
// BELLEVUE" (0). "ORG-1" finds "org-17" by its label although that entry has a customer name, and
// É folds to é, so lower-casing goes beyond ASCII.
TEST(OrganizationFilterTest, SearchMatchesCustomerNameOrLabelInAnyCase) {
  const std::vector<OrganizationNames> orgs{
      {"RESIDENCE BELLEVUE", "org-17"},
      {std::nullopt, "Bellevue Annex"},
      {"Other", "other"},
      {"ÉTOILE", "x"},
  };
  EXPECT_EQ(filterAndSortOrganizations(orgs, "bellevue"), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(filterAndSortOrganizations(orgs, "ORG-1"), (std::vector<std::size_t>{0}));
  EXPECT_EQ(filterAndSortOrganizations(orgs, "étoile"), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(filterAndSortOrganizations(orgs, "nothing").empty());
}

// Two spellings of the nursing home type share one badge. Case counts: "Hospital" gets the same
// default as a missing type.
TEST(OrganizationFilterTest, TypeBadgesMatchExactly) {
  EXPECT_EQ(organizationTypeInfo(std::string("nusring_home")), organizationTypeInfo(std::string("nursing_home")));
  EXPECT_EQ(organizationTypeInfo(std::string("nursing_home")).icon, "elderly");
  EXPECT_EQ(organizationTypeInfo(std::string("Hospital")), (OrganizationTypeInfo{"corporate", 0xFF607D8B}));
  EXPECT_EQ(organizationTypeInfo(std::nullopt), (OrganizationTypeInfo{"corporate", 0xFF607D8B}));
  EXPECT_EQ(organizationTypeInfo(std::string("dummy")).color, 0xFFBDBDBDu);
}

// At 1100 wide the first size is 60% of the width and 80% of the height: 660 by 640. At 700 the
// flag decides between 60% of the width, 420 at full height, and the whole screen; at 500 the
// whole screen is used even with the flag false. An explicit width of 480 replaces the share of
// the width, and the height stays full.
TEST(ModalWindowSizeTest, SizesByScreenWidthClass) {
  EXPECT_EQ(modalWindowSize(true, {1100, 800}), (WindowSize{660, 640}));
  EXPECT_EQ(modalWindowSize(false, {700, 800}), (WindowSize{420, 800}));
  EXPECT_EQ(modalWindowSize(true, {700, 800}), (WindowSize{700, 800}));
  EXPECT_EQ(modalWindowSize(false, {500, 800}), (WindowSize{500, 800}));
  EXPECT_EQ(modalWindowSize(false, {1300, 900}, 480.0), (WindowSize{480, 900}));
  // A radius of 0 goes with square corners. For `centred` the step lies above 599 and at or below
  // 700, for `general` exactly at 1000, and `side` has none even at 1400.
  EXPECT_EQ(dialogCornerRadius(DialogPlacement::centred, 700), 16);
  EXPECT_EQ(dialogCornerRadius(DialogPlacement::centred, 599), 0);
  EXPECT_EQ(dialogCornerRadius(DialogPlacement::side, 1400), 0);
  EXPECT_EQ(dialogCornerRadius(DialogPlacement::general, 999), 0);
  EXPECT_EQ(dialogCornerRadius(DialogPlacement::general, 1000), 16);
}

TEST(OverlayManagerTest, ClosesAllOverACopySoACloseMayUnregister) {
  OverlayManager manager;
  std::vector<int> calls;
  // Only the addresses matter: they are the keys under which the callbacks are registered.
  int a = 0, b = 0;
  manager.closeAllOverlays();  // nothing registered: nothing happens
  // This callback removes itself and the second one while closeAllOverlays is still going through
  // them. The second must still run, giving {1, 2}; walking the live registry would skip it or use
  // an invalid iterator.
  manager.registerCloseCallback(&a, [&] {
    calls.push_back(1);
    manager.unregisterCloseCallback(&a);
    manager.unregisterCloseCallback(&b);
  });
  manager.registerCloseCallback(&b, [&] { calls.push_back(2); });
  manager.closeAllOverlays();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(manager.size(), 0u);
}

}  // namespace
}  // namespace ulvi
