#pragma once

// The MAC address whitelist of an organization without GTK: one row per sensor that has a wired or Wi-Fi MAC
// address (each room identifier once, sorted by care unit then room label), written as the one-sheet
// workbook "MAC addresses", and the export flow: the save dialog, else the Downloads folder under a name
// that replaces nothing, and the messages the screen shows, in order.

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
class ObservableOrganization;
}
namespace ulvi::file_export {
class SaveDialog;
}

namespace tevra::admin::sotra::sensors {

inline constexpr std::string_view kMacSheetName = "MAC addresses";
inline constexpr const char* kMacSaveDialogTitle = "Save MAC whitelist";

struct MacRoomFacts {
  std::optional<std::string> oid;
  std::optional<std::string> roomsetLabel;
  std::optional<std::string> label;
  std::optional<std::string> hostname;
  std::optional<std::string> serial;
  std::string lanMac;
  std::string wlanMac;
};

struct MacRow {
  std::string roomset, room, hostname, serial, lanMac, wlanMac;
  friend bool operator==(const MacRow&, const MacRow&) = default;
};

// Trimmed; empty, "unkown", "unknown" and "00:00:00:00:00:00" are none.
std::optional<std::string> cleanMac(std::string_view mac);
std::vector<MacRow> macRows(const std::vector<MacRoomFacts>& rooms);
// On the loop: the organization's rooms read into facts, in order.
std::vector<MacRoomFacts> macRoomFacts(const ulvi::ObservableOrganization& organization);
// label + "_mac_whitelist_" + yyyy-MM-dd + ".xlsx", made one safe path component.
std::string macFileName(const std::string& organizationLabel, int year, int month, int day);
// Any thread: the workbook at `target`.
void writeMacWorkbook(const std::filesystem::path& target, const std::vector<MacRow>& rows,
                      ulvi::file_export::XlsxSheet::Existing existing);

struct MacExportMessage {
  enum class Kind { warning, info, success, error };
  Kind kind = Kind::info;
  std::string key;   // a translation key, or empty with `text`
  std::string text;  // the value of "{count}" or "{error}", or the whole text without a key
  friend bool operator==(const MacExportMessage&, const MacExportMessage&) = default;
};

// Never throws; `show` hears the messages (none when the export found nothing to write but the empty one).
base::async::Task<void> exportMacAddresses(std::vector<MacRow> rows, std::string fileName,
                                           std::shared_ptr<ulvi::file_export::SaveDialog> dialog,
                                           std::function<void(MacExportMessage)> show);

}  // namespace tevra::admin::sotra::sensors
