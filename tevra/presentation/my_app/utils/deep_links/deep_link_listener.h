#pragma once

// The platform's deep-link listener: the link the program was opened with, and the links that arrive while
// it runs. On the Linux desktop it is the gtk integration plug-in, over its method channel
// "gtk_integration/methods" (method "getInitialLink": the link text or null) and its event channel
// "gtk_integration/links" (one link text per event). A plug-in that answers "unimplemented", or no plug-in at
// all, means no initial link and no later ones.

#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "base/async/task.h"

namespace engine {
class BinaryMessenger;
}

namespace tevra::presentation::my_app {

class DeepLinkListener {
 public:
  virtual ~DeepLinkListener() = default;
  // The link the program was opened with, or none. May throw.
  virtual base::async::Task<std::optional<std::string>> initialLink() = 0;
  // The later links; a fault of the platform side is an error event.
  virtual base::async::Broadcast<std::string>& links() = 0;

  // The process's listener over the plug-in's channels on `messenger` (set once at start-up, before the
  // root view handles the start-up links; the messenger lives as long as the process).
  static void useMessenger(engine::BinaryMessenger& messenger);
  // The process's listener: over the channels once useMessenger ran, else one without links.
  static DeepLinkListener& process();
};

inline constexpr const char* kDeepLinkMethodChannel = "gtk_integration/methods";
inline constexpr const char* kDeepLinkEventChannel = "gtk_integration/links";
inline constexpr const char* kGetInitialLinkMethod = "getInitialLink";

}  // namespace tevra::presentation::my_app
