#pragma once

#include <optional>
#include <string>

#include "base/json/json_fwd.h"

namespace ulvi {

// One logged line, as the history keeps it and the stream republishes it.
struct LogEntry {
  std::string timestamp;  // local "HH:MM:SS.mmm"
  std::string category;
  std::string message;
  std::string callerInfo;  // the caller text as printed (colour sequences included), possibly empty
  bool isError = false;
  std::optional<std::string> error;
  std::optional<std::string> stackTrace;
  std::string fullMessage;  // the one-line form, for the logging tab and copy-paste

  // The keys in this order: timestamp, category, message, callerInfo, isError, error, stackTrace,
  // fullMessage (absent error and trace as null).
  base::json::Json toJson() const;

  bool operator==(const LogEntry&) const = default;
};

}  // namespace ulvi
