#pragma once

// EventVideoDialog: one alert and the alerts grouped under it in the sliding panel: the header (care unit,
// room link, date, time and type; outside kiosks the shared link and the download), the recorded videos with
// their thumbnails, and each alert's notification history. Below 1000 px one scrolling column, from 1000 px
// the videos and the history side by side; crossing 1000 px builds the body afresh.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tevra/presentation/features/insights/event_video_dialog/store/event_video_dialog_store.h"
#include "tevra/presentation/features/insights/event_video_dialog/store/video_download.h"
#include "tevra/presentation/features/video_player/media/media_player.h"

namespace Gtk {
class Widget;
}
namespace ulvi {
class ObservableNotificationChannel;
}
namespace tevra::video_player {
class VideoPlayerStore;
}

namespace tevra::insights::video {

using ChannelPtr = std::shared_ptr<ulvi::ObservableNotificationChannel>;

struct EventVideoDialogOptions {
  // No popup given: the locator's (a fresh one), its lookup and the message store.
  EventVideoDialogStore::Services services{};
  // The width that picks the layout; none: the window's.
  std::function<double()> width{};
  // None: a kiosk machine, or a kiosk account logged in.
  std::optional<bool> kiosk{};
  // None: the edition's web application and the current organization's label.
  std::function<std::string()> webUrl{};
  std::function<std::string()> organizationLabel{};
  // The room name's action; none: the room's details from the insights area.
  std::function<void(Gtk::Widget& context, const AlertItemModel& item)> openRoomDetails{};
  // Tracked read of the known channels; none: the channel store's.
  std::function<std::vector<ChannelPtr>()> channels{};
  // A channel's editor; none: the one installed with setNotificationChannelOpener.
  std::function<void(Gtk::Widget& context, const ChannelPtr& channel)> openChannel{};
  // The main player's store; none: the locator's shared one.
  std::shared_ptr<video_player::VideoPlayerStore> playerStore{};
  // The thumbnails' lookups (each has a store of its own); none: the locator's GetVideoUrlUseCase.
  std::function<std::shared_ptr<video_player::VideoPlayerStore>()> thumbnailStore{};
  // The players of the main video and the thumbnails; none: GStreamer.
  video_player::MediaPlayerFactory players{};
  // Empty members: a Soup client, the desktop's save dialog, the machine's paths.
  VideoDownloadServices download{};
  // The back and close controls; none: nothing.
  std::function<void()> onClose{};
};

// Keys: "eventVideoDialog", "eventVideoDialogBodyMobile" / "eventVideoDialogBodyWeb", the header's
// ("eventVideoDialogHeader", "eventVideoBack", "eventVideoClose", "eventVideoCareUnit", "eventVideoRoomLink",
// "eventVideoCopyLink", "eventVideoDownload", "dateTimeAlertRow"), the video section's ("eventVideoSection",
// "eventVideoPlayer", "eventVideoNoVideo", "eventVideoThumbnails", "eventVideoThumbnail" each) and the
// history's ("notificationHistorySection", "notificationHistoryTile", "notificationHistoryTileHeader",
// "notificationHistoryGroup", "notificationHistoryChannelLink", "notificationHistoryEntry").
std::unique_ptr<Gtk::Widget> makeEventVideoDialog(AlertItemModel item, AlertPtr alert,
                                                  EventVideoDialogOptions options = {});

// The store of a dialog made by makeEventVideoDialog (for tests), or null.
EventVideoDialogStore* eventVideoDialogStoreOf(Gtk::Widget& dialog);

}  // namespace tevra::insights::video
