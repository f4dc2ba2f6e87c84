#include "base/crypto/aes_gcm.h"

#include <gtest/gtest.h>

#include "base/crypto/encoding.h"
#include "base/crypto/errors.h"
#include "base/crypto/random.h"

using namespace base::crypto;

namespace {

std::string hex(ByteView b) { return hexEncode(b); }

// "Test Case 16" of McGrew & Viega's GCM paper: AES-256, 96-bit IV, with AAD.
const Bytes kKey16 = hexDecode("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
const Bytes kIv16 = hexDecode("cafebabefacedbaddecaf888");
const Bytes kPt16 = hexDecode(
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
    "57ba637b39");
const Bytes kAad16 = hexDecode("feedfacedeadbeeffeedfacedeadbeefabaddad2");
const std::string kCt16 =
    "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0a"
    "bcc9f662";
const std::string kTag16 = "76fc6ece0f4e1768cddf8853bb2d551b";

}  // namespace

TEST(AesGcm, McGrewViegaCase16WithAad) {
  EXPECT_EQ(hex(aesGcmEncrypt(kKey16, kIv16, kPt16, kAad16)), kCt16 + kTag16);
  SecureBytes pt = aesGcmDecrypt(kKey16, kIv16, hexDecode(kCt16 + kTag16), kAad16);
  EXPECT_EQ(hex(pt), hex(kPt16));
}

TEST(AesGcm, McGrewViegaCases13And14ZeroKey) {
  const Bytes key(32, 0), iv(12, 0);
  EXPECT_EQ(hex(aesGcmEncrypt(key, iv, Bytes{})), "530f8afbc74536b9a963b4f1c4cb738b");
  EXPECT_EQ(hex(aesGcmEncrypt(key, iv, Bytes(16, 0))),
            "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
  EXPECT_TRUE(aesGcmDecrypt(key, iv, hexDecode("530f8afbc74536b9a963b4f1c4cb738b")).empty());
}

TEST(AesGcm, SealOpenRoundTripWithFreshNonces) {
  const SecureBytes key = randomSecret(32);
  const Bytes a = seal(key, "attack at dawn", "header");
  const Bytes b = seal(key, "attack at dawn", "header");
  EXPECT_EQ(a.size(), 14 + kAesGcmOverhead);
  EXPECT_NE(a, b);  // a new nonce each time
  EXPECT_EQ(ByteView(open(key, a, "header")).asString(), "attack at dawn");
  EXPECT_TRUE(open(key, seal(key, "")).empty());
}

TEST(AesGcm, TamperingFails) {
  const SecureBytes key = randomSecret(32);
  const Bytes sealed = seal(key, "secret", "aad");
  for (std::size_t at : {std::size_t{0}, kAesGcmNonceSize, sealed.size() - 1}) {  // nonce, ciphertext, tag
    Bytes bad = sealed;
    bad[at] ^= 1;
    EXPECT_THROW(open(key, bad, "aad"), CryptoError) << "byte " << at;
  }
  EXPECT_THROW(open(key, sealed, "aad!"), CryptoError);
  EXPECT_THROW(open(key, sealed), CryptoError);
  EXPECT_THROW(open(randomSecret(32), sealed, "aad"), CryptoError);
  EXPECT_THROW(open(key, ByteView(sealed).subview(0, kAesGcmOverhead - 1), "aad"), CryptoError);
  EXPECT_THROW(seal(Bytes(16, 0), "x"), CryptoError);  // AES-128 key size
  EXPECT_THROW(aesGcmEncrypt(kKey16, Bytes(8, 0), "x"), CryptoError);
}
