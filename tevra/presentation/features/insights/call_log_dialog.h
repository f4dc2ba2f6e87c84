#pragma once

// The alert-loading diagnostic dialog: the current organization and whether the core server serves it, whom
// each server's stored token belongs to (the whoami probe, started when the dialog opens), the alert requests
// logged so far (following the log live), and "Copier", which puts the whole as text on the clipboard.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/api/whoami_probe.h"

namespace Gtk {
class Widget;
}
namespace ui {
class Clipboard;
}
namespace ulvi {
namespace sp {
class AlertCallLog;
}
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::insights {

struct CallLogServices {
  ulvi::sp::AlertCallLog* log = nullptr;  // none: the process-wide log
  std::function<base::async::Task<std::vector<ulvi::api::WhoamiResult>>()> probe{};
  // The current organization's label and migrated flag, read when the dialog opens; none: "—", not migrated.
  std::function<std::pair<std::string, bool>()> organization{};
  std::vector<ulvi::api::WhoamiBackend> backends{};
  ui::Clipboard* clipboard = nullptr;  // none: ui::Clipboard::current()

  // The process-wide log, the real probe, the fleet store's organization and the running edition's servers.
  static CallLogServices fromLocator(ulvi::di::ServiceLocator& locator);
};

// The dialog's content, named "callLogDialog"; `close` closes whatever holds it. Its parts: "callLogOrganization",
// "callLogWhoamiProgress", "callLogWhoamiRow" (one per result), "callLogEmpty", "callLogEntry" (one per call),
// "callLogFooter", "callLogCopyButton", "callLogCloseButton".
std::unique_ptr<Gtk::Widget> makeCallLogView(CallLogServices services, std::function<void()> close);

// Opens the dialog over the window `context` is in (at most 560 x 640).
void showCallLogDialog(Gtk::Widget& context, CallLogServices services);

}  // namespace tevra::insights
