#pragma once

#include <memory>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace engine {

class BinaryMessenger;

// What a plug-in gets when it registers: its name, the platform end of the channels, the view, and
// a place to keep the plug-in alive for as long as the view lives.
class PluginRegistrar {
 public:
  virtual ~PluginRegistrar() = default;
  virtual const std::string& name() const = 0;
  virtual BinaryMessenger& messenger() = 0;
  virtual GtkWidget* view() = 0;
  // The view keeps `plugin` and destroys it, in reverse order of registration, before the channels go.
  virtual void keep(std::shared_ptr<void> plugin) = 0;
};

class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  // A new registrar for the plug-in called `name`.
  virtual std::unique_ptr<PluginRegistrar> registrarForPlugin(std::string_view name) = 0;
};

}  // namespace engine
