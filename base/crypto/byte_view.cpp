/*
 * Compares byte views with CRYPTO_memcmp; empty ones return early, since their pointers may be
 * null.
 */
#include "base/crypto/byte_view.h"

#include <openssl/crypto.h>

namespace base::crypto {

bool constantTimeEquals(ByteView a, ByteView b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace base::crypto
