#pragma once

// The guided-installation reminder at the head of the kiosk page's row of new events: whether it shows and
// with which texts, from who is logged in and the organization's onboarding project. Plain values.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"

namespace tevra::kiosk {

inline constexpr const char* kSetupReminderIcon = "assets/icons/v2/settings_icon.svg";
inline constexpr std::uint32_t kSetupReminderAccent = 0xFF4CB3B3;
inline constexpr const char* kSetupRoute = "/admin/sotra/setup";

struct SetupReminderInputs {
  bool isAdmin = false;       // an administrator of the organization
  bool isKarvoAdmin = false;  // one of the maker's administrators
  std::optional<ulvicore::OnboardingProjectDto> project{};
  // The oid of the logged-in user; none or empty: no count of own tasks.
  std::optional<std::string> userOid{};
};

struct SetupReminder {
  std::string titleKey;
  std::string textKey;
  std::string actionKey;
  std::optional<std::int64_t> taskCount;  // set with the "subtitle_with_count" text
  friend bool operator==(const SetupReminder&, const SetupReminder&) = default;
};

std::optional<SetupReminder> setupReminder(const SetupReminderInputs& in);

// The task assignments the project lists under `userOid` (an array or an object of them), 0 when none.
std::int64_t assignedTaskCount(const ulvicore::OnboardingProjectDto& project, const std::string& userOid);

// The reminder's text: its key through `tr`, the first "{count}" replaced by the task count.
std::string setupReminderText(const SetupReminder& r, const std::function<std::string(const std::string&)>& tr);

}  // namespace tevra::kiosk
