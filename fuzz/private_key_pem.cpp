// Any bytes as the kiosk's private key file (PKCS#1 PEM): the reader gives a key or KeyFormatError, and the
// clean PEM it rebuilds reads again to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ulvi_common/services/decoder_discover.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ulvi::KioskPrivateKey key;
  try {
    key = ulvi::parsePrivateKeyFromPem(text);
  } catch (const ulvi::KeyFormatError&) {
    return 0;
  }
  const auto again = ulvi::parsePrivateKeyFromPem(key.pem.view());
  if (again.pem.view() != key.pem.view()) std::abort();
  return 0;
}
