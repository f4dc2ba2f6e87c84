#include "ulvi_common/presentation/features/entities/shared/widgets/store/kiosk_command_block_store.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <string_view>
#include <utility>

#include "base/rx/batch.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"

namespace ulvi::shell_widgets {

using base::async::Task;

namespace {

std::string localTimeOfDay() {
  const auto t = std::chrono::system_clock::to_time_t(base::sys::Clock::current().now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

std::string failureText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::string PivarCommandHistoryEntry::result(std::size_t atMost) const {
  if (stdOut.empty() && stdErr.empty()) return ulvi::tr("shell.terminal.no_output").substr(0, atMost);
  std::string out;
  out.reserve(std::min(atMost, resultSize()));
  auto add = [&](std::string_view part) { out.append(part.substr(0, std::min(part.size(), atMost - out.size()))); };
  add(stdOut);
  if (!stdErr.empty()) {
    add(stdOut.empty() ? "STDERR:\n" : "\n\nSTDERR:\n");
    add(stdErr);
  }
  return out;
}

std::size_t PivarCommandHistoryEntry::resultSize() const {
  if (stdOut.empty() && stdErr.empty()) return ulvi::tr("shell.terminal.no_output").size();
  if (stdErr.empty()) return stdOut.size();
  return stdOut.size() + (stdOut.empty() ? std::string_view("STDERR:\n") : std::string_view("\n\nSTDERR:\n")).size() +
         stdErr.size();
}

int templateTimeoutSeconds(std::int64_t timeoutMs) {
  const std::int64_t seconds = timeoutMs <= 0 ? 0 : (timeoutMs + 999) / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(seconds, KioskCommandBlockStore::kMinTimeoutSeconds,
                                                   KioskCommandBlockStore::kMaxTimeoutSeconds));
}

std::shared_ptr<KioskCommandBlockStore> KioskCommandBlockStore::create(Options options) {
  return std::shared_ptr<KioskCommandBlockStore>(new KioskCommandBlockStore(std::move(options)));
}

KioskCommandBlockStore::KioskCommandBlockStore(Options options) : options_(std::move(options)) {
  if (!options_.timeOfDay) options_.timeOfDay = localTimeOfDay;
}

void KioskCommandBlockStore::setTimeoutSeconds(int seconds) {
  timeout_.set(std::clamp(seconds, kMinTimeoutSeconds, kMaxTimeoutSeconds));
}

bool KioskCommandBlockStore::online() const {
  (void)status_.get();
  return options_.transport && options_.transport->isOnline();
}

bool KioskCommandBlockStore::supportsDownload() const {
  return options_.transport && options_.transport->caps().supportsDownload;
}

void KioskCommandBlockStore::append(PivarCommandHistoryEntry entry) {
  entries_.push_back(std::move(entry));
  entriesVersion_.set(entriesVersion_.peek() + 1);
}

Task<void> KioskCommandBlockStore::execute() {
  auto self = shared_from_this();
  const std::string command = trimmed(input_.peek());
  if (command.empty() || running_.peek()) co_return;
  if (command == "clear") {
    base::rx::Batch batch;
    entries_.clear();
    entriesVersion_.set(entriesVersion_.peek() + 1);
    input_.set(std::string());
    co_return;
  }
  recall_.insert(recall_.begin(), command);
  recallAt_ = -1;
  running_.set(true);
  std::exception_ptr failure;
  ShellCommandResult result;
  try {
    result = co_await options_.transport->sendCommand(command, static_cast<std::int64_t>(timeout_.peek()) * 1000);
  } catch (...) {
    failure = std::current_exception();
  }
  base::rx::Batch batch;
  PivarCommandHistoryEntry entry;
  entry.command = command;
  entry.finishedAt = options_.timeOfDay();
  if (failure) {
    entry.stdErr = ulvi::tr("shell.terminal.error_prefix") + failureText(failure);
    entry.exitCode = -1;
  } else {
    entry.stdOut = std::move(result.stdOut);
    entry.stdErr = std::move(result.stdErr);
    entry.exitCode = result.exitCode;
    entry.durationMs = result.durationMs;
    input_.set(std::string());
  }
  append(std::move(entry));
  running_.set(false);
}

void KioskCommandBlockStore::recall(bool up) {
  if (recall_.empty()) return;
  const int last = static_cast<int>(recall_.size()) - 1;
  recallAt_ = up ? std::clamp(recallAt_ + 1, 0, last) : std::clamp(recallAt_ - 1, -1, last);
  input_.set(recallAt_ < 0 ? std::string() : recall_[static_cast<std::size_t>(recallAt_)]);
}

Task<void> KioskCommandBlockStore::runTemplate(BashTemplate t) {
  auto self = shared_from_this();
  if (running_.peek()) co_return;
  {
    base::rx::Batch batch;
    input_.set(t.command);
    timeout_.set(templateTimeoutSeconds(t.timeoutMs));
  }
  co_await execute();
}

Task<void> KioskCommandBlockStore::loadTemplates() {
  auto self = shared_from_this();
  loading_.set(true);
  if (!options_.templates) {
    loading_.set(false);
    co_return;
  }
  try {
    auto list = co_await options_.templates(options_.hardware);
    base::rx::Batch batch;
    templates_.set(std::move(list));
    loading_.set(false);
  } catch (...) {
    loading_.set(false);
  }
}

Task<void> KioskCommandBlockStore::refreshStatus() {
  auto self = shared_from_this();
  if (!options_.transport) co_return;
  try {
    co_await options_.transport->refreshStatus();
  } catch (...) {
    // The state shown stays what isOnline says.
  }
  status_.set(status_.peek() + 1);
}

}  // namespace ulvi::shell_widgets
