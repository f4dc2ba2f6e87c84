#pragma once

// The demonstration scenario's two switches.
// - The deployment's switch: with "TEVRA_DEMO_SCENARIO" set to "1" a demo link ("tevra://demo?...") may log
//   its demonstration account in and fill the screens with presentable data. Off by default, so that a link
//   handed to a care home's machine cannot sign anyone in; scripts/run sets it for the demonstration run.
//   Read live, like every setting.
// - `demoModeActive`: the process-wide flag an accepted demo link switches on; never switched off. The root
//   view, the demo data service and the statistics store read it.

namespace ulvi {

bool demoScenarioEnabled();

inline bool demoModeActive = false;

}  // namespace ulvi
