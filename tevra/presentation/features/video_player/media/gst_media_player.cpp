#include "tevra/presentation/features/video_player/media/gst_media_player.h"

#include <gst/gst.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "tevra/presentation/features/video_player/widgets/tevra_video_player.h"
#include "ulvi_common/utils/logged_url.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::video_player {

// A new opening of the pipeline waits for `idle`, completed when the last stop under way has ended: a stop
// that ended later would stop the new stream.
struct GstPendingStops {
  int pending = 0;
  std::optional<base::async::Completer<void>> idle;
};

namespace {

// playbin's "flags": video, audio, text (subtitles), soft volume.
constexpr int kFlagVideo = 1 << 0;
constexpr int kFlagAudio = 1 << 1;
constexpr int kFlagText = 1 << 2;
constexpr int kFlagSoftVolume = 1 << 4;

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

struct OffLoopStop {
  GstElement* element;
  std::shared_ptr<GstPendingStops> stops;
};

// Stops a pipeline from GStreamer's own threads and lets go of the reference handed over on this loop, once
// stopped. A stop waited for here can wait for ever: a pipeline still starting (or failing while it starts)
// has a streaming thread bringing up the GTK sink, which waits for this loop to make its widget, while the stop
// waits for that thread.
void stopOffLoop(GstElement* playbin, std::shared_ptr<GstPendingStops> stops) {
  ++stops->pending;
  // Owned by the idle callback that ends the stop on the loop.
  auto* job = new OffLoopStop{playbin, std::move(stops)};
  gst_element_call_async(
      playbin,
      [](GstElement* element, gpointer data) {
        gst_element_set_state(element, GST_STATE_NULL);
        g_idle_add(
            [](gpointer data) -> gboolean {
              std::unique_ptr<OffLoopStop> job(static_cast<OffLoopStop*>(data));
              gst_object_unref(GST_OBJECT(job->element));
              if (--job->stops->pending == 0 && job->stops->idle) {
                auto idle = std::exchange(job->stops->idle, std::nullopt);
                idle->tryComplete();
              }
              return G_SOURCE_REMOVE;
            },
            data);
      },
      job, nullptr);
}

}  // namespace

MediaPlayer::~MediaPlayer() = default;

bool ensureMediaEngine() {
  GError* error = nullptr;
  if (gst_init_check(nullptr, nullptr, &error)) return true;
  ulvi::logger().uiError(std::string("Media engine: ") + (error && error->message ? error->message : "no start"));
  if (error) g_error_free(error);
  return false;
}

MediaPlayerFactory defaultMediaPlayerFactory() {
  return [](MediaPlayerOptions options) -> std::unique_ptr<MediaPlayer> {
    ensureMediaEngine();
    return std::make_unique<GstMediaPlayer>(options);
  };
}

struct GstMediaPlayer::Engine {
  GstElement* playbin = nullptr;
  guint busWatch = 0;
  // gtksink's widget, one reference of ours; else a black stand-in.
  GtkWidget* sinkWidget = nullptr;
  std::unique_ptr<Gtk::DrawingArea> standIn;
  Gtk::Widget* view = nullptr;
  std::string uri;

  // The engine's text names the stream; a log line shows it masked.
  std::string masked(std::string text) const {
    text = replaceAll(std::move(text), uri, ulvi::loggedUrl(uri));
    for (std::string_view prefix : ulvi::kTokenPathPrefixes) {
      for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + prefix.size())) {
        const std::size_t start = at + prefix.size();
        std::size_t end = start;
        while (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != ' ' && text[end] != ',' &&
               text[end] != '\'' && text[end] != '"')
          ++end;
        if (text.compare(start, end - start, "***") != 0) text.replace(start, end - start, "***");
      }
    }
    return text;
  }
};

GstMediaPlayer::GstMediaPlayer(MediaPlayerOptions options)
    : engine_(std::make_unique<Engine>()), stops_(std::make_shared<GstPendingStops>()) {
  ensureMediaEngine();
  auto& e = *engine_;
  e.playbin = gst_element_factory_make("playbin", nullptr);
  if (e.playbin) {
    gst_object_ref_sink(e.playbin);
    int flags = kFlagVideo | kFlagAudio | kFlagSoftVolume;
    if (options.subtitles) flags |= kFlagText;
    g_object_set(e.playbin, "flags", flags, nullptr);
    if (GstElement* sink = gst_element_factory_make("gtksink", nullptr)) {
      // playbin takes the sink; the widget stays ours.
      g_object_get(sink, "widget", &e.sinkWidget, nullptr);
      g_object_set(e.playbin, "video-sink", sink, nullptr);
    } else {
      ulvi::logger().uiError("GstMediaPlayer: no gtksink element (gstreamer1.0-gtk3); the picture stays black");
      if (GstElement* fake = gst_element_factory_make("fakesink", nullptr))
        g_object_set(e.playbin, "video-sink", fake, nullptr);
    }
    GstBus* bus = gst_element_get_bus(e.playbin);
    e.busWatch = gst_bus_add_watch(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> gboolean {
          auto* self = static_cast<GstMediaPlayer*>(data);
          switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ERROR: {
              GError* error = nullptr;
              gst_message_parse_error(message, &error, nullptr);
              self->onError(error && error->message ? error->message : "media error");
              if (error) g_error_free(error);
              break;
            }
            case GST_MESSAGE_ASYNC_DONE:
              self->onAsyncDone();
              break;
            case GST_MESSAGE_DURATION_CHANGED:
              self->queryDuration();
              break;
            case GST_MESSAGE_STATE_CHANGED:
              if (GST_MESSAGE_SRC(message) == GST_OBJECT(self->engine_->playbin)) {
                GstState state = GST_STATE_NULL;
                gst_message_parse_state_changed(message, nullptr, &state, nullptr);
                self->playing_.set(state == GST_STATE_PLAYING);
              }
              break;
            case GST_MESSAGE_EOS:
              self->ended_ = true;
              self->pause();
              self->playing_.set(false);
              break;
            default:
              break;
          }
          return G_SOURCE_CONTINUE;
        },
        this);
    gst_object_unref(bus);
  } else {
    lastError_ = "no playbin element (gstreamer1.0-plugins-base)";
    ulvi::logger().uiError("GstMediaPlayer: " + lastError_);
  }
  if (e.sinkWidget) {
    e.view = Glib::wrap(e.sinkWidget);
  } else {
    e.standIn = std::make_unique<Gtk::DrawingArea>();
    e.view = e.standIn.get();
  }
  e.view->set_hexpand(true);
  e.view->set_vexpand(true);
  paintBackground(*e.view, "black");
  poll_ = base::async::Scheduler::current().every(kPositionPoll, [this] { pollPosition(); });
}

GstMediaPlayer::~GstMediaPlayer() {
  dispose();
  auto& e = *engine_;
  if (e.sinkWidget) {
    if (GtkWidget* parent = gtk_widget_get_parent(e.sinkWidget))
      gtk_container_remove(GTK_CONTAINER(parent), e.sinkWidget);
    g_object_unref(e.sinkWidget);
  }
}

Gtk::Widget& GstMediaPlayer::view() { return *engine_->view; }

base::async::Task<void> GstMediaPlayer::open(std::string uri, bool play) {
  if (disposed_ || !engine_->playbin) throw std::runtime_error(lastError_.empty() ? "player disposed" : lastError_);
  if (!VideoPlayerStore::isPlayableUrl(uri)) throw std::invalid_argument("only http and https streams are opened");
  auto& e = *engine_;
  ended_ = false;
  // A stream opened before (a retry after a failure, another video) is stopped off the loop, as at an error or
  // a dispose, and this opening goes on once every stop under way has ended.
  if (!e.uri.empty()) stopOffLoop(GST_ELEMENT(gst_object_ref(e.playbin)), stops_);
  const auto superseded = std::make_exception_ptr(std::runtime_error("superseded"));
  if (opening_) opening_->tryCompleteError(superseded);
  // At once, as before any wait: the view reads a duration above zero as the new stream having started.
  position_.set(Millis(0));
  duration_.set(Millis(0));
  if (stops_->pending > 0) {
    if (stops_->idle) stops_->idle->tryCompleteError(superseded);
    stops_->idle.emplace();
    auto stopped = stops_->idle->future();
    co_await std::move(stopped);  // fails when the player is disposed or another opening came meanwhile
    if (disposed_ || !engine_->playbin) throw std::runtime_error("player disposed");
  }
  e.uri = uri;
  lastError_.clear();
  g_object_set(e.playbin, "uri", uri.c_str(), nullptr);
  opening_.emplace();
  auto done = opening_->future();
  if (gst_element_set_state(e.playbin, play ? GST_STATE_PLAYING : GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    onError("the stream could not be opened");
  }
  co_await std::move(done);
}

// Nothing while the pipeline is being stopped off the loop: the state change would wait for that stop here.
void GstMediaPlayer::play() {
  if (disposed_ || !engine_->playbin || stops_->pending != 0) return;
  if (std::exchange(ended_, false) &&
      gst_element_seek_simple(engine_->playbin, GST_FORMAT_TIME,
                              static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0))
    position_.set(Millis(0));
  gst_element_set_state(engine_->playbin, GST_STATE_PLAYING);
}

void GstMediaPlayer::pause() {
  if (!disposed_ && engine_->playbin && stops_->pending == 0) gst_element_set_state(engine_->playbin, GST_STATE_PAUSED);
}

base::async::Task<void> GstMediaPlayer::seek(Millis position) {
  if (disposed_ || !engine_->playbin) throw std::runtime_error("player disposed");
  if (seeking_) seeking_->tryComplete();
  seeking_.emplace();
  ended_ = false;
  auto done = seeking_->future();
  const gint64 ns = static_cast<gint64>(position.count()) * GST_MSECOND;
  if (!gst_element_seek_simple(engine_->playbin, GST_FORMAT_TIME,
                               static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), ns)) {
    seeking_->tryCompleteError(std::make_exception_ptr(std::runtime_error("the stream cannot seek")));
  } else {
    position_.set(position);
  }
  co_await std::move(done);
}

void GstMediaPlayer::dispose() {
  if (disposed_) return;
  disposed_ = true;
  poll_.cancel();
  auto& e = *engine_;
  if (e.busWatch) g_source_remove(e.busWatch);
  e.busWatch = 0;
  if (e.playbin) {
    // A pipeline that failed, or is being stopped for a new opening, may still be starting its threads (see
    // stopOffLoop); one that did not is stopped here, at once.
    if (lastError_.empty() && stops_->pending == 0) {
      gst_element_set_state(e.playbin, GST_STATE_NULL);
      gst_object_unref(e.playbin);
    } else {
      stopOffLoop(e.playbin, stops_);
    }
    e.playbin = nullptr;
  }
  const auto gone = std::make_exception_ptr(std::runtime_error("player disposed"));
  if (opening_) opening_->tryCompleteError(gone);
  if (seeking_) seeking_->tryCompleteError(gone);
  if (auto idle = std::exchange(stops_->idle, std::nullopt)) idle->tryCompleteError(gone);
  playing_.set(false);
}

void GstMediaPlayer::onAsyncDone() {
  queryDuration();
  // Completing resumes the waiter here; it may dispose this player, so nothing is touched afterwards.
  auto opening = std::exchange(opening_, std::nullopt);
  auto seeking = std::exchange(seeking_, std::nullopt);
  if (opening) opening->tryComplete();
  if (seeking) seeking->tryComplete();
}

void GstMediaPlayer::onError(std::string message) {
  lastError_ = engine_->masked(std::move(message));
  ulvi::logger().uiError("GstMediaPlayer: " + lastError_);
  // Stopped from GStreamer's own threads (see stopOffLoop): an error during preroll comes while a streaming
  // thread may be waiting for this loop.
  if (engine_->playbin) stopOffLoop(GST_ELEMENT(gst_object_ref(engine_->playbin)), stops_);
  playing_.set(false);
  const auto failure = std::make_exception_ptr(std::runtime_error(lastError_));
  auto opening = std::exchange(opening_, std::nullopt);
  auto seeking = std::exchange(seeking_, std::nullopt);
  if (opening) opening->tryCompleteError(failure);
  if (seeking) seeking->tryCompleteError(failure);
}

void GstMediaPlayer::queryDuration() {
  if (!engine_->playbin) return;
  gint64 ns = 0;
  if (gst_element_query_duration(engine_->playbin, GST_FORMAT_TIME, &ns) && ns > 0)
    duration_.set(Millis(ns / GST_MSECOND));
}

void GstMediaPlayer::pollPosition() {
  if (disposed_ || !engine_->playbin || !engine_->view->get_mapped()) return;
  gint64 ns = 0;
  if (gst_element_query_position(engine_->playbin, GST_FORMAT_TIME, &ns) && ns >= 0)
    position_.set(Millis(ns / GST_MSECOND));
  if (duration_.peek().count() <= 0) queryDuration();
}

}  // namespace tevra::video_player
