/*
 * Both setters write inside a named action, so observers see a page change and its emptied search
 * together.
 */
#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"

#include <utility>

#include "base/rx/batch.h"

namespace ulvi {

void ProfileMenuStore::setState(ProfileMenuState state) {
  base::rx::action("_ProfileMenuStore.setState", [&] {
    // Setting the page already shown keeps the typed text; peek compares without tracking.
    if (state != state_.peek()) searchQuery_.set(std::string());
    state_.set(state);
  });
}

void ProfileMenuStore::setSearchQuery(std::string query) {
  base::rx::action("_ProfileMenuStore.setSearchQuery", [&] { searchQuery_.set(std::move(query)); });
}

}  // namespace ulvi
