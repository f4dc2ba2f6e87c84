/*
 * Keeps one localization resource per language and loads it on the first request. The map is keyed
 * by language code, so locales of one language share a resource. Callers reach it through
 * instance, which prefers an installed delegate.
 */
#include "ulvi_common/core/localization/app_localizations_delegate.h"

#include <stdexcept>
#include <utility>

#include "ulvi_common/core/localization/translation_folder.h"

namespace ulvi {
namespace {
AppLocalizationsDelegate* installedDelegate = nullptr;
}  // namespace

AppLocalizationsDelegate::AppLocalizationsDelegate(std::filesystem::path sharedLangDir, AssetReader reader)
    : sharedLangDir_(std::move(sharedLangDir)), reader_(std::move(reader)) {}

AppLocalizationsDelegate& AppLocalizationsDelegate::instance() {
  if (installedDelegate) return *installedDelegate;
  // Never deleted, so references to it stay valid until the process ends.
  static auto* process = new AppLocalizationsDelegate(programDirectory() / kSharedLangAssetPath);
  return *process;
}

AppLocalizationsDelegate* AppLocalizationsDelegate::setInstance(AppLocalizationsDelegate* d) {
  // The pointer is not owned: whoever installs a delegate must keep it alive until it is replaced.
  return std::exchange(installedDelegate, d);
}

bool AppLocalizationsDelegate::isSupported(std::string_view locale) {
  const auto language = CommonAppLocalizations::languageCodeOf(locale);
  return language == "en" || language == "nl" || language == "fr";
}

base::async::Task<std::shared_ptr<const CommonAppLocalizations>> AppLocalizationsDelegate::load(std::string locale) {
  if (!isSupported(locale)) throw std::invalid_argument("unsupported locale \"" + locale + "\"");
  const auto language = CommonAppLocalizations::languageCodeOf(locale);
  if (auto held = resourceFor(language)) co_return held;
  auto resource = std::make_shared<CommonAppLocalizations>(language, sharedLangDir_, reader_);
  // The resource enters the map only after its load has finished, so resourceFor cannot return one
  // that is still loading, and a later call can retry after a failure.
  co_await resource->load();
  // Two loads of one language may have overlapped: the first kept stays.
  co_return loaded_.emplace(language, std::move(resource)).first->second;
}

std::shared_ptr<const CommonAppLocalizations> AppLocalizationsDelegate::resourceFor(std::string_view locale) const {
  auto it = loaded_.find(CommonAppLocalizations::languageCodeOf(locale));
  return it == loaded_.end() ? nullptr : it->second;
}

}  // namespace ulvi
