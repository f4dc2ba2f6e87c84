#pragma once

// Debug printing with the category guessed from the caller's source file. Silent unless
// ENABLE_SMART_PRINT is "true" or /root/.karvo_debug exists.
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "ulvi_common/utils/logger.h"

namespace ulvi {

void smartPrint(std::string_view message, std::source_location loc = std::source_location::current());
// Another name of smartPrint.
void smartDebugPrint(std::string_view message, std::source_location loc = std::source_location::current());
void smartLogError(std::string_view message, LogError error, std::optional<std::string> stackTrace = std::nullopt,
                   std::source_location loc = std::source_location::current());

}  // namespace ulvi
