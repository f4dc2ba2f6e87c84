#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::services::bluetooth {

// One shared command client per sensor address, so one authenticated link serves every screen; the
// link is closed only after nobody has held the client for the grace period. Addresses are compared
// upper-cased ("aa:bb:…" and "AA:BB:…" are one sensor). Every acquire needs exactly one release.
class BtClientStore {
 public:
  using ClientFactory = std::function<std::shared_ptr<UlviBtCommandClient>(const std::string& address)>;

  // Without a factory, clients use the deployment's settings (UlviBtClientConfig::fromSettings).
  explicit BtClientStore(ClientFactory factory = {}, Millis grace = Millis(30000));
  BtClientStore(const BtClientStore&) = delete;
  BtClientStore& operator=(const BtClientStore&) = delete;

  std::shared_ptr<UlviBtCommandClient> acquire(const std::string& address);
  void release(const std::string& address);

  bool contains(const std::string& address) const;
  int refCount(const std::string& address) const;

 private:
  struct Entry {
    std::shared_ptr<UlviBtCommandClient> client;
    int count = 0;
    base::async::TimerHandle grace;
  };
  void onGraceExpired(const std::string& key);
  static base::async::Task<void> disconnectExpired(std::string key, std::shared_ptr<UlviBtCommandClient> client);

  ClientFactory factory_;
  Millis grace_;
  std::map<std::string, Entry> entries_;
};

// Registers the pool and the wake hotspot as lazy singletons of `locator`.
void registerBluetoothServices(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::services::bluetooth
