#include "tevra/services/bluetooth/bt_client_store.h"

#include <algorithm>
#include <cctype>

#include "base/async/errors.h"
#include "tevra/services/bluetooth/wake_hotspot_service.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::bluetooth {
namespace {

std::string keyOf(const std::string& address) {
  std::string k = address;
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return k;
}

}  // namespace

BtClientStore::BtClientStore(ClientFactory factory, Millis grace) : factory_(std::move(factory)), grace_(grace) {
  if (!factory_) {
    factory_ = [](const std::string& address) {
      return std::make_shared<UlviBtCommandClient>(address, UlviBtClientConfig::fromSettings());
    };
  }
}

std::shared_ptr<UlviBtCommandClient> BtClientStore::acquire(const std::string& address) {
  const auto key = keyOf(address);
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(key, Entry{factory_(key), 0, {}}).first;
  auto& entry = it->second;
  ++entry.count;
  entry.grace.cancel();
  ulvi::Logger::instance().user("BtClientStore: acquire " + key + " (refcount=" + std::to_string(entry.count) + ")");
  return entry.client;
}

void BtClientStore::release(const std::string& address) {
  const auto key = keyOf(address);
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  auto& entry = it->second;
  --entry.count;
  ulvi::Logger::instance().user("BtClientStore: release " + key + " (refcount=" + std::to_string(entry.count) + ")");
  if (entry.count >= 1) return;
  entry.grace = base::async::Scheduler::current().after(grace_, [this, key] { onGraceExpired(key); });
}

void BtClientStore::onGraceExpired(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.count >= 1) return;
  ulvi::Logger::instance().user("BtClientStore: grace expired for " + key + ", disconnecting");
  // Out of the map first: an acquire during the disconnection gets a fresh client, never a closing one.
  auto client = std::move(it->second.client);
  entries_.erase(it);
  disconnectExpired(key, std::move(client)).detach();
}

base::async::Task<void> BtClientStore::disconnectExpired(std::string key, std::shared_ptr<UlviBtCommandClient> client) {
  std::exception_ptr failure;
  try {
    co_await client->disconnect();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    ulvi::Logger::instance().user("BtClientStore: disconnect " + key +
                                  " failed: " + base::async::describeError(failure));
}

bool BtClientStore::contains(const std::string& address) const { return entries_.contains(keyOf(address)); }

int BtClientStore::refCount(const std::string& address) const {
  auto it = entries_.find(keyOf(address));
  return it == entries_.end() ? 0 : it->second.count;
}

void registerBluetoothServices(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingleton<BtClientStore>([] { return std::make_shared<BtClientStore>(); });
  // One hotspot for the process; the sensors screen's chip drives it.
  locator.registerLazySingletonIfAbsent<WakeHotspotService>([] { return std::make_shared<WakeHotspotService>(); });
}

}  // namespace tevra::services::bluetooth
