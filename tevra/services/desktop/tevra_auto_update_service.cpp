/*
 * Asks the update mirror at intervals whether a newer build exists and keeps the answer for its
 * listeners. A check marks the service busy, fetches the JSON manifest, compares its build number
 * with that of the installed package and stores the outcome, plus the manifest if it is newer.
 * Listeners are called when the busy mark is set and again when it is cleared, by which time the
 * outcome is in place. Errors thrown on the way end in the failed outcome and do not reach the
 * caller.
 */
#include "tevra/services/desktop/tevra_auto_update_service.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "base/sys/clock.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/constants/package_info.h"

namespace tevra::services::desktop {
namespace {

// Gives access to the pointer itself, so that instance can fill it in and exists can test it
// without creating the service.
TevraAutoUpdateService*& processService() {
  static TevraAutoUpdateService* service = nullptr;
  return service;
}

// A string is taken without its quotes; any other value is kept as JSON text, so the number 5
// becomes "5".
std::string asText(const base::json::Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

TevraAutoUpdateService::TevraAutoUpdateService() : TevraAutoUpdateService(Options{}) {}

TevraAutoUpdateService::TevraAutoUpdateService(Options options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler ? *options_.scheduler : base::async::Scheduler::current()) {}

TevraAutoUpdateService::~TevraAutoUpdateService() = default;

TevraAutoUpdateService& TevraAutoUpdateService::instance() {
  auto*& service = processService();
  if (!service) service = new TevraAutoUpdateService();
  return *service;
}

bool TevraAutoUpdateService::exists() { return processService() != nullptr; }

void TevraAutoUpdateService::startPeriodicCheck() {
  timer_ = {};
  // The first check runs at once, the timer covers the later ones. A tick that falls into a
  // running check does nothing, because check returns while busy_ is set.
  check().detach();
  timer_ = scheduler_.every(kPeriod, [this] { check().detach(); });
}

int TevraAutoUpdateService::addListener(std::function<void()> listener) {
  // Ids only count up, so a removed listener's id is not given to a later one.
  int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void TevraAutoUpdateService::removeListener(int id) { listeners_.erase(id); }

void TevraAutoUpdateService::setBusy(bool busy) {
  busy_ = busy;
  // Listeners may add or remove listeners while they are called, so the loop runs over a copy. One
  // removed during the round is skipped by the count test; one added is first called at the next
  // change.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) {
    if (listeners_.count(id)) listener();
  }
}

base::async::Task<void> TevraAutoUpdateService::check() {
  // Tested and set with no wait in between, so a second call cannot slip in before the mark is
  // set.
  if (busy_) co_return;
  setBusy(true);
  try {
    co_await runCheck();
  } catch (...) {
    // Unreachable mirror, time-out, a manifest that does not read: silent, the next hour tries again.
    outcome_ = Outcome::failed;
  }
  setBusy(false);
}

// Leaves by exception on a network, time-out or manifest error, which check turns into
// Outcome::failed. A failure does not touch update_, so an update found earlier stays known.
base::async::Task<void> TevraAutoUpdateService::runCheck() {
  if (!options_.http) options_.http = std::make_shared<base::net::SoupHttpClient>();
  auto baseUrl = ulvi::AppConfig::read(kUrlSetting, ulvi::defaults::updateMirrorUrl);
  auto credentials = ulvi::AppConfig::read(kUserSetting, "") + ":" + ulvi::AppConfig::read(kPasswordSetting, "");
  // The time in milliseconds goes into the query, so each check has its own address and a cache
  // keyed by address does not answer with an old manifest.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(base::sys::Clock::current().now().time_since_epoch())
                .count();
  base::net::HttpRequest request;
  request.url = baseUrl + std::string(kManifestPath) + "?t=" + std::to_string(ms);
  request.headers.emplace_back("Authorization", "Basic " + base::crypto::base64Encode(credentials));
  auto http = options_.http;
  // The lambda refers to request and http in this coroutine's frame, which lasts until the awaited
  // call is over. The token goes into the request so that the time-out can cancel the transfer.
  auto send = [&](base::async::CancellationToken token) {
    request.cancel = token;
    return http->send(request);
  };
  auto response = co_await base::async::withTimeout(send, kTimeout, scheduler_);
  if (response.status != 200) {
    outcome_ = Outcome::failed;
    co_return;
  }
  auto manifest = parseManifest(response.body);
  auto package = co_await ulvi::PackageInfoSource::current().load();
  // Only a strictly higher number counts: installed 41 against 42 is an update, 42 against 42 is
  // up to date. An installed number that does not parse counts as 0.
  if (buildNumberOf(package.buildNumber) < manifest.buildNumber) {
    outcome_ = Outcome::updateAvailable;
    update_ = std::move(manifest);
  } else {
    outcome_ = Outcome::upToDate;
    update_.reset();
  }
}

// A missing or null member leaves the field at its default, a member of the wrong type throws, and
// unknown members are ignored. So "buildNumber": null is accepted while "buildNumber": "42" is an
// error.
UpdateManifest TevraAutoUpdateService::parseManifest(std::string_view text) {
  auto json = base::json::parseJsonLenient(text);
  if (!json.is_object()) throw std::runtime_error("the manifest is not a JSON object");
  UpdateManifest manifest;
  auto member = [&](const char* key) -> const base::json::Json* {
    auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
  };
  if (const auto* v = member("buildNumber")) {
    if (!v->is_number_integer()) throw std::runtime_error("buildNumber is not an integer");
    manifest.buildNumber = v->get<std::int64_t>();
  }
  if (const auto* v = member("version")) {
    if (!v->is_string()) throw std::runtime_error("version is not a text");
    manifest.version = v->get<std::string>();
  }
  if (const auto* v = member("channel")) {
    if (!v->is_string()) throw std::runtime_error("channel is not a text");
    manifest.channel = v->get<std::string>();
  }
  if (const auto* v = member("artifacts")) {
    if (!v->is_object()) throw std::runtime_error("artifacts is not an object");
    for (const auto& [key, value] : v->items()) manifest.artifacts.emplace(key, asText(value));
  }
  return manifest;
}

// The whole text must be a number that fits: "42" gives 42, while "42b", " 42", an empty text or
// one beyond 64 bits gives 0.
std::int64_t TevraAutoUpdateService::buildNumberOf(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

}  // namespace tevra::services::desktop
