#pragma once

// The one entry point of libtevra_xlsx.so, the library that holds libxlsxwriter (and with it minizip). The XLSX
// sheet loads it with its first workbook (xlsx_sheet.cpp), so a program that never exports never loads them: a
// kiosk's start spent about 2 ms on their load. C linkage: the symbol is looked up by name.

#include <xlsxwriter.h>

extern "C" {

// The writer's functions the sheet uses, as libxlsxwriter declares them.
struct TevraXlsxFunctions {
  decltype(&workbook_new_opt) workbookNewOpt;
  decltype(&workbook_add_worksheet) workbookAddWorksheet;
  decltype(&workbook_add_format) workbookAddFormat;
  decltype(&workbook_close) workbookClose;
  decltype(&lxw_workbook_free) workbookFree;
  decltype(&format_set_bold) formatSetBold;
  decltype(&format_set_bg_color) formatSetBgColor;
  decltype(&format_set_align) formatSetAlign;
  decltype(&worksheet_set_column) worksheetSetColumn;
  decltype(&worksheet_write_string) worksheetWriteString;
  decltype(&lxw_strerror) strerror;
};

const TevraXlsxFunctions* tevra_xlsx_functions();
inline constexpr const char* kTevraXlsxFunctionsSymbol = "tevra_xlsx_functions";
using TevraXlsxFunctionsEntry = const TevraXlsxFunctions* (*)();
}
