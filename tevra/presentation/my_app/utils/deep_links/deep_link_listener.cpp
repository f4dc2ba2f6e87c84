/*
 * Turns the plug-in's method and event channels into one start-up answer and a broadcast of later
 * links, and gives the process a single listener for both. The channel-backed listener exists once
 * useMessenger has run; until then process() hands out a silent one that has no start-up link and
 * adds nothing to its broadcast. The order matters: a reference taken from process() before
 * useMessenger stays with the silent listener.
 */
#include "tevra/presentation/my_app/utils/deep_links/deep_link_listener.h"

#include <memory>
#include <stdexcept>

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::presentation::my_app {

namespace {

// Without a plug-in: nothing at start, nothing later.
class SilentListener final : public DeepLinkListener {
 public:
  base::async::Task<std::optional<std::string>> initialLink() override { co_return std::nullopt; }
  base::async::Broadcast<std::string>& links() override { return links_; }

 private:
  base::async::Broadcast<std::string> links_;
};

class ChannelListener final : public DeepLinkListener {
 public:
  explicit ChannelListener(engine::BinaryMessenger& messenger)
      : methods_(messenger, kDeepLinkMethodChannel), events_(messenger, kDeepLinkEventChannel) {}

  // An unimplemented method and a null answer both end as no link. Other platform errors and an
  // answer of another type, such as a number, are thrown to the awaiting caller.
  base::async::Task<std::optional<std::string>> initialLink() override {
    engine::Value answer;
    try {
      answer = co_await methods_.invoke(kGetInitialLinkMethod);
    } catch (const engine::PlatformException& e) {
      if (e.code() == engine::kNotImplemented) co_return std::nullopt;
      throw;
    }
    if (answer.isNull()) co_return std::nullopt;
    if (const auto* text = answer.getIf<std::string>()) co_return *text;
    throw std::runtime_error("the initial link is not a text: " + answer.toString());
  }

  // The platform stream is opened by the first call, not by construction; further calls reuse the
  // subscription while it is active and return the same broadcast.
  base::async::Broadcast<std::string>& links() override {
    if (!subscription_.active()) {
      subscription_ = events_.listen(
          [this](const engine::Value& event) {
            if (const auto* text = event.getIf<std::string>()) {
              links_.add(*text);
            } else {
              links_.addError(std::make_exception_ptr(std::runtime_error("a link that is not a text")));
            }
          },
          [this](const engine::PlatformError& error) {
            // A plug-in without the stream is a platform without later links.
            if (error.code == engine::kNotImplemented) {
              ulvi::smartPrint("[deeplink] The platform sends no deep links");
              return;
            }
            links_.addError(std::make_exception_ptr(engine::PlatformException(error)));
          });
    }
    return links_;
  }

 private:
  engine::MethodChannel methods_;
  engine::EventChannel events_;
  engine::EventSubscription subscription_;
  base::async::Broadcast<std::string> links_;
};

// Never destroyed: its subscription must not outlive the messenger, which goes at the very end.
DeepLinkListener* channelListener = nullptr;

}  // namespace

void DeepLinkListener::useMessenger(engine::BinaryMessenger& messenger) {
  // A second call changes nothing, even with another messenger, so references already taken from
  // process() keep pointing at the listener in use.
  if (!channelListener) channelListener = new ChannelListener(messenger);
}

DeepLinkListener& DeepLinkListener::process() {
  if (channelListener) return *channelListener;
  static SilentListener silent;
  return silent;
}

}  // namespace tevra::presentation::my_app
