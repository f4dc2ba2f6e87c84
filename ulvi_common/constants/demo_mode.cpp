/*
 * Compares the variable exactly with "1", so unset, empty or "true" means off.
 */
#include "ulvi_common/constants/demo_mode.h"

#include "base/sys/environment.h"

namespace ulvi {

bool demoScenarioEnabled() {
  const auto value = base::sys::Environment::current().get("TEVRA_DEMO_SCENARIO");
  return value && *value == "1";
}

}  // namespace ulvi
