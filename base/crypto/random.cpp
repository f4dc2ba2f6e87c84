/*
 * Draws random bytes from OpenSSL in randomFill, which both allocating functions call on a buffer
 * already sized to n.
 */
#include "base/crypto/random.h"

#include <openssl/rand.h>

#include <algorithm>

#include "base/crypto/openssl_util.h"

namespace base::crypto {

void randomFill(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // RAND_bytes takes an int count, so a larger buffer is filled in pieces of at most 1 GiB.
    const std::size_t chunk = std::min<std::size_t>(out.size() - done, 1U << 30);
    if (RAND_bytes(out.data() + done, static_cast<int>(chunk)) != 1) detail::fail("random bytes unavailable");
    done += chunk;
  }
}

Bytes randomBytes(std::size_t n) {
  Bytes out(n);
  randomFill(out);
  return out;
}

SecureBytes randomSecret(std::size_t n) {
  SecureBytes out(n);
  randomFill(out);
  return out;
}

}  // namespace base::crypto
