#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "base/async/completer.h"
#include "base/async/task.h"
#include "engine/event_channel.h"
#include "karvo_bluetooth/byte_input.h"
#include "karvo_bluetooth/platform.h"

namespace karvo_bluetooth {

// The output side of one connection: writes are sent strictly one after another, in the order of add.
// A failed write closes the sink; the failure is kept for done, allSent and finish.
class BluetoothStreamSink : public std::enable_shared_from_this<BluetoothStreamSink> {
 public:
  BluetoothStreamSink(std::shared_ptr<KarvoBluetoothPlatform> platform, std::int64_t id);

  // Queues one write; throws StateError "Not connected!" at once when the sink is closed.
  void add(engine::Bytes bytes);
  // As add, and completes when this write was taken (fails with its failure).
  base::async::Task<void> send(engine::Bytes bytes);
  // Always throws: the output sink carries no errors.
  void addError(std::exception_ptr error);
  // Marks the sink closed and completes with done.
  base::async::Task<void> close();
  // Completes once the sink is closed; fails with the stored write failure.
  base::async::Task<void> done() const;
  // Completes when every queued write was taken; fails with the stored write failure.
  base::async::Task<void> allSent();

  bool isConnected() const { return connected_; }
  std::int64_t id() const { return id_; }
  // Closes without anyone waiting on done.
  void markClosed();

 private:
  static base::async::Task<void> step(std::shared_ptr<BluetoothStreamSink> self,
                                      std::shared_ptr<base::async::Completer<void>> previous,
                                      std::shared_ptr<base::async::Completer<void>> mine, engine::Bytes bytes,
                                      std::shared_ptr<std::exception_ptr> outcome);
  std::shared_ptr<std::exception_ptr> enqueue(engine::Bytes bytes);

  std::shared_ptr<KarvoBluetoothPlatform> platform_;
  std::int64_t id_;
  bool connected_ = true;
  std::shared_ptr<base::async::Completer<void>> chain_;
  base::async::Completer<void> done_;
  std::exception_ptr failure_;
};

// An RFCOMM byte connection to one address.
class BluetoothConnection : public std::enable_shared_from_this<BluetoothConnection> {
 public:
  // Sends "connect"; fails with its failure and keeps nothing.
  static base::async::Task<std::shared_ptr<BluetoothConnection>> toAddress(std::string address);

  BluetoothConnection(std::shared_ptr<KarvoBluetoothPlatform> platform, std::int64_t id);
  ~BluetoothConnection();

  std::int64_t id() const { return id_; }
  // The byte chunks read, in arrival order; a single listener.
  const std::shared_ptr<ByteInput>& input() const { return input_; }
  const std::shared_ptr<BluetoothStreamSink>& output() const { return output_; }
  bool isConnected() const { return output_->isConnected(); }

  // Sends "disconnect", then closes the sink and the input and stops reading. Never fails: a failure
  // is printed and the steps after it are skipped.
  base::async::Task<void> close();
  // Waits for every queued write, then starts close without waiting for it.
  base::async::Task<void> finish();

 private:
  static base::async::Task<void> closeBody(std::shared_ptr<BluetoothConnection> self);
  void startReading();

  std::shared_ptr<KarvoBluetoothPlatform> platform_;
  std::int64_t id_;
  std::shared_ptr<ByteInput> input_;
  std::shared_ptr<BluetoothStreamSink> output_;
  engine::EventSubscription readSubscription_;
};

}  // namespace karvo_bluetooth
