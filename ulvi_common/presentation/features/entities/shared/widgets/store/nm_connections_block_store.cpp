#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_connections_block_store.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"

namespace ulvi::shell_widgets {

using base::async::Task;

namespace {

std::string nmFailureText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

std::string nmCodeText(const char* key, std::int64_t code) { return trWith(key, {{"code", std::to_string(code)}}); }

// The trimmed error output, else the code text.
std::string nmStderrOr(const ShellCommandResult& r, const char* codeKey) {
  std::string text = trimmed(r.stdErr);
  return text.empty() ? nmCodeText(codeKey, r.exitCode) : text;
}

std::string nmLowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A command's result, or the transport's failure.
struct NmOutcome {
  std::optional<ShellCommandResult> result;
  std::string failure;
};

}  // namespace

std::shared_ptr<NmConnectionsBlockStore> NmConnectionsBlockStore::create(Options options) {
  return std::shared_ptr<NmConnectionsBlockStore>(new NmConnectionsBlockStore(std::move(options)));
}

NmConnectionsBlockStore::NmConnectionsBlockStore(Options options) : options_(std::move(options)) {}

bool NmConnectionsBlockStore::outOfBand() const {
  return nmLowered(displayName()).find("bluetooth") != std::string::npos;
}

std::string NmConnectionsBlockStore::displayName() const {
  return options_.transport ? options_.transport->displayName() : std::string();
}

bool NmConnectionsBlockStore::online() const {
  (void)status_.get();
  return options_.transport && options_.transport->isOnline();
}

void NmConnectionsBlockStore::snack(std::string text, NmSnackKind kind) {
  if (!closed_ && options_.dialogs) options_.dialogs->snack(std::move(text), kind);
}

void NmConnectionsBlockStore::start() {
  refreshStatus().detach();
  loadConnections().detach();
}

Task<void> NmConnectionsBlockStore::refreshStatus() {
  auto self = shared_from_this();
  try {
    co_await options_.transport->refreshStatus();
  } catch (...) {
    // The banner follows isOnline as it stands.
  }
  if (closed_) co_return;
  status_.set(status_.peek() + 1);
}

namespace {

Task<NmOutcome> nmRun(std::shared_ptr<RemoteShellTransport> transport, std::string command, std::int64_t timeoutMs,
                      bool confidential = false) {
  // One named task and one plain await: g++ 12 destroys temporaries of a conditional of awaits twice.
  NmOutcome out;
  try {
    auto sending = confidential ? transport->sendConfidentialCommand(std::move(command), timeoutMs)
                                : transport->sendCommand(std::move(command), timeoutMs);
    ShellCommandResult result = co_await std::move(sending);
    out.result = std::move(result);
  } catch (...) {
    out.failure = nmFailureText(std::current_exception());
  }
  co_return out;
}

}  // namespace

Task<void> NmConnectionsBlockStore::loadConnections() {
  auto self = shared_from_this();
  const std::uint64_t seq = ++listSeq_;
  {
    base::rx::Batch batch;
    loading_.set(true);
    error_.set(std::nullopt);
  }
  auto running = nmRun(options_.transport, std::string(NmcliParser::kListCommand), kListTimeoutMs);
  auto outcome = co_await std::move(running);
  // A newer load owns the list now: this answer is stale.
  if (closed_ || seq != listSeq_) co_return;
  base::rx::Batch batch;
  if (!outcome.result) {
    error_.set(outcome.failure);
  } else if (outcome.result->exitCode == 0) {
    connections_.set(NmcliParser::parseConnectionList(outcome.result->stdOut));
  } else {
    error_.set(nmStderrOr(*outcome.result, "nm.list_code"));
  }
  loading_.set(false);
}

Task<void> NmConnectionsBlockStore::fetchDetail(std::string uuid) {
  auto self = shared_from_this();
  const std::uint64_t seq = ++detailSeq_;
  {
    base::rx::Batch batch;
    expandedUuid_.set(uuid);
    detail_.set(std::nullopt);
    detailLoading_.set(true);
  }
  auto running = nmRun(options_.transport, NmcliParser::detailCommand(uuid), kDetailTimeoutMs);
  auto outcome = co_await std::move(running);
  // Another connection opened, or this one closed (and maybe opened again) meanwhile.
  if (closed_ || seq != detailSeq_ || expandedUuid_.peek() != uuid) co_return;
  base::rx::Batch batch;
  detail_.set(outcome.result ? NmcliParser::parseConnectionDetail(outcome.result->stdOut) : NmConnectionDetail());
  detailLoading_.set(false);
}

Task<void> NmConnectionsBlockStore::toggleDetail(NmConnection connection) {
  if (expandedUuid_.peek() == connection.uuid) {
    base::rx::Batch batch;
    ++detailSeq_;
    expandedUuid_.set(std::nullopt);
    detail_.set(std::nullopt);
    detailLoading_.set(false);
    co_return;
  }
  co_await fetchDetail(connection.uuid);
}

Task<void> NmConnectionsBlockStore::reloadAfter(std::string uuid) {
  auto self = shared_from_this();
  co_await loadConnections();
  if (closed_) co_return;
  if (expandedUuid_.peek() == uuid) co_await fetchDetail(uuid);
}

Task<void> NmConnectionsBlockStore::applyQuietly(std::string uuid) {
  auto self = shared_from_this();
  busy_.set(true);
  auto running = nmRun(options_.transport, NmcliParser::upDownCommand(uuid, true), kUpDownTimeoutMs);
  (void)co_await std::move(running);
  if (closed_) co_return;
  busy_.set(false);
}

Task<void> NmConnectionsBlockStore::setConnectionActive(NmConnection connection, bool activate) {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  if (!activate && connection.isActive()) {
    auto asking = options_.dialogs->confirmLockoutRisk(connection.name, outOfBand());
    const bool confirmed = co_await std::move(asking);
    if (closed_ || !confirmed) co_return;
  }
  busy_.set(true);
  auto running = nmRun(options_.transport, NmcliParser::upDownCommand(connection.uuid, activate), kUpDownTimeoutMs);
  auto outcome = co_await std::move(running);
  if (closed_) co_return;
  if (!outcome.result) {
    snack(trWith("nm.error", {{"text", outcome.failure}}), NmSnackKind::error);
  } else if (outcome.result->exitCode == 0) {
    snack(ulvi::tr(activate ? "nm.activated" : "nm.deactivated"));
  } else {
    snack(nmStderrOr(*outcome.result, "nm.failed_code"), NmSnackKind::error);
  }
  busy_.set(false);
  co_await reloadAfter(connection.uuid);
}

Task<void> NmConnectionsBlockStore::editIp(NmConnection connection) {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  auto asking = options_.dialogs->editIp(detail_.peek().value_or(NmConnectionDetail()));
  auto answer = co_await std::move(asking);
  if (closed_ || !answer) co_return;
  NmOrderedMap changes;
  if (answer->dhcp) {
    changes = {{"ipv4.method", "auto"}, {"ipv4.addresses", ""}, {"ipv4.gateway", ""}, {"ipv4.dns", ""}};
  } else {
    changes = {{"ipv4.method", "manual"},
               {"ipv4.addresses", answer->address},
               {"ipv4.gateway", answer->gateway},
               {"ipv4.dns", answer->dns}};
  }
  busy_.set(true);
  auto running = nmRun(options_.transport, NmcliParser::buildModifyCommand(connection.uuid, changes), kModifyTimeoutMs);
  auto outcome = co_await std::move(running);
  if (closed_) co_return;
  if (!outcome.result) {
    snack(trWith("nm.error", {{"text", outcome.failure}}), NmSnackKind::error);
    busy_.set(false);
    co_return;
  }
  if (outcome.result->exitCode != 0) {
    snack(nmStderrOr(*outcome.result, "nm.modify_failed_code"), NmSnackKind::error);
    busy_.set(false);
    co_return;
  }
  snack(ulvi::tr("nm.config_saved"));
  busy_.set(false);
  if (connection.isActive()) {
    auto confirming = options_.dialogs->confirmApply(connection.name, outOfBand());
    const bool apply = co_await std::move(confirming);
    if (closed_) co_return;
    if (apply) {
      co_await applyQuietly(connection.uuid);
      if (closed_) co_return;
    }
  }
  co_await reloadAfter(connection.uuid);
}

Task<void> NmConnectionsBlockStore::editFull(NmConnection connection) {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  auto editing = options_.dialogs->editFull(connection.uuid, connection.name);
  const bool saved = co_await std::move(editing);
  if (closed_ || !saved) co_return;
  snack(ulvi::tr("nm.changes_saved"));
  if (connection.isActive()) {
    auto confirming = options_.dialogs->confirmApply(connection.name, outOfBand());
    const bool apply = co_await std::move(confirming);
    if (closed_) co_return;
    if (apply) {
      co_await applyQuietly(connection.uuid);
      if (closed_) co_return;
    }
  }
  co_await reloadAfter(connection.uuid);
}

Task<void> NmConnectionsBlockStore::captureToCustomization(NmConnection connection) {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  busy_.set(true);
  // The keyfile may hold the Wi-Fi key: its text goes into the stored configuration only, never to a trace.
  auto running = nmRun(options_.transport, NmcliParser::keyfileScript(connection.uuid), kKeyfileTimeoutMs, true);
  auto outcome = co_await std::move(running);
  if (closed_) co_return;
  busy_.set(false);
  if (!outcome.result) {
    snack(trWith("nm.read_error", {{"text", outcome.failure}}), NmSnackKind::error);
    co_return;
  }
  const auto& r = *outcome.result;
  if (r.exitCode != 0 || trimmed(r.stdOut).empty() || r.stdOut.find("__NOKEYFILE__") != std::string::npos) {
    snack(trWith("nm.keyfile_missing", {{"name", connection.name}}), NmSnackKind::error);
    co_return;
  }
  const std::string keyfile = r.stdOut;
  std::string templ = NetworkConfigCustomization::prepareCapturedKeyfile(keyfile);
  Customization probe;
  probe.data = templ;
  const bool isStatic = NetworkConfigCustomization::isStaticIpCustomization(probe);
  auto asking = options_.dialogs->promptName(connection.name);
  auto name = co_await std::move(asking);
  if (closed_ || !name || trimmed(*name).empty()) co_return;
  usecase::CreateCustomizationParams params;
  params.name = trimmed(*name);
  params.currentOrgLabel = options_.organizationLabel ? options_.organizationLabel() : std::string();
  params.type = kNetworkConfigurationCustomizationType;
  params.data = std::move(templ);
  busy_.set(true);
  bool ok = false;
  if (options_.createCustomization) {
    try {
      auto creating = options_.createCustomization(std::move(params));
      ok = co_await std::move(creating);
    } catch (...) {
      ok = false;
    }
  }
  if (closed_) co_return;
  if (ok)
    snack(ulvi::tr(isStatic ? "nm.static_saved" : "nm.dhcp_saved"));
  else
    snack(ulvi::tr("nm.store_failed"), NmSnackKind::error);
  busy_.set(false);
}

Task<void> NmConnectionsBlockStore::applyStoredConfig() {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  busy_.set(true);
  if (options_.loadCustomizations) {
    try {
      auto loading = options_.loadCustomizations();
      co_await std::move(loading);
    } catch (...) {
      // The list as it was.
    }
  }
  if (closed_) co_return;
  busy_.set(false);
  auto configs = options_.networkConfigurations ? options_.networkConfigurations() : std::vector<Customization>();
  if (configs.empty()) {
    snack(ulvi::tr("nm.no_configs"), NmSnackKind::plain);
    co_return;
  }
  auto picking = options_.dialogs->pickConfiguration(std::move(configs));
  auto picked = co_await std::move(picking);
  if (closed_ || !picked) co_return;
  if (!picked->data || picked->data->empty()) {
    snack(ulvi::tr("nm.empty_config"), NmSnackKind::error);
    co_return;
  }
  std::optional<std::string> address;
  if (NetworkConfigCustomization::isStaticIpCustomization(*picked)) {
    auto prompting = options_.dialogs->promptStaticIp();
    address = co_await std::move(prompting);
    if (closed_ || !address) co_return;
  }
  const std::string name = picked->name && !picked->name->empty() ? *picked->name : std::string("config");
  auto confirming = options_.dialogs->confirmApply(name, outOfBand());
  const bool apply = co_await std::move(confirming);
  if (closed_ || !apply) co_return;
  std::string command;
  try {
    command = NetworkConfigCustomization::buildApplyKeyfileCommand(
        *picked->data, name, address ? std::optional<std::string_view>(*address) : std::nullopt);
  } catch (const std::invalid_argument&) {
    // Only an address/prefix list may go into the keyfile: anything else is refused before sending.
    snack(ulvi::tr("nm.invalid_address"), NmSnackKind::error);
    co_return;
  }
  busy_.set(true);
  auto running = nmRun(options_.transport, std::move(command), kApplyTimeoutMs, true);
  auto outcome = co_await std::move(running);
  if (closed_) co_return;
  if (!outcome.result) {
    // Applying may cut the very link that carried the command: not necessarily a failure.
    snack(trWith("nm.sent_interrupted", {{"text", outcome.failure}}), NmSnackKind::plain);
  } else if (outcome.result->exitCode == 0) {
    snack(ulvi::tr("nm.applied"));
  } else {
    snack(nmStderrOr(*outcome.result, "nm.apply_failed_code"), NmSnackKind::error);
  }
  busy_.set(false);
  co_await loadConnections();
}

Task<void> NmConnectionsBlockStore::createConnection() {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  auto asking = options_.dialogs->create();
  auto answer = co_await std::move(asking);
  if (closed_ || !answer) co_return;
  busy_.set(true);
  auto running =
      nmRun(options_.transport, NmcliParser::createCommand(answer->type, answer->name, answer->ssid), kCreateTimeoutMs);
  auto outcome = co_await std::move(running);
  if (closed_) co_return;
  busy_.set(false);
  if (!outcome.result) {
    snack(trWith("nm.error", {{"text", outcome.failure}}), NmSnackKind::error);
    co_return;
  }
  if (outcome.result->exitCode != 0) {
    snack(nmStderrOr(*outcome.result, "nm.create_failed_code"), NmSnackKind::error);
    co_return;
  }
  snack(trWith("nm.created", {{"name", answer->name}}));
  co_await loadConnections();
}

}  // namespace ulvi::shell_widgets
