// The alert XLSX export at 100,000 alerts: the copy into plain rows (on the loop), the formatting and the
// workbook write (on the worker), and the peak resident memory, each printed on its own. Nothing asserted.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tevra/presentation/features/insights/store/alert_export.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace {

// Builds synthetic alerts in memory, then times the export's stages one after another on the main
// thread, with no loop or worker behind them. The alerts are copied into rows, and those rows feed
// both cell passes and the workbook, so the copy has to come first. Memory is the process's
// high-water mark, which never falls, so it is read once before the export and again at the end.
long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
  std::vector<std::shared_ptr<ulvi::ObservableAlert>> alerts;
  alerts.reserve(static_cast<std::size_t>(count));
  const std::int64_t start = 1740834309123000;  // 2025-03-01T13:05:09.123Z
  for (int i = 0; i < count; ++i) {
    ulvi::AlertInit init;
    init.id = "alert-" + std::to_string(i);
    // Dates are in microseconds and step back one minute per alert, so 100,000 alerts reach back
    // 99,999 minutes, about 69 days.
    init.date = {start - static_cast<std::int64_t>(i) * 60'000'000, true};
    init.organizationLabel = "Residence Les Tilleuls";
    init.roomset = "Wing " + std::to_string(i % 12);
    // Every seventh alert, starting with the first, keeps its room unset, so the export also meets
    // rows without one.
    if (i % 7) init.room = "Room " + std::to_string(i % 240);
    init.type = ulvi::AlertType::fall;
    init.isTest = i % 50 == 0;
    alerts.push_back(std::make_shared<ulvi::ObservableAlert>(std::move(init)));
  }
  const long rssBefore = peakRssKb();

  auto t0 = std::chrono::steady_clock::now();
  const auto rows = tevra::insights::alertExportRows(alerts);
  const double copyMs = msSince(t0);

  // The cells alone, the machine's zone looked up for each local cell against once for the export.
  t0 = std::chrono::steady_clock::now();
  std::size_t cells = 0;
  // Both passes add to the same count, and the check below reads it, so the formatting has a used
  // result.
  for (const auto& r : rows) cells += tevra::insights::alertExportCells(r).size();
  const double zonePerCellMs = msSince(t0);
  t0 = std::chrono::steady_clock::now();
  // The single lookup sits inside the timed span, so the second figure carries its full cost.
  const std::string zone = tevra::insights::exportTimeZone();
  for (const auto& r : rows) cells += tevra::insights::alertExportCells(r, zone).size();
  const double zoneOnceMs = msSince(t0);
  // With a count of 0 there are no cells, and the run ends here with status 1 before a workbook is
  // written.
  if (cells == 0) return 1;

  // The process id in the name keeps two runs at the same time from writing the same file.
  const auto target =
      std::filesystem::temp_directory_path() / ("alert_xlsx_bench_" + std::to_string(getpid()) + ".xlsx");
  t0 = std::chrono::steady_clock::now();
  tevra::insights::writeAlertWorkbook(target, rows, ulvi::file_export::XlsxSheet::Existing::replace);
  const double writeMs = msSince(t0);
  const auto bytes = std::filesystem::file_size(target);
  std::filesystem::remove(target);

  std::printf("alerts           %d\n", count);
  std::printf("loop: copy       %.1f ms\n", copyMs);
  std::printf("worker: write    %.1f ms (%ju bytes)\n", writeMs, static_cast<std::uintmax_t>(bytes));
  std::printf("cells alone      %.1f ms with the zone resolved once (%.1f ms looking it up for each cell)\n",
              zoneOnceMs, zonePerCellMs);
  // This peak also covers the alerts, still held, and both cell passes, not the workbook alone.
  std::printf("peak RSS         %ld kB (%ld kB before the export)\n", peakRssKb(), rssBefore);
  return 0;
}
