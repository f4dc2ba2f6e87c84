#pragma once

// SotraSetupScreen: the page of "/admin/sotra/setup". Before an organization has an onboarding project it offers
// the maker's administrators to start one; while the project is being set up it shows the checklist (progress,
// assignees, the guide of the row in focus) and the go-live button; once live, the live dashboard. Everything
// is recomputed from the stores on every rebuild (SetupScreenModel). Loads the organization's Wi-Fi
// configurations, customizations and statuses at start and whenever the current organization's label changes
// to a value ("SotraSetupScreen.currentOrgChanged").

#include <memory>
#include <optional>

#include "tevra/presentation/features/admin/sotra/dashboard/model/live_dashboard_state.h"
#include "tevra/presentation/features/admin/sotra/setup/model/setup_screen_model.h"

namespace Gtk {
class Widget;
}
namespace base::async {
class Scheduler;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra::setup {

struct SetupScreenOptions {
  base::async::Scheduler* scheduler = nullptr;  // none: Scheduler::current()
  bool frame = true;                            // in the shell's frame
  std::optional<SetupSources> sources;          // none: the locator's stores
  dashboard::LiveDashboardState::Loader tickets{};
  dashboard::RedeployServices redeploy{};
};

// Keys: "sotraSetupScreen", "setupSpinner", "setupEmpty", "setupNotStarted", "setupInitProject", "setupHeader",
// "setupHeaderTitle", "setupPhase", "setupSince", "setupEditProject", "setupPrereqsTile", "setupChecklist",
// "setupRow:<code>" (accessible name: the row's label), "setupRowValue:<code>", "setupRowAssignees:<code>",
// "setupGuide", "setupCtas", "setupGoLive", "setupInvite"; the dashboard's own.
std::unique_ptr<Gtk::Widget> makeSotraSetupScreen(ulvi::di::ServiceLocator& locator, SetupScreenOptions options = {});

}  // namespace tevra::admin::sotra::setup
