/*
 * Wipes with OPENSSL_cleanse, which the optimiser cannot drop as it may memset.
 */
#include "base/crypto/secure_bytes.h"

#include <openssl/crypto.h>

namespace base::crypto {

void detail::cleanse(void* p, std::size_t n) noexcept {
  if (p != nullptr && n != 0) OPENSSL_cleanse(p, n);
}

}  // namespace base::crypto
