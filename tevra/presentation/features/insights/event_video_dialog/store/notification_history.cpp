/*
 * Turns the raw JSON notification list of an alert into the channel groups its history shows, in
 * three passes that notificationHistory chains. The list is first unwrapped and stripped of
 * repeats, then each record becomes a RecordDescription, and last the descriptions are gathered by
 * subject and given their time differences. Records keep the order of the list throughout and
 * nothing is sorted, so both the first-seen order of the groups and the differences depend on the
 * incoming order. Odd input degrades to a fallback text instead of ending the history: an
 * unreadable timestamp, for instance, is shown as it came.
 */
#include "tevra/presentation/features/insights/event_video_dialog/store/notification_history.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <tuple>

#include "base/json/json.h"
#include "ulvi_common/core/extensions/date_time_helper.h"

namespace tevra::insights::video {

namespace {

using base::json::Json;

constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::int64_t kMicros = 1'000'000;

// A value as text: strings as they are, other scalars in their JSON form, absent or null as none.
std::optional<std::string> textAt(const Json& record, const char* key) {
  // Since a number is dumped as its JSON text, a "SequenceNumber" of 3 and one of "3" both read as
  // "3" and compare equal in keyOf.
  if (!record.is_object()) return std::nullopt;
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Lets an empty string count as missing, so that the subject choice in describeRecord falls
// through to its next source.
std::optional<std::string> notEmpty(std::optional<std::string> v) {
  if (v && v->empty()) return std::nullopt;
  return v;
}

// ASCII letters only; bytes of multi-byte characters pass unchanged, whatever the process locale.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The five keys two records are compared by; a missing value is a value of its own (none).
using RecordKey = std::array<std::optional<std::string>, 5>;
RecordKey keyOf(const Json& r) {
  return {textAt(r, "CallSid"), textAt(r, "Direction"), textAt(r, "CallStatus"), textAt(r, "Timestamp"),
          textAt(r, "SequenceNumber")};
}

}  // namespace

ulvi::wire::DateTime parseTwilioTimestamp(std::string_view text) {
  // Built once, at the first call, as compiling a regex is costly. It is searched for, not matched
  // whole, so text around the timestamp is tolerated.
  static const std::regex pattern(R"((\w{3}), (\d{1,2}) (\w{3}) (\d{4}) (\d{2}):(\d{2}):(\d{2}) ([+-]\d{4}))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_search(text.begin(), text.end(), m, pattern))
    throw std::invalid_argument("Format de timestamp Twilio invalide: " + std::string(text));
  const std::string month = m[3].str();
  int monthNumber = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (month == kMonths[i]) monthNumber = static_cast<int>(i) + 1;
  // The pattern takes three word characters as a month, so "MAR" gets this far and is turned down
  // here, the table being compared with exact case.
  if (monthNumber == 0) throw std::invalid_argument("Mois invalide: " + month);
  auto number = [&](int i) { return std::atoi(m[i].str().c_str()); };
  ulvi::wire::CivilTime fields{.year = number(4),
                               .month = monthNumber,
                               .day = number(2),
                               .hour = number(5),
                               .minute = number(6),
                               .second = number(7)};
  // The fields go in as written and the offset is taken off afterwards: 09:15:02 +0200 loses 7200
  // seconds and becomes 07:15:02, while -0530 has sign -1 and so gains 19800 seconds.
  auto at = ulvi::wire::dateTimeOf(fields, true);
  const std::string offset = m[8].str();
  const int sign = offset[0] == '-' ? -1 : 1;
  const int hours = std::atoi(offset.substr(1, 2).c_str());
  const int minutes = std::atoi(offset.substr(3, 2).c_str());
  at.micros -= sign * (hours * 3600LL + minutes * 60LL) * kMicros;
  return at;
}

// Only the two format errors become none; an exception of another type still reaches the caller.
std::optional<ulvi::wire::DateTime> tryParseTwilioTimestamp(std::string_view text) {
  try {
    return parseTwilioTimestamp(text);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

std::string formatDelta(std::int64_t seconds) {
  if (seconds < 0) seconds = -seconds;
  if (seconds < 60) return "+" + std::to_string(seconds) + "s";
  // Minutes are not folded into hours: 125 gives "+2m05s" and 3725 gives "+62m05s". The padding
  // keeps 2m05s from reading as 2m5s.
  const std::int64_t rest = seconds % 60;
  return "+" + std::to_string(seconds / 60) + "m" + (rest < 10 ? "0" : "") + std::to_string(rest) + "s";
}

std::vector<Json> notificationRecords(const std::vector<Json>& list) {
  std::vector<Json> records;
  std::vector<RecordKey> seen;
  for (const Json& element : list) {
    // Anything that is not a map stays this empty record. Its key is five missing values, so
    // several such elements, or maps with none of the five keys, shrink to a single record.
    Json record = Json::object();
    if (element.is_object()) {
      auto data = element.find("data");
      record = data != element.end() && data->is_object() ? *data : element;
    }
    auto key = keyOf(record);
    bool repeated = false;
    // A linear search over the keys kept so far, so the cost grows with the square of the list's
    // length.
    for (const auto& k : seen) repeated = repeated || k == key;
    if (repeated) continue;
    seen.push_back(std::move(key));
    records.push_back(std::move(record));
  }
  return records;
}

RecordDescription describeRecord(const Json& record, const Translate& translate,
                                 const std::function<std::string(const ulvi::wire::DateTime&)>& localTime) {
  // Starts over with an empty map, so that the lookups below can count on an object and every
  // field gets its fallback.
  if (!record.is_object()) return describeRecord(Json::object(), translate, localTime);
  RecordDescription d;
  const auto status = textAt(record, "CallStatus");
  if (!status) {
    d.status = "Unknown";
  } else {
    const std::string key = "tevra.twilio_status." + lower(*status);
    const std::string text = translate(key);
    // A translation that is empty or merely echoes its key counts as missing, and the status is
    // then shown in its own spelling: "Completed" is looked up in lower case but displayed with
    // its capital.
    d.status = text == key || text.empty() ? *status : text;
  }
  d.absorbed = status && *status == "absorbed";

  const auto stamp = record.find("Timestamp");
  if (stamp == record.end() || stamp->is_null()) {
    d.time = "Unknown";
  } else if (stamp->is_string()) {
    const std::string text = stamp->get<std::string>();
    // Stays none for unreadable text, which also keeps this record out of the differences computed
    // in groupByChannel.
    d.parsed = tryParseTwilioTimestamp(text);
    if (d.parsed)
      d.time = localTime ? localTime(*d.parsed) : ulvi::DateTimeHelper::formatUtcToLocalTimeOnly(*d.parsed);
    else {
      d.time = text;
      std::cout << "EventVideoDialog: unreadable notification time: " << text << std::endl;
    }
  } else {
    d.time = stamp->dump();
  }

  // The subject is also the grouping key, so the order of these cases decides which records end up
  // together: label, called number, script, other direction, sensor. A record without a direction
  // counts as sensor feedback.
  const auto direction = textAt(record, "Direction");
  if (auto label = notEmpty(textAt(record, "ChannelLabel"))) {
    d.subject = *label;
  } else if (auto called = notEmpty(textAt(record, "Called"))) {
    d.subject = *called;
  } else if (direction && *direction == "worker2sensor") {
    d.subject = translate("tevra.notif_history.script");
    if (auto script = notEmpty(textAt(record, "ScriptName"))) d.subject += " : " + *script;
  } else if (direction && *direction != "sensor2api") {
    d.subject = *direction;
  } else {
    d.subject = translate("tevra.notif_history.sensor_feedback");
  }
  d.channelId = textAt(record, "ChannelId");
  d.called = textAt(record, "Called");
  // Going through text accepts the JSON value true as well as strings such as "True"; a missing
  // value is no error.
  d.isError = lower(textAt(record, "IsError").value_or("")) == "true";
  d.message = textAt(record, "Message");
  return d;
}

std::vector<ChannelGroup> groupByChannel(const std::vector<RecordDescription>& records) {
  std::vector<ChannelGroup> groups;
  // Runs parallel to groups, index for index, so both must grow together.
  std::vector<std::vector<std::string>> numbers;  // each group's, in order of first appearance
  for (const auto& r : records) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const ChannelGroup& g) { return g.subject == r.subject; });
    if (it == groups.end()) {
      groups.push_back(ChannelGroup{.subject = r.subject, .channelId = r.channelId, .entries = {}, .number = {}});
      numbers.emplace_back();
      // push_back may have moved the elements, which makes the old iterator invalid; it has to be
      // taken anew before use.
      it = std::prev(groups.end());
    }
    it->entries.push_back(HistoryEntry{.record = r, .time = r.time, .delta = {}});
    auto& known = numbers[static_cast<std::size_t>(it - groups.begin())];
    // A number equal to the subject would only repeat the heading, and one already listed is not
    // added again.
    if (r.called && !r.called->empty() && *r.called != r.subject &&
        std::find(known.begin(), known.end(), *r.called) == known.end()) {
      known.push_back(*r.called);
      it->number = it->number ? *it->number + " · " + *r.called : *r.called;
    }
  }
  for (auto& g : groups) {
    // The last entry with a readable time, not simply the entry before: with 07:15:02, an
    // unreadable one and 07:15:47, the third still gets "+45s". The first readable entry of a
    // group has no difference.
    std::optional<ulvi::wire::DateTime> previous;
    for (auto& e : g.entries) {
      const auto& at = e.record.parsed;
      if (at && previous) {
        // Compared in whole seconds. An entry in the same second loses its time and gets no "+0s"
        // either, so it reads as part of the step above it.
        if (at->micros / kMicros == previous->micros / kMicros) {
          e.time.clear();
        } else {
          e.delta = formatDelta((at->micros - previous->micros) / kMicros);
        }
      }
      if (at) previous = at;
    }
  }
  return groups;
}

std::vector<ChannelGroup> notificationHistory(
    const std::vector<Json>& list, const Translate& translate,
    const std::function<std::string(const ulvi::wire::DateTime&)>& localTime) {
  // Repeats have to go before the grouping, or each would show up as a further step of its
  // channel.
  std::vector<RecordDescription> described;
  for (const auto& record : notificationRecords(list))
    described.push_back(describeRecord(record, translate, localTime));
  return groupByChannel(described);
}

}  // namespace tevra::insights::video
