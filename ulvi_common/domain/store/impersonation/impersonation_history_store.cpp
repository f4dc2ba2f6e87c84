#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

ImpersonationHistoryStore::ImpersonationHistoryStore(std::shared_ptr<SharedPreferenceHelper> preferences)
    : preferences_(std::move(preferences)) {
  if (!preferences_) throw std::invalid_argument("ImpersonationHistoryStore needs the preferences");
}

std::string ImpersonationHistoryStore::keyFor(std::string_view owner) {
  return std::string(kKeyPrefix) + std::string(owner);
}

base::async::Task<void> ImpersonationHistoryStore::loadFor(std::string owner) {
  if (owner.empty()) co_return;
  if (owner_ == owner && !entries_.peek().empty()) co_return;
  entries_.clear();
  owner_ = owner;
  const auto stored = preferences_->getString(keyFor(owner));
  if (!stored || stored->empty()) co_return;
  try {
    const auto json = base::json::parseJsonLenient(*stored);
    if (!json.is_array()) throw std::runtime_error("the stored history is not a JSON array");
    // Read everything first: a history with one unreadable element reads as empty rather than cut short,
    // and the next record rewrites it whole.
    std::vector<ImpersonationHistoryEntry> read;
    for (const auto& element : json) {
      if (element.is_object()) read.push_back(ImpersonationHistoryEntry::fromJson(element));
    }
    entries_.replaceAll(std::move(read));
  } catch (const std::exception& e) {
    Logger::instance().userError("ImpersonationHistoryStore: failed to decode history for " + owner, e);
  }
}

base::async::Task<void> ImpersonationHistoryStore::record(std::string owner, ImpersonationHistoryEntry entry) {
  if (owner.empty()) co_return;
  co_await loadFor(owner);
  entries_.removeWhere([&](const ImpersonationHistoryEntry& held) {
    return held.username == entry.username && held.organizationLabel == entry.organizationLabel;
  });
  entries_.insert(0, std::move(entry));
  while (entries_.peek().size() > kMaxEntries) entries_.removeAt(entries_.peek().size() - 1);

  base::json::Json array = base::json::Json::array();
  for (const auto& held : entries_.peek()) array.push_back(held.toJson());
  try {
    co_await preferences_->setString(keyFor(owner), base::json::dumpJson(array));
  } catch (const std::exception& e) {
    Logger::instance().userError("ImpersonationHistoryStore: failed to persist history for " + owner, e);
  }
}

void registerImpersonationHistoryStore(di::ServiceLocator& locator) {
  locator.registerLazySingleton<ImpersonationHistoryStore>(
      [&locator] { return std::make_shared<ImpersonationHistoryStore>(locator.get<SharedPreferenceHelper>()); });
}

}  // namespace ulvi
