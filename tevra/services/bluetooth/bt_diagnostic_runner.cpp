#include "tevra/services/bluetooth/bt_diagnostic_runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::bluetooth {

using base::async::Completer;
using base::async::Millis;
using base::async::Task;
using base::json::Json;

namespace {

// A reply of the wrong shape: reported as a parse error, like undecodable text.
struct ShapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const Json& requireList(const Json& j) {
  if (!j.is_array()) throw ShapeError("expected a list, got " + std::string(j.type_name()));
  return j;
}
const Json& requireMap(const Json& j) {
  if (!j.is_object()) throw ShapeError("expected a map, got " + std::string(j.type_name()));
  return j;
}
const Json* member(const Json& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}
std::string requireText(const Json& j, const char* what) {
  if (!j.is_string()) throw ShapeError(std::string(what) + " is not a text");
  return j.get<std::string>();
}
// A figure as the sensor wrote it; "?" when missing.
std::string figure(const Json& map, const char* key) {
  const Json* v = member(map, key);
  if (!v || v->is_null()) return "?";
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}
std::string oneDecimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

struct CheckSpec {
  const char* id;
  const char* labelPrefix;
  const char* verb;
  Millis timeout;
};

// Every hop that is a map with a non-empty "addr" text.
int addressedHops(const Json& hops) {
  int n = 0;
  for (const auto& h : hops)
    if (h.is_object()) {
      const Json* a = member(h, "addr");
      if (a && a->is_string() && !a->get<std::string>().empty()) ++n;
    }
  return n;
}
const Json* hopsOf(const std::shared_ptr<const Json>& payload) {
  if (!payload || !payload->is_object()) return nullptr;
  const Json* hops = member(*payload, "hops");
  return hops && hops->is_array() ? hops : nullptr;
}
std::optional<std::string> hopAddress(const Json& hop) {
  if (!hop.is_object()) return std::nullopt;
  const Json* a = member(hop, "addr");
  if (!a || !a->is_string() || a->get<std::string>().empty()) return std::nullopt;
  return a->get<std::string>();
}

}  // namespace

struct BtDiagnosticRunner::Outcome {
  BtCheckState state;
  std::string detail;
  std::shared_ptr<const Json> payload;
};

std::string toString(BtCheckState state) {
  switch (state) {
    case BtCheckState::pending:
      return "BtCheckState.pending";
    case BtCheckState::running:
      return "BtCheckState.running";
    case BtCheckState::success:
      return "BtCheckState.success";
    case BtCheckState::warning:
      return "BtCheckState.warning";
    case BtCheckState::failure:
      return "BtCheckState.failure";
    case BtCheckState::skipped:
      return "BtCheckState.skipped";
  }
  return "BtCheckState.pending";
}

bool isFinal(BtCheckState state) { return state != BtCheckState::pending && state != BtCheckState::running; }

BtCheck BtCheck::copyWith(BtCheckState newState, std::optional<std::string> newDetail,
                          std::shared_ptr<const Json> newPayload) const {
  BtCheck c = *this;
  c.state = newState;
  if (newDetail) c.detail = std::move(newDetail);
  if (newPayload) c.payload = std::move(newPayload);
  return c;
}

std::string hostOfUrl(const std::string& url) {
  std::string_view rest = url;
  if (auto p = rest.find("://"); p != std::string_view::npos) rest.remove_prefix(p + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    return std::string(rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

BtDiagnosticHosts BtDiagnosticHosts::fromConfiguration() {
  if (const ulvi::KarvoApp* app = ulvi::KarvoApp::currentApp())
    return BtDiagnosticHosts{hostOfUrl(app->API_openapi_url()), hostOfUrl(app->API_ulvicoreBrokerEu_url()),
                             hostOfUrl(app->API_ulvicoreLogistic_url())};
  return BtDiagnosticHosts{
      hostOfUrl(ulvi::testServerUrl("TEVRA_TEST_OPENAPI_URL").value_or(std::string(ulvi::defaults::openapiUrl))),
      hostOfUrl(ulvi::AppConfig::read("API_ulvicoreBrokerEu_url", ulvi::defaults::ulvicoreBrokerEuUrl)),
      hostOfUrl(ulvi::AppConfig::read("API_ulvicoreLogistic_url", ulvi::defaults::ulvicoreLogisticUrl))};
}

std::shared_ptr<BtDiagnosticRunner> BtDiagnosticRunner::create(std::shared_ptr<UlviBtCommandClient> client,
                                                               BtDiagnosticHosts hosts) {
  return std::shared_ptr<BtDiagnosticRunner>(new BtDiagnosticRunner(std::move(client), std::move(hosts)));
}

BtDiagnosticRunner::BtDiagnosticRunner(std::shared_ptr<UlviBtCommandClient> client, BtDiagnosticHosts hosts)
    : client_(std::move(client)), hosts_(std::move(hosts)) {
  auto add = [this](std::string id, std::string label) {
    checks_.push_back(BtCheck{std::move(id), std::move(label), BtCheckState::pending, std::nullopt, nullptr});
  };
  add("ifaces", "Interfaces");
  add("clock", "Clock");
  add("reach_openapi", "Reach " + hosts_.openapi);
  add("reach_ulvicore_fr", "Reach " + hosts_.broker);
  add("reach_ulvicore_logistic", "Reach " + hosts_.logistic);
  add("tr_openapi", "Traceroute " + hosts_.openapi);
  add("tr_ulvicore_fr", "Traceroute " + hosts_.broker);
  add("tr_ulvicore_logistic", "Traceroute " + hosts_.logistic);
}

BtDiagnosticRunner::~BtDiagnosticRunner() = default;

void BtDiagnosticRunner::cancel() { disposed_ = true; }

void BtDiagnosticRunner::dispose() {
  cancel();
  stream_.close();
}

void BtDiagnosticRunner::emit() {
  if (!stream_.isClosed()) stream_.add(checks_);
}

void BtDiagnosticRunner::setCheck(const std::string& id, BtCheckState state, std::optional<std::string> detail,
                                  std::shared_ptr<const Json> payload) {
  for (auto& c : checks_) {
    if (c.id != id) continue;
    c = c.copyWith(state, std::move(detail), std::move(payload));
    emit();
    return;
  }
  ulvi::Logger::instance().user("BtDiagnosticRunner: unknown check id=" + id);
}

Task<void> BtDiagnosticRunner::run() {
  if (started_) co_return;
  started_ = true;
  auto self = shared_from_this();
  emit();
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    if (disposed_) co_return;
    co_await guarded(i);
  }
  if (!disposed_) normaliseTraceroutes();
}

Task<void> BtDiagnosticRunner::guarded(std::size_t index) {
  auto self = shared_from_this();
  const std::string id = checks_[index].id;
  auto finished = std::make_shared<bool>(false);
  auto done = std::make_shared<Completer<void>>();
  runCheck(self, index, finished, done).detach();
  auto guard = base::async::Scheduler::current().after(Millis(kGuardSeconds * 1000), [done] { done->tryComplete(); });
  co_await done->future();
  if (*finished) co_return;
  ulvi::Logger::instance().user("BtDiagnosticRunner: step " + id + " outer-timed-out after " +
                                std::to_string(kGuardSeconds) + "s");
  setCheck(id, BtCheckState::failure, "step did not complete in " + std::to_string(kGuardSeconds) + "s", nullptr);
}

Task<void> BtDiagnosticRunner::runCheck(std::shared_ptr<BtDiagnosticRunner> self, std::size_t index,
                                        std::shared_ptr<bool> finished, std::shared_ptr<Completer<void>> done) {
  const std::string id = self->checks_[index].id;
  Outcome outcome{BtCheckState::failure, "", nullptr};
  try {
    outcome = co_await self->check(index);
  } catch (const std::exception& e) {
    ulvi::Logger::instance().userError("BtDiagnosticRunner: step " + id + " threw", ulvi::LogError(e));
    outcome = Outcome{BtCheckState::failure, std::string("step threw: ") + e.what(), nullptr};
  }
  // A result that comes after the guard gave up still replaces the guard's failure.
  self->setCheck(id, outcome.state, outcome.detail, outcome.payload);
  *finished = true;
  done->tryComplete();
}

Task<BtDiagnosticRunner::Outcome> BtDiagnosticRunner::check(std::size_t index) {
  const std::string id = checks_[index].id;
  setCheck(id, BtCheckState::running, std::nullopt, nullptr);
  std::string verb;
  Millis timeout{0};
  std::optional<std::string> args;
  enum class Kind { ifaces, clock, reach, tr } kind;
  const std::string* host = nullptr;
  if (index == 0) {
    verb = "ifaces", timeout = Millis(10000), kind = Kind::ifaces;
  } else if (index == 1) {
    verb = "clock", timeout = Millis(5000), kind = Kind::clock;
  } else {
    const std::string* hosts[] = {&hosts_.openapi, &hosts_.broker, &hosts_.logistic};
    const bool reach = index < 5;
    host = hosts[(index - 2) % 3];
    if (reach) {
      verb = "reach", timeout = Millis(8000), kind = Kind::reach, args = "https://" + *host + "/alive";
    } else {
      verb = "tr", timeout = Millis(30000), kind = Kind::tr, args = *host;
    }
  }
  auto client = client_;
  UlviBtResult r = co_await client->runCommand(verb, timeout, args);
  if (r.error) co_return Outcome{BtCheckState::failure, *r.error, nullptr};
  if (!r.output) co_return Outcome{BtCheckState::failure, "verb failed", nullptr};

  std::shared_ptr<const Json> payload;
  try {
    payload = std::make_shared<const Json>(base::json::parseJsonLenient(*r.output));
    const Json& j = *payload;
    switch (kind) {
      case Kind::ifaces: {
        requireList(j);
        bool anyAddress = false;
        std::string parts[2];
        const char* names[] = {"eth0", "wlan0"};
        for (int k = 0; k < 2; ++k) {
          const Json* entry = nullptr;
          for (const auto& e : j) {
            if (!e.is_object()) continue;
            const Json* n = member(e, "ifname");
            if (n && n->is_string() && n->get<std::string>() == names[k]) {
              entry = &e;
              break;
            }
          }
          if (!entry) {
            parts[k] = std::string(names[k]) + " absent";
            continue;
          }
          std::optional<std::string> address;
          const Json* info = member(*entry, "addr_info");
          if (info && !info->is_null()) {
            for (const auto& a : requireList(*info)) {
              if (!a.is_object()) continue;
              const Json* fam = member(a, "family");
              if (!fam || !fam->is_string() || fam->get<std::string>() != "inet") continue;
              const Json* local = member(a, "local");
              if (local && !local->is_null()) address = requireText(*local, "local");
              break;
            }
          }
          if (!address) {
            parts[k] = std::string(names[k]) + " no IP";
          } else {
            parts[k] = std::string(names[k]) + " " + *address;
            if (!address->empty()) anyAddress = true;
          }
        }
        co_return Outcome{anyAddress ? BtCheckState::success : BtCheckState::failure, parts[0] + " · " + parts[1],
                          payload};
      }
      case Kind::clock: {
        requireMap(j);
        const Json* epoch = member(j, "epoch");
        if (!epoch || !epoch->is_number())
          co_return Outcome{BtCheckState::failure, "clock probe returned no epoch", payload};
        const auto sensorMs = static_cast<long long>(epoch->get<double>() * 1000.0);
        const auto localMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(base::sys::Clock::current().now().time_since_epoch())
                .count();
        const long long skew = std::llabs(static_cast<long long>(localMs) - sensorMs) / 1000;
        std::string skewText;
        if (skew < 60) {
          skewText = std::to_string(skew) + "s skew vs laptop";
        } else if (skew < 3600) {
          skewText = oneDecimal(static_cast<double>(skew) / 60.0) + "min skew vs laptop";
        } else {
          skewText = oneDecimal(static_cast<double>(skew) / 3600.0) + "h skew vs laptop";
        }
        const Json* date = member(j, "date_utc");
        const std::string sensor = date && !date->is_null() ? requireText(*date, "date_utc") : "sensor: ?";
        const BtCheckState state = skew < 30    ? BtCheckState::success
                                   : skew < 300 ? BtCheckState::warning
                                                : BtCheckState::failure;
        co_return Outcome{state, sensor + " · " + skewText, payload};
      }
      case Kind::reach: {
        requireMap(j);
        const Json* err = member(j, "error");
        if (err && !err->is_null())
          co_return Outcome{BtCheckState::failure, "curl: " + requireText(*err, "error"), payload};
        const Json* code = member(j, "http_code");
        const std::string head = "HTTP " + figure(j, "http_code") + " · " + figure(j, "time_total_ms") + "ms";
        bool ok = false;
        if (code && code->is_number_integer()) {
          const auto c = code->get<long long>();
          ok = c >= 200 && c <= 399;
        }
        if (ok)
          co_return Outcome{BtCheckState::success,
                            head + " (DNS " + figure(j, "time_dns_ms") + "ms · TLS " + figure(j, "time_tls_ms") + "ms)",
                            payload};
        co_return Outcome{BtCheckState::failure, head + " · check firewall/DNS", payload};
      }
      case Kind::tr: {
        requireMap(j);
        const Json* notInstalled = member(j, "not_installed");
        if (notInstalled && notInstalled->is_boolean() && notInstalled->get<bool>())
          co_return Outcome{BtCheckState::skipped, "traceroute not installed on this firmware", payload};
        const Json* err = member(j, "error");
        if (err && !err->is_null()) co_return Outcome{BtCheckState::failure, requireText(*err, "error"), payload};
        const Json* hops = member(j, "hops");
        if (hops && hops->is_array()) {
          const int n = addressedHops(*hops);
          const Json* reached = member(j, "reached");
          if (reached && reached->is_boolean() && reached->get<bool>())
            co_return Outcome{BtCheckState::success, "Reached (" + std::to_string(n) + " hops)", payload};
          co_return Outcome{BtCheckState::warning, "Stops at hop " + std::to_string(n), payload};
        }
        co_return Outcome{BtCheckState::failure, "unexpected payload shape", payload};
      }
    }
  } catch (const base::json::JsonError& e) {
    co_return Outcome{BtCheckState::failure, std::string("parse error: ") + e.what(), nullptr};
  } catch (const ShapeError& e) {
    co_return Outcome{BtCheckState::failure, std::string("parse error: ") + e.what(), payload};
  }
  co_return Outcome{BtCheckState::failure, "verb failed", nullptr};
}

void BtDiagnosticRunner::normaliseTraceroutes() {
  std::vector<const Json*> lists;
  for (std::size_t i = 5; i < checks_.size(); ++i)
    if (const Json* h = hopsOf(checks_[i].payload)) lists.push_back(h);
  if (lists.size() < 2) return;
  std::size_t m = lists.front()->size();
  for (const Json* l : lists) m = std::min(m, l->size());
  int p = 0;
  for (std::size_t pos = 0; pos < m; ++pos) {
    const auto first = hopAddress((*lists.front())[pos]);
    bool same = first.has_value();
    for (const Json* l : lists) same = same && hopAddress((*l)[pos]) == first;
    if (!same) break;
    ++p;
  }
  for (std::size_t i = 5; i < checks_.size(); ++i) {
    auto& c = checks_[i];
    const Json* hops = hopsOf(c.payload);
    if (c.state != BtCheckState::warning || !hops) continue;
    const int n = addressedHops(*hops);
    if (p >= 1 && n >= p) {
      c.state = BtCheckState::success;
      c.detail = "Customer edge reached (" + std::to_string(n) + "/" + std::to_string(p) + " hops)";
    }
  }
  emit();
}

}  // namespace tevra::services::bluetooth
