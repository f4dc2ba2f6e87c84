#pragma once

// How the Bluetooth plug-in opens a byte link to a sensor: an address in, a connected stream socket out.
// The production connector speaks RFCOMM; tests hand out one end of a socketpair.

#include <memory>
#include <string>

#include "base/async/task.h"

namespace plugins {

class RfcommConnector {
 public:
  virtual ~RfcommConnector() = default;
  // A connected, non-blocking, close-on-exec file descriptor the caller owns. Throws std::runtime_error with a
  // message for the user ("connect: ...") when no link can be made.
  virtual base::async::Task<int> connect(std::string address) = 0;
};

// RFCOMM to the Serial Port service's channel (found by SDP on a worker; channel 1 when SDP gives none),
// asking for BT_SECURITY_MEDIUM before connecting: a link that cannot be encrypted fails. The connect is
// bounded at 15 s and never blocks the loop.
std::shared_ptr<RfcommConnector> makeBluezRfcommConnector();

// Whether the kernel offers RFCOMM sockets at all.
bool kernelHasRfcomm();

}  // namespace plugins
