#include "tevra/services/discovery/sources/mdns_discovery_service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <utility>

#include "base/sys/clock.h"

namespace tevra::services::discovery {

namespace {

constexpr base::async::Millis kPassPeriod{45000};
constexpr auto kMdnsLostAfter = std::chrono::minutes(4);

std::string upperCase(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

MdnsDiscoveryService::MdnsDiscoveryService(Services services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? services_.scheduler : &base::async::Scheduler::current()),
      discovered_(*scheduler_),
      lost_(*scheduler_) {}

MdnsDiscoveryService::~MdnsDiscoveryService() { *alive_ = false; }

base::async::Task<void> MdnsDiscoveryService::initialize() {
  auto alive = alive_;
  std::shared_ptr<MdnsClient> client;
  try {
    if (services_.makeClient) client = services_.makeClient();
    if (client) co_await client->start();
  } catch (...) {
    client.reset();
  }
  if (!*alive) co_return;
  client_ = std::move(client);
}

base::async::Task<void> MdnsDiscoveryService::startDiscovery() {
  if (running_ || !client_) co_return;
  running_ = true;
  performDiscovery().detach();
  timer_ = scheduler_->every(kPassPeriod, [this] {
    if (running_) performDiscovery().detach();
  });
}

void MdnsDiscoveryService::stopDiscovery() {
  if (!running_) return;
  running_ = false;
  timer_.cancel();
}

base::async::Task<void> MdnsDiscoveryService::performDiscovery() {
  // The pass keeps its client: a later initialize may replace it meanwhile.
  auto client = client_;
  if (!client) co_return;
  auto alive = alive_;
  try {
    for (const char* type : kMdnsServiceTypes) {
      co_await discoverServices(client, type);
      if (!*alive) co_return;
    }
    checkForLostSensors();
  } catch (...) {
  }
}

base::async::Task<void> MdnsDiscoveryService::discoverServices(std::shared_ptr<MdnsClient> client,
                                                               std::string serviceType) {
  auto alive = alive_;
  try {
    auto pointers = co_await client->lookupPointers(serviceType);
    if (!*alive) co_return;
    for (const auto& pointer : pointers) {
      auto records = co_await client->lookupServices(pointer);
      if (!*alive) co_return;
      for (const auto& record : records) {
        try {
          handleSensorDiscovered(hostnameOf(record.target), serviceType, record.port);
        } catch (...) {
        }
      }
    }
  } catch (...) {
    // A failed lookup ends this service type only; the next pass asks again.
  }
}

std::string MdnsDiscoveryService::hostnameOf(const std::string& target) {
  static const std::string kLocal = ".local";
  std::string out;
  out.reserve(target.size());
  for (std::size_t i = 0; i < target.size();) {
    if (target.compare(i, kLocal.size(), kLocal) == 0) {
      i += kLocal.size();
    } else {
      out.push_back(target[i++]);
    }
  }
  return out;
}

bool MdnsDiscoveryService::isSensorHostname(const std::string& hostname) {
  const auto u = upperCase(hostname);
  return u.find("ORBPER-") != std::string::npos || u.find("ORBP2R-") != std::string::npos ||
         u.find("SENSOR_") != std::string::npos;
}

void MdnsDiscoveryService::handleSensorDiscovered(const std::string& hostname, const std::string& serviceType,
                                                  std::int64_t port) {
  if (!isSensorHostname(hostname)) return;
  DiscoveredSensor s;
  s.id = hostname;
  s.hostname = hostname;
  s.serviceType = serviceType;
  s.port = port;
  s.details = base::json::Json::object();
  s.details["ipAddress"] = nullptr;
  s.details["ipv6Address"] = nullptr;
  s.details["macAddress"] = nullptr;
  s.details["serviceType"] = serviceType;
  s.details["port"] = port;
  s.details["version"] = nullptr;
  s.details["serial"] = nullptr;
  s.details["hostname"] = hostname;
  s.details["platform"] = "linux";
  s.details["source"] = kSourceMdns;
  s.lastSeen = base::sys::Clock::current().now();

  if (sightings_.record(s)) discovered_.add(std::move(s));
}

void MdnsDiscoveryService::checkForLostSensors() {
  for (auto& s : sightings_.takeLost(base::sys::Clock::current().now(), kMdnsLostAfter)) lost_.add(std::move(s));
}

}  // namespace tevra::services::discovery
