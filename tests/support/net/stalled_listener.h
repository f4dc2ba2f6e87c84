#pragma once

namespace tevra::test {

// A loopback port whose accept queue is full: a further connect stays in SYN retries, so it neither completes
// nor fails while a test looks (Linux drops the SYN of a full queue instead of refusing it). For connect
// time-outs without a wall-clock wait.
class StalledListener {
 public:
  StalledListener();
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  int port() const { return port_; }

 private:
  int fd_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

}  // namespace tevra::test
