#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"

#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/api/syncer/sp/open_api_alert_conversion.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using base::json::Json;
using Dom = simdjson::dom::element;

// The keys the conversion of a row or a child reads. A row's members are sorted into these slots in one pass,
// so each key is looked up once, not once per key tried.
enum Key : std::uint8_t {
  kDate,
  kHandlingCreatedAt,
  kHandlingCreatedAtSnake,
  kS3mp4,
  kS3MP4,
  kValidation,
  kId,
  kVideo,
  kType,
  kHasvideo,
  kHasVideo,
  kTwilio_list,
  kTwiliolist,
  kTwilioList,
  kVideoavailable,
  kVideoAvailable,
  kModerationResult,
  kRoom,
  kRoomset,
  kRoomsetOid,
  kRoomsetOID,
  kRoomset_oid,
  kRoomOID,
  kRoomOid,
  kExternalID,
  kOrganizationLabel,
  kIsTest,
  kChildren,
  kFallId,
  kFallid,
  kCoveringAlertId,
  kGroupKey,
  kClientHiddenAt,
  kClientHiddenBy,
  kKeyCount
};

constexpr std::string_view kKeyNames[kKeyCount] = {"date",
                                                   "alertHandlingCreatedAt",
                                                   "alert_handling_created_at",
                                                   "s3mp4",
                                                   "s3MP4",
                                                   "validation",
                                                   "id",
                                                   "video",
                                                   "type",
                                                   "hasvideo",
                                                   "hasVideo",
                                                   "twilio_list",
                                                   "twiliolist",
                                                   "twilioList",
                                                   "videoavailable",
                                                   "videoAvailable",
                                                   "moderationResult",
                                                   "room",
                                                   "roomset",
                                                   "roomsetOid",
                                                   "roomsetOID",
                                                   "roomset_oid",
                                                   "roomOID",
                                                   "roomOid",
                                                   "externalID",
                                                   "organizationLabel",
                                                   "isTest",
                                                   "children",
                                                   "fallId",
                                                   "fallid",
                                                   "coveringAlertId",
                                                   "groupKey",
                                                   "clientHiddenAt",
                                                   "clientHiddenBy"};

// The slot of `key`, or kKeyCount: candidates grouped by length, then compared.
class KeyIndex {
 public:
  KeyIndex() {
    for (std::uint8_t k = 0; k < kKeyCount; ++k) byLength_[kKeyNames[k].size()].push_back(k);
  }
  std::uint8_t find(std::string_view key) const {
    if (key.size() >= byLength_.size()) return kKeyCount;
    for (std::uint8_t k : byLength_[key.size()])
      if (std::memcmp(kKeyNames[k].data(), key.data(), key.size()) == 0) return k;
    return kKeyCount;
  }

 private:
  std::array<std::vector<std::uint8_t>, 32> byLength_;
};

const KeyIndex& keyIndex() {
  static const KeyIndex index;
  return index;
}

// The two forms a row comes in: nlohmann's tree (a map given to fromJson) and simdjson's DOM (a page's text).
bool isNull(const Json& v) { return v.is_null(); }
bool isNull(Dom v) { return v.is_null(); }
bool isText(const Json& v) { return v.is_string(); }
bool isText(Dom v) { return v.is_string(); }
std::string_view textOf(const Json& v) { return v.get_ref<const std::string&>(); }
std::string_view textOf(Dom v) { return v.get_string().value_unsafe(); }
bool isBool(const Json& v) { return v.is_boolean(); }
bool isBool(Dom v) { return v.is_bool(); }
bool boolOf(const Json& v) { return v.get<bool>(); }
bool boolOf(Dom v) { return v.get_bool().value_unsafe(); }
bool isInteger(const Json& v) { return v.is_number_integer(); }
bool isInteger(Dom v) {
  const auto type = v.type();
  return type == simdjson::dom::element_type::INT64 || type == simdjson::dom::element_type::UINT64;
}
std::int64_t integerOf(const Json& v) { return v.get<std::int64_t>(); }
std::int64_t integerOf(Dom v) {
  if (v.type() == simdjson::dom::element_type::UINT64) return static_cast<std::int64_t>(v.get_uint64().value_unsafe());
  return v.get_int64().value_unsafe();
}
bool isList(const Json& v) { return v.is_array(); }
bool isList(Dom v) { return v.is_array(); }
bool isMap(const Json& v) { return v.is_object(); }
bool isMap(Dom v) { return v.is_object(); }
Json jsonOf(const Json& v) { return v; }
Json jsonOf(Dom v) { return base::json::buildJson(v); }
template <class Each>
void forEachElement(const Json& list, Each each) {
  for (const Json& e : list) each(e);
}
template <class Each>
void forEachElement(Dom list, Each each) {
  // Named first: a range-for over `.value_unsafe()` of the temporary result would read it after its end.
  const simdjson::dom::array array = list.get_array().value_unsafe();
  for (Dom e : array) each(e);
}
template <class Each>
void forEachMember(const Json& map, Each each) {
  for (const auto& [key, value] : map.get_ref<const Json::object_t&>()) each(std::string_view(key), value);
}
template <class Each>
void forEachMember(Dom map, Each each) {
  const simdjson::dom::object object = map.get_object().value_unsafe();
  for (auto [key, value] : object) each(key, value);
}

// A row's known members. A key given twice keeps its last value, as a JSON map does; null is absent.
template <class V>
class Row {
 public:
  explicit Row(const V& map) {
    const KeyIndex& index = keyIndex();
    forEachMember(map, [&](std::string_view key, const V& value) {
      const std::uint8_t k = index.find(key);
      if (k == kKeyCount) return;
      if (isNull(value)) {
        present_ &= ~(std::uint64_t{1} << k);
        return;
      }
      store(k, value);
      present_ |= std::uint64_t{1} << k;
    });
  }
  // The first of `keys` present.
  const V* find(std::initializer_list<Key> keys) const {
    for (Key k : keys)
      if ((present_ >> k) & 1) return at(k);
    return nullptr;
  }

 private:
  void store(std::uint8_t k, const V& value) {
    if constexpr (std::is_same_v<V, Json>) {
      values_[k] = &value;
    } else {
      values_[k] = value;
    }
  }
  const V* at(std::uint8_t k) const {
    if constexpr (std::is_same_v<V, Json>) {
      return values_[k];
    } else {
      return &values_[k];
    }
  }

  std::uint64_t present_ = 0;
  std::array<std::conditional_t<std::is_same_v<V, Json>, const Json*, Dom>, kKeyCount> values_{};
};

[[noreturn]] void wrongKind(Key key, const char* kind) {
  throw sp::AlertConversionError("\"" + std::string(kKeyNames[key]) + "\" is not " + kind);
}

template <class V>
std::optional<std::string> text(const Row<V>& row, std::initializer_list<Key> keys) {
  const V* v = row.find(keys);
  if (!v) return std::nullopt;
  if (!isText(*v)) wrongKind(*keys.begin(), "a text");
  return std::string(textOf(*v));
}

template <class V>
std::optional<bool> flag(const Row<V>& row, std::initializer_list<Key> keys) {
  const V* v = row.find(keys);
  if (!v) return std::nullopt;
  if (!isBool(*v)) wrongKind(*keys.begin(), "a bool");
  return boolOf(*v);
}

template <class V>
int integer(const Row<V>& row, Key key) {
  const V* v = row.find({key});
  if (!v) throw sp::AlertConversionError("\"" + std::string(kKeyNames[key]) + "\" is missing");
  if (!isInteger(*v)) wrongKind(key, "an integer");
  return static_cast<int>(integerOf(*v));
}

template <class V>
std::string required(const Row<V>& row, Key key) {
  auto v = text(row, {key});
  if (!v) throw sp::AlertConversionError("\"" + std::string(kKeyNames[key]) + "\" is missing");
  return std::move(*v);
}

std::optional<std::string> nonEmpty(std::optional<std::string> v) {
  if (v && v->empty()) return std::nullopt;
  return v;
}

template <class V>
std::string textForm(const V& value) {
  return isText(value) ? std::string(textOf(value)) : base::json::dumpJson(jsonOf(value));
}

template <class V>
std::optional<bool> parseBool(const V& value) {
  if (isNull(value)) return std::nullopt;
  if (isBool(value)) return boolOf(value);
  if (isText(value)) {
    std::string lower(textOf(value));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true";
  }
  return false;
}

bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

int daysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "dd/MM/yyyy HH:mm:ss" (day first) or "MM/dd/yyyy HH:mm:ss", as a local wall-clock time.
std::optional<wire::DateTime> slashDate(std::string_view s, bool dayFirst) {
  int a = 0, b = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (s.size() != 19 || s[2] != '/' || s[5] != '/' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
  if (!digits(s, 0, 2, a) || !digits(s, 3, 2, b) || !digits(s, 6, 4, year) || !digits(s, 11, 2, hour) ||
      !digits(s, 14, 2, minute) || !digits(s, 17, 2, second))
    return std::nullopt;
  const int day = dayFirst ? a : b;
  const int month = dayFirst ? b : a;
  if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  return wire::dateTimeOf(wire::CivilTime{year, month, day, hour, minute, second, 0}, false);
}

constexpr wire::DateTime kLocalEpoch{0, false};

// The row's date; none (after its error line) when missing or unreadable.
template <class V>
std::optional<wire::DateTime> rowDate(const Row<V>& row, std::vector<std::string>& errors) {
  const V* v = row.find({kDate});
  if (!v) {
    errors.push_back("Error parsing date: null");
    return std::nullopt;
  }
  if (isText(*v)) {
    const std::string_view s = textOf(*v);
    if (auto iso = wire::parseDateTime(s)) return *iso;
    if (auto local = slashDate(s, true)) return *local;
  }
  errors.push_back("Error parsing date: " + textForm(*v));
  return std::nullopt;
}

template <class V>
std::optional<wire::DateTime> handlingDate(const Row<V>& row, std::vector<std::string>& errors) {
  const V* v = row.find({kHandlingCreatedAt, kHandlingCreatedAtSnake});
  if (!v || !isText(*v)) return std::nullopt;
  auto parsed = wire::parseDateTime(textOf(*v));
  if (!parsed) errors.push_back("Error parsing alertHandlingCreatedAt: " + std::string(textOf(*v)));
  return parsed;
}

template <class V>
TwilioList listOf(const V& list) {
  TwilioList out;
  forEachElement(list, [&](const V& item) { out.push_back(jsonOf(item)); });
  return out;
}

// A child's "twiliolist", "twilioList" or "twilio_list", as AlertRepositoryImpl::extractTwilioList reads it.
template <class V>
TwilioList childTwilioList(const Row<V>& child) {
  for (Key key : {kTwiliolist, kTwilioList, kTwilio_list}) {
    const V* v = child.find({key});
    if (!v) continue;
    if (!isList(*v)) throw std::runtime_error(std::string(kKeyNames[key]) + " is not a list");
    return listOf(*v);
  }
  return {};
}

template <class V>
UlviCoreAlertRow::Child convertChild(const V& value) {
  if (!isMap(value)) throw sp::AlertConversionError("a child is not an object");
  const Row<V> child(value);
  const std::string dateText = required(child, kDate);
  UlviCoreAlertRow::Child out;
  wire::DateTime date = kLocalEpoch;
  bool undated = false;
  if (auto iso = wire::parseDateTime(dateText))
    date = *iso;
  else if (auto local = slashDate(dateText, false))
    date = *local;
  else
    undated = true;
  out.hasVideo = flag(child, {kHasVideo}).value_or(false);
  out.videoAvailable = flag(child, {kVideoAvailable}).value_or(false);
  out.video = required(child, kVideo);
  out.twilioList = childTwilioList(child);

  AlertInit& init = out.init;
  init.apiType = ApiType::ulvicore;
  init.id = required(child, kId);
  init.type = AlertType::fromInt(integer(child, kType));
  init.roomset = required(child, kRoomset);
  init.roomsetOid = text(child, {kRoomsetOid, kRoomset_oid}).value_or("");
  init.room = required(child, kRoom);
  init.organizationLabel = required(child, kOrganizationLabel);
  init.status = std::string();
  init.date = date;
  init.undated = undated;
  init.twilioList = out.twilioList;
  init.children = AlertList{};
  return out;
}

// The conversion of a row; the error lines of its dates go to `errors`, also when it then fails, and its "id"
// text, if any, to `idText` first.
template <class V>
UlviCoreAlertRow convertRow(const V& value, std::vector<std::string>& errors, std::string* idText = nullptr) {
  if (!isMap(value)) throw sp::AlertConversionError("the row is not an object");
  const Row<V> row(value);
  if (const V* given = row.find({kId}); idText && given && isText(*given)) *idText = std::string(textOf(*given));
  const bool recording = nonEmpty(text(row, {kS3mp4, kS3MP4})).has_value();
  const auto validation = text(row, {kValidation});
  std::string id = text(row, {kId}).value_or("");
  std::string capture = text(row, {kVideo}).value_or("");
  std::string key = id.empty() ? capture : id;

  UlviCoreAlertRow out;
  AlertInit& init = out.init;
  init.apiType = ApiType::ulvicore;
  // Without a date the row is shown at the epoch and meets other records by its id only: dated alike, such rows
  // would all name one event.
  const auto date = rowDate(row, errors);
  init.date = date.value_or(kLocalEpoch);
  init.undated = !date;
  init.alertHandlingCreatedAt = handlingDate(row, errors);
  init.status = validation.value_or("UN");
  init.id = key;
  init.type = AlertType::fromInt(integer(row, kType));
  init.room = text(row, {kRoom}).value_or("");
  init.roomset = text(row, {kRoomset}).value_or("");
  init.roomsetOid = text(row, {kRoomsetOid, kRoomsetOID, kRoomset_oid}).value_or("");
  init.organizationLabel = text(row, {kOrganizationLabel}).value_or("");
  init.isTest = flag(row, {kIsTest}).value_or(false);
  init.fallId = text(row, {kFallId, kFallid});
  if (const V* t = row.find({kTwilio_list})) {
    if (!isList(*t)) wrongKind(kTwilio_list, "a list");
    init.twilioList = listOf(*t);
  } else {
    init.twilioList = TwilioList{};
  }
  if (const V* m = row.find({kModerationResult})) init.moderationResult = parseBool(*m);
  if (const V* list = row.find({kChildren})) {
    if (!isList(*list)) wrongKind(kChildren, "a list");
    forEachElement(*list, [&](const V& child) { out.children.push_back(convertChild(child)); });
  }
  out.hasVideo = flag(row, {kHasvideo, kHasVideo}).value_or(recording);
  out.videoAvailable = flag(row, {kVideoavailable, kVideoAvailable}).value_or(recording);
  out.roomOid = text(row, {kRoomOID, kRoomOid});
  out.externalID = text(row, {kExternalID}).value_or("");
  out.coveringAlertId = nonEmpty(text(row, {kCoveringAlertId}));
  out.groupKey = nonEmpty(text(row, {kGroupKey}));
  out.isValidated = validation && !validation->empty() && *validation != "UN";
  if (const V* hidden = row.find({kClientHiddenAt})) {
    out.hidden = true;
    out.clientHiddenAt = wire::parseDateTime(textForm(*hidden));
    out.clientHiddenBy = text(row, {kClientHiddenBy});
  }
  out.ulvicoreAlertId = nonEmpty(std::move(id));
  out.ulvicoreCaptureId = nonEmpty(std::move(capture));
  out.video = std::move(key);
  return out;
}

std::shared_ptr<AlertChild> childAlert(UlviCoreAlertRow::Child child) {
  AlertChild::Fixed fixed;
  fixed.hasVideo = child.hasVideo;
  fixed.videoAvailable = child.videoAvailable;
  fixed.video = std::move(child.video);
  fixed.twilioList = std::move(child.twilioList);
  fixed.date = child.init.date;
  return std::make_shared<AlertChild>(std::move(child.init), std::move(fixed));
}

// The member `key` of a map, with its last value when given twice (as a JSON map keeps it).
std::optional<Dom> memberOf(Dom map, std::string_view key) {
  std::optional<Dom> found;
  const simdjson::dom::object object = map.get_object().value_unsafe();
  for (auto [k, value] : object)
    if (k == key) found = value;
  return found;
}

std::optional<Dom> mapAt(std::optional<Dom> holder, std::string_view key) {
  if (!holder || !holder->is_object()) return std::nullopt;
  auto value = memberOf(*holder, key);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::optional<Dom> memberAt(std::optional<Dom> holder, std::string_view key) {
  if (!holder || !holder->is_object()) return std::nullopt;
  return memberOf(*holder, key);
}

void readPage(Dom body, UlviCoreReportPage& page) {
  const auto data = mapAt(body, "data");
  const auto pagination = mapAt(data, "pagination");
  const auto alerts = memberAt(data, "alerts");
  if (alerts) page.alertsType = base::json::typeName(*alerts);
  if (const auto total = memberAt(pagination, "totalCount"); total && isInteger(*total))
    page.totalCount = integerOf(*total);
  if (const auto next = memberAt(pagination, "hasNextPage"); next && next->is_bool()) page.hasNextPage = boolOf(*next);
  if (const auto statistics = mapAt(data, "statistics")) page.statistics = base::json::buildJson(*statistics);
  if (const auto compact = memberAt(data, "compact"); compact && compact->is_bool()) page.compact = boolOf(*compact);
  if (const auto skipped = memberAt(data, "compact_skipped"); skipped && isInteger(*skipped))
    page.compactSkipped = integerOf(*skipped);
  if (const auto reason = memberAt(data, "compact_reason"); reason && !reason->is_null())
    page.compactReason = textForm(*reason);
  if (!alerts || !alerts->is_array()) return;
  page.alertsIsList = true;
  const simdjson::dom::array rows = alerts->get_array().value_unsafe();
  page.rows.reserve(rows.size());
  for (Dom value : rows) {
    DecodedUlviCoreRow& decoded = page.rows.emplace_back();
    try {
      decoded.row = convertRow(value, decoded.dateErrors, &decoded.id);
    } catch (const std::exception& e) {
      decoded.error = e.what();
    }
  }
}

}  // namespace

std::optional<UlviCoreReportPage> decodeUlviCoreReportPage(std::string_view text) {
  try {
    const base::json::ParsedJson parsed(text);
    if (!parsed.hasDom()) {
      // The few texts simdjson refuses are read as a Json (ParsedJson): their rows go through the same steps.
      const Json& json = parsed.json();
      if (!json.is_object()) return std::nullopt;
      const base::json::ParsedJson again(base::json::dumpJson(json));
      if (!again.hasDom()) return std::nullopt;
      UlviCoreReportPage page;
      page.length = static_cast<std::int64_t>(text.size());
      readPage(again.dom(), page);
      return page;
    }
    if (!parsed.dom().is_object()) return std::nullopt;
    UlviCoreReportPage page;
    page.length = static_cast<std::int64_t>(text.size());
    readPage(parsed.dom(), page);
    return page;
  } catch (const base::json::JsonError&) {
    return std::nullopt;
  }
}

DecodedUlviCoreRow decodeUlviCoreRow(const Json& row) {
  DecodedUlviCoreRow decoded;
  try {
    decoded.row = convertRow(row, decoded.dateErrors, &decoded.id);
  } catch (const std::exception& e) {
    decoded.error = e.what();
  }
  return decoded;
}

UlviCoreAlert::UlviCoreAlert(AlertInit init, std::string video, std::string externalID)
    : ObservableAlert(std::move(init)), video_(std::move(video)), externalID_(std::move(externalID)) {}

std::optional<bool> UlviCoreAlert::_parseBoolValue(const Json& value) { return parseBool(value); }

std::shared_ptr<UlviCoreAlert> UlviCoreAlert::fromRow(UlviCoreAlertRow row, const std::string& baseUrl) {
  AlertInit& init = row.init;
  init.instanceUrl = baseUrl;
  AlertList children;
  children.reserve(row.children.size());
  for (auto& child : row.children) children.push_back(childAlert(std::move(child)));
  init.children = std::move(children);
  auto alert = std::make_shared<UlviCoreAlert>(std::move(init), std::move(row.video), std::move(row.externalID));
  alert->setHasVideo(row.hasVideo);
  alert->setVideoAvailable(row.videoAvailable);
  alert->setUlvicoreAlertId(std::move(row.ulvicoreAlertId));
  alert->setUlvicoreCaptureId(std::move(row.ulvicoreCaptureId));
  alert->setRoomOid(std::move(row.roomOid));
  alert->setCoveringAlertId(std::move(row.coveringAlertId));
  alert->setGroupKey(std::move(row.groupKey));
  alert->setIsValidated(row.isValidated);
  if (row.hidden) {
    alert->setClientHiddenAt(row.clientHiddenAt);
    alert->setClientHiddenBy(std::move(row.clientHiddenBy));
  }
  return alert;
}

void UlviCoreAlert::logDateErrors(const std::vector<std::string>& errors) {
  for (const std::string& line : errors) Logger::instance().alertError(line);
}

std::shared_ptr<UlviCoreAlert> UlviCoreAlert::fromJson(const Json& row, const std::string& baseUrl) {
  std::vector<std::string> errors;
  std::optional<UlviCoreAlertRow> converted;
  try {
    converted = convertRow(row, errors);
  } catch (...) {
    logDateErrors(errors);
    throw;
  }
  logDateErrors(errors);
  return fromRow(std::move(*converted), baseUrl);
}

AlertChild::AlertChild(AlertInit init, Fixed fixed) : ObservableAlert(std::move(init)), fixed_(std::move(fixed)) {}

std::shared_ptr<AlertChild> AlertChild::fromJson(const Json& child) { return childAlert(convertChild(child)); }

}  // namespace ulvi::syncer
