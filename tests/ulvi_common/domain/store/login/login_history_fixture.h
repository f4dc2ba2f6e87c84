/*
 * Tests derive from LoginHistoryTest, which builds a real secure storage and login history store
 * on top of a map. The map lives in a shared state object held by both the fixture and each
 * backend, so a test can plant or inspect raw values without going through the store, and they
 * outlast any one store. Asynchronous calls go through run(), which drives the fixture's
 * scheduler. The order of the fixture's members matters, as each scoped guard refers to the object
 * declared before it.
 */
#pragma once

// A login history over a secure storage kept in memory, with a manual scheduler, a fake wall clock, a logger of the
// test's own and every printed line captured. Keys can be made to fail on read or write.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/security/secure_storage_backend.h"
#include "ulvi_common/utils/console.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::test {

// Failures are chosen per key and per operation, so a test can let one record break while the
// others still work.
struct HistoryStorageState {
  std::map<std::string, std::string> values;
  std::set<std::string> failingReads;
  std::set<std::string> failingWrites;
  std::set<std::string> failingDeletes;
};

// The failure check comes before any change, so a refused write or delete leaves the old value in
// the map, as the store would find it after a real error.
class HistoryMemoryBackend final : public ulvi::SecureStorageBackend {
 public:
  explicit HistoryMemoryBackend(std::shared_ptr<HistoryStorageState> state) : state_(std::move(state)) {}
  std::string_view name() const override { return "HistoryMemoryBackend"; }
  // Unencrypted, so writes run no `sync`.
  bool isEncrypted() const override { return false; }
  // A missing key gives nullopt and only a listed key throws, so tests can tell "nothing saved"
  // from "could not read".
  std::optional<std::string> get(std::string_view key) override {
    if (state_->failingReads.count(std::string(key))) throw std::runtime_error("read failed");
    auto it = state_->values.find(std::string(key));
    if (it == state_->values.end()) return std::nullopt;
    return it->second;
  }
  void set(std::string_view key, std::string_view value) override {
    if (state_->failingWrites.count(std::string(key))) throw std::runtime_error("write failed");
    state_->values[std::string(key)] = std::string(value);
  }
  void remove(std::string_view key) override {
    if (state_->failingDeletes.count(std::string(key))) throw std::runtime_error("delete failed");
    state_->values.erase(std::string(key));
  }
  void clear() override { state_->values.clear(); }
  // Returns copies of the pairs. Neither this nor clear() looks at the failure sets, which cover
  // single keys only.
  Listing list() override {
    Listing l;
    for (const auto& kv : state_->values) l.pairs.push_back(kv);
    return l;
  }

 private:
  std::shared_ptr<HistoryStorageState> state_;
};

class LoginHistoryTest : public ::testing::Test {
 protected:
  using Store = ulvi::LoginHistoryStore;
  using Json = base::json::Json;

  // The body runs after all members are initialized, so `state_` and the scoped guards are ready
  // although they are declared further down. The variables are set before the storage and the
  // store are built, so anything read at construction sees them.
  LoginHistoryTest() {
    env_.set("ENABLE_SMART_PRINT", "true");
    env_.set("ENABLE_LOG_USER", "true");
    ulvi::KarvoSecureStorage::Options o;
    o.folder = std::filesystem::path(::testing::TempDir()) / "tevra-login-history-unused";
    o.processRunner = std::make_shared<base::sys::FakeProcessRunner>();
    o.hostName = [] { return std::string("test-host"); };
    // Captures a copy of the shared pointer and ignores both the path and the text passed in. Each
    // opening gives a new backend over the same map, so values survive when the storage opens its
    // backend again.
    o.openEncrypted = [state = state_](const std::filesystem::path&, const std::string&) {
      return std::make_unique<HistoryMemoryBackend>(state);
    };
    storage_ = std::make_unique<ulvi::KarvoSecureStorage>(std::move(o));
    store_ = makeStore();
  }

  // A test can call this again for a second store over the same storage, which then starts from
  // what the first one saved, as after a restart.
  std::unique_ptr<Store> makeStore() {
    Store::Options options;
    options.credentialIterations = 1000;  // records carry their count; decryption reads it back
    return std::make_unique<Store>(*storage_, options, scheduler_);
  }

  template <class T>
  decltype(auto) run(base::async::Task<T> task) {
    return drive(scheduler_, std::move(task));
  }

  // An absent argument leaves its key out of the JSON instead of writing null or an empty text, so
  // the user is parsed from data that lacks the field.
  static ulvi::User user(std::optional<std::string> email, std::optional<std::string> username,
                         std::optional<std::string> label) {
    Json data = Json::object();
    if (email) data["email"] = *email;
    if (username) data["username"] = *username;
    if (label) data["organizationLabel"] = *label;
    return ulvi::User::fromJson(data);
  }

  // A user known by that user name only (its login identifier).
  static ulvi::User named(const std::string& username) { return user(std::nullopt, username, std::nullopt); }

  // Reads the map directly, past the storage and its failure sets, so it works even for a key
  // whose reads are made to fail.
  std::optional<std::string> stored(const std::string& key) const {
    auto it = state_->values.find(key);
    if (it == state_->values.end()) return std::nullopt;
    return it->second;
  }
  // Without a stored history this parses the word null and gives a null Json, so a test can check
  // for "never written" without a special case.
  Json storedHistory() const { return Json::parse(stored("login_history").value_or("null")); }

  // Keeps the order of the store's list, so tests can check the ordering as well as the contents.
  std::vector<std::string> usernames() const {
    std::vector<std::string> out;
    for (const auto& r : store_->loginHistory().peek()) out.push_back(r.username);
    return out;
  }

  // Looks for the text inside one line at a time; a text spread over two printed lines is not
  // found.
  bool printed(std::string_view text) const {
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // True when any printed line or stored value holds `secret`.
  bool leaked(std::string_view secret) const {
    // Covers both ways out of the store: the console, through the captured lines, and the storage,
    // through the raw values.
    if (printed(secret)) return true;
    for (const auto& kv : state_->values)
      if (kv.second.find(secret) != std::string::npos) return true;
    return false;
  }

  // Comes first because the guard below and the logger both take it; members are destroyed in
  // reverse order, so it outlives them.
  base::async::ManualScheduler scheduler_;
  base::async::ScopedScheduler scopedScheduler_{scheduler_};
  base::sys::FakeEnvironment env_;
  base::sys::ScopedEnvironment scopedEnv_{env_};
  // Machine paths point below the test's temporary directory, so code that asks for them gets no
  // real system folder.
  base::sys::MachinePaths paths_{std::filesystem::path(::testing::TempDir()) / "tevra-login-history-root"};
  base::sys::ScopedMachinePaths scopedPaths_{paths_};
  // 2026-03-10T08:00:00Z, with a microsecond part so the stored form shows it.
  base::sys::FakeClock clock_{std::chrono::sys_days{std::chrono::year{2026} / 3 / 10} + std::chrono::hours(8)};
  base::sys::ScopedClock scopedClock_{clock_};
  ulvi::Logger logger_{scheduler_};
  ulvi::ScopedLogger scopedLogger_{logger_};
  std::vector<std::string> lines_;
  // Stores a copy of each line, as the view may not outlive the call. It writes to `lines_`, which
  // is declared before it and so exists from the first line until the sink is gone.
  ulvi::ScopedConsoleSink sink_{[this](std::string_view line) { lines_.emplace_back(line); }};
  std::shared_ptr<HistoryStorageState> state_ = std::make_shared<HistoryStorageState>();
  // Declared before `store_`, which is built on it, so the store is destroyed first.
  std::unique_ptr<ulvi::KarvoSecureStorage> storage_;
  std::unique_ptr<Store> store_;
};

}  // namespace tevra::test
