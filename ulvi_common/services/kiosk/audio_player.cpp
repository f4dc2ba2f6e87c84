#include "ulvi_common/services/kiosk/audio_player.h"

#include <utility>

#include "engine/method_channel.h"

namespace ulvi {
namespace {

class ChannelAudioPlayer final : public AudioPlayer {
 public:
  explicit ChannelAudioPlayer(engine::BinaryMessenger& messenger) : channel_(messenger, "audio_player/methods") {}

  base::async::Task<void> open(std::string url, bool loop) override {
    engine::Value::Map args{{"url", engine::Value(std::move(url))}, {"loop", engine::Value(loop)}};
    co_await channel_.invoke("open", engine::Value(std::move(args)));
  }
  base::async::Task<void> play() override { co_await channel_.invoke("play"); }
  base::async::Task<void> pause() override { co_await channel_.invoke("pause"); }

 private:
  engine::MethodChannel channel_;
};

}  // namespace

std::unique_ptr<AudioPlayer> makeChannelAudioPlayer(engine::BinaryMessenger& messenger) {
  return std::make_unique<ChannelAudioPlayer>(messenger);
}

}  // namespace ulvi
