#include "tevra/services/bluetooth/ulvi_bt_command_client.h"

#include "base/async/combinators.h"
#include "base/async/errors.h"
#include "base/async/state_error.h"
#include "karvo_bluetooth/connection.h"
#include "karvo_bluetooth/print.h"
#include "tevra/services/bluetooth/bt_secret.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::bluetooth {

using base::async::Completer;
using base::async::Scheduler;
using base::async::StateError;
using base::async::Task;
using karvo_bluetooth::printLine;

namespace {

std::string errorText(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return base::async::describeError(e);
  }
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The chunk is the word alone, with an optional line ending.
bool isBare(std::string_view s, std::string_view word) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s == word;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string yesNo(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string removeEraseBytes(const engine::Bytes& chunk) {
  std::string out;
  out.reserve(chunk.size());
  for (auto b : chunk) {
    if (b == 0x08 || b == 0x7F) {
      if (!out.empty()) out.pop_back();
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return out;
}

std::string decodeUtf8Lenient(std::string_view in) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
  while (i < in.size()) {
    const unsigned char c = byte(i);
    std::size_t len = 0;
    unsigned int cp = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < len && i + k < in.size(); ++k) {
      const unsigned char cc = byte(i + k);
      if ((cc & 0xC0) != 0x80) break;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    const bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
    if (k != len || overlong || invalid) {
      out += kReplacement;
      i += k;  // resynchronise on the byte that broke the sequence
      continue;
    }
    out.append(in.substr(i, len));
    i += len;
  }
  return out;
}

UlviBtClientConfig UlviBtClientConfig::fromSettings() {
  UlviBtClientConfig c;
  c.secret = loadBluetoothSecret();
  return c;
}

UlviBtCommandClient::UlviBtCommandClient(std::string address, UlviBtClientConfig config)
    : address_(std::move(address)), config_(std::move(config)) {}

UlviBtCommandClient::~UlviBtCommandClient() = default;

bool UlviBtCommandClient::authPending() const { return auth_ && !auth_->isCompleted(); }
bool UlviBtCommandClient::commandPending() const { return pending_ && !pending_->isCompleted(); }

Task<UlviBtResult> UlviBtCommandClient::runCommand(std::string verb, Millis timeout, std::optional<std::string> args,
                                                   bool confidential) {
  auto self = shared_from_this();
  co_await lock_.lock();
  auto& scheduler = Scheduler::current();
  const auto started = scheduler.now();
  UlviBtResult result;
  std::exception_ptr failure;
  try {
    // A line break would let an argument smuggle a second request line to the sensor's shell.
    if (hasLineBreak(verb) || (args && hasLineBreak(*args))) throw StateError("argument contains a line break");
    if (!config_.secret) throw StateError("Bluetooth secret not configured");
    co_await makeReady();
    currentVerb_ = verb;
    confidential_ = confidential || verb == "sw" || verb == "tw";
    state_.currentCommand.set(verb);
    state_.setPhase(UlviBtPhase::executing, {"sotra.sensors.quick_bt.status.sending", {{"command", verb}}});
    buffer_.clear();
    replyStarted_ = false;
    errorReply_ = false;
    timedOut_ = false;
    pending_ = std::make_shared<Completer<UlviBtResult>>();
    auto pending = pending_;
    std::string line = verb;
    if (args) line += "=" + *args;
    line += "\r\n";
    co_await writeLine(std::move(line));
    std::weak_ptr<UlviBtCommandClient> weak = self;
    commandTimer_ = scheduler.after(timeout, [weak] {
      auto c = weak.lock();
      if (!c || !c->commandPending()) return;
      c->timedOut_ = true;
      c->failPending("Command timeout");
    });
    result = co_await pending->future();
  } catch (...) {
    failure = std::current_exception();
  }
  const auto elapsed = std::chrono::duration_cast<Millis>(scheduler.now() - started);
  if (failure) {
    const std::string text = errorText(failure);
    ulvi::Logger::instance().userError("UlviBtCommandClient[" + address_ + "]: command " + verb + " failed",
                                       ulvi::LogError(text));
    state_.setPhase(UlviBtPhase::error, {"sotra.sensors.quick_bt.status.error", {{"error", text}}}, text);
    result = UlviBtResult{std::nullopt, text, Millis(0)};
  }
  result.duration = elapsed;
  commandTimer_.cancel();
  currentVerb_.reset();
  confidential_ = false;
  pending_.reset();
  // A late reply must never end the next command: the link of a timed-out command is closed.
  if (timedOut_ || closeAfterCommand_) {
    timedOut_ = false;
    closeAfterCommand_ = false;
    co_await closeLink();
  }
  lock_.unlock();
  co_return result;
}

Task<void> UlviBtCommandClient::makeReady() {
  // A sensor greets once per link, so an authenticated link is reused whatever the last command did
  // (a refused argument must not cost a ten-second wait for a greeting that never comes again).
  if (link_ && link_->isConnected() && linkAuthenticated_) co_return;
  co_await bond();
  co_await openLink();
  if (!linkAuthenticated_) co_await authenticate();
}

Task<void> UlviBtCommandClient::bond() {
  state_.setPhase(UlviBtPhase::pairing, {"sotra.sensors.quick_bt.status.checking_pairing", {{"address", address_}}});
  auto bondState = co_await bluetooth_.getBondStateForAddress(address_);
  if (bondState.isBonded()) co_return;
  state_.setPhase(UlviBtPhase::pairing, {"sotra.sensors.quick_bt.status.pairing", {{"address", address_}}});
  std::exception_ptr failure;
  try {
    (void)co_await bluetooth_.bondDeviceAtAddress(address_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw StateError("Pairing failed: " + errorText(failure));
  bondState = co_await bluetooth_.getBondStateForAddress(address_);
  if (!bondState.isBonded()) throw StateError("Pairing did not complete");
}

Task<void> UlviBtCommandClient::openLink() {
  state_.setPhase(UlviBtPhase::connecting, {"sotra.sensors.quick_bt.status.opening"});
  if (link_ && !link_->isConnected()) {
    inputSubscription_.cancel();
    link_.reset();
    linkAuthenticated_ = false;
  }
  bool openedHere = false;
  for (int left = config_.connectAttempts; left > 0;) {
    if (link_ && link_->isConnected()) break;
    std::exception_ptr failure;
    try {
      link_ = co_await karvo_bluetooth::BluetoothConnection::toAddress(address_);
      openedHere = true;
      linkAuthenticated_ = false;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) break;
    --left;
    ulvi::Logger::instance().user("UlviBtCommandClient[" + address_ + "]: connect attempt failed: " +
                                  errorText(failure) + " (left=" + std::to_string(left) + ")");
    co_await base::async::delay(config_.retryPause);
  }
  if (!link_ || !link_->isConnected()) throw StateError("Cannot open RFCOMM after retries");
  state_.isConnected.set(true);
  if (!openedHere) co_return;
  std::weak_ptr<UlviBtCommandClient> weak = weak_from_this();
  inputSubscription_ = karvo_bluetooth::ByteInput::listen(
      link_->input(),
      [weak](const engine::Bytes& chunk) {
        if (auto c = weak.lock()) c->onChunk(chunk);
      },
      [weak](std::exception_ptr e) {
        if (auto c = weak.lock()) c->onInputError(errorText(e));
      },
      [weak] {
        if (auto c = weak.lock()) c->onInputDone();
      });
}

Task<void> UlviBtCommandClient::authenticate() {
  state_.setPhase(UlviBtPhase::authenticating, {"sotra.sensors.quick_bt.status.authenticating"});
  auth_ = std::make_shared<Completer<void>>();
  auto auth = auth_;
  secretNotYetSent_ = true;
  auto& scheduler = Scheduler::current();
  std::weak_ptr<UlviBtCommandClient> weak = weak_from_this();
  // A sensor that never greets still gets the answer once.
  greetingTimer_ = scheduler.after(config_.greetingWait, [weak] {
    auto c = weak.lock();
    if (!c || !c->authPending() || !c->secretNotYetSent_) return;
    c->secretNotYetSent_ = false;
    answerGreeting(weak).detach();
  });
  readyTimer_ = scheduler.after(config_.readyWait, [auth] {
    auth->tryCompleteError(std::make_exception_ptr(StateError("Authentication timed out")));
  });
  std::exception_ptr failure;
  try {
    co_await auth->future();
  } catch (...) {
    failure = std::current_exception();
  }
  greetingTimer_.cancel();
  readyTimer_.cancel();
  auth_.reset();
  if (failure) {
    // Start the next command from a fresh link rather than a half-authenticated one.
    co_await closeLink();
    std::rethrow_exception(failure);
  }
  linkAuthenticated_ = true;
  state_.setPhase(UlviBtPhase::ready, {"sotra.sensors.quick_bt.status.ready"});
}

Task<void> UlviBtCommandClient::answerGreeting(std::weak_ptr<UlviBtCommandClient> weak) {
  auto c = weak.lock();
  if (!c || !c->config_.secret) co_return;
  std::exception_ptr failure;
  try {
    co_await c->writeLine("auth=" + *c->config_.secret + "\r\n");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) c->failAuth(failure);
}

Task<void> UlviBtCommandClient::writeLine(std::string line) {
  auto link = link_;
  if (!link || !link->isConnected()) throw StateError("Not connected");
  co_await link->output()->send(engine::Bytes(line.begin(), line.end()));
}

void UlviBtCommandClient::onChunk(const engine::Bytes& raw) {
  const std::string chunk = removeEraseBytes(raw);
  const auto& marker = config_.endMarker;
  if (karvo_bluetooth::tracesEnabled()) {
    std::string line = "[UlviBt rx] " + std::to_string(chunk.size()) + "B pending=" + yesNo(commandPending()) +
                       " cmd=" + currentVerb_.value_or("null") + " bufLen=" + std::to_string(buffer_.size()) +
                       " hasEnd=" + yesNo(chunk.find(marker) != std::string::npos);
    if (karvo_bluetooth::contentTracesEnabled() && !authPending() && !confidential_)
      line += " preview=" + escaped(std::string_view(chunk).substr(0, 80));
    printLine(line);
  }
  if (authPending()) {
    if (startsWith(chunk, "auth")) {
      secretNotYetSent_ = false;
      state_.setPhase(UlviBtPhase::authenticating, {"sotra.sensors.quick_bt.status.sending_secret"});
      answerGreeting(weak_from_this()).detach();
    } else if (startsWith(chunk, "ready")) {
      auth_->tryComplete();
    }
    // Anything else before "ready" is the sensor's banner noise: no command can be waiting yet.
    return;
  }
  // Outside authentication only the bare words are protocol; everything else is somebody's output.
  if (isBare(chunk, "auth") || isBare(chunk, "ready")) return;
  if (!commandPending() || !currentVerb_) return;
  const std::size_t before = buffer_.size();
  if (replyStarted_) {
    buffer_ += chunk;
  } else {
    replyStarted_ = true;
    std::string_view body = chunk;
    const std::string verbPrefix = *currentVerb_ + "=";
    if (startsWith(body, "error=")) {
      errorReply_ = true;
      body.remove_prefix(6);
    } else if (startsWith(body, verbPrefix)) {
      body.remove_prefix(verbPrefix.size());
    }
    buffer_.append(body);
    state_.setPhase(UlviBtPhase::streaming, {"sotra.sensors.quick_bt.status.receiving"});
  }
  state_.addBytes(static_cast<std::int64_t>(chunk.size()));
  if (buffer_.size() > config_.maxReplyBytes) {
    buffer_.clear();
    buffer_.shrink_to_fit();
    closeAfterCommand_ = true;
    failPending("reply too large");
    return;
  }
  maybeComplete(before);
}

void UlviBtCommandClient::maybeComplete(std::size_t appendedAt) {
  const auto& marker = config_.endMarker;
  // Only the new bytes and the few before them can complete a marker: the reply may be megabytes.
  const std::size_t from = appendedAt >= marker.size() ? appendedAt - (marker.size() - 1) : 0;
  const bool hasEnd = buffer_.find(marker, from) != std::string::npos;
  const bool traces = karvo_bluetooth::tracesEnabled();
  const auto facts = [&] {
    return " cmd=" + currentVerb_.value_or("null") + " pendingNull=" + yesNo(!pending_) +
           " pendingDone=" + yesNo(pending_ && pending_->isCompleted());
  };
  if (traces) {
    std::string line =
        "[UlviBt maybeComplete] termInBody=" + yesNo(hasEnd) + facts() + " bufLen=" + std::to_string(buffer_.size());
    if (karvo_bluetooth::contentTracesEnabled() && !confidential_)
      line += " bufTail=" + escaped(std::string_view(buffer_).substr(buffer_.size() > 40 ? buffer_.size() - 40 : 0));
    printLine(line);
  }
  if (!hasEnd) return;
  if (!currentVerb_ || !commandPending()) {
    if (traces) printLine("[UlviBt maybeComplete] guard fired" + facts());
    return;
  }
  std::string payload;
  payload.reserve(buffer_.size());
  for (std::size_t pos = 0;;) {
    const auto next = buffer_.find(marker, pos);
    if (next == std::string::npos) {
      payload.append(buffer_, pos, std::string::npos);
      break;
    }
    payload.append(buffer_, pos, next - pos);
    pos = next + marker.size();
  }
  payload = decodeUtf8Lenient(payload);
  if (traces)
    printLine("[UlviBt maybeComplete] completing cmd=" + *currentVerb_ +
              " payloadLen=" + std::to_string(payload.size()) + " errorPrefix=" + yesNo(errorReply_));
  state_.setPhase(UlviBtPhase::ready, {"sotra.sensors.quick_bt.status.done"});
  UlviBtResult r;
  if (errorReply_) {
    r.error = std::move(payload);
  } else {
    r.output = std::move(payload);
  }
  buffer_.clear();
  pending_->tryComplete(std::move(r));
}

void UlviBtCommandClient::onInputError(const std::string& text) {
  state_.setPhase(UlviBtPhase::error, {"sotra.sensors.quick_bt.status.stream_error"}, text);
  failPending("Stream error: " + text);
  failAuth(std::make_exception_ptr(StateError("Stream error: " + text)));
  // A link whose input failed is not trusted for the next command.
  closeLink().detach();
}

void UlviBtCommandClient::onInputDone() {
  linkAuthenticated_ = false;
  state_.isConnected.set(false);
  state_.setPhase(UlviBtPhase::disconnected, {"sotra.sensors.quick_bt.status.closed"});
  failPending("Connection closed");
  failAuth(std::make_exception_ptr(StateError("Connection closed")));
}

void UlviBtCommandClient::failPending(const std::string& text) {
  if (commandPending()) pending_->tryComplete(UlviBtResult{std::nullopt, text, Millis(0)});
}

void UlviBtCommandClient::failAuth(std::exception_ptr error) {
  if (authPending()) auth_->tryCompleteError(std::move(error));
}

Task<void> UlviBtCommandClient::closeLink() {
  auto self = shared_from_this();
  inputSubscription_.cancel();
  auto link = std::move(link_);
  link_.reset();
  linkAuthenticated_ = false;
  if (link) {
    try {
      co_await link->finish();
    } catch (...) {
    }
  }
  state_.isConnected.set(false);
}

Task<void> UlviBtCommandClient::disconnect() {
  auto self = shared_from_this();
  state_.setPhase(UlviBtPhase::disconnecting, {"sotra.sensors.quick_bt.status.closing"});
  failAuth(std::make_exception_ptr(StateError("Connection closed")));
  co_await closeLink();
  state_.setPhase(UlviBtPhase::disconnected, {"sotra.sensors.quick_bt.status.disconnected"});
}

}  // namespace tevra::services::bluetooth
