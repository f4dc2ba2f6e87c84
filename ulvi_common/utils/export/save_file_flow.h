#pragma once

// Saving a file the user asked for: the desktop's save dialog first (behind a seam, so that tests answer it),
// and when it is dismissed or fails, or the write at the chosen path fails, the user's Downloads folder under
// a name that never replaces an earlier file ("name (1).ext", ...). A path chosen in the dialog is replaced:
// the dialog asked for the overwrite. The writing itself runs on a worker. Loop thread.

#include <filesystem>
#include <functional>
#include <string>

#include "base/async/task.h"
#include "ulvi_common/utils/export/xlsx_sheet.h"

namespace base::async {
class Scheduler;
}
namespace base::sys {
class MachinePaths;
}

namespace ulvi::file_export {

struct SaveDialogRequest {
  std::string title;
  std::string proposedName;
};

struct SaveDialogAnswer {
  enum class Kind { chosen, dismissed, failed };
  Kind kind = Kind::dismissed;
  std::filesystem::path path{};  // chosen
  std::string error{};           // failed
};

// The platform's save-file dialog (in save mode, asking before it lets the user pick an existing file).
class SaveDialog {
 public:
  virtual ~SaveDialog();
  virtual base::async::Task<SaveDialogAnswer> ask(SaveDialogRequest request) = 0;
};

// What happens when HOME has no Downloads folder: the save fails, or the file goes to the documents folder.
enum class MissingDownloads { fail, documents };

inline constexpr const char* kDownloadsMissing = "Dossier Downloads non trouvé";

struct SaveFileRequest {
  std::string title;
  std::string fileName;   // proposed in the dialog, and the name in Downloads
  std::string extension;  // ".xlsx": added to a chosen path that lacks it (in any case)
  MissingDownloads missingDownloads = MissingDownloads::fail;
  std::filesystem::path documentsFolder{};  // for MissingDownloads::documents
};

struct SavedFile {
  std::filesystem::path path;
  bool inDownloads = false;  // the fallback was taken (the caller tells the user where the file is)
};

// Writes the whole file at the path given, on a worker thread (nothing of the loop may be touched); it must
// leave nothing behind when it throws, and honour `existing` (XlsxSheet does both).
using FileWriter = std::function<void(const std::filesystem::path& target, XlsxSheet::Existing existing)>;

// Asks, writes and falls back as above. Throws std::runtime_error with the reason when nothing could be saved
// (kDownloadsMissing when the folder is missing and the policy is `fail`).
base::async::Task<SavedFile> saveFile(SaveDialog& dialog, SaveFileRequest request, FileWriter write);
base::async::Task<SavedFile> saveFile(SaveDialog& dialog, SaveFileRequest request, FileWriter write,
                                      base::sys::MachinePaths& paths, base::async::Scheduler& scheduler);

// The chosen path with `extension` appended unless it already ends with it (in any case).
std::filesystem::path withExtension(std::filesystem::path chosen, const std::string& extension);

}  // namespace ulvi::file_export
