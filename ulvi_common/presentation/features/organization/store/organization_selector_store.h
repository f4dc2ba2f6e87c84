#pragma once

// The organization selector's state: search, sort and phase filter, the statistics, last-opened dates,
// impersonation history and organization summaries it loads when it opens, and the selection and
// (re-)impersonation that leave it. GTK-free; results that arrive after `dispose` are dropped.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"
#include "ulvi_common/presentation/features/organization/store/organization_order.h"

namespace ulvi {
class FleetStore;
class ImpersonationHistoryStore;
class ObservableOrganization;
class User;
struct ImpersonationHistoryEntry;
struct OrganizationSummary;
namespace di {
class ServiceLocator;
}
}  // namespace ulvi

namespace ulvi::organization {

// One user the impersonate dialog offers.
struct ImpersonateTarget {
  std::string username;
  std::optional<std::string> email;
  std::optional<std::string> firstName;
  std::optional<std::string> lastName;
  std::optional<std::int64_t> role;
  // First and last name joined and trimmed; the username when that is empty.
  std::string displayName() const;
  friend bool operator==(const ImpersonateTarget&, const ImpersonateTarget&) = default;
};

class OrganizationSelectorStore : public std::enable_shared_from_this<OrganizationSelectorStore> {
 public:
  using OrganizationPtr = std::shared_ptr<ObservableOrganization>;

  struct Services {
    std::shared_ptr<FleetStore> fleet;
    // UserStore::isKarvoAdmin: any role-5 user (gates the tile's impersonation icon and the summaries).
    std::function<bool()> anyMakerAdmin;
    // The current user (UserStore::user) and whether one is logged in; tracked reads.
    std::function<std::shared_ptr<User>()> user;
    std::function<bool()> isLoggedIn;
    std::function<base::async::Task<void>()> initializeAnalytics;
    std::function<base::async::Task<std::optional<std::int64_t>>(std::string)> lastOpened;
    std::function<void(std::string)> recordOpened;
    std::function<base::async::Task<std::vector<OrganizationWithStats>>()> fetchStats;
    std::function<base::async::Task<std::vector<OrganizationSummary>>()> fetchSummaries;
    std::shared_ptr<ImpersonationHistoryStore> history;
    // UserStore::impersonate(organizationLabel, source, username).
    std::function<base::async::Task<void>(std::string, std::string, std::string)> impersonate;
    // Local wall-clock microseconds.
    std::function<std::int64_t()> now;
    // Leaves the screen (the route screen's "/home").
    std::function<void()> onSelected;

    static Services fromLocator(di::ServiceLocator& locator);
  };

  static std::shared_ptr<OrganizationSelectorStore> create(Services services);
  ~OrganizationSelectorStore();

  // ---- tracked reads ----
  const std::string& query() const { return query_.get(); }
  SortType sort() const { return sort_.get(); }
  const std::set<PhaseFilter>& phases() const { return phases_.get(); }
  const std::vector<OrganizationWithStats>& stats() const { return stats_.get(); }
  bool statsLoading() const { return statsLoading_.get(); }
  const std::map<std::string, std::optional<std::int64_t>>& lastOpenedDates() const { return lastOpened_.get(); }
  // An impersonation runs: the modal progress shows.
  bool impersonating() const { return impersonating_.get(); }
  // The last failure to show (red), with a counter that changes at every new one.
  const std::optional<std::string>& failure() const { return failure_.get(); }
  std::uint64_t failureCount() const { return failureCount_.get(); }

  // The selector's own maker-administrator test: logged in, role 5 and organization "karvo".
  bool isKarvoAdmin() const;
  bool anyMakerAdmin() const;
  // The fleet's organizations, sorted and filtered.
  std::vector<OrganizationPtr> listedOrganizations() const;
  std::size_t organizationCount() const;
  const OrganizationWithStats* statsFor(const std::string& label) const;
  std::optional<std::int64_t> lastOpenedFor(const std::string& label) const;
  bool isSortSelected(SortType sort) const { return baseOf(sort) == baseOf(this->sort()); }
  // The tile's title: customer name, else the summaries' display name, else the label.
  std::string titleOf(const ObservableOrganization& organization) const;
  std::string sourceOf(const std::string& label) const;
  std::int64_t nowMicros() const;
  const std::shared_ptr<ImpersonationHistoryStore>& history() const { return services_.history; }
  const std::shared_ptr<FleetStore>& fleet() const { return services_.fleet; }

  // ---- actions ----
  void setQuery(std::string query) { query_.set(std::move(query)); }
  void toggleSort(SortType tapped);
  void togglePhase(PhaseFilter phase);
  void clearPhases();
  void setPreviewMode(bool on);
  // The four first loads, without waiting for each other.
  void start();
  void selectOrganization(const OrganizationPtr& organization);
  // From the impersonate dialog (already closed) and from a recent card.
  base::async::Task<void> impersonate(ImpersonateTarget target, std::string organizationLabel,
                                      std::string organizationDisplayName, std::string source);
  base::async::Task<void> reImpersonate(ImpersonationHistoryEntry entry);
  // The screen went: later results are dropped.
  void dispose() { *alive_ = false; }

  // The loads, public for the tests.
  base::async::Task<void> loadOrganizationsWithStats();
  base::async::Task<void> loadAnalytics();
  base::async::Task<void> loadImpersonationHistory();
  base::async::Task<void> refreshOrgSummaries();

 private:
  explicit OrganizationSelectorStore(Services services);
  std::optional<std::string> historyOwner() const;
  base::async::Task<void> runImpersonation(std::string organizationLabel, std::string source,
                                           ImpersonationHistoryEntry entry, const char* logLine,
                                           const char* failurePrefix);
  void fail(std::string text);

  Services services_;
  base::rx::Observable<std::string> query_{std::string(), "_CommonOrganizationSelectorState.searchQuery"};
  base::rx::Observable<SortType> sort_{SortType::recent, "_CommonOrganizationSelectorState.sortType"};
  base::rx::Observable<std::set<PhaseFilter>> phases_{{}, "_CommonOrganizationSelectorState.selectedPhases"};
  base::rx::Observable<std::vector<OrganizationWithStats>> stats_{{}, "_CommonOrganizationSelectorState.stats"};
  base::rx::Observable<bool> statsLoading_{false, "_CommonOrganizationSelectorState.isLoadingStats"};
  base::rx::Observable<std::map<std::string, std::optional<std::int64_t>>> lastOpened_{
      {}, "_CommonOrganizationSelectorState.lastOpened"};
  base::rx::Observable<bool> impersonating_{false, "_CommonOrganizationSelectorState.impersonating"};
  base::rx::Observable<std::optional<std::string>> failure_{std::nullopt, "_CommonOrganizationSelectorState.failure"};
  base::rx::Observable<std::uint64_t> failureCount_{0, "_CommonOrganizationSelectorState.failureCount"};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ulvi::organization
