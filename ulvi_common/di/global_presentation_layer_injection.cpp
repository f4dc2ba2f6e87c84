#include "ulvi_common/di/global_presentation_layer_injection.h"

#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/null_value_error.h"

namespace ulvi::di {

base::async::Task<void> GlobalPresentationLayerInjection::configurePresentationLayerInjection() {
  if (!KarvoApp::currentApp()) throw NullValueError("no edition is known yet (KarvoApp.currentApp is none)");
  // The global store module registers here as the stores land.
  co_return;
}

}  // namespace ulvi::di
