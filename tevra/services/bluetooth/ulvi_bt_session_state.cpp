/*
 * Holds the observable state of one Bluetooth client and turns it into text for debugging. Callers
 * report progress through setPhase and addBytes, which group their field changes in one rx action
 * and also keep the byte count, error text and activity time in step with the phase.
 * currentCommand and isConnected are changed by neither method, so whoever owns the session sets
 * them directly. toString reads the current values.
 */
#include "tevra/services/bluetooth/ulvi_bt_session_state.h"

#include <ctime>

#include "base/rx/batch.h"
#include "ulvi_common/utils/debug_dump.h"

namespace tevra::services::bluetooth {

std::string_view phaseName(UlviBtPhase phase) {
  switch (phase) {
    case UlviBtPhase::idle:
      return "idle";
    case UlviBtPhase::pairing:
      return "pairing";
    case UlviBtPhase::connecting:
      return "connecting";
    case UlviBtPhase::authenticating:
      return "authenticating";
    case UlviBtPhase::ready:
      return "ready";
    case UlviBtPhase::executing:
      return "executing";
    case UlviBtPhase::streaming:
      return "streaming";
    case UlviBtPhase::error:
      return "error";
    case UlviBtPhase::disconnecting:
      return "disconnecting";
    case UlviBtPhase::disconnected:
      return "disconnected";
  }
  // Reached only by a value outside the enumerators. With no default case in the switch, compilers
  // can still warn when a new phase is left out.
  return "idle";
}

std::string toString(UlviBtPhase phase) { return "UlviBtPhase." + std::string(phaseName(phase)); }

UlviBtSessionState::UlviBtSessionState()
    : phase(UlviBtPhase::idle, "_UlviBtSessionState.phase"),
      currentCommand(std::nullopt, "_UlviBtSessionState.currentCommand"),
      status(std::nullopt, "_UlviBtSessionState.status"),
      bytesReceived(0, "_UlviBtSessionState.bytesReceived"),
      errorMessage(std::nullopt, "_UlviBtSessionState.errorMessage"),
      lastActivity(std::nullopt, "_UlviBtSessionState.lastActivity"),
      isConnected(false, "_UlviBtSessionState.isConnected") {}

// The error is stored first and may be cleared again below: passed with ready, streaming or
// executing it is dropped, passed with error or pairing it stays. Without a new error those other
// phases keep the old message.
void UlviBtSessionState::setPhase(UlviBtPhase p, UlviBtStatus statusText, std::optional<std::string> error) {
  base::rx::action("_UlviBtSessionState.setPhase", [&] {
    phase.set(p);
    status.set(std::move(statusText));
    if (error) errorMessage.set(std::move(error));
    // The count covers one command: executing starts it at 0, and the change to streaming keeps
    // what has arrived so far.
    if (p == UlviBtPhase::executing || p == UlviBtPhase::disconnected) bytesReceived.set(0);
    if (p == UlviBtPhase::ready || p == UlviBtPhase::streaming || p == UlviBtPhase::executing)
      errorMessage.set(std::nullopt);
    if (p == UlviBtPhase::ready || p == UlviBtPhase::streaming) lastActivity.set(std::chrono::system_clock::now());
  });
}

void UlviBtSessionState::addBytes(std::int64_t n) {
  base::rx::action("_UlviBtSessionState.addBytes", [&] {
    bytesReceived.set(bytesReceived.peek() + n);
    lastActivity.set(std::chrono::system_clock::now());
  });
}

namespace {
std::string text(const std::optional<UlviBtSessionState::LocalTime>& v) {
  // The time is shown in the machine's local zone. A result such as "2031-04-09 08:05:00" takes 19
  // characters plus the terminator, well within the buffer.
  if (!v) return "null";
  const std::time_t t = std::chrono::system_clock::to_time_t(*v);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}
}  // namespace

// Of the status only the translation key is printed; its arguments are left out.
std::string UlviBtSessionState::toString() const {
  return ulvi::DebugDump::lines()
      .line("phase", bluetooth::toString(phase.peek()))
      .add("currentCommand", currentCommand.peek())
      .add("status", status.peek() ? std::optional<std::string>(status.peek()->key) : std::nullopt)
      .add("bytesReceived", bytesReceived.peek())
      .add("errorMessage", errorMessage.peek())
      .line("lastActivity", text(lastActivity.peek()))
      .add("isConnected", isConnected.peek())
      .text();
}

}  // namespace tevra::services::bluetooth
