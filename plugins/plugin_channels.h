#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class PluginRegistrar;
}

namespace plugins {

// The channels of a plug-in whose platform side is not built yet: every method answers the error
// "unimplemented" naming the channel and the method, and every listen is refused the same way.
// The registrar's view keeps the channels for its life.
void registerUnimplementedChannels(engine::PluginRegistrar& registrar, std::vector<std::string> methodChannels,
                                   std::vector<std::string> eventChannels = {});

}  // namespace plugins
