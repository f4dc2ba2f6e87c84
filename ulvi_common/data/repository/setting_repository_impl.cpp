#include "ulvi_common/data/repository/setting_repository_impl.h"

#include <stdexcept>
#include <utility>

namespace ulvi {

SettingRepositoryImpl::SettingRepositoryImpl(std::shared_ptr<SharedPreferenceHelper> helper)
    : helper_(std::move(helper)) {
  if (!helper_) throw std::invalid_argument("SettingRepositoryImpl needs a SharedPreferenceHelper");
}

std::optional<std::string> SettingRepositoryImpl::currentLanguage() const { return helper_->currentLanguage(); }

base::async::Task<void> SettingRepositoryImpl::changeLanguage(std::string languageCode) {
  // A plain forward: the helper's task is the result (no coroutine frame here holding the argument).
  return helper_->changeLanguage(std::move(languageCode));
}

bool SettingRepositoryImpl::isDarkMode() const { return helper_->isDarkMode(); }

}  // namespace ulvi
