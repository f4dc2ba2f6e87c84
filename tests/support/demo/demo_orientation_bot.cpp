/*
 * Plays the remote helper of an orientation chat by working out, at each call, which messages
 * should exist by now and posting those still owed. The progress kept per conversation id makes
 * repeated calls harmless: a frame or an acknowledgement already posted is not posted again.
 * Pictures are converted once per room condition and shared by all conversations.
 */
#include "tests/support/demo/demo_orientation_bot.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

#include "base/crypto/encoding.h"
#include "base/json/json.h"
#include "tests/support/demo/demo_chat.h"
#include "tests/support/demo/demo_preview.h"
#include "tests/support/demo/demo_state.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace tevra::demo {

namespace {

// The room's oid follows, up to "]": "[orientation:r12]" names room "r12".
constexpr const char* kPrefix = "[orientation:";
constexpr const char* kDirections[] = {"left", "up", "right", "down", "tiltLeft", "rotateCw"};
constexpr const char* kNotes[] = {"Visez le lit", "Un peu plus", "Presque", "Gardez l'angle"};

// The room's preview, as a PNG of 160 by 120 (the chat carries it as text).
std::string pngOf(Condition condition) {
  // Returns base64 text, empty when decoding or encoding yields nothing. The loader owns the
  // full-size pixbuf, so only the scaled one is released here, and the loader has to outlive the
  // scaling.
  const std::string& jpeg = previewJpeg(condition);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  std::string out;
  if (GdkPixbuf* full = gdk_pixbuf_loader_get_pixbuf(loader)) {
    GdkPixbuf* small = gdk_pixbuf_scale_simple(full, 160, 120, GDK_INTERP_BILINEAR);
    gchar* buffer = nullptr;
    gsize size = 0;
    if (small && gdk_pixbuf_save_to_buffer(small, &buffer, &size, "png", nullptr, nullptr))
      out = base::crypto::base64Encode(
          base::crypto::ByteView(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(size)));
    g_free(buffer);
    if (small) g_object_unref(small);
  }
  g_object_unref(loader);
  return out;
}

std::string iso(std::int64_t micros) { return ulvi::wire::formatDateTime(ulvi::wire::DateTime{micros, true}); }

}  // namespace

// Status 3 is left out, as catchUp would otherwise set such a conversation back to 2.
bool DemoOrientationBot::plays(const DemoChatConversation& c) {
  return c.subject && c.subject->rfind(kPrefix, 0) == 0 && c.status != 3;
}

void DemoOrientationBot::catchUp(DemoChat& chat, DemoChatConversation& c, DemoState& state, std::int64_t now) {
  if (!plays(c)) return;
  auto& p = progress_[c.id];
  const auto close = c.subject->find(']');
  const std::string roomOid =
      close == std::string::npos
          ? std::string()
          : c.subject->substr(std::char_traits<char>::length(kPrefix), close - std::char_traits<char>::length(kPrefix));
  const DemoRoom* room = state.room(roomOid);
  // A subject without "]" or with an unknown room still plays, with the sleeping picture.
  const Condition condition = room ? room->condition : Condition::sleeping;
  auto png = pngs_.find(static_cast<int>(condition));
  if (png == pngs_.end()) png = pngs_.emplace(static_cast<int>(condition), pngOf(condition)).first;

  // Frame 0 falls on the opening itself: 7 s later, 7 / 3 + 1 gives 3 frames, at 0, 3 and 6 s.
  const std::int64_t due = std::max<std::int64_t>(0, (now - c.createdAt) / kFramePeriodMicros + 1);
  // With 2 frames posted and 60 s gone, due is 21 and posting resumes at 18; frames 2 to 17 are
  // never sent.
  p.frames = std::max(p.frames, due - 3);  // after a silence, the last few only
  for (; p.frames < due; ++p.frames) {
    // Dated by frame number rather than by `now`, so frames posted in one batch keep their 3 s
    // spacing.
    const std::int64_t at = c.createdAt + p.frames * kFramePeriodMicros;
    chat.post(c, 1, "__orient::frame::" + base::json::Json{{"pngBase64", png->second}, {"capturedAt", iso(at)}}.dump(),
              at);
    // Frame 14 gives k = 7: direction "up", intensity 0.3 again, the fourth note. A hint expires
    // after two periods, just when the next one is due.
    if (p.frames % 2 == 0) {
      const auto k = static_cast<std::size_t>(p.frames / 2);
      base::json::Json hint{{"direction", kDirections[k % std::size(kDirections)]},
                            {"intensity", 0.3 + 0.1 * static_cast<double>(k % 7)},
                            {"active", true},
                            {"expiresAt", iso(at + 2 * kFramePeriodMicros)},
                            {"note", kNotes[k % std::size(kNotes)]}};
      chat.post(c, 1, "__orient::guidance::" + hint.dump(), at);
    }
    c.status = 2;  // agent active from the first frame
  }
  std::size_t customers = 0;
  // Recounted from the whole conversation each time; the difference from p.answered is what still
  // needs a reply.
  for (const auto& m : c.messages) customers += m.senderType == 0;
  for (; p.answered < customers; ++p.answered) chat.post(c, 1, "Bien reçu, je regarde l'image.", now);
}

}  // namespace tevra::demo
