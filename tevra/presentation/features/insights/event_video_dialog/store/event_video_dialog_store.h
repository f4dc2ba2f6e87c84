#pragma once

// EventVideoDialogStore: the state of one event video dialog without GTK: the dialog's alert and its grouped
// alerts, the alert whose video plays in the main player, the dialog's own popup store, and the enrichment
// that fills the alerts' notification lists after the dialog opened. Beside it the pure pieces the header
// and the video section read: the video list, the date split, the shared link and the download's file name.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "ulvi_common/constants/api_type.h"

namespace ulvi {
class KarvoApp;
class ObservableAlert;
class PopupStore;
namespace di {
class ServiceLocator;
}
namespace usecase {
struct GetVideoUrlParams;
struct GetVideoUrlResult;
}  // namespace usecase
}  // namespace ulvi

namespace tevra::insights::video {

using AlertPtr = std::shared_ptr<ulvi::ObservableAlert>;
using VideoLookup =
    std::function<base::async::Task<ulvi::usecase::GetVideoUrlResult>(ulvi::usecase::GetVideoUrlParams)>;

// The alerts of the group (the alert, then its grouped alerts) that have a video, oldest first. Grouped
// alerts are given the alert's instanceUrl on the way, so that their own lookups ask that server first.
std::vector<AlertPtr> videoAlertsOf(const AlertPtr& alert);

// The video section's list and current thumbnail. Built once; `onSelect` hears the alert at the current index
// at the start (when there is a video) and at each change.
class VideoSectionState {
 public:
  VideoSectionState(const AlertPtr& alert, std::function<void(const AlertPtr&)> onSelect);
  const std::vector<AlertPtr>& videos() const { return videos_; }
  std::size_t currentIndex() const { return index_; }
  AlertPtr current() const { return videos_.empty() ? nullptr : videos_[index_]; }
  // False (and nothing heard) for the current thumbnail or a position out of the list.
  bool choose(std::size_t index);

 private:
  std::vector<AlertPtr> videos_;
  std::size_t index_ = 0;
  std::function<void(const AlertPtr&)> onSelect_;
};

// "2024-03-05 07:15:02" -> "2024-03-05" and "07:15:02"; without a second piece the time is empty.
struct DateParts {
  std::string date;
  std::string time;
};
DateParts splitAlertDate(std::string_view date);

// webUrl + "/video/" + the video (as a path segment) + "?o=" + the organization label (as a query value).
std::string sharedVideoLink(std::string_view webUrl, std::string_view video, std::string_view organizationLabel);

// The download's file name: the percent-decoded last path segment of `url` when it holds a ".", made safe as
// one file name; otherwise "video_yyyyMMdd_HHmmss.mp4" of `now` in local time.
std::string videoFileName(std::string_view url, std::chrono::system_clock::time_point now);

// The servers an alert known only by its identifier is looked up on, in order: the open API, the core
// server's logistic instance, its broker instance, each when the edition enables it.
struct VideoCandidate {
  ulvi::ApiType type = ulvi::ApiType::unknown;
  std::string url;
};
std::vector<VideoCandidate> videoCandidates(const ulvi::KarvoApp* edition);

struct FoundVideo {
  AlertPtr alert;
  AlertItemModel item;
};
// One lookup per candidate with a placeholder fall alert of that server; the first that gives a URL wins.
// A lookup that throws moves on. None: no candidate had the video.
base::async::Task<std::optional<FoundVideo>> findVideoById(std::string id, std::string organizationLabel,
                                                           std::vector<VideoCandidate> candidates, VideoLookup lookup);
// "Unable to load video <id> from any API".
std::string videoNotFoundMessage(const std::string& id);

class EventVideoDialogStore {
 public:
  struct Services {
    std::shared_ptr<ulvi::PopupStore> popup{};
    VideoLookup lookup{};
    std::function<void(const std::string& captureId)> markWatched{};
    static Services fromLocator(ulvi::di::ServiceLocator& locator);
  };

  EventVideoDialogStore(AlertPtr alert, Services services);
  ~EventVideoDialogStore();

  // Marks the alert watched and starts the enrichment (not awaited, not cancelled: it ends into the alerts).
  void start();

  const AlertPtr& alert() const { return alert_; }
  // The alert and its grouped alerts, in that order.
  std::vector<AlertPtr> groupAlerts() const;
  ulvi::PopupStore& popup() const { return *services_.popup; }
  const std::shared_ptr<ulvi::PopupStore>& popupPtr() const { return services_.popup; }

  // Tracked: the alert whose video is the main one (the dialog's alert at first).
  AlertPtr selected() const { return selected_.get(); }
  void select(AlertPtr alert) { selected_.set(std::move(alert)); }

  // For each alert of the group without a notification list, one lookup after the other; results unused,
  // failures ignored.
  static base::async::Task<void> enrich(std::vector<AlertPtr> alerts, VideoLookup lookup);

 private:
  AlertPtr alert_;
  Services services_;
  base::rx::Observable<AlertPtr> selected_;
};

}  // namespace tevra::insights::video
