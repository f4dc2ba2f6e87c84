#pragma once

// The live dashboard of a live onboarding project: pulse chips, the sensors that need attention, one card per
// configuration some rooms run in an outdated version (with its redeploy), the open tickets and the
// organization's Wi-Fi configurations and channels. Built by the setup screen on each rebuild from its model;
// the tickets' state and each card's redeploy state are the screen's, so they survive rebuilds.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::admin::sotra::setup {
class SetupScreenModel;
}

namespace tevra::admin::sotra::dashboard {

class LiveDashboardState;
class StaleRedeployState;
struct RedeployServices;

struct LiveDashboardContext {
  setup::SetupScreenModel* model = nullptr;
  std::shared_ptr<LiveDashboardState> state;
  // Per configuration oid; a card's state is made here on first build.
  std::map<std::string, std::shared_ptr<StaleRedeployState>>* staleStates = nullptr;
  std::function<std::shared_ptr<StaleRedeployState>()> makeStaleState;
  int windowWidth = 1280;
  // Goes to a route (on a later loop turn).
  std::function<void(const std::string&)> go;
  // Runs `fn` on a later loop turn while the dashboard's screen lives.
  std::function<void(std::function<void()>)> later;
  // Shows a translated text as a green snack bar.
  std::function<void(const std::string&)> snack;
};

// Keys: "liveDashboard", "dashPulse:<online|offline|stock|tickets|stale>" (accessible name: label and value),
// "dashAttention", "dashAttentionRow", "dashAttentionMore", "dashStale:<oid>", "dashStaleRedeploy:<oid>",
// "dashStaleChip", "dashStaleMore", "dashStaleError", "dashTickets", "dashTicket:<serial>", "dashTicketsMore",
// "dashTicketsError", "dashConfigWifi", "dashConfigChannels", "dashConfigItem".
std::unique_ptr<Gtk::Widget> makeLiveDashboard(LiveDashboardContext& context);

}  // namespace tevra::admin::sotra::dashboard
