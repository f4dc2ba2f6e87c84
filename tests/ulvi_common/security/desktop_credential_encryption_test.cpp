/*
 * Checks that a password sealed with a PIN or a drawn pattern comes back with the same secret and
 * is refused with another one or after a change to the record. The record carries its own
 * iteration count, which lets most tests use a cheap derivation while one test measures the
 * default. Costs are taken as CPU time of the calling thread.
 */
#include "ulvi_common/security/desktop_credential_encryption.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdio>

#include "base/crypto/encoding.h"

namespace {

using ulvi::CredentialEncryptionError;
using Dce = ulvi::DesktopCredentialEncryption;

// AddressSanitizer intercepts OpenSSL's memory calls and makes a derivation about ten times slower (g++ says
// so with __SANITIZE_ADDRESS__, clang with __has_feature).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVRA_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TEVRA_TEST_UNDER_ASAN)
// No upper bound there: with the leak check's full unwinding every allocation of OpenSSL is slow.
constexpr auto kSlowest = std::chrono::hours(1);
#else
constexpr auto kSlowest = std::chrono::seconds(3);
#endif

// The CPU time of this thread: what a derivation costs, whatever else the machine is doing meanwhile.
std::chrono::nanoseconds threadCpuTime() {
  // This clock counts the calling thread alone, so it measures a derivation as long as that runs
  // on the thread that asked for it.
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Fast derivations for the behaviour tests; the record carries its count, so decryption follows it.
constexpr std::uint32_t kFew = 1000;

std::string decryptError(const std::string& text, const std::string& pin) {
  try {
    Dce::decryptPasswordWithPin(text, pin);
  } catch (const CredentialEncryptionError& e) {
    return e.what();
  }
  // Returned when the decryption succeeds. It lacks the expected French prefix, so a change that
  // goes unnoticed fails the check in the caller.
  return "no error";
}

TEST(DesktopCredentialEncryption, RoundTripsWithAFreshTextEachTime) {
  const std::vector<std::string> passwords{"", "a", "0123456789abcdef", "mot de passe é ü 🙂",
                                           std::string(1000, 'x')};
  const std::vector<int> pattern{0, 4, 8, 5};
  for (const auto& password : passwords) {
    SCOPED_TRACE(password.substr(0, 20));
    const auto one = Dce::encryptPasswordWithPin(password, "1234", kFew);
    const auto two = Dce::encryptPasswordWithPin(password, "1234", kFew);
    // The same password, PIN and count must still give two different texts, each of which opens.
    EXPECT_NE(one, two);
    EXPECT_EQ(Dce::decryptPasswordWithPin(one, "1234"), password);
    EXPECT_EQ(Dce::decryptPasswordWithPin(two, "1234"), password);
    const auto drawn = Dce::encryptPasswordWithPattern(password, pattern, kFew);
    EXPECT_EQ(Dce::decryptPasswordWithPattern(drawn, pattern), password);
    // A pattern is turned into its numbers joined by "-" and then treated as a PIN, so {0, 4, 8,
    // 5} opens with "0-4-8-5". Changing that form would lock out records already made with a
    // pattern.
    EXPECT_EQ(Dce::decryptPasswordWithPin(drawn, "0-4-8-5"), password);
  }
}

TEST(DesktopCredentialEncryption, WrongSecretOrAnyChangeIsDetected) {
  const auto good = Dce::encryptPasswordWithPin("secret", "1234", kFew);
  // The offsets used below follow the record: version at 0, iteration count in bytes 1 to 4, salt
  // from 5, nonce from 21, ciphertext from 33 and the tag at the end.
  const auto bytes = base::crypto::base64Decode(good);
  const auto changed = [&](std::size_t i, std::uint8_t mask = 0x01) {
    auto b = bytes;
    // Flipping a bit with XOR is sure to alter the byte whatever it held. For the count it turns
    // 1000 (0x3E8) into 1001 (0x3E9), which is still plausible but derives another key.
    b[i] ^= mask;
    return base::crypto::base64Encode(b);
  };
  auto hugeCount = bytes;
  // All four bytes set make a count of 4294967295. It has to be refused before deriving, or the
  // time limit below could not be met.
  hugeCount[1] = hugeCount[2] = hugeCount[3] = hugeCount[4] = 0xFF;
  struct Case {
    const char* name;
    std::string text;
    std::string pin;
  };
  const std::vector<Case> cases{
      {"wrong PIN", good, "1235"},
      {"empty PIN", good, ""},
      {"version", changed(0), "1234"},
      {"iteration count", changed(4), "1234"},
      {"salt", changed(5), "1234"},
      {"nonce", changed(21), "1234"},
      {"ciphertext", changed(33), "1234"},
      {"tag", changed(bytes.size() - 1, 0x80), "1234"},
      {"truncated", base::crypto::base64Encode(base::crypto::ByteView(bytes).subview(0, 48)), "1234"},
      {"not Base64", "%%%%", "1234"},
      {"absurd iteration count", base::crypto::base64Encode(hugeCount), "1234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = threadCpuTime();
    const auto error = decryptError(c.text, c.pin);
    EXPECT_TRUE(error.starts_with("Erreur lors du déchiffrement: ")) << error;
    EXPECT_LT(threadCpuTime() - started, std::chrono::seconds(2));
  }

  // The separator keeps patterns apart: without it {1, 2, 3} and {12, 3} would both read "123".
  const auto drawn = Dce::encryptPasswordWithPattern("secret", {1, 2, 3}, kFew);
  EXPECT_THROW(Dce::decryptPasswordWithPattern(drawn, {3, 2, 1}), CredentialEncryptionError);
  EXPECT_THROW(Dce::decryptPasswordWithPattern(drawn, {12, 3}), CredentialEncryptionError) << "\"1-2-3\" vs \"12-3\"";
}

TEST(DesktopCredentialEncryption, DefaultDerivationIsRecordedAndTakesItsTime) {
  const auto started = threadCpuTime();
  const auto text = Dce::encryptPasswordWithPin("secret", "1234");
  const auto took = threadCpuTime() - started;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  std::printf("one derivation of %u iterations took %lld ms of CPU time\n", Dce::kPbkdf2Iterations,
              static_cast<long long>(ms));
  // CPU time, so a loaded machine does not stretch it; loose on purpose: the point is that it is neither instant
  // nor stalling.
  EXPECT_GT(took, std::chrono::milliseconds(20));
  EXPECT_LT(took, kSlowest);

  const auto bytes = base::crypto::base64Decode(text);
  // The count is stored with its highest byte first. The first byte is widened to unsigned before
  // the shift by 24, since as a plain int its top bit would land in the sign.
  const std::uint32_t recorded = (std::uint32_t{bytes[1]} << 24) | (bytes[2] << 16) | (bytes[3] << 8) | bytes[4];
  EXPECT_EQ(bytes[0], Dce::kFormatVersion);
  EXPECT_EQ(recorded, Dce::kPbkdf2Iterations);
  EXPECT_EQ(Dce::decryptPasswordWithPin(text, "1234"), "secret");

  try {
    // A count of zero would mean no derivation at all; it is refused with the same error type and
    // message prefix as other encryption failures.
    Dce::encryptPasswordWithPin("secret", "1234", 0);
    ADD_FAILURE() << "a zero count must be refused";
  } catch (const CredentialEncryptionError& e) {
    EXPECT_TRUE(std::string_view(e.what()).starts_with("Erreur lors du chiffrement: ")) << e.what();
  }
}

}  // namespace
