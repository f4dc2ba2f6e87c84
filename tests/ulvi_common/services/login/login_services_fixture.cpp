/*
 * Gives each login test a private file tree, a fake environment and a secure storage whose
 * contents sit in a map the test can read and change. The constructor prepares the environment
 * first and then runs the storage's initialization to its end, so derived fixtures can use
 * storage_ at once. Asynchronous work advances only while a test pumps it.
 */
#include "tests/ulvi_common/services/login/login_services_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "ulvi_common/security/secure_storage_backend.h"

namespace ulvi::test {
namespace {

std::filesystem::path makeRoot() {
  std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "tevra-login-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder, so the template must be a
  // writable string and each test gets a unique root.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// Keeps its values in a map shared with the fixture, so they outlive the backend and tests can
// look at them without going through the storage.
class MemoryBackend final : public SecureStorageBackend {
 public:
  explicit MemoryBackend(std::shared_ptr<std::map<std::string, std::string>> values) : values_(std::move(values)) {}
  std::string_view name() const override { return "MemoryBackend"; }
  bool isEncrypted() const override { return false; }
  std::optional<std::string> get(std::string_view key) override {
    auto it = values_->find(std::string(key));
    if (it == values_->end()) return std::nullopt;
    return it->second;
  }
  void set(std::string_view key, std::string_view value) override { (*values_)[std::string(key)] = value; }
  void remove(std::string_view key) override { values_->erase(std::string(key)); }
  void clear() override { values_->clear(); }
  Listing list() override {
    Listing l;
    for (const auto& kv : *values_) l.pairs.push_back(kv);
    return l;
  }

 private:
  std::shared_ptr<std::map<std::string, std::string>> values_;
};

}  // namespace

LoginServicesTest::LoginServicesTest() : root_(makeRoot()), paths_(root_) {
  env_.set("HOME", "/home/test");
  env_.set("ENABLE_SMART_PRINT", "true");
  for (auto category : Logger::kFixedCategories) env_.set("ENABLE_LOG_" + std::string(category), "true");
  KarvoSecureStorage::Options o;
  o.folder = root_ / "secure_storage";
  o.processRunner = std::make_shared<base::sys::FakeProcessRunner>();
  o.hostName = [] { return std::string("test-host"); };
  // Copies the shared pointer, not the map, so stored() sees what the storage writes. The path and
  // key handed in are ignored.
  o.openEncrypted = [values = values_](const std::filesystem::path&, const std::string&) {
    return std::make_unique<MemoryBackend>(values);
  };
  storage_ = std::make_shared<KarvoSecureStorage>(std::move(o));
  tevra::test::drive(scheduler_, storage_->init());
}

LoginServicesTest::~LoginServicesTest() {
  // The error_code overload reports failure without throwing, which matters in a destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path LoginServicesTest::write(std::string_view path, std::string_view content, unsigned mode) {
  // Maps a path such as /home/test/.ssh to its place under the temporary root, leaving the real
  // machine's files alone.
  auto real = paths_.resolve(path);
  std::filesystem::create_directories(real.parent_path());
  // The unnamed stream closes at the end of this statement, so the content is on file before the
  // mode is changed.
  std::ofstream(real, std::ios::binary | std::ios::trunc) << content;
  ::chmod(real.c_str(), mode);
  return real;
}

// Looks at one line at a time, so text that runs over a line break is not found.
bool LoginServicesTest::printed(std::string_view text) const {
  for (const auto& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::string LoginServicesTest::printedText() const {
  std::string all;
  for (const auto& line : lines_) all += line + "\n";
  return all;
}

std::optional<std::string> LoginServicesTest::stored(const std::string& key) const {
  auto it = values_->find(key);
  if (it == values_->end()) return std::nullopt;
  return it->second;
}

bool LoginServicesTest::pumpUntil(tevra::test::FunctionRef<bool()> done) {
  return tevra::test::pumpGlib([&] {
    // Scheduled work is drained before each look at the condition, since network replies arriving
    // through GLib may have queued more of it.
    scheduler_.runUntilIdle();
    return done();
  });
}

}  // namespace ulvi::test
