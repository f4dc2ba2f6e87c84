#pragma once

#include <memory>

#include "engine/binary_messenger.h"

namespace base::async {
class Scheduler;
}

namespace engine {

// The two connected ends of the channel link: `app()` is handed to the application library,
// `platform()` to the plug-ins. Deliveries run on `scheduler` (the main loop in production), never
// inside send(); after the Messenger is gone, pending deliveries are dropped.
class Messenger {
 public:
  explicit Messenger(base::async::Scheduler& scheduler);
  Messenger();  // on base::async::Scheduler::current()
  ~Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  BinaryMessenger& app();
  BinaryMessenger& platform();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace engine
