#pragma once

// The core server's alert rows as observable alerts. UlviCoreAlert is one row of an alert report answer;
// AlertChild is one alert the server folded into a grouped row ("children"). Both are built on the loop
// (their cells are observable): from the JSON map of a row, or from a row a worker decoded straight from the
// answer's text (UlviCoreReportPage) with the same conversion.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace ulvi::syncer {

// What the conversion of a row reads, before any cell exists: pure, so a worker can make it.
struct UlviCoreAlertRow {
  struct Child {
    AlertInit init;
    bool hasVideo = false;
    bool videoAvailable = false;
    std::string video;
    TwilioList twilioList;
  };
  AlertInit init;  // without children and instance URL
  std::vector<Child> children;
  bool hasVideo = false;
  bool videoAvailable = false;
  std::string video;
  std::string externalID;
  std::optional<std::string> ulvicoreAlertId;
  std::optional<std::string> ulvicoreCaptureId;
  std::optional<std::string> roomOid;
  std::optional<std::string> coveringAlertId;
  std::optional<std::string> groupKey;
  bool isValidated = false;
  bool hidden = false;  // "clientHiddenAt" was given: the two below are set
  std::optional<wire::DateTime> clientHiddenAt;
  std::optional<std::string> clientHiddenBy;
};

// One row of a page as the worker left it: the row, or why it did not convert; and the error lines its dates
// asked for, which the loop writes (readers do not log).
struct DecodedUlviCoreRow {
  std::optional<UlviCoreAlertRow> row;
  std::string error;     // when there is no row
  std::string id = "?";  // the row's "id" text, for the log of a row that did not convert
  std::vector<std::string> dateErrors;
};

// A page of the core server's alert report ("/report/ng_alerts"), decoded from its text with no JSON tree:
// what the full fetch reads of "data", and its rows.
struct UlviCoreReportPage {
  bool alertsIsList = false;
  std::string alertsType = "null";             // the JSON type of "alerts", for the log of a failed attempt
  std::optional<std::int64_t> totalCount;      // pagination's, when an integer
  std::optional<bool> hasNextPage;             // pagination's, when a bool
  std::optional<base::json::Json> statistics;  // an object, handed whole to the statistics store
  bool compact = false;
  std::int64_t compactSkipped = 0;
  std::optional<std::string> compactReason;  // its text form
  std::int64_t length = 0;                   // the answer's text length
  std::vector<DecodedUlviCoreRow> rows;
};

// The page, when the text is JSON holding an object; none otherwise. Pure: run on a worker.
std::optional<UlviCoreReportPage> decodeUlviCoreReportPage(std::string_view text);
// One row's JSON map decoded the same way (what UlviCoreAlert::fromJson reads, with its failure as text).
DecodedUlviCoreRow decodeUlviCoreRow(const base::json::Json& row);

class UlviCoreAlert final : public ObservableAlert {
 public:
  UlviCoreAlert(AlertInit init, std::string video, std::string externalID);

  // The alert of a decoded row (on the loop: it makes the cells).
  static std::shared_ptr<UlviCoreAlert> fromRow(UlviCoreAlertRow row, const std::string& baseUrl);
  // Writes a decoded row's date errors to the log, as the conversion of a JSON map does.
  static void logDateErrors(const std::vector<std::string>& errors);

  // Throws sp::AlertConversionError when "type" is missing or a value is of another kind than the row's
  // format gives it (an unreadable "date" only logs and reads as the local epoch).
  static std::shared_ptr<UlviCoreAlert> fromJson(const base::json::Json& row, const std::string& baseUrl);
  // None stays none, a bool stays itself, a text is true exactly when it reads "true" in any case; anything
  // else is false.
  static std::optional<bool> _parseBoolValue(const base::json::Json& value);

  // The row's id, else its capture id: what its video is looked up by.
  std::string video() const override { return video_; }
  const std::string& externalID() const { return externalID_; }

 protected:
  bool sameOwnValues(const ObservableAlert& other) const override {
    return externalID_ == static_cast<const UlviCoreAlert&>(other).externalID_;
  }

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
