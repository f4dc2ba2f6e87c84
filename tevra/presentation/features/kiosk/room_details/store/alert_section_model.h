#pragma once

// What one detection's section of the detection settings shows, worked out without widgets: the three
// detections, the one-line summary of when a detection is active, and the threshold choices.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ulvi_common/core/models/schedules/timeschedule_item.h"

namespace tevra::kiosk {

enum class AlertConfigurationSectionType { bedExit, ltm, nbr };

// "bedExit", "ltm", "nbr".
std::string_view nameOf(AlertConfigurationSectionType type);
// "AlertConfigurationSectionType." followed by the name.
std::string toString(AlertConfigurationSectionType type);

// Everything a section is given but its callbacks. Texts are translation keys.
struct AlertSectionState {
  AlertConfigurationSectionType type = AlertConfigurationSectionType::bedExit;
  std::string titleKey;
  bool isOpenApiRoom = false;
  bool optionsVisible = false;
  bool isEnabled = false;
  bool isAlwaysEnabled = false;
  bool isSaving = false;
  bool isToggling = false;
  bool isDisabled = false;
  std::optional<std::string> disabledReason;
  std::vector<ulvi::TimescheduleItem> scheduleItems;
  bool hasThreshold = false;
  std::optional<std::int64_t> threshold;

  // The reason shown when the section refuses a control.
  std::string refusalKey() const { return disabledReason.value_or("common.dialog.sensor_must_be_enabled"); }
  // Mode and threshold choices open the refusal dialog instead of acting.
  bool refusesChoices() const { return !isEnabled || isSaving; }
  friend bool operator==(const AlertSectionState&, const AlertSectionState&) = default;
};

// A translation key with the texts that replace its placeholders ("{count}" and the like).
struct FilledText {
  std::string key;
  std::vector<std::pair<std::string, std::string>> fill;
  // The key's text in the interface language with the placeholders replaced.
  std::string text() const;
  friend bool operator==(const FilledText&, const FilledText&) = default;
};

// The summary under a closed section's title; always on wins over any ranges.
FilledText configurationSummary(bool isAlwaysEnabled, const std::vector<ulvi::TimescheduleItem>& items);

// One choice of the threshold list: the minutes it stands for and its text.
struct ThresholdOption {
  std::int64_t minutes = 0;
  std::string text;
};
// The instant alert (0), then 1 minute and 5 to 60 minutes in steps of 5.
std::vector<ThresholdOption> thresholdOptions();
// The text of a threshold: the instant text for 0, else its minutes text (also for a value that is no option).
std::string thresholdText(std::int64_t minutes);

}  // namespace tevra::kiosk
