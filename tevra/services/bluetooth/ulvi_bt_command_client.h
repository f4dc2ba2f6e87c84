#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/async/async_mutex.h"
#include "base/async/completer.h"
#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "karvo_bluetooth/byte_input.h"
#include "karvo_bluetooth/karvo_bluetooth.h"
#include "tevra/services/bluetooth/ulvi_bt_session_state.h"

namespace karvo_bluetooth {
class BluetoothConnection;
}

namespace tevra::services::bluetooth {

using base::async::Millis;

// Shared by every client. The secret has no built-in value (see bt_secret.h) and is never printed.
struct UlviBtClientConfig {
  std::optional<std::string> secret;
  Millis greetingWait{2000};
  int connectAttempts = 5;
  Millis retryPause{2000};
  std::string endMarker = "!!END";
  // How long authentication waits for "ready" once the link is open.
  Millis readyWait{10000};
  // A longer reply fails with "reply too large" and closes the link (the HTTP body cap).
  std::size_t maxReplyBytes = 64u * 1024 * 1024;

  static UlviBtClientConfig fromSettings();
};

// Exactly one of output and error is present.
struct UlviBtResult {
  std::optional<std::string> output;
  std::optional<std::string> error;
  Millis duration{0};
};

// Runs commands on one sensor over an RFCOMM link, one at a time: bonds when needed, opens the link with
// retries, answers the greeting with the shared secret, sends one request line and collects the reply up
// to the end marker. Received bytes are framed as bytes; the payload is decoded as UTF-8 (invalid
// sequences become U+FFFD). Created by the pool; hold it by shared_ptr.
class UlviBtCommandClient : public std::enable_shared_from_this<UlviBtCommandClient> {
 public:
  UlviBtCommandClient(std::string address, UlviBtClientConfig config);
  ~UlviBtCommandClient();
  UlviBtCommandClient(const UlviBtCommandClient&) = delete;
  UlviBtCommandClient& operator=(const UlviBtCommandClient&) = delete;

  // Never fails: failures come back as the result's error ("Bad state: " + message for the client's own).
  // A confidential command's reply is never previewed in a trace ("sw" and "tw" always are: the Wi-Fi
  // passkey travels in them).
  base::async::Task<UlviBtResult> runCommand(std::string verb, Millis timeout,
                                             std::optional<std::string> args = std::nullopt, bool confidential = false);
  // Closes the link outside the command lock; never fails.
  base::async::Task<void> disconnect();

  const std::string& address() const { return address_; }
  UlviBtSessionState& state() { return state_; }
  const UlviBtSessionState& state() const { return state_; }

 private:
  base::async::Task<void> makeReady();
  base::async::Task<void> bond();
  base::async::Task<void> openLink();
  base::async::Task<void> authenticate();
  base::async::Task<void> writeLine(std::string line);
  base::async::Task<void> closeLink();
  static base::async::Task<void> answerGreeting(std::weak_ptr<UlviBtCommandClient> weak);
  void onChunk(const engine::Bytes& raw);
  void onInputError(const std::string& text);
  void onInputDone();
  void maybeComplete(std::size_t searchFrom);
  void failPending(const std::string& text);
  void failAuth(std::exception_ptr error);
  bool authPending() const;
  bool commandPending() const;

  std::string address_;
  UlviBtClientConfig config_;
  karvo_bluetooth::KarvoBluetooth bluetooth_;
  UlviBtSessionState state_;
  std::shared_ptr<karvo_bluetooth::BluetoothConnection> link_;
  karvo_bluetooth::ByteInput::Subscription inputSubscription_;
  base::async::AsyncMutex lock_;
  std::shared_ptr<base::async::Completer<UlviBtResult>> pending_;
  std::string buffer_;  // raw reply bytes
  bool replyStarted_ = false;
  bool errorReply_ = false;
  bool timedOut_ = false;
  bool closeAfterCommand_ = false;  // the reply overflowed: the rest of it must not reach the next command
  bool confidential_ = false;
  std::optional<std::string> currentVerb_;
  base::async::TimerHandle commandTimer_;
  bool secretNotYetSent_ = false;
  bool linkAuthenticated_ = false;  // "ready" was received on the current link
  std::shared_ptr<base::async::Completer<void>> auth_;
  base::async::TimerHandle greetingTimer_;
  base::async::TimerHandle readyTimer_;
};

// Removes erase bytes (0x08, 0x7F) of one chunk: each deletes itself and the nearest surviving byte before it.
std::string removeEraseBytes(const engine::Bytes& chunk);
// `bytes` as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string decodeUtf8Lenient(std::string_view bytes);

}  // namespace tevra::services::bluetooth
