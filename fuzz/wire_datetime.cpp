// Any text either fails to parse or gives a value whose written form parses back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ulvi_common/data/network/wire/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = ulvi::wire::parseDateTime(text);
  if (!parsed) return 0;
  if (parsed->micros < -ulvi::wire::kMaxDateTimeMicros || parsed->micros > ulvi::wire::kMaxDateTimeMicros) std::abort();
  const auto again = ulvi::wire::parseDateTime(ulvi::wire::formatDateTime(*parsed));
  if (!again || !(*again == *parsed)) std::abort();
  return 0;
}
