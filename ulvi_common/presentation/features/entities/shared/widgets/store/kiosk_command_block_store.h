#pragma once

// The command terminal on one remote device, without GTK: the output entries (in order of execution), the
// recall list (newest first), the running flag, the time-out and the quick command templates. Commands go
// through whatever RemoteShellTransport it is given (the Pivar relay, a Bluetooth link). Loop thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/entity/bash/bash_template.h"
#include "ulvi_common/services/remote_shell_transport.h"

namespace ulvi::shell_widgets {

// One executed command as the terminal shows it.
struct PivarCommandHistoryEntry {
  std::string command;
  std::string finishedAt;  // "HH:mm:ss", local time
  std::string stdOut;
  std::string stdErr;
  std::int64_t exitCode = 0;
  std::optional<std::int64_t> durationMs;

  // The output, then "\n\nSTDERR:\n" and the error; either alone ("STDERR:\n" before an error); the
  // no-output text when both are empty.
  std::string result() const { return result(std::string::npos); }
  // The first `atMost` bytes of result(), and its size: the head of a huge output without a copy of all of it.
  std::string result(std::size_t atMost) const;
  std::size_t resultSize() const;
};

// The time-out a template asks for, in whole seconds: rounded up, within 5 … 90.
int templateTimeoutSeconds(std::int64_t timeoutMs);

class KioskCommandBlockStore : public std::enable_shared_from_this<KioskCommandBlockStore> {
 public:
  using TemplateLoader = std::function<base::async::Task<std::vector<BashTemplate>>(HardwareType)>;

  struct Options {
    std::string serial;
    HardwareType hardware = HardwareType::unknown;
    std::string noun = "capteur";
    std::shared_ptr<RemoteShellTransport> transport;
    // The hardware's active templates (the template service, cache allowed).
    TemplateLoader templates;
    // The local time of day, "HH:mm:ss". Default: the machine's clock.
    std::function<std::string()> timeOfDay;
  };

  static constexpr int kDefaultTimeoutSeconds = 40;
  static constexpr int kMinTimeoutSeconds = 5;
  static constexpr int kMaxTimeoutSeconds = 90;

  static std::shared_ptr<KioskCommandBlockStore> create(Options options);

  const std::string& serial() const { return options_.serial; }
  HardwareType hardware() const { return options_.hardware; }
  const std::string& noun() const { return options_.noun; }
  const std::shared_ptr<RemoteShellTransport>& transport() const { return options_.transport; }

  // Tracked.
  const std::string& input() const { return input_.get(); }
  void setInput(std::string text) { input_.set(std::move(text)); }
  bool running() const { return running_.get(); }
  int timeoutSeconds() const { return timeout_.get(); }
  void setTimeoutSeconds(int seconds);
  const std::vector<BashTemplate>& templates() const { return templates_.get(); }
  bool templatesLoading() const { return loading_.get(); }
  // Bumped on every append and on clear: views add the entries past the ones they show.
  std::uint64_t entriesVersion() const { return entriesVersion_.get(); }
  const std::vector<PivarCommandHistoryEntry>& entries() const { return entries_; }
  // The transport's state; read again after each status refresh.
  bool online() const;
  bool supportsDownload() const;
  // Upload and download: neither while a command runs nor while the device is offline.
  bool transfersEnabled() const { return !running() && online(); }
  const std::vector<std::string>& recallList() const { return recall_; }

  // The input, trimmed: nothing when empty; "clear" empties the output and the input; anything else is sent
  // with the time-out and ends as an entry (a thrown failure as exit -1 with "Erreur: …", the input kept).
  base::async::Task<void> execute();
  // Up: an older command; down: a newer one, past the newest an empty input. Nothing with nothing run.
  void recall(bool up);
  // The template's command and time-out, then runs it as typed.
  base::async::Task<void> runTemplate(BashTemplate t);
  // Replaces the templates on success; on failure only ends the loading.
  base::async::Task<void> loadTemplates();
  base::async::Task<void> refreshStatus();

 private:
  explicit KioskCommandBlockStore(Options options);
  void append(PivarCommandHistoryEntry entry);

  Options options_;
  base::rx::Observable<std::string> input_{std::string(), "KioskCommandBlock.input"};
  base::rx::Observable<bool> running_{false, "KioskCommandBlock.running"};
  base::rx::Observable<int> timeout_{kDefaultTimeoutSeconds, "KioskCommandBlock.timeout"};
  base::rx::Observable<std::vector<BashTemplate>> templates_{{}, "KioskCommandBlock.templates"};
  base::rx::Observable<bool> loading_{true, "KioskCommandBlock.templatesLoading"};
  base::rx::Observable<std::uint64_t> entriesVersion_{0, "KioskCommandBlock.entries"};
  base::rx::Observable<std::uint64_t> status_{0, "KioskCommandBlock.status"};
  std::vector<PivarCommandHistoryEntry> entries_;
  std::vector<std::string> recall_;
  int recallAt_ = -1;
};

}  // namespace ulvi::shell_widgets
