#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace ulvi {

// What the foundation's own services need of the secure storage: text values under text keys.
class KeyValueSecretStore {
 public:
  virtual ~KeyValueSecretStore() = default;
  // The value under `key`, or none.
  virtual base::async::Task<std::optional<std::string>> read(std::string key) = 0;
  virtual base::async::Task<void> write(std::string key, std::string value) = 0;
};

// Kept in memory only; answers at once.
class InMemoryKeyValueSecretStore : public KeyValueSecretStore {
 public:
  base::async::Task<std::optional<std::string>> read(std::string key) override;
  base::async::Task<void> write(std::string key, std::string value) override;

  const std::map<std::string, std::string>& values() const { return values_; }
  int writeCount() const { return writes_; }

 private:
  std::map<std::string, std::string> values_;
  int writes_ = 0;
};

}  // namespace ulvi
