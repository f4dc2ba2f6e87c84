/*
 * Turns an organization's rooms into an xlsx sheet of LAN and WLAN MAC addresses and saves it
 * through a dialog. macRoomFacts copies plain values out of the observables, macRows cleans,
 * deduplicates and sorts them, and exportMacAddresses hands the rows to the save flow, which gets
 * writeMacWorkbook as a callback for the path it settles on. A failed save is logged and reported
 * through show instead of being thrown.
 */
#include "tevra/presentation/features/admin/sotra/sensors/store/mac_addresses_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/utils/export/file_names.h"
#include "ulvi_common/utils/export/save_file_flow.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::sotra::sensors {
namespace {

using ulvi::file_export::XlsxSheet;

constexpr double kNarrowColumn = 18;
// Wider, since a MAC address written with colons takes 17 characters.
constexpr double kMacColumn = 22;

std::string trimmedMac(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::string();
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Rethrows to get at the exception's type. Anything not derived from std::exception falls through
// to "unknown error".
std::string exportErrorText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    // The save flow's own wording for the missing folder is not this screen's.
    if (std::string_view(e.what()) == ulvi::file_export::kDownloadsMissing)
      return ulvi::tr("sotra.sensors.export.no_downloads");
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

}  // namespace

// Placeholders for a missing address become nullopt. The comparison is exact, after trimming, and
// other text passes through unchecked: " aa:bb " comes back as "aa:bb".
std::optional<std::string> cleanMac(std::string_view mac) {
  auto out = trimmedMac(mac);
  if (out.empty() || out == "unkown" || out == "unknown" || out == "00:00:00:00:00:00") return std::nullopt;
  return out;
}

std::vector<MacRow> macRows(const std::vector<MacRoomFacts>& rooms) {
  std::vector<MacRow> out;
  std::set<std::string> seen;
  for (const auto& room : rooms) {
    const auto lan = cleanMac(room.lanMac);
    const auto wlan = cleanMac(room.wlanMac);
    // Tested before the identifier is recorded: if a room comes first without an address and again
    // with one, the second is still taken.
    if (!lan && !wlan) continue;
    // The first row of an identifier wins. Rooms without an identifier are not compared and are
    // all kept.
    if (room.oid && !seen.insert(*room.oid).second) continue;
    out.push_back(MacRow{room.roomsetLabel.value_or(""), room.label.value_or(""), room.hostname.value_or(""),
                         room.serial.value_or(""), lan.value_or(""), wlan.value_or("")});
  }
  // Plain string order, by roomset and then by room: "Room 10" comes before "Room 2", and rows
  // without a roomset come first. Rows equal in both keep their input order.
  std::stable_sort(out.begin(), out.end(), [](const MacRow& a, const MacRow& b) {
    return std::tie(a.roomset, a.room) < std::tie(b.roomset, b.room);
  });
  return out;
}

std::vector<MacRoomFacts> macRoomFacts(const ulvi::ObservableOrganization& organization) {
  std::vector<MacRoomFacts> out;
  for (const auto& room : organization.allRooms().items()) {
    if (!room) continue;
    MacRoomFacts f;
    f.oid = room->oid();
    // A room outside any roomset keeps an unset label, which macRows writes as an empty cell.
    if (const auto rs = room->roomset()) f.roomsetLabel = rs->label();
    f.label = room->label();
    f.hostname = room->hostname();
    f.serial = room->serial();
    f.lanMac = room->lan_mac();
    f.wlanMac = room->wlan_mac();
    out.push_back(std::move(f));
  }
  return out;
}

// Month and day are padded to two digits (3 becomes "03"), so the names of one organization sort
// by date.
std::string macFileName(const std::string& organizationLabel, int year, int month, int day) {
  // The label is outside text: "/" or ".." must not take the file out of its folder.
  return ulvi::file_export::safeFileComponent(
      fmt::format("{}_mac_whitelist_{:04d}-{:02d}-{:02d}.xlsx", organizationLabel, year, month, day));
}

void writeMacWorkbook(const std::filesystem::path& target, const std::vector<MacRow>& rows,
                      XlsxSheet::Existing existing) {
  XlsxSheet sheet(target, kMacSheetName, existing);
  // Titles, widths and the cells of each row below share one column order; a change to one must be
  // made in all three.
  sheet.header({"roomset", "room", "hostname", "serial", "LAN MAC", "WLAN MAC"},
               std::vector<double>{kNarrowColumn, kNarrowColumn, kNarrowColumn, kNarrowColumn, kMacColumn, kMacColumn});
  for (const auto& r : rows) sheet.row({r.roomset, r.room, r.hostname, r.serial, r.lanMac, r.wlanMac});
  // Reached only when every row went in; an exception before it skips the commit.
  sheet.commit();
}

base::async::Task<void> exportMacAddresses(std::vector<MacRow> rows, std::string fileName,
                                           std::shared_ptr<ulvi::file_export::SaveDialog> dialog,
                                           std::function<void(MacExportMessage)> show) {
  // Capturing show by reference holds across the await, because the parameter lives in the
  // coroutine's frame.
  auto tell = [&show](MacExportMessage m) {
    if (show) show(std::move(m));
  };
  // With nothing to write, the user gets a warning and no dialog opens.
  if (rows.empty()) {
    tell({MacExportMessage::Kind::warning, "sotra.overview.mac_export.empty", ""});
    co_return;
  }
  std::exception_ptr failure;
  try {
    // The write callback shares ownership of the rows, so they last as long as the save flow keeps
    // it, and the count is still at hand for the success message.
    auto shared = std::make_shared<const std::vector<MacRow>>(std::move(rows));
    ulvi::file_export::SaveFileRequest request;
    request.title = kMacSaveDialogTitle;
    request.fileName = fileName;
    request.extension = ".xlsx";
    // A missing folder then ends in the failure that exportErrorText translates.
    request.missingDownloads = ulvi::file_export::MissingDownloads::fail;
    auto write = [shared](const std::filesystem::path& target, XlsxSheet::Existing existing) {
      writeMacWorkbook(target, *shared, existing);
    };
    // dialog must not be null. The coroutine's own shared_ptr keeps it alive until the save is
    // over.
    auto saving = ulvi::file_export::saveFile(*dialog, std::move(request), std::move(write));
    const auto saved = co_await std::move(saving);
    // A file put in the downloads folder gives two messages: its path first, then the success with
    // the row count.
    if (saved.inDownloads) tell({MacExportMessage::Kind::info, "", "Saved: " + saved.path.string()});
    tell({MacExportMessage::Kind::success, "sotra.overview.mac_export.success", std::to_string(shared->size())});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    ulvi::Logger::instance().userError("MacAddressesExporter: export failed", failure);
    tell({MacExportMessage::Kind::error, "sotra.overview.mac_export.error", exportErrorText(failure)});
  }
}

}  // namespace tevra::admin::sotra::sensors
