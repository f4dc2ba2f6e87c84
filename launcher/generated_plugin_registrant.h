#pragma once

namespace engine {
class PluginRegistry;
}

// Registers the ten platform plug-ins with the engine's registry, in their fixed order.
void register_plugins(engine::PluginRegistry* registry);
