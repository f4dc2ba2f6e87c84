#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace base::sys {

// `n` bytes from OpenSSL's CSPRNG (RAND_bytes); throws std::runtime_error when it fails.
std::vector<std::uint8_t> secureRandomBytes(std::size_t n);

// `bytes` random bytes as lowercase hex (2 * bytes characters).
std::string randomHex(std::size_t bytes);

}  // namespace base::sys
