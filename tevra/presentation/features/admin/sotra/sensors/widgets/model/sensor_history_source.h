#pragma once

// Where the sensor health and Wi-Fi history dialogs read their samples: over Bluetooth with the sensor's
// "netlog" command when the room's sensor is among the sightings, else from the room's core server. The
// source is chosen again at every refresh; every refresh carries a generation number and only the newest
// sets the samples, the error and the loading flag, so an older answer that lands last changes nothing.
// Times are read one way for both sources: "Z" and offsets are honoured, a time without zone is UTC.
// Loop thread only; nothing changes after dispose.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_link_hold.h"
#include "ulvi_common/constants/api_type.h"

namespace ulvi {
class ObservableRoom;
}
namespace ulvi::di {
class ServiceLocator;
}
namespace ulvi::ulvi_api {
class UlvicoreRoomOperations;
}
namespace ulvicore {
struct HealthHistoryResult;
struct WifiHistoryResult;
}  // namespace ulvicore
namespace tevra::services::bluetooth {
struct UlviBtResult;
}

namespace tevra::admin::sotra {

enum class FetchSource { none, ulvicore, bluetooth };

inline constexpr const char* kNoUlvicoreFallback =
    "UlviCore fallback unavailable — sensor is on a non-UlviCore backend.";

// What the history dialogs read of their room, once per refresh.
struct HistoryRoom {
  std::optional<std::string> oid, roomOid, hostname, apiUrl;
  ulvi::ApiType apiType = ulvi::ApiType::unknown;
  static HistoryRoom of(const ulvi::ObservableRoom& room);
  // roomOid, else oid; none when both are missing or empty.
  std::optional<std::string> routeId() const;
};

struct HistoryServices {
  std::function<HistoryRoom()> room;
  // The sensor's Bluetooth address for the room (resolveBtAddress over the sightings), none when not in range.
  std::function<std::optional<std::string>(const HistoryRoom&)> btAddress;
  std::shared_ptr<services::bluetooth::BtClientStore> clients;
  // Runs "netlog" with `args` on the held client (60 s); the default calls the client.
  std::function<base::async::Task<services::bluetooth::UlviBtResult>(
      std::shared_ptr<services::bluetooth::UlviBtCommandClient>, std::string args)>
      netlog;
  // The core-server client held under a base URL, or null.
  std::function<std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations>(const std::string& url)> client;
  // Now, UTC microseconds since 1970.
  std::function<std::int64_t()> nowMicros;

  // Defaults from the locator (discovery service, pool, API service) and the system clock.
  static HistoryServices fromLocator(ulvi::di::ServiceLocator& locator, std::shared_ptr<ulvi::ObservableRoom> room);
};

// Microseconds since 1970 UTC of an ISO-8601 text (wire::parseDateTime; no zone counts as UTC).
std::optional<std::int64_t> readInstantMicros(std::string_view text);

struct HealthPoint {
  std::int64_t atMs = 0;  // UTC
  std::optional<double> cpu, ram;
  std::map<std::string, double> temperatures;
  friend bool operator==(const HealthPoint&, const HealthPoint&) = default;
};

struct ApScan {
  std::string bssid, ssid;
  int signal = 0;
  bool inUse = false;
  friend bool operator==(const ApScan&, const ApScan&) = default;
};

struct WifiScan {
  std::int64_t atSeconds = 0;  // UTC
  std::map<std::string, ApScan> aps;
  friend bool operator==(const WifiScan&, const WifiScan&) = default;
};

// The netlog reply read for each dialog, oldest first. Throws std::runtime_error with the decoding failure
// (not a JSON object, a member of another type) or with the reply's non-null "error" text.
std::vector<HealthPoint> parseNetlogHealth(const std::string& reply);
std::vector<WifiScan> parseNetlogWifi(const std::string& reply);
// The core server's answers, oldest first; entries without a date are left out.
std::vector<HealthPoint> healthFromServer(const ulvicore::HealthHistoryResult& result);
std::vector<WifiScan> wifiFromServer(const ulvicore::WifiHistoryResult& result);

// The part both dialogs share: source, loading, error, the held client and the generation of refreshes.
class HistoryFetch {
 public:
  HistoryFetch(HistoryServices services, const char* stateName);
  ~HistoryFetch();

  bool loading() const { return loading_.get(); }
  FetchSource source() const { return source_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  // The client of the current Bluetooth refresh (for the status panel), null otherwise.
  const std::shared_ptr<services::bluetooth::UlviBtCommandClient>& heldClient() const { return held_.get(); }
  bool disposed() const { return disposed_; }

  // One refresh over the chosen source. `viaBluetooth` turns the netlog output into samples, `viaServer`
  // fetches them from the core server (throwing on failure); `apply` stores the samples of the newest
  // refresh. `logLine` names the failure in the log.
  template <class Samples>
  struct Steps {
    std::function<Samples(const std::string& output)> viaBluetooth;
    std::function<base::async::Task<Samples>(std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations>,
                                             std::string routeId, std::int64_t sinceMicros)>
        viaServer;
    std::function<void(Samples)> apply;
  };
  base::async::Task<void> refreshHealth(int windowMinutes, Steps<std::vector<HealthPoint>> steps);
  base::async::Task<void> refreshWifi(int windowMinutes, Steps<std::vector<WifiScan>> steps);

  void dispose();

 private:
  template <class Samples>
  base::async::Task<void> run(int windowMinutes, Steps<Samples> steps, const char* logLine);

  HistoryServices services_;
  BtLinkHold hold_;
  int generation_ = 0;
  bool disposed_ = false;
  base::rx::Observable<bool> loading_;
  base::rx::Observable<FetchSource> source_;
  base::rx::Observable<std::optional<std::string>> error_;
  base::rx::Observable<std::shared_ptr<services::bluetooth::UlviBtCommandClient>> held_;
};

}  // namespace tevra::admin::sotra
