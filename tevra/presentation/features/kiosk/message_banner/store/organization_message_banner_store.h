#pragma once

// The state of the organization message banner: the first active message of the current organization that is
// scoped to the organization itself and has a title or a text, when it should slide in, the one impression report per
// message, the dismissal, and the message's action (a route, a link, a notice). Expiry is read from the wall clock,
// which is not observable, so the choice is made again on a one-minute tick as well as on every change of the messages.
// Owned through a shared pointer: an action that outlives the banner keeps its store alive, and its notices go nowhere
// once the banner has gone. Loop thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/disposer.h"
#include "base/rx/observable.h"

namespace ulvi {
class ObservableMessage;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace tevra::kiosk::banner {

using MessagePtr = std::shared_ptr<ulvi::ObservableMessage>;

// A snack bar of the surrounding screen; `plain` has the default colour, `warning` orange, `error` red.
enum class NoticeKind { plain, warning, error };
struct Notice {
  std::string text;
  NoticeKind kind = NoticeKind::plain;
  base::async::Millis duration{0};
  // A translation key rather than a text of its own.
  bool translated = false;
  bool operator==(const Notice&) const = default;
};

// The look of a severity: 0 information, 1 success, 2 warning, 3 error, 4 critical; any other value as 0.
struct SeverityLook {
  int level = 0;
  std::string_view styleClass;
  std::string_view iconAsset;
  std::uint32_t color = 0;
};
SeverityLook severityLook(std::int64_t severity);
// The translation key of the action button by action type (any case).
std::string actionLabelKey(const std::optional<std::string>& actionType);

struct BannerServices {
  // Tracked: the active messages of the current organization, in the store's order.
  std::function<std::vector<MessagePtr>()> messages{};
  std::function<base::async::Task<void>(std::string messageId)> trackImpression{};
  std::function<base::async::Task<void>(std::string messageId)> trackClick{};
  // Fails when the server refused or could not be reached; the message then stays active.
  std::function<base::async::Task<void>(std::string messageId)> dismissMessage{};
  // Goes to a route of the application router; may throw.
  std::function<void(const std::string& path)> navigate{};
  // Opens an allowed link outside the program; true when it was opened.
  std::function<base::async::Task<bool>(std::string url)> openLink{};
  // Timers; none: Scheduler::current() at construction.
  base::async::Scheduler* scheduler = nullptr;

  // The locator's MessageStore and router, and the url launcher.
  static BannerServices fromLocator(ulvi::di::ServiceLocator& locator);
};

class OrganizationMessageBannerStore : public std::enable_shared_from_this<OrganizationMessageBannerStore> {
 public:
  static constexpr base::async::Millis kExpiryTick{60'000};
  static constexpr std::string_view kDismissFailedKey = "message.dismiss_failed";

  static std::shared_ptr<OrganizationMessageBannerStore> create(BannerServices services);
  ~OrganizationMessageBannerStore();
  OrganizationMessageBannerStore(const OrganizationMessageBannerStore&) = delete;
  OrganizationMessageBannerStore& operator=(const OrganizationMessageBannerStore&) = delete;

  // Tracked: the message shown, or null.
  MessagePtr shown() const;
  // Tracked: grows by one each time a message comes into view (a new one, or the same one again after a
  // refused dismissal): the banner then plays its entrance.
  std::uint64_t entrances() const { return entrances_.get(); }
  const std::set<std::string>& reportedImpressions() const { return impressions_; }

  // Where notices go while the banner lives; empty: nowhere.
  void setNoticeSink(std::function<void(const Notice&)> sink) { sink_ = std::move(sink); }

  // The close button, once the exit has played: dismisses `messageId`, hidden meanwhile. A refusal shows the
  // message again with a red notice.
  base::async::Task<void> dismiss(std::string messageId);
  // The action of `message`: counts the click, dismisses first when the message says so (a refusal ends the
  // action, unperformed), then acts by its type.
  base::async::Task<void> runAction(MessagePtr message);

 private:
  explicit OrganizationMessageBannerStore(BannerServices services);
  void start();
  void notify(Notice notice) const;
  base::async::Task<void> perform(std::string type, std::string data);

  BannerServices services_;
  base::async::Scheduler& scheduler_;
  base::rx::Observable<std::uint64_t> tick_{0, "_OrganizationMessageBannerState.tick"};
  base::rx::Observable<std::optional<std::string>> hiding_{std::nullopt, "_OrganizationMessageBannerState.hiding"};
  base::rx::Observable<std::uint64_t> entrances_{0, "_OrganizationMessageBannerState.entrances"};
  std::optional<std::string> lastShown_;
  std::set<std::string> impressions_;
  std::function<void(const Notice&)> sink_;
  std::vector<base::async::TimerHandle> pending_;
  base::async::TimerHandle tickTimer_;
  base::rx::Disposer reaction_;
};

}  // namespace tevra::kiosk::banner
