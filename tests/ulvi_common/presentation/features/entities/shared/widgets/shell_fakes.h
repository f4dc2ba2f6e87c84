/*
 * A command sent through the transport is logged, then either answered by the test's function or
 * parked on a completer that the test settles by hand, oldest first. The repository parks its
 * calls in the same way while its hold flag is set, and touches its list once the call is let go.
 * The device function goes into the transport's answer slot and recognises commands by their text,
 * so it depends on the exact wording of the transfer commands. The English texts are loaded in a
 * constructor, so a fixture has to declare them after its scheduler and before any view is built.
 */
#pragma once

// Test doubles of the remote shell screens: a transport whose commands wait until the test answers them (or
// that answers the file transfer's command forms at once), a template repository in memory, a file picker
// that hands over a given file, and the English tables loaded on a manual scheduler.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "base/crypto/digest.h"
#include "base/crypto/encoding.h"
#include "tests/support/drive.h"
#include "tests/support/source_dir.h"
#include "ulvi_common/core/localization/karvo_localization_service.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/bash_template_manager_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_transfer_store.h"
#include "ulvi_common/services/remote_shell_transport.h"

namespace ulvi::shell_widgets::test {

class ScriptedTransport final : public RemoteShellTransport {
 public:
  // Answers a command at once; none: the command waits in `pending`.
  std::function<ShellCommandResult(const std::string&)> answer;
  // Command and timeout in milliseconds, logged before the answer, so a command that still waits
  // or later fails is listed too.
  std::vector<std::pair<std::string, std::int64_t>> sent;
  std::deque<base::async::Completer<ShellCommandResult>> pending;
  bool online = true;
  ShellCapabilities capabilities{true, 8 * 1024 * 1024, 32768};
  int refreshes = 0;

  base::async::Task<ShellCommandResult> sendCommand(std::string command, std::int64_t timeoutMs) override {
    sent.emplace_back(command, timeoutMs);
    if (answer) co_return answer(command);
    // The queue gets a copy of the completer that shares its state with this one, so completing
    // the queued copy resumes this coroutine.
    base::async::Completer<ShellCommandResult> done;
    pending.push_back(done);
    co_return co_await done.future();
  }
  base::async::Task<void> refreshStatus() override {
    ++refreshes;
    co_return;
  }
  bool isOnline() const override { return online; }
  std::string displayName() const override { return "Scripted · SN1"; }
  ShellCapabilities caps() const override { return capabilities; }

  // Settles the oldest waiting command, so one must be waiting: front() on an empty deque is
  // undefined. The completer leaves the queue before it completes, so a follow-up command sent by
  // the resumed code cannot be mistaken for this one.
  void reply(ShellCommandResult r) {
    auto c = pending.front();
    pending.pop_front();
    c.complete(std::move(r));
  }
  // Like `reply`, but the sender's co_await throws a runtime_error carrying `what`.
  void fail(const std::string& what) {
    auto c = pending.front();
    pending.pop_front();
    c.completeError(std::make_exception_ptr(std::runtime_error(what)));
  }
};

// Answers the transfer's commands as a device holding `files` would: chunks are kept, finalize prints the
// digest, the size probe and the Base64 read see the kept files.
inline std::function<ShellCommandResult(const std::string&)> fileDevice(
    std::shared_ptr<std::map<std::string, std::string>> files) {
  // Shared rather than captured by value, so copies of the returned function go on gathering into
  // the same upload.
  auto b64 = std::make_shared<std::string>();
  return [files, b64](const std::string& c) -> ShellCommandResult {
    // Takes the first single-quoted word at or after `from`, without its quotes: ` > '/tmp/a.txt'`
    // gives /tmp/a.txt. Escaped quotes are not understood, so test paths must not contain any.
    auto quoted = [&c](std::size_t from) {
      const auto a = c.find('\'', from);
      const auto b = c.find('\'', a + 1);
      return c.substr(a + 1, b - a - 1);
    };
    if (c.find("printf '%s' '") != std::string::npos) {
      // 13 is the length of the searched text, so `at` is the first character of the chunk. Base64
      // has no quote in its alphabet, so the next quote ends the chunk.
      const auto at = c.find("printf '%s' '") + 13;
      *b64 += c.substr(at, c.find('\'', at) - at);
      return {"::OK::\n", "", 0, 5};
    }
    // The finalize step: rfind with position 0 matches at the start of the command alone. The
    // gathered chunks are decoded as one text, stored under the path after ` > `, and answered
    // with the digest of the decoded bytes.
    if (c.rfind("base64 -d ", 0) == 0) {
      const auto bytes = base::crypto::base64Decode(*b64);
      // Emptied so that a second upload does not begin with the first one's chunks.
      b64->clear();
      (*files)[quoted(c.find(" > "))] = std::string(bytes.begin(), bytes.end());
      return {base::crypto::md5Hex(bytes) + "\n::OK::\n", "", 0, 5};
    }
    if (c.rfind("if [ -f ", 0) == 0) {
      auto it = files->find(quoted(0));
      return {it == files->end() ? "MISSING\n" : std::to_string(it->second.size()) + "\n", "", 0, 5};
    }
    // The status travels inside the output as an ::EXIT:: line; the result's own exit code stays 0
    // even for an absent file.
    if (c.rfind("base64 -w0 ", 0) == 0) {
      auto it = files->find(quoted(0));
      if (it == files->end()) return {"\n::EXIT::1\n", "", 0, 5};
      const std::vector<std::uint8_t> bytes(it->second.begin(), it->second.end());
      return {base::crypto::base64Encode(bytes) + "\n::EXIT::0\n", "", 0, 5};
    }
    // 127 is the shell's status for a command not found, so an unknown command form fails at once
    // instead of leaving the test waiting.
    return {"", "not scripted", 127, 5};
  };
}

class FakeRepository final : public BashTemplateRepository {
 public:
  std::vector<BashTemplate> templates;
  std::vector<std::string> calls;  // "get kiosk", "create …", "update id", "delete id"
  std::optional<std::string> createdDescription;
  std::int64_t lastTimeoutMs = 0;
  bool refuseDelete = false;
  // While set, calls wait here.
  bool hold = false;
  std::deque<base::async::Completer<void>> held;

  base::async::Task<std::vector<BashTemplate>> getTemplates(HardwareType hardware, std::optional<bool> isActive,
                                                            bool useCache) override {
    // The suffix " active" tells that the filter was given, not its value: a filter of false is
    // logged as " active" too.
    calls.push_back("get " + std::string(hardwareTypeLabel(hardware)) + (isActive ? " active" : "") +
                    (useCache ? " cached" : ""));
    // The call is logged before the wait and the list is read after it, so a held call returns the
    // templates as they are at its release.
    co_await wait();
    std::vector<BashTemplate> out;
    for (const auto& t : templates)
      if (t.hardware == hardware && (!isActive || t.isActive == *isActive)) out.push_back(t);
    co_return out;
  }
  base::async::Task<std::optional<BashTemplate>> createTemplate(std::string label, std::string command,
                                                                HardwareType hardware,
                                                                std::optional<std::string> description,
                                                                std::int64_t timeoutMs, bool isActive) override {
    calls.push_back("create " + label);
    createdDescription = description;
    lastTimeoutMs = timeoutMs;
    co_await wait();
    BashTemplate t;
    // The id comes from the list's size before the insert: the first template in an empty list
    // becomes new-0.
    t.id = "new-" + std::to_string(templates.size());
    t.label = label;
    t.command = command;
    t.hardware = hardware;
    t.description = description;
    t.timeoutMs = timeoutMs;
    t.isActive = isActive;
    templates.push_back(t);
    co_return t;
  }
  // Changes the label alone in the stored template. Description and timeout land in the recording
  // fields, and the answer is nullopt even when the id was found.
  base::async::Task<std::optional<BashTemplate>> updateTemplate(std::string id, std::string label, std::string,
                                                                HardwareType, std::optional<std::string> description,
                                                                std::int64_t timeoutMs, bool) override {
    calls.push_back("update " + id);
    createdDescription = description;
    lastTimeoutMs = timeoutMs;
    co_await wait();
    for (auto& t : templates)
      if (t.id == id) t.label = label;
    co_return std::nullopt;
  }
  base::async::Task<bool> deleteTemplate(std::string id) override {
    calls.push_back("delete " + id);
    co_await wait();
    // A refusal comes after the wait and leaves the list untouched. Without it the answer is true,
    // also for an id that is not in the list.
    if (refuseDelete) co_return false;
    std::erase_if(templates, [&](const BashTemplate& t) { return t.id == id; });
    co_return true;
  }
  // Lets the oldest held call go on, one per use, and needs at least one to be held. `hold` stays
  // as it is, so later calls wait again.
  void release() {
    auto c = held.front();
    held.pop_front();
    c.complete();
  }

 private:
  base::async::Task<void> wait() {
    if (!hold) co_return;
    base::async::Completer<void> c;
    held.push_back(c);
    co_await c.future();
  }
};

inline BashTemplate bashTemplate(std::string id, std::string label, std::string command, HardwareType hardware,
                                 std::int64_t timeoutMs, bool active = true) {
  BashTemplate t;
  t.id = std::move(id);
  t.label = std::move(label);
  t.command = std::move(command);
  t.hardware = hardware;
  t.timeoutMs = timeoutMs;
  t.isActive = active;
  return t;
}

class FakePicker final : public FilePicker {
 public:
  // Handed out as a copy, so one picker serves repeated picks; left unset, the pick answers
  // nullopt.
  std::optional<PickedFile> file;
  base::async::Task<std::optional<PickedFile>> pick(std::string) override { co_return file; }
};

// The shared package's English texts, loaded on `scheduler`.
struct EnglishTexts {
  explicit EnglishTexts(base::async::ManualScheduler& scheduler) {
    tevra::test::drive(scheduler, translations.loadTranslations("en"));
  }
  // Reads the language files from the source tree, so expected texts in the tests follow the
  // shipped wording.
  KarvoLocalizationService translations{
      {{"packages/ulvi_common/assets/lang", std::filesystem::path(TEVRA_SOURCE_DIR) / "ulvi_common/assets/lang"}}};
  // Declared after `translations` so that it is destroyed first and does not outlive the service
  // it refers to.
  ScopedLocalizationService scoped{translations};
};

}  // namespace ulvi::shell_widgets::test
