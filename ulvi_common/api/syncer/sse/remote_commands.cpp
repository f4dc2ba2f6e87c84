#include "ulvi_common/api/syncer/sse/remote_commands.h"

#include <array>
#include <exception>
#include <utility>

#include "base/async/combinators.h"
#include "base/async/errors.h"
#include "base/async/scheduler.h"
#include "base/net/http_client.h"
#include "base/net/soup_http_client.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/syncer/karvo_data_syncer.h"
#include "ulvi_common/data/network/rest/request.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sse {

using base::json::Json;

namespace {

constexpr std::array<std::string_view, 9> kCommonKinds{
    "bash", "reboot", "upgrade", "refresh", "healthcheck", "softreset", "hardreset", "setwificonfig", "getwificonfig"};

class MachineCommandExecutor final : public RemoteCommandExecutor {
 public:
  base::async::Task<CommandResult> executeCommand(std::string kind, Json argument) override {
    return executor_.executeCommand(std::move(kind), std::move(argument));
  }
  base::async::Task<void> performTerminalAction(std::string kind) override {
    return executor_.performTerminalAction(std::move(kind));
  }

 private:
  CommandExecutor executor_;
};

bool isSecretKey(std::string_view key) {
  std::string lower(key);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "password" || lower == "psk";
}

void maskJson(Json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (isSecretKey(it.key()) && !it.value().is_null()) {
        it.value() = "***";
      } else {
        maskJson(it.value());
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) maskJson(element);
  } else if (value.is_string()) {
    // A member holding JSON text (the kiosk report's "data") is masked inside.
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || (text.front() != '{' && text.front() != '[')) return;
    if (auto parsed = base::json::tryParseJsonLenient(text); parsed && parsed->is_structured()) {
      maskJson(*parsed);
      value = parsed->dump();
    }
  }
}

std::string nowUtc() { return syncer::formatSyncTime(base::sys::Clock::current().now()); }

}  // namespace

std::shared_ptr<RemoteCommandExecutor> makeMachineCommandExecutor() {
  return std::make_shared<MachineCommandExecutor>();
}

RemoteCommands::RemoteCommands(StreamSide side, std::string baseUrl, std::shared_ptr<TokenStore> tokenStore,
                               RemoteCommandServices services)
    : side_(side),
      baseUrl_(std::move(baseUrl)),
      tokenStore_(std::move(tokenStore)),
      services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()) {
  if (!services_.executor) services_.executor = makeMachineCommandExecutor();
  if (!services_.isLinuxKiosk) services_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!services_.httpClient) services_.httpClient = [] { return std::make_shared<base::net::SoupHttpClient>(); };
}

bool RemoteCommands::isCommand(std::string_view kind, StreamSide side) {
  for (auto k : kCommonKinds)
    if (k == kind) return true;
  return side == StreamSide::Kiosk && kind == "shutdown";
}

bool RemoteCommands::isTerminal(std::string_view kind) {
  return kind == "softreset" || kind == "hardreset" || kind == "reboot" || kind == "shutdown";
}

void RemoteCommands::start(std::string kind, Json argument) {
  _executeCommand(std::move(kind), std::move(argument)).detach();
}

base::async::Task<void> RemoteCommands::_executeCommand(std::string kind, Json argument) {
  return execute(shared_from_this(), std::move(kind), std::move(argument));
}

base::async::Task<void> RemoteCommands::_reportResult(std::string kind, Json argument, std::int64_t exitCode,
                                                      std::string stdOut, std::string stdErr,
                                                      std::optional<std::string> exception) {
  return report(shared_from_this(), std::move(kind), std::move(argument), exitCode, std::move(stdOut),
                std::move(stdErr), std::move(exception));
}

base::async::Task<void> RemoteCommands::execute(std::shared_ptr<RemoteCommands> self, std::string kind, Json argument) {
  // Only a kiosk machine takes orders from the servers.
  if (!self->services_.isLinuxKiosk()) {
    Logger::instance().sse("[UlviCoreSSE] Command " + kind + " ignored: not a kiosk machine");
    co_return;
  }
  CommandResult result;
  if (kind == "bash" && !(argument.is_object() && argument.contains("command") && argument["command"].is_string())) {
    // Nothing to run; the server still learns why.
    result.exitCode = -1;
    result.exception = "Invalid arguments for bash command";
  } else {
    try {
      result = co_await self->services_.executor->executeCommand(kind, argument);
    } catch (const std::exception& e) {
      result = CommandResult{};
      result.exitCode = -1;
      result.exception = std::string(e.what());
    }
  }
  Logger::instance().sse("[UlviCoreSSE] Executor Result for " + kind + ": " + result.toString());
  co_await report(self, kind, argument, result.exitCode, std::move(result.stdOut), std::move(result.stdErr),
                  std::move(result.exception));
  if (isTerminal(kind)) {
    try {
      co_await self->services_.executor->performTerminalAction(kind);
    } catch (const std::exception& e) {
      Logger::instance().sseError("[UlviCoreSSE] Terminal action failed for " + kind, e.what());
    }
  }
}

std::string RemoteCommands::cutOutput(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Count the first byte of each code point only.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == kMaxOutputCharacters) return std::string(text.substr(0, i)) + "...";
    ++characters;
  }
  return std::string(text);
}

Json RemoteCommands::bashResultBody(const std::string& kind, const Json& argument, std::int64_t exitCode,
                                    const std::string& stdOut, const std::string& stdErr,
                                    const std::optional<std::string>& exception) const {
  const bool keyed = argument.is_object();
  Json body = Json::object();
  if (side_ == StreamSide::Kiosk) {
    body["command"] = kind;
  } else if (keyed) {
    body["command"] = argument.contains("command") ? argument["command"] : Json(nullptr);
  } else {
    body["command"] = "unknown";
  }
  body["exitCode"] = exitCode;
  body["stdout"] = cutOutput(stdOut);
  body["stderr"] = cutOutput(stdErr);
  if (keyed) {
    body["date"] = argument.contains("date") ? argument["date"] : Json(nullptr);
  } else {
    body["date"] = nowUtc();
  }
  body["enddate"] = nowUtc();
  if (exception) body["exception"] = *exception;
  if (side_ == StreamSide::Kiosk && keyed) body["data"] = argument.dump();
  return body;
}

Json RemoteCommands::healthReportBody(const std::string& stdOut) {
  auto parsed = base::json::tryParseJsonLenient(stdOut);
  if (parsed) return Json{{"healthCheck", *parsed}};
  return Json{{"healthCheck", Json{{"status", stdOut}}}};
}

std::string RemoteCommands::maskedForLog(const Json& body) {
  Json copy = body;
  maskJson(copy);
  return maskSecretsForLog(copy.dump());
}

base::async::Task<void> RemoteCommands::report(std::shared_ptr<RemoteCommands> self, std::string kind, Json argument,
                                               std::int64_t exitCode, std::string stdOut, std::string stdErr,
                                               std::optional<std::string> exception) {
  const bool kiosk = self->side_ == StreamSide::Kiosk;
  std::string path;
  Json body;
  if (kind == "healthcheck") {
    path = "/kiosk/healthcheck";
    body = healthReportBody(stdOut);
  } else if (kind == "bash" || (kiosk && kind != "refresh")) {
    path = "/kiosk/bashresult";
    body = self->bashResultBody(kind, argument, exitCode, stdOut, stdErr, exception);
  } else {
    if (kiosk) {
      Logger::instance().sse("[UlviCoreSSE] Skipping reporting for command: " + kind + " (no reporting needed)");
    } else {
      Logger::instance().sse("[UlviCoreSSE] No specific reporting implemented for command code: " + kind);
    }
    co_return;
  }
  const std::string url = rest::joinBaseUrl(self->baseUrl_, path);
  Logger::instance().sse("[UlviCoreSSE] Reporting result for command " + kind + " to " + url);
  const auto jwt = self->tokenStore_ ? self->tokenStore_->getKioskJWT(self->baseUrl_) : std::nullopt;
  if (!jwt || jwt->empty()) {
    Logger::instance().sse("[UlviCoreSSE] Error reporting result: Not authenticated (JWT is null or empty).");
    co_return;
  }
  std::exception_ptr failure;
  try {
    auto http = self->services_.httpClient();
    Logger::instance().sse("[UlviCoreSSE] Sending report body: " + maskedForLog(body));
    base::net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + *jwt}};
    request.body = body.dump();
    request.sensitiveHeaders = {"Authorization"};
    auto send = [&](base::async::CancellationToken token) {
      request.cancel = token;
      return http->send(request);
    };
    auto response = co_await base::async::withTimeout(send, kReportTimeout, self->scheduler_);
    if (response.status >= 200 && response.status <= 299) {
      Logger::instance().sse("[UlviCoreSSE] Successfully reported result for " + kind +
                             ". Status: " + std::to_string(response.status));
    } else {
      Logger::instance().sse("[UlviCoreSSE] Error reporting result for " + kind +
                             ". Status: " + std::to_string(response.status));
      Logger::instance().sse("[UlviCoreSSE] Response body: " + maskSecretsForLog(response.body));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    Logger::instance().sseError("[UlviCoreSSE] Exception while reporting result for " + kind,
                                base::async::describeError(failure));
}

}  // namespace ulvi::sse
