/*
 * Saves an event's video from its URL to a file on disk and reports the progress in a popup.
 * downloadEventVideo drives the rest: it has chooseVideoTarget settle the path, then
 * downloadToFile stream the response into a PartFile beside that path. The finished file takes its
 * final name only after the length has been checked and the extension compared with the first
 * bytes, so a download that breaks off leaves nothing under the target name. Errors travel as
 * exceptions up to downloadEventVideo, which turns them into one log line and one message.
 */
#include "tevra/presentation/features/insights/event_video_dialog/store/video_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/net/headers.h"
#include "base/net/http_client.h"
#include "base/sys/clock.h"
#include "base/sys/machine_paths.h"
#include "tevra/presentation/features/insights/event_video_dialog/store/event_video_dialog_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/utils/export/file_names.h"
#include "ulvi_common/utils/export/save_file_flow.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::insights::video {

namespace fs = std::filesystem;

namespace {

// A temporary file beside `target`, open for writing; removed unless released.
class PartFile {
 public:
  // The temporary file lies in the target's own folder and thus normally on the same file system,
  // which both rename and link in commit need. mkstemp replaces the six X in place, so the pattern
  // afterwards holds the real name: "a.mp4" gives ".a.mp4.part-" and six characters.
  explicit PartFile(const fs::path& target) {
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".part-XXXXXX")).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot create the temporary file");
    path_ = pattern;
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    // A path that is still set means commit did not finish, so the partial file goes. The
    // error_code overload keeps the destructor from throwing while another exception unwinds.
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  // The object owns a descriptor and a file; a copy would close and delete both a second time.
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  void write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // write may take fewer bytes than offered, so the loop goes on from where it stopped; a call
      // interrupted by a signal is simply repeated.
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot write the video file");
      done += static_cast<std::size_t>(n);
    }
  }

  // Closes and puts the file in place; with `replace` false an existing file of that name stays.
  void commit(const fs::path& target, bool replace) {
    // Flushing and closing come before the file gets its name, so a late disk error shows up while
    // the target is still untouched.
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
      fd_ = -1;
      throw std::system_error(errno, std::generic_category(), "cannot write the video file");
    }
    fd_ = -1;
    if (replace) {
      // Swaps the name in one step, so a reader sees the old file or the whole new one. If it
      // throws, path_ is still set and the destructor removes the temporary file.
      fs::rename(path_, target);
    } else {
      // A hard link never replaces: it fails when the name was taken meanwhile.
      if (::link(path_.c_str(), target.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot put the video file in place");
      // Both names now refer to the same file, so dropping the temporary one leaves the video in
      // place.
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
    // Tells the destructor that there is nothing left to remove.
    path_.clear();
  }

 private:
  int fd_ = -1;
  fs::path path_;
};

// The response's announced size, or -1 when the header is missing, empty, negative or not purely a
// number: "12abc" stops at the "a" and gives -1.
std::int64_t announcedLength(const base::net::HttpStream& stream) {
  const auto value = stream.headers().get("Content-Length");
  if (!value || value->empty()) return -1;
  char* end = nullptr;
  const long long n = std::strtoll(value->c_str(), &end, 10);
  if (!end || *end != '\0' || n < 0) return -1;
  return n;
}

// An exception_ptr cannot be inspected directly; throwing it again is the way to reach its
// message.
std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

base::async::Task<VideoTarget> chooseVideoTarget(ulvi::file_export::SaveDialog& dialog, std::string fileName,
                                                 base::sys::MachinePaths& paths) {
  ulvi::file_export::SaveDialogAnswer answer;
  try {
    // Named, not temporaries of the co_await expression (g++ 12 destroys such temporaries twice).
    ulvi::file_export::SaveDialogRequest request{ulvi::tr(kSaveVideoTitle), fileName};
    auto asking = dialog.ask(std::move(request));
    answer = co_await asking;
  } catch (...) {
    // A dialog that fails is not the end of the download: like every answer without a chosen path,
    // it leads to the folders below.
    answer.kind = ulvi::file_export::SaveDialogAnswer::Kind::failed;
  }
  if (answer.kind == ulvi::file_export::SaveDialogAnswer::Kind::chosen && !answer.path.empty())
    co_return VideoTarget{ulvi::file_export::withExtension(answer.path, ".mp4"), true};
  const fs::path home = paths.home();
  if (home.empty()) throw std::runtime_error(ulvi::file_export::kDownloadsMissing);
  std::error_code ec;
  fs::path folder = home / "Downloads";
  // With an error_code, a folder that is missing or cannot be examined just counts as no
  // directory, so Documents gets its turn before the download is given up.
  if (!fs::is_directory(folder, ec)) folder = home / "Documents";
  if (!fs::is_directory(folder, ec)) throw std::runtime_error(ulvi::file_export::kDownloadsMissing);
  // The name is picked before the transfer starts and could be taken in the meantime, hence false:
  // commit then fails rather than overwrite the other file.
  co_return VideoTarget{ulvi::file_export::uniqueNameIn(folder, ulvi::file_export::safeFileComponent(fileName)), false};
}

// Judges by content, not by name: WebM by its first four bytes, MP4 by "ftyp" in bytes 4 to 7,
// after a four-byte size. Other or too short data gives none, and the file keeps its name.
std::optional<std::string> videoContainerExtension(std::string_view head) {
  if (head.size() >= 4 && head.substr(0, 4) == std::string_view("\x1A\x45\xDF\xA3", 4)) return ".webm";
  if (head.size() >= 8 && head.substr(4, 4) == "ftyp") return ".mp4";
  return std::nullopt;
}

std::string videoContainerName(const fs::path& file) {
  std::string ext = file.extension().string();
  // The cast matters, as tolower is undefined for negative char values, which non-ASCII bytes can
  // be.
  for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".webm") return "WebM";
  if (ext == ".mp4" || ext.empty()) return "MP4";
  // Other extensions are shown without their dot in capitals, so "clip.mov" gives "MOV".
  std::string name = ext.substr(1);
  for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

base::async::Task<fs::path> downloadToFile(base::net::HttpClient& http, std::string url, VideoTarget target,
                                           DownloadProgress progress) {
  base::net::HttpRequest request;
  request.url = std::move(url);
  auto opening = http.openStream(std::move(request));
  auto stream = co_await opening;
  // Checked before the temporary file exists, so an error page is never written to disk.
  if (stream->status() < 200 || stream->status() >= 300) {
    stream->close();
    throw std::runtime_error("HTTP " + std::to_string(stream->status()));
  }
  const std::int64_t total = announcedLength(*stream);
  PartFile part(target.path);
  std::uint64_t received = 0;
  std::string head;
  while (true) {
    auto reading = stream->nextChunk();
    auto chunk = co_await reading;
    if (!chunk) break;
    // Collects the first 16 bytes across chunk borders: chunks of 5 and 20 bytes add 5 and then
    // 11.
    if (head.size() < 16) head += chunk->substr(0, 16 - head.size());
    part.write(*chunk);
    received += chunk->size();
    if (progress) progress(received, total);
  }
  // A connection that closes early can look like a normal end. With 1000 bytes announced and 600
  // received this throws, and the PartFile removes what was written. Without an announced length
  // the end of the stream has to do.
  if (total >= 0 && received != static_cast<std::uint64_t>(total))
    throw std::runtime_error("the download ended after " + std::to_string(received) + " of " + std::to_string(total) +
                             " bytes");
  if (const auto ext = videoContainerExtension(head)) {
    std::string now = target.path.extension().string();
    for (auto& ch : now) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Compared in lower case, so "clip.MP4" with MP4 content keeps its name, whereas "clip.mp4"
    // with WebM content becomes "clip.webm".
    if (now != *ext) {
      // The overwrite asked for was of the other name: this one only goes where nothing is.
      fs::path renamed = target.path;
      renamed.replace_extension(*ext);
      target = {ulvi::file_export::uniqueNameIn(renamed.parent_path(), renamed.filename().string()), false};
    }
  }
  part.commit(target.path, target.replace);
  // May differ from the path asked for, so callers have to use this one.
  co_return target.path;
}

std::optional<std::string> downloadProgressText(std::uint64_t received, std::int64_t total,
                                                const std::function<std::string(std::string_view)>& translate) {
  // Without a known total there is no percentage, and a total of zero would mean dividing by it.
  // Otherwise 512 of 2048 gives "25%".
  if (total <= 0) return std::nullopt;
  const long percent = std::lround(100.0 * static_cast<double>(received) / static_cast<double>(total));
  return translate("insights.video.downloading") + " " + std::to_string(percent) + "%";
}

base::async::Task<void> downloadEventVideo(std::string url, std::shared_ptr<ulvi::PopupStore> popup,
                                           std::weak_ptr<void> mounted, VideoDownloadServices services) {
  // translate and paths may be left out and have defaults here; dialog and http are dereferenced
  // as they are and must be set.
  std::function<std::string(std::string_view)> translate = services.translate;
  if (!translate) translate = [](std::string_view key) { return ulvi::tr(key); };
  // Each message checks anew whether the owner behind `mounted` still lives. Once it is gone the
  // download carries on to its end, only silently.
  auto say = [&](auto show) {
    if (!mounted.expired() && popup) show(*popup);
  };
  if (url.empty()) {
    say([&](ulvi::PopupStore& p) { p.showError(translate("insights.video.not_available")); });
    co_return;
  }
  say([&](ulvi::PopupStore& p) { p.showInfo(translate("insights.video.downloading")); });
  std::exception_ptr failure;
  fs::path saved;
  try {
    auto& paths = services.paths ? *services.paths : base::sys::MachinePaths::current();
    const std::string name = videoFileName(url, base::sys::Clock::current().now());
    auto choosing = chooseVideoTarget(*services.dialog, name, paths);
    auto target = co_await choosing;
    saved = target.path;
    // The callback refers to locals of this coroutine, which stay alive because the download is
    // awaited right here; it must not be kept beyond that.
    auto downloading = downloadToFile(*services.http, url, target, [&](std::uint64_t received, std::int64_t total) {
      if (auto text = downloadProgressText(received, total, translate))
        say([&](ulvi::PopupStore& p) { p.showInfo(*text); });
    });
    saved = co_await downloading;
  } catch (...) {
    // Covers the folder choice, the transfer and the final naming alike, so all of them end in the
    // same message while the details go to the log.
    failure = std::current_exception();
  }
  if (failure) {
    ulvi::smartPrint("EventVideoDialog: Mobile download failed: " + errorText(failure));
    say([&](ulvi::PopupStore& p) { p.showError(translate("insights.video.download_failed")); });
    co_return;
  }
  ulvi::smartPrint("EventVideoDialog: video saved as " + saved.filename().string());
  say([&](ulvi::PopupStore& p) {
    // Name and container come from the path actually written, so a changed extension shows up
    // here.
    p.showSuccess(translate("insights.video.download_success") + " (" + videoContainerName(saved) +
                  "): " + saved.filename().string());
  });
}

}  // namespace tevra::insights::video
