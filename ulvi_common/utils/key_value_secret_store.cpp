/*
 * Answers from a plain map; writing an existing key replaces its value and still raises the write
 * count.
 */
#include "ulvi_common/utils/key_value_secret_store.h"

namespace ulvi {

base::async::Task<std::optional<std::string>> InMemoryKeyValueSecretStore::read(std::string key) {
  if (auto it = values_.find(key); it != values_.end()) co_return it->second;
  co_return std::nullopt;
}

base::async::Task<void> InMemoryKeyValueSecretStore::write(std::string key, std::string value) {
  ++writes_;
  values_[std::move(key)] = std::move(value);
  co_return;
}

}  // namespace ulvi
