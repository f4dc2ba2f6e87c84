/*
 * Checks that the bundle's application library does not bring in the phone number, SVG and XLSX
 * dependencies, and that the helper libraries using them work. Each test first makes sure the
 * dependency is absent, opens the application library and looks again, then opens the helper and
 * calls the function found by its symbol name. That order matters: no handle is closed, so a
 * dependency loaded earlier would spoil the absence checks.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/launcher/build_paths.h"
#include "ulvi_common/domain/usecase/notificationChannel/phone_numbers/phone_number_reading.h"
#include "ulvi_common/presentation/ui/svg/svg_library.h"
#include "ulvi_common/utils/export/xlsx/xlsx_functions.h"

namespace fs = std::filesystem;

// The bundle's application library leaves libphonenumber (with protobuf and abseil) to the phone numbers'
// library, which the first number checked loads through the application library's own search path.
TEST(BundleLibraries, ThePhoneNumbersLibraryIsLoadedOnDemandFromTheApplicationLibrarysFolder) {
  // RTLD_NOLOAD loads nothing and gives a handle only for a library already in the process, so
  // null means absent.
  ASSERT_EQ(dlopen("libphonenumber.so.8", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "the test program loads it itself";
  const fs::path lib = fs::path(tevra::test::bundleDirPath()) / "lib";
  void* app = dlopen((lib / "libtevra_app.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(app, nullptr) << dlerror();
  // RTLD_LAZY defers binding functions, not loading dependencies, so a linked libphonenumber would
  // be present by now.
  EXPECT_EQ(dlopen("libphonenumber.so.8", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "loaded with the application";

  Dl_serinfo size{};
  // The search path is read in two calls: this one gives the size and count, and the next fills a
  // buffer of that size. The header must be copied into the buffer in between, because the second
  // call reads it.
  ASSERT_EQ(dlinfo(app, RTLD_DI_SERINFOSIZE, &size), 0) << dlerror();
  std::vector<char> buffer(size.dls_size);
  auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
  *info = size;
  ASSERT_EQ(dlinfo(app, RTLD_DI_SERINFO, info), 0) << dlerror();
  bool searchesItsFolder = false;
  for (unsigned i = 0; i < info->dls_cnt; ++i) {
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a path with `..` or a symbolic link
    // still matches. The error argument makes an entry that does not exist count as no match
    // instead of throwing.
    searchesItsFolder = searchesItsFolder || fs::equivalent(info->dls_serpath[i].dls_name, lib, error);
  }
  EXPECT_TRUE(searchesItsFolder);

  // RTLD_NOW binds every function at once, so an unresolved one fails here with a message and not
  // at the first call.
  void* phones = dlopen((lib / "libtevra_phone_numbers.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(phones, nullptr) << dlerror();
  auto read = reinterpret_cast<TevraPhoneNumberReadFunction>(dlsym(phones, kTevraPhoneNumberReadSymbol));
  ASSERT_NE(read, nullptr);
  // National notation, read for region BE: the leading 0 gives way to +32, hence +32470123456
  // below.
  const std::string number = "0470 12 34 56";
  TevraPhoneNumberReading reading{};
  ASSERT_TRUE(read(number.data(), number.size(), "BE", &reading));
  EXPECT_EQ(reading.error, nullptr);
  EXPECT_TRUE(reading.valid);
  EXPECT_TRUE(reading.validForRegion);
  EXPECT_STREQ(reading.region, "BE");
  EXPECT_STREQ(reading.e164, "+32470123456");
  // A number of another country is valid, but not for the region asked.
  const std::string french = "+33612345678";
  // The same struct is passed again, so this also checks that the earlier Belgian result is
  // overwritten.
  ASSERT_TRUE(read(french.data(), french.size(), "BE", &reading));
  EXPECT_TRUE(reading.valid);
  EXPECT_FALSE(reading.validForRegion);
  EXPECT_STREQ(reading.region, "FR");
}

// Likewise librsvg: a kiosk start draws no SVG (its icons are drawn at build time), and the first one drawn loads
// the SVG library from the application library's folder.
TEST(BundleLibraries, TheSvgLibraryIsLoadedOnDemandFromTheApplicationLibrarysFolder) {
  ASSERT_EQ(dlopen("librsvg-2.so.2", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "the test program loads it itself";
  const fs::path lib = fs::path(tevra::test::bundleDirPath()) / "lib";
  void* app = dlopen((lib / "libtevra_app.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(app, nullptr) << dlerror();
  EXPECT_EQ(dlopen("librsvg-2.so.2", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "loaded with the application";

  void* svg = dlopen((lib / "libtevra_svg.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(svg, nullptr) << dlerror();
  auto draw = reinterpret_cast<TevraSvgDrawFunction>(dlsym(svg, kTevraSvgDrawSymbol));
  ASSERT_NE(draw, nullptr);
  const std::string square =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4"><rect width="8" height="4" fill="#f00"/></svg>)";
  TevraSvgDrawing drawing{};
  // A width of -1 leaves it to be derived: the 8x4 drawing at height 8 is scaled by 2, which gives
  // 16x8.
  draw(reinterpret_cast<const std::uint8_t*>(square.data()), square.size(), -1, 8, &drawing);
  ASSERT_NE(drawing.surface, nullptr) << drawing.error;
  EXPECT_EQ(drawing.width, 16);  // its aspect ratio kept
  EXPECT_EQ(drawing.height, 8);
  // The surface belongs to the caller, who must release it before `drawing` is reused below.
  cairo_surface_destroy(drawing.surface);
  const std::string broken = "<svg";
  // Unparsable input with only the width given: the missing height follows it, so the placeholder
  // is 20x20.
  draw(reinterpret_cast<const std::uint8_t*>(broken.data()), broken.size(), 20, -1, &drawing);
  EXPECT_EQ(drawing.surface, nullptr);
  EXPECT_NE(std::string(drawing.error), "");
  EXPECT_EQ(drawing.width, 20);  // the placeholder's size
  EXPECT_EQ(drawing.height, 20);
}

// Likewise libxlsxwriter and minizip: only an export writes a workbook, and the first one loads the XLSX library
// from the application library's folder.
TEST(BundleLibraries, TheXlsxLibraryIsLoadedOnDemandFromTheApplicationLibrarysFolder) {
  ASSERT_EQ(dlopen("libxlsxwriter.so.4", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "the test program loads it itself";
  const fs::path lib = fs::path(tevra::test::bundleDirPath()) / "lib";
  void* app = dlopen((lib / "libtevra_app.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(app, nullptr) << dlerror();
  EXPECT_EQ(dlopen("libxlsxwriter.so.4", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "loaded with the application";
  EXPECT_EQ(dlopen("libminizip.so.1", RTLD_LAZY | RTLD_NOLOAD), nullptr) << "loaded with the application";

  void* xlsx = dlopen((lib / "libtevra_xlsx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(xlsx, nullptr) << dlerror();
  auto entry = reinterpret_cast<TevraXlsxFunctionsEntry>(dlsym(xlsx, kTevraXlsxFunctionsSymbol));
  ASSERT_NE(entry, nullptr);
  const TevraXlsxFunctions* lxw = entry();
  ASSERT_NE(lxw, nullptr);
  // The process id keeps test programs running at the same time from writing the same file.
  const fs::path file = fs::temp_directory_path() / ("tevra_bundle_xlsx_" + std::to_string(::getpid()) + ".xlsx");
  lxw_workbook* book = lxw->workbookNewOpt(file.c_str(), nullptr);
  ASSERT_NE(book, nullptr);
  lxw_worksheet* sheet = lxw->workbookAddWorksheet(book, "Rooms");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(lxw->worksheetWriteString(sheet, 0, 0, "Room 12", nullptr), LXW_NO_ERROR);
  // Closing is what writes the file, and it also frees the workbook and its sheets, so neither
  // pointer may be used afterwards.
  EXPECT_EQ(lxw->workbookClose(book), LXW_NO_ERROR);
  std::error_code error;
  EXPECT_GT(fs::file_size(file, error), 0u);  // a zipped workbook, minizip's work
  fs::remove(file, error);
  EXPECT_NE(lxw->strerror(LXW_ERROR_MEMORY_MALLOC_FAILED), nullptr);
}
