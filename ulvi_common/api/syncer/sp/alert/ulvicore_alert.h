#pragma once

// The core server's alert rows as observable alerts. UlviCoreAlert is one row of an alert report answer;
// AlertChild is one alert the server folded into a grouped row ("children"). Both are built on the loop
// (their cells are observable) from the JSON map of a row.

#include <memory>
#include <optional>
#include <string>

#include "base/json/json_fwd.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace ulvi::syncer {

class UlviCoreAlert final : public ObservableAlert {
 public:
  UlviCoreAlert(AlertInit init, std::string video, std::string externalID);

  // Throws sp::AlertConversionError when "type" is missing or a value is of another kind than the row's
  // format gives it (an unreadable "date" only logs and reads as the local epoch).
  static std::shared_ptr<UlviCoreAlert> fromJson(const base::json::Json& row, const std::string& baseUrl);
  // None stays none, a bool stays itself, a text is true exactly when it reads "true" in any case; anything
  // else is false.
  static std::optional<bool> _parseBoolValue(const base::json::Json& value);

  // The row's id, else its capture id: what its video is looked up by.
  std::string video() const override { return video_; }
  const std::string& externalID() const { return externalID_; }

 private:
  std::string video_;
  std::string externalID_;
};

class AlertChild final : public ObservableAlert {
 public:
  struct Fixed {
    bool hasVideo = false;
    bool videoAvailable = false;
    std::string video;
    TwilioList twilioList;
    wire::DateTime date;
  };
  AlertChild(AlertInit init, Fixed fixed);

  // Throws when a required value ("date", "id", "type", "roomset", "room", "organizationLabel", "video") is
  // missing or of another kind.
  static std::shared_ptr<AlertChild> fromJson(const base::json::Json& child);

  // Fixed at construction: writes through the base's setters change nothing that is read.
  bool hasVideo() const override { return fixed_.hasVideo; }
  bool videoAvailable() const override { return fixed_.videoAvailable; }
  std::string video() const override { return fixed_.video; }
  std::optional<TwilioList> twilioList() const override { return fixed_.twilioList; }
  wire::DateTime date() const override { return fixed_.date; }

 private:
  Fixed fixed_;
};

}  // namespace ulvi::syncer
