#pragma once

// Debug printing with the category guessed from the caller's source file. Silent unless
// ENABLE_SMART_PRINT is "true" or /root/.karvo_debug exists.
#include <optional>
#include <string>
#include <string_view>

#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_location.h"

namespace ulvi {

void smartPrint(std::string_view message, SourceLocation loc = SourceLocation::current());
// Another name of smartPrint.
void smartDebugPrint(std::string_view message, SourceLocation loc = SourceLocation::current());
void smartLogError(std::string_view message, LogError error, std::optional<std::string> stackTrace = std::nullopt,
                   SourceLocation loc = SourceLocation::current());

}  // namespace ulvi
