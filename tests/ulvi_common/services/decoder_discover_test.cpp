/*
 * Encrypts test credentials with RSA keys generated in the process and checks what
 * decryptTokenData makes of the resulting tokens. Each test writes a PEM key into the fixture's
 * machine, builds a token, and drives the decryption task on the fixture's scheduler. Failures
 * come in two kinds that callers can tell apart by text: decode or parse trouble with its detail,
 * and a single general message for a missing, refused or wrong key and for failed decryption.
 * Several tests also search the printed log, which must carry the reason where the error hides it,
 * but not the password.
 */
#include "ulvi_common/services/decoder_discover.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>
#include <vector>

#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "machine_fixture.h"
#include "tests/support/drive.h"

namespace ulvi {
namespace {

using base::json::Json;
using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Lies under the fixture's HOME, /home/test, so changing or unsetting HOME changes whether the
// decoder finds the key.
constexpr std::string_view kKeyPath = "/home/test/.ssh/id_rsa_private.pem";
constexpr std::string_view kSecondMessage =
    "Decryption failed. Ensure the token is valid and the private key is correct.";

// Keys are made at run time, once per program: no private key lives in the tree.
EVP_PKEY* machineKey() {
  // The static is filled on the first call and reused afterwards, so a PEM and a token made in
  // different places belong to the same pair. The pointer stays owned here; callers must not free
  // it.
  static PKey key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  return key.get();
}
EVP_PKEY* otherKey() {
  static PKey key(EVP_RSA_gen(2048), &EVP_PKEY_free);
  return key.get();
}

// With pkcs1 true the key is written in the traditional RSA layout, otherwise as PKCS#8. No cipher
// is passed, so both forms are unencrypted.
std::string pemOf(EVP_PKEY* key, bool pkcs1) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  const int ok = pkcs1 ? PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                       : PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(ok, 1);
  char* data = nullptr;
  // The pointer refers to memory owned by the BIO, so the text is copied into a string before the
  // BIO is freed on return.
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

// The digest is set for both OAEP and its mask function, MGF1. Passing SHA-1 therefore yields a
// well-formed token that a SHA-256 decoder cannot unpad.
std::string tokenFor(EVP_PKEY* key, std::string_view plain, const EVP_MD* md = EVP_sha256()) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  EXPECT_EQ(EVP_PKEY_encrypt_init(ctx.get()), 1);
  EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING), 1);
  EXPECT_EQ(EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), md), 1);
  EXPECT_EQ(EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), md), 1);
  std::size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
  // With a null output this call only reports the room needed, 256 bytes for a 2048-bit key; the
  // second call encrypts and sets the length really used.
  EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, plain.size()), 1);
  std::vector<unsigned char> out(len);
  EXPECT_EQ(EVP_PKEY_encrypt(ctx.get(), out.data(), &len, in, plain.size()), 1);
  out.resize(len);
  return base::crypto::base64Encode(out);
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text. Replacing "\n" with "\r\n" would otherwise find
  // its own newline again and never end.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

class DecoderDiscoverTest : public test::MachineTest {
 protected:
  void installKey(const std::string& pem, unsigned mode = 0600) { write(kKeyPath, pem, mode); }

  Json decrypt(std::string token) { return tevra::test::drive(scheduler_, decryptTokenData(std::move(token))); }
  // Turns the expected exception into its text for comparison. Success gives "no error", which
  // matches none of the expected messages; another exception type escapes and fails the test.
  std::string failure(std::string token) {
    try {
      decrypt(std::move(token));
    } catch (const TokenDecryptionError& e) {
      return e.what();
    }
    return "no error";
  }

  const std::string credentials_ = R"({"username":"kiosk-unit-4","password":"Pw-9f2!x"})";
};

TEST_F(DecoderDiscoverTest, DecryptsAnOaepSha256TokenWhateverThePemLayout) {
  const std::string clean = pemOf(machineKey(), /*pkcs1=*/true);
  const std::string token = tokenFor(machineKey(), credentials_);
  for (const std::string& pem : {clean, replaceAll(clean, "\n", "\r\n"), replaceAll(clean, "\n", "  \n\n")}) {
    installKey(pem);
    const Json got = decrypt(token);
    EXPECT_EQ(got, Json::parse(credentials_));
    EXPECT_EQ(got["username"], "kiosk-unit-4");
    EXPECT_EQ(got["password"], "Pw-9f2!x");
  }
  const std::string log = printed();
  EXPECT_EQ(log.find("Pw-9f2!x"), std::string::npos);
  // The header line takes 32 characters with its newline, so characters 40 to 79 fall inside the
  // first 64-character line of key data and contain no line break.
  EXPECT_EQ(log.find(clean.substr(40, 40)), std::string::npos);  // no key text either
}

TEST_F(DecoderDiscoverTest, RefusesPkcs8KeysWithTheFormatError) {
  const std::string pkcs8 = pemOf(machineKey(), /*pkcs1=*/false);
  try {
    parsePrivateKeyFromPem(pkcs8);
    FAIL() << "a PKCS#8 key was accepted";
  } catch (const KeyFormatError& e) {
    // The outer PKCS#8 sequence holds a version, an algorithm and the wrapped key, hence 3
    // elements, while a PKCS#1 RSA key holds 9 integers.
    EXPECT_STREQ(e.what(), "Unsupported PEM format: Expected 9 elements for PKCS#1 RSA Private Key, found 3");
  }
  installKey(pkcs8);
  // The caller gets only the general message; the element count is found in the log alone.
  EXPECT_EQ(failure(tokenFor(machineKey(), credentials_)), kSecondMessage);
  EXPECT_NE(printed().find("found 3"), std::string::npos);
}

TEST_F(DecoderDiscoverTest, RefusesAKeyFileOthersCanRead) {
  installKey(pemOf(machineKey(), true), 0644);
  EXPECT_EQ(failure(tokenFor(machineKey(), credentials_)), kSecondMessage);
  const std::string log = printed();
  EXPECT_NE(log.find("[USER]"), std::string::npos);
  EXPECT_NE(log.find("Private key file refused: it is readable by group or others (mode 644)"), std::string::npos);
  // Asked for directly, the refused key is an empty optional, not an exception.
  EXPECT_TRUE(tevra::test::drive(scheduler_, getPrivateKey()) == std::nullopt);
}

TEST_F(DecoderDiscoverTest, BadTokensAndPlaintextsGiveTheirMessage) {
  installKey(pemOf(machineKey(), true));
  const std::string good = tokenFor(machineKey(), credentials_);
  // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
  // message is left free.
  const std::string notBase64 = failure("not base64!");
  EXPECT_EQ(notBase64.rfind("Failed to decode or parse data: ", 0), 0u) << notBase64;

  const std::string notJson = failure(tokenFor(machineKey(), "username=Pw-9f2!x"));
  EXPECT_EQ(notJson, "Failed to decode or parse data: the plaintext is not valid JSON");
  // These bytes are neither UTF-8 nor JSON, and the UTF-8 message is the one expected, so the
  // encoding has to be judged before the JSON.
  EXPECT_EQ(failure(tokenFor(machineKey(), "\xff\xfe{}")),
            "Failed to decode or parse data: the plaintext is not valid UTF-8");

  const auto raw = base::crypto::base64Decode(good);
  // The array row decrypts and parses, yet gets the general message because it is not an object.
  // The truncated row keeps 255 of 256 bytes, so it is valid base64 but not a full RSA block.
  const std::vector<std::pair<std::string, std::string>> second = {
      {"array plaintext", tokenFor(machineKey(), R"(["kiosk","pw"])")},
      {"another key", tokenFor(otherKey(), credentials_)},
      {"SHA-1 padding", tokenFor(machineKey(), credentials_, EVP_sha1())},
      {"truncated", base::crypto::base64Encode(base::crypto::ByteView(raw.data(), raw.size() - 1))},
  };
  for (const auto& [name, token] : second) EXPECT_EQ(failure(token), kSecondMessage) << name;
  // Two blocks: the ciphertext twice.
  std::vector<std::uint8_t> twice(raw.begin(), raw.end());
  // 512 bytes, each half decryptable alone: a longer ciphertext must be refused, not decrypted
  // block by block.
  twice.insert(twice.end(), raw.begin(), raw.end());
  EXPECT_EQ(failure(base::crypto::base64Encode(twice)), kSecondMessage);
  EXPECT_EQ(printed().find("Pw-9f2!x"), std::string::npos);
}

TEST_F(DecoderDiscoverTest, MissingKeyOrHomeAndAReplacedKey) {
  const std::string token = tokenFor(machineKey(), credentials_);
  EXPECT_EQ(failure(token), kSecondMessage);
  // The token is decoded before the missing key is noticed.
  EXPECT_EQ(failure("%%%").rfind("Failed to decode or parse data: ", 0), 0u);
  env_.unset("HOME");
  try {
    tevra::test::drive(scheduler_, readPrivateKeyPemFromFile());
    FAIL() << "no error without HOME";
  } catch (const KeyFileError& e) {
    EXPECT_NE(std::string(e.what()).find("HOME environment variable not available"), std::string::npos);
  }
  env_.set("HOME", "/home/test");

  installKey(pemOf(otherKey(), true));
  // The token was made for the other pair, so this key fails. The same token succeeds once the
  // file is replaced, which would break if the first key were cached.
  EXPECT_EQ(failure(token), kSecondMessage);
  installKey(pemOf(machineKey(), true));  // read afresh on the next call
  EXPECT_EQ(decrypt(token)["username"], "kiosk-unit-4");
}

}  // namespace
}  // namespace ulvi
