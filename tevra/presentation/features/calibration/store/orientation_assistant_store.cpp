/*
 * Runs one support-chat conversation for a sensor and turns its messages into observable state: a
 * picture, direction hints and plain texts. bootstrap() closes earlier conversations of the room,
 * creates a new one, reads once and starts a timer. Each read goes through refresh() to ingest(),
 * which rebuilds hints and texts from the whole message window and publishes only when something
 * differs. The coroutines hold a shared pointer to the store while suspended and check closed_
 * after resuming, because close() can run in between.
 */
#include "tevra/presentation/features/calibration/store/orientation_assistant_store.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/data/network/apis/chat/chat_api_service.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::calibration {

namespace {

using base::async::Task;
using ulvi::OrientationDirection;
using ulvi::OrientationGuidance;

constexpr std::string_view kFramePrefix = "__orient::frame::";

// For " ok\n" a is 1 and b is 2, so two characters are kept. Text of whitespace alone gives an
// empty string, which sendReply() refuses.
std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Undated messages sort before every dated one.
std::int64_t sortTime(const ulvi::ChatMessage& m) {
  if (!m.createdAt) return std::numeric_limits<std::int64_t>::min();
  // A date that does not parse counts as undated.
  const auto at = ulvi::wire::parseDateTime(*m.createdAt);
  return at ? at->micros : std::numeric_limits<std::int64_t>::min();
}

// What a redraw compares: the directions, and for each the intensity and the note.
bool sameHints(const GuidanceMap& a, const GuidanceMap& b) {
  // With equal sizes, finding each key of a in b is enough to prove that both hold the same
  // directions.
  if (a.size() != b.size()) return false;
  for (const auto& [d, g] : a) {
    const auto it = b.find(d);
    if (it == b.end() || it->second.intensity != g.intensity || it->second.note != g.note) return false;
  }
  return true;
}

// Order and length count, contents do not: a message whose text changed under the same id compares
// equal.
bool sameIds(const std::vector<ulvi::ChatMessage>& a, const std::vector<ulvi::ChatMessage>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ulvi::ChatMessage& x, const ulvi::ChatMessage& y) { return x.id == y.id; });
}

}  // namespace

const char* orientationStatusKey(OrientationStatus status) {
  switch (status) {
    case OrientationStatus::connecting:
      return "sotra.sensors.orientation.status.connecting";
    case OrientationStatus::closed:
      return "sotra.sensors.orientation.status.closed";
    case OrientationStatus::connected:
      return "sotra.sensors.orientation.status.connected";
    case OrientationStatus::waiting:
      break;
  }
  return "sotra.sensors.orientation.status.waiting";
}

// Each function holds its own share of the service, so a copy of the struct keeps the service
// alive. now and scheduler stay unset, which selects the defaults.
OrientationChat OrientationChat::fromService(std::shared_ptr<ulvi::chat::ChatApiService> service) {
  OrientationChat c;
  c.listConversations = [service]() { return service->getMyConversations(); };
  c.closeConversation = [service](std::string id) { return service->closeConversation(std::move(id)); };
  c.createConversation = [service](std::string subject) { return service->createConversation(std::move(subject)); };
  c.getMessages = [service](std::string id, int limit) { return service->getMessages(std::move(id), limit); };
  // A coroutine of its own because the field promises Task<void>: the service's result is dropped
  // here.
  c.sendMessage = [service](std::string id, std::string text) -> Task<void> {
    auto sending = service->sendMessage(std::move(id), std::move(text));
    (void)co_await std::move(sending);
  };
  return c;
}

// The constructor is private, so make_shared cannot reach it. The store must be owned by a
// shared_ptr, since its coroutines call shared_from_this().
std::shared_ptr<OrientationAssistantStore> OrientationAssistantStore::create(OrientationChat chat,
                                                                             OrientationTarget target) {
  return std::shared_ptr<OrientationAssistantStore>(new OrientationAssistantStore(std::move(chat), std::move(target)));
}

// scheduler_ reads the member chat_, as the parameter has already been moved from. This relies on
// chat_ being declared before scheduler_.
OrientationAssistantStore::OrientationAssistantStore(OrientationChat chat, OrientationTarget target)
    : chat_(std::move(chat)),
      target_(std::move(target)),
      scheduler_(chat_.scheduler ? *chat_.scheduler : base::async::Scheduler::current()) {}

ulvi::wire::DateTime OrientationAssistantStore::now() const {
  if (chat_.now) return chat_.now();
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return ulvi::wire::DateTime{micros, true};
}

OrientationStatus OrientationAssistantStore::status() const {
  const auto c = conversation_.get();
  if (!c) return OrientationStatus::connecting;
  if (c->statusEnum() == ulvi::ConversationStatus::closed) return OrientationStatus::closed;
  // Only bootstrap() sets conversation_, so afterwards it is the first decoded frame that turns
  // waiting into connected.
  if (c->statusEnum() == ulvi::ConversationStatus::agentActive || frame_.get()) return OrientationStatus::connected;
  return OrientationStatus::waiting;
}

Task<void> OrientationAssistantStore::bootstrap() {
  auto self = shared_from_this();
  try {
    // A room without identifier has no conversations of its own: its prefix would match every other such room.
    if (!target_.roomId.empty()) {
      const auto prefix = ulvi::OrientationSubject::prefixFor(target_.roomId);
      auto listing = chat_.listConversations();
      const auto conversations = co_await std::move(listing);
      for (const auto& c : conversations) {
        if (!c.subject.value_or("").starts_with(prefix) || c.statusEnum() == ulvi::ConversationStatus::closed) continue;
        // Caught per conversation, so one that cannot be closed stops neither the others nor the
        // creation below. A failed listing does end the bootstrap, in the outer catch.
        try {
          auto closing = chat_.closeConversation(c.id);
          (void)co_await std::move(closing);
        } catch (const std::exception& e) {
          ulvi::Logger::instance().user("OrientationAssistantPanel: stale cleanup failed for " + c.id + ": " +
                                        e.what());
        }
      }
    }
    auto creating = chat_.createConversation(
        ulvi::OrientationSubject::build(target_.organizationLabel, target_.sensorName, target_.roomId));
    auto created = co_await std::move(creating);
    if (closed_) co_return;
    conversation_.set(std::move(created));
    auto first = refresh();
    co_await std::move(first);
    // close() may have run during the first read and has then already cleared poll_; a timer
    // started now would outlive it.
    if (closed_) co_return;
    // The timer holds only a weak pointer, so polling does not keep the store alive.
    poll_ = scheduler_.every(kPollPeriod, [weak = weak_from_this()] {
      auto store = weak.lock();
      if (store && !store->closed_ && !store->fetching_) store->refresh().detach();
    });
  } catch (const std::exception& e) {
    ulvi::Logger::instance().userError(std::string("OrientationAssistantPanel: bootstrap failed: ") + e.what());
    if (!closed_) error_.set(std::string(e.what()));
  }
}

Task<void> OrientationAssistantStore::refresh() {
  auto self = shared_from_this();
  const auto c = conversation_.peek();
  if (!c || closed_) co_return;
  fetching_ = true;
  try {
    auto asking = chat_.getMessages(c->id, kMessageWindow);
    auto messages = co_await std::move(asking);
    // Cleared on success and on failure alike; left set, it would make the timer skip every later
    // tick.
    fetching_ = false;
    if (!closed_) ingest(std::move(messages));
  } catch (const std::exception& e) {
    fetching_ = false;
    ulvi::Logger::instance().user(std::string("OrientationAssistantPanel: refresh tick failed: ") + e.what());
  }
}

bool OrientationAssistantStore::ingest(std::vector<ulvi::ChatMessage> messages) {
  // An empty list changes nothing: the hints, texts and frame shown so far stay.
  if (messages.empty()) return false;
  // Hints are applied in time order, so the latest message for a direction wins. Stable, so
  // messages with equal times keep the order they came in.
  std::stable_sort(messages.begin(), messages.end(),
                   [](const auto& a, const auto& b) { return sortTime(a) < sortTime(b); });
  GuidanceMap hints;
  std::vector<ulvi::ChatMessage> texts;
  // One instant for the whole pass, so all hints are judged against the same time.
  const auto at = now();
  for (const auto& m : messages) {
    if (m.content.starts_with(kFramePrefix)) continue;
    const auto parsed = ulvi::OrientationMessage::tryParse(m.content, at);
    if (!parsed) {
      texts.push_back(m);
      continue;
    }
    if (const auto* g = std::get_if<OrientationGuidance>(&*parsed)) {
      // A hint that expires exactly now is already over. An inactive or expired message also
      // removes an earlier active hint for its direction.
      if (g->active && g->expiresAt.micros > at.micros) {
        hints[g->direction] = *g;
      } else {
        hints.erase(g->direction);
      }
    } else {
      texts.push_back(m);  // a frame form without the frame prefix: a text
    }
  }
  // Starts from the current frame, which therefore stays when the window holds none or the newest
  // one fails to decode.
  auto frameId = frameMessageId_;
  auto frame = frame_.peek();
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (!it->content.starts_with(kFramePrefix)) continue;
    // The frame already shown is not decoded again on each poll. A failed one leaves the id
    // unchanged, so the next read tries it again.
    if (it->id != frameMessageId_) {
      const auto parsed = ulvi::OrientationMessage::tryParse(it->content, at);
      if (const auto* f = parsed ? std::get_if<ulvi::OrientationFrame>(&*parsed) : nullptr) {
        // The other side's picture: within the decoder's limits, or the previous one stays.
        try {
          frame = kiosk::follow_up::decodePreviewFrame(f->pngBase64, 0);
          frameId = it->id;
        } catch (const std::exception& e) {
          ulvi::Logger::instance().user(std::string("OrientationAssistantPanel: frame not shown: ") + e.what());
        }
      }
    }
    break;  // older frames are never looked at
  }
  // A hint renewed with only a later expiry counts as unchanged; expiry is judged afresh from the
  // messages on each read.
  if (frameId == frameMessageId_ && sameHints(hints, guidance_.peek()) && sameIds(texts, texts_.peek())) return false;
  base::rx::action("_OrientationAssistantPanelState.ingest", [&] {
    // The id must change together with the picture, since a matching id skips decoding.
    frameMessageId_ = frameId;
    frame_.set(frame);
    guidance_.set(std::move(hints));
    texts_.set(std::move(texts));
  });
  return true;
}

Task<bool> OrientationAssistantStore::sendReply(std::string text) {
  auto self = shared_from_this();
  const auto content = trimmed(text);
  const auto c = conversation_.peek();
  // Also refuses while another send is running. The sent text is not added to texts_ here; it
  // appears with a later read.
  if (content.empty() || !c || sending_.peek()) co_return false;
  sending_.set(true);
  bool sent = true;
  try {
    auto sending = chat_.sendMessage(c->id, content);
    co_await std::move(sending);
  } catch (const std::exception& e) {
    ulvi::Logger::instance().userError(std::string("OrientationAssistantPanel: send failed: ") + e.what());
    sent = false;
  }
  // After close() the observable is left alone, but the caller still learns whether the send
  // succeeded.
  if (!closed_) sending_.set(false);
  co_return sent;
}

void OrientationAssistantStore::close() {
  if (closed_) return;
  // Set first, so that a read still under way drops its result and a second close() returns at
  // once.
  closed_ = true;
  poll_ = {};
  const auto c = conversation_.peek();
  if (!c) return;
  // Not awaited: the dialog goes at once, the chat client lives on in the task.
  [](OrientationChat chat, std::string id) -> Task<void> {
    // Uses only its parameters, which live in the coroutine frame; captures would die with the
    // temporary lambda at the first suspension.
    try {
      auto closing = chat.closeConversation(std::move(id));
      (void)co_await std::move(closing);
    } catch (const std::exception& e) {
      ulvi::Logger::instance().user(std::string("OrientationAssistantPanel: close failed: ") + e.what());
    }
  }(chat_, c->id)
                                                  .detach();
}

}  // namespace tevra::calibration
