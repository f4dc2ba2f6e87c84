#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_transfer_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>
#include <utility>

#include "base/async/scheduler.h"
#include "base/rx/batch.h"
#include "base/storage/atomic_file.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/services/shell_file_transfer.h"
#include "ulvi_common/utils/export/file_names.h"
#include "ulvi_common/utils/export/save_file_flow.h"

namespace ulvi::shell_widgets {

using base::async::Task;

namespace {

std::string transferFailureText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

class NoSaveDialog final : public file_export::SaveDialog {
 public:
  base::async::Task<file_export::SaveDialogAnswer> ask(file_export::SaveDialogRequest) override {
    co_return file_export::SaveDialogAnswer{file_export::SaveDialogAnswer::Kind::failed, {}, "no save dialog"};
  }
};

}  // namespace

FilePicker::~FilePicker() = default;

void writeDownloadedFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes, bool replace) {
  const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (replace) {
    base::storage::atomicWrite(target, contents, 0644);
    return;
  }
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const std::error_code ec(errno, std::generic_category());
    throw std::filesystem::filesystem_error("cannot create the file", target, ec);
  }
  std::size_t written = 0;
  while (written < contents.size()) {
    const auto n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::error_code ec(errno ? errno : EIO, std::generic_category());
      ::close(fd);
      ::unlink(target.c_str());
      throw std::filesystem::filesystem_error("cannot write the file", target, ec);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const std::error_code ec(errno, std::generic_category());
    ::unlink(target.c_str());
    throw std::filesystem::filesystem_error("cannot write the file", target, ec);
  }
}

// ---- upload ----

std::shared_ptr<ShellUploadStore> ShellUploadStore::create(std::shared_ptr<RemoteShellTransport> transport,
                                                           std::shared_ptr<FilePicker> picker) {
  return std::shared_ptr<ShellUploadStore>(new ShellUploadStore(std::move(transport), std::move(picker)));
}

ShellUploadStore::ShellUploadStore(std::shared_ptr<RemoteShellTransport> transport, std::shared_ptr<FilePicker> picker)
    : transport_(std::move(transport)), picker_(std::move(picker)) {}

std::string ShellUploadStore::title() const {
  return trWith("shell.upload.title", {{"name", transport_->displayName()}});
}

std::string ShellUploadStore::fileButtonText() const {
  (void)fileVersion_.get();
  if (!file_) return trWith("shell.upload.choose");
  return file_->name + "  (" + formatSize(static_cast<std::int64_t>(file_->bytes.size())) + ")";
}

std::string ShellUploadStore::limitNote() const {
  const auto caps = transport_->caps();
  return trWith("shell.upload.limit", {{"max", formatSize(caps.maxFileBytes)}, {"chunk", formatSize(caps.chunkBytes)}});
}

std::string ShellUploadStore::progressText() const {
  return trWith("shell.upload.progress",
                {{"done", std::to_string(stepsDone())}, {"total", std::to_string(stepsTotal())}});
}

bool ShellUploadStore::canSend() const {
  (void)fileVersion_.get();
  return !busy() && file_ && static_cast<std::int64_t>(file_->bytes.size()) <= transport_->caps().maxFileBytes;
}

Task<void> ShellUploadStore::pick() {
  auto self = shared_from_this();
  if (busy_.peek() || !picker_) co_return;
  std::optional<PickedFile> picked;
  try {
    picked = co_await picker_->pick(trWith("shell.upload.choose"));
  } catch (const std::exception& e) {
    if (!closed_) error_.set(trWith("shell.upload.pick_failed") + e.what());
    co_return;
  }
  if (closed_ || !picked) co_return;
  base::rx::Batch batch;
  const auto size = static_cast<std::int64_t>(picked->bytes.size());
  const auto max = transport_->caps().maxFileBytes;
  if (size > max) {
    error_.set(trWith("shell.upload.too_large_pick", {{"size", formatSize(size)}, {"max", formatSize(max)}}));
  } else {
    error_.set(std::nullopt);
  }
  if (trimmed(path_.peek()).empty()) path_.set("/tmp/" + picked->name);
  file_ = std::move(picked);
  fileVersion_.set(fileVersion_.peek() + 1);
}

Task<void> ShellUploadStore::run() {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  if (!file_) {
    error_.set(trWith("shell.upload.need_file"));
    co_return;
  }
  const std::string path = trimmed(path_.peek());
  if (path.empty()) {
    error_.set(trWith("shell.transfer.need_path"));
    co_return;
  }
  {
    base::rx::Batch batch;
    busy_.set(true);
    error_.set(std::nullopt);
    success_.set(std::nullopt);
    done_.set(0);
    total_.set(1);
  }
  if (!xfer_) xfer_ = std::make_shared<ShellFileTransfer>(transport_);
  auto xfer = xfer_;
  const auto size = static_cast<std::int64_t>(file_->bytes.size());
  std::weak_ptr<ShellUploadStore> weak = self;
  auto progress = [weak](std::int64_t done, std::int64_t total) {
    auto store = weak.lock();
    if (!store || store->closed_) return;
    base::rx::Batch batch;
    store->done_.set(done);
    store->total_.set(total);
  };
  std::exception_ptr failure;
  ShellUploadResult result;
  try {
    result = co_await xfer->upload(file_->bytes, progress, path);
  } catch (...) {
    failure = std::current_exception();
  }
  if (closed_) co_return;
  base::rx::Batch batch;
  if (!failure) {
    success_.set(trWith("shell.upload.sent", {{"size", formatSize(result.size)}, {"path", result.remotePath}}) +
                 "\nmd5: " + result.remoteMd5);
  } else {
    try {
      std::rethrow_exception(failure);
    } catch (const ShellFileTooLargeException& e) {
      error_.set(trWith("shell.upload.too_large", {{"size", formatSize(size)}, {"max", formatSize(e.maxBytes)}}));
    } catch (...) {
      error_.set(transferFailureText(std::current_exception()));
    }
  }
  busy_.set(false);
}

// ---- download ----

std::shared_ptr<ShellDownloadStore> ShellDownloadStore::create(Options options) {
  return std::shared_ptr<ShellDownloadStore>(new ShellDownloadStore(std::move(options)));
}

ShellDownloadStore::ShellDownloadStore(Options options) : options_(std::move(options)) {}

std::string ShellDownloadStore::title() const {
  return trWith("shell.download.title", {{"name", options_.transport->displayName()}});
}

std::string ShellDownloadStore::limitNote() const {
  return trWith("shell.download.limit", {{"max", formatSize(options_.transport->caps().maxFileBytes)}});
}

Task<void> ShellDownloadStore::run() {
  auto self = shared_from_this();
  if (busy_.peek()) co_return;
  const std::string path = trimmed(path_.peek());
  if (path.empty()) {
    error_.set(trWith("shell.transfer.need_path"));
    co_return;
  }
  {
    base::rx::Batch batch;
    busy_.set(true);
    error_.set(std::nullopt);
    saved_.set(std::nullopt);
    status_.set(trWith("shell.download.reading", {{"noun", options_.noun}}));
  }
  if (!xfer_) xfer_ = std::make_shared<ShellFileTransfer>(options_.transport);
  auto xfer = xfer_;
  std::exception_ptr failure;
  std::filesystem::path saved;
  try {
    auto got = co_await xfer->download(path);
    if (closed_) co_return;
    status_.set(trWith("shell.download.downloaded", {{"size", formatSize(got.size)}}));
    // The name proposed and used in Downloads: one safe path component, whatever the device named it.
    const std::string name = file_export::safeFileComponent(remoteBaseName(path));
    auto& paths = options_.paths ? *options_.paths : base::sys::MachinePaths::current();
    auto& scheduler = options_.scheduler ? *options_.scheduler : base::async::Scheduler::current();
    file_export::SaveFileRequest request;
    request.title = trWith("shell.download.save_title", {{"name", name}});
    request.fileName = name;
    // A home without Downloads gets one.
    request.missingDownloads = file_export::MissingDownloads::documents;
    if (const auto home = paths.home(); !home.empty()) request.documentsFolder = home / "Downloads";
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(got.bytes));
    auto write = [bytes](const std::filesystem::path& target, file_export::XlsxSheet::Existing existing) {
      writeDownloadedFile(target, *bytes, existing == file_export::XlsxSheet::Existing::replace);
    };
    // Without a dialog to ask, the file goes to Downloads as after a failed one.
    auto dialog = options_.saveDialog ? options_.saveDialog : std::make_shared<NoSaveDialog>();
    auto saving = file_export::saveFile(*dialog, std::move(request), std::move(write), paths, scheduler);
    const auto result = co_await std::move(saving);
    saved = result.path;
  } catch (...) {
    failure = std::current_exception();
  }
  if (closed_) co_return;
  base::rx::Batch batch;
  if (!failure) {
    saved_.set(saved.string());
  } else {
    try {
      std::rethrow_exception(failure);
    } catch (const ShellFileTooLargeException& e) {
      error_.set(trWith("shell.download.too_large", {{"size", formatSize(e.size)}, {"max", formatSize(e.maxBytes)}}));
    } catch (const ShellFileNotFoundException&) {
      error_.set(trWith("shell.download.not_found") + path);
    } catch (...) {
      error_.set(transferFailureText(std::current_exception()));
    }
  }
  status_.set(std::nullopt);
  busy_.set(false);
}

}  // namespace ulvi::shell_widgets
