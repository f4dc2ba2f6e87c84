#include "plugins/plugin_channels.h"

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

namespace plugins {
namespace {

struct UnimplementedChannels {
  std::vector<std::unique_ptr<engine::MethodChannel>> methods;
  std::vector<std::unique_ptr<engine::EventChannel>> events;
};

}  // namespace

void registerUnimplementedChannels(engine::PluginRegistrar& registrar, std::vector<std::string> methodChannels,
                                   std::vector<std::string> eventChannels) {
  auto channels = std::make_shared<UnimplementedChannels>();
  for (auto& name : methodChannels) {
    auto channel = std::make_unique<engine::MethodChannel>(registrar.messenger(), std::move(name));
    channel->setMethodCallHandler(
        [](const engine::MethodCall&, engine::MethodResponse response) { response.notImplemented(); });
    channels->methods.push_back(std::move(channel));
  }
  for (auto& name : eventChannels) {
    auto channel = std::make_unique<engine::EventChannel>(registrar.messenger(), name);
    engine::EventChannel::StreamHandler handler;
    handler.onListen = [name](const engine::Value&, engine::EventSink) -> std::optional<engine::PlatformError> {
      return engine::PlatformError{engine::kNotImplemented, "Stream " + name + " is not implemented", engine::Value()};
    };
    channel->setStreamHandler(std::move(handler));
    channels->events.push_back(std::move(channel));
  }
  registrar.keep(std::move(channels));
}

void holdEventSink(engine::EventChannel& channel, std::optional<engine::EventSink>& sink) {
  engine::EventChannel::StreamHandler handler;
  handler.onListen = [&sink](const engine::Value&, engine::EventSink given) -> std::optional<engine::PlatformError> {
    sink = given;
    return std::nullopt;
  };
  handler.onCancel = [&sink](const engine::Value&) -> std::optional<engine::PlatformError> {
    sink.reset();
    return std::nullopt;
  };
  channel.setStreamHandler(std::move(handler));
}

}  // namespace plugins
