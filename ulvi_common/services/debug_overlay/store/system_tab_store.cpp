/*
 * Keeps the system facts in observable strings and formats them in two ways: as rows for the cards
 * and as one text block for the log. The strings start as "Unknown" until load() fills them. User
 * and kiosk data are not stored but asked from the sources on each call, so they can change
 * without another load().
 */
#include "ulvi_common/services/debug_overlay/store/system_tab_store.h"

#include <array>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::debug_overlay {

std::string roleName(std::optional<std::int64_t> role) {
  // The position in this array is the role number, so entries must not be reordered: role 3 is
  // "Doctor".
  static constexpr std::array<const char*, 12> kNames{"Kiosk",       "Corvinta",    "Nurse",     "Doctor",
                                                      "Admin",       "Karvo Admin", "Worker",    "Sensors",
                                                      "Electrician", "Rasbpi",      "Moderator", "Med Admin"};
  const auto r = role.value_or(0);
  // The lower bound is checked before the cast to size_t, where a negative number would become a
  // huge index. Roles -1 and 12 both end in the "Unknown (n)" text.
  if (r >= 0 && r < static_cast<std::int64_t>(kNames.size())) return kNames[static_cast<std::size_t>(r)];
  return "Unknown (" + std::to_string(r) + ")";
}

SystemTabStore::SystemTabStore(DebugOverlaySources sources) : sources_(std::move(sources)) {}

void SystemTabStore::load() {
  try {
    // The batch lives until the end of the try block and so spans all the sets below; when
    // something throws, it is destroyed before the handler logs.
    base::rx::Batch batch;
    osName_.set("Linux");
    deviceName_.set("Linux Machine");
    modeName_.set("Release");
    // Without a package source, or when it returns nothing, version and build keep their previous
    // values.
    if (const auto info = sources_.packageInfo ? sources_.packageInfo() : std::nullopt) {
      appVersion_.set(info->version);
      buildNumber_.set(info->buildNumber);
    }
  } catch (const std::exception& e) {
    Logger::instance().debugError("Error loading system info: ", e);
  }
}

InfoRows SystemTabStore::applicationRows() const {
  return {{"Version", appVersion()}, {"Build", buildNumber()}, {"Mode", modeName()}};
}

InfoRows SystemTabStore::platformRows(int width, int height) const {
  return {
      {"OS", osName()}, {"Device", deviceName()}, {"Screen", std::to_string(width) + " x " + std::to_string(height)}};
}

InfoRows SystemTabStore::userRows() const {
  // Each source is a callable that may be unset, so it is tested before it is called.
  const auto user = sources_.user ? sources_.user() : nullptr;
  if (!user) return {};
  const bool kiosk = sources_.isKioskDevice && sources_.isKioskDevice();
  return {{"Username", user->username().value_or("N/A")},
          {"Organization", user->organizationLabel().value_or("N/A")},
          {"Role", roleName(user->role())},
          {"Kiosk Mode", kiosk ? "Yes" : "No"}};
}

std::string SystemTabStore::systemInfoText(int width, int height) const {
  const auto user = sources_.user ? sources_.user() : nullptr;
  const bool kiosk = sources_.isKioskDevice && sources_.isKioskDevice();
  // A missing user and a user without a username give the same text here.
  std::string username = user && user->username() ? *user->username() : "Not logged in";
  std::string out;
  out += "Tevra System Information\n";
  out += std::string(23, '=') + "\n";
  // The block reads the fields with peek(), not through the tracked getters that the rows use.
  out += "Version: " + appVersion_.peek() + "\n";
  out += "Build: " + buildNumber_.peek() + "\n";
  out += "Mode: " + modeName_.peek() + "\n";
  out += "Platform: " + osName_.peek() + "\n";
  out += "Device: " + deviceName_.peek() + "\n";
  out += "Screen: " + std::to_string(width) + " x " + std::to_string(height) + "\n";
  out += "User: " + username + "\n";
  out += "Organization: " + (user ? user->organizationLabel().value_or("N/A") : std::string("N/A")) + "\n";
  out += "Role: " + (user ? roleName(user->role()) : std::string("N/A")) + "\n";
  out += std::string("Kiosk Mode: ") + (kiosk ? "true" : "false") + "\n";
  return out;
}

void SystemTabStore::copySystemInfo(int width, int height) const {
  Logger::instance().user("SYSTEM_INFO: " + systemInfoText(width, height));
}

}  // namespace ulvi::debug_overlay
