#include "ulvi_common/api/syncer/sp/alert/ulvicore_alert.h"

#include <cctype>
#include <initializer_list>
#include <string_view>

#include "base/json/json.h"
#include "ulvi_common/api/syncer/fetcher/alert/alert_repository_impl.h"
#include "ulvi_common/api/syncer/sp/open_api_alert_conversion.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using base::json::Json;

// The first of `keys` present and not null.
const Json* find(const Json& row, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto it = row.find(key);
    if (it != row.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

[[noreturn]] void wrongKind(const char* key, const char* kind) {
  throw sp::AlertConversionError(std::string("\"") + key + "\" is not " + kind);
}

std::optional<std::string> text(const Json& row, std::initializer_list<const char*> keys) {
  const Json* v = find(row, keys);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKind(*keys.begin(), "a text");
  return v->get<std::string>();
}

std::optional<bool> flag(const Json& row, std::initializer_list<const char*> keys) {
  const Json* v = find(row, keys);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongKind(*keys.begin(), "a bool");
  return v->get<bool>();
}

int integer(const Json& row, const char* key) {
  const Json* v = find(row, {key});
  if (!v) throw sp::AlertConversionError(std::string("\"") + key + "\" is missing");
  if (!v->is_number_integer()) wrongKind(key, "an integer");
  return static_cast<int>(v->get<std::int64_t>());
}

std::string required(const Json& row, const char* key) {
  auto v = text(row, {key});
  if (!v) throw sp::AlertConversionError(std::string("\"") + key + "\" is missing");
  return *v;
}

std::optional<std::string> nonEmpty(std::optional<std::string> v) {
  if (v && v->empty()) return std::nullopt;
  return v;
}

std::string textForm(const Json& value) {
  return value.is_string() ? value.get<std::string>() : base::json::dumpJson(value);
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

wire::DateTime rowDate(const Json& row) {
  const Json* v = find(row, {"date"});
  if (!v) return kLocalEpoch;
  if (v->is_string()) {
    const std::string s = v->get<std::string>();
    if (auto iso = wire::parseDateTime(s)) return *iso;
    if (auto local = slashDate(s, true)) return *local;
  }
  Logger::instance().alertError("Error parsing date: " + textForm(*v));
  return kLocalEpoch;
}

std::optional<wire::DateTime> handlingDate(const Json& row) {
  const Json* v = find(row, {"alertHandlingCreatedAt", "alert_handling_created_at"});
  if (!v || !v->is_string()) return std::nullopt;
  auto parsed = wire::parseDateTime(v->get<std::string>());
  if (!parsed) Logger::instance().alertError("Error parsing alertHandlingCreatedAt: " + v->get<std::string>());
  return parsed;
}

TwilioList listOf(const Json& list) {
  TwilioList out;
  for (const Json& item : list) out.push_back(item);
  return out;
}

}  // namespace

UlviCoreAlert::UlviCoreAlert(AlertInit init, std::string video, std::string externalID)
    : ObservableAlert(std::move(init)), video_(std::move(video)), externalID_(std::move(externalID)) {}

std::optional<bool> UlviCoreAlert::_parseBoolValue(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) {
    std::string lower = value.get<std::string>();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true";
  }
  return false;
}

std::shared_ptr<UlviCoreAlert> UlviCoreAlert::fromJson(const Json& row, const std::string& baseUrl) {
  if (!row.is_object()) throw sp::AlertConversionError("the row is not an object");
  const auto recording = nonEmpty(text(row, {"s3mp4", "s3MP4"})).has_value();
  const auto validation = text(row, {"validation"});
  const std::string id = text(row, {"id"}).value_or("");
  const std::string capture = text(row, {"video"}).value_or("");
  const std::string key = id.empty() ? capture : id;

  AlertInit init;
  init.apiType = ApiType::ulvicore;
  init.date = rowDate(row);
  init.alertHandlingCreatedAt = handlingDate(row);
  init.status = validation.value_or("UN");
  init.id = key;
  init.type = AlertType::fromInt(integer(row, "type"));
  init.instanceUrl = baseUrl;
  init.room = text(row, {"room"}).value_or("");
  init.roomset = text(row, {"roomset"}).value_or("");
  init.roomsetOid = text(row, {"roomsetOid", "roomsetOID", "roomset_oid"}).value_or("");
  init.organizationLabel = text(row, {"organizationLabel"}).value_or("");
  init.isTest = flag(row, {"isTest"}).value_or(false);
  init.fallId = text(row, {"fallId", "fallid"});
  if (const Json* t = find(row, {"twilio_list"})) {
    if (!t->is_array()) wrongKind("twilio_list", "a list");
    init.twilioList = listOf(*t);
  } else {
    init.twilioList = TwilioList{};
  }
  if (const Json* m = find(row, {"moderationResult"})) init.moderationResult = _parseBoolValue(*m);
  AlertList children;
  if (const Json* list = find(row, {"children"})) {
    if (!list->is_array()) wrongKind("children", "a list");
    for (const Json& child : *list) children.push_back(AlertChild::fromJson(child));
  }
  init.children = std::move(children);
  const bool hasVideo = flag(row, {"hasvideo", "hasVideo"}).value_or(recording);
  const bool videoAvailable = flag(row, {"videoavailable", "videoAvailable"}).value_or(recording);
  const auto roomOid = text(row, {"roomOID", "roomOid"});
  const std::string externalID = text(row, {"externalID"}).value_or("");
  const auto covering = nonEmpty(text(row, {"coveringAlertId"}));
  const auto groupKey = nonEmpty(text(row, {"groupKey"}));

  auto alert = std::make_shared<UlviCoreAlert>(std::move(init), key, externalID);
  alert->setHasVideo(hasVideo);
  alert->setVideoAvailable(videoAvailable);
  alert->setUlvicoreAlertId(nonEmpty(id));
  alert->setUlvicoreCaptureId(nonEmpty(capture));
  alert->setRoomOid(roomOid);
  alert->setCoveringAlertId(covering);
  alert->setGroupKey(groupKey);
  alert->setIsValidated(validation && !validation->empty() && *validation != "UN");
  if (const Json* hidden = find(row, {"clientHiddenAt"})) {
    alert->setClientHiddenAt(wire::parseDateTime(textForm(*hidden)));
    alert->setClientHiddenBy(text(row, {"clientHiddenBy"}));
  }
  return alert;
}

AlertChild::AlertChild(AlertInit init, Fixed fixed) : ObservableAlert(std::move(init)), fixed_(std::move(fixed)) {}

std::shared_ptr<AlertChild> AlertChild::fromJson(const Json& child) {
  if (!child.is_object()) throw sp::AlertConversionError("a child is not an object");
  const std::string dateText = required(child, "date");
  Fixed fixed;
  if (auto iso = wire::parseDateTime(dateText))
    fixed.date = *iso;
  else if (auto local = slashDate(dateText, false))
    fixed.date = *local;
  else
    fixed.date = kLocalEpoch;
  fixed.hasVideo = flag(child, {"hasVideo"}).value_or(false);
  fixed.videoAvailable = flag(child, {"videoAvailable"}).value_or(false);
  fixed.video = required(child, "video");
  fixed.twilioList = listOf(AlertRepositoryImpl::extractTwilioList(child));

  AlertInit init;
  init.apiType = ApiType::ulvicore;
  init.id = required(child, "id");
  init.type = AlertType::fromInt(integer(child, "type"));
  init.roomset = required(child, "roomset");
  init.roomsetOid = text(child, {"roomsetOid", "roomset_oid"}).value_or("");
  init.room = required(child, "room");
  init.organizationLabel = required(child, "organizationLabel");
  init.status = std::string();
  init.date = fixed.date;
  init.twilioList = fixed.twilioList;
  init.children = AlertList{};
  auto alert = std::make_shared<AlertChild>(std::move(init), std::move(fixed));
  return alert;
}

}  // namespace ulvi::syncer
