#pragma once

// The preview area of a room's follow-up: the live picture with its waiting and refused states while the
// room's follow-up is on, the follow-up off notice otherwise. Single mode shows the follow-up dialog's
// room (SensorStore); multi mode a watched room of the floating windows (MultiFollowUpStore).
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::kiosk::follow_up {

class SensorStore;
class MultiFollowUpStore;
struct PreviewFrame;

// The stores the views read; both outlive every view.
struct FollowUpViewStores {
  SensorStore* sensor = nullptr;
  MultiFollowUpStore* multi = nullptr;
};

}  // namespace tevra::kiosk::follow_up

namespace ulvi {
class ObservableRoom;
}

namespace tevra::kiosk::follow_up {

// FollowUpPreviewSection: follows the room's follow-up switch.
std::unique_ptr<Gtk::Widget> makeFollowUpPreviewSection(std::shared_ptr<ulvi::ObservableRoom> room, bool isMulti,
                                                        FollowUpViewStores stores);
// FollowUpPreviewWidget: `roomOid` in multi mode, none in single mode.
std::unique_ptr<Gtk::Widget> makeFollowUpPreviewWidget(std::optional<std::string> roomOid, FollowUpViewStores stores);
// DisabledFollowUpPreview.
std::unique_ptr<Gtk::Widget> makeDisabledFollowUpPreview();

// What a preview widget paints now (the bottom frame first), for tests.
struct PaintedFrames {
  const PreviewFrame* bottom = nullptr;
  const PreviewFrame* top = nullptr;
};
PaintedFrames paintedFrames(Gtk::Widget& picture);

}  // namespace tevra::kiosk::follow_up
