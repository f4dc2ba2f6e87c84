#pragma once

// EventsScreen: the event history of the current organization. The filter section heads it; below, in alerts
// mode, the curation bar (edit mode only) and the windowed list of period sections; in notification mode the
// notification events. Rows open the video dialog and room details; notification events their channel, room
// or alert.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::insights {

struct EventsScreenOptions {
  // The video to open once the organizations are known (the "/video/:videoId" route) and its organization.
  std::optional<std::string> videoId;
  std::optional<std::string> organizationLabel;
  // The deep link's pending video ({"videoId", "organization"}), asked when no video was given.
  std::function<std::optional<std::map<std::string, std::string>>()> pendingVideo;
  double width = 1280;  // the window's width at build: below 600 cards and the narrow filters
  // The head (toolbar and filters) laid out again as the window's width changes, from `width` at build; off, it
  // keeps `width`.
  bool followWindow = false;
  // Debug printing on (the purge gesture of "Today"); none: the logger's switch.
  std::function<bool()> debugPrinting;
};

// The page, in the scaffold titled "insights.events", over the locator's stores. Named "eventsScreen"; the list
// "eventsList", the bar "curationBar" ("curationGroup"/"curationUngroup", "curationHide"/"curationUnhide",
// "curationCancel", "curationSelected"); entries "alertSectionHeader", "alertRow"/"fallEventCard" (check box
// "alertSelect", room "alertRoomLink"), "hiddenAlertsGroup"; notification rows "notificationEventRow" with
// "notifChannelLink", "notifRoomLink", "notifAlertLink".
std::unique_ptr<Gtk::Widget> makeEventsScreen(EventsScreenOptions options = {});
// The same without the scaffold.
std::unique_ptr<Gtk::Widget> makeEventsScreenBody(EventsScreenOptions options = {});

}  // namespace tevra::insights
