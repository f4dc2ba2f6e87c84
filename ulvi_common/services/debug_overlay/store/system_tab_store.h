#pragma once

// The debug overlay's System tab: the application's version and build, the platform and screen size, and the
// logged-in user with the name of its role; "Copy Info" writes it all to the log as one text block.

#include <cstdint>
#include <optional>
#include <string>

#include "base/rx/observable.h"
#include "ulvi_common/services/debug_overlay/store/debug_overlay_sources.h"
#include "ulvi_common/services/debug_overlay/store/info_row.h"

namespace ulvi::debug_overlay {

// "Kiosk" (0, and a user without a role) … "Med Admin" (11); any other number "Unknown (n)".
std::string roleName(std::optional<std::int64_t> role);

class SystemTabStore {
 public:
  explicit SystemTabStore(DebugOverlaySources sources);

  // The first load and "Refresh": fixed platform texts and the package information's version and build.
  void load();

  const std::string& osName() const { return osName_.get(); }
  const std::string& deviceName() const { return deviceName_.get(); }
  const std::string& modeName() const { return modeName_.get(); }
  const std::string& appVersion() const { return appVersion_.get(); }
  const std::string& buildNumber() const { return buildNumber_.get(); }

  // Tracked reads: the cards' rows; the user card's are empty without a user.
  InfoRows applicationRows() const;
  InfoRows platformRows(int width, int height) const;
  InfoRows userRows() const;

  // The "Copy Info" text for a screen of `width` x `height` logical pixels (each line ended by a line break).
  std::string systemInfoText(int width, int height) const;
  // Writes that text to the log ("SYSTEM_INFO: " and the text).
  void copySystemInfo(int width, int height) const;

 private:
  DebugOverlaySources sources_;
  base::rx::Observable<std::string> osName_{"Unknown", "_SystemTabSimpleState.osName"};
  base::rx::Observable<std::string> deviceName_{"Unknown", "_SystemTabSimpleState.deviceName"};
  base::rx::Observable<std::string> modeName_{"Unknown", "_SystemTabSimpleState.modeName"};
  base::rx::Observable<std::string> appVersion_{"Unknown", "_SystemTabSimpleState.appVersion"};
  base::rx::Observable<std::string> buildNumber_{"Unknown", "_SystemTabSimpleState.buildNumber"};
};

}  // namespace ulvi::debug_overlay
