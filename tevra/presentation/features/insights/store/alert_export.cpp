/*
 * Exports a list of alerts to an .xlsx workbook in two stages. downloadAlertsXlsx first copies the
 * alerts into plain rows and lets go of them, then gives the save flow a callback that holds those
 * rows and receives the target path. The callback turns each row into text cells in the order of
 * the header keys and commits the sheet after the last one. A failure on the way, an empty export
 * included, travels as an exception to one handler and ends as a single error message.
 */
#include "tevra/presentation/features/insights/store/alert_export.h"

#include <stdexcept>
#include <utility>

#include "base/i18n/date_format.h"
#include "base/i18n/local_time.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/utils/export/save_file_flow.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::insights {
namespace {

using ulvi::file_export::XlsxSheet;

constexpr std::string_view kNothingToExport = ulvi::trKey("insights.export.no_alerts");

// The system clock may tick finer than a microsecond; duration_cast drops the remainder.
ulvi::wire::DateTime utcValue(std::chrono::system_clock::time_point t) {
  return {std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count(), true};
}

// An exception_ptr can only be inspected by rethrowing it. The catch-all covers thrown values that
// do not derive from std::exception, so none of them leaves this function.
std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::vector<AlertExportRow> alertExportRows(const std::vector<std::shared_ptr<ulvi::ObservableAlert>>& alerts) {
  std::vector<AlertExportRow> rows;
  rows.reserve(alerts.size());
  for (const auto& alert : alerts) {
    // The try sits inside the loop so that an unreadable alert costs only its own row: three
    // alerts with a null second one give two rows. The null check throws to share the same logging
    // path.
    try {
      if (!alert) throw std::runtime_error("no alert");
      AlertExportRow r;
      r.at = ulvi::instantOf(alert->date());
      r.organization = alert->organizationLabel();
      r.roomset = alert->roomset();
      r.room = alert->room().value_or(std::string());
      r.type = alert->getTypeString();
      r.reference = alert->id();
      r.isTest = alert->isTest();
      // Added last, so an alert that fails halfway leaves no partly filled row behind.
      rows.push_back(std::move(r));
    } catch (const std::exception& e) {
      ulvi::smartPrint(std::string("Error processing alert: ") + e.what());
    }
  }
  return rows;
}

// The cells must stay in the order of kAlertExportKeys, since the header is written from that
// array. The last cell has three outcomes: "true", "false", or empty when the alert does not say.
std::vector<std::string> alertExportCells(const AlertExportRow& row, std::string_view timeZone) {
  const auto utc = utcValue(row.at);
  // T and Z are quoted literals in the pattern; the Z is correct only because the zone argument is
  // fixed to UTC.
  return {base::i18n::formatDate(row.at, "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", "en", "UTC"),
          ulvi::DateTimeHelper::formatUtcToLocal(utc, "dd.MM.yyyy", "", timeZone),
          ulvi::DateTimeHelper::formatUtcToLocal(utc, "HH:mm:ss", "", timeZone),
          row.organization,
          row.roomset,
          row.room,
          row.type,
          row.reference,
          row.isTest ? (*row.isTest ? "true" : "false") : ""};
}

std::string exportTimeZone() {
  std::string zone = base::i18n::localTimeZoneId();
  try {
    // A trial run on the epoch: the text is discarded, and only whether the formatter throws on
    // this zone name matters.
    base::i18n::formatDate(std::chrono::system_clock::time_point{}, "HH", "en", zone);
  } catch (const std::exception&) {
    return {};
  }
  return zone;
}

// The name is exact to the minute, so exports started at 14:05:10 and 14:05:50 propose the same
// file name.
std::string alertExportFileName(std::chrono::system_clock::time_point now) {
  return "ulvi_live_report_" + base::i18n::formatDate(now, "yyyy-MM-dd_HH-mm", "en") + ".xlsx";
}

void writeAlertWorkbook(const std::filesystem::path& target, const std::vector<AlertExportRow>& rows,
                        XlsxSheet::Existing existing) {
  // Checked before the sheet is constructed, so an empty list never gets as far as opening one on
  // `target`.
  if (rows.empty()) throw std::runtime_error(ulvi::tr(kNothingToExport));
  XlsxSheet sheet(target, kAlertSheetName, existing);
  sheet.header(std::vector<std::string>(kAlertExportKeys.begin(), kAlertExportKeys.end()), kAlertColumnWidth);
  // The machine's zone once, not twice a row: each look-up reads the zone files.
  const std::string zone = exportTimeZone();
  for (const auto& r : rows) sheet.row(alertExportCells(r, zone));
  // Reached only when every row went in; an exception in the loop leaves the function without a
  // commit.
  sheet.commit();
}

base::async::Task<void> downloadAlertsXlsx(std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts,
                                           std::shared_ptr<ulvi::file_export::SaveDialog> dialog,
                                           std::function<void(ExportMessage)> show) {
  std::exception_ptr failure;
  try {
    // Taken before the dialog opens, so the name carries the time of the request and not of the
    // user's confirmation.
    const auto fileName = alertExportFileName(base::sys::Clock::current().now());
    // Copied now: the alerts live on the loop, the worker sees only plain rows.
    auto rows = std::make_shared<const std::vector<AlertExportRow>>(alertExportRows(alerts));
    // The parameter lives in the coroutine frame and would otherwise hold the alerts during the
    // whole wait for the dialog and the write.
    alerts.clear();
    if (rows->empty()) throw std::runtime_error(ulvi::tr(kNothingToExport));
    ulvi::file_export::SaveFileRequest request;
    request.title = ulvi::tr(kSaveDialogTitle);
    request.fileName = fileName;
    request.extension = ".xlsx";
    request.missingDownloads = ulvi::file_export::MissingDownloads::fail;
    // Captures the shared pointer by value, so the rows stay alive as long as any copy of the
    // callback does, and copying it does not copy the rows.
    auto write = [rows](const std::filesystem::path& target, XlsxSheet::Existing existing) {
      writeAlertWorkbook(target, *rows, existing);
    };
    const auto saved = co_await ulvi::file_export::saveFile(*dialog, std::move(request), std::move(write));
    if (saved.inDownloads && show)
      show({ExportMessage::Kind::info, ulvi::tr("insights.export.saved") + ": " + saved.path.string(),
            std::chrono::seconds(5)});
    if (show) show({ExportMessage::Kind::success, ulvi::tr("common.excel.generated_success"), std::chrono::seconds(5)});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && show)
    show({ExportMessage::Kind::error, ulvi::tr("tevra.error_generating_excel") + ": " + errorText(failure),
          std::chrono::seconds(5)});
}

}  // namespace tevra::insights
