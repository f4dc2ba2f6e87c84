/*
 * Pins the constant tables and the conversions built on them: role and state codes, alert types
 * from server codes and translated names, and sleep colours. Inputs outside a table are tested
 * beside the valid ones, since most conversions answer those with a fallback instead of failing.
 * The translation test installs its own translator for its scope.
 */
#include <gtest/gtest.h>

#include <map>

#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/constants/sleep_colors.h"
#include "ulvi_common/constants/translator.h"
#include "ulvi_common/constants/ulvi_view.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/constants/wifi_security_type.h"

namespace ulvi {
namespace {

TEST(CodeTablesTest, LookupsAndOrder) {
  EXPECT_EQ(ROLES.at("adminKarvo"), 5);
  EXPECT_EQ(ROLES.at("medAdmin"), 11);
  EXPECT_EQ(ROLES.keyOf(0), "kiosk");
  EXPECT_EQ(ROLES.size(), 12u);
  EXPECT_EQ(STATES.at("NO_ADMISSION"), -1);
  EXPECT_EQ(STATES.at("WANDERING"), 15);
  EXPECT_EQ(STATES.size(), 17u);
  EXPECT_EQ(ALERT_TYPES.begin()->key, "FALL");  // declaration order is kept
  EXPECT_EQ(OPENAPI_STABLE_STATE_CODES.at("bedExit"), 44);
  EXPECT_FALSE(ROLES.find("superuser").has_value());
  // find() reports a missing key as an empty optional, at() by throwing, so only find() suits keys
  // that may be unknown.
  EXPECT_THROW(ROLES.at("superuser"), std::out_of_range);
  static_assert(STATES.find("LTM") == 13, "usable at compile time");
}

// Codes are not contiguous: 1 and 6 lie between valid ones and still give unknown, as does -1.
TEST(AlertTypeTest, FromIntTakesTheServerCode) {
  const std::vector<std::pair<int, AlertType>> cases{
      {0, AlertType::unknown}, {3, AlertType::orientationChange}, {4, AlertType::bedExit},
      {5, AlertType::fall},    {7, AlertType::longTermMissing},   {11, AlertType::noBedReturn},
      {6, AlertType::unknown}, {1, AlertType::unknown},           {-1, AlertType::unknown},
  };
  for (const auto& [code, type] : cases) EXPECT_EQ(AlertType::fromInt(code), type) << code;
  EXPECT_EQ(AlertType::noBedReturn.toString(), "AlertType.noBedReturn");
  EXPECT_EQ(toString(ApiType::openAPI), "ApiType.openAPI");
  EXPECT_EQ(toString(ULVIView::Sensors), "ULVIView.Sensors");
  EXPECT_EQ(toString(WifiSecurityType::A802), "WifiSecurityType.A802");
}

TEST(AlertTypeTest, TranslatedNamesMapBackExactly) {
  const std::map<std::string, std::string, std::less<>> fr{
      {"tevra.unknown", "Inconnu"},
      {"common.alert.type.fall", "Chute"},
      {"common.alert.type.bedexit", "Sortie de lit"},
      {"common.alert.type.bed_exit", "Sortie"},
      {"common.alert.type.nobedreturn", "Pas de retour au lit"},
      {"common.alert.type.nbr.short", "PRL"},
  };
  ScopedTranslator scoped([&](std::string_view key) {
    auto it = fr.find(key);
    // A missing key is returned as its own translation, which is why "tevra.ltm" below maps to
    // longTermMissing.
    return it == fr.end() ? std::string(key) : it->second;
  });
  EXPECT_EQ(AlertType::bedExit.getName(), "Sortie de lit");
  // Bed exit has two translations and both map back, though getName() gives only "Sortie de lit".
  // The match is exact: "chute" in lower case and "Chute " with a trailing space are unknown.
  const std::vector<std::pair<std::string, AlertType>> cases{
      {"Chute", AlertType::fall},      {"Sortie de lit", AlertType::bedExit},     {"Sortie", AlertType::bedExit},
      {"PRL", AlertType::noBedReturn}, {"Inconnu", AlertType::unknown},           {"chute", AlertType::unknown},
      {"Chute ", AlertType::unknown},  {"tevra.ltm", AlertType::longTermMissing},  // untranslated key
  };
  for (const auto& [text, type] : cases) EXPECT_EQ(AlertType::fromTranslatedString(text), type) << text;
}

// The tens digit does not decide the colour: 30 and 31 differ, as do 40 and 44, while 10 and 20 to
// 22 share one. Codes without a category, here -1, 0 and 50, get 0xFFE5E7EB.
TEST(SleepColorsTest, CodesMapThroughCategories) {
  const std::vector<std::pair<int, std::uint32_t>> cases{
      {10, 0xFF94A3B8}, {20, 0xFF94A3B8}, {21, 0xFF94A3B8}, {22, 0xFF94A3B8}, {30, 0xFF4CB3B3}, {31, 0xFFFB7185},
      {40, 0xFFDC2626}, {44, 0xFFFBBF24}, {-1, 0xFFE5E7EB}, {0, 0xFFE5E7EB},  {50, 0xFFE5E7EB},
  };
  for (const auto& [code, colour] : cases) EXPECT_EQ(SleepColors::forCode(code), colour) << code;
}

}  // namespace
}  // namespace ulvi
