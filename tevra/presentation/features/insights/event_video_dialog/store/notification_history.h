#pragma once

// The notification history of one alert, read from its notification list (calls, text messages, scripts and
// sensor feedback that the servers attach to it): records normalised and de-duplicated, each described
// (status, time, subject, error, message), grouped by channel with the time since the step before.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json_fwd.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::insights::video {

using Translate = std::function<std::string(std::string_view key)>;

// "Thu, 05 Mar 2024 09:15:02 +0200" as the UTC instant. Throws std::invalid_argument: "Format de timestamp
// Twilio invalide: <text>" when nothing matches, "Mois invalide: <month>" for an unknown month (exact case).
ulvi::wire::DateTime parseTwilioTimestamp(std::string_view text);
std::optional<ulvi::wire::DateTime> tryParseTwilioTimestamp(std::string_view text);

// +45s, +2m05s (whole seconds; a negative difference counts as its size).
std::string formatDelta(std::int64_t seconds);

// The records of a notification list: an element with an inner "data" map is that map, another map is
// itself, anything else an empty record; repeats of the five keys "CallSid", "Direction", "CallStatus",
// "Timestamp" and "SequenceNumber" (a missing value counting as a value of its own) are dropped, the first
// kept.
std::vector<base::json::Json> notificationRecords(const std::vector<base::json::Json>& list);

struct RecordDescription {
  std::string status;  // translated "tevra.twilio_status.<status>", the word itself, or "Unknown"
  std::string time;    // local HH:mm:ss, the raw text when unreadable, "Unknown" when missing
  std::optional<ulvi::wire::DateTime> parsed;
  std::string subject;
  std::optional<std::string> channelId;
  std::optional<std::string> called;
  bool isError = false;
  bool absorbed = false;  // "CallStatus" exactly "absorbed"
  std::optional<std::string> message;
};

// `localTime` formats an instant as local HH:mm:ss; none: DateTimeHelper's.
RecordDescription describeRecord(const base::json::Json& record, const Translate& translate,
                                 const std::function<std::string(const ulvi::wire::DateTime&)>& localTime = {});

struct HistoryEntry {
  RecordDescription record;
  std::string time;                  // empty at the same second as the step before
  std::optional<std::string> delta;  // "+45s"
};

struct ChannelGroup {
  std::string subject;
  std::optional<std::string> channelId;  // the first record's
  std::vector<HistoryEntry> entries;
  std::optional<std::string> number;  // the called numbers other than the subject, " · " between them
};

// Groups in order of first appearance, each with its entries' times and deltas.
std::vector<ChannelGroup> groupByChannel(const std::vector<RecordDescription>& records);

// The whole: records, descriptions, groups.
std::vector<ChannelGroup> notificationHistory(
    const std::vector<base::json::Json>& list, const Translate& translate,
    const std::function<std::string(const ulvi::wire::DateTime&)>& localTime = {});

}  // namespace tevra::insights::video
