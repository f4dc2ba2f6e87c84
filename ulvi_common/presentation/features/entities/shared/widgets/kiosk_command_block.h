#pragma once

// KioskCommandBlock: a terminal on one remote device inside an InfoBlock card ("Pivar Remote Terminal"):
// quick command chips from the bash templates, upload and download, a time-out slider, and the shell with its
// recall list and its output entries (newest first, on a windowed list: only the rows in sight are widgets, and a
// new entry keeps those built). It runs on whatever RemoteShellTransport it is given, the Pivar relay when none.
// Keys: "kioskCommandBlock", "kioskCommandOfflineBanner", "kioskCommandTemplatesSpinner",
// "kioskCommandTemplatesRefresh", "kioskCommandManage", "kioskCommandNoTemplates", "kioskCommandChip" (one per
// template), "kioskCommandDownload", "kioskCommandUpload", "kioskCommandTimeout", "kioskCommandTimeoutText",
// "kioskCommandState", "kioskCommandInput", "kioskCommandRunning", "kioskCommandEmpty", "kioskCommandEntry"
// (one per entry) with "kioskCommandEntryExit", "kioskCommandEntryDuration", "kioskCommandEntryOutput",
// "kioskCommandEntryCopy" ("kioskCommandEntryOutput" is a label, above 16 KiB a ui::LazyList of labels).
#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/domain/entity/bash/hardware_type.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
}
namespace ulvi {
class RemoteShellTransport;
}
namespace ulvi::file_export {
class SaveDialog;
}

namespace ulvi::shell_widgets {

class BashTemplateRepository;
class FilePicker;
class KioskCommandBlockStore;

struct KioskCommandBlockServices {
  std::string serial;
  HardwareType hardware = HardwareType::unknown;
  std::string noun = "capteur";
  // None: a PivarHttpTransport for the serial over the locator's PivarService.
  std::shared_ptr<RemoteShellTransport> transport;
  // None: the locator's BashTemplateService.
  std::shared_ptr<BashTemplateRepository> templates;
  // None: the platform's dialogs.
  std::shared_ptr<FilePicker> picker;
  std::shared_ptr<file_export::SaveDialog> saveDialog;
  // Default: the machine's clock.
  std::function<std::string()> timeOfDay;
};

// The block, built on its own store; template loading and a status refresh start at once.
std::unique_ptr<Gtk::Widget> makeKioskCommandBlock(ui::OverlayHost& host, KioskCommandBlockServices services);

}  // namespace ulvi::shell_widgets
