#pragma once

// OrientationAssistantStore: the state of the orientation assistant of one sensor. It opens a fresh support-chat
// conversation for the sensor (closing the sensor's earlier open ones), reads the last 30 messages every 1.5 s
// (a tick is skipped while a read runs, so an older list never replaces a newer state), and sorts them into the
// newest frame, the active direction hints and the plain texts. Frames come from outside: a frame over the
// decoder's limits, or one that does not decode, keeps the previous one. Closing ends the polling and closes the
// conversation without waiting; what arrives later is dropped.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_frame.h"
#include "ulvi_common/domain/entity/chat/chat_conversation.h"
#include "ulvi_common/domain/entity/chat/chat_message.h"
#include "ulvi_common/services/orientation_message.h"

namespace ulvi::chat {
class ChatApiService;
}

namespace tevra::calibration {

struct OrientationChat {
  std::function<base::async::Task<std::vector<ulvi::ChatConversation>>()> listConversations;
  std::function<base::async::Task<ulvi::ChatConversation>(std::string id)> closeConversation;
  std::function<base::async::Task<ulvi::ChatConversation>(std::string subject)> createConversation;
  std::function<base::async::Task<std::vector<ulvi::ChatMessage>>(std::string id, int limit)> getMessages;
  std::function<base::async::Task<void>(std::string id, std::string text)> sendMessage;
  std::function<ulvi::wire::DateTime()> now;    // none: the system clock (UTC)
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  static OrientationChat fromService(std::shared_ptr<ulvi::chat::ChatApiService> service);
};

// Who the conversation is about.
struct OrientationTarget {
  std::string roomId;             // empty when the room has none
  std::string sensorName;         // the room's label, else its serial, else "—"
  std::string organizationLabel;  // "—" without organization
};

enum class OrientationStatus { connecting, closed, connected, waiting };
const char* orientationStatusKey(OrientationStatus status);

using GuidanceMap = std::map<ulvi::OrientationDirection, ulvi::OrientationGuidance>;

class OrientationAssistantStore : public std::enable_shared_from_this<OrientationAssistantStore> {
 public:
  static constexpr int kMessageWindow = 30;
  static constexpr base::async::Millis kPollPeriod{1500};

  static std::shared_ptr<OrientationAssistantStore> create(OrientationChat chat, OrientationTarget target);

  std::optional<ulvi::ChatConversation> conversation() const { return conversation_.get(); }
  std::optional<std::string> error() const { return error_.get(); }
  // The newest frame that decoded, with its picture.
  kiosk::follow_up::FramePtr frame() const { return frame_.get(); }
  GuidanceMap guidance() const { return guidance_.get(); }
  std::vector<ulvi::ChatMessage> texts() const { return texts_.get(); }
  bool sending() const { return sending_.get(); }
  OrientationStatus status() const;

  // Closes the sensor's open orientation conversations, creates a new one, reads once, then polls.
  base::async::Task<void> bootstrap();
  // Sorts `messages` in; true when what is shown changed.
  bool ingest(std::vector<ulvi::ChatMessage> messages);
  // Sends the trimmed text; false (nothing sent) when it is empty, there is no conversation or the send failed.
  base::async::Task<bool> sendReply(std::string text);
  // Stops polling and closes the conversation without waiting.
  void close();

 private:
  OrientationAssistantStore(OrientationChat chat, OrientationTarget target);
  base::async::Task<void> refresh();
  ulvi::wire::DateTime now() const;

  OrientationChat chat_;
  OrientationTarget target_;
  base::async::Scheduler& scheduler_;
  bool closed_ = false;
  bool fetching_ = false;
  std::optional<std::string> frameMessageId_;
  base::async::TimerHandle poll_;

  base::rx::Observable<std::optional<ulvi::ChatConversation>> conversation_{
      std::nullopt, "_OrientationAssistantPanelState.conversation", base::rx::Notify::Always};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "_OrientationAssistantPanelState.error"};
  base::rx::Observable<kiosk::follow_up::FramePtr> frame_{nullptr, "_OrientationAssistantPanelState.frame"};
  base::rx::Observable<GuidanceMap> guidance_{{}, "_OrientationAssistantPanelState.guidance", base::rx::Notify::Always};
  base::rx::Observable<std::vector<ulvi::ChatMessage>> texts_{
      {}, "_OrientationAssistantPanelState.texts", base::rx::Notify::Always};
  base::rx::Observable<bool> sending_{false, "_OrientationAssistantPanelState.sending"};
};

}  // namespace tevra::calibration
