#include "ulvi_common/presentation/ui/scope.h"

namespace ui {

void Scope::release() {
  alive_.reset();
  for (auto& c : connections_) c.disconnect();
  connections_.clear();
  timers_.clear();  // each handle cancels as it goes
}

}  // namespace ui
