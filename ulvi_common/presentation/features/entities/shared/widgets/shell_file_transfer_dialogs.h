#pragma once

// ShellUploadDialog and ShellDownloadDialog: modal dialogs that copy one file to or from a remote device
// through a RemoteShellTransport (ShellFileTransfer). Each completes when the dialog closes; a transfer still
// running then completes on the device, its result shown nowhere. Closing is refused while busy.
// Keys: "shellUploadDialog", "shellUploadPick", "shellUploadPath", "shellUploadProgress",
// "shellUploadProgressText", "shellUploadError", "shellUploadSuccess", "shellUploadClose", "shellUploadSend";
// "shellDownloadDialog", "shellDownloadPath", "shellDownloadStatus", "shellDownloadError",
// "shellDownloadSaved", "shellDownloadClose", "shellDownloadRun".
#include <memory>
#include <string>

#include "base/async/task.h"

namespace Gtk {
class Widget;
}
namespace ui {
class OverlayHost;
class DialogHandle;
}  // namespace ui
namespace ulvi {
class RemoteShellTransport;
}
namespace ulvi::file_export {
class SaveDialog;
}

namespace ulvi::shell_widgets {

class FilePicker;
class ShellUploadStore;
class ShellDownloadStore;

// The platform's pick-one-file dialog over the window `context` is in.
std::shared_ptr<FilePicker> makeNativeFilePicker(Gtk::Widget& context);

struct ShellUploadDialog {
  // `picker` none: the platform's.
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<RemoteShellTransport> transport,
                                      std::shared_ptr<FilePicker> picker = nullptr);
  // The dialog's content over `store` (for tests).
  static std::unique_ptr<Gtk::Widget> content(std::shared_ptr<ShellUploadStore> store, ui::DialogHandle handle);
};

struct ShellDownloadDialog {
  // `saveDialog` none: the platform's.
  static base::async::Task<void> show(ui::OverlayHost& host, std::shared_ptr<RemoteShellTransport> transport,
                                      std::string noun, std::shared_ptr<file_export::SaveDialog> saveDialog = nullptr);
  static std::unique_ptr<Gtk::Widget> content(std::shared_ptr<ShellDownloadStore> store, ui::DialogHandle handle);
};

}  // namespace ulvi::shell_widgets
