#include "tests/support/demo/demo_video.h"

#include <gst/gst.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tevra::demo {
namespace {

std::string makeClip() {
  if (!gst_init_check(nullptr, nullptr, nullptr)) return {};
  const auto file =
      std::filesystem::temp_directory_path() / ("tevra-demo-video-" + std::to_string(::getpid()) + ".webm");
  const std::string description =
      "videotestsrc num-buffers=90 pattern=ball ! video/x-raw,width=320,height=240,framerate=30/1"
      " ! vp8enc deadline=1 ! webmmux ! filesink location=\"" +
      file.string() + "\"";
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error) g_error_free(error);
  if (!pipeline) return {};
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* end = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  const bool ok = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
  if (end) gst_message_unref(end);
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  std::string bytes;
  if (ok) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return bytes;
}

}  // namespace

const std::string& demoVideoWebm() {
  static const std::string clip = makeClip();
  return clip;
}

tevra::test::Reply videoReply(const std::string& clip, const tevra::test::RecordedRequest& request) {
  tevra::test::Reply reply;
  reply.headers.emplace_back("Content-Type", "video/webm");
  reply.headers.emplace_back("Accept-Ranges", "bytes");
  const auto range = request.headers.get("Range");
  if (!range || !range->starts_with("bytes=")) {
    reply.body = clip;
    return reply;
  }
  char* rest = nullptr;
  const std::size_t from = std::strtoull(range->c_str() + 6, &rest, 10);
  std::size_t to = clip.empty() ? 0 : clip.size() - 1;
  if (rest && *rest == '-' && rest[1] >= '0' && rest[1] <= '9')
    to = std::min<std::size_t>(to, std::strtoull(rest + 1, nullptr, 10));
  if (from >= clip.size() || from > to) {
    reply.status = 416;
    reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(clip.size()));
    return reply;
  }
  reply.status = 206;
  reply.headers.emplace_back(
      "Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(clip.size()));
  reply.body = clip.substr(from, to - from + 1);
  return reply;
}

}  // namespace tevra::demo
