#pragma once

// Where KarvoSecureStorage keeps its values: the encrypted store, or the plain fallback.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ulvi {

// Text values under text keys, synchronous. Used from the loop thread once opened (the opening and the
// self-test run on a worker, before anything else can see the store).
class SecureStorageBackend {
 public:
  // An entry that could not be read back: its identifier as stored, and why.
  struct Unreadable {
    std::string id;
    std::string error;
  };
  struct Listing {
    std::vector<std::pair<std::string, std::string>> pairs;  // every key with a text value, in storage order
    std::vector<Unreadable> unreadable;
  };

  virtual ~SecureStorageBackend() = default;

  // Shown in log lines and the debug overlay.
  virtual std::string_view name() const = 0;
  virtual bool isEncrypted() const = 0;

  // Throws when the stored entry exists but cannot be read.
  virtual std::optional<std::string> get(std::string_view key) = 0;
  virtual void set(std::string_view key, std::string_view value) = 0;
  // Every value with one rewrite of its file: all stored, or, when it throws, none. By default one set each, for
  // a store kept in memory.
  virtual void setMany(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) set(key, value);
  }
  // Removing a missing key is not an error.
  virtual void remove(std::string_view key) = 0;
  virtual void clear() = 0;
  virtual Listing list() = 0;

  // What opening found damaged and set aside (each line names the file and where it went), for a loud log line:
  // the values it held are lost.
  virtual std::vector<std::string> repairs() const { return {}; }
};

}  // namespace ulvi
