#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// What a client is doing, for a person: a translation key and the values its text names ("{address}").
struct UlviBtStatus {
  std::string key;
  std::vector<std::pair<std::string, std::string>> arguments = {};
  friend bool operator==(const UlviBtStatus&, const UlviBtStatus&) = default;
};

// Where one client stands, for status panels.
class UlviBtSessionState {
 public:
  using LocalTime = std::chrono::system_clock::time_point;

  UlviBtSessionState();

  base::rx::Observable<UlviBtPhase> phase;
  base::rx::Observable<std::optional<std::string>> currentCommand;
  base::rx::Observable<std::optional<UlviBtStatus>> status;
  base::rx::Observable<std::int64_t> bytesReceived;
  base::rx::Observable<std::optional<std::string>> errorMessage;
  base::rx::Observable<std::optional<LocalTime>> lastActivity;
  base::rx::Observable<bool> isConnected;

  void setPhase(UlviBtPhase phase, UlviBtStatus status, std::optional<std::string> error = std::nullopt);
  void addBytes(std::int64_t n);
  // The seven fields, one "name: value" per line.
  std::string toString() const;
};

}  // namespace tevra::services::bluetooth
