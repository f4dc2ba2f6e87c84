#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event_channel.h"

namespace engine {
class PluginRegistrar;
}

namespace plugins {

// The channels of a plug-in whose platform side is not built yet: every method answers the error
// "unimplemented" naming the channel and the method, and every listen is refused the same way.
// The registrar's view keeps the channels for its life.
void registerUnimplementedChannels(engine::PluginRegistrar& registrar, std::vector<std::string> methodChannels,
                                   std::vector<std::string> eventChannels = {});

// Keeps the one listener's sink of `channel` in `sink` while the app side listens (empty otherwise). `sink` must
// outlive the handler: clear it with setStreamHandler({}) before `sink` goes.
void holdEventSink(engine::EventChannel& channel, std::optional<engine::EventSink>& sink);

}  // namespace plugins
