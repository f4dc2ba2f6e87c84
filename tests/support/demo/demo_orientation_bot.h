#pragma once

// The remote side of the demonstration's orientation conversations (a chat conversation whose subject starts
// with "[orientation:"): every 3 s of the server's clock since it opened, a frame of the room's preview as a
// small PNG ("__orient::frame::…"), with every other frame a direction hint in turn (intensities 0.3 to 0.9, a
// note); the conversation is agent-active from the first frame, and each reply is acknowledged. Played when the
// conversation is read or written, so no timer runs: a long silence brings only the last few frames.

#include <cstdint>
#include <map>
#include <string>

namespace tevra::demo {

class DemoChat;
struct DemoChatConversation;
class DemoState;

class DemoOrientationBot {
 public:
  static constexpr std::int64_t kFramePeriodMicros = 3'000'000;
  static bool plays(const DemoChatConversation& c);
  // Posts what is due in `c` up to `now`.
  void catchUp(DemoChat& chat, DemoChatConversation& c, DemoState& state, std::int64_t now);

 private:
  struct Progress {
    std::int64_t frames = 0;
    std::size_t answered = 0;  // customer messages acknowledged
  };
  std::map<std::string, Progress> progress_;
  std::map<int, std::string> pngs_;  // by condition
};

}  // namespace tevra::demo
