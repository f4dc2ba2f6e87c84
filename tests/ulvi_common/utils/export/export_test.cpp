// The shared file facilities: safe names, the one-sheet XLSX writer (read back with unzip) and the save flow
// with its Downloads fallback, in a temporary HOME on virtual time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/async/manual_scheduler.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "ulvi_common/utils/export/file_names.h"
#include "ulvi_common/utils/export/save_file_flow.h"
#include "ulvi_common/utils/export/xlsx_sheet.h"

namespace ulvi::file_export {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Reads in binary so that two versions of a file can be compared byte for byte.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Writes a complete workbook with one header row and one data row. The target is put in place by
// `commit`; `cells` may be shorter than the header.
void writeSheet(const fs::path& target, XlsxSheet::Existing existing, const std::vector<std::string>& cells) {
  XlsxSheet sheet(target, "Data", existing);
  sheet.header({"a", "b"}, 15);
  sheet.row(cells);
  sheet.commit();
}

TEST(SafeFileComponentTest, KeepsANameInsideItsFolder) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A leading dot and each separator or control character become an underscore, one for one:
  // "../x" turns into "_._x", where the second dot may stay. The control case is built with its
  // length of 7 because the NUL would otherwise end it, and its literal is split so that the "c"
  // is not read as part of the hex escape.
  const Case cases[] = {
      {"../x", "_._x"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {".hidden", "_hidden"},
      {"..", "_."},
      {"", "_"},
      {std::string("a\0b\n\t\x1b"
                   "c",
                   7),
       "a_b___c"},
      {"Chambre 12 — été.xlsx", "Chambre 12 — été.xlsx"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileComponent(c.in), c.out) << c.in;

  // A long name is cut to the cap, keeping its extension and never splitting a character.
  std::string longName;
  // Each "é" takes two bytes, so a cut at an arbitrary byte could leave half a character.
  for (int i = 0; i < 150; ++i) longName += "é";  // 300 bytes
  const auto cut = safeFileComponent(longName + ".xlsx");
  EXPECT_LE(cut.size(), kMaxFileComponentBytes);
  // The character before the extension must be whole. The five-byte extension leaves an odd number
  // of bytes for two-byte characters, which is why the size above may stay below the cap.
  EXPECT_TRUE(cut.ends_with("é.xlsx")) << cut;
  // Without an extension the two-byte characters fill the cap exactly.
  EXPECT_EQ(safeFileComponent(longName).size(), kMaxFileComponentBytes);
}

TEST(XlsxSheetTest, WritesTextCellsOnlyAndNeverReplacesWhenToldToKeep) {
  TempDir dir;
  const auto target = dir.path / "book.xlsx";
  // The first cell looks like a formula and the second is empty, the two inputs a text-only writer
  // must treat with care.
  writeSheet(target, XlsxSheet::Existing::keep, {"=HYPERLINK(\"x\")", ""});
  const auto wb = test::readWorkbook(target);
  EXPECT_EQ(wb.sheetNames, std::vector<std::string>{"Data"});
  EXPECT_EQ(wb.cells.at("A1"), "a");
  EXPECT_EQ(wb.cells.at("A2"), "=HYPERLINK(\"x\")");  // a string, not a formula
  EXPECT_EQ(wb.sheetXml.find("<f>"), std::string::npos);
  // Empty text writes no cell at all, so the address is missing and not mapped to an empty string.
  EXPECT_EQ(wb.cells.count("B2"), 0u);
  EXPECT_EQ(test::entriesOf(dir.path), std::vector<std::string>{"book.xlsx"});

  // The bytes are taken before the refused write, so the comparison shows that the existing file
  // was not touched.
  const auto before = bytesOf(target);
  EXPECT_THROW(writeSheet(target, XlsxSheet::Existing::keep, {"other"}), fs::filesystem_error);
  EXPECT_EQ(bytesOf(target), before);
  writeSheet(target, XlsxSheet::Existing::replace, {"other"});
  EXPECT_EQ(test::readWorkbook(target).cells.at("A2"), "other");
  EXPECT_EQ(test::entriesOf(dir.path), std::vector<std::string>{"book.xlsx"});  // no temporary left
}

// A cell holding ill-formed UTF-8 or a control character is written with U+FFFD in its place: the rest of the
// cell and of the workbook stays readable (a NUL cut the cell there).
TEST(XlsxSheetTest, IllFormedUtf8AndControlsInACellAreReplaced) {
  using namespace std::string_literals;
  TempDir dir;
  const auto target = dir.path / "book.xlsx";
  // The byte e9 starts a longer sequence that the following space breaks off, and ff and fe can't
  // occur in UTF-8 at all; each gives one replacement character. The second text is a string
  // literal with the suffix s, which keeps what follows the NUL. A tab is allowed and stays as it
  // is.
  writeSheet(target, XlsxSheet::Existing::replace, {"Caf\xe9 \xff\xfe", "été\0after\x01\ttab"s});
  const auto wb = test::readWorkbook(target);
  EXPECT_EQ(wb.cells.at("A2"), "Caf\uFFFD \uFFFD\uFFFD");
  EXPECT_EQ(wb.cells.at("B2"), "été\uFFFDafter\uFFFD\ttab");
  EXPECT_EQ(wb.cells.at("A1"), "a");
}

TEST(XlsxSheetTest, AFailedWriteLeavesNoHalfFileAndKeepsTheOldOne) {
  TempDir dir;
  const auto target = dir.path / "book.xlsx";
  // Plain text is enough for the old file, since it is only compared and never opened as a
  // workbook.
  writeText(target, "earlier export");
  {
    // This sheet is destroyed without a commit, which must discard its data and leave both the old
    // file and the folder as they were.
    XlsxSheet abandoned(target, "Data", XlsxSheet::Existing::replace);
    abandoned.row({"x"});
  }  // a writer that threw before commit
  EXPECT_EQ(bytesOf(target), "earlier export");
  EXPECT_EQ(test::entriesOf(dir.path), std::vector<std::string>{"book.xlsx"});

  // The writer does not create a missing folder; it already throws in the constructor, before a
  // row is given.
  EXPECT_THROW(XlsxSheet(dir.path / "missing" / "book.xlsx", "Data", XlsxSheet::Existing::replace), std::runtime_error);
  if (::geteuid() != 0) {  // root writes through permissions
    // With read and execute rights the folder can be listed and entered, but no file can be
    // created in it, not even a temporary one.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    try {
      XlsxSheet denied(target, "Data", XlsxSheet::Existing::replace);
      ADD_FAILURE() << "a read-only folder took a file";
    } catch (const std::runtime_error& e) {
      // The first letter is left out so that both "Permission" and "permission" match.
      EXPECT_NE(std::string(e.what()).find("ermission"), std::string::npos) << e.what();
    }
    fs::permissions(dir.path, fs::perms::owner_all);
    EXPECT_EQ(bytesOf(target), "earlier export");
  }
}

// Runs the whole save flow against a scripted dialog and a temporary home folder. The order of the
// members matters: `scoped` refers to `scheduler`, and `paths` is built from `home`.
struct SaveFlowTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  std::vector<fs::path> written;

  SavedFile save(SaveDialogAnswer answer, SaveFileRequest request = {}) {
    test::FakeSaveDialog dialog(std::move(answer));
    // A request without a file name stands for the usual one, so most tests pass only the dialog's
    // answer.
    if (request.fileName.empty()) request = {"Title", "report.xlsx", ".xlsx"};
    auto write = [this](const fs::path& target, XlsxSheet::Existing existing) {
      writeSheet(target, existing, {"x"});
      // Reached only if the sheet was written, since writeSheet throws otherwise; `written`
      // therefore lists successful writes alone.
      written.push_back(target);
    };
    // The flow is driven to its end here, while the dialog, the request and the callback still
    // exist in this function.
    return tevra::test::drive(scheduler, saveFile(dialog, request, write, paths, scheduler));
  }
};

TEST_F(SaveFlowTest, ADismissedDialogSavesInDownloadsWithoutReplacingAnEarlierFile) {
  // The test creates the folder itself, because the flow does not make a missing Downloads folder.
  fs::create_directory(home.path / "Downloads");
  const auto first = save(test::dismissed());
  EXPECT_TRUE(first.inDownloads);
  EXPECT_EQ(first.path, home.path / "Downloads" / "report.xlsx");
  // The number goes before the extension and counts up while the name is taken: "report.xlsx",
  // then "report (1).xlsx".
  EXPECT_EQ(save(test::dismissed()).path, home.path / "Downloads" / "report (1).xlsx");
  // A dialog that could not be shown is handled like a dismissed one, so the export is still
  // saved.
  EXPECT_EQ(save(test::failedDialog("no portal")).path, home.path / "Downloads" / "report (2).xlsx");
  EXPECT_EQ(test::entriesOf(home.path / "Downloads"),
            (std::vector<std::string>{"report (1).xlsx", "report (2).xlsx", "report.xlsx"}));
}

TEST_F(SaveFlowTest, AChosenPathGetsItsExtensionAndIsReplaced) {
  TempDir target;
  writeText(target.path / "report.xlsx", "old");
  // The chosen name has no extension, so ".xlsx" is added and the path then names the old file.
  // Unlike in Downloads, the file is replaced and no number is added.
  const auto a = save(test::chosen(target.path / "report"));
  EXPECT_FALSE(a.inDownloads);
  EXPECT_EQ(a.path, target.path / "report.xlsx");
  EXPECT_NE(bytesOf(a.path), "old");
  // The extension is compared without regard to case, so nothing is appended here, and the name
  // keeps its capitals as a second file.
  EXPECT_EQ(save(test::chosen(target.path / "REPORT.XLSX")).path, target.path / "REPORT.XLSX");
  EXPECT_EQ(test::entriesOf(target.path), (std::vector<std::string>{"REPORT.XLSX", "report.xlsx"}));
}

TEST_F(SaveFlowTest, AFailedWriteAtTheChosenPathFallsBackToDownloads) {
  fs::create_directory(home.path / "Downloads");
  // The chosen folder doesn't exist, so the first write throws; the flow then tries again in
  // Downloads and does not report the failure to the caller.
  const auto saved = save(test::chosen(home.path / "no-such-folder" / "report.xlsx"));
  EXPECT_TRUE(saved.inDownloads);
  EXPECT_EQ(saved.path, home.path / "Downloads" / "report.xlsx");
}

TEST_F(SaveFlowTest, AMissingDownloadsFolderFailsOrUsesTheDocumentsFolderAsTheCallerSays) {
  try {
    // The usual request leaves the choice for a missing Downloads folder at its default, which is
    // to fail.
    save(test::dismissed());
    ADD_FAILURE() << "saved without a Downloads folder";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), kDownloadsMissing);
  }
  EXPECT_TRUE(written.empty());
  // The home folder is still empty, so the failed save created neither a folder nor a file.
  EXPECT_EQ(test::entriesOf(home.path), std::vector<std::string>{});

  // The test makes no Documents folder, and the sheet writer refuses a missing one, so the flow
  // has to create it before writing.
  SaveFileRequest toDocuments{"Title", "report.xlsx", ".xlsx", MissingDownloads::documents, home.path / "Documents"};
  EXPECT_EQ(save(test::dismissed(), toDocuments).path, home.path / "Documents" / "report.xlsx");
}

}  // namespace
}  // namespace ulvi::file_export
