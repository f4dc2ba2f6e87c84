#pragma once

#include <memory>

#include "ulvi_common/data/repository/setting_repository.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"

namespace ulvi {

// The settings in the plain preferences, passed on unchanged to SharedPreferenceHelper.
class SettingRepositoryImpl final : public SettingRepository {
 public:
  explicit SettingRepositoryImpl(std::shared_ptr<SharedPreferenceHelper> helper);

  std::optional<std::string> currentLanguage() const override;
  base::async::Task<void> changeLanguage(std::string languageCode) override;
  bool isDarkMode() const override;

 private:
  std::shared_ptr<SharedPreferenceHelper> helper_;
};

}  // namespace ulvi
