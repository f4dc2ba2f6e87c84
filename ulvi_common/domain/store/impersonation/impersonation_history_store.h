#pragma once

// The last ten impersonations of each maker administrator, newest first, so that the organization selector
// can offer them again. One administrator's history is held at a time; each is stored as a JSON array text
// in the plain preferences under "impersonation_history_" + the administrator (user name, else e-mail,
// else identifier, as the callers name them).
//
// Nothing here throws: a stored text that does not decode reads as an empty history (logged) and is
// overwritten by the next entry recorded; a failed save is logged and the list keeps its new state.
// Loop thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/domain/store/impersonation/impersonation_history_entry.h"

namespace ulvi {

namespace di {
class ServiceLocator;
}

class SharedPreferenceHelper;

class ImpersonationHistoryStore {
 public:
  static constexpr std::string_view kKeyPrefix = "impersonation_history_";
  static constexpr std::size_t kMaxEntries = 10;

  explicit ImpersonationHistoryStore(std::shared_ptr<SharedPreferenceHelper> preferences);

  static std::string keyFor(std::string_view owner);

  // Makes `entries` hold the owner's history; does nothing when it already does. An empty owner is ignored.
  base::async::Task<void> loadFor(std::string owner);
  // Puts the entry first in the owner's history (replacing an entry of the same user name and organization),
  // keeps at most ten and saves. An empty owner is ignored.
  base::async::Task<void> record(std::string owner, ImpersonationHistoryEntry entry);

  // Tracked; newest first.
  const base::rx::ObservableList<ImpersonationHistoryEntry>& entries() const { return entries_; }
  const std::optional<std::string>& currentOwner() const { return owner_; }

 private:
  std::shared_ptr<SharedPreferenceHelper> preferences_;
  base::rx::ObservableList<ImpersonationHistoryEntry> entries_{"ImpersonationHistoryStore.entries"};
  std::optional<std::string> owner_;
};

// One lazy instance over the locator's SharedPreferenceHelper.
void registerImpersonationHistoryStore(di::ServiceLocator& locator);

}  // namespace ulvi
