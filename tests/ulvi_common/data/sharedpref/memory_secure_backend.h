#pragma once

// A secure-storage backend kept in memory, shared with the test so it can look inside, survive a "restart"
// (a new KarvoSecureStorage over the same vault) and make chosen keys fail.

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/security/secure_storage_backend.h"

namespace tevra::test {

struct MemoryVault {
  std::map<std::string, std::string> values;
  // Writes, deletes and reads of these keys throw.
  std::set<std::string> failingKeys;
  bool failClear = false;
  // "set key", "remove key", "clear", in call order.
  std::vector<std::string> operations;
};

class MemorySecureBackend final : public ulvi::SecureStorageBackend {
 public:
  explicit MemorySecureBackend(std::shared_ptr<MemoryVault> vault) : vault_(std::move(vault)) {}

  std::string_view name() const override { return "MemorySecureBackend"; }
  // Not "encrypted", so writes run no `sync`.
  bool isEncrypted() const override { return false; }
  std::optional<std::string> get(std::string_view key) override {
    check(key);
    auto it = vault_->values.find(std::string(key));
    return it == vault_->values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void set(std::string_view key, std::string_view value) override {
    check(key);
    record("set ", key);
    vault_->values[std::string(key)] = std::string(value);
  }
  void setMany(const std::vector<std::pair<std::string, std::string>>& values) override {
    for (const auto& entry : values) check(entry.first);  // one refused: none stored
    for (const auto& [key, value] : values) set(key, value);
  }
  void remove(std::string_view key) override {
    check(key);
    record("remove ", key);
    vault_->values.erase(std::string(key));
  }
  void clear() override {
    if (vault_->failClear) throw std::runtime_error("clear refused");
    vault_->operations.push_back("clear");
    vault_->values.clear();
  }
  Listing list() override {
    Listing out;
    for (const auto& kv : vault_->values) out.pairs.push_back(kv);
    return out;
  }

 private:
  void check(std::string_view key) const {
    if (vault_->failingKeys.count(std::string(key))) throw std::runtime_error("storage refused " + std::string(key));
  }
  void record(const char* op, std::string_view key) {
    if (key != ulvi::KarvoSecureStorage::kTestKey) vault_->operations.push_back(op + std::string(key));
  }
  std::shared_ptr<MemoryVault> vault_;
};

}  // namespace tevra::test
