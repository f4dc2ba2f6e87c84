#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/async/task.h"
#include "ulvi_common/core/localization/asset_reader.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/utils/source_location.h"

namespace ulvi {

// The shared package's texts of one language, loaded once from its "<language>.json" and never
// reloaded: the count texts (plural rules through ICU) and a few keys looked up directly.
class CommonAppLocalizations {
 public:
  // The keys of a count text: "<base>_one", "<base>_other" (other plural categories, when a table
  // has them, are "<base>_<category>"), and the English plural noun used when the table has neither.
  struct CountKeys {
    std::string_view one;
    std::string_view other;
    std::string_view noun;
  };
  static constexpr CountKeys kRoomCount{trKey("room_count_one"), trKey("room_count_other"), "rooms"};
  static constexpr CountKeys kRoomsetCount{trKey("roomset_count_one"), trKey("roomset_count_other"), "care units"};
  static constexpr CountKeys kAlertTypeCount{trKey("alert_type_count_one"), trKey("alert_type_count_other"), "alerts"};
  static constexpr CountKeys kMinutesCount{trKey("minutesCount_one"), trKey("minutesCount_other"), "minutes"};

  // `sharedLangDir` holds the shared package's translation files.
  CommonAppLocalizations(std::string locale, std::filesystem::path sharedLangDir, AssetReader reader = readAssetFile);
  virtual ~CommonAppLocalizations() = default;
  CommonAppLocalizations(const CommonAppLocalizations&) = delete;
  CommonAppLocalizations& operator=(const CommonAppLocalizations&) = delete;

  // The resource kept for the locale's language (AppLocalizationsDelegate::load), else, with a
  // warning, a new English fallback whose lookups show keys in square brackets.
  static std::shared_ptr<const CommonAppLocalizations> of(std::string_view locale,
                                                          SourceLocation caller = SourceLocation::current());

  // Reads the language's file: every member as text, with \' turned into ' and \t into a blank.
  // A missing or malformed file fails the load.
  base::async::Task<bool> load();

  const std::string& locale() const { return locale_; }
  const std::unordered_map<std::string, std::string>& localizedStrings() const { return localizedStrings_; }

  // The key's text, else the key itself.
  virtual std::string translate(std::string_view key) const;
  // The text of the count's plural category in this language (ICU), else of "other", with every
  // "{count}" replaced by the count; without either key: the count and the English noun.
  virtual std::string roomCount(int count) const;
  virtual std::string roomsetCount(int count) const;
  virtual std::string alertTypeCount(int count) const;
  virtual std::string minutesCount(int count) const;

  // The language code of a locale ("fr_BE", "nl-BE" -> "fr", "nl").
  static std::string languageCodeOf(std::string_view locale);

 protected:
  explicit CommonAppLocalizations(std::string locale);

 private:
  std::string countText(int count, const CountKeys& keys) const;

  std::string locale_;
  std::filesystem::path sharedLangDir_;
  AssetReader reader_;
  std::unordered_map<std::string, std::string> localizedStrings_;
};

// Stands in when no shared localizations are held for the language: English count texts, and every
// other key in square brackets with a warning.
class FallbackLocalizations final : public CommonAppLocalizations {
 public:
  FallbackLocalizations() : CommonAppLocalizations("en") {}

  std::string translate(std::string_view key) const override;
  std::string roomCount(int count) const override;
  std::string roomsetCount(int count) const override;
  std::string alertTypeCount(int count) const override;
  std::string minutesCount(int count) const override;
};

}  // namespace ulvi
