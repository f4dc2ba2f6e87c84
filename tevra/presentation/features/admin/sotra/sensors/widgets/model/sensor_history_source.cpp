/*
 * Fetches a sensor's health or Wi-Fi history, over Bluetooth when a nearby sensor matches the room
 * and otherwise from the room's ulvicore server, and turns both kinds of answer into the same
 * time-sorted lists. HistoryServices supplies the room, the address lookup and the clients as
 * callbacks; HistoryFetch::run picks the source once per refresh, awaits the answer and passes the
 * samples to the caller's apply step. Failures travel as exceptions up to run, which stores their
 * text. Each run takes a number, and its result is used only while that number is the newest and
 * dispose has not been called.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_history_source.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/async/background.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/sensor_edit_rules.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/api/karvo_api_service.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/calibration.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/ulvicore_room_operations.h"
#include "ulvi_common/data/network/wire/date_time.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra {

using base::async::Task;
using base::json::Json;
namespace bt = services::bluetooth;

namespace {

constexpr base::async::Millis kNetlogTimeout{60000};

// Rejects the whole reply: run catches the exception, keeps its text and skips apply, so the
// earlier samples stay.
[[noreturn]] void decodeFailure(const std::string& what) { throw std::runtime_error("FormatException: " + what); }

// The reply as an object; its non-null "error" fails with its text.
Json netlogObject(const std::string& reply) {
  Json root;
  try {
    root = base::json::parseJsonLenient(reply);
  } catch (const std::exception& e) {
    decodeFailure(std::string("netlog reply is not JSON: ") + e.what());
  }
  if (!root.is_object()) decodeFailure("netlog reply is not a JSON object");
  if (const auto e = root.find("error"); e != root.end() && !e->is_null())
    throw std::runtime_error(e->is_string() ? e->get<std::string>() : e->dump());
  return root;
}

// The "scans" elements that are objects; a missing array counts as empty.
std::vector<const Json*> netlogScans(const Json& root) {
  // The pointers lead into root, so the caller must keep root alive and unchanged while it uses
  // them.
  std::vector<const Json*> out;
  const auto scans = root.find("scans");
  if (scans == root.end() || scans->is_null()) return out;
  if (!scans->is_array()) decodeFailure("\"scans\" is not an array");
  for (const auto& s : *scans)
    if (s.is_object()) out.push_back(&s);
  return out;
}

// "ts" as text, none when missing; another type fails the reply.
std::optional<std::string> scanTime(const Json& scan) {
  const auto ts = scan.find("ts");
  if (ts == scan.end() || ts->is_null()) return std::nullopt;
  if (!ts->is_string()) decodeFailure("\"ts\" is not a text");
  return ts->get<std::string>();
}

// A number as it is; a text by its numeric form; anything else (or an unreadable text) is left out.
std::optional<double> realOf(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_null()) return std::nullopt;
  const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double out = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be a number: "41.5" gives 41.5, while "41.5 C" stops early and is left
  // out. from_chars also reads "inf" and "nan", which the finite test drops.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(out)) return std::nullopt;
  return out;
}

const Json& objectAt(const Json& owner, const char* key) {
  static const Json empty = Json::object();
  const auto it = owner.find(key);
  return it != owner.end() && it->is_object() ? *it : empty;
}

std::map<std::string, double> temperaturesOf(const Json& object) {
  std::map<std::string, double> out;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (const auto v = realOf(it.value())) out[it.key()] = *v;
  return out;
}

// Stable, so samples with equal times keep the order they had in the answer.
template <class T>
void sortByTime(std::vector<T>& v, std::int64_t T::*at) {
  std::stable_sort(v.begin(), v.end(), [at](const T& a, const T& b) { return a.*at < b.*at; });
}

// Plain division rounds toward zero; this rounds down, so times before 1970 fall in the right
// unit. For -1 and 1000, a / b is 0, the remainder is not zero and the signs differ, giving -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void putAp(WifiScan& scan, ApScan ap) {
  // The BSSID is the map key, so an entry without one cannot be told apart from others and is
  // dropped.
  if (ap.bssid.empty()) return;
  const std::string key = ap.bssid;
  scan.aps[key] = std::move(ap);  // a later sighting of the same BSSID replaces the earlier one
}

}  // namespace

HistoryRoom HistoryRoom::of(const ulvi::ObservableRoom& room) {
  // untracked keeps a reaction that calls this from depending on the room's fields; the result is
  // a snapshot of them.
  return base::rx::untracked([&] {
    HistoryRoom r;
    r.oid = room.oid();
    r.roomOid = room.roomOid();
    r.hostname = room.hostname();
    r.apiUrl = room.apiInstanceUrl();
    r.apiType = room.apiInstanceType();
    return r;
  });
}

std::optional<std::string> HistoryRoom::routeId() const {
  // An empty id counts as missing: with roomOid "" and oid "a1" the result is "a1".
  if (roomOid && !roomOid->empty()) return roomOid;
  if (oid && !oid->empty()) return oid;
  return std::nullopt;
}

HistoryServices HistoryServices::fromLocator(ulvi::di::ServiceLocator& locator,
                                             std::shared_ptr<ulvi::ObservableRoom> room) {
  HistoryServices s;
  // Called at the start of each run, so a host name or server changed since the last refresh is
  // picked up. A null room gives an empty HistoryRoom, which matches no sensor and has no route
  // id, so the run ends with an error.
  s.room = [room] { return room ? HistoryRoom::of(*room) : HistoryRoom{}; };
  auto discovery = locator.tryGet<services::discovery::SensorDiscoveryService>();
  s.btAddress = [discovery](const HistoryRoom& r) -> std::optional<std::string> {
    if (!discovery) return std::nullopt;
    return base::rx::untracked([&] { return resolveBtAddress(r.hostname, r.oid, discovery->bluetoothSensors()); });
  };
  s.clients = locator.tryGet<bt::BtClientStore>();
  s.netlog = [](std::shared_ptr<bt::UlviBtCommandClient> client, std::string args) -> Task<bt::UlviBtResult> {
    if (!client) co_return bt::UlviBtResult{std::nullopt, std::string("Bluetooth unavailable")};
    auto running = client->runCommand("netlog", kNetlogTimeout, std::move(args));
    co_return co_await running;
  };
  // Kept as a bare pointer: the locator must outlive the services built here.
  auto* loc = &locator;
  s.client = [loc](const std::string& url) -> std::shared_ptr<ulvi::ulvi_api::UlvicoreRoomOperations> {
    // Looked up per call, so a service registered after this object was built is still found. Null
    // makes run fail with kNoUlvicoreFallback.
    if (!loc->isRegistered<ulvi::api::KarvoApiService>()) return nullptr;
    return loc->get<ulvi::api::KarvoApiService>()->ulvicoreClient(url);
  };
  s.nowMicros = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  return s;
}

std::optional<std::int64_t> readInstantMicros(std::string_view text) {
  const auto parsed = ulvi::wire::parseDateTime(text);
  if (!parsed) return std::nullopt;
  // A value without zone keeps its wall-clock fields in `micros`: read as UTC, as the server's times are.
  return parsed->micros;
}

std::vector<HealthPoint> parseNetlogHealth(const std::string& reply) {
  const Json root = netlogObject(reply);
  std::vector<HealthPoint> out;
  for (const Json* scan : netlogScans(root)) {
    const auto ts = scanTime(*scan);
    if (!ts) continue;
    const auto at = readInstantMicros(*ts);
    if (!at) continue;
    HealthPoint p;
    p.atMs = floorDiv(*at, 1000);
    const Json& algo = objectAt(*scan, "algo");
    // realOf also takes numbers sent as text and leaves the value empty for anything else, without
    // failing the reply.
    if (const auto it = algo.find("cpupc"); it != algo.end()) p.cpu = realOf(*it);
    if (const auto it = algo.find("rampc"); it != algo.end()) p.ram = realOf(*it);
    p.temperatures = temperaturesOf(objectAt(*scan, "temperature"));
    out.push_back(std::move(p));
  }
  sortByTime(out, &HealthPoint::atMs);
  return out;
}

std::vector<WifiScan> parseNetlogWifi(const std::string& reply) {
  const Json root = netlogObject(reply);
  std::vector<WifiScan> out;
  const auto text = [](const Json& ap, const char* key) -> std::string {
    const auto it = ap.find(key);
    if (it == ap.end() || it->is_null()) return {};
    if (!it->is_string()) decodeFailure(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
  };
  // Stricter than realOf: a text here fails the reply. "chan" goes through it for this check
  // alone, as its value is not stored.
  const auto number = [](const Json& ap, const char* key) -> std::optional<double> {
    const auto it = ap.find(key);
    if (it == ap.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) decodeFailure(std::string("\"") + key + "\" is not a number");
    return it->get<double>();
  };
  for (const Json* scan : netlogScans(root)) {
    const auto ts = scanTime(*scan);
    if (!ts) continue;
    const auto at = readInstantMicros(*ts);
    if (!at) continue;
    WifiScan s;
    s.atSeconds = floorDiv(*at, 1'000'000);
    // A scan without "wifi" is kept with no access points, so its moment is still in the list.
    if (const auto wifi = scan->find("wifi"); wifi != scan->end() && !wifi->is_null()) {
      if (!wifi->is_array()) decodeFailure("\"wifi\" is not an array");
      for (const auto& ap : *wifi) {
        if (!ap.is_object()) continue;
        ApScan a;
        a.bssid = text(ap, "bssid");
        a.ssid = text(ap, "ssid");
        (void)number(ap, "chan");
        const auto signal = number(ap, "signal");
        // Cuts toward zero, so -61.7 becomes -61. The clamp keeps the value within int, as casting
        // a double outside that range is undefined. A missing signal becomes 0.
        a.signal = signal ? static_cast<int>(std::clamp(std::trunc(*signal), -1e9, 1e9)) : 0;
        const auto inUse = ap.find("in_use");
        // Unlike the fields above, a wrong type is not an error here: anything but true reads as
        // false.
        a.inUse = inUse != ap.end() && inUse->is_boolean() && inUse->get<bool>();
        putAp(s, std::move(a));
      }
    }
    out.push_back(std::move(s));
  }
  sortByTime(out, &WifiScan::atSeconds);
  return out;
}

std::vector<HealthPoint> healthFromServer(const ulvicore::HealthHistoryResult& result) {
  std::vector<HealthPoint> out;
  for (const auto& e : result.entries) {
    if (!e.date) continue;
    HealthPoint p;
    // A zoneless date is held as its wall-clock fields: taken as UTC.
    p.atMs = floorDiv(e.date->micros, 1000);
    p.cpu = e.cpuPct;
    p.ram = e.ramPct;
    // Goes through the same temperaturesOf as the Bluetooth path, so readings sent as text are
    // accepted here too.
    if (e.temperature && e.temperature->get().is_object()) p.temperatures = temperaturesOf(e.temperature->get());
    out.push_back(std::move(p));
  }
  sortByTime(out, &HealthPoint::atMs);
  return out;
}

std::vector<WifiScan> wifiFromServer(const ulvicore::WifiHistoryResult& result) {
  std::vector<WifiScan> out;
  for (const auto& e : result.entries) {
    if (!e.date) continue;
    WifiScan s;
    s.atSeconds = floorDiv(e.date->micros, 1'000'000);
    for (const auto& n : e.networks)
      putAp(s, ApScan{n.bssid.value_or(""), n.ssid.value_or(""), static_cast<int>(n.signal.value_or(0)),
                      n.inUse.value_or(false)});
    out.push_back(std::move(s));
  }
  sortByTime(out, &WifiScan::atSeconds);
  return out;
}

// hold_ is made from services_, not from the moved-from parameter, so services_ must stay declared
// before it in the class.
HistoryFetch::HistoryFetch(HistoryServices services, const char* stateName)
    : services_(std::move(services)),
      hold_(services_.clients),
      loading_(false, std::string(stateName) + "._loading"),
      source_(FetchSource::none, std::string(stateName) + "._source"),
      error_(std::nullopt, std::string(stateName) + "._error"),
      held_(nullptr, std::string(stateName) + "._btClient") {
  if (!services_.nowMicros)
    services_.nowMicros = [] {
      return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
}

HistoryFetch::~HistoryFetch() = default;

void HistoryFetch::dispose() {
  if (disposed_) return;
  // Read by the checks after each await in run: an answer that still arrives is dropped. A second
  // dispose does nothing.
  disposed_ = true;
  hold_.reset();
}

Task<void> HistoryFetch::refreshHealth(int windowMinutes, Steps<std::vector<HealthPoint>> steps) {
  return run(windowMinutes, std::move(steps), "SensorHealthModal: fetch failed");
}

Task<void> HistoryFetch::refreshWifi(int windowMinutes, Steps<std::vector<WifiScan>> steps) {
  return run(windowMinutes, std::move(steps), "WifiSignalHistoryView: fetch failed");
}

template <class Samples>
Task<void> HistoryFetch::run(int windowMinutes, Steps<Samples> steps, const char* logLine) {
  if (disposed_) co_return;
  // If refresh 1 is waiting when refresh 2 starts, the count becomes 2; when 1 ends, current() is
  // false, so it neither applies its samples nor clears loading_, which now belongs to refresh 2.
  const int generation = ++generation_;
  const HistoryRoom room = services_.room ? services_.room() : HistoryRoom{};
  const auto address = services_.btAddress ? services_.btAddress(room) : std::nullopt;
  // The owner keeps this object alive until dispose; after dispose (or a newer refresh) nothing is touched
  // but the generation check and the flag.
  const auto current = [this, generation] { return !disposed_ && generation == generation_; };
  // One action, so observers see the new state as a whole. The server path also clears held_, so
  // no client of an earlier Bluetooth refresh stays there.
  base::rx::runInAction("_HistoryState._refresh", [&] {
    loading_.set(true);
    error_.set(std::nullopt);
    source_.set(address ? FetchSource::bluetooth : FetchSource::ulvicore);
    if (!address) held_.set(nullptr);
  });
  std::optional<std::string> failure;
  try {
    Samples samples;
    if (address) {
      auto client = hold_.take(*address);
      held_.set(client);
      auto running = services_.netlog(client, std::to_string(windowMinutes));
      const auto result = co_await running;
      if (disposed_) co_return;
      if (result.error) throw std::runtime_error(*result.error);
      // No output is a failure, but a reply with an empty "scans" array is not: it applies an
      // empty list.
      if (!result.output || result.output->empty()) throw std::runtime_error("netlog failed");
      // A week of scans is megabytes of JSON: decoded off the loop (the readers are pure).
      auto decode = [parse = steps.viaBluetooth, output = *result.output] { return parse(output); };
      // decode owns copies of the parser and the output, so it touches neither this object nor the
      // steps while it runs.
      auto decoding = base::async::runInBackground(std::move(decode));
      samples = co_await decoding;
      if (disposed_) co_return;
    } else {
      // The URL is used only once the whole condition below holds; otherwise client is null and
      // the throw comes before *routeId is read.
      const auto routeId = room.routeId();
      auto client =
          room.apiType == ulvi::ApiType::ulvicore && room.apiUrl && !room.apiUrl->empty() && routeId && services_.client
              ? services_.client(*room.apiUrl)
              : nullptr;
      if (!client) throw std::runtime_error(kNoUlvicoreFallback);
      // Widened before multiplying: 360 minutes are 21,600,000,000 microseconds, more than a
      // 32-bit int holds.
      const std::int64_t since = services_.nowMicros() - static_cast<std::int64_t>(windowMinutes) * 60'000'000;
      auto fetching = steps.viaServer(std::move(client), *routeId, since);
      samples = co_await fetching;
      if (disposed_) co_return;
    }
    // Inside the try, so an exception from apply is reported like a failed fetch.
    if (current()) steps.apply(std::move(samples));
  } catch (...) {
    ulvi::Logger::instance().userError(logLine, std::current_exception());
    failure = ulvi::usecase::ErrorHandlingMixin::exceptionText(std::current_exception());
  }
  if (!current()) co_return;
  base::rx::runInAction("_HistoryState._refreshDone", [&] {
    // error_ was cleared at the start, so only a failure writes it; loading_ falls in the same
    // action, so the end and its error appear together.
    if (failure) error_.set(failure);
    loading_.set(false);
  });
}

}  // namespace tevra::admin::sotra
