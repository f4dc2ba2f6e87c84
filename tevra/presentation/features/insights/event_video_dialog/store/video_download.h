#pragma once

// The event video's download: the file's place (the save dialog's choice with ".mp4", else Downloads without
// replacing, else the documents folder), and the body streamed into a temporary file beside it that is renamed
// into place only once complete, so a failed or cut download never leaves a file under the target's name.
// The messages go to the dialog's popup store while the header is still there.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace base::net {
class HttpClient;
}
namespace base::sys {
class MachinePaths;
}
namespace ulvi {
class PopupStore;
namespace file_export {
class SaveDialog;
}
}  // namespace ulvi

namespace tevra::insights::video {

inline constexpr const char* kSaveVideoTitle = "insights.video.save_dialog";  // a translation key

// Where the file goes: `replace` for a place chosen in the dialog (which asked for the overwrite).
struct VideoTarget {
  std::filesystem::path path;
  bool replace = false;
};

// The dialog's path with ".mp4" unless it ends so (any case); dismissed or failed: HOME/Downloads when it
// exists, else HOME/Documents, under a free name. Throws std::runtime_error when neither is there.
base::async::Task<VideoTarget> chooseVideoTarget(ulvi::file_export::SaveDialog& dialog, std::string fileName,
                                                 base::sys::MachinePaths& paths);

// Received bytes and the announced length (-1: unknown).
using DownloadProgress = std::function<void(std::uint64_t received, std::int64_t total)>;

// The container the first bytes of a file say: ".webm" (EBML), ".mp4" (an ISO "ftyp" box), else none.
std::optional<std::string> videoContainerExtension(std::string_view head);
// "WebM", "MP4", else the extension in capitals without its dot: how an announcement names the file's kind.
std::string videoContainerName(const std::filesystem::path& file);

// GET `url` into the target as above, and returns where the file went: a name whose extension is not the
// container the bytes say takes the container's (the server may send WebM under an ".mp4" name), under a free
// name when that one is taken. Throws on a refused answer (not 2xx), a cut body, a length that does not match
// the announced one, or a file error; the temporary file is removed then.
base::async::Task<std::filesystem::path> downloadToFile(base::net::HttpClient& http, std::string url,
                                                        VideoTarget target, DownloadProgress progress = {});

// The translated downloading text, a space and the rounded share ("… 50%"); none when the total is unknown.
std::optional<std::string> downloadProgressText(std::uint64_t received, std::int64_t total,
                                                const std::function<std::string(std::string_view)>& translate);

struct VideoDownloadServices {
  std::shared_ptr<base::net::HttpClient> http{};
  std::shared_ptr<ulvi::file_export::SaveDialog> dialog{};
  base::sys::MachinePaths* paths = nullptr;  // none: MachinePaths::current()
  std::function<std::string(std::string_view)> translate{};
};

// The header's download of the main player's video `url` (empty: "not available"). Messages go to `popup`
// only while `mounted` is alive.
base::async::Task<void> downloadEventVideo(std::string url, std::shared_ptr<ulvi::PopupStore> popup,
                                           std::weak_ptr<void> mounted, VideoDownloadServices services);

}  // namespace tevra::insights::video
