/*
 * Turns channels, organizations and coverage gaps into display texts, and drives the short wait
 * that fills the screen when it opens. The text functions keep no state; those for a channel
 * settle the push channel first and then look at the open API record. The model moves from idle
 * through the organization wait and the channel wait to done, with one timer and one tick counter
 * shared by both waits. The waits read observables untracked, while the channel list and the gaps
 * are read tracked so that observers follow them.
 */
#include "tevra/presentation/features/admin/notifications/model/notifications_screen_model.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::admin::notifications {

namespace {

using base::json::Json;
using ulvi::ChannelNotificationTypes;
using ulvi::ObservableNotificationChannel;

// An open API channel's own record (under its instance URL), when it is a map.
const Json* openApiRecord(const ObservableNotificationChannel& channel) {
  // Callers need only a null test: another API type, a missing URL, a missing record and a record
  // that is not an object all give null. The pointer is borrowed from the channel's data, so use
  // it at once and don't store it.
  if (channel.apiInstanceType() != ulvi::ApiType::openAPI) return nullptr;
  const auto url = channel.apiInstanceUrl();
  if (!url) return nullptr;
  const Json* record = channel.SourceDTO_NotificationChannels().get(*url);
  return record && record->is_object() ? record : nullptr;
}

std::string descriptionPhone(const std::optional<std::string>& description) {
  // A description may be JSON that carries a phone number. Plain text, an array or an empty
  // description gives the empty string.
  if (!description || description->empty()) return {};
  const auto decoded = base::json::tryParseJsonLenient(*description);
  if (!decoded || !decoded->is_object()) return {};
  for (const char* key : {"PhoneNumber", "phoneNumber"}) {
    const auto it = decoded->find(key);
    // The first key present decides, even when its value is no string: {"PhoneNumber": 5,
    // "phoneNumber": "12"} gives the empty text, not "12".
    if (it != decoded->end()) return it->is_string() ? it->get<std::string>() : std::string();
  }
  return {};
}

std::string kindKey(ulvi::CoverageKind kind) {
  switch (kind) {
    case ulvi::CoverageKind::fall:
      return "tevra.coverage.kind.fall";
    case ulvi::CoverageKind::bedExit:
      return "tevra.coverage.kind.bed_exit";
    case ulvi::CoverageKind::longTermMissing:
      return "tevra.coverage.kind.ltm";
    case ulvi::CoverageKind::noBedReturn:
      return "tevra.coverage.kind.nbr";
  }
  // Reached only by a value that no case names; it keeps the function from ending without a
  // result.
  return "tevra.coverage.kind.fall";
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const auto& part : parts) {
    // The test looks at the text so far, not at the position, so leading empty parts add no
    // separator: "", "a" gives "a", while "a", "" gives "a, ".
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

}  // namespace

bool isOneSignalId(const ObservableNotificationChannel& channel) { return channel.id() == kPushChannelId; }

bool isPushChannel(const ObservableNotificationChannel& channel) {
  return isOneSignalId(channel) && channel.apiInstance() == "local";
}

// Builds a new channel on each call. The "local" source and kPushChannelId are the two values
// isPushChannel compares, so change them only together with that test.
ChannelRef channelWithStatus(bool enabled) {
  auto channel = std::make_shared<ObservableNotificationChannel>();
  channel->updateSourceDTONotificationChannel("local", Json{{"id", kPushChannelId},
                                                            {"oid", kPushChannelId},
                                                            {"label", "Push Notification"},
                                                            {"enabled", enabled},
                                                            {"type", "OneSignalMobile"},
                                                            {"typeString", "OneSignalMobile"},
                                                            {"apiSource", "local"},
                                                            {"phone", "Push Notification"}});
  return channel;
}

std::string displayName(const ObservableNotificationChannel& channel, bool row, const Translate& tr) {
  if (isPushChannel(channel)) return tr("notifications.this_device");
  if (row) {
    // With a record the first name is final: when it is missing or not a string the row's name is
    // empty and the label is not used. Only a channel without a record goes on to the label.
    if (const Json* record = openApiRecord(channel)) {
      const auto it = record->find("firstName");
      return it != record->end() && it->is_string() ? it->get<std::string>() : std::string();
    }
  }
  return channel.label();
}

std::string typeLabel(const ObservableNotificationChannel& channel) {
  if (isPushChannel(channel)) return "Push Mobile";
  // For open API channels type() is not consulted. Only a boolean isCall of false gives "SMS"; no
  // record, no isCall or a value of another type all give "Call".
  if (channel.apiInstanceType() == ulvi::ApiType::openAPI) {
    const Json* record = openApiRecord(channel);
    if (record) {
      const auto it = record->find("isCall");
      if (it != record->end() && it->is_boolean() && !it->get<bool>()) return "SMS";
    }
    return "Call";
  }
  // A channel without a type is treated as unknown. The switch has no default, so a compiler can
  // warn when a new type is left out.
  switch (channel.type().value_or(ChannelNotificationTypes::unknown)) {
    case ChannelNotificationTypes::twiliocall:
      return "Call";
    case ChannelNotificationTypes::twiliosms:
      return "SMS";
    case ChannelNotificationTypes::webhook:
      return "Webhook";
    case ChannelNotificationTypes::mail:
      return "Email";
    case ChannelNotificationTypes::iqmessenger:
      return "IQ Messenger";
    case ChannelNotificationTypes::microsoftteams:
      return "Teams";
    case ChannelNotificationTypes::alertscript:
      return "Alert Script";
    case ChannelNotificationTypes::onesignalmobile:
      return "OneSignal";
    case ChannelNotificationTypes::pushnotification:
      return "Push";
    case ChannelNotificationTypes::swaggerGeneratedUnknown:
    case ChannelNotificationTypes::unknown:
      break;
  }
  return "Unknown";
}

// Takes the first number that is not empty: Twilio call, Twilio SMS, the channel's phone, then the
// description. A call with number "" and an SMS with "12" gives "12".
std::string phoneText(const ObservableNotificationChannel& channel, bool row, const Translate& tr) {
  if (isPushChannel(channel)) return tr("notifications.push_notification");
  std::string phone;
  // An open API row passes over the Twilio settings; the card goes through them for every channel.
  if (row && channel.apiInstanceType() == ulvi::ApiType::openAPI) {
    phone = channel.phone();
  } else if (auto call = channel.twilioCall(); call && call->phoneNumber && !call->phoneNumber->empty()) {
    phone = *call->phoneNumber;
  } else if (auto sms = channel.twilioSms(); sms && sms->phoneNumber && !sms->phoneNumber->empty()) {
    phone = *sms->phoneNumber;
  } else {
    phone = channel.phone();
  }
  // The last resort for every branch above; the result can still be empty.
  if (phone.empty()) phone = descriptionPhone(channel.channelDescription());
  return phone;
}

std::string apiBadgeText(const ulvi::ObservableOrganization* organization) {
  if (!organization) return "API: OpenAPI (not migrated)";
  // An instance URL wins over the migration flag, which is asked only when the URL is missing or
  // empty.
  if (auto url = organization->apiInstanceUrl(); url && !url->empty()) return "API: " + *url;
  return organization->orgIsMigrated() ? "API: UlviCore (migrated)" : "API: OpenAPI (not migrated)";
}

// Days run from 1 for Monday to 7 for Sunday. {1,2,3,6} makes the runs 1–3 and 6, giving "Mon–Wed,
// Sat" and the time with English day names. Runs don't wrap round the week: {1,2,5,6,7} gives
// "Mon, Tue, Fri–Sun".
std::string windowLabel(const ulvi::GapWindow& window, const Translate& tr) {
  static constexpr std::string_view kShort[] = {"tevra.day.short.mon", "tevra.day.short.tue", "tevra.day.short.wed",
                                                "tevra.day.short.thu", "tevra.day.short.fri", "tevra.day.short.sat",
                                                "tevra.day.short.sun"};
  const std::vector<int> days(window.days.begin(), window.days.end());  // a set: already ascending
  // The range test guards the array index; a day outside 1 to 7 shows as "?".
  auto name = [&](int day) { return day >= 1 && day <= 7 ? tr(kShort[day - 1]) : std::string("?"); };
  if (days.size() == 7) return tr("tevra.day.everyday") + " " + window.timeLabel();
  std::vector<std::vector<int>> runs;
  for (int day : days) {
    // Opens a new run at the first day and after a gap. This relies on ascending days, and the
    // empty test must come first because back() needs an element.
    if (runs.empty() || runs.back().back() + 1 != day) runs.emplace_back();
    runs.back().push_back(day);
  }
  std::vector<std::string> parts;
  // Three or more runs are written day by day, even when one of them is long: {1,2,3,5,7} gives
  // five names and no range.
  if (runs.size() >= 3) {
    for (int day : days) parts.push_back(name(day));
  } else {
    for (const auto& run : runs) {
      // A run of two stays two names, so {6,7} reads "Sat, Sun".
      if (run.size() >= 3) {
        parts.push_back(name(run.front()) + "–" + name(run.back()));
      } else {
        for (int day : run) parts.push_back(name(day));
      }
    }
  }
  return joined(parts, ", ") + " " + window.timeLabel();
}

std::size_t coverageRoomCount(const std::vector<ulvi::CoverageGap>& gaps) {
  std::set<std::string> keys;
  for (const auto& gap : gaps)
    for (const auto& room : gap.rooms) {
      if (!room) continue;
      // The set counts a room once however many gaps name it. Rooms with neither oid nor label
      // share the empty key: "r1" in two gaps plus two such rooms counts 2.
      keys.insert(room->roomOid().value_or(room->label().value_or("")));
    }
  return keys.size();
}

std::string bannerSummary(std::size_t rooms, const Translate& tr) {
  std::string text = tr("tevra.coverage.banner.summary");
  // 7 is the length of "{rooms}". Only the first placeholder is replaced, and a translation
  // without one is returned as it is.
  if (const auto at = text.find("{rooms}"); at != std::string::npos) text.replace(at, 7, std::to_string(rooms));
  return text;
}

GapLineTexts gapLine(const ulvi::CoverageGap& gap, const Translate& tr) {
  GapLineTexts out;
  out.kind = tr(kindKey(gap.kind));
  // A gap that is never covered shows the fixed text, and its windows are not listed.
  if (gap.isNeverCovered()) {
    out.times = tr("tevra.coverage.never");
  } else {
    std::vector<std::string> windows;
    for (const auto& window : gap.windows) windows.push_back(windowLabel(window, tr));
    out.times = joined(windows, " · ");
  }
  std::vector<std::string> labels;
  // A missing room or label becomes "?" and keeps its place in the list. Equal labels are not
  // merged, so this list can be longer than coverageRoomCount suggests.
  for (const auto& room : gap.rooms) labels.push_back(room ? room->label().value_or("?") : std::string("?"));
  // Makes the line independent of the order of the gap's rooms. The comparison is by character, so
  // "Room 10" comes before "Room 2".
  std::sort(labels.begin(), labels.end());
  out.rooms = joined(labels, ", ");
  return out;
}

// ---- the screen's state ----

NotificationsScreenModel::NotificationsScreenModel(NotificationsScreenServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      gaps_([this] { return computeGaps(); }, "_NotificationsScreenState._coverageGaps") {}

// The timer's callbacks capture this, so the wait has to end before the object goes.
NotificationsScreenModel::~NotificationsScreenModel() { stop(); }

void NotificationsScreenModel::log(const std::string& line) const {
  if (services_.log)
    services_.log(line);
  else
    ulvi::smartPrint(line);
}

void NotificationsScreenModel::start() {
  // Only the first call does anything. stop() leaves the phase at done, so a stopped model can't
  // be started again. The store and currentOrganization must be set by now, as the waits use both
  // directly.
  if (phase_ != Phase::idle) return;
  log("NotificationsScreen: Starting data initialization...");
  phase_ = Phase::organization;
  ticks_ = 0;
  // Untracked, so that a reaction or computed value calling start() does not come to depend on the
  // organization.
  if (base::rx::untracked([&] { return services_.currentOrganization() != nullptr; })) {
    organizationFound();
    return;
  }
  // This wait has no limit: it ticks until an organization appears or stop() is called.
  timer_ = scheduler_.every(kWaitTick, [this] { organizationTick(); });
}

void NotificationsScreenModel::stop() {
  timer_.cancel();
  phase_ = Phase::done;
}

bool NotificationsScreenModel::waiting() const { return phase_ == Phase::organization || phase_ == Phase::channels; }

void NotificationsScreenModel::organizationTick() {
  ++ticks_;
  // One line a second: tick 10 reports 1000ms. The 100 here and in channelTick repeats kWaitTick
  // in milliseconds, so change them together.
  if (ticks_ % 10 == 0)
    log("NotificationsScreen: Still waiting for organization... (" + std::to_string(ticks_ * 100) + "ms)");
  if (base::rx::untracked([&] { return services_.currentOrganization() != nullptr; })) {
    // Cancel first: organizationFound may put the channel wait's timer into timer_, and a cancel
    // after it would end that new wait.
    timer_.cancel();
    organizationFound();
  }
}

// Call only once an organization is known to be there, since it is fetched again and dereferenced
// without a test.
void NotificationsScreenModel::organizationFound() {
  const std::string label = base::rx::untracked([&] { return services_.currentOrganization()->organizationLabel(); });
  log("NotificationsScreen: Organization found: " + label);
  log("NotificationsScreen: Not mobile platform, skipping OneSignal load");
  phase_ = Phase::channels;
  // Starts the count afresh, so that time spent waiting for the organization does not use up the
  // channel wait's limit.
  ticks_ = 0;
  if (!base::rx::untracked([&] { return services_.store->observableNotificationChannels().empty(); })) {
    finish();
    return;
  }
  log("NotificationsScreen: No notification channels found, triggering refresh...");
  // Whatever the refresh brings is noticed only through the store's list, which the timer looks at
  // on each tick.
  services_.store->refresh();
  timer_ = scheduler_.every(kWaitTick, [this] { channelTick(); });
}

void NotificationsScreenModel::channelTick() {
  ++ticks_;
  if (ticks_ % 10 == 0)
    log("NotificationsScreen: Still waiting for notification channels... (" + std::to_string(ticks_ * 100) + "ms)");
  // Looked at before the limit, so channels that arrive by tick 50 still end in finish().
  const bool empty = base::rx::untracked([&] { return services_.store->observableNotificationChannels().empty(); });
  if (!empty) {
    timer_.cancel();
    finish();
  } else if (ticks_ >= kChannelWaitLimit) {
    timer_.cancel();
    // Set before the second refresh, after which nothing polls any more. Channels that come later
    // show through the tracked read in channels().
    phase_ = Phase::done;
    log("NotificationsScreen: Timeout waiting for notification channels, trying refresh again...");
    services_.store->refresh();
  }
}

void NotificationsScreenModel::finish() {
  phase_ = Phase::done;
  const std::size_t count =
      base::rx::untracked([&] { return services_.store->observableNotificationChannels().size(); });
  log("NotificationsScreen: Found " + std::to_string(count) + " notification channels");
}

void NotificationsScreenModel::filterNotifications(const std::string& text) {
  // The event carries the typed text itself. Clearing the search sends no event but still reaches
  // the store below.
  if (!text.empty() && services_.trackUserAction)
    services_.trackUserAction("search_notifications", "Search query: " + text);
  services_.store->setSearchQuery(text);
}

std::vector<ChannelRef> NotificationsScreenModel::channels() const {
  auto list = services_.store->filteredNotifications();
  return list;
}

// These reads are deliberately tracked: they tell gaps_ when its kept result is out of date, so
// wrapping them in untracked would leave old gaps standing. Channels are matched to the
// organization by label. Without an organization there are no gaps, and without a rooms function
// an empty room list is passed on.
std::vector<ulvi::CoverageGap> NotificationsScreenModel::computeGaps() const {
  const auto organization = services_.currentOrganization ? services_.currentOrganization() : nullptr;
  if (!organization) return {};
  const std::string label = organization->organizationLabel();
  std::vector<ChannelRef> ofOrganization;
  for (const auto& channel : services_.store->observableNotificationChannels())
    if (channel && channel->organizationLabel() == label) ofOrganization.push_back(channel);
  return ulvi::computeCoverageGaps(
      ofOrganization, services_.rooms ? services_.rooms() : std::vector<std::shared_ptr<ulvi::ObservableRoom>>{});
}

}  // namespace tevra::admin::notifications
