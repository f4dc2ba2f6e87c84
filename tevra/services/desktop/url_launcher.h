#pragma once

// Opening links outside the program (the browser, the mail client) through the url launcher plug-in, over
// its method channel "url_launcher/methods": "canLaunch" {"url"} answers whether the link would open,
// "launch" {"url"} opens it and answers whether it did. Only http and https links with a host and mailto
// links are ever opened; the plug-in applies the same rule.

#include <memory>
#include <string>
#include <string_view>

#include "base/async/task.h"

namespace engine {
class BinaryMessenger;
}

namespace tevra::services::desktop {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Whether the platform would open `url`; may throw engine::PlatformException.
  virtual base::async::Task<bool> canLaunch(std::string url) = 0;
  // Opens `url` in the application the desktop chooses for it; false when it could not.
  virtual base::async::Task<bool> launch(std::string url) = 0;

  // How a link text reads: a URI of an allowed scheme, one of another scheme (or with blanks or control
  // characters), or no URI at all.
  enum class LinkKind { allowed, refused, invalid };
  static LinkKind classify(std::string_view url);

  // The installed instance; else the plug-in's, made on first use from the messenger given to useMessenger.
  // Throws base::async::StateError when neither exists.
  static std::shared_ptr<UrlLauncher> instance();
  // Installs `launcher` (nullptr forgets it) and returns the previous one.
  static std::shared_ptr<UrlLauncher> setInstance(std::shared_ptr<UrlLauncher> launcher);
  // The application's end of the channels (engine::Host::messenger()); it must outlive the instance.
  static void useMessenger(engine::BinaryMessenger* messenger);
};

inline constexpr const char* kUrlLauncherMethodChannel = "url_launcher/methods";

std::shared_ptr<UrlLauncher> makeChannelUrlLauncher(engine::BinaryMessenger& messenger);

}  // namespace tevra::services::desktop
