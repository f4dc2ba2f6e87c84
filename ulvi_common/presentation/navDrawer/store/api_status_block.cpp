/*
 * Derives the status block's contents without touching widgets or the network: an edition gives
 * labelled server addresses, and an entry with its optional health record gives a row's word,
 * level and colour. Separately, it looks for the machine's serial number in two files and takes
 * the first usable text.
 */
#include "ulvi_common/presentation/navDrawer/store/api_status_block.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "ulvi_common/constants/app_config.h"
#include "ulvi_common/services/network_metrics_service.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {

std::vector<ApiStatusEntry> apiStatusEntries(const KarvoApp* app) {
  if (!app) return {};
  std::vector<ApiStatusEntry> entries = {{"OpenAPI", app->API_openapi_url()},
                                         {"Logistic", app->API_ulvicoreLogistic_url()}};
  if (app->enable_API_ulvicoreBrokerEu()) entries.push_back({"Broker", app->API_ulvicoreBrokerEu_url()});
  return entries;
}

// The first failed check decides, so an unreachable server is "Down" whatever its isAuthenticated
// says. Without a record the word is "?" in the same red as "Down"; both keep the row's default
// level, error.
ApiStatusRow apiStatusRow(const ApiStatusEntry& entry, const std::optional<EndpointHealthStatus>& health) {
  ApiStatusRow row;
  row.label = entry.label;
  if (!health) {
    row.word = "?";
    row.dotColor = 0xFFF44336;
  } else if (!health->isAccessible) {
    row.word = "Down";
    row.dotColor = 0xFFF44336;
  } else if (!health->isAuthenticated) {
    row.level = ApiStatusLevel::warning;
    row.word = "Auth";
    row.dotColor = 0xFFFF9800;
  } else {
    row.level = ApiStatusLevel::healthy;
    row.word = "OK";
    row.dotColor = 0xFF4CAF50;
  }
  return row;
}

namespace {

std::optional<std::string> serialIn(const std::filesystem::path& file) {
  // With an error_code, a missing or inaccessible path gives false instead of throwing, and the
  // caller moves on to the next file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  std::string serial = trimmed(text.str());
  std::string lower = serial;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Only the placeholder phrase is matched in lower case, so "To Be Filled" is refused too; the
  // serial itself is returned with its case intact.
  if (serial.empty() || serial == "N/A" || lower.find("to be filled") != std::string::npos) return std::nullopt;
  return serial;
}

}  // namespace

std::optional<std::string> readKioskSerial() {
  try {
    const auto& paths = base::sys::MachinePaths::current();
    if (auto s = serialIn(paths.resolve("/root/.karvo_serial"))) return s;
    auto home = base::sys::Environment::current().get("HOME");
    // An empty HOME would turn the path into "/.karvo_serial" at the root, so it counts as unset.
    if (home && !home->empty())
      if (auto s = serialIn(paths.resolve(*home + "/.karvo_serial"))) return s;
  } catch (...) {
    // An unreadable file is no serial.
  }
  return std::nullopt;
}

}  // namespace ulvi
