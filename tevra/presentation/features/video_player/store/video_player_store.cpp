#include "tevra/presentation/features/video_player/store/video_player_store.h"

#include <exception>
#include <sstream>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::video_player {
namespace {

using ulvi::usecase::GetVideoUrlParams;
using ulvi::usecase::GetVideoUrlResult;

std::string errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

VideoPlayerStore::VideoPlayerStore(Lookup lookup)
    : lookup_(std::move(lookup)),
      isVideoLoaded_([this] { return !videoUrl_.get().empty() && isInitialized_.get(); },
                     "VideoPlayerStore.isVideoLoaded") {}

VideoPlayerStore::~VideoPlayerStore() = default;

bool VideoPlayerStore::isPlayableUrl(const std::string& url) {
  // Only network streams: a file, data or pipeline URI from a server's answer never reaches the media engine.
  for (std::string_view scheme : {"http://", "https://"})
    if (startsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  return false;
}

base::async::Task<void> VideoPlayerStore::initializeVideo(std::shared_ptr<ulvi::ObservableAlert> alert) {
  auto self = shared_from_this();
  if (!alert) co_return;
  const std::string video = alert->video();
  const std::string alertId = alert->id();
  if (video == videoId_.peek() && isInitialized_.peek()) co_return;
  const std::uint64_t mine = ++sequence_;
  std::exception_ptr failure;
  try {
    base::rx::action("VideoPlayerStore.initializeVideo", [&] {
      resetFields();
      videoId_.set(video);
      isLoading_.set(true);
    });
    GetVideoUrlParams params{alert};
    std::shared_ptr<ulvi::usecase::GetVideoUrlUseCase> useCase;
    if (!lookup_) useCase = ulvi::di::ServiceLocator::current().get<ulvi::usecase::GetVideoUrlUseCase>();
    auto lookup = lookup_ ? lookup_(std::move(params)) : useCase->execute(std::move(params));
    GetVideoUrlResult result = co_await std::move(lookup);
    if (mine != sequence_) {
      ulvi::logger().debug("VideoPlayerStore: the answer for alert " + alertId + " came after a newer lookup; dropped");
      co_return;
    }
    base::rx::action("VideoPlayerStore.initializeVideo", [&] {
      if (result.success && result.videoUrl && !result.videoUrl->empty() && isPlayableUrl(*result.videoUrl)) {
        videoUrl_.set(*result.videoUrl);
        isInitialized_.set(true);
        isLoading_.set(false);
        return;
      }
      std::string message = result.error.value_or(kFailedMessage);
      if (result.success && result.videoUrl && !result.videoUrl->empty()) {
        // The URL itself holds the video's token: the line names the alert only.
        ulvi::logger().uiError("VideoPlayerStore: the video URL of alert " + alertId + " is not http(s); not played");
        message = kUnsupportedUrlMessage;
      }
      if (message.find("Video file not available") != std::string::npos ||
          message.find("not available") != std::string::npos)
        isVideoNotAvailable_.set(true);
      else
        hasError_.set(true);
      errorMessage_.set(message);
      isLoading_.set(false);
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || mine != sequence_) co_return;
  ulvi::logger().uiError("VideoPlayerStore: the video lookup of alert " + alertId + " failed", failure);
  base::rx::action("VideoPlayerStore.initializeVideo", [&] {
    hasError_.set(true);
    errorMessage_.set(errorText(failure));
    isLoading_.set(false);
  });
}

void VideoPlayerStore::resetFields() {
  videoUrl_.set(std::string());
  videoId_.set(std::string());
  isLoading_.set(false);
  isInitialized_.set(false);
  hasError_.set(false);
  errorMessage_.set(std::nullopt);
  isVideoNotAvailable_.set(false);
}

void VideoPlayerStore::reset() {
  // A lookup still running belongs to what was reset: its answer is dropped.
  ++sequence_;
  base::rx::action("VideoPlayerStore.reset", [&] { resetFields(); });
}

void VideoPlayerStore::setLoading(bool value) {
  base::rx::action("VideoPlayerStore.setLoading", [&] { isLoading_.set(value); });
}
void VideoPlayerStore::setVideoId(std::string value) {
  base::rx::action("VideoPlayerStore.setVideoId", [&] { videoId_.set(std::move(value)); });
}
void VideoPlayerStore::setVideoUrl(std::string value) {
  base::rx::action("VideoPlayerStore.setVideoUrl", [&] { videoUrl_.set(std::move(value)); });
}
void VideoPlayerStore::setErrorMessage(std::optional<std::string> value) {
  base::rx::action("VideoPlayerStore.setErrorMessage", [&] { errorMessage_.set(std::move(value)); });
}
void VideoPlayerStore::setHasError() {
  base::rx::action("VideoPlayerStore.setHasError", [&] { hasError_.set(true); });
}
void VideoPlayerStore::setVideoNotAvailable() {
  base::rx::action("VideoPlayerStore.setVideoNotAvailable", [&] { isVideoNotAvailable_.set(true); });
}
void VideoPlayerStore::setVideoInitialized() {
  base::rx::action("VideoPlayerStore.setVideoInitialized", [&] {
    isInitialized_.set(true);
    isLoading_.set(false);
  });
}

std::string VideoPlayerStore::toString() const {
  std::ostringstream out;
  out << std::boolalpha;
  // The URL carries the video's token: the debug text says whether one is held, not which.
  out << "videoUrl: " << (videoUrl_.peek().empty() ? "" : "***") << '\n';
  out << "videoId: " << videoId_.peek() << '\n';
  out << "isLoading: " << isLoading_.peek() << '\n';
  out << "isInitialized: " << isInitialized_.peek() << '\n';
  out << "hasError: " << hasError_.peek() << '\n';
  out << "errorMessage: " << errorMessage_.peek().value_or("null") << '\n';
  out << "isVideoNotAvailable: " << isVideoNotAvailable_.peek() << '\n';
  out << "isVideoLoaded: " << (!videoUrl_.peek().empty() && isInitialized_.peek());
  return out.str();
}

void registerVideoPlayerStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<VideoPlayerStore>([] { return std::make_shared<VideoPlayerStore>(); });
}

}  // namespace tevra::video_player
