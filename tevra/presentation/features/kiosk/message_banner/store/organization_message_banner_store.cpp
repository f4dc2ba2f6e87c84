/*
 * Picks the one organization message to show and carries out its dismissal and action. The choice
 * is a tracked read of the message list, a periodic tick and the id being dismissed; a reaction on
 * the chosen id counts entrances for the animation and reports impressions. Dismissing hides the
 * message before the request goes out and brings it back if that fails. An action is tracked
 * first, then dismisses the message if it asks for that, and only then is performed. Failures end
 * as notices handed to the sink. Instances must come from create(), since the timer and reaction
 * need a shared owner.
 */
#include "tevra/presentation/features/kiosk/message_banner/store/organization_message_banner_store.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "base/async/coalesced_timer.h"
#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/services/desktop/url_launcher.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::kiosk::banner {
namespace {

using namespace std::chrono_literals;
using desktop = tevra::services::desktop::UrlLauncher;

// The parameter is unsigned char because tolower is undefined for negative values, which bytes
// above 127 would be where char is signed. It works byte by byte, enough for the ASCII keywords
// compared here.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Rethrowing is the only way to read the text out of an exception_ptr. The pointer must not be
// null, so callers check the failure first.
std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

// Values outside 1 to 4 fall back to the info look with level 0, so a severity of 7 or -1 still
// gives a usable strip.
SeverityLook severityLook(std::int64_t severity) {
  switch (severity) {
    case 1:
      return {1, "banner-success", "assets/icons/v2/check-circle-outline.svg", 0xFF4CAF50};
    case 2:
      return {2, "banner-warning", "assets/icons/v2/warning-outline.svg", 0xFFFF9800};
    case 3:
      return {3, "banner-error", "assets/icons/v2/error-outline.svg", 0xFFF44336};
    case 4:
      return {4, "banner-critical", "assets/icons/v2/report-outline.svg", 0xFFB71C1C};
    default:
      return {0, "banner-info", "assets/icons/v2/info-outline.svg", 0xFF2196F3};
  }
}

// Case does not matter: "Navigate" gives message.action.view. A missing type becomes an empty
// string and ends at the default key.
std::string actionLabelKey(const std::optional<std::string>& actionType) {
  const std::string type = lower(actionType.value_or(std::string()));
  if (type == "navigate") return "message.action.view";
  if (type == "external_link") return "message.action.open";
  if (type == "refresh") return "message.action.refresh";
  return "message.action.default";
}

BannerServices BannerServices::fromLocator(ulvi::di::ServiceLocator& locator) {
  BannerServices s;
  auto store = locator.get<ulvi::MessageStore>();
  s.messages = [store] { return store->currentOrganizationMessages(); };
  s.trackImpression = [store](std::string id) { return store->trackImpression(std::move(id)); };
  s.trackClick = [store](std::string id) { return store->trackClick(std::move(id)); };
  s.dismissMessage = [store](std::string id) { return store->dismissMessage(std::move(id)); };
  // The router is looked up on each navigation, through a reference, so the locator must outlive
  // these services. The message store, by contrast, is fetched once and shared by the closures.
  s.navigate = [&locator](const std::string& path) { locator.get<ulvi::SessionRouterInterface>()->go(path); };
  // The lambda captures nothing and takes the url by value, so both url and launcher live in the
  // coroutine's frame and survive its suspensions. False means either that the link cannot be
  // launched or that launching it failed.
  s.openLink = [](std::string url) -> base::async::Task<bool> {
    auto launcher = desktop::instance();
    const bool can = co_await launcher->canLaunch(url);
    if (!can) co_return false;
    const bool opened = co_await launcher->launch(url);
    co_return opened;
  };
  return s;
}

// Two steps, because weak_from_this() yields an empty pointer until a shared_ptr owns the object;
// calling start() from the constructor would leave the timer and the posted calls without a
// target.
std::shared_ptr<OrganizationMessageBannerStore> OrganizationMessageBannerStore::create(BannerServices services) {
  std::shared_ptr<OrganizationMessageBannerStore> store(new OrganizationMessageBannerStore(std::move(services)));
  store->start();
  return store;
}

// The scheduler is read from the services_ member, as the parameter is already moved from. This
// needs services_ to be declared before scheduler_.
OrganizationMessageBannerStore::OrganizationMessageBannerStore(BannerServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()) {}

OrganizationMessageBannerStore::~OrganizationMessageBannerStore() = default;

void OrganizationMessageBannerStore::start() {
  std::weak_ptr<OrganizationMessageBannerStore> weak = weak_from_this();
  // Expiry is a matter of the clock and changes no observable, so the tick makes shown() run
  // again. The weak pointer keeps the timer from holding the store alive.
  tickTimer_ = base::async::everyCoalesced(scheduler_, kExpiryTick, [weak] {
    if (auto self = weak.lock())
      base::rx::action("_OrganizationMessageBannerState.tick", [&] { self->tick_.set(self->tick_.peek() + 1); });
  });
  // Comparing ids rather than message pointers means that a reloaded object of the same message
  // does not count as a new entrance. Firing at once lets a message already present at the start
  // count as the first.
  reaction_ = base::rx::reaction(
      [this]() -> std::optional<std::string> {
        auto message = shown();
        return message ? std::optional<std::string>(message->messageId()) : std::nullopt;
      },
      [this, weak](const std::optional<std::string>& id) {
        // An empty id is remembered too, so A, none, A makes two entrances, while A seen twice in
        // a row makes one.
        if (id != lastShown_) {
          lastShown_ = id;
          if (id) entrances_.set(entrances_.peek() + 1);
        }
        if (!id || !impressions_.insert(*id).second) return;
        // Reported after the build that shows it, once per banner however often it shows.
        scheduler_
            .post([weak, id = *id] {
              if (auto self = weak.lock())
                if (self->services_.trackImpression) self->services_.trackImpression(id).detach();
            })
            .detach();
      },
      {.fireImmediately = true});
}

MessagePtr OrganizationMessageBannerStore::shown() const {
  // Both are read before any return, so the caller's reaction tracks them whichever way the method
  // ends.
  tick_.get();
  const auto& hiding = hiding_.get();
  if (!services_.messages) return nullptr;
  for (const auto& message : services_.messages()) {
    // The scope type is compared without regard to case, and a message without one is passed over.
    if (!message || lower(message->scopeEntityType().value_or(std::string())) != "organization") continue;
    // The store's list is cached while observed; the expiry has passed since if the clock says so.
    if (!message->isActive()) continue;
    // Nothing to read: never an empty strip.
    if (message->title().value_or(std::string()).empty() && message->content().value_or(std::string()).empty())
      continue;
    // Returns null instead of going on to the next message. With A and B listed and A being
    // dismissed, nothing shows until A leaves the list or expires; then B slides in as an entrance
    // of its own.
    if (hiding && message->messageId() == *hiding) return nullptr;
    return message;
  }
  return nullptr;
}

// Without a sink, as after the banner is destroyed, the notice is dropped.
void OrganizationMessageBannerStore::notify(Notice notice) const {
  if (sink_) sink_(notice);
}

base::async::Task<void> OrganizationMessageBannerStore::dismiss(std::string messageId) {
  // Callers detach the task, so this reference keeps the store alive across the wait.
  auto self = shared_from_this();
  // Set before the request, so the closed strip does not reappear while the answer is pending.
  base::rx::action("_OrganizationMessageBannerState.dismiss", [&] { hiding_.set(messageId); });
  std::exception_ptr failure;
  try {
    if (services_.dismissMessage) co_await services_.dismissMessage(messageId);
  } catch (...) {
    failure = std::current_exception();
  }
  // On success hiding_ keeps the id, which covers the time until the list itself drops the
  // message.
  if (!failure) co_return;
  ulvi::logger().uiError("OrganizationMessageBanner: dismissal of " + messageId + " failed", failure);
  // Still active: it shows again, sliding in.
  base::rx::action("_OrganizationMessageBannerState.dismissFailed", [&] { hiding_.set(std::nullopt); });
  // Message keys are sent with the trailing true; texts that are already translated go without it.
  notify({std::string(kDismissFailedKey), NoticeKind::error, 3000ms, true});
}

base::async::Task<void> OrganizationMessageBannerStore::runAction(MessagePtr message) {
  auto self = shared_from_this();
  if (!message) co_return;
  // All that is needed is copied before the first wait, because the dismissal below may change or
  // remove the message before the action runs.
  const std::string id = message->messageId();
  const std::string type = lower(message->actionType().value_or(std::string()));
  const std::string data = message->actionData().value_or(std::string());
  const bool dismissFirst = message->dismissOnAction();
  if (services_.trackClick) co_await services_.trackClick(id);
  if (dismissFirst) {
    std::exception_ptr failure;
    try {
      if (services_.dismissMessage) co_await services_.dismissMessage(id);
    } catch (...) {
      failure = std::current_exception();
    }
    // The action is given up when its dismissal fails. hiding_ was not touched on this path, so
    // the message is still on show and can be pressed again.
    if (failure) {
      ulvi::logger().uiError("OrganizationMessageBanner: dismissal of " + id + " before its action failed", failure);
      notify({std::string(kDismissFailedKey), NoticeKind::error, 3000ms, true});
      co_return;
    }
  }
  // Without data there is nothing to perform, whatever the type; the click has been tracked and
  // the dismissal done by now.
  if (data.empty()) co_return;
  std::exception_ptr failure;
  try {
    co_await perform(type, data);
  } catch (...) {
    failure = std::current_exception();
  }
  // Navigation errors are handled in perform(), so what arrives here is mostly a link launcher
  // that threw.
  if (failure) notify({ulvi::tr("message.action_failed") + ": " + errorText(failure), NoticeKind::error, 3000ms});
}

// Expects the type in lower case, as runAction passes it. Both strings are taken by value so that
// they outlive the wait for the link.
base::async::Task<void> OrganizationMessageBannerStore::perform(std::string type, std::string data) {
  if (type == "navigate") {
    std::exception_ptr failure;
    try {
      if (services_.navigate) services_.navigate(data);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure)
      notify({ulvi::tr("message.navigation_failed") + ": " + errorText(failure), NoticeKind::warning, 3000ms});
    co_return;
  }
  if (type == "external_link" || type == "url") {
    // Links are sorted before anything is opened: invalid and refused ones end in a notice and
    // never reach openLink.
    switch (desktop::classify(data)) {
      case desktop::LinkKind::invalid:
        notify({ulvi::tr("message.invalid_link") + ": " + data, NoticeKind::error, 3000ms});
        co_return;
      case desktop::LinkKind::refused:
        notify({ulvi::tr("message.link_failed") + ": " + data, NoticeKind::warning, 3000ms});
        co_return;
      case desktop::LinkKind::allowed:
        break;
    }
    // Starts as false, so a missing openLink function ends in the same notice as a link that did
    // not open.
    bool opened = false;
    if (services_.openLink) opened = co_await services_.openLink(data);
    if (!opened) notify({ulvi::tr("message.link_failed") + ": " + data, NoticeKind::warning, 3000ms});
    co_return;
  }
  if (type == "refresh") {
    notify({"message.refreshing", NoticeKind::plain, 2000ms, true});
  } else if (type == "custom") {
    notify({ulvi::tr("message.custom_action") + ": " + data, NoticeKind::plain, 2000ms});
  } else {
    // An unknown type is shown untranslated: type "survey" with data "42" reads "Action: survey -
    // 42".
    notify({"Action: " + type + " - " + data, NoticeKind::plain, 2000ms});
  }
}

}  // namespace tevra::kiosk::banner
