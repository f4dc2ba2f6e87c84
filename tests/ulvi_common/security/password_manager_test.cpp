#include "ulvi_common/security/password_manager.h"

#include <stdexcept>

#include "base/async/combinators.h"
#include "base/crypto/encoding.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"

namespace {

using ulvi::CredentialEncryptionError;
using ulvi::PasswordManager;
using Passwords = tevra::test::SecureStorageTest;

template <class T>
std::string errorOf(T&& run) {
  try {
    run();
  } catch (const CredentialEncryptionError& e) {
    return e.what();
  }
  return "no error";
}

class BrokenStore final : public ulvi::KeyValueSecretStore {
 public:
  base::async::Task<std::optional<std::string>> read(std::string) override {
    throw std::runtime_error("storage offline");
    co_return std::nullopt;
  }
  base::async::Task<void> write(std::string, std::string) override { co_return; }
};

// Answers every call a turn of the loop later, as a store on disk or over D-Bus may.
class SlowStore final : public ulvi::KeyValueSecretStore {
 public:
  base::async::Task<std::optional<std::string>> read(std::string key) override {
    co_await base::async::delay(std::chrono::milliseconds(5));
    co_return co_await inner.read(std::move(key));
  }
  base::async::Task<void> write(std::string key, std::string value) override {
    co_await base::async::delay(std::chrono::milliseconds(5));
    co_await inner.write(std::move(key), std::move(value));
  }
  ulvi::InMemoryKeyValueSecretStore inner;
};

TEST_F(Passwords, EachEncryptionIsFreshAndStaysReadableAfterARestart) {
  std::string first;
  {
    auto storage = makeStorage();
    PasswordManager manager(*storage);
    EXPECT_TRUE(run(manager.isEncryptionReady()));
    first = run(manager.encryptPassword("pässwörd 1"));
    const auto second = run(manager.encryptPassword("pässwörd 1"));
    EXPECT_NE(first, second);
    EXPECT_EQ(run(manager.decryptPassword(second)), "pässwörd 1");
    EXPECT_EQ(run(manager.decryptPassword(run(manager.encryptPassword("")))), "");
    const auto stored = run(storage->getAllKeysAndValues());
    EXPECT_EQ(base::crypto::base64Decode(stored.at("encryption_key")).size(), 32u);
    EXPECT_FALSE(stored.contains("encryption_iv")) << "no vector is kept for reuse";
  }
  auto storage = makeStorage();
  PasswordManager manager(*storage);
  EXPECT_EQ(run(manager.decryptPassword(first)), "pässwörd 1");
}

TEST_F(Passwords, TamperedOrForeignTextIsRefused) {
  ulvi::InMemoryKeyValueSecretStore store;
  PasswordManager manager(store);
  const auto good = base::crypto::base64Decode(run(manager.encryptPassword("secret")));
  const auto flipped = [&](std::size_t i) {
    auto b = good;
    b[i] ^= 0x01;
    return base::crypto::base64Encode(b);
  };
  ulvi::InMemoryKeyValueSecretStore otherStore;
  PasswordManager other(otherStore);
  const std::vector<std::pair<const char*, std::string>> cases{
      {"version byte", flipped(0)},
      {"nonce", flipped(1)},
      {"ciphertext", flipped(13)},
      {"tag", flipped(good.size() - 1)},
      {"truncated", base::crypto::base64Encode(base::crypto::ByteView(good).subview(0, good.size() - 1))},
      {"empty", ""},
      {"not Base64", "not base64!"},
      {"another key", run(other.encryptPassword("secret"))},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const auto error = errorOf([&, &text = text] { run(manager.decryptPassword(text)); });
    EXPECT_TRUE(error.starts_with("Failed to decrypt password: ")) << error;
  }
}

// Two first encryptions in flight at once must not each make (and store) a key of their own.
TEST_F(Passwords, ConcurrentFirstUsesShareOneKey) {
  SlowStore store;
  PasswordManager manager(store);
  auto ta = manager.encryptPassword("alpha");
  auto tb = manager.encryptPassword("beta");
  auto ready = manager.isEncryptionReady();
  const auto a = run(std::move(ta));
  const auto b = run(std::move(tb));
  EXPECT_TRUE(run(std::move(ready)));
  EXPECT_EQ(store.inner.writeCount(), 1);

  PasswordManager restarted(store);
  EXPECT_EQ(run(restarted.decryptPassword(a)), "alpha");
  EXPECT_EQ(run(restarted.decryptPassword(b)), "beta");
}

TEST_F(Passwords, UnusableKeyMeansNotReadyAndNothingIsReplaced) {
  BrokenStore broken;
  PasswordManager offline(broken);
  EXPECT_FALSE(run(offline.isEncryptionReady()));
  const auto error = errorOf([&] { run(offline.encryptPassword("x")); });
  EXPECT_EQ(error, "Failed to encrypt password: Failed to initialize encryption: storage offline");

  ulvi::InMemoryKeyValueSecretStore store;
  run(store.write("encryption_key", base::crypto::base64Encode(std::string_view("sixteen bytes!!!"))));
  PasswordManager damaged(store);
  EXPECT_FALSE(run(damaged.isEncryptionReady()));
  EXPECT_EQ(store.writeCount(), 1) << "a damaged key is reported, not overwritten";
}

TEST(PasswordManagerText, ValidEncryptedStringMeansValidBase64) {
  const std::vector<std::pair<const char*, bool>> cases{
      {"AQIDBA==", true}, {"", true}, {"AQID$A==", false}, {"AQI", false}, {"AQ=D", false}};
  for (const auto& [text, valid] : cases) EXPECT_EQ(PasswordManager::isValidEncryptedString(text), valid) << text;
}

}  // namespace
