/*
 * Fetches a room's sleep analysis and reduces it to the three observables the summary reads:
 * loading, error and night. showRoom filters out repeats and calls reload, which checks broker
 * URL, token and oid, then starts a detached coroutine for the request; each path that still
 * counts ends in finish. The counter loads_ ties an answer to the load that asked for it, so an
 * overtaken answer is dropped. The free functions keep no state and turn the received record into
 * the card's texts, counts and pixel blocks.
 */
#include "tevra/presentation/features/sleep/store/latest_night_store.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/i18n/local_time.h"
#include "base/json/json.h"
#include "base/net/url.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/plain_http_client.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace tevra::sleep {

namespace {

using ulvi::wire::DateTime;

// Gives fractionOf whole milliseconds to subtract, whether `t` is UTC or local, since instantOf
// resolves both to a point in time.
std::int64_t millisOf(const DateTime& t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(ulvi::instantOf(t).time_since_epoch()).count();
}

// A DateTime is built here from microseconds since the epoch and a flag that marks it as UTC.
DateTime utcOf(std::chrono::system_clock::time_point t) {
  return {std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(), true};
}

DateTime toUtc(const DateTime& t) { return t.utc ? t : utcOf(ulvi::instantOf(t)); }

}  // namespace

// Returns a copy, so the result outlives the list it was picked from.
std::optional<ulvicore::NightSleepDto> latestNight(const std::vector<ulvicore::NightSleepDto>& nights) {
  if (nights.empty()) return std::nullopt;
  const DateTime epochLocal{0, false};
  const auto when = [&](const ulvicore::NightSleepDto& n) { return ulvi::instantOf(n.date.value_or(epochLocal)); };
  // Stable: of two nights with the same date the one listed later wins, as after an oldest-first sort.
  const ulvicore::NightSleepDto* best = &nights.front();
  for (const auto& n : nights)
    if (when(n) >= when(*best)) best = &n;
  return *best;
}

// Incomplete segments are skipped and nothing is sorted, so the order received is the order
// chronogramBlocks relies on for its first and last segment.
std::vector<SleepSegment> localSegments(const ulvicore::NightSleepDto& night) {
  std::vector<SleepSegment> out;
  for (const auto& s : night.segments) {
    if (!s.start || !s.end || !s.code) continue;
    out.push_back(SleepSegment{toUtc(*s.start), toUtc(*s.end), static_cast<int>(*s.code)});
  }
  return out;
}

SleepQualityIndex qualityIndex(const std::optional<ulvicore::SleepQuality>& quality) {
  if (quality == ulvicore::SleepQuality::good) return SleepQualityIndex::good;
  if (quality == ulvicore::SleepQuality::agitated) return SleepQualityIndex::agitated;
  return SleepQualityIndex::interrupted;
}

// The rest is padded to two digits once hours appear: 59 gives "59m", 60 gives "1h 00m" and 425
// gives "7h 05m".
std::string fmtMinutes(std::int64_t minutes) {
  if (minutes < 60) return std::to_string(minutes) + "m";
  const std::int64_t rest = minutes % 60;
  return std::to_string(minutes / 60) + "h " + (rest < 10 ? "0" : "") + std::to_string(rest) + "m";
}

double fractionOf(const DateTime& t, const DateTime& start, const DateTime& end) {
  const std::int64_t from = millisOf(start);
  const std::int64_t span = millisOf(end) - from;
  // Leaves before the division when the span is zero or reversed; this also guarantees the ordered
  // bounds that std::clamp requires.
  if (span < 1) return 0;
  const std::int64_t at = std::clamp(millisOf(t), from, from + span);
  return std::clamp(static_cast<double>(at - from) / static_cast<double>(span), 0.0, 1.0);
}

int efficiencyPercent(const std::optional<double>& efficiency) {
  // The finite test has to come before the clamp, which would let a NaN through to lround. With
  // it, none and NaN give 0, 0.876 gives 88 and 1.2 gives 100.
  const double e = efficiency && std::isfinite(*efficiency) ? std::clamp(*efficiency, 0.0, 1.0) : 0.0;
  return static_cast<int>(std::lround(e * 100));
}

int bedExits(const std::vector<SleepSegment>& segments) {
  return static_cast<int>(std::count_if(segments.begin(), segments.end(), [](const auto& s) { return s.code == 44; }));
}

std::string nightDateText(const DateTime& date) {
  const auto local = base::i18n::toLocal(ulvi::instantOf(date));
  return std::to_string(local.day) + "/" + std::to_string(local.month) + "/" + std::to_string(local.year);
}

// The first start and the last end span the bar, so segments must be in time order; fractionOf
// pins whatever falls outside to an edge. With 22:00 to 06:00 over 400 px, a segment from 23:00 to
// 01:00 has fractions 0.125 and 0.375, hence left 50 and width 100.
std::vector<ChronogramBlock> chronogramBlocks(const std::vector<SleepSegment>& segments, double width) {
  std::vector<ChronogramBlock> out;
  if (segments.empty()) return out;
  const DateTime& start = segments.front().start;
  const DateTime& end = segments.back().end;
  for (const auto& s : segments) {
    const double a = fractionOf(s.start, start, end);
    const double b = fractionOf(s.end, start, end);
    // The 0.5 floor keeps very short states visible: 30 s of 8 h over 400 px would be about 0.42
    // px. std::max keeps the upper bound from falling below the floor on a tiny bar, where
    // std::clamp would be undefined.
    out.push_back(ChronogramBlock{a * width, std::clamp((b - a) * width, 0.5, std::max(width, 0.5)), s.code});
  }
  return out;
}

// `now` is a parameter, so the same inputs give the same URL. The oid is encoded as one path
// segment, so a '/' in it cannot add another. joinUrl is the fallback when the base cannot be
// resolved against.
std::string sleepRequestUrl(const std::string& brokerBaseUrl, const std::string& roomOid,
                            std::chrono::system_clock::time_point now) {
  const auto to = utcOf(now);
  const auto from = utcOf(now - LatestNightStore::kWindow);
  const std::string reference =
      "/sleep-analysis/room/" + base::net::encodePathSegment(roomOid) + "?" +
      base::net::buildQuery({{"from", ulvi::wire::formatDateTime(from)}, {"to", ulvi::wire::formatDateTime(to)}});
  return base::net::resolveUrl(brokerBaseUrl, reference).value_or(base::net::joinUrl(brokerBaseUrl, reference));
}

// The constructor is private, out of std::make_shared's reach, hence the plain new. A shared_ptr
// is required because reload hands weak_from_this() to its coroutine.
std::shared_ptr<LatestNightStore> LatestNightStore::create(LatestNightServices services) {
  return std::shared_ptr<LatestNightStore>(new LatestNightStore(std::move(services)));
}

// Fills in only what the caller left out. Tokens may stay null when the locator has none
// registered, and reload then reports a missing JWT. The scheduler is a borrowed pointer and must
// outlive the loads.
LatestNightStore::LatestNightStore(LatestNightServices services) : services_(std::move(services)) {
  if (!services_.brokerUrl)
    services_.brokerUrl = [] {
      return ulvi::AppConfig::read("API_ulvicoreBrokerEu_url", std::string(ulvi::defaults::ulvicoreBrokerEuUrl));
    };
  if (!services_.tokens) {
    auto& locator = ulvi::di::ServiceLocator::current();
    if (locator.isRegistered<ulvi::TokenStore>()) services_.tokens = locator.get<ulvi::TokenStore>();
  }
  if (!services_.scheduler) services_.scheduler = &base::async::Scheduler::current();
}

LatestNightStore::~LatestNightStore() = default;

void LatestNightStore::showRoom(const std::optional<std::string>& oid) {
  // The outer optional says whether a room was ever shown, the inner one is its oid. A first call
  // with nullopt therefore still loads, while a second one returns here.
  if (shownOid_ && *shownOid_ == oid) return;
  shownOid_ = oid;
  reload();
}

// loading_ is cleared last, because build() looks at it first: the new error and night are both in
// place before the spinner goes.
void LatestNightStore::finish(std::optional<std::string> error, std::optional<ulvicore::NightSleepDto> night) {
  error_.set(std::move(error));
  night_.set(std::move(night));
  loading_.set(false);
}

void LatestNightStore::reload() {
  // Counted before the early returns, so even a load that ends at once invalidates a request still
  // under way.
  const int load = ++loads_;
  // Set before the old result is cleared; otherwise the empty error and night would pass for a
  // room without data.
  loading_.set(true);
  error_.set(std::nullopt);
  night_.set(std::nullopt);

  const std::string base = services_.brokerUrl();
  if (base.empty()) return finish("broker URL not configured", std::nullopt);
  std::optional<std::string> jwt;
  if (services_.tokens) {
    // The token stored for this broker comes first; an absent or empty one falls back to the
    // primary user's.
    jwt = services_.tokens->getUserJWT(base);
    if (!jwt || jwt->empty()) jwt = services_.tokens->getPrimaryUserJWT();
  }
  if (!jwt || jwt->empty()) return finish("no valid user JWT", std::nullopt);
  const std::string oid = shownOid_ ? shownOid_->value_or("") : "";
  if (oid.empty()) return finish("room has no oid", std::nullopt);

  const std::string url = sleepRequestUrl(base, oid, base::sys::Clock::current().now());
  // The lambda captures nothing and takes all it needs as parameters, because these are copied
  // into the coroutine frame, while captures would die with the temporary lambda at the first
  // suspension. The weak pointer lets the store go while a request is running.
  [](std::weak_ptr<LatestNightStore> weak, int load, std::string url, std::string jwt,
     std::shared_ptr<base::net::HttpClient> http, std::shared_ptr<ulvi::TokenStore> tokens,
     base::async::Scheduler* scheduler) -> base::async::Task<void> {
    std::optional<std::string> error;
    std::optional<ulvicore::NightSleepDto> night;
    try {
      const ulvi::api::PlainHttpClient client(std::move(tokens), std::move(http));
      const auto answer = co_await base::async::withTimeout(
          client.send("GET", url, jwt), std::chrono::duration_cast<base::async::Millis>(kTimeout), *scheduler);
      if (answer.status == 404) {
        // The broker has analysed no night of this room: no data, not a failure.
      } else if (answer.status != 200) {
        error = "HTTP " + std::to_string(answer.status);
      } else {
        const auto body = base::json::parseJsonLenient(answer.body);
        if (!body.is_object()) throw std::runtime_error("sleep answer is not a JSON object");
        std::vector<ulvicore::NightSleepDto> nights;
        // A missing or null "data" leaves the list empty, which becomes no night rather than an
        // error; any other non-list value throws. Items that are not objects are skipped.
        if (const auto data = body.find("data"); data != body.end() && !data->is_null()) {
          if (!data->is_array()) throw std::runtime_error("sleep answer \"data\" is not a list");
          for (const auto& item : *data)
            if (item.is_object()) nights.push_back(ulvicore::NightSleepDto::fromJson(item));
        }
        night = latestNight(nights);
      }
    } catch (const std::exception& e) {
      // The task is detached, so nobody awaits it to receive an exception; it becomes the error
      // text here. `night` is assigned last in the try block and is still empty after an earlier
      // throw.
      error = e.what();
    }
    // Locked only after the wait, so the request does not keep the store alive. If room B was
    // asked for while A's load 1 was pending, loads_ is 2 and A's answer stops here.
    auto self = weak.lock();
    if (!self || self->loads_ != load) co_return;  // gone, or another room is loading now
    self->finish(std::move(error), std::move(night));
  }(weak_from_this(), load, url, *jwt, services_.http, services_.tokens, services_.scheduler)
                                               .detach();
}

}  // namespace tevra::sleep
