#include "ulvi_common/services/pivar_service.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/async/combinators.h"
#include "base/net/errors.h"
#include "base/net/soup_http_client.h"
#include "base/net/url.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/services/pellam_token.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

using base::async::Completer;
using base::async::Millis;
using base::async::Scheduler;
using base::async::Task;
using base::json::Json;

namespace {

constexpr std::string_view kTag = "[PivarService] ";

void logPivar(const std::string& line) { smartPrint(std::string(kTag) + line); }

std::int64_t elapsedMs(base::async::TimePoint since) {
  return std::chrono::duration_cast<Millis>(Scheduler::current().now() - since).count();
}

std::int64_t ceilSeconds(std::int64_t ms) { return ms <= 0 ? 0 : (ms + 999) / 1000; }

std::string joinHubs(const std::vector<PivarHub>& hubs) {
  std::string out;
  for (auto h : hubs) {
    if (!out.empty()) out += " → ";
    out += pivarHubName(h);
  }
  return out;
}

// The member when present and not null.
const Json* member(const Json& object, std::string_view key) {
  auto it = object.find(std::string(key));
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

void requireType(const Json& object, std::string_view key, bool (Json::*is)() const noexcept, const char* type) {
  if (const Json* v = member(object, key); v && !((*v).*is)())
    throw std::runtime_error("Invalid Pivar reply: \"" + std::string(key) + "\" is not " + type);
}

const Json* firstOf(const Json& object, std::string_view a, std::string_view b) {
  if (const Json* v = member(object, a)) return v;
  return member(object, b);
}

// What the logPivar may show of a reply or an output: the text only under the developer switch.
std::string shown(const std::string& text) {
  if (!shellTraceContent()) return std::to_string(text.size()) + " chars";
  if (text.size() <= 200) return text;
  return text.substr(0, 200) + "... (" + std::to_string(text.size()) + " chars total)";
}

std::shared_ptr<base::net::HttpClient> soupClient(Millis receive) {
  base::net::SoupHttpClientOptions o;
  o.connectTimeout = PivarService::kConnectTimeout;
  o.headTimeout = receive;
  o.bodyTimeout = receive;
  return std::make_shared<base::net::SoupHttpClient>(o);
}

}  // namespace

bool shellTraceContent() { return AppConfig::read("TEVRA_SHELL_TRACE_CONTENT", "") == "true"; }

std::string_view pivarHubName(PivarHub hub) { return hub == PivarHub::openapi ? "openapi" : "broker"; }

std::string toString(PivarHub hub) { return "PivarHub." + std::string(pivarHubName(hub)); }

PivarCommandResult PivarCommandResult::fromJson(const Json& reply) {
  if (!reply.is_object()) throw std::runtime_error("Invalid Pivar reply: not a JSON object");
  const Json* data = member(reply, "data");
  const Json& payload = data ? *data : reply;
  if (!payload.is_object()) throw std::runtime_error("Invalid Pivar reply: payload is not a JSON object");

  requireType(reply, "success", &Json::is_boolean, "a boolean");
  for (std::string_view key :
       {"result", "dest", "args", "stdout", "out", "stderr", "err", "serial", "commandLine", "command_line"})
    requireType(payload, key, &Json::is_string, "a string");
  for (std::string_view key : {"exit_code", "exitCode", "duration"})
    requireType(payload, key, &Json::is_number_integer, "an integer");

  PivarCommandResult r;
  if (const Json* d = member(payload, "duration")) r.duration = d->get<std::int64_t>();
  if (const Json* result = member(payload, "result")) {
    r.success = true;
    r.stdOut = result->get<std::string>();
    r.exitCode = 0;
    if (const Json* dest = member(payload, "dest")) r.serial = dest->get<std::string>();
    return r;
  }
  const Json* exit = firstOf(payload, "exit_code", "exitCode");
  if (exit) r.exitCode = exit->get<std::int64_t>();
  if (const Json* s = member(reply, "success")) {
    r.success = s->get<bool>();
  } else {
    r.success = exit && r.exitCode == 0;
  }
  if (const Json* out = firstOf(payload, "stdout", "out")) r.stdOut = out->get<std::string>();
  if (const Json* err = firstOf(payload, "stderr", "err")) r.stdErr = err->get<std::string>();
  if (const Json* serial = member(payload, "serial")) r.serial = serial->get<std::string>();
  return r;
}

std::string PivarCommandResult::toString() const {
  return "PivarCommandResult(success: " + std::string(success ? "true" : "false") +
         ", exitCode: " + std::to_string(exitCode) + ", stdout: " + std::to_string(stdOut.size()) +
         " bytes, stderr: " + std::to_string(stdErr.size()) + " bytes)";
}

PivarCommandResult pivarTimeoutResult(std::string serial, std::int64_t timeoutMs) {
  PivarCommandResult r;
  r.success = false;
  r.stdErr = "Command timed out after " + std::to_string(timeoutMs) + "ms";
  r.exitCode = -1;
  r.serial = std::move(serial);
  return r;
}

std::shared_ptr<PivarService> PivarService::create(Options options) {
  return std::shared_ptr<PivarService>(new PivarService(std::move(options)));
}

PivarService::PivarService(Options options) : options_(std::move(options)) {
  if (!options_.tokens) options_.tokens = di::ServiceLocator::current().get<TokenStore>();
  if (!options_.pellamClient) options_.pellamClient = soupClient(kPellamReceiveTimeout);
  if (!options_.commandClient) options_.commandClient = soupClient(kPellamReceiveTimeout);
}

Task<void> PivarService::ensureFresh() {
  auto self = shared_from_this();
  if (lastFetch_ && Scheduler::current().now() - *lastFetch_ <= kFreshFor) co_return;
  co_await sharedFetch();
}

Task<void> PivarService::sharedFetch() {
  auto self = shared_from_this();
  if (!inFlight_) {
    inFlight_.emplace();
    runFetch(*inFlight_).detach();
  }
  if (!inFlight_) co_return;  // the fetch ended at once
  Completer<void> waiting = *inFlight_;
  co_await waiting.future();
}

Task<void> PivarService::runFetch(Completer<void> done) {
  auto self = shared_from_this();
  try {
    co_await fetchOnce();
  } catch (const std::exception& e) {
    logPivar(std::string("Pivar data fetch failed: ") + e.what());
  }
  inFlight_.reset();
  done.complete();
}

Task<void> PivarService::fetchOnce() {
  auto self = shared_from_this();
  if (!pellamUserJwt(*options_.tokens)) {
    logPivar("Skipping Pivar data fetch: no usable token yet (will retry on next poll)");
    co_return;
  }
  const auto started = Scheduler::current().now();
  Json data;
  try {
    data = co_await getPivarData();
  } catch (const std::exception& e) {
    logPivar("Pivar data fetch failed after " + std::to_string(elapsedMs(started)) + "ms: " + e.what());
    co_return;
  }
  data_ = std::move(data);
  lastFetch_ = Scheduler::current().now();
  version_.set(version_.get() + 1);
  std::string first = "none";
  if (!data_.empty()) first = data_.begin().key() + " = " + base::json::dumpJson(data_.begin().value());
  logPivar("Pivar data fetched in " + std::to_string(elapsedMs(started)) + "ms: " + std::to_string(data_.size()) +
           " devices, first " + first);
}

Task<Json> PivarService::getPivarData() {
  auto self = shared_from_this();
  auto token = pellamUserJwt(*options_.tokens);
  if (!token) throw std::runtime_error("No broker authentication token available");
  base::net::HttpRequest request;
  request.method = "GET";
  request.url = base::net::joinUrl(options_.endpoints.pellamUrl, "/pivar");
  request.headers = {{"Authorization", "Bearer " + *token}, {"Accept", "application/json"}};
  request.connectTimeout = kConnectTimeout;
  request.headTimeout = kPellamReceiveTimeout;
  request.bodyTimeout = kPellamReceiveTimeout;
  const auto started = Scheduler::current().now();
  base::net::HttpResponse response;
  try {
    response = co_await options_.pellamClient->send(std::move(request));
  } catch (const base::net::HttpError& e) {
    logPivar("HTTP GET /pivar failed after " + std::to_string(elapsedMs(started)) + "ms");
    throw std::runtime_error(std::string("Failed to fetch Pivar data: ") + e.what());
  }
  logPivar("HTTP GET /pivar took " + std::to_string(elapsedMs(started)) + "ms, status " +
           std::to_string(response.status));
  if (response.status < 200 || response.status > 299) {
    logPivar("HTTP GET /pivar failed after " + std::to_string(elapsedMs(started)) + "ms");
    throw std::runtime_error("Failed to fetch Pivar data: HTTP status " + std::to_string(response.status));
  }
  auto parsed = base::json::tryParseJsonLenient(response.body);
  if (!parsed || !parsed->is_object()) co_return Json::object();
  co_return std::move(*parsed);
}

const Json* PivarService::statusOf(const std::string& serial) const {
  auto it = data_.find(serial);
  if (it == data_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::vector<PivarHub> PivarService::onlineHubs(const std::string& serial) const {
  (void)version_.get();  // tracked: readers hear of the next fetch
  const Json* status = statusOf(serial);
  return status ? hubsFromStatus(*status) : std::vector<PivarHub>{};
}

std::optional<PivarHub> PivarService::activeHub(const std::string& serial) const {
  auto hubs = onlineHubs(serial);
  if (hubs.empty()) return std::nullopt;
  return hubs.front();
}

std::vector<PivarHub> PivarService::hubsFromStatus(const Json& status) {
  std::vector<PivarHub> out;
  if (!status.is_object()) return out;
  auto isTrue = [&](const char* key) {
    auto it = status.find(key);
    return it != status.end() && it->is_boolean() && it->get<bool>();
  };
  if (isTrue("openapi_pivar_online")) out.push_back(PivarHub::openapi);
  if (isTrue("servilo_pivar_online")) out.push_back(PivarHub::broker);
  return out;
}

std::vector<PivarHub> PivarService::hubOrderFromStatus(const Json& status) {
  auto order = hubsFromStatus(status);
  for (auto hub : {PivarHub::openapi, PivarHub::broker})
    if (std::find(order.begin(), order.end(), hub) == order.end()) order.push_back(hub);
  return order;
}

Task<std::vector<PivarHub>> PivarService::determineHubs(std::string serial) {
  auto self = shared_from_this();
  if (!statusOf(serial)) {
    try {
      co_await ensureFresh();
    } catch (const std::exception& e) {
      logPivar(std::string("Failed to fetch Pivar data: ") + e.what());
    }
  }
  const Json* status = statusOf(serial);
  if (!status) {
    logPivar("No Pivar status known for " + serial + ": trying both hubs, openapi first");
    co_return hubOrderFromStatus(Json());
  }
  auto order = hubOrderFromStatus(*status);
  logPivar("Online hubs for " + serial + ": [" + joinHubs(hubsFromStatus(*status)) + "], using " +
           std::string(pivarHubName(order.front())));
  co_return order;
}

Task<PivarCommandResult> PivarService::sendCommand(std::string command, std::string serial, std::int64_t timeoutMs,
                                                   bool confidential) {
  auto self = shared_from_this();
  auto hubs = co_await determineHubs(serial);
  Completer<PivarCommandResult> done;
  queue_.push_back(QueuedCommand{serial, std::move(command), timeoutMs, hubs, done, confidential});
  logPivar("Queued command #" + std::to_string(queue_.size()) + " for " + serial + " via " + joinHubs(hubs) + " (" +
           std::to_string(timeoutMs) + "ms)");
  if (!processing_) processQueue().detach();
  co_return co_await done.future();
}

Task<void> PivarService::processQueue() {
  auto self = shared_from_this();
  if (processing_) {
    logPivar("Queue already being processed");
    co_return;
  }
  processing_ = true;
  logPivar("Processing " + std::to_string(queue_.size()) + " queued command(s)");
  while (!queue_.empty()) {
    QueuedCommand next = std::move(queue_.front());
    queue_.pop_front();
    logPivar(std::to_string(queue_.size()) + " still waiting; hubs " + joinHubs(next.hubs));
    std::exception_ptr lastError;
    bool delivered = false;
    for (std::size_t i = 0; i < next.hubs.size() && !delivered; ++i) {
      const PivarHub hub = next.hubs[i];
      try {
        PivarCommandResult result =
            co_await executeCommand(next.command, hub, next.serial, next.timeoutMs, next.confidential);
        next.done.complete(std::move(result));
        delivered = true;
        logPivar("✅ Command completed successfully on " + std::string(pivarHubName(hub)));
      } catch (const std::exception& e) {
        lastError = std::current_exception();
        std::string line = "❌ Command failed on " + std::string(pivarHubName(hub)) + ": " + e.what();
        if (i + 1 < next.hubs.size()) line += " — falling back to " + std::string(pivarHubName(next.hubs[i + 1]));
        logPivar(line);
      }
    }
    if (!delivered) {
      next.done.completeError(lastError ? lastError
                                        : std::make_exception_ptr(std::runtime_error("Pivar command failed")));
    }
    if (!queue_.empty()) co_await base::async::delay(options_.commandSpacing);
  }
  processing_ = false;
  logPivar("Queue processing completed");
}

Task<PivarCommandResult> PivarService::executeCommand(std::string command, PivarHub hub, std::string serial,
                                                      std::int64_t timeoutMs, bool confidential) {
  auto self = shared_from_this();
  const auto shownAs = [confidential](const std::string& text) {
    return confidential ? std::to_string(text.size()) + " chars" : shown(text);
  };
  const std::string& base =
      hub == PivarHub::openapi ? options_.endpoints.openapiHubUrl : options_.endpoints.brokerHubUrl;
  std::string separator;
  for (int i = 0; i < 40; ++i) separator += "═";
  logPivar(separator);
  logPivar("SENDING PIVAR COMMAND to " + serial + ", " + std::to_string(timeoutMs) + "ms, PUT " + base + " (" +
           std::string(pivarHubName(hub)) + ")");
  try {
    auto token = hub == PivarHub::openapi ? openapiHubUserJwt(*options_.tokens) : pellamUserJwt(*options_.tokens);
    if (!token) throw std::runtime_error("No authentication token available for " + std::string(pivarHubName(hub)));
    const std::string seconds = std::to_string(ceilSeconds(timeoutMs));
    Json body = Json::object();
    body["dest"] = serial;
    body["args"] = command;
    body["timeout"] = timeoutMs;

    base::net::HttpRequest request;
    request.method = "PUT";
    request.url = base::net::joinUrl(base, "/pivar/command") + "?timeout=" + seconds;
    request.headers = {
        {"Authorization", "Bearer " + *token}, {"Content-Type", "application/json"}, {"Accept", "application/json"}};
    request.body = base::json::dumpJson(body);
    request.connectTimeout = kConnectTimeout;
    request.headTimeout = Millis(timeoutMs + 5000);
    request.bodyTimeout = Millis(timeoutMs + 5000);
    // A command's answer may carry a whole file read off the sensor (the shell's downloads), Base64-encoded.
    request.maxBodyBytes = base::net::kDownloadMaxBodyBytes;
    logPivar("PUT " + base::net::joinUrl(base, "/pivar/command") + "?timeout=" + seconds + " for " + serial + ", " +
             std::to_string(timeoutMs) + "ms, command " + std::to_string(command.size()) + " chars");

    const auto started = Scheduler::current().now();
    base::net::HttpResponse response;
    try {
      response = co_await options_.commandClient->send(std::move(request));
    } catch (const base::net::HttpTimeoutError& e) {
      logPivar(std::string("Receive time-out (HttpTimeoutError): ") + e.what());
      co_return pivarTimeoutResult(serial, timeoutMs);
    } catch (const base::net::HttpError& e) {
      logPivar(std::string("HTTP failure: ") + e.what());
      throw std::runtime_error(std::string("Failed to send Pivar command: ") + e.what());
    }
    if (response.status < 200 || response.status > 299) {
      logPivar("HTTP status " + std::to_string(response.status) + ", body " + shownAs(response.body));
      throw std::runtime_error("Failed to send Pivar command: HTTP status " + std::to_string(response.status));
    }
    const Json payload = response.body.empty() ? Json::object() : base::json::parseJsonLenient(response.body);
    logPivar("Reply in " + std::to_string(elapsedMs(started)) + "ms, status " + std::to_string(response.status) + ", " +
             payload.type_name() + ": " + shownAs(base::json::dumpJson(payload)));
    PivarCommandResult result = PivarCommandResult::fromJson(payload);
    logPivar("Parsed: " + result.toString());
    if (!result.stdOut.empty()) logPivar("stdout: " + shownAs(result.stdOut));
    if (!result.stdErr.empty() && shellTraceContent() && !confidential) logPivar("stderr: " + result.stdErr);
    co_return result;
  } catch (const std::exception& e) {
    const std::string what = e.what();
    if (what.rfind("Failed to send Pivar command: ", 0) != 0) logPivar("❌ Unexpected exception: " + what);
    throw;
  }
}

void registerPivarService(di::ServiceLocator& locator, PivarEndpoints endpoints) {
  locator.registerLazySingleton<PivarService>([&locator, endpoints] {
    PivarService::Options o;
    o.endpoints = endpoints;
    o.tokens = locator.get<TokenStore>();
    return PivarService::create(std::move(o));
  });
}

}  // namespace ulvi
