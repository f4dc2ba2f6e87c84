#pragma once

// The notifications screen without its widgets: the texts of a channel's row and card, of the API badge and of
// the coverage banner, the coverage gaps of the current organization's channels, and the waits for an
// organization and for channels when the screen opens. Loop thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/rx/computed.h"
#include "ulvi_common/core/models/coverage/notification_coverage.h"

namespace ulvi {
class NotificationChannelStore;
class ObservableNotificationChannel;
class ObservableOrganization;
class ObservableRoom;
}  // namespace ulvi

namespace tevra::admin::notifications {

using Translate = std::function<std::string(std::string_view)>;
using ChannelRef = std::shared_ptr<ulvi::ObservableNotificationChannel>;

// ---- the device's push channel ----
inline constexpr std::string_view kPushChannelId = "onesignal_mobile";
// The screen's own test: the identifier alone.
bool isOneSignalId(const ulvi::ObservableNotificationChannel& channel);
// The row's and card's test: the identifier and the "local" source.
bool isPushChannel(const ulvi::ObservableNotificationChannel& channel);
// The push channel as its row shows it, with the push settings' enabled flag.
ChannelRef channelWithStatus(bool enabled);

// ---- a row's and a card's texts ----
// The row shows an open API notification user's first name; the card (row = false) the channel's label.
std::string displayName(const ulvi::ObservableNotificationChannel& channel, bool row, const Translate& tr);
std::string typeLabel(const ulvi::ObservableNotificationChannel& channel);
// The card (row = false) has no open API branch.
std::string phoneText(const ulvi::ObservableNotificationChannel& channel, bool row, const Translate& tr);
// "API: " and the serving instance; for the maker's administrators only (the caller checks).
std::string apiBadgeText(const ulvi::ObservableOrganization* organization);

// ---- the coverage banner's texts ----
std::string windowLabel(const ulvi::GapWindow& window, const Translate& tr);
// Distinct rooms over all gaps, by room oid, else label, else the empty text.
std::size_t coverageRoomCount(const std::vector<ulvi::CoverageGap>& gaps);
std::string bannerSummary(std::size_t rooms, const Translate& tr);
struct GapLineTexts {
  std::string kind;   // translated
  std::string times;  // "never covered", or the windows joined by " · "
  std::string rooms;  // labels in plain character order, joined by ", "
};
GapLineTexts gapLine(const ulvi::CoverageGap& gap, const Translate& tr);

// ---- the screen's state ----
struct NotificationsScreenServices {
  ulvi::NotificationChannelStore* store = nullptr;
  std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization;
  std::function<std::vector<std::shared_ptr<ulvi::ObservableRoom>>()> rooms;
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  std::function<void(const std::string&)> log;  // none: the debug print
  // A usage event of the screen (action, details); none: no events.
  std::function<void(const std::string&, const std::string&)> trackUserAction;
};

class NotificationsScreenModel {
 public:
  static constexpr base::async::Millis kWaitTick{100};
  static constexpr int kChannelWaitLimit = 50;  // ticks: 5 s

  explicit NotificationsScreenModel(NotificationsScreenServices services);
  ~NotificationsScreenModel();
  NotificationsScreenModel(const NotificationsScreenModel&) = delete;
  NotificationsScreenModel& operator=(const NotificationsScreenModel&) = delete;

  // Starts the waits for an organization, then for channels (refreshing the store when it holds none);
  // returns at once.
  void start();
  // The screen went: the waits end, with no further line or refresh.
  void stop();
  bool waiting() const;

  // The search step: a usage event for a text that is not empty, then the store's search text (the empty text
  // shows every channel again).
  void filterNotifications(const std::string& text);

  // The store's filtered list, as both layouts show it.
  std::vector<ChannelRef> channels() const;
  // The gaps of the current organization's channels (not the search's) over the rooms; memoised while
  // observed, so a rebuild with the same inputs costs nothing.
  std::vector<ulvi::CoverageGap> coverageGaps() const { return gaps_.get(); }

 private:
  enum class Phase { idle, organization, channels, done };
  void log(const std::string& line) const;
  void organizationTick();
  void organizationFound();
  void channelTick();
  void finish();
  std::vector<ulvi::CoverageGap> computeGaps() const;

  NotificationsScreenServices services_;
  base::async::Scheduler& scheduler_;
  Phase phase_ = Phase::idle;
  int ticks_ = 0;
  base::async::TimerHandle timer_;
  base::rx::Computed<std::vector<ulvi::CoverageGap>> gaps_;
};

}  // namespace tevra::admin::notifications
