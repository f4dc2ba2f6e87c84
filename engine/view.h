#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/plugin_registrar.h"

typedef struct _GtkWidget GtkWidget;

namespace base::async {
class Scheduler;
}

namespace engine {

class Project;

// The widget that runs the application library and is the plug-in registry. It loads the library
// when created and runs its entry point on a later turn of the loop, after the program has
// registered the plug-ins. A library that cannot be loaded is reported on stderr and in the widget.
class View : public PluginRegistry {
 public:
  // A floating widget, owned by the container it is added to; the View lives as long as its widget.
  static View* create(const Project& project);
  static View* create(const Project& project, base::async::Scheduler& scheduler);
  // Loads the project's application library ahead of the view, before GTK's start, and runs its early entry if it
  // has one (host.h). A library that cannot be loaded is left for create to report.
  static void prepare(const Project& project);

  virtual GtkWidget* widget() = 0;
  // Why the application library could not be loaded, if it could not.
  virtual const std::optional<std::string>& loadError() const = 0;
  // The names of the registrars handed out, in order.
  virtual const std::vector<std::string>& registeredPlugins() const = 0;
  // The application's end of the channels (the library gets it through its host).
  virtual BinaryMessenger& appMessenger() = 0;
  virtual bool applicationStarted() const = 0;

 protected:
  ~View() override = default;  // destroyed with its widget
};

}  // namespace engine
