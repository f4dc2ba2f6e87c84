#pragma once

// A workbook of one worksheet of text cells, streamed to disk (libxlsxwriter in constant-memory mode, so a
// large export keeps one row in memory). Every cell is written as a string, never as a formula or number,
// whatever it holds. The workbook goes to a hidden temporary file next to the target and is moved into place
// by commit(): a failed or abandoned export leaves neither a half file nor a temporary, and a file already
// at the target keeps its bytes. Any thread; one thread per sheet.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ulvi::file_export {

class XlsxSheet {
 public:
  // How the target is taken: replaced (a path the user confirmed), or never (commit fails with
  // std::filesystem::filesystem_error of errc::file_exists when something is there).
  enum class Existing { replace, keep };

  // Starts the workbook; throws std::runtime_error with the reason when the folder cannot take a file.
  XlsxSheet(std::filesystem::path target, std::string_view sheetName, Existing existing);
  // Without commit: the temporary is removed.
  ~XlsxSheet();
  XlsxSheet(const XlsxSheet&) = delete;
  XlsxSheet& operator=(const XlsxSheet&) = delete;

  // Row 1: bold, background #f0f0f0, centred both ways; each column gets `width` (character units).
  void header(const std::vector<std::string>& keys, double width);
  // The same with one width per column (`widths` as long as `keys`).
  void header(const std::vector<std::string>& keys, const std::vector<double>& widths);
  // The next row, as text cells aligned left and centred vertically; an empty text leaves the cell empty.
  void row(const std::vector<std::string>& cells);
  int rowsWritten() const { return nextRow_; }
  // Writes the workbook and moves it to the target; throws std::runtime_error (or the file_exists error
  // above) and leaves nothing behind on failure.
  void commit();

  // Excel's longest cell text, in bytes here (a longer text is cut at a character boundary).
  static constexpr std::size_t kMaxCellBytes = 32767;

 private:
  struct Book;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  Existing existing_;
  std::unique_ptr<Book> book_;
  int nextRow_ = 0;
  bool committed_ = false;
};

}  // namespace ulvi::file_export
