#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"

#include "ulvi_common/data/network/wire/record_definition.h"

namespace ulvicore {

ULVI_WIRE_FIELDS(WifiNetwork, {"ssid", &WifiNetwork::ssid}, {"bssid", &WifiNetwork::bssid},
                 {"inUse", &WifiNetwork::inUse}, {"signal", &WifiNetwork::signal}, {"mode", &WifiNetwork::mode},
                 {"channel", &WifiNetwork::channel}, {"rate", &WifiNetwork::rate}, {"bars", &WifiNetwork::bars},
                 {"security", &WifiNetwork::security})

ULVI_WIRE_FIELDS(WifiScanResult, {"networks", &WifiScanResult::networks})

ULVI_WIRE_FIELDS(WifiHistoryRequest, {"sinceUtc", &WifiHistoryRequest::sinceUtc},
                 {"maxEntries", &WifiHistoryRequest::maxEntries})

ULVI_WIRE_FIELDS(WifiHistoryNetwork, {"ssid", &WifiHistoryNetwork::ssid}, {"bssid", &WifiHistoryNetwork::bssid},
                 {"signal", &WifiHistoryNetwork::signal}, {"security", &WifiHistoryNetwork::security},
                 {"channel", &WifiHistoryNetwork::channel}, {"inUse", &WifiHistoryNetwork::inUse})

ULVI_WIRE_FIELDS(WifiHistoryEntry, {"date", &WifiHistoryEntry::date}, {"networks", &WifiHistoryEntry::networks})

ULVI_WIRE_FIELDS(WifiHistoryResult, {"entries", &WifiHistoryResult::entries})

ULVI_WIRE_FIELDS(WifiConnectionActionRequest, {"connectionId", &WifiConnectionActionRequest::connectionId})

ULVI_WIRE_FIELDS(WifiConnectionActionResult, {"ok", &WifiConnectionActionResult::ok},
                 {"exitCode", &WifiConnectionActionResult::exitCode}, {"stdout", &WifiConnectionActionResult::stdOut},
                 {"stderr", &WifiConnectionActionResult::stdErr})

ULVI_WIRE_REGISTER(ULVIResponseWifiScanResult)
ULVI_WIRE_REGISTER(ULVIResponseWifiHistoryResult)
ULVI_WIRE_REGISTER(ULVIResponseWifiConnectionActionResult)

}  // namespace ulvicore

template struct ulvi::wire::Envelope<std::optional<ulvicore::WifiScanResult>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::WifiHistoryResult>>;
template struct ulvi::wire::Envelope<std::optional<ulvicore::WifiConnectionActionResult>>;
