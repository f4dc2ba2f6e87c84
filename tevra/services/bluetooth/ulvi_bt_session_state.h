#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/rx/observable.h"

namespace tevra::services::bluetooth {

enum class UlviBtPhase {
  idle,
  pairing,
  connecting,
  authenticating,
  ready,
  executing,
  streaming,
  error,
  disconnecting,
  disconnected,
};

// "UlviBtPhase." followed by the name.
std::string toString(UlviBtPhase phase);
std::string_view phaseName(UlviBtPhase phase);

// Where one client stands, for status panels.
class UlviBtSessionState {
 public:
  using LocalTime = std::chrono::system_clock::time_point;

  UlviBtSessionState();

  base::rx::Observable<UlviBtPhase> phase;
  base::rx::Observable<std::optional<std::string>> currentCommand;
  base::rx::Observable<std::optional<std::string>> status;
  base::rx::Observable<std::int64_t> bytesReceived;
  base::rx::Observable<std::optional<std::string>> errorMessage;
  base::rx::Observable<std::optional<LocalTime>> lastActivity;
  base::rx::Observable<bool> isConnected;

  void setPhase(UlviBtPhase phase, std::string status, std::optional<std::string> error = std::nullopt);
  void addBytes(std::int64_t n);
  // The seven fields, one "name: value" per line.
  std::string toString() const;
};

}  // namespace tevra::services::bluetooth
