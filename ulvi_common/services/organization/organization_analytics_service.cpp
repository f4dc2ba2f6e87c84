/*
 * Keeps the time each organization was last opened as a JSON object of label to ISO text, held in
 * memory and stored whole under one preference key. Both public operations first await
 * initialize(), which fills the map from the stored text on first success. A recording then alters
 * the map and waits in changed() until a write holding that change has ended, well or badly. The
 * state sits behind a shared_ptr, so a detached write loop can outlive the service object.
 */
#include "ulvi_common/services/organization/organization_analytics_service.h"

#include <exception>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/json/json.h"
#include "base/sys/clock.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/local_iso_time.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

using base::json::Json;

struct OrganizationAnalyticsService::State {
  std::shared_ptr<SharedPreferenceHelper> preferences;
  bool loaded = false;
  Json map = Json::object();
  std::uint64_t changes = 0;    // every change of the map counts one
  std::uint64_t persisted = 0;  // the changes the last finished write held
  bool writing = false;
  std::vector<std::pair<std::uint64_t, base::async::Completer<void>>> waiting;
};

namespace {

using State = OrganizationAnalyticsService::State;

// Writes the map until no change is left unwritten; one loop at a time.
base::async::Task<void> writeLoop(std::shared_ptr<State> state) {
  state->writing = true;
  while (state->persisted < state->changes) {
    // Count and text are taken together before the suspension, so changes made during the write
    // stay above holding and cause another round. With change 1 being written and changes 2 and 3
    // arriving, one second write covers both.
    const auto holding = state->changes;
    std::string text = state->map.dump();
    std::string failure;
    try {
      auto write = state->preferences->setString(std::string(OrganizationAnalyticsService::kStorageKey), text);
      co_await write;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!failure.empty()) smartPrint("[OrganizationAnalytics] Sauvegarde impossible: " + failure);
    state->persisted = holding;  // a failed write is not retried: the next change writes the whole map again
    // The list is moved out first, so a caller that resumes and records again appends to a fresh
    // list, not to the one being walked.
    auto waiting = std::move(state->waiting);
    state->waiting.clear();
    for (auto& [change, done] : waiting) {
      if (change <= holding) {
        done.complete();
      } else {
        state->waiting.emplace_back(change, std::move(done));
      }
    }
  }
  state->writing = false;
}

// Call after altering the map, with preferences set. The waiter is queued before the loop starts,
// so even a loop that finishes at once finds it.
base::async::Task<void> changed(std::shared_ptr<State> state) {
  const auto change = ++state->changes;
  base::async::Completer<void> done;
  auto written = done.future();
  state->waiting.emplace_back(change, std::move(done));
  if (!state->writing) writeLoop(state).detach();
  co_await written;
}

}  // namespace

OrganizationAnalyticsService::OrganizationAnalyticsService() : OrganizationAnalyticsService(Services{}) {}

OrganizationAnalyticsService::OrganizationAnalyticsService(Services services)
    : services_(std::move(services)), state_(std::make_shared<State>()) {
  // The lookup runs in initialize(), not here, so the service can be built before the helper is
  // registered.
  if (!services_.preferences) {
    services_.preferences = [] { return di::ServiceLocator::current().tryGet<SharedPreferenceHelper>(); };
  }
}

OrganizationAnalyticsService::~OrganizationAnalyticsService() = default;

OrganizationAnalyticsService& OrganizationAnalyticsService::instance() {
  // Never deleted, so it stays usable during static destruction.
  static auto* service = new OrganizationAnalyticsService();
  return *service;
}

base::async::Task<void> OrganizationAnalyticsService::initialize() {
  // Without preferences loaded stays false, and the next call tries again.
  if (state_->loaded) co_return;
  state_->preferences = services_.preferences();
  if (!state_->preferences) {
    smartPrint("[OrganizationAnalytics] Préférences indisponibles");
    co_return;
  }
  state_->loaded = true;
  const auto text = state_->preferences->getString(kStorageKey);
  if (!text || text->empty()) co_return;
  bool readable = false;
  try {
    auto parsed = base::json::parseJsonLenient(*text);
    if (parsed.is_object()) {
      for (auto& [label, value] : parsed.items()) {
        // The in-memory map holds texts only: other values are kept as their text form.
        state_->map[label] = value.is_string() ? value.get<std::string>() : value.dump();
      }
      readable = true;
    }
  } catch (const std::exception&) {
  }
  if (readable) co_return;
  smartPrint("[OrganizationAnalytics] Valeur illisible sous " + std::string(kStorageKey) + ", remplacée");
  // The map is still empty after text that does not parse or is no object, so this overwrites the
  // stored value with an empty object.
  co_await changed(state_);
}

base::async::Task<void> OrganizationAnalyticsService::recordOrganizationOpened(std::string organizationLabel) {
  co_await initialize();
  if (!state_->preferences) co_return;
  state_->map[organizationLabel] = formatLocalIso8601(base::sys::Clock::current().now());
  co_await changed(state_);
}

base::async::Task<std::optional<wire::DateTime>> OrganizationAnalyticsService::getLastOpenedDate(
    std::string organizationLabel) {
  co_await initialize();
  const auto it = state_->map.find(organizationLabel);
  // Also the result when preferences are unavailable, as the map is then empty.
  if (it == state_->map.end()) co_return std::nullopt;
  const std::string text = it->get<std::string>();
  auto parsed = wire::parseDateTime(text);
  if (!parsed) smartPrint("[OrganizationAnalytics] Date illisible pour " + organizationLabel + ": " + text);
  co_return parsed;
}

}  // namespace ulvi
