#include "tevra/services/discovery/sources/bluetooth_discovery_service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>
#include <utility>

#include "base/sys/clock.h"
#include "karvo_bluetooth/karvo_bluetooth.h"
#include "karvo_bluetooth/platform.h"
#include "tevra/services/bluetooth/bt_secret.h"

namespace tevra::services::discovery {

namespace {

constexpr base::async::Millis kWindow{20000};
constexpr base::async::Millis kPause{10000};
constexpr auto kLostAfter = std::chrono::minutes(3);

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

base::async::Task<void> cancelQuietly() {
  try {
    co_await karvo_bluetooth::KarvoBluetooth().cancelDiscovery();
  } catch (...) {
    // A failed cancellation changes nothing for the cycle.
  }
}

}  // namespace

BluetoothDiscoveryService::BluetoothDiscoveryService(Services services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? services_.scheduler : &base::async::Scheduler::current()),
      discovered_(*scheduler_),
      lost_(*scheduler_) {
  if (!services_.secret) services_.secret = [] { return bluetooth::loadBluetoothSecret(); };
}

BluetoothDiscoveryService::~BluetoothDiscoveryService() {
  *alive_ = false;
  cycleTimer_.cancel();
  discoverySubscription_.reset();
  rssiSubscription_.cancel();
}

base::async::Task<void> BluetoothDiscoveryService::initialize() { co_return; }

base::async::Task<void> BluetoothDiscoveryService::startDiscovery() {
  if (running_) co_return;
  auto alive = alive_;
  const auto generation = ++generation_;
  auto current = [&] { return *alive && generation == generation_; };
  karvo_bluetooth::KarvoBluetooth bt;
  try {
    auto available = co_await bt.isAvailable();
    if (!current() || available != std::optional<bool>(true)) co_return;
    auto enabled = co_await bt.isEnabled();
    if (!current() || enabled != std::optional<bool>(true)) co_return;
    running_ = true;
    if (auto secret = services_.secret()) {
      try {
        co_await bt.setAuthSecret(std::move(*secret));
      } catch (...) {
        // Commands hand the secret over again when they need it.
      }
      if (!current()) co_return;
    }
    rssiSubscription_ = karvo_bluetooth::KarvoBluetoothPlatform::instance()->rssiUpdates().listen(
        [this](const karvo_bluetooth::RssiUpdate& u) {
          try {
            if (services_.recordRssi) services_.recordRssi(u.address, u.rssi);
          } catch (...) {
          }
        },
        [](std::exception_ptr) {});
    beginScanWindow();
  } catch (...) {
    if (*alive && generation == generation_) running_ = false;
  }
}

void BluetoothDiscoveryService::stopDiscovery() {
  // Also when not running yet: a start still waiting gives up.
  ++generation_;
  if (!running_) return;
  running_ = false;
  windowOpen_ = false;
  cycleTimer_.cancel();
  discoverySubscription_.reset();
  rssiSubscription_.cancel();
  cancelNativeDiscovery();
}

base::async::Task<void> BluetoothDiscoveryService::forceCycle() {
  if (!running_ || windowOpen_) co_return;
  cycleTimer_.cancel();
  beginScanWindow();
}

void BluetoothDiscoveryService::beginScanWindow() {
  if (!running_ || discoverySubscription_) return;
  windowOpen_ = true;
  startedAt_ = base::sys::Clock::current().now();
  try {
    auto stream = karvo_bluetooth::KarvoBluetooth().startDiscovery();
    discoverySubscription_ = stream.listen(
        [this](const karvo_bluetooth::BluetoothDiscoveryResult& r) {
          try {
            processDiscoveryResult(r);
          } catch (...) {
          }
        },
        [](std::exception_ptr) {}, [] {});
  } catch (...) {
    // The window still runs its time.
  }
  cycleTimer_ = scheduler_->after(kWindow, [this] { endScanWindow(); });
}

void BluetoothDiscoveryService::endScanWindow() {
  // Cancelling the result stream is synchronous here, so no stop can come between it and the flags.
  discoverySubscription_.reset();
  cancelNativeDiscovery();
  windowOpen_ = false;
  finishedAt_ = base::sys::Clock::current().now();
  checkForLostSensors();
  if (running_) cycleTimer_ = scheduler_->after(kPause, [this] { beginScanWindow(); });
}

void BluetoothDiscoveryService::cancelNativeDiscovery() { cancelQuietly().detach(); }

bool BluetoothDiscoveryService::isSensorDevice(const std::optional<std::string>& name) {
  const auto n = lower(name.value_or(""));
  for (const char* word : {"orbper", "orbp2r", "falldetector", "bedexit", "ulvi"})
    if (n.find(word) != std::string::npos) return true;
  return false;
}

std::string BluetoothDiscoveryService::extractDeviceType(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {{"ORBPER", "ORBPER"},
                                                               {"ORBP2R", "ORBP2R"},
                                                               {"ULVI-SENSOR", "ULVI-Sensor"},
                                                               {"ULVI-FD", "ULVI-FD"},
                                                               {"ULVI-MONITOR", "ULVI-Monitor"}};
  const auto u = upper(name);
  for (const auto& [needle, word] : kTypes)
    if (u.find(needle) != std::string::npos) return word;
  return "Unknown";
}

std::string BluetoothDiscoveryService::extractSerial(const std::string& name) {
  static const std::regex kSerial("(ORBPER|ORBP2R)-([A-Z0-9]+-[A-Z0-9]+-[A-Z0-9]+)", std::regex::icase);
  std::smatch m;
  if (std::regex_search(name, m, kSerial)) return m[2].str();
  return "Unknown";
}

void BluetoothDiscoveryService::processDiscoveryResult(const karvo_bluetooth::BluetoothDiscoveryResult& result) {
  const auto& device = result.device;
  if (!isSensorDevice(device.name)) return;
  const std::string name = *device.name;
  const std::string serial = extractSerial(name);
  DiscoveredSensor s;
  s.id = name;
  s.hostname = name;
  s.serviceType = "Bluetooth";
  s.serial = serial;
  s.macAddress = device.address;
  s.details = base::json::Json::object();
  s.details["macAddress"] = device.address;
  s.details["rssi"] = result.rssi;
  s.details["deviceClass"] = device.type.toString();
  s.details["bondState"] = device.bondState.toString();
  s.details["source"] = kSourceBluetooth;
  s.details["deviceType"] = extractDeviceType(name);
  s.details["serialNumber"] = serial;
  s.lastSeen = base::sys::Clock::current().now();

  if (sightings_.record(s)) discovered_.add(std::move(s));
}

void BluetoothDiscoveryService::checkForLostSensors() {
  for (auto& s : sightings_.takeLost(base::sys::Clock::current().now(), kLostAfter)) lost_.add(std::move(s));
}

}  // namespace tevra::services::discovery
