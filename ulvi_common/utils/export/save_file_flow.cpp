/*
 * Saves a file by asking for a path and writing there, then falls back to a folder when that gives
 * no file. The three-argument saveFile supplies the current machine paths and scheduler to the
 * other one, which runs the whole flow. Failures of the dialog and of the first write become a
 * reason to log, while a failure in the fallback ends the task with an exception.
 */
#include "ulvi_common/utils/export/save_file_flow.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/async/background.h"
#include "base/async/scheduler.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/utils/export/file_names.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi::file_export {
namespace {

std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

// On the worker: the first free name in `folder`, written without replacing; a name taken between the look
// and the write moves on to the next one.
std::filesystem::path writeUnique(const std::filesystem::path& folder, const std::string& name,
                                  const FileWriter& write) {
  // uniqueNameIn looks again on each round, so a name taken meanwhile is skipped. The limit ends
  // the search if every write finds its name taken.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto target = uniqueNameIn(folder, name);
    try {
      write(target, XlsxSheet::Existing::keep);
      return target;
    } catch (const std::filesystem::filesystem_error& e) {
      // Only "file exists" is worth another name; a full disk or a denied folder would fail again,
      // so it goes to the caller.
      if (e.code() != std::errc::file_exists) throw;
    }
  }
  throw std::runtime_error("no free file name");
}

}  // namespace

SaveDialog::~SaveDialog() = default;

std::filesystem::path withExtension(std::filesystem::path chosen, const std::string& extension) {
  if (extension.empty() || hasExtension(chosen, extension)) return chosen;
  chosen += extension;
  return chosen;
}

base::async::Task<SavedFile> saveFile(SaveDialog& dialog, SaveFileRequest request, FileWriter write) {
  co_return co_await saveFile(dialog, std::move(request), std::move(write), base::sys::MachinePaths::current(),
                              base::async::Scheduler::current());
}

// `dialog`, `paths` and `scheduler` are held by reference across the suspensions and must outlive
// the task; `request` and `write` are the coroutine's own copies.
base::async::Task<SavedFile> saveFile(SaveDialog& dialog, SaveFileRequest request, FileWriter write,
                                      base::sys::MachinePaths& paths, base::async::Scheduler& scheduler) {
  std::string fallbackReason;
  SaveDialogAnswer answer;
  SaveDialogRequest ask{request.title, request.fileName};
  try {
    answer = co_await dialog.ask(std::move(ask));
  } catch (...) {
    // A dialog that throws is treated like one that answers `failed`, so both reach the fallback.
    answer.kind = SaveDialogAnswer::Kind::failed;
    answer.error = errorText(std::current_exception());
  }
  // A dismissed dialog, or a chosen answer with an empty path, passes both branches with no reason
  // set and goes to the fallback without the failure message.
  if (answer.kind == SaveDialogAnswer::Kind::chosen && !answer.path.empty()) {
    const auto target = withExtension(answer.path, request.extension);
    std::exception_ptr failure;
    // The job captures copies because it runs on another thread.
    auto job = [write, target] { write(target, XlsxSheet::Existing::replace); };
    try {
      co_await base::async::runInBackground(std::move(job), scheduler);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      smartPrint("Fichier sauvegardé: " + target.string());
      co_return SavedFile{target, false};
    }
    fallbackReason = errorText(failure);
  } else if (answer.kind == SaveDialogAnswer::Kind::failed) {
    fallbackReason = answer.error;
  }
  if (!fallbackReason.empty())
    smartPrint("Échec de la boîte de dialogue, enregistrement dans Downloads: " + fallbackReason);

  try {
    const auto home = paths.home();
    if (home.empty()) throw std::runtime_error(kDownloadsMissing);
    auto folder = home / "Downloads";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      if (request.missingDownloads == MissingDownloads::fail || request.documentsFolder.empty())
        throw std::runtime_error(kDownloadsMissing);
      folder = request.documentsFolder;
      std::filesystem::create_directories(folder, ec);
    }
    // Only the fallback cleans the name, since here it is joined to a folder; a path from the
    // dialog is used as chosen.
    const auto name = safeFileComponent(request.fileName);
    auto job = [write, folder, name] { return writeUnique(folder, name, write); };
    const auto saved = co_await base::async::runInBackground(std::move(job), scheduler);
    smartPrint("Fichier sauvegardé dans Downloads: " + saved.string());
    co_return SavedFile{saved, true};
  } catch (...) {
    const auto reason = errorText(std::current_exception());
    smartPrint("Erreur lors de la sauvegarde: " + reason);
    // Whatever was caught is rethrown as std::runtime_error, so callers have one type to handle.
    throw std::runtime_error(reason);
  }
}

}  // namespace ulvi::file_export
