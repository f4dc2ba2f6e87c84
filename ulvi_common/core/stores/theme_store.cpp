/*
 * Calls the given reader once and keeps its answer; with an empty function darkMode_ stays false.
 */
#include "ulvi_common/core/stores/theme_store.h"

#include "base/rx/batch.h"

namespace ulvi {

ThemeStore::ThemeStore(const std::function<bool()>& isDarkMode) {
  if (!isDarkMode) return;
  const bool saved = isDarkMode();
  base::rx::action("_ThemeStore.init", [&] { darkMode_.set(saved); });
}

}  // namespace ulvi
