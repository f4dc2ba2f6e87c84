#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

void smartPrint(std::string_view message, SourceLocation loc) { logger().smartLog(message, {}, {}, loc); }

void smartDebugPrint(std::string_view message, SourceLocation loc) { logger().smartLog(message, {}, {}, loc); }

void smartLogError(std::string_view message, LogError error, std::optional<std::string> stackTrace,
                   SourceLocation loc) {
  logger().smartLog(message, std::move(error), std::move(stackTrace), loc);
}

}  // namespace ulvi
