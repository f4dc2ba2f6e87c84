/*
 * Turns open API alert data into observable alerts along two paths: loose JSON rows, whose member
 * kinds are checked while reading, and NGAlert records, which arrive already typed. Both fill an
 * AlertInit, share the type, status and roomset oid helpers, and set the video flags once the
 * alert exists. A row that does not read raises an exception, which the try variant turns into a
 * log line and a null so that the list conversion carries on. The grouping takes records only: it
 * gathers them by fall id, picks a parent by type strength and sorts the result by date.
 */
#include "ulvi_common/api/syncer/sp/open_api_alert_conversion.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <map>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/api/syncer/sp/alert_grouping.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/openapi/accounts/ng_alert.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::sp {
namespace {

using base::json::Json;

// The first of `keys` present and not null.
const Json* find(const Json& row, std::initializer_list<const char*> keys) {
  // A null under one spelling does not hide a value under the next: {"handled_date": null,
  // "handledDate": "x"} yields "x". The pointer returned points into `row`, so it is good only
  // while the row lives unchanged.
  for (const char* key : keys) {
    const auto it = row.find(key);
    if (it != row.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

// A string is taken as it is because dumping it would put quotes around it, and neither the date
// nor the integer parsing expects those.
std::string textForm(const Json& value) {
  return value.is_string() ? value.get<std::string>() : base::json::dumpJson(value);
}

[[noreturn]] void wrongKind(const char* key, const char* kind) {
  throw AlertConversionError(std::string("\"") + key + "\" is not " + kind);
}

std::optional<std::string> text(const Json& row, std::initializer_list<const char*> keys) {
  const Json* v = find(row, keys);
  if (!v) return std::nullopt;
  // The error names the first spelling in the list, even when the value was found under a later
  // one.
  if (!v->is_string()) wrongKind(*keys.begin(), "a text");
  return v->get<std::string>();
}

std::optional<bool> flag(const Json& row, std::initializer_list<const char*> keys) {
  const Json* v = find(row, keys);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongKind(*keys.begin(), "a bool");
  return v->get<bool>();
}

// An unreadable value gives no date here instead of an exception; only the alert's own "date" is
// strict, and it is read separately.
std::optional<wire::DateTime> date(const Json& row, std::initializer_list<const char*> keys) {
  const Json* v = find(row, keys);
  if (!v) return std::nullopt;
  return wire::parseDateTime(textForm(*v));
}

// The whole text must be the number: "42" gives 42, while "42a", " 42" and a value beyond 64 bits
// give none.
std::optional<std::int64_t> integerText(const std::string& s) {
  std::int64_t out = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return out;
}

AlertType typeOf(std::int64_t code) {
  // The range is checked before the cast, since narrowing could turn a foreign code into a real
  // one: 4294967301 would become 5 in a 32-bit int.
  if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) return AlertType::unknown;
  return AlertType::fromInt(static_cast<int>(code));
}

// The oid of the organization's first roomset whose label or oid is `roomset`, when it has one.
std::string lookUpRoomsetOid(const std::string& roomset, const OpenApiAlertContext& context) {
  if (roomset.empty() || !context.organization) return {};
  try {
    // The first match ends the search, even when that roomset has no oid; the result is then
    // empty, as for no match. An exception while reading the roomsets also ends in an empty oid,
    // so a failed lookup does not cost the alert.
    for (const auto& candidate : context.organization->dtoRoomsets().peek()) {
      if (!candidate) continue;
      if (candidate->label() == roomset || candidate->roomsetOid() == roomset) {
        const auto oid = candidate->roomsetOid();
        return oid ? *oid : std::string();
      }
    }
  } catch (const std::exception&) {
  }
  return {};
}

// Runs while a failed row is being logged, so it has to cope with what made the row fail: a
// non-object row gives "(no id)", and a numeric id such as 17, which the conversion refuses, is
// still named.
std::string rowId(const Json& row) {
  const auto it = row.is_object() ? row.find("id") : row.end();
  if (!row.is_object() || it == row.end() || it->is_null()) return "(no id)";
  return textForm(*it);
}

}  // namespace

// The long texts map to themselves, so a status that has already been mapped passes through
// unchanged.
std::string mapDetectionToStatus(const std::optional<std::string>& detection) {
  if (!detection) return "Unknown";
  const std::string& d = *detection;
  if (d == "TD" || d == "True Detection") return "True Detection";
  if (d == "FA" || d == "False Alert") return "False Alert";
  if (d == "ND" || d == "No Detection") return "No Detection";
  if (d == "UN" || d == "Unconfirmed") return "Unconfirmed";
  return "Unknown";
}

int openApiTypeStrength(std::optional<std::int64_t> code) {
  // The same strength table as the grouping by key; codes outside int have no strength.
  if (!code || *code < 0 || *code > std::numeric_limits<int>::max()) return 0;
  return alertTypePriority(static_cast<int>(*code));
}

std::shared_ptr<ObservableAlert> createObservableAlertFromOpenApiMap(const Json& row,
                                                                     const OpenApiAlertContext& context) {
  if (!row.is_object()) throw AlertConversionError("the alert is not an object");
  AlertInit init;
  init.apiType = ApiType::openAPI;
  init.instanceUrl = context.instanceUrl;
  init.children = AlertList{};

  init.roomset = text(row, {"roomset"}).value_or("");
  init.roomsetOid = text(row, {"roomset_oid", "roomsetOid"}).value_or("");
  // The oid sent with the row wins; the lookup by label runs only when it is missing or empty.
  if (init.roomsetOid.empty()) init.roomsetOid = lookUpRoomsetOid(init.roomset, context);

  if (const Json* d = find(row, {"date"})) {
    auto parsed = wire::parseDateTime(textForm(*d));
    if (!parsed) throw AlertConversionError("\"date\" is not an ISO 8601 date");
    init.date = *parsed;
  } else {
    // Shown as of now, but naming no event: it meets other records by its id only.
    init.date = localNow();
    init.undated = true;
  }
  init.alertHandlingCreatedAt = date(row, {"handled_date", "handledDate"});
  init.takenInChargeAt = date(row, {"takenInChargeAt", "taken_in_charge_at"});

  const auto validation = text(row, {"validation"});
  const auto detection = text(row, {"detection"});
  // A validation text is used word for word, without the mapping, and overrides the detection. The
  // detection is read beforehand either way, so a wrong kind there rejects the row even when a
  // validation is present.
  init.status = validation ? *validation : mapDetectionToStatus(detection);

  init.id = text(row, {"id"}).value_or("");
  if (const Json* t = find(row, {"type"})) {
    if (!t->is_number_integer()) wrongKind("type", "an integer");
    // Large unsigned values are caught before the signed read, which would wrap them:
    // 18446744073709551615 would turn into -1 and pass the range check in typeOf.
    init.type = t->is_number_unsigned() && t->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                    ? AlertType::unknown
                    : typeOf(t->get<std::int64_t>());
  } else {
    init.type = AlertType::fromInt(0);
  }
  init.room = text(row, {"room"});
  init.organizationLabel = text(row, {"organizationlabel"}).value_or(context.organizationLabel);
  init.isTest = flag(row, {"istest"}).value_or(false);
  if (const Json* list = find(row, {"twiliolist"})) {
    if (!list->is_array()) wrongKind("twiliolist", "a list");
    init.twilioList = TwilioList(list->begin(), list->end());
  }
  init.fallId = text(row, {"fallid"});
  init.moderationResult = flag(row, {"moderation_result", "moderationResult"});
  init.handledBy = text(row, {"handledBy", "handled_by"});
  // The code may come as a number or as text, so 12 and "12" both give 12. An integer above the
  // signed 64-bit range goes through the text form too, where parsing overflows and leaves no
  // code. Unlike most members, an unusable value here does not reject the row.
  if (const Json* code = find(row, {"handledCode", "handled_code"})) {
    if (code->is_number_integer() &&
        !(code->is_number_unsigned() &&
          code->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())))
      init.handledCode = code->get<std::int64_t>();
    else
      init.handledCode = integerText(textForm(*code));
  }
  init.endedAt = date(row, {"endedAt"});
  init.endedBy = text(row, {"endedBy"});
  init.snoozedAt = date(row, {"snoozedAt"});
  init.snoozedBy = text(row, {"snoozedBy"});
  // Both flags are read before the alert is built, so a wrong kind throws while there is still no
  // alert.
  const bool hasVideo = flag(row, {"hasVideo"}).value_or(false);
  const bool videoAvailable = flag(row, {"videoAvailable"}).value_or(false);

  auto alert = std::make_shared<ObservableAlert>(std::move(init));
  alert->setHasVideo(hasVideo);
  alert->setVideoAvailable(videoAvailable);
  return alert;
}

std::shared_ptr<ObservableAlert> tryCreateObservableAlertFromOpenApiMap(const Json& row,
                                                                        const OpenApiAlertContext& context) {
  // Catches every standard exception, not just AlertConversionError, so one bad row cannot end the
  // conversion of a whole list.
  try {
    return createObservableAlertFromOpenApiMap(row, context);
  } catch (const std::exception& e) {
    Logger::instance().alertError("⚠️ open API alert " + rowId(row) + " skipped: it does not read", e);
    return nullptr;
  }
}

AlertList convertOpenApiAlertMaps(const Json& rows, const OpenApiAlertContext& context) {
  AlertList out;
  if (!rows.is_array()) return out;
  for (const Json& row : rows)
    if (auto alert = tryCreateObservableAlertFromOpenApiMap(row, context)) out.push_back(std::move(alert));
  return out;
}

// Needs no kind checks, as the record is typed, and a missing type counts as code 0, as for rows.
// The members for taking in charge, handler, handled code, ending and snoozing are not set on this
// path and keep AlertInit's defaults.
std::shared_ptr<ObservableAlert> createObservableAlertFromNGAlert(const openapi::NGAlert& record,
                                                                  const OpenApiAlertContext& context) {
  AlertInit init;
  init.apiType = ApiType::openAPI;
  init.instanceUrl = context.instanceUrl;
  init.children = AlertList{};
  init.roomset = record.roomset.value_or("");
  init.roomsetOid = record.roomset_oid.value_or("");
  if (init.roomsetOid.empty()) init.roomsetOid = lookUpRoomsetOid(init.roomset, context);
  init.type = typeOf(record.type.value_or(0));
  init.date = record.date ? *record.date : localNow();
  init.undated = !record.date;
  init.id = record.id.value_or("");
  init.isTest = record.istest.value_or(false);
  init.organizationLabel = record.organizationlabel.value_or(context.organizationLabel);
  init.room = record.room;
  init.status = record.validation ? *record.validation : mapDetectionToStatus(record.detection);
  if (record.twiliolist) {
    TwilioList list;
    for (const auto& v : *record.twiliolist) list.push_back(v.get());
    init.twilioList = std::move(list);
  }
  init.fallId = record.fallid;
  init.moderationResult = record.moderation_result;
  init.alertHandlingCreatedAt = record.handled_date;
  auto alert = std::make_shared<ObservableAlert>(std::move(init));
  alert->setHasVideo(record.hasVideo.value_or(false));
  alert->setVideoAvailable(record.videoAvailable.value_or(false));
  return alert;
}

const openapi::NGAlert& findStrongestAlertType(std::span<const openapi::NGAlert> members) {
  // An empty span would make front() undefined, so callers must pass at least one member. The
  // result refers into the caller's storage, which has to outlive its use.
  const openapi::NGAlert* best = &members.front();
  int bestStrength = openApiTypeStrength(best->type);
  for (const auto& member : members.subspan(1)) {
    const int strength = openApiTypeStrength(member.type);
    // Strictly greater keeps the earlier member on a tie: strengths 5, 6, 6 return the second one.
    if (strength > bestStrength) {
      best = &member;
      bestStrength = strength;
    }
  }
  return *best;
}

AlertList groupAlertsByFallId(const std::vector<openapi::NGAlert>& records, const OpenApiAlertContext& context) {
  std::vector<std::vector<const openapi::NGAlert*>> groups;
  std::map<std::string, std::size_t> groupIndex;
  std::vector<const openapi::NGAlert*> singles;
  for (const auto& record : records) {
    if (!record.fallid || record.fallid->empty()) {
      singles.push_back(&record);
      continue;
    }
    // The map holds positions in `groups`, which stay right when the vector grows. For fall ids A,
    // B, A the first two get 0 and 1, and the third finds 0 again and joins that group.
    auto [it, inserted] = groupIndex.try_emplace(*record.fallid, groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(&record);
  }

  AlertList result;
  for (auto& group : groups) {
    if (group.size() == 1) {
      result.push_back(createObservableAlertFromNGAlert(*group.front(), context));
      continue;
    }
    // The time is read once per group, so undated members compare as equal; a clock read inside
    // each comparison could give the sort contradictory answers.
    const auto now = base::sys::Clock::current().now();
    auto dateOf = [now](const openapi::NGAlert* r) { return r->date ? instantOf(*r->date) : now; };
    std::stable_sort(group.begin(), group.end(), [&](const auto* a, const auto* b) { return dateOf(a) < dateOf(b); });
    // The records are copied into one contiguous vector, which the span parameter of
    // findStrongestAlertType needs. `parentRecord` refers into it, so `sorted` must not change
    // until the children are built.
    std::vector<openapi::NGAlert> sorted;
    for (const auto* r : group) sorted.push_back(*r);
    const openapi::NGAlert& parentRecord = findStrongestAlertType(sorted);
    auto parent = createObservableAlertFromNGAlert(parentRecord, context);
    // The parent shows when the fall began, not when its strongest alert came: with strength 1 at
    // 10:00 and strength 6 at 10:02, the 10:02 record becomes the parent, dated 10:00.
    parent->setDate(sorted.front().date ? *sorted.front().date : localNow());
    AlertList children;
    const std::string parentId = parentRecord.id.value_or("");
    for (const auto& member : sorted) {
      // Compared by address, because ids may be missing or repeated and so cannot single out the
      // parent.
      if (&member == &parentRecord) continue;
      // An id-less member is another alert, not the parent again.
      if (!parentId.empty() && member.id.value_or("") == parentId) continue;
      children.push_back(createObservableAlertFromNGAlert(member, context));
    }
    adoptGroupChildren(*parent, std::move(children));
    result.push_back(std::move(parent));
  }
  for (const auto* single : singles) result.push_back(createObservableAlertFromNGAlert(*single, context));
  // Runs after the parents are re-dated, so a group is placed by its earliest date. Being stable,
  // it keeps groups ahead of single alerts at the same instant.
  std::stable_sort(result.begin(), result.end(),
                   [](const auto& a, const auto& b) { return instantOf(a->date()) > instantOf(b->date()); });
  return result;
}

}  // namespace ulvi::sp
