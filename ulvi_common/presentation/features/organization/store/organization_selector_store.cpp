/*
 * Drives the organization selector: it loads statistics, last-opened dates, impersonation history
 * and summaries, lists the organizations in order, and carries out a selection or an
 * impersonation. start launches the four loads independently; their results land in this store's
 * observables or in the fleet and history stores. listedOrganizations combines these with the
 * fleet's list into plain keys and leaves sorting and filtering to orderedIndexes. Outside
 * dependencies come through Services, whose members may be empty and are tested before use.
 * Coroutines copy alive_ before waiting and check it before they write members afterwards.
 */
#include "ulvi_common/presentation/features/organization/store/organization_selector_store.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/onboarding_project.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/organization_summary.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/impersonation/impersonation_history_store.h"
#include "ulvi_common/domain/usecase/organization/fetch_organizations_for_admin_use_case.h"
#include "ulvi_common/services/organization/organization_analytics_service.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::organization {

namespace {

// The pointer must not be null, since std::rethrow_exception requires an exception;
// runImpersonation calls this after testing it.
std::string failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

// No project, no phase and a phase outside the four handled ones all give nullopt, which makes the
// organization a candidate for the none filter in hasPhase.
std::optional<PhaseFilter> phaseOf(const ObservableOrganization& organization) {
  const auto project = organization.onboardingProject();
  if (!project || !project->phase) return std::nullopt;
  switch (*project->phase) {
    case ulvicore::OnboardingPhase::setup:
      return PhaseFilter::setup;
    case ulvicore::OnboardingPhase::commissioning:
      return PhaseFilter::commissioning;
    case ulvicore::OnboardingPhase::live:
      return PhaseFilter::live;
    case ulvicore::OnboardingPhase::archived:
      return PhaseFilter::archived;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Joins the names with a space and trims the ends, so a missing first name with the last name
// "Lee" gives "Lee". When nothing but whitespace remains, the username is used.
std::string ImpersonateTarget::displayName() const {
  std::string joined = firstName.value_or("") + " " + lastName.value_or("");
  const auto first = joined.find_first_not_of(" \t\n");
  if (first == std::string::npos) return username;
  const auto last = joined.find_last_not_of(" \t\n");
  // Both positions are inclusive, hence the + 1: in " Lee" first is 1 and last is 3, giving a
  // length of 3.
  return joined.substr(first, last - first + 1);
}

// Services missing from the locator are tolerated here and show up later as empty pointers or
// failed loads. onSelected and now are not set by this function; without now, nowMicros falls back
// to the local clock.
OrganizationSelectorStore::Services OrganizationSelectorStore::Services::fromLocator(di::ServiceLocator& locator) {
  Services s;
  s.fleet = locator.tryGet<FleetStore>();
  auto users = locator.tryGet<UserStore>();
  // The callbacks hold the user store weakly so that they do not prolong its life. Once it is gone
  // the queries answer false or null, and impersonate throws.
  std::weak_ptr<UserStore> weakUsers = users;
  s.anyMakerAdmin = [weakUsers] {
    auto u = weakUsers.lock();
    return u && u->isKarvoAdmin();
  };
  s.user = [weakUsers]() -> std::shared_ptr<User> {
    auto u = weakUsers.lock();
    return u ? u->user() : nullptr;
  };
  s.isLoggedIn = [weakUsers] {
    auto u = weakUsers.lock();
    return u && u->isLoggedIn();
  };
  s.initializeAnalytics = [] { return OrganizationAnalyticsService::instance().initialize(); };
  s.lastOpened = [](std::string label) -> base::async::Task<std::optional<std::int64_t>> {
    auto date = co_await OrganizationAnalyticsService::instance().getLastOpenedDate(std::move(label));
    if (!date) co_return std::nullopt;
    co_return date->micros;
  };
  s.recordOpened = [](std::string label) {
    // Detached, so a selection does not wait until the opening has been recorded.
    OrganizationAnalyticsService::instance().recordOrganizationOpened(std::move(label)).detach();
  };
  auto repository = locator.tryGet<StatisticsRepository>();
  s.fetchStats = [repository]() -> base::async::Task<std::vector<OrganizationWithStats>> {
    // A missing repository counts as a failed load, which gets logged. The missing use case below
    // gives an empty list instead, which refreshOrgSummaries ignores.
    if (!repository) throw std::runtime_error("no statistics repository");
    co_return co_await repository->fetchOrganizationsWithStats();
  };
  auto summaries = locator.tryGet<usecase::FetchOrganizationsForAdminUseCase>();
  s.fetchSummaries = [summaries]() -> base::async::Task<std::vector<OrganizationSummary>> {
    if (!summaries) co_return std::vector<OrganizationSummary>{};
    co_return co_await summaries->execute();
  };
  s.history = locator.tryGet<ImpersonationHistoryStore>();
  s.impersonate = [weakUsers](std::string label, std::string source, std::string username) -> base::async::Task<void> {
    // The locked pointer lives in the coroutine and so keeps the user store alive across the wait.
    auto u = weakUsers.lock();
    if (!u) throw std::runtime_error("no user store");
    co_await u->impersonate(std::move(label), std::move(source), std::move(username));
  };
  return s;
}

// runImpersonation calls shared_from_this, which needs the store to be owned by a shared_ptr;
// creating it here ensures that.
std::shared_ptr<OrganizationSelectorStore> OrganizationSelectorStore::create(Services services) {
  return std::shared_ptr<OrganizationSelectorStore>(new OrganizationSelectorStore(std::move(services)));
}

OrganizationSelectorStore::OrganizationSelectorStore(Services services) : services_(std::move(services)) {}

OrganizationSelectorStore::~OrganizationSelectorStore() { *alive_ = false; }

// Both conditions must hold for the current user: role 5 and the organization label "karvo". An
// exception while reading the user counts as no, so callers need no handling of their own.
bool OrganizationSelectorStore::isKarvoAdmin() const {
  try {
    if (!services_.isLoggedIn || !services_.isLoggedIn()) return false;
    const auto user = services_.user ? services_.user() : nullptr;
    return user && user->role() == 5 && user->organizationLabel() == std::optional<std::string>("karvo");
  } catch (...) {
    return false;
  }
}

bool OrganizationSelectorStore::anyMakerAdmin() const { return services_.anyMakerAdmin && services_.anyMakerAdmin(); }

std::int64_t OrganizationSelectorStore::nowMicros() const {
  // A clock supplied through Services takes precedence, and both the last-opened times and the
  // history stamps go through here.
  return services_.now ? services_.now() : localNow().micros;
}

std::size_t OrganizationSelectorStore::organizationCount() const {
  return services_.fleet ? services_.fleet->organizationList().size() : 0;
}

// Returns a pointer into the held statistics list, which becomes invalid when that list is
// replaced. Use it at once and do not keep it across a wait.
const OrganizationWithStats* OrganizationSelectorStore::statsFor(const std::string& label) const {
  for (const auto& s : stats())
    if (s.organizationLabel == label) return &s;
  return nullptr;
}

std::optional<std::int64_t> OrganizationSelectorStore::lastOpenedFor(const std::string& label) const {
  const auto& map = lastOpenedDates();
  const auto it = map.find(label);
  // A label that is not in the map and one stored without a date give the same answer, nullopt.
  return it == map.end() ? std::nullopt : it->second;
}

// The first non-empty text wins: the ERP customer name, then the fleet's display name, then the
// label.
std::string OrganizationSelectorStore::titleOf(const ObservableOrganization& organization) const {
  if (auto customer = organization.erpCustomerName(); customer && !customer->empty()) return *customer;
  const std::string& label = organization.organizationLabel();
  if (services_.fleet)
    if (auto name = services_.fleet->getOrganizationDisplayName(label); name && !name->empty()) return *name;
  return label;
}

// No fleet, no known source and an exception all lead to "ulvicore". The lookup is untracked, so
// asking for the source does not make the caller depend on it.
std::string OrganizationSelectorStore::sourceOf(const std::string& label) const {
  if (!services_.fleet) return "ulvicore";
  try {
    return base::rx::untracked([&] { return services_.fleet->getOrganizationSource(label); }).value_or("ulvicore");
  } catch (...) {
    return "ulvicore";
  }
}

std::vector<OrganizationSelectorStore::OrganizationPtr> OrganizationSelectorStore::listedOrganizations() const {
  if (!services_.fleet) return {};
  // A snapshot: the indexes stored in the keys refer to this vector, so it must stay unchanged
  // until they are resolved at the end.
  const auto organizations = services_.fleet->organizationList().toVector();
  const SourceKeys keys = SourceKeys::current();
  std::vector<OrganizationKey> facts;
  facts.reserve(organizations.size());
  for (std::size_t i = 0; i < organizations.size(); ++i) {
    OrganizationKey key;
    key.fleetIndex = i;
    const auto& organization = organizations[i];
    // A null entry still gets a key carrying just its index; the check in the last loop keeps it
    // out of the result.
    if (!organization) {
      facts.push_back(std::move(key));
      continue;
    }
    key.label = organization->organizationLabel();
    key.customerName = organization->erpCustomerName();
    // Lower-cased once per organization here, so that the comparator does not have to do it on
    // every comparison.
    key.sortName = lowerText(key.customerName.value_or(key.label));
    const auto figures = tileFigures(roomsetsOnline(*organization));
    key.totalSensors = figures.totalSensors;
    key.visibleRoomsets = figures.visibleRoomsets;
    // An organization without statistics keeps 0 in both counts and sorts accordingly.
    if (const auto* s = statsFor(key.label)) {
      key.totalAlerts = s->totalAlerts;
      // The four kinds are added up separately from totalAlerts: 2 falls, 1 bed exit, 0 ltm and 3
      // nbr give 6.
      key.eventCount = s->fallCount + s->bedexitCount + s->ltmCount + s->nbrCount;
    }
    key.lastOpened = lastOpenedFor(key.label);
    key.phase = phaseOf(*organization);
    key.migrated = organization->orgIsMigrated();
    // Without a configured broker address no organization counts as having broker ERP data, and
    // preview mode then filters out the whole list.
    key.brokerErp = keys.broker && organization->SourceDTO_ErpData().get(*keys.broker) != nullptr;
    try {
      key.ulvicoreSource = services_.fleet->getOrganizationSource(key.label) == std::optional<std::string>("ulvicore");
    } catch (...) {
      key.ulvicoreSource = false;
    }
    facts.push_back(std::move(key));
  }
  const bool preview = services_.fleet->ulvicorePreviewModeEnabled();
  std::vector<OrganizationPtr> out;
  // The keys can be moved away because the result refers to organizations by index.
  for (std::size_t index : orderedIndexes(std::move(facts), sort(), query(), phases(), preview))
    if (organizations[index]) out.push_back(organizations[index]);
  return out;
}

void OrganizationSelectorStore::toggleSort(SortType tapped) { sort_.set(toggledSort(sort_.peek(), tapped)); }

void OrganizationSelectorStore::togglePhase(PhaseFilter phase) {
  auto phases = phases_.peek();
  // erase returns 0 when the phase was not selected, and then it is inserted. From {live},
  // toggling setup gives {setup, live}, while toggling live gives the empty set, which means no
  // phase filter.
  if (!phases.erase(phase)) phases.insert(phase);
  phases_.set(std::move(phases));
}

void OrganizationSelectorStore::clearPhases() { phases_.set({}); }

// The setting lives in the fleet store, from which listedOrganizations reads it back; without a
// fleet the call does nothing.
void OrganizationSelectorStore::setPreviewMode(bool on) {
  if (services_.fleet) services_.fleet->setUlvicorePreviewMode(on);
}

// The four tasks run on their own and nobody awaits them, so each catches and logs the failure of
// its own requests and one failing does not hold up the others.
void OrganizationSelectorStore::start() {
  loadAnalytics().detach();
  loadOrganizationsWithStats().detach();
  loadImpersonationHistory().detach();
  refreshOrgSummaries().detach();
}

base::async::Task<void> OrganizationSelectorStore::loadOrganizationsWithStats() {
  // Allows one load at a time. The flag therefore has to be cleared on failure as well as on
  // success, or later calls would return here at once.
  if (statsLoading_.peek()) co_return;
  const auto alive = alive_;
  auto& log = Logger::instance();
  statsLoading_.set(true);
  log.user("CommonOrganizationSelector: Loading organizations with stats from backend...");
  std::exception_ptr error;
  std::vector<OrganizationWithStats> list;
  try {
    if (!services_.fetchStats) throw std::runtime_error("no statistics repository");
    list = co_await services_.fetchStats();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    log.userError("Error loading organizations with stats", LogError(error));
    // The flag is a member, so it is written only while the store is alive. The statistics of an
    // earlier load stay in place.
    if (*alive) statsLoading_.set(false);
    co_return;
  }
  if (!*alive) co_return;
  // Taken before the list is moved into the observable, because the log line below still needs it.
  const auto count = list.size();
  base::rx::action("_CommonOrganizationSelectorState._loadOrganizationsWithStats", [&] {
    stats_.set(std::move(list));
    statsLoading_.set(false);
  });
  log.user("CommonOrganizationSelector: Loaded " + std::to_string(count) + " organizations with stats");
}

base::async::Task<void> OrganizationSelectorStore::loadAnalytics() {
  const auto alive = alive_;
  // The labels are taken before the first wait: the list may change while the dates are read.
  std::vector<std::string> labels;
  if (services_.fleet) {
    for (const auto& organization : base::rx::untracked([&] { return services_.fleet->organizationList().toVector(); }))
      if (organization) labels.push_back(base::rx::untracked([&] { return organization->organizationLabel(); }));
  }
  std::exception_ptr error;
  std::map<std::string, std::optional<std::int64_t>> map;
  try {
    if (services_.initializeAnalytics) co_await services_.initializeAnalytics();
    // The dates are read one after another. If one read throws, the partial map is dropped and
    // lastOpened_ keeps its earlier content.
    for (const auto& label : labels) {
      std::optional<std::int64_t> date;
      if (services_.lastOpened) date = co_await services_.lastOpened(label);
      map[label] = date;
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    Logger::instance().userError("Error loading analytics", LogError(error));
    co_return;
  }
  // Published once as a whole, after every date has been read, so the order does not shift with
  // each answer.
  if (*alive) lastOpened_.set(std::move(map));
}

// Picks the identifier under which the history is kept: the first non-empty one of username, email
// and oid. With none of them, history is neither loaded nor recorded.
std::optional<std::string> OrganizationSelectorStore::historyOwner() const {
  const auto user = base::rx::untracked([&] { return services_.user ? services_.user() : nullptr; });
  if (!user) return std::nullopt;
  if (user->username() && !user->username()->empty()) return user->username();
  if (user->email() && !user->email()->empty()) return user->email();
  if (user->oid() && !user->oid()->empty()) return user->oid();
  return std::nullopt;
}

base::async::Task<void> OrganizationSelectorStore::loadImpersonationHistory() {
  // Checked untracked, as this runs as a task and not as part of a tracked rebuild.
  if (!base::rx::untracked([&] { return isKarvoAdmin(); })) co_return;
  const auto owner = historyOwner();
  if (!owner || !services_.history) co_return;
  std::exception_ptr error;
  try {
    // The result goes into the history store. No member is used after this wait, so no alive check
    // follows.
    co_await services_.history->loadFor(*owner);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) Logger::instance().userError("OrgSelector: failed to load impersonation history", LogError(error));
}

base::async::Task<void> OrganizationSelectorStore::refreshOrgSummaries() {
  // This gate is wider in form than the one for the history: it asks the anyMakerAdmin service and
  // looks at neither role nor label itself.
  if (!base::rx::untracked([&] { return anyMakerAdmin(); })) co_return;
  const auto alive = alive_;
  std::exception_ptr error;
  std::vector<OrganizationSummary> summaries;
  try {
    if (services_.fetchSummaries) summaries = co_await services_.fetchSummaries();
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    Logger::instance().userError("OrgSelector: failed to refresh org summaries", LogError(error));
    co_return;
  }
  // An empty answer never clears what is held.
  if (!*alive || summaries.empty() || !services_.fleet) co_return;
  services_.fleet->updateOrganizationSummaries(std::move(summaries));
}

// The opening is recorded and the fleet's current organization is set before onSelected runs, so
// the callback already finds the new selection in place. A null organization is ignored.
void OrganizationSelectorStore::selectOrganization(const OrganizationPtr& organization) {
  if (!organization) return;
  const std::string label = base::rx::untracked([&] { return organization->organizationLabel(); });
  Logger::instance().user("CommonOrganizationSelector: User selected organization: " + label);
  if (services_.recordOpened) services_.recordOpened(label);
  // Updates the local map directly, so the recent order reflects the choice without reading the
  // recorded date back.
  lastOpened_.update([&](auto& map) { map[label] = nowMicros(); });
  if (services_.fleet) services_.fleet->setCurrentOrganization(organization);
  if (services_.onSelected) services_.onSelected();
}

void OrganizationSelectorStore::fail(std::string text) {
  base::rx::action("_CommonOrganizationSelectorState.fail", [&] {
    failure_.set(std::move(text));
    // The counter lets an observer tell two failures with the same text apart, since the text
    // alone would not change.
    failureCount_.set(failureCount_.peek() + 1);
  });
}

// Shared path of impersonate and reImpersonate. logLine and failurePrefix are kept as bare
// pointers and used after the waits, so they must outlive the coroutine; both callers pass string
// literals.
base::async::Task<void> OrganizationSelectorStore::runImpersonation(std::string organizationLabel, std::string source,
                                                                    ImpersonationHistoryEntry entry,
                                                                    const char* logLine, const char* failurePrefix) {
  // A second request during a running one is dropped without an error.
  if (impersonating_.peek()) co_return;
  // Holds the store until the coroutine ends, so the members used after the waits still exist even
  // if the last outside owner lets go meanwhile.
  auto self = shared_from_this();
  const auto alive = alive_;
  // The owner is read before the impersonation replaces the current user.
  const auto owner = historyOwner();
  impersonating_.set(true);
  std::exception_ptr error;
  try {
    if (!services_.impersonate) throw std::runtime_error("no user store");
    co_await services_.impersonate(organizationLabel, source, entry.username);
    // Reached only after the impersonation has succeeded, so a rejected attempt leaves no history
    // entry. Without an owner the impersonation still takes place, just unrecorded.
    if (owner && services_.history) {
      // Stamped at this point, so a repeated impersonation gets a new time instead of the one in
      // the old entry.
      entry.impersonatedAt = wire::DateTime{nowMicros(), false};
      co_await services_.history->record(*owner, entry);
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!*alive) co_return;
  // Cleared before the outcome is reported, so that whatever reacts to the failure or to
  // onSelected can start another attempt.
  impersonating_.set(false);
  if (error) {
    Logger::instance().userError(logLine, LogError(error));
    fail(failurePrefix + failureText(error));
    co_return;
  }
  // Runs on success alone; after a failure the selector remains and shows the text set by fail.
  if (services_.onSelected) services_.onSelected();
}

// Builds the history entry from the chosen user. The display name is resolved now and stored, so
// the entry can later be shown without loading the user again.
base::async::Task<void> OrganizationSelectorStore::impersonate(ImpersonateTarget target, std::string organizationLabel,
                                                               std::string organizationDisplayName,
                                                               std::string source) {
  ImpersonationHistoryEntry entry;
  entry.username = target.username;
  entry.displayName = target.displayName();
  entry.organizationLabel = organizationLabel;
  entry.organizationDisplayName = organizationDisplayName;
  entry.source = source;
  entry.role = target.role;
  // The label and source can be moved here because the entry already holds its own copies.
  co_await runImpersonation(std::move(organizationLabel), std::move(source), std::move(entry),
                            "ImpersonateDialog: impersonate failed", "Impersonation failed: ");
}

base::async::Task<void> OrganizationSelectorStore::reImpersonate(ImpersonationHistoryEntry entry) {
  // Copied out first because the entry is moved in the same call. The order in which arguments are
  // evaluated is not fixed, so reading its fields there could find them already emptied.
  std::string label = entry.organizationLabel;
  std::string source = entry.source;
  co_await runImpersonation(std::move(label), std::move(source), std::move(entry), "OrgSelector: re-impersonate failed",
                            "Re-impersonation failed: ");
}

}  // namespace ulvi::organization
