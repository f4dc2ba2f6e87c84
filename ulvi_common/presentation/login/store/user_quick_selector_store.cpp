/*
 * Picks the users to offer from the login history by looking up each one's credentials in turn,
 * and derives the texts of their tiles. load runs once and then refuses until markStale;
 * needsReload tells the view when the history has changed enough to call both. Results are
 * published in one action at the end, so a half-filled list is never seen.
 */
#include "ulvi_common/presentation/login/store/user_quick_selector_store.h"

#include <glib.h>

#include <exception>

#include "base/rx/batch.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

// The length is read before the other conditions, so a reaction follows the history even when they
// fail. With 5 records at the last load and 4 now it is true; before a first successful load the
// stored length is -1 and it is false.
bool UserQuickSelectorStore::needsReload() const {
  const int length = static_cast<int>(history_.sortedLoginHistory().size());
  return lastHistoryLength_ != -1 && length != lastHistoryLength_ && hasLoaded() && !isLoading();
}

void UserQuickSelectorStore::markStale() {
  base::rx::action("_UserQuickSelectorState.markStale", [&] { hasLoaded_.set(false); });
}

void UserQuickSelectorStore::select(std::string username) {
  base::rx::action("_UserQuickSelectorState.select", [&] { selectedUsername_.set(std::move(username)); });
}

base::async::Task<void> UserQuickSelectorStore::load() {
  if (running_ || hasLoaded_.peek()) co_return;
  running_ = true;
  base::rx::action("_UserQuickSelectorState.load", [&] { isLoading_.set(true); });
  std::vector<UserLoginRecord> collected;
  bool failed = false;
  try {
    const std::vector<UserLoginRecord> sorted = base::rx::untracked([&] { return history_.sortedLoginHistory(); });
    for (const auto& record : sorted) {
      // Counts the users found, not the records looked at: people without credentials are passed
      // over and older ones take their place.
      if (collected.size() >= kMaxUsers) break;
      // One after another: the credential reads share the storage.
      auto credentials = co_await history_.getStoredCredentialsByUsername(record.username);
      if (credentials) collected.push_back(record);
    }
  } catch (const std::exception& e) {
    failed = true;
    logger().userError("UserQuickSelector: Error loading users", LogError(e));
  }
  base::rx::action("_UserQuickSelectorState.load", [&] {
    // After a failure the previous users and length stay, yet hasLoaded_ still turns true, so the
    // load is not repeated until markStale.
    if (!failed) {
      users_.set(std::move(collected));
      lastHistoryLength_ = static_cast<int>(history_.sortedLoginHistory().size());
    }
    isLoading_.set(false);
    hasLoaded_.set(true);
  });
  running_ = false;
}

namespace {
base::async::Task<void> runLoad(std::shared_ptr<UserQuickSelectorStore> store) { co_await store->load(); }
}  // namespace

void startQuickSelectorLoad(std::shared_ptr<UserQuickSelectorStore> store) { runLoad(std::move(store)).detach(); }

// "anna@host" gives "anna"; a name that starts with "@" gives an empty text, and so an empty
// initial.
std::string quickSelectorDisplayName(std::string_view username) {
  const auto at = username.find('@');
  return std::string(at == std::string_view::npos ? username : username.substr(0, at));
}

std::string quickSelectorInitial(std::string_view username) {
  const std::string name = quickSelectorDisplayName(username);
  if (name.empty()) return {};
  // The first character, which may be several bytes.
  const gchar* start = name.c_str();
  const gchar* next = g_utf8_find_next_char(start, nullptr);
  const std::string first = next ? std::string(start, next) : name;
  // Works on a string because upper-casing can lengthen the text: "é" gives "É", but "ß" gives
  // "SS". The result is GLib's memory and is freed after the copy.
  gchar* upper = g_utf8_strup(first.c_str(), static_cast<gssize>(first.size()));
  std::string out = upper ? upper : first;
  g_free(upper);
  return out;
}

}  // namespace ulvi
