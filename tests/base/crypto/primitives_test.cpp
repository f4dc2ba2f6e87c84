// SHA-256, HMAC, PBKDF2, HKDF, random, Base64 and hex.
#include <gtest/gtest.h>

#include "base/crypto/byte_view.h"
#include "base/crypto/digest.h"
#include "base/crypto/encoding.h"
#include "base/crypto/errors.h"
#include "base/crypto/kdf.h"
#include "base/crypto/random.h"

using namespace base::crypto;

TEST(Digest, Sha256) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hexEncode(sha256(std::string("abc"))), sha256Hex("abc"));
}

TEST(Digest, Md5Rfc1321Vectors) {
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Digest, HmacSha256Rfc4231Case2) {
  EXPECT_EQ(hexEncode(hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Kdf, Pbkdf2Sha256) {
  EXPECT_EQ(hexEncode(pbkdf2Sha256("password", "salt", 1, 32)),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  EXPECT_EQ(hexEncode(pbkdf2Sha256("password", "salt", 2, 32)),
            "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
  EXPECT_EQ(hexEncode(pbkdf2Sha256("password", "salt", 4096, 32)),
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
  // RFC 7914 §11.
  EXPECT_EQ(hexEncode(pbkdf2Sha256(SecureString("passwd"), "salt", 1, 64)),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
  EXPECT_THROW(pbkdf2Sha256("password", "salt", 0, 32), CryptoError);
}

TEST(Kdf, HkdfSha256Rfc5869) {
  const Bytes ikm(22, 0x0b);
  // Test case 1.
  EXPECT_EQ(hexEncode(hkdfSha256(ikm, hexDecode("000102030405060708090a0b0c"), hexDecode("f0f1f2f3f4f5f6f7f8f9"), 42)),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
  // Test case 3: no salt, no info.
  EXPECT_EQ(hexEncode(hkdfSha256(ikm, {}, {}, 42)),
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
  EXPECT_THROW(hkdfSha256(ikm, {}, {}, 255 * 32 + 1), CryptoError);
}

TEST(Random, BytesDiffer) {
  EXPECT_EQ(randomBytes(0).size(), 0u);
  EXPECT_NE(randomBytes(32), randomBytes(32));
  EXPECT_EQ(randomSecret(16).size(), 16u);
}

TEST(Encoding, Base64Rfc4648Table) {
  const std::pair<const char*, const char*> table[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : table) {
    EXPECT_EQ(base64Encode(plain), encoded);
    EXPECT_EQ(ByteView(base64Decode(encoded)).asString(), plain);
  }
  for (const char* bad : {"Zg", "Zg=", "Zm9v\n", "Z===", "Zg==Zg==", "Zm-v", "*m9v"}) {
    EXPECT_THROW(base64Decode(bad), CryptoError) << bad;
  }
}

TEST(Encoding, Base64UrlWithoutPadding) {
  const Bytes bytes = {0xfb, 0xff, 0xbf};
  EXPECT_EQ(base64Encode(bytes), "+/+/");
  EXPECT_EQ(base64UrlEncode(bytes), "-_-_");
  EXPECT_EQ(base64UrlEncode("f"), "Zg");
  EXPECT_EQ(base64UrlDecode("-_-_"), bytes);
  EXPECT_EQ(ByteView(base64UrlDecode("Zm9vYg")).asString(), "foob");
  EXPECT_EQ(ByteView(base64UrlDecode("Zm9vYg==")).asString(), "foob");  // padding tolerated
  // A JWT payload segment.
  EXPECT_EQ(ByteView(base64UrlDecode("eyJzdWIiOiIxMjM0NTY3ODkwIn0")).asString(), R"({"sub":"1234567890"})");
  EXPECT_THROW(base64UrlDecode("+/+/"), CryptoError);
  EXPECT_THROW(base64UrlDecode("Zm9vY"), CryptoError);
}

TEST(Encoding, Hex) {
  EXPECT_EQ(hexEncode(Bytes{0x00, 0xab, 0xff}), "00abff");
  EXPECT_EQ(hexDecode("00ABff"), (Bytes{0x00, 0xab, 0xff}));
  EXPECT_THROW(hexDecode("abc"), CryptoError);
  EXPECT_THROW(hexDecode("zz"), CryptoError);
}

TEST(Bytes, ConstantTimeEqualsAndSecureTypes) {
  EXPECT_TRUE(constantTimeEquals("abc", std::string("abc")));
  EXPECT_FALSE(constantTimeEquals("abc", "abd"));
  EXPECT_FALSE(constantTimeEquals("abc", "ab"));
  EXPECT_TRUE(constantTimeEquals("", Bytes{}));
  SecureBytes secret = {1, 2, 3};
  secret.resize(4096);  // growth frees (and wipes) the old buffer
  EXPECT_EQ(secret[2], 3);
  SecureString pin("1234");
  std::string_view view = pin;
  EXPECT_EQ(view, "1234");
}
