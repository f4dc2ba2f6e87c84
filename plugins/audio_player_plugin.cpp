/*
 * Method calls drive a single playbin, and its bus messages come back through the main loop, so
 * calls and messages share the player's state without locks. A call either gets its answer at once
 * or, when GStreamer changes state asynchronously, is parked as the one waiting call until the bus
 * reports the target state or an error. Setup runs once, from a low-priority source or from the
 * first call that needs it. A build without GStreamer registers a channel that only answers with
 * errors.
 */
#include "plugins/audio_player_plugin.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "engine/method_channel.h"
#include "plugins/gstreamer_start.h"

#ifdef TEVRA_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

namespace plugins {
namespace {

// Resolves the running program's own link, so assets are found whatever folder it was started
// from; the current folder stands in when the link cannot be read.
std::filesystem::path executableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

#ifdef TEVRA_HAVE_GSTREAMER

class Player {
 public:
  Player(engine::BinaryMessenger& messenger, AudioPlayerOptions options)
      : options_(std::move(options)), channel_(messenger, kAudioPlayerPluginMethodChannel) {
    if (options_.bundleDir.empty()) options_.bundleDir = executableFolder();
    if (options_.audioSink.empty()) {
      if (const char* sink = std::getenv("TEVRA_AUDIO_SINK")) options_.audioSink = sink;
    }
    // GStreamer's start (its registry, the playbin) is not needed before the first sound: it is made when the
    // loop first has nothing else to do (a kiosk's splash) once GStreamer's own start on its thread has ended,
    // or at the first call if that comes sooner (which then waits for that start).
    setUpSource_ = g_idle_add_full(G_PRIORITY_LOW, &Player::setUpWhenStarted, this, nullptr);
    channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodResponse response) { handle(call, std::move(response)); });
  }

  // The handler and both sources carry a plain pointer to this object, so they go before the
  // playbin. GStreamer requires an element to be in the NULL state before its last reference is
  // dropped.
  ~Player() {
    channel_.setMethodCallHandler(nullptr);
    if (setUpSource_) g_source_remove(setUpSource_);
    if (busWatch_) g_source_remove(busWatch_);
    if (playbin_) {
      gst_element_set_state(playbin_, GST_STATE_NULL);
      gst_object_unref(playbin_);
    }
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

 private:
  static constexpr guint kStartPollMs = 20;

  // Looked at again every kStartPollMs while GStreamer's start goes on, so the loop never waits for it here.
  static gboolean setUpWhenStarted(gpointer self) {
    auto* player = static_cast<Player*>(self);
    if (gstreamer::starting()) {
      // The running source removes itself by its return value, and the new id replaces the old
      // one, so the destructor finds the source that is really alive.
      player->setUpSource_ = g_timeout_add_full(G_PRIORITY_LOW, kStartPollMs, &Player::setUpWhenStarted, self, nullptr);
      return G_SOURCE_REMOVE;
    }
    player->setUpSource_ = 0;
    player->setUp();
    return G_SOURCE_REMOVE;
  }

  // Marked done before anything can fail, so a failed start is not tried again and its reason
  // stays in unavailable_. When unavailable_ is empty afterwards, playbin_ is not null; handle()
  // relies on this.
  void setUp() {
    if (setUpDone_) return;
    setUpDone_ = true;
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      unavailable_ = error ? error->message : "GStreamer could not start";
      if (error) g_error_free(error);
    } else if ((playbin_ = gst_element_factory_make("playbin", "alert-player")) == nullptr) {
      unavailable_ = "no playbin element (gstreamer1.0-plugins-base)";
    } else {
      // A new element's reference is floating; sinking it makes it ours to release in the
      // destructor.
      gst_object_ref_sink(playbin_);
      // Must come before the first sound is opened, as playbin picks its decoder by rank at that
      // point.
      preferLightMp3Decoder();
      // Audio only: a file with pictures must not open a window.
      if (GstElement* video = gst_element_factory_make("fakesink", nullptr))
        g_object_set(playbin_, "video-sink", video, nullptr);
      if (!options_.audioSink.empty()) {
        if (GstElement* sink = gst_element_factory_make(options_.audioSink.c_str(), nullptr)) {
          g_object_set(playbin_, "audio-sink", sink, nullptr);
        } else {
          g_printerr("audio player: no element %s, using the default output\n", options_.audioSink.c_str());
        }
      }
      GstBus* bus = gst_element_get_bus(playbin_);
      // The watch delivers messages on the main loop rather than on GStreamer's streaming threads,
      // and keeps its own reference to the bus, so ours can go.
      busWatch_ = gst_bus_add_watch(bus, &Player::onBusMessage, this);
      gst_object_unref(bus);
    }
  }

  // Debian ranks libav's MP3 decoder and mpg123's alike, and playbin then takes libav's by name: the first alert
  // sound mapped libavcodec, libavfilter and their dependencies (35 MB of files, against 8.5 MB with mpg123's)
  // and took 140-160 ms from open to ready (40-75 ms with mpg123's). Both decode the same audio. A rank given
  // in GST_PLUGIN_FEATURE_RANK is left as it is.
  static void preferLightMp3Decoder() {
    if (std::getenv("GST_PLUGIN_FEATURE_RANK")) return;
    GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
    if (!mpg123) return;
    if (gst_plugin_feature_get_rank(mpg123) < GST_RANK_PRIMARY) gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
    gst_object_unref(mpg123);
  }

  // A call whose answer depends on a later bus message: the state that counts as success, and the
  // error code to use if an error arrives first.
  struct Waiting {
    engine::MethodResponse response;
    GstState target;
    std::string failureCode;
  };

  void handle(const engine::MethodCall& call, engine::MethodResponse response) {
    // Unknown methods leave before setup, so they neither start GStreamer nor interrupt a waiting
    // call.
    if (call.method != "open" && call.method != "play" && call.method != "pause") {
      response.notImplemented();
      return;
    }
    setUp();
    if (!unavailable_.empty()) {
      response.error("unavailable", unavailable_);
      return;
    }
    // At most one call waits. It is answered before the new call's arguments are looked at, so
    // even a malformed "open" interrupts it.
    if (waiting_) {
      waiting_->response.error("interrupted", "Superseded by " + call.method);
      waiting_.reset();
    }
    if (call.method == "open") {
      const auto* url = call.arguments["url"].getIf<std::string>();
      const auto* loop = call.arguments["loop"].getIf<bool>();
      // Checked before the playbin is touched: a refused url leaves the current sound as it was. A
      // missing "loop" counts as false.
      auto uri = url ? toUri(*url) : std::nullopt;
      if (!uri) {
        response.error("bad_arguments", "open needs a url of the form asset:///... or file:///...");
        return;
      }
      loop_ = loop && *loop;
      // Going down to NULL drops the old sound so that the new uri takes effect; PAUSED then loads
      // it up to its first data, which is what makes it ready.
      gst_element_set_state(playbin_, GST_STATE_NULL);
      g_object_set(playbin_, "uri", uri->c_str(), nullptr);
      change(GST_STATE_PAUSED, std::move(response), "open_failed");
    } else if (call.method == "play") {
      change(GST_STATE_PLAYING, std::move(response), "play_failed");
    } else {
      // Only an outright failure is an error here; a pause that completes later is answered as a
      // success right away.
      if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        response.error("pause_failed", "The player could not pause");
      } else {
        response.success();
      }
    }
  }

  // Answers when the player has reached `target` (a state change may complete later, on the bus).
  void change(GstState target, engine::MethodResponse response, std::string failureCode) {
    switch (gst_element_set_state(playbin_, target)) {
      case GST_STATE_CHANGE_FAILURE:
        gst_element_set_state(playbin_, GST_STATE_NULL);
        response.error(failureCode, lastError_.empty() ? "The player refused the state change" : lastError_);
        return;
      case GST_STATE_CHANGE_SUCCESS:
      // A live source produces no data while paused and so has nothing to wait for.
      case GST_STATE_CHANGE_NO_PREROLL:
        response.success();
        return;
      case GST_STATE_CHANGE_ASYNC:
        // An error left from an earlier sound must not be taken for this change's.
        lastError_.clear();
        waiting_.emplace(Waiting{std::move(response), target, std::move(failureCode)});
        return;
    }
  }

  std::optional<std::string> toUri(const std::string& url) const {
    constexpr std::string_view kAsset = "asset:///";
    if (url.rfind(kAsset, 0) == 0) {
      auto relative = url.substr(kAsset.size());
      if (relative.find("..") != std::string::npos) return std::nullopt;
      gchar* uri = gst_filename_to_uri((options_.bundleDir / relative).c_str(), nullptr);
      if (!uri) return std::nullopt;
      std::string out(uri);
      g_free(uri);
      return out;
    }
    if (url.rfind("file:///", 0) == 0) return url;
    return std::nullopt;
  }

  static gboolean onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    static_cast<Player*>(self)->onMessage(message);
    return G_SOURCE_CONTINUE;
  }

  void onMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        lastError_ = error ? error->message : "playback error";
        if (error) g_error_free(error);
        // Brings the playbin down from its failed state; the uri stays set on it.
        gst_element_set_state(playbin_, GST_STATE_NULL);
        if (waiting_) {
          waiting_->response.error(waiting_->failureCode, lastError_);
          waiting_.reset();
        }
        break;
      }
      case GST_MESSAGE_STATE_CHANGED: {
        // Elements inside the playbin report their changes on the same bus; only the playbin's own
        // count.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin_) || !waiting_) break;
        GstState oldState, newState, pending;
        gst_message_parse_state_changed(message, &oldState, &newState, &pending);
        // On the way from NULL to PAUSED, READY is reported first with PAUSED still pending and
        // answers nothing; PAUSED with nothing pending answers the call.
        if (newState == waiting_->target && pending == GST_STATE_VOID_PENDING) {
          waiting_->response.success();
          waiting_.reset();
        }
        break;
      }
      case GST_MESSAGE_EOS:
        if (loop_) {
          // The flush clears the end-of-stream condition, so data flows again from position 0
          // without leaving PLAYING.
          gst_element_seek_simple(playbin_, GST_FORMAT_TIME,
                                  static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
        } else {
          gst_element_set_state(playbin_, GST_STATE_PAUSED);
        }
        break;
      default:
        break;
    }
  }

  AudioPlayerOptions options_;
  engine::MethodChannel channel_;
  std::string unavailable_;
  GstElement* playbin_ = nullptr;
  guint busWatch_ = 0;
  guint setUpSource_ = 0;
  bool setUpDone_ = false;
  bool loop_ = false;
  std::string lastError_;
  std::optional<Waiting> waiting_;
};

#endif

}  // namespace

void registerAudioPlayerPlugin(engine::PluginRegistrar& registrar, AudioPlayerOptions options) {
#ifdef TEVRA_HAVE_GSTREAMER
  // The registrar's shared pointer keeps the player alive, and with it the channel and its
  // handler.
  registrar.keep(std::make_shared<Player>(registrar.messenger(), std::move(options)));
#else
  (void)options;
  auto channel = std::make_shared<engine::MethodChannel>(registrar.messenger(), kAudioPlayerPluginMethodChannel);
  channel->setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResponse response) {
    if (call.method == "open" || call.method == "play" || call.method == "pause") {
      response.error("unavailable", "Built without GStreamer");
    } else {
      response.notImplemented();
    }
  });
  registrar.keep(std::move(channel));
#endif
}

}  // namespace plugins

extern "C" void audio_player_plugin_register_with_registrar(engine::PluginRegistrar* registrar) {
  plugins::registerAudioPlayerPlugin(*registrar);
}
