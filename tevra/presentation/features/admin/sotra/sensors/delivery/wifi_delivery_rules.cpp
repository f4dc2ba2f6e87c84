#include "tevra/presentation/features/admin/sotra/sensors/delivery/wifi_delivery_rules.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/entity/network/keyfile_sections.h"

namespace tevra::admin::sotra::delivery {
namespace {

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string replaceAll(std::string text, std::string_view from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A missing time orders before every real one.
bool laterThan(const ulvi::CustomizationInstallationRequestImplementation& a,
               const ulvi::CustomizationInstallationRequestImplementation& b) {
  const auto ta = timeOf(a), tb = timeOf(b);
  if (!ta) return false;
  if (!tb) return true;
  return *ta > *tb;
}

}  // namespace

RoomFacts RoomFacts::of(const ulvi::ObservableRoom& room) {
  RoomFacts f;
  f.oid = room.oid();
  f.roomOid = room.roomOid();
  f.hostname = room.hostname();
  f.label = room.label();
  f.serial = room.serial();
  f.isOnline = room.isOnline();
  f.wlanSsid = room.wlan_ssid();
  f.wlanSignal = room.wlan_signal();
  f.apiType = room.apiInstanceType();
  f.apiUrl = room.apiInstanceUrl();
  return f;
}

std::optional<std::string> RoomFacts::routeId() const {
  if (present(roomOid)) return roomOid;
  if (present(oid)) return oid;
  return std::nullopt;
}

std::optional<std::string> RoomFacts::roomId() const { return present(oid) ? oid : std::nullopt; }

std::optional<std::string> RoomFacts::knownSsid() const {
  if (wlanSsid.empty() || wlanSsid == "unkown") return std::nullopt;
  return wlanSsid;
}

std::string RoomFacts::title() const {
  if (present(label)) return *label;
  if (present(serial)) return *serial;
  return "—";
}

std::optional<std::string> bluetoothAddressFor(const RoomFacts& room,
                                               const services::discovery::NearbySensorList& sensors) {
  const bool byHost = present(room.hostname);
  const bool byOid = present(room.oid);
  for (const auto& entry : sensors) {
    if (!entry || !entry->bluetoothResult) continue;
    const auto& sighting = *entry->bluetoothResult;
    bool matches = byHost && sighting.hostname == *room.hostname;
    if (!matches && byOid && entry->room) {
      const auto matched = base::rx::untracked([&] { return entry->room->oid(); });
      matches = matched && *matched == *room.oid;
    }
    if (matches && present(sighting.macAddress)) return sighting.macAddress;
  }
  return std::nullopt;
}

DeliveryDecision decideDelivery(const RoomFacts& room, const services::discovery::NearbySensorList& sensors) {
  if (room.online()) return {DeliveryRoute::server, std::nullopt};
  if (auto address = bluetoothAddressFor(room, sensors)) return {DeliveryRoute::bluetooth, std::move(address)};
  return {};
}

std::optional<ulvi::WifiConfiguration> currentAppliedConfig(
    const std::optional<std::string>& roomId, const std::vector<ulvi::CustomizationStatus>& statuses,
    const std::vector<ulvi::WifiConfiguration>& configurations) {
  if (!present(roomId)) return std::nullopt;
  for (const auto& status : statuses) {
    if (!status.lastFreshDoneForRoom(*roomId)) continue;
    for (const auto& c : configurations)
      if (c.oid == status.oid) return c;
  }
  return std::nullopt;
}

std::optional<Time> timeOf(const ulvi::CustomizationInstallationRequestImplementation& implementation) {
  if (!implementation.lastStatusChange) return std::nullopt;
  // The server's times are UTC; a value sent without a zone is read as UTC as well.
  return Time(
      std::chrono::duration_cast<Time::duration>(std::chrono::microseconds(implementation.lastStatusChange->micros)));
}

StatusRows statusRowsFor(const std::optional<std::string>& roomId,
                         const std::vector<ulvi::CustomizationStatus>& statuses) {
  StatusRows rows;
  if (!present(roomId)) return rows;
  for (const auto& status : statuses) {
    for (const auto& impl :
         status.implementations.value_or(std::vector<ulvi::CustomizationInstallationRequestImplementation>{}))
      if (impl.roomId == roomId && impl.isPending()) rows.pending.push_back({status, impl});
    if (auto done = status.lastDoneForRoom(*roomId)) {
      if (!rows.lastApplied || laterThan(*done, rows.lastApplied->implementation))
        rows.lastApplied = LastAppliedRow{status, *done};
    }
  }
  std::stable_sort(rows.pending.begin(), rows.pending.end(), [](const PendingRow& a, const PendingRow& b) {
    return laterThan(a.implementation, b.implementation);
  });
  return rows;
}

std::optional<std::string> parseTargetSsid(const std::optional<std::string>& data) {
  if (!data) return std::nullopt;
  return ulvi::KeyfileSections::lookup(*data, "wifi", "ssid");
}

std::optional<std::string> parseConnectionId(const std::optional<std::string>& data) {
  if (!data) return std::nullopt;
  return ulvi::KeyfileSections::lookup(*data, "connection", "id");
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool isOnTarget(const std::optional<std::string>& targetSsid, const std::optional<std::string>& currentSsid) {
  return targetSsid && currentSsid && equalsIgnoringCase(*targetSsid, *currentSsid);
}

std::string formatAge(Time time, Time now, const Translate& translate) {
  using namespace std::chrono;
  // A time ahead of this machine's clock (skew) reads "now", never a negative age.
  const auto m = std::max<std::int64_t>(0, duration_cast<minutes>(now - time).count());
  if (m < 1) return translate("sotra.sensors.customization.age.now");
  auto with = [&](const char* key, std::int64_t n) { return replaceAll(translate(key), "{n}", std::to_string(n)); };
  if (m < 60) return with("sotra.sensors.customization.age.minutes", m);
  const auto h = m / 60;
  if (h < 24) return with("sotra.sensors.customization.age.hours", h);
  return with("sotra.sensors.customization.age.days", h / 24);
}

// `text` with its "{count}" replaced by `count`.
std::string withCount(std::string text, std::int64_t count) {
  if (const auto at = text.find("{count}"); at != std::string::npos) text.replace(at, 7, std::to_string(count));
  return text;
}

std::string agoLabel(const std::optional<Time>& time, Time now) {
  if (!time) return "—";
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(now - *time).count();
  if (s < 2) return ulvi::tr("sotra.installer.ago.now");
  if (s > 59) return withCount(ulvi::tr("sotra.installer.ago.minutes"), s / 60);
  return withCount(ulvi::tr("sotra.installer.ago.seconds"), s);
}

std::optional<std::int64_t> signalAsPercent(std::optional<std::int64_t> signal) {
  if (!signal || *signal < 0) return std::nullopt;
  return std::clamp<std::int64_t>(*signal, 0, 100);
}

std::optional<std::int64_t> cardSignal(std::optional<std::int64_t> signal) {
  if (!signal || *signal <= 1) return std::nullopt;
  return signal;
}

std::optional<ulvi::usecase::WifiNetworkInfo> bestMatch(const std::vector<ulvi::usecase::WifiNetworkInfo>& networks,
                                                        const std::string& targetSsid) {
  std::optional<ulvi::usecase::WifiNetworkInfo> best;
  for (const auto& n : networks) {
    if (!equalsIgnoringCase(n.ssid, targetSsid)) continue;
    if (!best || n.signal.value_or(-999) > best->signal.value_or(-999)) best = n;
  }
  return best;
}

SignalTone signalTone(const std::optional<std::int64_t>& signal) {
  if (!signal) return SignalTone::none;
  if (*signal >= 66) return SignalTone::good;
  if (*signal >= 33) return SignalTone::fair;
  return SignalTone::poor;
}

BtChipLook btChipLook(bool inFlight, std::size_t visible, const std::optional<Time>& startedAt,
                      const std::optional<Time>& finishedAt, Time now) {
  BtChipLook look;
  const bool stale = !inFlight && finishedAt && now - *finishedAt > kBtStaleAfter;
  look.tone = stale ? BtChipTone::stale : inFlight ? BtChipTone::scanning : BtChipTone::idle;
  look.spinning = inFlight;
  const std::string word = inFlight       ? ulvi::tr("sotra.installer.bt_scan.scanning")
                           : visible == 0 ? ulvi::tr("sotra.installer.bt_scan.idle")
                                          : withCount(ulvi::tr("sotra.installer.bt_scan.visible"), visible);
  look.tooltip = ulvi::tr("sotra.installer.bt_scan.tooltip");
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{state}", word},
                                    {"{ago}", agoLabel(inFlight ? startedAt : finishedAt, now)}})
    if (const auto at = look.tooltip.find(mark); at != std::string::npos) look.tooltip.replace(at, mark.size(), value);
  return look;
}

HotspotChipLook hotspotChipLook(bool up, bool busy, const std::optional<std::string>& lastError) {
  HotspotChipLook look;
  if (busy) {
    look.tone = HotspotChipTone::busy;
    look.tooltip = ulvi::tr("sotra.installer.hotspot.busy");
    look.tappable = false;
    return look;
  }
  if (up) {
    look.tone = HotspotChipTone::live;
    look.tooltip = ulvi::tr("sotra.installer.hotspot.live");
    return look;
  }
  look.tooltip = ulvi::tr("sotra.installer.hotspot.start");
  if (lastError) look.tooltip += "\n" + ulvi::tr("sotra.installer.hotspot.last_error") + ": " + *lastError;
  return look;
}

}  // namespace tevra::admin::sotra::delivery
