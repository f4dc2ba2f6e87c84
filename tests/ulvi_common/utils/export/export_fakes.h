#pragma once

// A save dialog that answers as told, a temporary folder, and a reader of the cells of a written workbook
// (unzip and the sheet's XML), for the tests of everything that saves a file.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ulvi_common/utils/export/save_file_flow.h"

namespace ulvi::file_export::test {

class FakeSaveDialog final : public SaveDialog {
 public:
  explicit FakeSaveDialog(SaveDialogAnswer answer = {}) : answer_(std::move(answer)) {}
  base::async::Task<SaveDialogAnswer> ask(SaveDialogRequest request) override;
  std::vector<SaveDialogRequest> requests;

 private:
  SaveDialogAnswer answer_;
};

inline SaveDialogAnswer chosen(std::filesystem::path p) { return {SaveDialogAnswer::Kind::chosen, std::move(p), {}}; }
inline SaveDialogAnswer dismissed() { return {SaveDialogAnswer::Kind::dismissed, {}, {}}; }
inline SaveDialogAnswer failedDialog(std::string e) { return {SaveDialogAnswer::Kind::failed, {}, std::move(e)}; }

// A fresh folder under the system's temporary folder, removed with its content at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

// The entries of a folder (names only), sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& folder);

struct Workbook {
  std::vector<std::string> sheetNames;
  std::map<std::string, std::string> cells;  // "A2" -> text (inline or shared strings)
  std::string sheetXml;
};
// Reads the first sheet of an XLSX file back with unzip.
Workbook readWorkbook(const std::filesystem::path& file);

}  // namespace ulvi::file_export::test
