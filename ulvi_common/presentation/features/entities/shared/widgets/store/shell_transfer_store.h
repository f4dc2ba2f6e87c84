#pragma once

// The upload and download dialogs' state, without GTK: the remote path, the picked file, the busy flag, the
// texts and the progress of one ShellFileTransfer at a time. Results that arrive after close() change
// nothing. Loop thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/services/remote_shell_transport.h"

namespace base::async {
class Scheduler;
}
namespace base::sys {
class MachinePaths;
}
namespace ulvi {
class ShellFileTransfer;
}
namespace ulvi::file_export {
class SaveDialog;
}

namespace ulvi::shell_widgets {

struct PickedFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The platform's pick-one-file dialog (any type), giving the file's name and content; none when cancelled.
// Throws when it cannot be shown or the file cannot be read.
class FilePicker {
 public:
  virtual ~FilePicker();
  virtual base::async::Task<std::optional<PickedFile>> pick(std::string title) = 0;
};

class ShellUploadStore : public std::enable_shared_from_this<ShellUploadStore> {
 public:
  static std::shared_ptr<ShellUploadStore> create(std::shared_ptr<RemoteShellTransport> transport,
                                                  std::shared_ptr<FilePicker> picker);

  std::string title() const;
  // "Choisir un fichier…" or "name  (size)".
  std::string fileButtonText() const;
  std::string limitNote() const;
  // Tracked.
  const std::string& remotePath() const { return path_.get(); }
  void setRemotePath(std::string path) { path_.set(std::move(path)); }
  bool busy() const { return busy_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  const std::optional<std::string>& success() const { return success_.get(); }
  std::int64_t stepsDone() const { return done_.get(); }
  std::int64_t stepsTotal() const { return total_.get(); }
  bool showProgress() const { return busy() || stepsDone() > 0; }
  std::string progressText() const;
  bool canSend() const;
  bool hasFile() const { return fileVersion_.get() > 0 && file_.has_value(); }

  base::async::Task<void> pick();
  base::async::Task<void> run();
  // The dialog closed: progress and results are dropped from now on.
  void close() { closed_ = true; }

 private:
  ShellUploadStore(std::shared_ptr<RemoteShellTransport> transport, std::shared_ptr<FilePicker> picker);

  std::shared_ptr<RemoteShellTransport> transport_;
  std::shared_ptr<FilePicker> picker_;
  std::shared_ptr<ShellFileTransfer> xfer_;
  std::optional<PickedFile> file_;
  base::rx::Observable<std::uint64_t> fileVersion_{0, "ShellUpload.file"};
  base::rx::Observable<std::string> path_{std::string(), "ShellUpload.path"};
  base::rx::Observable<bool> busy_{false, "ShellUpload.busy"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "ShellUpload.error"};
  base::rx::Observable<std::optional<std::string>> success_{std::nullopt, "ShellUpload.success"};
  base::rx::Observable<std::int64_t> done_{0, "ShellUpload.done"};
  base::rx::Observable<std::int64_t> total_{0, "ShellUpload.total"};
  bool closed_ = false;
};

class ShellDownloadStore : public std::enable_shared_from_this<ShellDownloadStore> {
 public:
  struct Options {
    std::shared_ptr<RemoteShellTransport> transport;
    std::string noun = "capteur";
    std::shared_ptr<file_export::SaveDialog> saveDialog;
    // Defaults: the process's.
    base::sys::MachinePaths* paths = nullptr;
    base::async::Scheduler* scheduler = nullptr;
  };
  static std::shared_ptr<ShellDownloadStore> create(Options options);

  std::string title() const;
  std::string limitNote() const;
  const std::string& remotePath() const { return path_.get(); }
  void setRemotePath(std::string path) { path_.set(std::move(path)); }
  bool busy() const { return busy_.get(); }
  const std::optional<std::string>& status() const { return status_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  const std::optional<std::string>& savedPath() const { return saved_.get(); }

  // Reads the file, asks where to save it (the home's Downloads when the dialog gives no path; a file there
  // is never replaced) and writes it.
  base::async::Task<void> run();
  void close() { closed_ = true; }

 private:
  explicit ShellDownloadStore(Options options);

  Options options_;
  std::shared_ptr<ShellFileTransfer> xfer_;
  base::rx::Observable<std::string> path_{std::string(), "ShellDownload.path"};
  base::rx::Observable<bool> busy_{false, "ShellDownload.busy"};
  base::rx::Observable<std::optional<std::string>> status_{std::nullopt, "ShellDownload.status"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "ShellDownload.error"};
  base::rx::Observable<std::optional<std::string>> saved_{std::nullopt, "ShellDownload.saved"};
  bool closed_ = false;
};

// Writes `bytes` at `target`: replacing what is there, or refusing (std::filesystem::filesystem_error with
// file_exists) when `replace` is false. Leaves nothing behind when it fails.
void writeDownloadedFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes, bool replace);

}  // namespace ulvi::shell_widgets
