#include "ulvi_common/domain/usecase/sensor/sensor_command_use_cases.h"

#include <cctype>
#include <charconv>
#include <exception>

#include "base/async/combinators.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/rooms/room_command.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/kiosk.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/wifi.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger.h"
#include "ulvi_common/data/network/apis/ulvi_api/services/swagger_ulvicore.h"
#include "ulvi_common/domain/entity/network/nmcli_parser.h"
#include "ulvi_common/domain/usecase/error_handling_mixin.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::usecase {

namespace {

constexpr const char* kCoreSensor = "ULVICore Sensor";
constexpr const char* kOpenSensor = "OpenAPI Sensor";

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::optional<std::int64_t> decimal(const std::string& s) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return value;
}

void reportRefusal(int status, const std::string& body) {
  if (const auto code = ErrorHandlingMixin::extractErrorCode(std::string_view(body))) {
    ErrorHandlingMixin::showApiError(*code);
  } else {
    ErrorHandlingMixin::showGenericError("server");
  }
  (void)status;
}

base::async::Task<BashCommandResult> coreCommand(const ExecuteBashCommandParams& p) {
  auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(p.instanceUrl);
  auto answer = co_await base::async::withTimeout(
      [&] {
        return client->roomRoomOidBcmdPost(p.roomOid,
                                           ulvicore::BashCommandArguments{.author = "sotra_app", .command = p.command});
      },
      p.timeout);
  BashCommandResult r{.command = p.command, .roomOid = p.roomOid, .sensor = kCoreSensor};
  if (answer.isSuccessful() && answer.body) {
    Logger::instance().syncer("Bash command executed successfully on ULVICore sensor " + p.roomOid);
    const auto& data = answer.body->data;
    r.exitCode = data && data->exitcode ? *data->exitcode : 0;
    r.stdOut = data ? data->stdOut.value_or("") : "";
    r.stdErr = data ? data->stdErr.value_or("") : "";
  } else if (answer.isSuccessful()) {
    r.stdErr = "Commande exécutée mais réponse invalide";
  } else {
    reportRefusal(answer.statusCode(), answer.bodyString);
    r.stdErr = "Échec de l'appel API ULVICore: " + std::to_string(answer.statusCode());
  }
  co_return r;
}

base::async::Task<BashCommandResult> openCommand(const ExecuteBashCommandParams& p) {
  auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::Swagger>(p.instanceUrl);
  auto answer = co_await base::async::withTimeout(
      [&] {
        return client->roomRoomOIDSyncCmdPost(
            p.roomOid, openapi::RoomRoomOIDSyncCmdPost$RequestBody{.source = "sotra_app", .cmdLine = p.command});
      },
      p.timeout);
  BashCommandResult r{.command = p.command, .roomOid = p.roomOid, .sensor = kOpenSensor};
  if (answer.isSuccessful() && answer.body) {
    Logger::instance().syncer("Bash command executed successfully on OpenAPI sensor " + p.roomOid);
    const auto& data = answer.body->data;
    r.exitCode = data && data->status ? *data->status : 0;
    r.stdOut = data ? data->stdout.value_or("") : "";
    r.stdErr = data ? data->stderr.value_or("") : "";
  } else if (answer.isSuccessful()) {
    r.stdErr = "Commande exécutée mais réponse invalide";
  } else {
    reportRefusal(answer.statusCode(), answer.bodyString);
    r.stdErr = "Échec de l'appel API OpenAPI: " + std::to_string(answer.statusCode());
  }
  co_return r;
}

}  // namespace

std::string WifiNetworkInfo::toString() const {
  return "WifiNetworkInfo(ssid: " + ssid + ", signal: " + (signal ? std::to_string(*signal) : std::string("null")) +
         ", sensor: " + sensor + ")";
}

std::string BashCommandResult::toString() const {
  return "BashCommandResult(command: " + command + ", exitCode: " + std::to_string(exitCode) + ", sensor: " + sensor +
         ")";
}

base::async::Task<BashCommandResult> ExecuteBashCommandUseCase::execute(ExecuteBashCommandParams params) {
  std::string error;
  try {
    BashCommandResult r;
    if (params.apiType == ApiType::ulvicore) {
      r = co_await coreCommand(params);
    } else {
      r = co_await openCommand(params);
    }
    r.executedAt = localNow();
    co_return r;
  } catch (...) {
    error = ErrorHandlingMixin::exceptionText(std::current_exception());
  }
  Logger::instance().syncerError("Error executing bash command", LogError(error));
  ErrorHandlingMixin::showGenericError("server");
  co_return BashCommandResult{.command = params.command,
                              .exitCode = -1,
                              .stdOut = "",
                              .stdErr = "Erreur lors de l'exécution: " + error,
                              .executedAt = localNow(),
                              .error = error,
                              .roomOid = params.roomOid,
                              .sensor = "Unknown Sensor"};
}

base::async::Task<BashCommandResult> ExecuteBashCommandUseCase::executeWithParams(std::string roomOid, ApiType apiType,
                                                                                  std::string instanceUrl) {
  ExecuteBashCommandParams params{.roomOid = std::move(roomOid),
                                  .apiType = apiType,
                                  .command = std::string(kWifiListCommand),
                                  .instanceUrl = std::move(instanceUrl),
                                  .timeout = std::chrono::milliseconds(60'000)};
  auto result = co_await execute(std::move(params));
  co_return result;
}

std::vector<std::string> ScanWifiNetworksUseCase::splitTerse(std::string_view line) {
  return NmcliParser::splitTerse(line);
}

std::vector<WifiNetworkInfo> ScanWifiNetworksUseCase::parseNmcliTerse(std::string_view output) {
  std::vector<WifiNetworkInfo> networks;
  std::size_t start = 0;
  while (start <= output.size()) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    const std::string_view line = output.substr(start, end - start);
    start = end + 1;
    if (trimmed(line).empty()) continue;
    const auto fields = splitTerse(line);
    // A short line is dropped whole rather than read with its columns shifted.
    if (fields.size() < 9) continue;
    std::string ssid = trimmed(fields[2]);
    if (ssid.empty() || ssid == "--") continue;
    WifiNetworkInfo n{.ssid = std::move(ssid), .sensor = kOpenSensor};
    if (!fields[1].empty() && fields[1] != "--") n.bssid = fields[1];
    n.signal = decimal(trimmed(fields[6]));
    networks.push_back(std::move(n));
  }
  return networks;
}

base::async::Task<std::vector<WifiNetworkInfo>> ScanWifiNetworksUseCase::execute(ScanWifiNetworksParams params) {
  auto& log = Logger::instance();
  std::vector<WifiNetworkInfo> networks;
  if (params.apiType == ApiType::ulvicore) {
    std::string error;
    try {
      auto client = ErrorHandlingMixin::clientUnderUrl<ulvi_api::SwaggerUlvicore>(params.instanceUrl);
      auto answer = co_await base::async::withTimeout([&] { return client->roomRoomOidWifiScanPost(params.roomOid); },
                                                      params.timeout);
      if (!answer.isSuccessful() || !answer.body) {
        log.syncerError("WiFi scan failed via ulvicore typed endpoint: " + std::to_string(answer.statusCode()));
        co_return networks;
      }
      if (const auto& data = answer.body->data) {
        for (const auto& n : data->networks) {
          WifiNetworkInfo info{.ssid = n.ssid.value_or(""), .signal = n.signal, .sensor = kCoreSensor};
          if (n.bssid && !n.bssid->empty()) info.bssid = n.bssid;
          if (!info.ssid.empty()) networks.push_back(std::move(info));
        }
      }
      co_return networks;
    } catch (...) {
      error = ErrorHandlingMixin::exceptionText(std::current_exception());
    }
    log.syncerError("Error scanning WiFi networks via ulvicore", LogError(error));
    co_return networks;
  }
  std::string error;
  try {
    if (!bash_) co_return networks;
    const BashCommandResult result =
        co_await bash_->executeWithParams(params.roomOid, params.apiType, params.instanceUrl);
    if (result.exitCode != 0) co_return networks;
    co_return parseNmcliTerse(result.stdOut);
  } catch (...) {
    error = ErrorHandlingMixin::exceptionText(std::current_exception());
  }
  log.syncerError("Error scanning WiFi networks via bcmd", LogError(error));
  co_return networks;
}

}  // namespace ulvi::usecase
