/*
 * Gives export tests a scripted save dialog, a folder that cleans up after itself and a way to
 * read a written workbook back. The reader has `unzip` print single parts of the archive and picks
 * out names and cells with regular expressions, which is enough for simple sheets but is no
 * general XLSX parser. Shared strings are collected before the cells, because a cell may refer to
 * them by index.
 */
#include "tests/ulvi_common/utils/export/export_fakes.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace ulvi::file_export::test {
namespace {

// Returns what the command prints. Its exit status is not looked at, so an archive part that
// doesn't exist comes back as empty text; only a failure to open the pipe throws.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("popen failed");
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// Makes a path one single shell word. A quote inside it closes the quoting, adds an escaped quote
// and opens it again: a'b becomes 'a'\''b'.
std::string quoted(const std::filesystem::path& p) {
  std::string s = "'";
  for (char c : p.string()) s += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return s + "'";
}

std::string unescapeXml(std::string s) {
  // The ampersand entity must come last. "&amp;lt;" stands for the text "&lt;"; decoded first, its
  // ampersand would form a new entity and end up as "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, strlen(from), to);
  return s;
}

}  // namespace

base::async::Task<SaveDialogAnswer> FakeSaveDialog::ask(SaveDialogRequest request) {
  // The request is kept so that a test can check what the dialog was asked; the stored answer is
  // given again on each call.
  requests.push_back(std::move(request));
  co_return answer_;
}

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so it needs this writable string, which then holds the
  // real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "tevra-export-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  // Errors are collected here and not thrown, because an exception leaving a destructor would end
  // the program.
  std::error_code ec;
  // A test may have taken write permission from the folder, and its entries could not be deleted
  // then. The owner's rights are added before the content is walked and removed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  for (const auto& e : std::filesystem::recursive_directory_iterator(path, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path, ec);
}

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that can't be opened gives an empty list. Directory order is unspecified, hence the
  // sort below.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Workbook readWorkbook(const std::filesystem::path& file) {
  Workbook wb;
  const std::string workbookXml = run("unzip -p " + quoted(file) + " xl/workbook.xml");
  static const std::regex sheetName(R"re(<sheet name="([^"]*)")re");
  for (std::sregex_iterator it(workbookXml.begin(), workbookXml.end(), sheetName), end; it != end; ++it)
    wb.sheetNames.push_back(unescapeXml((*it)[1]));
  wb.sheetXml = run("unzip -p " + quoted(file) + " xl/worksheets/sheet1.xml");
  std::vector<std::string> shared;
  // A workbook with inline strings need not have this part, so the complaint of `unzip` is dropped
  // and the list stays empty.
  const std::string sharedXml = run("unzip -p " + quoted(file) + " xl/sharedStrings.xml 2>/dev/null");
  static const std::regex si(R"re(<si><t[^>]*>([^<]*)</t></si>)re");
  for (std::sregex_iterator it(sharedXml.begin(), sharedXml.end(), si), end; it != end; ++it)
    shared.push_back(unescapeXml((*it)[1]));
  // The groups are the cell's address, its remaining attributes and its content; the content match
  // is lazy so that it ends at the first closing tag.
  static const std::regex cell(R"re(<c r="([A-Z]+[0-9]+)"([^>]*)>(.*?)</c>)re");
  static const std::regex inlineText(R"re(<t[^>]*>([^<]*)</t>)re");
  static const std::regex value(R"re(<v>([^<]*)</v>)re");
  for (std::sregex_iterator it(wb.sheetXml.begin(), wb.sheetXml.end(), cell), end; it != end; ++it) {
    const std::string attrs = (*it)[2];
    const std::string body = (*it)[3];
    std::smatch m;
    if (attrs.find("t=\"inlineStr\"") != std::string::npos && std::regex_search(body, m, inlineText)) {
      wb.cells[(*it)[1]] = unescapeXml(m[1]);
    } else if (attrs.find("t=\"s\"") != std::string::npos && std::regex_search(body, m, value)) {
      // The value of such a cell is a zero-based index into the shared strings: with "a" and "b"
      // collected, 1 means "b". An index outside the list gives "?" so that a comparison with the
      // expected text fails.
      const auto index = static_cast<std::size_t>(std::stoul(m[1]));
      wb.cells[(*it)[1]] = index < shared.size() ? shared[index] : "?";
    } else {
      // Numbers, formulas and other content are kept but marked, so they can't pass for a text
      // cell.
      wb.cells[(*it)[1]] = "<non-text:" + body + ">";
    }
  }
  return wb;
}

}  // namespace ulvi::file_export::test
