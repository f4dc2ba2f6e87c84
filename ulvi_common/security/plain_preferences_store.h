#pragma once

// The fallback of the secure storage: values in clear in a preferences file of mode 0600.
#include <filesystem>
#include <memory>

#include "ulvi_common/security/secure_storage_backend.h"

namespace base::storage {
class PreferencesFile;
}

namespace ulvi {

class PlainPreferencesStore final : public SecureStorageBackend {
 public:
  static constexpr std::string_view kName = "PlainPreferencesStore";

  // Reads `file` (a missing one is an empty store) and narrows an existing file to mode 0600.
  explicit PlainPreferencesStore(std::filesystem::path file);
  ~PlainPreferencesStore() override;

  std::string_view name() const override { return kName; }
  bool isEncrypted() const override { return false; }
  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;
  void setMany(const std::vector<std::pair<std::string, std::string>>& values) override;
  void remove(std::string_view key) override;
  void clear() override;
  Listing list() override;

 private:
  std::unique_ptr<base::storage::PreferencesFile> file_;
};

}  // namespace ulvi
