#include "ulvi_common/security/plain_preferences_store.h"

#include "base/storage/preferences_file.h"

namespace ulvi {

// The preferences file narrows an existing file left too open to 0600.
PlainPreferencesStore::PlainPreferencesStore(std::filesystem::path file)
    : file_(std::make_unique<base::storage::PreferencesFile>(std::move(file))) {}

PlainPreferencesStore::~PlainPreferencesStore() = default;

std::optional<std::string> PlainPreferencesStore::get(std::string_view key) { return file_->getString(key); }

void PlainPreferencesStore::set(std::string_view key, std::string_view value) { file_->set(key, std::string(value)); }

void PlainPreferencesStore::setMany(const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::pair<std::string, base::json::Json>> entries(values.begin(), values.end());
  file_->setMany(std::move(entries));
}

void PlainPreferencesStore::remove(std::string_view key) { file_->remove(key); }

void PlainPreferencesStore::clear() { file_->clear(); }

SecureStorageBackend::Listing PlainPreferencesStore::list() {
  Listing out;
  for (auto& key : file_->keys()) {
    if (auto value = file_->getString(key)) out.pairs.emplace_back(std::move(key), std::move(*value));
  }
  return out;
}

}  // namespace ulvi
