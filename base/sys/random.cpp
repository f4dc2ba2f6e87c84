/*
 * Fills a buffer from OpenSSL in pieces and spells such a buffer as hex; a failed draw throws, so
 * no partly filled result is returned.
 */
#include "base/sys/random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace base::sys {

std::vector<std::uint8_t> secureRandomBytes(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  std::size_t done = 0;
  while (done < n) {
    // RAND_bytes takes an int length, hence pieces of at most INT_MAX; n = 0 skips the loop.
    const int chunk = static_cast<int>(std::min<std::size_t>(n - done, INT_MAX));
    if (RAND_bytes(out.data() + done, chunk) != 1) {
      char buf[256];
      ERR_error_string_n(ERR_get_error(), buf, sizeof buf);
      throw std::runtime_error(std::string("RAND_bytes failed: ") + buf);
    }
    done += static_cast<std::size_t>(chunk);
  }
  return out;
}

std::string randomHex(std::size_t bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  const auto raw = secureRandomBytes(bytes);
  std::string out;
  out.reserve(raw.size() * 2);
  for (auto b : raw) {
    // High half first: 0x3f gives '3' then 'f'.
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0xf]);
  }
  return out;
}

}  // namespace base::sys
