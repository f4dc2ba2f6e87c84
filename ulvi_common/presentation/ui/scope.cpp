#include "ulvi_common/presentation/ui/scope.h"

namespace ui {

void Scope::release() {
  alive_.reset();
  disposers_.clear();  // reactions first: they are what touches widgets
  for (auto& c : connections_) c.disconnect();
  connections_.clear();
  timers_.clear();  // each handle cancels as it goes
}

}  // namespace ui
