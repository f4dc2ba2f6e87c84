/*
 * Tells where the translation files lie and which locale codes may name one.
 */
#include "ulvi_common/core/localization/translation_folder.h"

#include <system_error>

namespace ulvi {
namespace {
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

std::vector<TranslationFolder> defaultTranslationFolders(const std::filesystem::path& assetRoot) {
  return {
      {std::string(kSharedLangAssetPath), assetRoot / kSharedLangAssetPath},
      {std::string(kAppLangAssetPath), assetRoot / kAppLangAssetPath},
  };
}

std::filesystem::path programDirectory() {
  // The error_code overload reports a failed read of Linux's link to the running program without
  // throwing.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return ".";
  return exe.parent_path();
}

bool isTranslationLocaleCode(std::string_view locale) {
  // The length is checked first so that the indexes below exist: "fr" and "fr_BE" pass, "FR",
  // "fra" and "fr-BE" do not.
  if (locale.size() != 2 && locale.size() != 5) return false;
  if (!isLower(locale[0]) || !isLower(locale[1])) return false;
  if (locale.size() == 2) return true;
  return locale[2] == '_' && isUpper(locale[3]) && isUpper(locale[4]);
}

}  // namespace ulvi
