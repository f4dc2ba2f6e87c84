#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"

#include "base/rx/batch.h"

namespace ulvi {

void ProfileMenuStore::setState(ProfileMenuState state) {
  base::rx::action("_ProfileMenuStore.setState", [&] { state_.set(state); });
}

}  // namespace ulvi
