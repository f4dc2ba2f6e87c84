/*
 * Derives one account's displayable values from whichever reports the source map holds. A read
 * picks the best report by asking whether the current organization is migrated, then branches on
 * its form: core record, open API record or JSON object. The computed cells in the constructor and
 * the direct readers (identity, summary, reportedRole) make the same choice and the same
 * fallbacks, so a change to one has to be made in the other. The identifier and version cells set
 * on the user itself count when no report can supply the value. Comparisons used for merging peek
 * at the cells instead of going through the computed values.
 */
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"

#include "base/rx/batch.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"
#include "ulvi_common/core/models/observables/json_fields.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/debug_dump.h"

namespace ulvi {

namespace {

using base::json::Json;

constexpr const char* kUserName = "_ObservableUlviUser";
// Builds the name a cell or action carries: userMember("email") gives "_ObservableUlviUser.email".
// The header spells the same prefix out for the plain cells, so both places must change together.
std::string userMember(const char* member) { return std::string(kUserName) + "." + member; }

// Decides which server generation is wanted. A missing registration and a missing current
// organization both give false, which makes the open API records the preferred ones.
bool userOrgIsMigrated() {
  try {
    auto& locator = di::ServiceLocator::current();
    // Asked before the get, so an application or test without that service takes the plain return
    // and not the catch below.
    if (!locator.isRegistered<CurrentOrganizationInterface>()) return false;
    auto org = locator.get<CurrentOrganizationInterface>()->currentOrganization();
    return org && org->orgIsMigrated();
  } catch (...) {
    return false;  // whatever fails on the way counts as not migrated
  }
}

// Returns a pointer into the argument, so the optional must outlive it. Pass a named optional:
// handing over a bare UserSource would convert it to a temporary and leave the pointer dangling,
// which is why code working from bestRecord does its own get_if test. JSON that is an array, text
// or number gives null, the same as no report.
const Json* jsonObject(const std::optional<UserSource>& u) {
  if (!u) return nullptr;
  const auto* j = std::get_if<Json>(&*u);
  return j && j->is_object() ? j : nullptr;
}

// Works for the role enums of both record types, which are distinct types with the same enumerator
// names.
template <class Role>
std::optional<std::int64_t> roleNumber(const std::optional<Role>& code) {
  if (!code || *code == Role::swaggerGeneratedUnknown) return std::nullopt;
  // The number is the distance from value_0, not the raw enumerator, so value_0 itself gives 0
  // whatever its underlying value is.
  return static_cast<std::int64_t>(*code) - static_cast<std::int64_t>(Role::value_0);
}

// An absent config and a config without the flag both come back as absent; the caller chooses the
// default.
template <class Config>
std::optional<bool> configFlag(const std::optional<Config>& config, std::optional<bool> Config::*flag) {
  if (!config) return std::nullopt;
  return (*config).*flag;
}

// Entries without a label are dropped, while order and duplicates are kept.
template <class Entries>
std::vector<std::string> labelsOf(const Entries& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    if (e.organizationLabel) out.push_back(*e.organizationLabel);
  return out;
}

// The result points into `object` and lives no longer than it does. A "config" that is not an
// object counts as none, so callers may look up keys in the result directly.
const Json* jsonConfig(const Json& object) {
  const auto* c = presentValue(object, "config");
  return c && c->is_object() ? c : nullptr;
}

}  // namespace

// Out of line: inline, every file that makes or drops one would compile the destruction of all its cells.
ObservableUlviUser::~ObservableUlviUser() = default;

// Each computed cell captures `this`, so the user must stay at one address; the deleted copy
// operations in the header ensure that. The plain cells are declared before the computed ones, so
// they are built first and destroyed last. Lambdas that call getBest work on their own copy of the
// report, and pointers taken into `best` are valid until the lambda returns.
ObservableUlviUser::ObservableUlviUser()
    : apiInstance_(
          [this]() -> std::string {
            auto best = getBest().user;
            if (!best) return "unknown";
            if (std::holds_alternative<ulvicore::User>(*best)) return "ulvicore";
            if (std::holds_alternative<openapi::User>(*best)) return "openapi";
            // A JSON tag is passed on as written: "apiSource": "other" gives "other" here, while
            // the type cell below gives unknown for it.
            if (const auto* j = jsonObject(best)) return jsonText(*j, "apiSource").value_or("unknown");
            return "unknown";
          },
          userMember("apiInstance")),
      apiInstanceType_(
          [this] {
            auto best = getBest().user;
            if (!best) return ApiType::unknown;
            if (std::holds_alternative<ulvicore::User>(*best)) return ApiType::ulvicore;
            if (std::holds_alternative<openapi::User>(*best)) return ApiType::openAPI;
            if (const auto* j = jsonObject(best)) {
              // An absent tag compares unequal to both names and so ends at unknown.
              auto source = jsonText(*j, "apiSource");
              if (source == "ulvicore") return ApiType::ulvicore;
              if (source == "openapi") return ApiType::openAPI;
            }
            return ApiType::unknown;
          },
          userMember("apiInstanceType")),
      apiInstanceUrl_([this] { return getBest().key; }, userMember("apiInstanceUrl")),
      computedOid_(
          [this]() -> Text {
            auto best = getBest().user;
            if (best) {
              // A typed record settles the answer even when its oid is absent: the result is then
              // absent too and the user's own cell is not consulted.
              if (const auto* c = std::get_if<ulvicore::User>(&*best)) return c->oid;
              if (const auto* o = std::get_if<openapi::User>(&*best)) return o->oid;
              if (const auto* j = jsonObject(best)) {
                auto v = jsonText(*j, "oid");
                // {"id": "7"} without an oid gives "7". With neither key the result is absent,
                // still without a look at the cell.
                return v ? v : jsonText(*j, "id");
              }
            }
            // Reached with no report at all, or with a report that is JSON but not an object.
            return oid_.get();
          },
          userMember("computedOid")),
      computedId_(
          [this]() -> Text {
            auto best = getBest().user;
            if (best) {
              // Records have their oid read for both identifiers, so computedId and computedOid
              // differ only for JSON reports or for the user's own cells.
              if (const auto* c = std::get_if<ulvicore::User>(&*best)) return c->oid;
              if (const auto* o = std::get_if<openapi::User>(&*best)) return o->oid;
              if (const auto* j = jsonObject(best)) {
                auto v = jsonText(*j, "id");
                // The mirror of computedOid: here "id" wins and "oid" stands in.
                return v ? v : jsonText(*j, "oid");
              }
            }
            return id_.get();
          },
          userMember("computedId")),
      username_([this] { return textField(&ulvicore::User::username, &openapi::User::username, "username"); },
                userMember("username")),
      email_([this] { return textField(&ulvicore::User::email, &openapi::User::email, "email"); }, userMember("email")),
      phone_([this] { return textField(&ulvicore::User::phone, &openapi::User::phone, "phone"); }, userMember("phone")),
      firstName_([this] { return textField(&ulvicore::User::firstName, &openapi::User::firstName, "firstName"); },
                 userMember("firstName")),
      lastName_([this] { return textField(&ulvicore::User::lastName, &openapi::User::lastName, "lastName"); },
                userMember("lastName")),
      rights_(
          [this] {
            std::vector<std::string> out;
            auto best = getBest().user;
            if (!best) return out;
            // The open API record's own rights are not read.
            if (const auto* c = std::get_if<ulvicore::User>(&*best)) return c->rights;
            if (const auto* j = jsonObject(best)) {
              const auto* list = presentValue(*j, "rights");
              // Anything but an array leaves the list empty. Elements that are not strings are
              // turned into text and kept, unlike in extraOrganizations, which skips them.
              if (list && list->is_array())
                for (const auto& e : *list) out.push_back(asText(e));
            }
            return out;
          },
          userMember("rights")),
      organizationLabel_(
          [this] {
            return textField(&ulvicore::User::organizationLabel, &openapi::User::organizationLabel,
                             "organizationLabel");
          },
          userMember("organizationLabel")),
      createdAt_([this] { return dateField(&ulvicore::User::createdAt, &openapi::User::createdAt, "createdAt"); },
                 userMember("createdAt")),
      lastActionAt_(
          [this] { return dateField(&ulvicore::User::lastActionAt, &openapi::User::lastActionAt, "lastActionAt"); },
          userMember("lastActionAt")),
      needNewPassword_(
          [this]() -> std::optional<bool> {
            auto best = getBest().user;
            if (!best) return std::nullopt;
            // This flag keeps three states: absent stays absent, whereas the two report
            // subscriptions further down turn absent into false.
            if (const auto* c = std::get_if<ulvicore::User>(&*best)) return c->needNewPassword;
            if (const auto* o = std::get_if<openapi::User>(&*best)) return o->needNewPassword;
            if (const auto* j = jsonObject(best)) return jsonBool(*j, "needNewPassword");
            return std::nullopt;
          },
          userMember("needNewPassword")),
      extraOrganizations_(
          [this] {
            std::vector<std::string> out;
            auto best = getBest().user;
            if (!best) return out;
            if (const auto* c = std::get_if<ulvicore::User>(&*best)) return labelsOf(c->extraOrganization);
            if (const auto* o = std::get_if<openapi::User>(&*best)) return labelsOf(o->extraOrganization);
            if (const auto* j = jsonObject(best)) {
              const auto* list = presentValue(*j, "extraOrganizations");
              // The singular key is tried when the plural one yields no value. A plural value that
              // is present but no array ends in an empty list without trying the singular.
              if (!list) list = presentValue(*j, "extraOrganization");
              if (!list || !list->is_array()) return out;
              for (const auto& e : *list) {
                // Elements may be bare labels or objects holding one: ["A", {"organizationLabel":
                // "B"}, 7] gives A and B, and the number is skipped.
                if (e.is_string()) {
                  out.push_back(e.get<std::string>());
                } else if (e.is_object()) {
                  auto it = e.find("organizationLabel");
                  if (it != e.end() && it->is_string()) out.push_back(it->get<std::string>());
                }
              }
            }
            return out;
          },
          userMember("extraOrganizations")),
      preferredLanguage_(
          [this]() -> Text {
            auto best = getBest().user;
            if (!best) return std::nullopt;
            if (const auto* c = std::get_if<ulvicore::User>(&*best))
              return c->config ? c->config->preferredLanguage : std::nullopt;
            if (const auto* o = std::get_if<openapi::User>(&*best))
              return o->config ? o->config->preferredLanguage : std::nullopt;
            if (const auto* j = jsonObject(best)) {
              if (const auto* config = jsonConfig(*j)) return jsonText(*config, "preferredLanguage");
            }
            return std::nullopt;
          },
          userMember("preferredLanguage")),
      receiveWeeklyReport_(
          [this] {
            auto best = getBest().user;
            if (!best) return false;
            if (const auto* c = std::get_if<ulvicore::User>(&*best))
              return configFlag(c->config, &ulvicore::UserConfig::receiveWeeklyReport).value_or(false);
            if (const auto* o = std::get_if<openapi::User>(&*best))
              return configFlag(o->config, &openapi::UserConfig::receiveWeeklyReport).value_or(false);
            if (const auto* j = jsonObject(best)) {
              if (const auto* config = jsonConfig(*j)) return jsonBool(*config, "receiveWeeklyReport").value_or(false);
            }
            return false;
          },
          userMember("receiveWeeklyReport")),
      receiveMonthlyReport_(
          [this] {
            auto best = getBest().user;
            if (!best) return false;
            if (const auto* c = std::get_if<ulvicore::User>(&*best))
              return configFlag(c->config, &ulvicore::UserConfig::receiveMonthlyReport).value_or(false);
            if (const auto* o = std::get_if<openapi::User>(&*best))
              return configFlag(o->config, &openapi::UserConfig::receiveMonthlyReport).value_or(false);
            if (const auto* j = jsonObject(best)) {
              if (const auto* config = jsonConfig(*j)) return jsonBool(*config, "receiveMonthlyReport").value_or(false);
            }
            return false;
          },
          userMember("receiveMonthlyReport")),
      currentVersion_(
          [this]() -> std::int64_t {
            auto best = getBest().user;
            if (best) {
              // A record without a version counts as 0 and does not fall through to the version
              // cell.
              if (const auto* c = std::get_if<ulvicore::User>(&*best)) return c->version.value_or(0);
              if (const auto* o = std::get_if<openapi::User>(&*best)) return o->version.value_or(0);
              if (const auto* j = jsonObject(best)) {
                auto v = jsonInt(*j, "version");
                // {"optLock": 7} gives 7, {"version": 2, "optLock": 7} gives 2, and an object with
                // neither gives 0.
                return v ? *v : jsonInt(*j, "optLock").value_or(0);
              }
            }
            return version_.get().value_or(0);
          },
          userMember("currentVersion")) {}

void ObservableUlviUser::updateSourceDTOUser(const std::string& sourceKey, UserSource value) {
  // The body moves `value` into the map, so it may run once per call.
  base::rx::action(userMember("updateSourceDTOUser"), [&] { sourceUsers_.set(sourceKey, std::move(value)); });
}

// Returns copies of report and key, so the result stays usable after the map changes. Its choice
// must stay the same as bestRecord's, or the computed cells and the in-place readers would
// disagree. Example for an organization that is not migrated, with a core record, JSON tagged
// "openapi" and an open API record in that order: the open API record wins; without it the JSON
// does; without both, the core record.
BestUser ObservableUlviUser::getBest() const {
  const bool migrated = userOrgIsMigrated();
  const char* wantedSource = migrated ? "ulvicore" : "openapi";
  std::optional<std::pair<std::string, UserSource>> fallback;
  for (const auto& [key, value] : sourceUsers_) {
    if (migrated ? std::holds_alternative<ulvicore::User>(value) : std::holds_alternative<openapi::User>(value))
      return {value, key};
    // The first tagged JSON is kept, but the scan goes on because a typed record further along
    // still beats it.
    if (fallback) continue;
    if (const auto* j = std::get_if<Json>(&value); j && j->is_object()) {
      auto it = j->find("apiSource");
      if (it != j->end() && it->is_string() && it->get<std::string>() == wantedSource) fallback.emplace(key, value);
    }
  }
  if (!fallback) fallback = firstEntry(sourceUsers_);
  // An empty map gives a result with neither user nor key.
  if (!fallback) return {};
  return {std::move(fallback->second), std::move(fallback->first)};
}

bool ObservableUlviUser::currentOrganizationIsMigrated() { return userOrgIsMigrated(); }

bool ObservableUlviUser::holdsSameAs(const ObservableUlviUser& other) const {
  // Identifiers and version are compared first, so users that differ there never reach the
  // comparison of whole reports.
  return oid_.peek() == other.oid_.peek() && id_.peek() == other.id_.peek() &&
         version_.peek() == other.version_.peek() && sourceUsers_.peek() == other.sourceUsers_.peek() &&
         ucode_.peek() == other.ucode_.peek();
}

bool ObservableUlviUser::isMadeOf(const std::string& sourceKey, const ulvicore::User& record) const {
  // The version test is for presence, not value: a version cell set to 0 already makes the answer
  // false.
  if (oid_.peek() != record.oid || id_.peek() != record.oid || version_.peek() || !ucode_.peek().empty()) return false;
  const auto& reports = sourceUsers_.peek();
  // The size test comes first, so front() is not called on an empty map.
  if (reports.size() != 1 || reports.front().first != sourceKey) return false;
  const auto* held = std::get_if<ulvicore::User>(&reports.front().second);
  return held && *held == record;
}

// The pointers returned lead into the source map, so use them before the map is changed and don't
// store them. `key` is left untouched when the result is null; otherwise it is set if the caller
// passed one.
const UserSource* ObservableUlviUser::bestRecord(bool migrated, const std::string** key) const {
  const char* wantedSource = migrated ? "ulvicore" : "openapi";
  const UserSource* fallback = nullptr;
  const std::string* fallbackKey = nullptr;
  for (const auto& [k, value] : sourceUsers_) {
    if (migrated ? std::holds_alternative<ulvicore::User>(value) : std::holds_alternative<openapi::User>(value)) {
      // `k` and `value` are references to the map's entry, so their addresses outlast the loop.
      if (key) *key = &k;
      return &value;
    }
    if (fallback) continue;
    if (const auto* j = std::get_if<Json>(&value); j && j->is_object()) {
      auto it = j->find("apiSource");
      if (it != j->end() && it->is_string() && it->get<std::string>() == wantedSource) {
        fallback = &value;
        fallbackKey = &k;
      }
    }
  }
  if (!fallback) {
    auto first = sourceUsers_.begin();
    if (first == sourceUsers_.end()) return nullptr;
    fallback = &first->second;
    fallbackKey = &first->first;
  }
  if (key) *key = fallbackKey;
  return fallback;
}

UserIdentity ObservableUlviUser::identity() const { return identity(currentOrganizationIsMigrated()); }

// Follows the fallbacks of computedOid, computedId and username branch by branch; a merge would
// match users wrongly if the two drifted apart.
UserIdentity ObservableUlviUser::identity(bool migrated) const {
  UserIdentity out;
  const UserSource* best = bestRecord(migrated);
  if (!best) {
    // With no report the username stays absent, as only the two identifiers have a cell of their
    // own.
    out.oid = oid_.get();
    out.id = id_.get();
    return out;
  }
  if (const auto* c = std::get_if<ulvicore::User>(best)) {
    out.oid = out.id = c->oid;
    out.username = c->username;
  } else if (const auto* o = std::get_if<openapi::User>(best)) {
    out.oid = out.id = o->oid;
    out.username = o->username;
  } else if (const auto* j = std::get_if<Json>(best); j && j->is_object()) {
    const auto oid = jsonText(*j, "oid");
    const auto id = jsonText(*j, "id");
    // Both values are read before either is assigned, so each can stand in for the other: {"id":
    // "7"} gives "7" for both, and {"oid": "a", "id": "b"} keeps them apart.
    out.oid = oid ? oid : id;
    out.id = id ? id : oid;
    out.username = jsonText(*j, "username");
  } else {
    // A report that is no object names nobody: the cells' values, as the computed ones fall back to.
    out.oid = oid_.get();
    out.id = id_.get();
  }
  return out;
}

UserSummary ObservableUlviUser::summary(bool migrated) const {
  UserSummary out;
  const std::string* key = nullptr;
  const UserSource* best = bestRecord(migrated, &key);
  if (!best) {
    // The remaining texts stay absent and the role keeps the struct's default of 3, which equals
    // kFallbackRole. Changing one of these numbers calls for changing the other.
    out.oid = oid_.get();
    return out;
  }
  // Safe to dereference because a non-null report comes with its key. It is filled before the
  // branches, so a report that is no object still shows where it came from.
  out.apiInstanceUrl = *key;
  // Generic so that one body serves both record types, which share these member names; the role
  // enum is resolved per type inside roleNumber.
  auto fill = [&out](const auto& record) {
    out.oid = record.oid;
    out.organizationLabel = record.organizationLabel;
    out.email = record.email;
    out.username = record.username;
    out.firstName = record.firstName;
    out.lastName = record.lastName;
    out.role = roleNumber(record.role).value_or(kFallbackRole);
  };
  if (const auto* c = std::get_if<ulvicore::User>(best)) {
    fill(*c);
  } else if (const auto* o = std::get_if<openapi::User>(best)) {
    fill(*o);
  } else if (const auto* j = std::get_if<Json>(best); j && j->is_object()) {
    out.oid = jsonText(*j, "oid");
    if (!out.oid) out.oid = jsonText(*j, "id");
    out.organizationLabel = jsonText(*j, "organizationLabel");
    out.email = jsonText(*j, "email");
    out.username = jsonText(*j, "username");
    out.firstName = jsonText(*j, "firstName");
    out.lastName = jsonText(*j, "lastName");
    out.role = jsonInt(*j, "role").value_or(kFallbackRole);
  } else {
    out.oid = oid_.get();  // a report that is no object: the cell's value, as computedOid falls back to
  }
  return out;
}

// Absent covers no report, a record whose role is missing or unknown, and JSON without a usable
// "role". A JSON number is taken as it stands, with no check that roleKey has a name for it.
std::optional<std::int64_t> ObservableUlviUser::reportedRole() const {
  const UserSource* best = bestRecord();
  if (!best) return std::nullopt;
  if (const auto* c = std::get_if<ulvicore::User>(best)) return roleNumber(c->role);
  if (const auto* o = std::get_if<openapi::User>(best)) return roleNumber(o->role);
  if (const auto* j = std::get_if<Json>(best); j && j->is_object()) return jsonInt(*j, "role");
  return std::nullopt;
}

std::int64_t ObservableUlviUser::role() const { return reportedRole().value_or(kFallbackRole); }

// Numbers without a case, such as 1 or 6, get the unknown key. A user with no reported role does
// not end there: role() turns absent into 3, which gives the medical key.
std::string_view ObservableUlviUser::roleKey(std::int64_t role) {
  switch (role) {
    case 0:
      return trKey("common.user.role.kiosk");
    case 2:
      return trKey("common.user.role.nurse");
    case 3:
      return trKey("common.user.role.medical");
    case 4:
      return trKey("common.user.role.admin");
    case 5:
      return trKey("common.user.role.ulvi_admin");
    case 7:
      return trKey("common.user.role.sensor");
    case 10:
      return trKey("common.user.role.moderator");
    case 11:
      return trKey("common.user.role.medical_admin");
    default:
      return trKey("common.user.role.unknown");
  }
}

std::string ObservableUlviUser::getRoleStr() const { return std::string(roleKey(role())); }

std::string ObservableUlviUser::getRoleDisplayStr() const { return tr(getRoleStr()); }

// The two member pointers and the JSON key must name the same field, since the compiler would
// accept email paired with phone. The text is copied out on return, so no pointer into the map
// escapes.
ObservableUlviUser::Text ObservableUlviUser::textField(std::optional<std::string> ulvicore::User::*core,
                                                       std::optional<std::string> openapi::User::*open,
                                                       const char* key) const {
  // In place: a copy of the report for one of its texts was most of a read outside a reaction.
  const UserSource* best = bestRecord();
  if (!best) return std::nullopt;
  if (const auto* c = std::get_if<ulvicore::User>(best)) return c->*core;
  if (const auto* o = std::get_if<openapi::User>(best)) return o->*open;
  if (const auto* j = std::get_if<Json>(best); j && j->is_object()) return jsonText(*j, key);
  return std::nullopt;
}

std::optional<wire::DateTime> ObservableUlviUser::dateField(std::optional<wire::DateTime> ulvicore::User::*core,
                                                            std::optional<wire::DateTime> openapi::User::*open,
                                                            const char* key) const {
  // Same selection as textField; the JSON branch goes through jsonDate, while the records already
  // hold a decoded date.
  const UserSource* best = bestRecord();
  if (!best) return std::nullopt;
  if (const auto* c = std::get_if<ulvicore::User>(best)) return c->*core;
  if (const auto* o = std::get_if<openapi::User>(best)) return o->*open;
  if (const auto* j = std::get_if<Json>(best); j && j->is_object()) return jsonDate(*j, key);
  return std::nullopt;
}

// The plain cells are peeked at, whereas the derived values go through their ordinary getters.
// Reports appear by key alone, without their content.
std::string ObservableUlviUser::toString() const {
  // Absent dates are written as the word null.
  auto date = [](const std::optional<wire::DateTime>& d) { return d ? wire::formatDateTime(*d) : "null"; };
  std::vector<std::string> keys, codes;
  for (const auto& [k, v] : sourceUsers_.peek()) keys.push_back(k);
  for (const auto& [k, v] : ucode_.peek()) codes.push_back(k + ": " + std::to_string(v));
  return DebugDump()
      .add("oid", oid_.peek())
      .add("id", id_.peek())
      .add("version", version_.peek())
      .add("SourceDTO_Users", keys)
      .add("ucode", codes)
      .add("apiInstance", apiInstance())
      .add("apiInstanceType", ulvi::toString(apiInstanceType()))
      .add("apiInstanceUrl", apiInstanceUrl())
      .add("computedOid", computedOid())
      .add("computedId", computedId())
      .add("username", username())
      .add("email", email())
      .add("phone", phone())
      .add("firstName", firstName())
      .add("lastName", lastName())
      .add("rights", rights())
      .add("organizationLabel", organizationLabel())
      .add("createdAt", date(createdAt()))
      .add("lastActionAt", date(lastActionAt()))
      .add("needNewPassword", needNewPassword())
      .add("extraOrganizations", extraOrganizations())
      .add("preferredLanguage", preferredLanguage())
      .add("receiveWeeklyReport", receiveWeeklyReport())
      .add("receiveMonthlyReport", receiveMonthlyReport())
      .add("currentVersion", currentVersion())
      .text();
}

}  // namespace ulvi
