#include "tevra/services/desktop/url_launcher.h"

#include <glib.h>

#include <algorithm>
#include <utility>

#include "base/async/state_error.h"
#include "engine/method_channel.h"

namespace tevra::services::desktop {
namespace {

class ChannelUrlLauncher final : public UrlLauncher {
 public:
  explicit ChannelUrlLauncher(engine::BinaryMessenger& messenger) : methods_(messenger, kUrlLauncherMethodChannel) {}

  base::async::Task<bool> canLaunch(std::string url) override { co_return co_await ask("canLaunch", std::move(url)); }
  base::async::Task<bool> launch(std::string url) override { co_return co_await ask("launch", std::move(url)); }

 private:
  base::async::Task<bool> ask(std::string method, std::string url) {
    engine::Value::Map args{{"url", engine::Value(std::move(url))}};
    auto answer = co_await methods_.invoke(std::move(method), engine::Value(std::move(args)));
    const auto* value = answer.getIf<bool>();
    co_return value&&* value;
  }

  engine::MethodChannel methods_;
};

struct LauncherProcess {
  std::shared_ptr<UrlLauncher> installed;
  engine::BinaryMessenger* messenger = nullptr;
};
LauncherProcess& launcherProcess() {
  static LauncherProcess p;
  return p;
}

}  // namespace

UrlLauncher::LinkKind UrlLauncher::classify(std::string_view url) {
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return LinkKind::invalid;
  std::string scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const std::string path = g_uri_get_path(uri);
  const bool hasHost = host && *host;
  g_uri_unref(uri);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
  // Blanks and control characters have no place in a link another program is asked to open.
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }))
    return LinkKind::refused;
  if ((scheme == "http" || scheme == "https") && hasHost) return LinkKind::allowed;
  if (scheme == "mailto" && !path.empty()) return LinkKind::allowed;
  return LinkKind::refused;
}

std::shared_ptr<UrlLauncher> UrlLauncher::instance() {
  auto& p = launcherProcess();
  if (!p.installed) {
    if (!p.messenger) throw base::async::StateError("UrlLauncher: no channel to the url launcher plug-in");
    p.installed = makeChannelUrlLauncher(*p.messenger);
  }
  return p.installed;
}

std::shared_ptr<UrlLauncher> UrlLauncher::setInstance(std::shared_ptr<UrlLauncher> launcher) {
  return std::exchange(launcherProcess().installed, std::move(launcher));
}

void UrlLauncher::useMessenger(engine::BinaryMessenger* messenger) { launcherProcess().messenger = messenger; }

std::shared_ptr<UrlLauncher> makeChannelUrlLauncher(engine::BinaryMessenger& messenger) {
  return std::make_shared<ChannelUrlLauncher>(messenger);
}

}  // namespace tevra::services::desktop
