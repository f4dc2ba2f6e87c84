#pragma once

// What the test configuration dialog offers: the alert kinds among the channel's trigger kinds, each with the
// alert code the test simulates, and the rooms the channel covers, sorted by name (code-unit order). The
// dialog's result is a TestConfig.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tevra::admin::notifications {

struct CareUnit;

struct TestConfig {
  std::string roomOid;
  std::int64_t alertType = 0;
  friend bool operator==(const TestConfig&, const TestConfig&) = default;
};

struct AlertOption {
  std::string labelKey;
  std::int64_t code = 0;
  friend bool operator==(const AlertOption&, const AlertOption&) = default;
};

struct RoomOption {
  std::string id;
  std::string name;
  friend bool operator==(const RoomOption&, const RoomOption&) = default;
};

// In the order fall, bed exit, long-term exit, no bed return, sensor up, sensor down, reorientation, for the
// kinds `selectedEvents` holds (the sensor defect has no test).
std::vector<AlertOption> _buildAlertOptions(const std::vector<int>& selectedEvents);

// Every room of a selected care unit (by id) and every selected room of the others; each room once, the first
// entry kept; sorted by name.
std::vector<RoomOption> _buildRoomOptions(const std::vector<std::string>& selectedCareUnits,
                                          const std::vector<std::string>& selectedRooms,
                                          const std::vector<std::shared_ptr<CareUnit>>& availableCareUnits);

// What the dialog selects when it opens: the first alert kind; the room only when there is exactly one.
std::optional<std::size_t> initialAlertChoice(const std::vector<AlertOption>& options);
std::optional<std::size_t> initialRoomChoice(const std::vector<RoomOption>& options);

}  // namespace tevra::admin::notifications
