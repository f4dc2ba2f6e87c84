#include "ulvi_common/utils/export/xlsx_sheet.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "base/json/document_text.h"
#include "ulvi_common/utils/export/xlsx/xlsx_functions.h"

namespace ulvi::file_export {

namespace {

constexpr const char* kLibrary = "libtevra_xlsx.so";

// libxlsxwriter and minizip are loaded with the first workbook, not with the program: a kiosk never exports.
// Found through the run path of the object that calls dlopen (the application library's "$ORIGIN", a test
// program's build folder); never unloaded. Throws std::runtime_error with the loader's reason when missing.
const TevraXlsxFunctions& writer() {
  struct Loaded {
    const TevraXlsxFunctions* functions = nullptr;
    std::string why;
  };
  static const Loaded loaded = [] {
    Loaded result;
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    void* symbol = library ? dlsym(library, kTevraXlsxFunctionsSymbol) : nullptr;
    if (symbol) result.functions = reinterpret_cast<TevraXlsxFunctionsEntry>(symbol)();
    if (!result.functions) {
      const char* why = dlerror();
      result.why = why ? why : kLibrary;
    }
    return result;
  }();
  if (!loaded.functions) throw std::runtime_error("the XLSX writer cannot be loaded: " + loaded.why);
  return *loaded.functions;
}

}  // namespace

struct XlsxSheet::Book {
  const TevraXlsxFunctions& lxw = writer();
  lxw_workbook* workbook = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_format* headerFormat = nullptr;
  lxw_format* cellFormat = nullptr;
  ~Book() {
    // workbook_close writes and frees; an abandoned book is freed without writing.
    if (workbook) lxw.workbookFree(workbook);
  }
};

namespace {

std::string errnoText(int err) { return std::generic_category().message(err); }

void check(const TevraXlsxFunctions& lxw, lxw_error e) {
  if (e != LXW_NO_ERROR) throw std::runtime_error(lxw.strerror(e));
}

// A cell's text as the workbook takes it: one ill-formed UTF-8 sequence or control character (XML allows no NUL)
// would cut the cell or make the whole workbook unreadable, so each is replaced first, then the text is cut on a
// character boundary.
std::string cellText(const std::string& text) {
  std::string s = base::json::toDocumentText(text);
  if (s.size() <= XlsxSheet::kMaxCellBytes) return s;
  std::size_t n = XlsxSheet::kMaxCellBytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

}  // namespace

XlsxSheet::XlsxSheet(std::filesystem::path target, std::string_view sheetName, Existing existing)
    : target_(std::move(target)), existing_(existing), book_(std::make_unique<Book>()) {
  auto folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  // A hidden name in the target's folder, so that the final move is a rename within one file system.
  std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error(errnoText(errno));
  ::fchmod(fd, 0644);  // an ordinary document, not a private temporary once in place
  ::close(fd);
  temporary_ = pattern;

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = nullptr;
  options.use_zip64 = LXW_FALSE;
  const TevraXlsxFunctions& lxw = book_->lxw;
  book_->workbook = lxw.workbookNewOpt(temporary_.c_str(), &options);
  if (!book_->workbook) {
    std::filesystem::remove(temporary_);
    throw std::runtime_error("cannot create the workbook");
  }
  const std::string name(sheetName);
  book_->sheet = lxw.workbookAddWorksheet(book_->workbook, name.c_str());
  if (!book_->sheet) {
    book_.reset();
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    throw std::runtime_error("cannot create the worksheet");
  }
  book_->headerFormat = lxw.workbookAddFormat(book_->workbook);
  lxw.formatSetBold(book_->headerFormat);
  lxw.formatSetBgColor(book_->headerFormat, 0xF0F0F0);
  lxw.formatSetAlign(book_->headerFormat, LXW_ALIGN_CENTER);
  lxw.formatSetAlign(book_->headerFormat, LXW_ALIGN_VERTICAL_CENTER);
  book_->cellFormat = lxw.workbookAddFormat(book_->workbook);
  lxw.formatSetAlign(book_->cellFormat, LXW_ALIGN_LEFT);
  lxw.formatSetAlign(book_->cellFormat, LXW_ALIGN_VERTICAL_CENTER);
}

XlsxSheet::~XlsxSheet() {
  if (committed_) return;
  book_.reset();
  std::error_code ec;
  if (!temporary_.empty()) std::filesystem::remove(temporary_, ec);
}

void XlsxSheet::header(const std::vector<std::string>& keys, double width) {
  const auto r = static_cast<lxw_row_t>(nextRow_);
  if (!keys.empty())
    check(book_->lxw,
          book_->lxw.worksheetSetColumn(book_->sheet, 0, static_cast<lxw_col_t>(keys.size() - 1), width, nullptr));
  for (std::size_t c = 0; c < keys.size(); ++c) {
    const auto col = static_cast<lxw_col_t>(c);
    if (keys[c].empty()) continue;
    const std::string text = cellText(keys[c]);
    check(book_->lxw, book_->lxw.worksheetWriteString(book_->sheet, r, col, text.c_str(), book_->headerFormat));
  }
  ++nextRow_;
}

void XlsxSheet::header(const std::vector<std::string>& keys, const std::vector<double>& widths) {
  for (std::size_t c = 0; c < widths.size() && c < keys.size(); ++c) {
    const auto col = static_cast<lxw_col_t>(c);
    check(book_->lxw, book_->lxw.worksheetSetColumn(book_->sheet, col, col, widths[c], nullptr));
  }
  const auto r = static_cast<lxw_row_t>(nextRow_);
  for (std::size_t c = 0; c < keys.size(); ++c) {
    if (keys[c].empty()) continue;
    const std::string text = cellText(keys[c]);
    check(book_->lxw, book_->lxw.worksheetWriteString(book_->sheet, r, static_cast<lxw_col_t>(c), text.c_str(),
                                                      book_->headerFormat));
  }
  ++nextRow_;
}

void XlsxSheet::row(const std::vector<std::string>& cells) {
  const auto r = static_cast<lxw_row_t>(nextRow_);
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (cells[c].empty()) continue;
    const std::string text = cellText(cells[c]);
    check(book_->lxw,
          book_->lxw.worksheetWriteString(book_->sheet, r, static_cast<lxw_col_t>(c), text.c_str(), book_->cellFormat));
  }
  ++nextRow_;
}

void XlsxSheet::commit() {
  if (committed_) return;
  lxw_workbook* workbook = book_->workbook;
  book_->workbook = nullptr;  // workbook_close frees it, whatever its outcome
  const lxw_error closed = book_->lxw.workbookClose(workbook);
  std::error_code ec;
  if (closed != LXW_NO_ERROR) {
    std::filesystem::remove(temporary_, ec);
    throw std::runtime_error(book_->lxw.strerror(closed));
  }
  if (existing_ == Existing::replace) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      const int err = errno;
      std::filesystem::remove(temporary_, ec);
      throw std::runtime_error(errnoText(err));
    }
  } else {
    // link() refuses an existing target, so a file that appeared since the name was chosen is kept.
    if (::link(temporary_.c_str(), target_.c_str()) != 0) {
      const int err = errno;
      std::filesystem::remove(temporary_, ec);
      if (err == EEXIST)
        throw std::filesystem::filesystem_error("file exists", target_, std::make_error_code(std::errc::file_exists));
      throw std::runtime_error(errnoText(err));
    }
    std::filesystem::remove(temporary_, ec);
  }
  committed_ = true;
}

}  // namespace ulvi::file_export
