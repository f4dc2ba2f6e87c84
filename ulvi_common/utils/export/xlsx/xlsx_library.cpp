/*
 * Exports one constant table of libxlsxwriter's functions, so that a program can reach them all
 * after a single symbol lookup.
 */
#include "ulvi_common/utils/export/xlsx/xlsx_functions.h"

// Default visibility keeps the symbol findable by dlsym even in a build that hides symbols.
extern "C" __attribute__((visibility("default"))) const TevraXlsxFunctions* tevra_xlsx_functions() {
  static constexpr TevraXlsxFunctions kFunctions{
      .workbookNewOpt = &workbook_new_opt,
      .workbookAddWorksheet = &workbook_add_worksheet,
      .workbookAddFormat = &workbook_add_format,
      .workbookClose = &workbook_close,
      .workbookFree = &lxw_workbook_free,
      .formatSetBold = &format_set_bold,
      .formatSetBgColor = &format_set_bg_color,
      .formatSetAlign = &format_set_align,
      .worksheetSetColumn = &worksheet_set_column,
      .worksheetWriteString = &worksheet_write_string,
      .strerror = &lxw_strerror,
  };
  return &kFunctions;
}
