#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_service.h"

#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "tevra/services/bluetooth/bluulvi_bt_transport.h"
#include "tevra/services/bluetooth/bt_client_store.h"
#include "tevra/services/bluetooth/ulvi_bt_command_client.h"
#include "tevra/services/discovery/sensor_discovery_service.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/customization/customization_codes.h"
#include "ulvi_common/domain/entity/network/keyfile_sections.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/usecase/customization/customization_servers.h"
#include "ulvi_common/domain/usecase/customization/customization_status_use_cases.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::services::bluetooth {

using base::async::Task;
using base::json::Json;
using ulvi::CustomizationInstallationRequestImplementation;
using ulvi::CustomizationStatus;

namespace {

constexpr std::int64_t kWifiJsonCustomizationType = 1;
constexpr const char* kNoWifiConfiguration = "no Wi-Fi configuration in customization";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

std::string ssidOf(const std::optional<std::string>& data) {
  const auto parsed = base::json::tryParseJsonLenient(data.value_or("{}"));
  if (!parsed || !parsed->is_object()) return {};
  for (const char* key : {"SSID", "ssid"}) {
    auto it = parsed->find(key);
    if (it == parsed->end()) continue;
    return it->is_string() ? it->get<std::string>() : it->dump();
  }
  return {};
}

bool offered(const CustomizationStatus& s) {
  return s.type == kWifiJsonCustomizationType || s.type == ulvi::kNetworkConfigurationCustomizationType;
}

}  // namespace

BtAutoApplyService::Services BtAutoApplyService::Services::fromLocator(ulvi::di::ServiceLocator& locator) {
  Services s;
  auto* loc = &locator;
  s.bluetoothSensors = [loc] { return loc->get<discovery::SensorDiscoveryService>()->bluetoothSensors(); };
  s.statuses = [loc] { return loc->get<ulvi::CustomizationStore>()->customizationStatuses().items(); };
  s.organization = [loc] { return loc->get<ulvi::CurrentOrganizationInterface>()->currentOrganization(); };
  s.reloadStatuses = [loc]() -> Task<void> {
    auto store = loc->get<ulvi::CustomizationStore>();
    co_await store->loadCustomizationStatuses();
  };
  s.markApplied = [loc](std::string id, bool success, std::optional<std::string> description) -> Task<bool> {
    ulvi::usecase::MarkImplementationAppliedUseCase useCase(loc->get<ulvi::usecase::CustomizationServers>());
    co_return co_await useCase.execute(std::move(id), success, std::move(description));
  };
  s.pool = locator.get<BtClientStore>();
  return s;
}

BtAutoApplyService::BtAutoApplyService(Services services)
    : services_(std::move(services)), alive_(std::make_shared<bool>(true)) {
  if (!services_.translate) services_.translate = [](const std::string& key) { return ulvi::tr(key); };
  if (!services_.now) services_.now = [] { return base::sys::Clock::current().now(); };
}

BtAutoApplyService::~BtAutoApplyService() {
  *alive_ = false;
  sensorsReaction_.dispose();
  statusesReaction_.dispose();
}

std::string BtAutoApplyService::text(const std::string& key, const std::string& err) const {
  return replaceAll(services_.translate(key), "{err}", err);
}

std::string BtAutoApplyService::toString() const {
  return "isBusy: " + std::string(isBusy_.peek() ? "true" : "false") +
         ",\nlastOutcome: " + lastOutcome_.peek().value_or("null") + "\n    ";
}

std::string BtAutoApplyService::oneLineData(const std::optional<std::string>& data) {
  const std::string text = data.value_or("{}");
  if (text.find_first_of("\r\n") == std::string::npos) return text;
  // JSON keeps its meaning without the line breaks between its tokens; anything else loses them to spaces.
  if (auto parsed = base::json::tryParseJsonLenient(text)) return parsed->dump();
  std::string out = text;
  for (auto& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

void BtAutoApplyService::start(PromptCallback prompt, OutcomeCallback outcome) {
  base::rx::runInAction("BtAutoApplyService.start", [&] {
    prompt_ = std::move(prompt);
    outcome_ = std::move(outcome);
    ++generation_;
    started_ = true;
    sensorsReaction_.dispose();
    statusesReaction_.dispose();
    std::weak_ptr<bool> alive = alive_;
    auto onChange = [this, alive](std::size_t) {
      if (alive.expired()) return;
      openingScan_.cancel();  // this scan sees what it would have
      scan().detach();
    };
    base::rx::ReactionOptions<std::size_t> o1;
    o1.name = "BtAutoApplyService.btSensors";
    sensorsReaction_ = base::rx::reaction([this] { return services_.bluetoothSensors().size(); }, onChange, o1);
    base::rx::ReactionOptions<std::size_t> o2;
    o2.name = "BtAutoApplyService.statuses";
    statusesReaction_ = base::rx::reaction([this] { return services_.statuses().size(); }, onChange, o2);
    // The two counts move only when something changes: sensors in range and statuses read before the screen
    // opened would never be offered. One scan of what is known, once the screen's opening has run.
    openingScan_.cancel();
    openingScan_ = base::async::Scheduler::current().post([this, alive] {
      if (alive.expired() || !started_) return;
      scan().detach();
    });
  });
  ulvi::Logger::instance().user("BtAutoApplyService: started");
}

void BtAutoApplyService::stop() {
  base::rx::runInAction("BtAutoApplyService.stop", [&] {
    ++generation_;
    started_ = false;
    sensorsReaction_.dispose();
    statusesReaction_.dispose();
    openingScan_.cancel();
    flashTimer_.cancel();
  });
  ulvi::Logger::instance().user("BtAutoApplyService: stopped");
}

Task<void> BtAutoApplyService::scan() {
  if (isBusy_.peek() || !prompt_) co_return;
  auto org = services_.organization();
  if (!org) co_return;
  const auto now = services_.now();
  for (auto it = dismissed_.begin(); it != dismissed_.end();)
    it = now - it->second > kSnooze ? dismissed_.erase(it) : std::next(it);

  const auto sensors = base::rx::untracked([&] { return services_.bluetoothSensors(); });
  for (const auto& entry : sensors) {
    if (!entry || !entry->bluetoothResult) continue;
    const auto& sighting = *entry->bluetoothResult;
    if (!sighting.macAddress || sighting.macAddress->empty() || sighting.hostname.empty()) continue;
    auto room = base::rx::untracked([&] { return findRoomByHostname(*org, sighting.hostname); });
    if (!room) continue;
    const auto roomOid = base::rx::untracked([&] { return room->oid(); });
    if (!roomOid || roomOid->empty()) continue;
    auto candidate = base::rx::untracked([&] { return findFirstCandidate(*roomOid); });
    if (!candidate) continue;
    std::string key = *roomOid + "::" + candidate->status.oid;
    if (dismissed_.count(key)) continue;
    if (inFlight_.count(candidate->implementation.id)) continue;
    const auto hostname = base::rx::untracked([&] { return room->hostname(); });
    auto alive = alive_;
    isBusy_.set(true);
    try {
      co_await promptAndApply(*sighting.macAddress, hostname.value_or("—"), std::move(key), std::move(*candidate));
    } catch (const std::exception& e) {
      if (*alive) ulvi::Logger::instance().userError("BtAutoApplyService: scan failed", ulvi::LogError(e));
    }
    if (*alive) isBusy_.set(false);
    co_return;
  }
}

std::shared_ptr<ulvi::ObservableRoom> BtAutoApplyService::findRoomByHostname(const ulvi::ObservableOrganization& org,
                                                                             const std::string& hostname) const {
  for (const auto& r : org.rooms())
    if (r && r->hostname() == hostname) return r;
  for (const auto& rs : org.dtoRoomsets()) {
    if (!rs) continue;
    auto rooms = rs->rooms();
    if (!rooms) continue;
    for (const auto& r : *rooms)
      if (r && r->hostname() == hostname) return r;
  }
  return nullptr;
}

std::optional<BtAutoApplyService::Candidate> BtAutoApplyService::findFirstCandidate(const std::string& roomOid) const {
  for (const auto& s : services_.statuses()) {
    if (!offered(s)) continue;
    auto pending = s.pendingForRoom(roomOid);
    if (!pending.empty()) return Candidate{s, pending.front()};
  }
  return std::nullopt;
}

Task<void> BtAutoApplyService::promptAndApply(std::string address, std::string hostname, std::string key,
                                              Candidate candidate) {
  if (!prompt_) co_return;
  auto alive = alive_;
  const auto generation = generation_;
  if (services_.alertSound) services_.alertSound();
  auto prompt = prompt_;
  const std::optional<bool> answer = co_await prompt(hostname, candidate.status.name);
  if (!*alive) co_return;
  if (generation != generation_) {
    // The screen went while the prompt was open: whatever the answer, nothing goes to the sensor.
    ulvi::Logger::instance().user("BtAutoApplyService: prompt for " + hostname + " ended after the screen closed");
    co_return;
  }
  if (answer == true) {
    const std::string id = candidate.implementation.id;
    inFlight_.insert(id);
    try {
      auto outcome = co_await runApply(std::move(address), candidate.implementation, candidate.status);
      if (*alive) flashOutcome(outcome);
    } catch (...) {
      if (*alive) inFlight_.erase(id);
      throw;
    }
    if (*alive) inFlight_.erase(id);
  } else {
    dismissed_[key] = services_.now();
    ulvi::Logger::instance().user("BtAutoApplyService: dismissed by operator for " + hostname + " (snoozed 1h)");
  }
}

Task<bool> BtAutoApplyService::applyImmediately(std::string address,
                                                CustomizationInstallationRequestImplementation implementation,
                                                CustomizationStatus status) {
  const std::string id = implementation.id;
  if (id.empty() || inFlight_.count(id)) co_return false;
  auto alive = alive_;
  inFlight_.insert(id);
  ApplyOutcome outcome;
  try {
    outcome = co_await runApply(std::move(address), std::move(implementation), std::move(status));
  } catch (...) {
    if (*alive) inFlight_.erase(id);
    throw;
  }
  if (!*alive) co_return outcome.success;
  inFlight_.erase(id);
  flashOutcome(outcome);
  co_return outcome.success;
}

Task<BtAutoApplyService::ApplyOutcome> BtAutoApplyService::runApply(
    std::string address, CustomizationInstallationRequestImplementation implementation, CustomizationStatus status) {
  auto pool = services_.pool;
  auto client = pool->acquire(address);
  // Released on every path, so the pool's grace period starts.
  struct Release {
    std::shared_ptr<BtClientStore> pool;
    std::string address;
    ~Release() { pool->release(address); }
  } release{pool, address};
  auto alive = alive_;
  ApplyOutcome outcome;
  std::optional<std::string> failure;
  try {
    outcome = co_await applySteps(client, implementation.id, std::move(status));
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure && *alive) {
    ulvi::Logger::instance().userError("BtAutoApplyService: apply threw", ulvi::LogError(*failure));
    co_await reportToBackend(implementation.id, false, *failure);
    outcome = ApplyOutcome{false, text("sotra.bt_auto_apply.outcome.exception", *failure)};
  }
  co_return outcome;
}

Task<BtAutoApplyService::ApplyOutcome> BtAutoApplyService::applySteps(std::shared_ptr<UlviBtCommandClient> client,
                                                                      std::string implementationId,
                                                                      CustomizationStatus status) {
  auto alive = alive_;
  if (status.type == ulvi::kNetworkConfigurationCustomizationType) {
    // A keyfile this system made: installed by its shell command, confirmed by NetworkManager's activation.
    const std::string keyfile = status.data.value_or("");
    const auto wifi = ulvi::NetworkConfigCustomization::parseNmConnection(keyfile);
    if (!wifi || wifi->ssid.empty()) {
      co_await reportToBackend(implementationId, false, std::string("sw failed: ") + kNoWifiConfiguration);
      co_return ApplyOutcome{false, text("sotra.bt_auto_apply.outcome.sw_failed", kNoWifiConfiguration)};
    }
    const std::string name = ulvi::KeyfileSections::parse(keyfile)
                                 .value("connection", "id")
                                 .value_or(status.name.empty() ? wifi->ssid : status.name);
    const std::string command = ulvi::NetworkConfigCustomization::buildApplyKeyfileCommand(keyfile, name, std::nullopt);
    std::string line = BluulviBtTransport::wrapForShell(command, kKeyfileTimeoutMs);
    auto r = co_await client->runCommand("bash", base::async::Millis(kKeyfileTimeoutMs + 5000), std::move(line), true);
    if (!*alive) co_return ApplyOutcome{};
    const bool ok = !r.error && r.output && r.output->find("successfully activated") != std::string::npos;
    if (ok) {
      co_await reportToBackend(implementationId, true, std::nullopt);
      co_return ApplyOutcome{true, text("sotra.bt_auto_apply.outcome.success")};
    }
    const std::string why = r.error ? *r.error : r.output ? *r.output : "keyfile install did not confirm";
    co_await reportToBackend(implementationId, false, why);
    co_return ApplyOutcome{false, text("sotra.bt_auto_apply.outcome.tw_failed", r.error    ? *r.error
                                                                                : r.output ? *r.output
                                                                                           : "—")};
  }

  const std::string ssid = ssidOf(status.data);
  auto sw = co_await client->runCommand("sw", kSwTimeout, oneLineData(status.data));
  if (!*alive) co_return ApplyOutcome{};
  if (sw.error || !sw.output) {
    co_await reportToBackend(implementationId, false, "sw failed: " + sw.error.value_or("unknown"));
    co_return ApplyOutcome{false, text("sotra.bt_auto_apply.outcome.sw_failed", sw.error.value_or("—"))};
  }
  if (ssid.empty()) {
    co_await reportToBackend(implementationId, true, std::nullopt);
    co_return ApplyOutcome{true, text("sotra.bt_auto_apply.outcome.success")};
  }
  auto tw = co_await client->runCommand("tw", kTwTimeout, ssid);
  if (!*alive) co_return ApplyOutcome{};
  if (!tw.error && tw.output && tw.output->find("successfully activated") != std::string::npos) {
    co_await reportToBackend(implementationId, true, std::nullopt);
    co_return ApplyOutcome{true, text("sotra.bt_auto_apply.outcome.success")};
  }
  const std::string why = tw.error ? *tw.error : tw.output ? *tw.output : "tw did not confirm";
  co_await reportToBackend(implementationId, false, why);
  co_return ApplyOutcome{false, text("sotra.bt_auto_apply.outcome.tw_failed", tw.error    ? *tw.error
                                                                              : tw.output ? *tw.output
                                                                                          : "—")};
}

Task<void> BtAutoApplyService::reportToBackend(std::string implementationId, bool success,
                                               std::optional<std::string> description) {
  auto alive = alive_;
  if (implementationId.empty()) co_return;
  try {
    auto mark = services_.markApplied;
    if (mark) co_await mark(implementationId, success, std::move(description));
  } catch (const std::exception& e) {
    if (*alive) ulvi::Logger::instance().user(std::string("BtAutoApplyService: backend report failed: ") + e.what());
  }
  if (!*alive) co_return;
  try {
    auto reload = services_.reloadStatuses;
    if (reload) co_await reload();
  } catch (...) {
  }
}

void BtAutoApplyService::flashOutcome(const ApplyOutcome& outcome) {
  base::rx::runInAction("BtAutoApplyService._flashOutcome", [&] {
    lastOutcome_.set(outcome.message);
    if (outcome_) outcome_(outcome.message, outcome.success);
    flashTimer_.cancel();
    std::weak_ptr<bool> alive = alive_;
    flashTimer_ = base::async::Scheduler::current().after(kFlash, [this, alive] {
      if (alive.expired()) return;
      base::rx::runInAction("BtAutoApplyService._flashOutcome.clear", [&] { lastOutcome_.set(std::nullopt); });
    });
  });
}

void registerBtAutoApplyService(ulvi::di::ServiceLocator& locator) {
  auto* loc = &locator;
  locator.registerLazySingleton<BtAutoApplyService>(
      [loc] { return std::make_shared<BtAutoApplyService>(BtAutoApplyService::Services::fromLocator(*loc)); });
}

}  // namespace tevra::services::bluetooth
