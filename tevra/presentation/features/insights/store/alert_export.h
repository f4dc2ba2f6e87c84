#pragma once

// The alert XLSX export without GTK. On the loop each listed alert is copied into a plain row (its instant and
// texts; an alert whose fields cannot be read is left out); on a worker the dates are formatted and the
// workbook is written: sheet "ULVI Alerts", a header row of the nine keys, one text row per alert. The save
// goes through the shared save-file flow (dialog, else Downloads without replacing), and the user is told the
// outcome through `show`, in order: where a file saved in Downloads is (blue), then success (green), or the
// failure with its reason (red).

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "ulvi_common/utils/export/xlsx_sheet.h"

namespace ulvi {
class ObservableAlert;
}
namespace ulvi::file_export {
class SaveDialog;
}

namespace tevra::insights {

inline constexpr std::string_view kAlertSheetName = "ULVI Alerts";
inline constexpr std::array<std::string_view, 9> kAlertExportKeys = {
    "date_ISO", "date", "time", "organization", "roomset", "room", "type", "reference", "test_alert"};
inline constexpr double kAlertColumnWidth = 15;
inline constexpr const char* kSaveDialogTitle = "insights.export.save_dialog";  // a translation key

struct AlertExportRow {
  std::chrono::system_clock::time_point at;
  std::string organization;
  std::string roomset;
  std::string room;
  std::string type;  // English name
  std::string reference;
  std::optional<bool> isTest;
};

// On the loop: the rows of the alerts that can be read, in list order.
std::vector<AlertExportRow> alertExportRows(const std::vector<std::shared_ptr<ulvi::ObservableAlert>>& alerts);
// Any thread: the nine cells of a row (UTC instant with milliseconds, local date and time, ...). The local
// cells are in `timeZone` (empty: the machine's, looked up for each cell).
std::vector<std::string> alertExportCells(const AlertExportRow& row, std::string_view timeZone = "");
// The machine's zone as an export resolves it once for all its cells; empty when the date formatter does not
// know GLib's name for it (each cell then resolves it as a single date would).
std::string exportTimeZone();
// "ulvi_live_report_yyyy-MM-dd_HH-mm.xlsx" of `now` in local time.
std::string alertExportFileName(std::chrono::system_clock::time_point now);
// Any thread: the workbook of `rows` at `target` (see XlsxSheet for `existing` and failures).
void writeAlertWorkbook(const std::filesystem::path& target, const std::vector<AlertExportRow>& rows,
                        ulvi::file_export::XlsxSheet::Existing existing);

struct ExportMessage {
  enum class Kind { info, success, error };
  Kind kind = Kind::info;
  std::string text;  // shown as it stands (already translated)
  std::chrono::milliseconds duration{5000};
  bool operator==(const ExportMessage&) const = default;
};

// The whole download of `alerts` (as listed at the press). Never throws: every failure ends in the error
// message. `dialog` is kept alive by the task.
base::async::Task<void> downloadAlertsXlsx(std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts,
                                           std::shared_ptr<ulvi::file_export::SaveDialog> dialog,
                                           std::function<void(ExportMessage)> show);

}  // namespace tevra::insights
