// The live preview's CPU per frame: a 200 KiB PNG frame as the calibration dialog gets it (the broker's JSON
// answer, its Base64 text, then the picture decoded at its own size) and as the orientation assistant gets it
// (a chat message's Base64 text decoded at the frame box's width). The assistant's poll reads the last 30
// messages each time; it decodes only when the newest frame message changes, so an unchanged read is measured
// against one that brings a new frame. "core_share_10fps" is the share of one core that ten frames a second take
// (shown with an "s": 0.15s is 15 %); "frame_KiB" is the PNG's size.
// Run: build/bench/calibration_preview
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/crypto/encoding.h"
#include "tevra/presentation/features/calibration/store/calibration_store.h"
#include "tevra/presentation/features/calibration/store/orientation_assistant_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_frame.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace {

using namespace tevra::calibration;

constexpr std::size_t kFrameBytes = 200 * 1024;

// A 640×480 camera-like picture (gradients, sensor noise over the first `noisyRows` rows) as PNG.
std::vector<std::uint8_t> encodePng(int noisyRows) {
  auto* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 640, 480);
  auto* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  std::uint32_t seed = 12345;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      for (int c = 0; c < 3; ++c) {
        seed = seed * 1664525u + 1013904223u;
        const int base = (x * (c + 1) / 5 + y / 3) % 200;
        pixels[y * stride + x * 3 + c] = static_cast<std::uint8_t>(base + (y < noisyRows ? (seed >> 24) % 48 : 0));
      }
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

// The picture whose PNG is the first at least kFrameBytes long (the noisy rows found by bisection).
std::vector<std::uint8_t> makePng() {
  int low = 0, high = 480;
  while (low < high) {
    const int mid = (low + high) / 2;
    if (encodePng(mid).size() < kFrameBytes) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return encodePng(low);
}

const std::vector<std::uint8_t>& png() {
  static const auto bytes = makePng();
  return bytes;
}

void perFrame(benchmark::State& state) {
  state.counters["frame_KiB"] = static_cast<double>(png().size()) / 1024;
  state.counters["core_share_10fps"] = benchmark::Counter(static_cast<double>(state.iterations()) / 10,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The broker's answer to its picture bytes (JSON, then Base64).
void BM_CalibrationAnswerToBytes(benchmark::State& state) {
  const BrokerAnswer answer{200, R"({"data":{"binary":")" + base::crypto::base64Encode(png()) + "\"}}", {}};
  for (auto _ : state) benchmark::DoNotOptimize(previewFrameOf(answer));
  perFrame(state);
}
BENCHMARK(BM_CalibrationAnswerToBytes)->Unit(benchmark::kMillisecond);

// The image view's decoding of the bytes at the picture's own size.
void BM_CalibrationDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tevra::kiosk::follow_up::decodePreviewBytes(png(), 0));
  perFrame(state);
}
BENCHMARK(BM_CalibrationDecode)->Unit(benchmark::kMillisecond);

// Both: what one calibration frame costs from answer to picture.
void BM_CalibrationFrame(benchmark::State& state) {
  const BrokerAnswer answer{200, R"({"data":{"binary":")" + base::crypto::base64Encode(png()) + "\"}}", {}};
  for (auto _ : state) {
    const auto bytes = previewFrameOf(answer);
    benchmark::DoNotOptimize(tevra::kiosk::follow_up::decodePreviewBytes(*bytes, 0));
  }
  perFrame(state);
}
BENCHMARK(BM_CalibrationFrame)->Unit(benchmark::kMillisecond);

// The assistant's frame: Base64 text to a picture 480 wide.
void BM_AssistantFrameDecode(benchmark::State& state) {
  const auto text = base::crypto::base64Encode(png());
  for (auto _ : state) benchmark::DoNotOptimize(tevra::kiosk::follow_up::decodePreviewFrame(text, 480));
  perFrame(state);
}
BENCHMARK(BM_AssistantFrameDecode)->Unit(benchmark::kMillisecond);

// One poll's 30 messages: 10 frames (the newest last), 10 hints, 10 texts.
std::vector<ulvi::ChatMessage> window(const std::string& frameText, int newestFrame) {
  std::vector<ulvi::ChatMessage> out;
  for (int i = 0; i < 30; ++i) {
    ulvi::ChatMessage m;
    m.conversationId = "C1";
    m.senderType = 1;
    char at[32];
    std::snprintf(at, sizeof at, "2026-05-01T09:59:%02dZ", 20 + i);
    m.createdAt = at;
    if (i % 3 == 2) {
      m.id = "f" + std::to_string(newestFrame - (29 - i) / 3);
      m.content = "__orient::frame::{\"pngBase64\":\"" + frameText + "\",\"capturedAt\":\"" + at + "\"}";
    } else if (i % 3 == 1) {
      m.id = "g" + std::to_string(i);
      m.content = R"(__orient::guidance::{"direction":"left","intensity":0.6,"expiresAt":"2026-05-01T10:05:00Z"})";
    } else {
      m.id = "t" + std::to_string(i);
      m.content = "Turn it a little more";
    }
    out.push_back(std::move(m));
  }
  return out;
}

std::shared_ptr<OrientationAssistantStore> assistant(base::async::ManualScheduler& scheduler) {
  OrientationChat chat;
  chat.now = [] { return *ulvi::wire::parseDateTime("2026-05-01T10:00:00Z"); };
  chat.scheduler = &scheduler;
  return OrientationAssistantStore::create(std::move(chat), {"R1", "Room 1", "Org"});
}

// A poll whose newest frame is the one shown: the frame is not decoded again.
void BM_AssistantIngestUnchanged(benchmark::State& state) {
  base::async::ManualScheduler scheduler;
  const auto store = assistant(scheduler);
  const auto messages = window(base::crypto::base64Encode(png()), 100);
  store->ingest(messages);
  for (auto _ : state) benchmark::DoNotOptimize(store->ingest(messages));
  perFrame(state);
}
BENCHMARK(BM_AssistantIngestUnchanged)->Unit(benchmark::kMillisecond);

// A poll that brings a new frame each time.
void BM_AssistantIngestNewFrame(benchmark::State& state) {
  base::async::ManualScheduler scheduler;
  const auto store = assistant(scheduler);
  const auto text = base::crypto::base64Encode(png());
  const auto a = window(text, 100), b = window(text, 101);
  bool odd = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->ingest((odd = !odd) ? a : b));
  }
  perFrame(state);
}
BENCHMARK(BM_AssistantIngestNewFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
