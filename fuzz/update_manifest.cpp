// Any bytes as the update manifest the mirror serves: the reader gives a manifest or throws, nothing else.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "tevra/services/desktop/tevra_auto_update_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto manifest = tevra::services::desktop::TevraAutoUpdateService::parseManifest(text);
    (void)manifest;
  } catch (const std::exception&) {
    // Not a manifest: the check fails silently and runs again an hour later.
  }
  return 0;
}
