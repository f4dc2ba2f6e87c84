/*
 * Builds the rooms and pictures for the store tests and plays the server for their preview
 * requests. Each request made through `source()` is logged in `calls_` with its virtual start
 * time, then suspends on its own completer until `answer`, `deny` or the destructor completes it.
 * Tests address a request by its index in that log, which is its start order.
 */
#include "tests/tevra/presentation/features/kiosk/follow_up/store/follow_up_fixture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <stdexcept>

#include "base/crypto/encoding.h"
#include "ulvi_common/core/models/interfaces/get_preview_use_case_interface.h"
#include "ulvi_common/core/models/observables/observable_room_records.h"

namespace tevra::kiosk::follow_up::test {

std::string jpegBase64(int width, int height, std::uint32_t rgb) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // The fill colour is RRGGBBAA, so 0x336699 becomes 0x336699FF.
  gdk_pixbuf_fill(pixbuf, (rgb << 8) | 0xFF);
  gchar* buffer = nullptr;
  gsize size = 0;
  const bool ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", "80", nullptr);
  g_object_unref(pixbuf);
  if (!ok) throw std::runtime_error("no JPEG encoder");
  std::string text = base::crypto::base64Encode(
      base::crypto::ByteView(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(size)));
  g_free(buffer);
  return text;
}

RoomPtr coreRoom(const std::string& oid, bool followUp, const std::string& label) {
  auto room = std::make_shared<ulvi::ObservableRoom>();
  room->setOid(oid);
  ulvicore::Room r;
  r.oid = oid;
  // An empty label leaves the field unset instead of storing an empty text.
  if (!label.empty()) r.label = label;
  r.sensor = ulvicore::RoomSensor{};
  r.sensor->isOnline = 1;
  r.sensor->settings = ulvicore::RoomSensorSettings{};
  r.sensor->settings->enableFollowUp = followUp;
  room->SourceDTO_Rooms().set("https://core.test", r);
  return room;
}

void setFollowUp(const RoomPtr& room, bool on) {
  // Edits a copy and sets it again, so the change goes through the observable. The room needs a
  // record under this address with sensor settings, as `coreRoom` makes it.
  auto record = std::get<ulvicore::Room>(*room->SourceDTO_Rooms().get("https://core.test"));
  record.sensor->settings->enableFollowUp = on;
  room->SourceDTO_Rooms().set("https://core.test", record);
}

PreviewSource FakePreviews::source() {
  return [this](RoomPtr room) -> base::async::Task<std::optional<std::string>> {
    // The coroutine takes `self` and the room as parameters, which live in its frame; captures
    // would live in the lambda object, which may be gone after a suspension.
    return [](FakePreviews* self, RoomPtr r) -> base::async::Task<std::optional<std::string>> {
      self->calls_.push_back({r->oid().value_or(""), self->scheduler_.elapsedMs(), {}});
      if (self->autoAnswer) {
        self->calls_.back().answer.complete(self->autoAnswer);
        co_return self->autoAnswer;
      }
      self->maxPending_ = std::max(self->maxPending_, self->pending());
      // The future is taken out before waiting, because later calls may reallocate the vector.
      auto future = self->calls_.back().answer.future();
      co_return co_await future;
    }(this, std::move(room));
  };
}

FakePreviews::~FakePreviews() {
  for (auto& c : calls_) c.answer.tryComplete(std::nullopt);
}

std::vector<std::string> FakePreviews::oids() const {
  std::vector<std::string> out;
  for (const auto& c : calls_) out.push_back(c.oid);
  return out;
}

int FakePreviews::pending() const {
  int n = 0;
  for (const auto& c : calls_) n += c.answer.isCompleted() ? 0 : 1;
  return n;
}

void FakePreviews::answer(std::size_t index, std::optional<std::string> text) {
  calls_.at(index).answer.complete(std::move(text));
}

void FakePreviews::deny(std::size_t index) {
  calls_.at(index).answer.completeError(std::make_exception_ptr(ulvi::PreviewAccessDeniedException(4031)));
}

}  // namespace tevra::kiosk::follow_up::test
