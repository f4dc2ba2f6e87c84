#pragma once

// What the follow-up store tests share: small JPEG frames drawn at run time, core rooms with follow-up on
// or off, and a preview source whose answers the test gives.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/completer.h"
#include "base/async/manual_scheduler.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_source.h"

namespace tevra::kiosk::follow_up::test {

// A `width` x `height` JPEG filled with one colour (0xRRGGBB), as Base64 text.
std::string jpegBase64(int width, int height, std::uint32_t rgb = 0x336699);

// A core room reported under "https://core.test" with the given follow-up switch.
RoomPtr coreRoom(const std::string& oid, bool followUp = true, const std::string& label = "");
// Sets the room's follow-up switch in its record.
void setFollowUp(const RoomPtr& room, bool on);

// Every request waits until the test answers it (or, with `autoAnswer`, answers at once).
class FakePreviews {
 public:
  struct Call {
    std::string oid;
    std::int64_t atMs;  // virtual time of the start
    base::async::Completer<std::optional<std::string>> answer;
  };

  explicit FakePreviews(base::async::ManualScheduler& scheduler) : scheduler_(scheduler) {}
  // Answers what is still waiting, so that no request is left suspended (and its room held) at the end.
  ~FakePreviews();
  PreviewSource source();

  // Answers automatically with this text (none: the test answers each call).
  std::optional<std::string> autoAnswer;
  std::vector<Call>& calls() { return calls_; }
  std::vector<std::string> oids() const;
  // The calls not answered yet.
  int pending() const;
  int maxPending() const { return maxPending_; }
  void answer(std::size_t index, std::optional<std::string> text);
  void deny(std::size_t index);

 private:
  base::async::ManualScheduler& scheduler_;
  std::vector<Call> calls_;
  int maxPending_ = 0;
};

}  // namespace tevra::kiosk::follow_up::test
