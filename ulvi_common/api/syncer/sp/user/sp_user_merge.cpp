// The user syncer's answer processing and merges: server records to observable users, channels and
// invitations, and the full merges into the records the stores hold.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "base/rx/batch.h"
#include "ulvi_common/api/syncer/sp/user/sp_user.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_invitation.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/channels/notification_channel.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/record_list.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::syncer {
namespace {

using base::json::Json;

// The open API branch compares a record's raw "role" number with this; the core-server reader
// tests the decoded `value_7` to skip the same kind of user.
constexpr std::int64_t kSensorRole = 7;

// The record's identifier for a log line: its "oid", else its "id", as sent; never any other field (a
// channel's description may hold webhook credentials).
std::string idOf(const Json& element) {
  if (!element.is_object()) return "(not an object)";
  // A key that is there but null counts as missing, and a value that is not a string is written as
  // JSON: {"oid": null, "id": 42} gives "42".
  for (const char* key : {"oid", "id"}) {
    auto it = element.find(key);
    if (it != element.end() && !it->is_null()) return it->is_string() ? it->get<std::string>() : it->dump();
  }
  return "(no id)";
}

// The same for an element read from the DOM (a worker's reading) or from a JSON value.
std::string idOf(const wire::DomValue* dom, const Json* json) {
  // The JSON value wins when both are given; the DOM element is read only when `json` is null.
  if (json) return idOf(*json);
  if (!dom) return "(no id)";
  simdjson::dom::object object;
  // simdjson's `get` returns an error code, so a true result here means that the element is not an
  // object. The tests in the loop below read the same way.
  if (dom->element.get(object)) return "(not an object)";
  for (const char* key : {"oid", "id"}) {
    simdjson::dom::element value;
    if (object[key].get(value) || value.is_null()) continue;
    std::string_view text;
    // The view points into the parser's own storage, so the text is copied before it leaves this
    // function.
    if (!value.get(text)) return std::string(text);
    return simdjson::minify(value);
  }
  return "(no id)";
}

// A missing date is not before anything, so a record without one is not ruled out by the recent
// window. The comparison is strict: a date equal to `since` still counts as recent.
bool before(const std::optional<wire::DateTime>& value, const wire::DateTime& since) {
  return value && instantOf(*value) < instantOf(since);
}

// Expects `map` to be an object, which the caller checks first. A missing key, null or a value
// that is not text gives no date, and `before` then treats the record as not old.
std::optional<wire::DateTime> dateOf(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return wire::parseDateTime(it->get<std::string>());
}

// A value as text: a string's content, null as "", anything else its JSON.
std::string textOf(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  // A number 5 becomes "5" and an empty object becomes "{}"; the channel merge counts that second
  // text as a blank description.
  return value.dump();
}

// Used for log lines only: two labels a and b give "[a, b]", an empty list gives "[]".
std::string describe(const std::vector<std::string>& labels) {
  std::string out = "[";
  for (std::size_t i = 0; i < labels.size(); ++i) out += (i ? ", " : "") + labels[i];
  return out + "]";
}

}  // namespace

// For a single lookup. A merge over a whole list reads the migration state once and calls the
// other overload instead.
std::string SPUserAndNotificationChannel::userKey(const ObservableUlviUser& user) {
  return userKey(user, ObservableUlviUser::currentOrganizationIsMigrated());
}

// An empty string falls through to the next candidate just as a missing one does. A user for whom
// nothing is left gets "", and the merge puts no record with that key in the list. The strings are
// moved out of the local `identity`, not out of the user.
std::string SPUserAndNotificationChannel::userKey(const ObservableUlviUser& user, bool migrated) {
  auto identity = user.identity(migrated);
  if (auto& oid = identity.oid; oid && !oid->empty()) return std::move(*oid);
  if (auto& id = identity.id; id && !id->empty()) return std::move(*id);
  if (auto& name = identity.username; name && !name->empty()) return std::move(*name);
  return {};
}

std::string SPUserAndNotificationChannel::channelKey(const ObservableNotificationChannel& channel) {
  // The prefixes keep the two kinds of key apart: an id "ops" gives "id:ops" while a label "ops"
  // gives "label:ops", so the two channels stay separate in a merge.
  if (auto id = channel.computedId(); id && !id->empty()) return "id:" + *id;
  if (auto label = channel.label(); !label.empty()) return "label:" + label;
  return {};
}

// Reads the organizations from the user itself, so the server's record must already have been put
// into it. Without a current organization no user passes. The core-server reader makes the same
// test on the raw record, because it runs on a worker and may not touch the cells.
bool SPUserAndNotificationChannel::isAccessible(const ObservableUlviUser& user) {
  const auto organization = _getCurrentOrganizationWithFallback();
  if (!organization) return false;
  const std::string& label = organization->organizationLabel();
  if (user.organizationLabel() == label) return true;
  const auto extra = user.extraOrganizations();
  return std::find(extra.begin(), extra.end(), label) != extra.end();
}

// ---- core server ----

SPUserAndNotificationChannel::CoreUserAnswer SPUserAndNotificationChannel::_readUlviCoreUsers(
    std::string_view text, const std::optional<std::string>& label, std::optional<wire::DateTime> since,
    bool withLines) {
  CoreUserAnswer out;
  const std::string orgText = label.value_or("null");
  // Takes a function rather than a finished string, so the message text is not built when
  // `withLines` is false. The lines are collected instead of logged because this code may run off
  // the loop.
  auto line = [&](auto make) {
    if (withLines) out.lines.push_back(make());
  };
  // ReadError is handled at two levels: the inner catch loses one record and goes on with the
  // next, the outer one ends the reading and returns what `out` holds by then.
  try {
    wire::detail::readListElements(
        text, {"data"}, [&](const wire::DomValue* dom, const Json* json, const std::string&) {
          // Counted before anything is checked, so `total` includes unreadable and skipped
          // elements.
          ++out.total;
          ulvicore::User record;
          try {
            wire::detail::readListElement(ulvicore::User::wireSchema(), dom, json, &record);
          } catch (const wire::ReadError&) {
            line([&] { return "Skipping unreadable UlviCore user " + idOf(dom, json); });
            return;
          }
          if (!record.oid) return;
          // These records stand for notification channels, which the core-server path takes from a
          // list of their own in `_processUlviCoreNotifications`.
          if (record.isNotificationUser.value_or(false)) return;
          if (record.role == ulvicore::UserRoleCode::value_7) {
            line([&] { return "Skipping sensor user: " + record.email.value_or(record.username.value_or("unknown")); });
            return;
          }
          // A recent sync drops a user only when both dates are known and older than `since`. One
          // created a year ago but active yesterday stays, and so does one whose `lastActionAt` is
          // missing.
          if (since && before(record.createdAt, *since) && before(record.lastActionAt, *since)) return;
          // Counted after the date test and before the organization test, so `records.size()` <=
          // `processed` <= `total`.
          ++out.processed;
          // A user made of this one record reads its organizations from it: the organization test needs no cells.
          std::vector<std::string> extra;
          for (const auto& entry : record.extraOrganization)
            if (entry.organizationLabel) extra.push_back(*entry.organizationLabel);
          // Either the user's own organization or one of the extra ones may match. With no label
          // the test is false for any user, so the answer yields no records.
          const bool accessible = label && (record.organizationLabel == *label ||
                                            std::find(extra.begin(), extra.end(), *label) != extra.end());
          const std::string name = record.username.value_or("null");
          const std::string org = record.organizationLabel.value_or("null");
          if (!accessible) {
            line([&] {
              return "❌ Filtered out user " + name + " (org: " + org + ") - not accessible to current org: " + orgText;
            });
            return;
          }
          line([&] {
            return "✅ Added user " + name + " (org: " + org + ", extraOrgs: " + describe(extra) +
                   ") to store for org: " + orgText;
          });
          out.records.push_back(std::move(record));
        });
  } catch (const wire::ReadError&) {
    // No object with a "data" list on the way: no users, as an answer without one.
  }
  return out;
}

SPUserAndNotificationChannel::HeldUsersByOid SPUserAndNotificationChannel::_heldUsersByOid() {
  // The index shares ownership of the users, so those it names stay alive while slices are
  // processed, even if the store's list changes in between.
  HeldUsersByOid out;
  const auto& held = userList().users().peek();
  out.reserve(held.size());
  for (const auto& user : held) {
    const auto& oid = user->oid();
    if (!oid) continue;
    // An oid met a second time sets the entry to null rather than removing it, so a third user
    // with that oid cannot claim it again. `_processUlviCoreUsers` takes null as no match and
    // makes a new user.
    if (auto [it, inserted] = out.emplace(*oid, user); !inserted) it->second = nullptr;
  }
  return out;
}

void SPUserAndNotificationChannel::_processUlviCoreUsers(std::vector<ulvicore::User>& records,
                                                         std::vector<UserPtr>& users, std::size_t from, std::size_t to,
                                                         const HeldUsersByOid* held) {
  // Limits the slice to the list: of 1,000 records, a slice from 800 to 1200 ends at 1000. A
  // `from` at or past the end does nothing.
  to = std::min(to, records.size());
  // One action for the slice: each new user's cells written at once, no reaction between them.
  base::rx::action("SPUserAndNotificationChannel._processUlviCoreUsers", [&] {
    for (std::size_t i = from; i < to; ++i) {
      auto& record = records[i];
      // Checked as the slice runs: the held user may have changed since the index was made.
      if (held && record.oid)
        if (auto it = held->find(*record.oid);
            it != held->end() && it->second && it->second->isMadeOf(api().url, record)) {
          // Passing on the very same pointer is what lets `_mergeUsersFromShortPolling` see that
          // nothing changed and skip the field merge.
          users.push_back(it->second);
          continue;
        }
      auto user = std::make_shared<ObservableUlviUser>();
      // Both ids are copied before the record is moved into the user below; after that move
      // `record.oid` can no longer be relied on.
      user->setId(record.oid);
      user->setOid(record.oid);
      user->updateSourceDTOUser(api().url, std::move(record));
      users.push_back(std::move(user));
    }
  });
}

void SPUserAndNotificationChannel::_processUlviCoreNotifications(const Json& records, std::vector<ChannelPtr>& channels,
                                                                 std::optional<wire::DateTime> since) {
  logger().syncer("_processUlviCoreNotifications - Processing " + std::to_string(records.size()) +
                  " notification channels");
  for (const auto& element : records) {
    try {
      ulvicore::NotificationChannelDto record;
      // The inner try is for decoding alone, so that its message can name the record's id. The
      // outer one catches what goes wrong while the channel is filled, and the loop goes on in
      // both cases.
      try {
        record = ulvicore::NotificationChannelDto::fromJson(element);
      } catch (const std::exception&) {
        logger().syncer("_processUlviCoreNotifications - Skipping unreadable channel " + idOf(element));
        continue;
      }
      // One of the two identifiers is enough; a record with neither is skipped even if it has a
      // label.
      if (!record.id && !record.mongoMigrationId) {
        logger().syncer("_processUlviCoreNotifications - Skipping item with no id: " +
                        record.label.value_or("(no label)"));
        continue;
      }
      // Channels are judged by their creation date alone. A recent sync therefore passes over one
      // created before the window, and a full sync, which has no `since`, brings it in.
      if (since && before(record.createdAt, *since)) continue;
      auto channel = std::make_shared<ObservableNotificationChannel>();
      // The record is filed under this server's URL, and the merge later matches the fetched and
      // held records of a channel by that same key.
      channel->updateSourceDTONotificationChannel(api().url, record);
      logger().debug("_processUlviCoreNotifications - channel " + channel->computedId().value_or("null") + " (" +
                     channel->label() + ") from " + api().url);
      channels.push_back(std::move(channel));
    } catch (const std::exception& e) {
      logger().syncer("Error processing UlviCore notification: " + std::string(e.what()));
    }
  }
  // The total is the size of the caller's whole list, so it includes channels that were there
  // before this call.
  logger().syncer("_processUlviCoreNotifications - Completed processing, total channels: " +
                  std::to_string(channels.size()));
}

void SPUserAndNotificationChannel::_processUlviCoreInvitations(const Json& records,
                                                               std::vector<InvitationPtr>& invitations) {
  logger().syncer("_processUlviCoreInvitations - Processing " + std::to_string(records.size()) + " invitations");
  // No date test here: invitations are read in full in recent syncs too.
  for (const auto& element : records) {
    try {
      ulvicore::GetInvitationsAnwser record;
      try {
        record = ulvicore::GetInvitationsAnwser::fromJson(element);
      } catch (const std::exception&) {
        logger().syncer("_processUlviCoreInvitations - Skipping unreadable invitation " + idOf(element));
        continue;
      }
      if (!record.oid) continue;
      auto invitation = std::make_shared<ObservableInvitation>();
      // The decoded record is turned back into JSON because the invitation takes JSON from both
      // servers; the second argument tells it which form of answer this is.
      invitation->updateFromApi(record.toJson(), "ulvicore");
      logger().syncer("_processUlviCoreInvitations - Added invitation: " + invitation->email() +
                      " for org: " + invitation->targetOrganizationLabel());
      invitations.push_back(std::move(invitation));
    } catch (const std::exception& e) {
      logger().syncer("Error processing UlviCore invitation: " + std::string(e.what()));
    }
  }
  logger().syncer("_processUlviCoreInvitations - Completed processing, total invitations: " +
                  std::to_string(invitations.size()));
}

// ---- open API ----

void SPUserAndNotificationChannel::_processOpenApiData(const Json& maps, std::vector<UserPtr>& users,
                                                       std::vector<ChannelPtr>& channels,
                                                       std::optional<wire::DateTime> since, std::size_t from,
                                                       std::size_t to) {
  // An answer that is not an array counts as empty, so the loop below has nothing to index.
  to = std::min(to, maps.is_array() ? maps.size() : 0);
  // `to - from` is unsigned: with `from` 400 and `to` cut to 250 it would wrap to a huge number,
  // hence the comparison first.
  logger().syncer("_processOpenApiData: Processing " + std::to_string(to > from ? to - from : 0) +
                  " items from OpenAPI");
  int channelCount = 0;
  int userCount = 0;
  for (std::size_t i = from; i < to; ++i) {
    const auto& map = maps[i];
    try {
      // `map` is const and cannot gain a missing key, so `contains` comes before each
      // `map["oid"]`. Records without an oid are left out without a log line.
      if (!map.is_object() || !map.contains("oid") || map["oid"].is_null()) continue;
      if (!map["oid"].is_string()) {
        logger().syncer("Skipping unreadable OpenAPI user " + idOf(map));
        continue;
      }
      const std::string oid = map["oid"].get<std::string>();
      // Runs before the record is known to be a channel or a user, so it holds for both. A record
      // is dropped only when both dates are present and old; if one is missing or unreadable as
      // text, it is kept.
      if (since) {
        const auto created = dateOf(map, "createdAt");
        const auto active = dateOf(map, "lastActionAt");
        if (created && active && before(created, *since) && before(active, *since)) continue;
      }
      // This server sends channels and users in one list, and a boolean true here is what tells
      // them apart. The test comes before the role test, so a flagged record becomes a channel
      // whatever its role, and it does not go through the organization test.
      auto notificationUser = map.find("isNotificationUser");
      if (notificationUser != map.end() && notificationUser->is_boolean() && notificationUser->get<bool>()) {
        auto channel = std::make_shared<ObservableNotificationChannel>();
        channel->updateSourceDTONotificationChannel(api().url, map);
        logger().syncer("Added OpenAPI notification channel: " + channel->label());
        channels.push_back(std::move(channel));
        ++channelCount;
        continue;
      }
      auto role = map.find("role");
      if (role != map.end() && role->is_number_integer() && role->get<std::int64_t>() == kSensorRole) {
        const std::string who =
            map.contains("email") && map["email"].is_string()
                ? map["email"].get<std::string>()
                : (map.contains("username") && map["username"].is_string() ? map["username"].get<std::string>()
                                                                           : std::string("unknown"));
        logger().syncer("Skipping sensor user: " + who);
        continue;
      }
      auto user = std::make_shared<ObservableUlviUser>();
      user->setId(oid);
      user->setOid(oid);
      user->updateSourceDTOUser(api().url, map);
      // The name for the log lines below: the email if it is not empty, else the user name, else
      // "".
      const std::string who = user->email() && !user->email()->empty() ? *user->email() : user->username().value_or("");
      // `optLock` decides as soon as the key exists, even when its value is unusable: {"optLock":
      // null, "version": 4} leaves the user without a version.
      if (auto optLock = map.find("optLock"); optLock != map.end()) {
        user->setVersion(optLock->is_number_integer() ? std::optional<std::int64_t>(optLock->get<std::int64_t>())
                                                      : std::nullopt);
        logger().syncer("Set user version from optLock: " +
                        (user->version() ? std::to_string(*user->version()) : std::string("null")) + " for " + who);
      } else {
        auto version = map.find("version");
        // Without `optLock` the version comes from "version", and a missing or non-integer value
        // gives 1, so a user on this branch has a version.
        user->setVersion(version != map.end() && version->is_number_integer() ? version->get<std::int64_t>() : 1);
        logger().syncer("Set user version from version field: " + std::to_string(user->version().value_or(1)) +
                        " for " + who);
      }
      // Can be tested only now, because the check reads the organizations from the filled user. A
      // user dropped here is not in `userCount`.
      if (!isAccessible(*user)) continue;
      users.push_back(std::move(user));
      ++userCount;
    } catch (const std::exception& e) {
      logger().syncer("Error processing OpenAPI data: " + std::string(e.what()) + " (record " + idOf(map) + ")");
    }
  }
  logger().syncer("_processOpenApiData completed: " + std::to_string(channelCount) + " notification channels, " +
                  std::to_string(userCount) + " users processed");
}

void SPUserAndNotificationChannel::_processOpenApiInvitations(const Json& maps,
                                                              std::vector<InvitationPtr>& invitations) {
  logger().syncer("_processOpenApiInvitations - Processing " + std::to_string(maps.size()) + " invitations");
  for (const auto& map : maps) {
    try {
      // As for users, an entry without an oid is left out silently, while a failure further down
      // is logged with the entry's id.
      if (!map.is_object() || !map.contains("oid") || map["oid"].is_null()) continue;
      auto invitation = std::make_shared<ObservableInvitation>();
      // The answer's own JSON is passed on without decoding it into a record first, unlike the
      // core-server path.
      invitation->updateFromApi(map, "openapi");
      logger().syncer("_processOpenApiInvitations - Added invitation: " + invitation->email() +
                      " for org: " + invitation->targetOrganizationLabel());
      invitations.push_back(std::move(invitation));
    } catch (const std::exception& e) {
      logger().syncer("Error processing OpenAPI invitation " + idOf(map) + ": " + std::string(e.what()));
    }
  }
  logger().syncer("_processOpenApiInvitations - Completed processing, total invitations: " +
                  std::to_string(invitations.size()));
}

// ---- merges ----

namespace {

// Held records by key, in the order each key was first seen; a later record with the same key takes the
// entry. Empty keys are left out.
template <class Ptr, class KeyOf>
struct Index {
  // The records with their keys. A position in this list is a slot, and the two members below
  // refer to records by slot.
  std::vector<std::pair<std::string, Ptr>> entries;
  // From a key to its slot in `entries`.
  std::unordered_map<std::string, std::size_t> positions;
  // One flag per slot, set once a fetched record has been matched with it. Slots are marked, not
  // erased, so the stored positions stay valid.
  std::vector<bool> taken;

  Index(const std::vector<Ptr>& held, KeyOf keyOf) {
    for (const auto& record : held) {
      const std::string key = keyOf(*record);
      if (key.empty()) continue;
      auto [it, inserted] = positions.emplace(key, entries.size());
      // Held keys a, b, a give two slots: slot 0 ends up with the third record and slot 1 has the
      // second. The first record is then in no slot, so the merged list does not have it.
      if (inserted)
        entries.emplace_back(key, record);
      else
        entries[it->second].second = record;
    }
    // Sized after the loop, since repeated and empty keys make `entries` shorter than `held`.
    taken.assign(entries.size(), false);
  }
  // The held record of `key` not yet taken, removed from the index; null when none.
  Ptr take(const std::string& key) {
    auto it = positions.find(key);
    // A key already taken gives null like an unknown one, so one held record cannot enter the
    // merged list twice.
    if (it == positions.end() || taken[it->second]) return nullptr;
    taken[it->second] = true;
    return entries[it->second].second;
  }
  // Held records that the answer did not mention stay in the list. A recent sync fetches only part
  // of the users and channels, so absence from it must not count as deletion.
  void appendRest(std::vector<Ptr>& out) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (!taken[i]) out.push_back(entries[i].second);
  }
};

// One record per key, the first one kept, records without key dropped: a retried or repeated answer must
// not put a record in the list twice.
template <class Ptr, class KeyOf>
std::vector<std::pair<std::string, Ptr>> uniqueByKey(std::vector<Ptr> fetched, KeyOf keyOf) {
  std::vector<std::pair<std::string, Ptr>> out;
  std::unordered_map<std::string, bool> seen;
  for (auto& record : fetched) {
    std::string key = keyOf(*record);
    // `emplace` copies the key and reports false when it was seen before, so the test and the
    // marking are one step and `key` can still be moved below.
    if (key.empty() || !seen.emplace(key, true).second) continue;
    out.emplace_back(std::move(key), std::move(record));
  }
  return out;
}

}  // namespace

void SPUserAndNotificationChannel::_mergeUsersFromShortPolling(std::vector<UserPtr> fetched) {
  // One action for the whole list: an action per held user ran the users screen's listing once per user,
  // 5,000 listings of 5,000 users for one merge.
  // The fetched users merged into held ones are let go on later turns, not in the merge's.
  std::vector<UserPtr> retired;
  base::rx::action("SPUserAndNotificationChannel._mergeUsersFromShortPolling", [&] {
    auto& list = userList().users();
    // Which report is best is the same for every user of the list: read once, not once per user.
    const bool migrated = ObservableUlviUser::currentOrganizationIsMigrated();
    auto keyOf = [migrated](const ObservableUlviUser& user) { return userKey(user, migrated); };
    // The index holds its own pointers to the held users, so it does not depend on the list that
    // `replaceAll` overwrites at the end.
    Index<UserPtr, decltype(keyOf)> index(list.peek(), keyOf);
    std::vector<UserPtr> merged;
    merged.reserve(list.peek().size() + fetched.size());
    // Fetched users come first, in the answer's order, then the held ones it did not mention: held
    // A, B, C with fetched C, D gives C, D, A, B, where C is still the held object.
    for (auto& [key, user] : uniqueByKey(std::move(fetched), keyOf)) {
      if (auto held = index.take(key)) {
        // The fetch handed a held user on (it reported it unchanged): nothing to merge.
        if (held == user) {
          merged.push_back(std::move(held));
          continue;
        }
        _mergeUserSourceDTO(*held, *user);
        merged.push_back(held);
        // Its data now lives in the held user. Keeping the pointer here stops the fetched object
        // from being destroyed inside the action.
        retired.push_back(std::move(user));
      } else {
        merged.push_back(std::move(user));
      }
    }
    index.appendRest(merged);
    // The store's list is written once, when the merged one is complete.
    list.replaceAll(std::move(merged));
  });
  ULVIUserStore::letGoLater(std::move(retired));
}

void SPUserAndNotificationChannel::_mergeUserSourceDTO(ObservableUlviUser& held, ObservableUlviUser& fetched) {
  base::rx::action("SPUserAndNotificationChannel._mergeUserSourceDTO", [&] {
    // Records are kept per source key, so a fetched one takes the place of the held one from the
    // same server only. Held {A: old, B: b} merged with fetched {A: new} gives {A: new, B: b}. The
    // codes below follow the same pattern.
    for (const auto& [key, record] : fetched.SourceDTO_Users().peek()) held.updateSourceDTOUser(key, record);
    auto& codes = fetched.ucode();
    for (const auto& [key, code] : codes.peek()) held.ucode().set(key, code);
  });
}

void SPUserAndNotificationChannel::_mergeNotificationChannelsFromShortPolling(std::vector<ChannelPtr> fetched) {
  logger().syncer("🔄 [MERGE_LIST] Starting merge of " + std::to_string(fetched.size()) + " notification channels");
  // One action for the whole list, as for the users: the channel screens recompute once per merge.
  base::rx::action("SPUserAndNotificationChannel._mergeNotificationChannelsFromShortPolling", [&] {
    auto& list = channelList().observableNotificationChannels();
    Index<ChannelPtr, decltype(&channelKey)> index(list.peek(), &channelKey);
    logger().syncer("🔄 [MERGE_LIST] Found " + std::to_string(index.entries.size()) + " existing channels in store");
    // Must run before `uniqueByKey`, which drops channels without a key silently and takes over
    // the `fetched` list.
    for (const auto& channel : fetched)
      if (channelKey(*channel).empty()) logger().syncer("🔄 [MERGE_LIST] ⚠️  Skipping channel with empty key");
    std::vector<ChannelPtr> merged;
    for (auto& [key, channel] : uniqueByKey(std::move(fetched), &channelKey)) {
      if (auto held = index.take(key)) {
        logger().syncer("🔄 [MERGE_LIST] ✅ Found existing channel for key=" + key + ", merging...");
        _mergeNotificationChannelSourceDTO(*held, *channel);
        merged.push_back(held);
      } else {
        logger().syncer("🔄 [MERGE_LIST] ➕ No existing channel for key=" + key + ", adding as new");
        merged.push_back(channel);
      }
    }
    index.appendRest(merged);
    list.replaceAll(std::move(merged));
  });
}

// Unlike users, whose records are passed over whole, channels are merged field by field: the
// fetched value wins, and the held one fills in where the answer left a listed field empty.
void SPUserAndNotificationChannel::_mergeNotificationChannelSourceDTO(ObservableNotificationChannel& held,
                                                                      ObservableNotificationChannel& fetched) {
  auto present = [](const Json& map, const char* key) { return map.contains(key) && !map[key].is_null(); };
  base::rx::action("SPUserAndNotificationChannel._mergeNotificationChannelSourceDTO", [&] {
    for (const auto& [key, fetchedMap] : fetched.SourceDTO_NotificationChannels().peek()) {
      // No held record from this source means there is nothing to preserve, so the fetched one
      // goes in unchanged.
      const Json* heldEntry = held.SourceDTO_NotificationChannels().get(key);
      if (!heldEntry) {
        held.updateSourceDTONotificationChannel(key, fetchedMap);
        continue;
      }
      // The rules read this copy and write to `copy`; the held channel itself changes only in the
      // single update after them.
      const Json heldCopy = *heldEntry;
      const Json* heldMap = &heldCopy;
      Json copy = fetchedMap;
      // The fetched record names its source, else the held one does. If neither has "apiSource"
      // the tag is "" and only the `label` and `enabled` rules apply.
      const std::string tag = present(fetchedMap, "apiSource") ? textOf(fetchedMap["apiSource"])
                              : present(*heldMap, "apiSource") ? textOf((*heldMap)["apiSource"])
                                                               : std::string();
      // For texts: missing, null and "" all count as empty. A fetched label "" keeps the held
      // "Ops", while a fetched "Night" replaces it.
      auto textRule = [&](const char* field) {
        const bool fetchedEmpty = !present(copy, field) || textOf(copy[field]).empty();
        if (fetchedEmpty && present(*heldMap, field) && !textOf((*heldMap)[field]).empty())
          copy[field] = (*heldMap)[field];
      };
      // For flags and codes, where only missing or null counts as absent: a fetched `enabled` of
      // false is a real value and replaces a held true.
      auto presenceRule = [&](const char* field) {
        if (!present(copy, field) && present(*heldMap, field)) copy[field] = (*heldMap)[field];
      };
      // For descriptions, where "{}" is blank as well, whether sent as text or as an empty JSON
      // object, so an empty description does not wipe out a held one.
      auto descriptionRule = [&](const char* field) {
        auto blank = [&](const Json& map) {
          if (!present(map, field)) return true;
          const std::string text = textOf(map[field]);
          return text.empty() || text == "{}";
        };
        if (blank(copy) && !blank(*heldMap)) copy[field] = (*heldMap)[field];
      };
      textRule("label");
      presenceRule("enabled");
      // The two servers send differently named fields, so each tag has its own list. A field in no
      // rule goes in as fetched, so a new field whose held value must survive an empty answer has
      // to be listed here.
      if (tag == "ulvicore") {
        for (const char* f : {"typeString", "channelNotificationType", "organizationLabel", "preferedLanguage"})
          textRule(f);
        presenceRule("type");
        for (const char* f : {"channelDescription", "jsonChannelDescription"}) descriptionRule(f);
      } else if (tag == "openapi") {
        for (const char* f : {"firstName", "lastName", "phone", "username"}) textRule(f);
        for (const char* f : {"isCall", "isNotificationUser"}) presenceRule(f);
      }
      held.updateSourceDTONotificationChannel(key, copy);
    }
    auto& codes = fetched.ucode();
    for (const auto& [key, code] : codes.peek()) held.ucode().set(key, code);
  });
  logger().syncer("🔄 [MERGE] Merge complete - Final channel: ID=" + held.computedId().value_or("null") +
                  ", label=" + held.label() + ", type=" + held.channelNotificationType().value_or("null"));
}

}  // namespace ulvi::syncer
