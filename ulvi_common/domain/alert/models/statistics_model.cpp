/*
 * Gives the statistics records their text, hash and JSON forms, and builds the empty model. The
 * text and hashOf overloads pick the handling by type and recurse through lists, maps and
 * optionals down to plain values. Each record's toString feeds its fields to Fields, and its hash
 * feeds them to hashAll. The three forms list the fields by hand, so a new field has to be added
 * to each of them.
 */
#include "ulvi_common/domain/alert/models/statistics_model.h"

#include <functional>
#include <typeinfo>

#include "base/json/json.h"

namespace ulvi {

namespace {

using base::json::Json;

// ---- text form: "Name(field: value, ...)", absent values as "null" ----

std::string text(std::int64_t v) { return std::to_string(v); }
// Strings are neither quoted nor escaped, so the text is for reading and cannot be parsed back
// reliably.
std::string text(const std::string& v) { return v; }
// Takes any type with a toString method, which is how a record nested in another prints itself.
template <class T>
std::string text(const T& v) requires requires {
  v.toString();
}
{ return v.toString(); }
// A list of 1 and 2 gives "[1, 2]", an empty one "[]".
template <class T>
std::string text(const std::vector<T>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + text(list[i]);
  return out + "]";
}
std::string text(const DateCounts& map) {
  std::string out = "{";
  bool first = true;
  for (const auto& [date, count] : map) {
    out += (first ? "" : ", ") + wire::formatDateTime(date) + ": " + std::to_string(count);
    first = false;
  }
  return out + "}";
}
// Stands after the other overloads because, for numbers and standard types, its inner call finds
// only those declared above it.
template <class T>
std::string text(const std::optional<T>& v) {
  return v ? text(*v) : "null";
}

// Builds the text in the order of the add calls: Fields("TimeData").add("days", 1).add("hours",
// 2).done() gives "TimeData(days: 1, hours: 2)".
class Fields {
 public:
  explicit Fields(const char* name) : out_(std::string(name) + "(") {}
  template <class T>
  Fields& add(const char* name, const T& value) {
    out_ += (first_ ? "" : ", ") + std::string(name) + ": " + text(value);
    first_ = false;
    return *this;
  }
  std::string done() { return out_ + ")"; }

 private:
  std::string out_;
  bool first_ = true;
};

// ---- hash: the record type, then every field, collections element by element ----

void mix(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
std::size_t hashOf(std::int64_t v) { return std::hash<std::int64_t>{}(v); }
std::size_t hashOf(const std::string& v) { return std::hash<std::string>{}(v); }
template <class T>
std::size_t hashOf(const T& v) requires requires {
  v.hash();
}
{ return v.hash(); }
// Starts from the length and mixes the elements in order, so the same elements in another order
// normally give another hash.
template <class T>
std::size_t hashOf(const std::vector<T>& list) {
  std::size_t seed = list.size();
  for (const auto& e : list) mix(seed, hashOf(e));
  return seed;
}
// The utc flag counts as well as the microseconds, so equal microseconds with different flags
// normally hash differently.
std::size_t hashOf(const DateCounts& map) {
  std::size_t seed = map.size();
  for (const auto& [date, count] : map) {
    mix(seed, hashOf(date.micros));
    mix(seed, date.utc);
    mix(seed, hashOf(count));
  }
  return seed;
}
// An absent value still mixes in a fixed number, so the position of a missing field affects the
// result.
template <class T>
std::size_t hashOf(const std::optional<T>& v) {
  return v ? hashOf(*v) : 0x51ed27;
}
// Record must be named by the caller, since no argument carries it. The fields are mixed from left
// to right, so their order matters. The type's hash_code may differ between runs of the program,
// so the result must not be stored or sent elsewhere.
template <class Record, class... T>
std::size_t hashAll(const T&... fields) {
  std::size_t seed = typeid(Record).hash_code();
  (mix(seed, hashOf(fields)), ...);
  return seed;
}

// ---- JSON ----

template <class T>
void putIf(Json& out, const char* key, const std::optional<T>& v) {
  // An absent value leaves its key out altogether instead of writing null.
  if (v) out[key] = *v;
}
// For optional records, which are converted by their own toJson.
template <class T>
void putRecordIf(Json& out, const char* key, const std::optional<T>& v) {
  if (v) out[key] = v->toJson();
}
// An absent map and an empty one both give an empty object, so the output does not tell them
// apart.
Json countsJson(const std::optional<DateCounts>& map) {
  Json out = Json::object();
  if (map)
    for (const auto& [date, count] : *map) out[wire::formatDateTime(date)] = count;
  return out;
}

}  // namespace

Json TimeData::toJson() const {
  // Days, hours and minutes are written even when zero; only seconds can be missing.
  Json out = {{"days", days}, {"hours", hours}, {"minutes", minutes}};
  putIf(out, "seconds", seconds);
  return out;
}
std::string TimeData::toString() const {
  return Fields("TimeData")
      .add("days", days)
      .add("hours", hours)
      .add("minutes", minutes)
      .add("seconds", seconds)
      .done();
}
std::size_t TimeData::hash() const { return hashAll<TimeData>(days, hours, minutes, seconds); }
// Zero and negative parts are skipped: 1 day, 0 hours and 5 minutes give "1d 5m", and if nothing
// is left the result is "0s". Nothing is carried over, so 90 minutes stay "90m".
std::string TimeData::toDisplayString() const {
  std::string out;
  auto piece = [&](std::int64_t n, const char* unit) {
    if (n > 0) out += (out.empty() ? "" : " ") + std::to_string(n) + unit;
  };
  piece(days, "d");
  piece(hours, "h");
  piece(minutes, "m");
  if (seconds) piece(*seconds, "s");
  return out.empty() ? "0s" : out;
}

// With all three values absent this is an empty object, not null.
Json SimpleStatsModel::toJson() const {
  Json out = Json::object();
  putRecordIf(out, "average", average);
  putRecordIf(out, "median", median);
  putRecordIf(out, "standardDeviation", standardDeviation);
  return out;
}
std::string SimpleStatsModel::toString() const {
  return Fields("SimpleStatsModel")
      .add("average", average)
      .add("median", median)
      .add("standardDeviation", standardDeviation)
      .done();
}
std::size_t SimpleStatsModel::hash() const { return hashAll<SimpleStatsModel>(average, median, standardDeviation); }

Json RoomAlertsModel::toJson() const {
  Json out = Json::object();
  putIf(out, "roomOid", roomOid);
  putIf(out, "roomName", roomName);
  putIf(out, "roomsetOid", roomsetOid);
  putIf(out, "roomsetLabel", roomsetLabel);
  putIf(out, "estimatedFallsCount", estimatedFallsCount);
  // The one nested record among these fields, hence the different helper.
  putRecordIf(out, "fallRate", fallRate);
  putIf(out, "totalBEAlerts", totalBEAlerts);
  putIf(out, "totalLTMAlerts", totalLTMAlerts);
  putIf(out, "totalNBRAlerts", totalNBRAlerts);
  return out;
}
std::string RoomAlertsModel::toString() const {
  return Fields("RoomAlertsModel")
      .add("roomOid", roomOid)
      .add("roomName", roomName)
      .add("roomsetOid", roomsetOid)
      .add("roomsetLabel", roomsetLabel)
      .add("estimatedFallsCount", estimatedFallsCount)
      .add("fallRate", fallRate)
      .add("totalBEAlerts", totalBEAlerts)
      .add("totalLTMAlerts", totalLTMAlerts)
      .add("totalNBRAlerts", totalNBRAlerts)
      .done();
}
std::size_t RoomAlertsModel::hash() const {
  return hashAll<RoomAlertsModel>(roomOid, roomName, roomsetOid, roomsetLabel, estimatedFallsCount, fallRate,
                                  totalBEAlerts, totalLTMAlerts, totalNBRAlerts);
}

// Writes all five keys whatever is absent, unlike the hourly data, which omits them. The JSON keys
// BE, LTM and NBR are upper case, while toString prints the lower-case field names.
Json EventHistoryData::toJson() const {
  return Json{{"dates", dates},
              {"fall", countsJson(fall)},
              {"BE", countsJson(be)},
              {"LTM", countsJson(ltm)},
              {"NBR", countsJson(nbr)}};
}
std::string EventHistoryData::toString() const {
  return Fields("EventHistoryData")
      .add("dates", dates)
      .add("fall", fall)
      .add("be", be)
      .add("ltm", ltm)
      .add("nbr", nbr)
      .done();
}
std::size_t EventHistoryData::hash() const { return hashAll<EventHistoryData>(dates, fall, be, ltm, nbr); }

// A list that is present but empty still gets its key; only an absent one is left out.
Json HourlyDistributionData::toJson() const {
  Json out = Json::object();
  putIf(out, "hours", hours);
  putIf(out, "fall", fall);
  putIf(out, "BE", be);
  putIf(out, "LTM", ltm);
  putIf(out, "NBR", nbr);
  return out;
}
std::string HourlyDistributionData::toString() const {
  return Fields("HourlyDistributionData")
      .add("hours", hours)
      .add("fall", fall)
      .add("be", be)
      .add("ltm", ltm)
      .add("nbr", nbr)
      .done();
}
std::size_t HourlyDistributionData::hash() const { return hashAll<HourlyDistributionData>(hours, fall, be, ltm, nbr); }

Json StatisticsGraphData::toJson() const {
  Json out = Json::object();
  putRecordIf(out, "eventHistory", eventHistory);
  putRecordIf(out, "hourlyDistribution", hourlyDistribution);
  return out;
}
std::string StatisticsGraphData::toString() const {
  return Fields("StatisticsGraphData")
      .add("eventHistory", eventHistory)
      .add("hourlyDistribution", hourlyDistribution)
      .done();
}
std::size_t StatisticsGraphData::hash() const { return hashAll<StatisticsGraphData>(eventHistory, hourlyDistribution); }

// Each call makes a new object, filled in while still mutable and handed out as const. The counts
// are set to 0 rather than left absent, so readers find a value.
std::shared_ptr<const StatisticsModel> StatisticsModel::empty() {
  auto m = std::make_shared<StatisticsModel>();
  m->estimatedFallsCount = 0;
  m->totalBEAlerts = 0;
  m->totalLTMAlerts = 0;
  m->totalNBRAlerts = 0;
  const TimeData zero{};
  m->callResponseTime = SimpleStatsModel{zero, zero, zero};
  m->alertResponseTime = SimpleStatsModel{zero, zero, zero};
  // The maps and lists are present but empty, so the hourly part still writes all its keys in
  // JSON.
  m->graphData = StatisticsGraphData{
      EventHistoryData{{}, DateCounts{}, DateCounts{}, DateCounts{}, DateCounts{}},
      HourlyDistributionData{std::vector<std::string>{}, std::vector<std::int64_t>{}, std::vector<std::int64_t>{},
                             std::vector<std::int64_t>{}, std::vector<std::int64_t>{}}};
  return m;
}

}  // namespace ulvi
