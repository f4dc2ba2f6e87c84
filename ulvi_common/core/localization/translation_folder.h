#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi {

// One folder of translation files ("<locale>.json"): its asset path, as messages name it, and where the
// files really are on this machine.
struct TranslationFolder {
  std::string assetPath;            // "packages/ulvi_common/assets/lang" or "assets/lang"
  std::filesystem::path directory;  // the folder that holds en.json, fr.json, ...
};

inline constexpr std::string_view kSharedLangAssetPath = "packages/ulvi_common/assets/lang";
inline constexpr std::string_view kAppLangAssetPath = "assets/lang";

// The two folders in load order, the shared package's first, so that the application's texts win:
// assetRoot/"packages/ulvi_common/assets/lang" and assetRoot/"assets/lang".
std::vector<TranslationFolder> defaultTranslationFolders(const std::filesystem::path& assetRoot);
// The folder of the running program (the assets are installed next to it); "." when unknown.
std::filesystem::path programDirectory();

// A locale code becomes part of a file name, so only the shapes "xx" and "xx_YY" are accepted
// (every enabled language has that shape); anything else has no translation file.
bool isTranslationLocaleCode(std::string_view locale);

}  // namespace ulvi
