#pragma once

// The state of fetching one alert's event video: which video it holds, the playable URL once known, and whether
// the lookup runs, failed, or found no video on any server. It plays nothing: the event video player and the
// thumbnails render from it. The shared instance is a lazy singleton of the locator; each thumbnail makes a
// private one. Loop thread only; owned through a shared pointer, so a lookup outlives a dropped owner safely.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"

namespace ulvi {
class ObservableAlert;
namespace di {
class ServiceLocator;
}
namespace usecase {
struct GetVideoUrlParams;
struct GetVideoUrlResult;
}  // namespace usecase
}  // namespace ulvi

namespace tevra::video_player {

class VideoPlayerStore : public std::enable_shared_from_this<VideoPlayerStore> {
 public:
  using Lookup = std::function<base::async::Task<ulvi::usecase::GetVideoUrlResult>(ulvi::usecase::GetVideoUrlParams)>;

  static constexpr const char* kFailedMessage = "Failed to get video URL";
  static constexpr const char* kUnsupportedUrlMessage = "Unsupported video URL";

  // Empty: the locator's GetVideoUrlUseCase, taken at each lookup.
  explicit VideoPlayerStore(Lookup lookup = {});
  ~VideoPlayerStore();
  VideoPlayerStore(const VideoPlayerStore&) = delete;
  VideoPlayerStore& operator=(const VideoPlayerStore&) = delete;

  // Tracked.
  const std::string& videoUrl() const { return videoUrl_.get(); }
  const std::string& videoId() const { return videoId_.get(); }
  bool isLoading() const { return isLoading_.get(); }
  bool isInitialized() const { return isInitialized_.get(); }
  bool hasError() const { return hasError_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  bool isVideoNotAvailable() const { return isVideoNotAvailable_.get(); }
  bool isVideoLoaded() const { return isVideoLoaded_.get(); }

  // Looks the alert's video up unless it is the one already held; never throws. Only the latest call's answer
  // is applied: a lookup superseded by a later call (or a reset) ends without touching the store.
  base::async::Task<void> initializeVideo(std::shared_ptr<ulvi::ObservableAlert> alert);

  void reset();
  void setLoading(bool value);
  void setVideoId(std::string value);
  void setVideoUrl(std::string value);
  void setErrorMessage(std::optional<std::string> value);
  void setHasError();
  void setVideoNotAvailable();
  void setVideoInitialized();

  // Every field and isVideoLoaded, "name: value" one per line.
  std::string toString() const;

  // Only these reach the media engine.
  static bool isPlayableUrl(const std::string& url);

 private:
  void resetFields();

  Lookup lookup_;
  std::uint64_t sequence_ = 0;
  base::rx::Observable<std::string> videoUrl_{std::string(), "VideoPlayerStore.videoUrl"};
  base::rx::Observable<std::string> videoId_{std::string(), "VideoPlayerStore.videoId"};
  base::rx::Observable<bool> isLoading_{false, "VideoPlayerStore.isLoading"};
  base::rx::Observable<bool> isInitialized_{false, "VideoPlayerStore.isInitialized"};
  base::rx::Observable<bool> hasError_{false, "VideoPlayerStore.hasError"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt, "VideoPlayerStore.errorMessage"};
  base::rx::Observable<bool> isVideoNotAvailable_{false, "VideoPlayerStore.isVideoNotAvailable"};
  base::rx::Computed<bool> isVideoLoaded_;
};

// The shared instance, made at its first lookup.
void registerVideoPlayerStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::video_player
