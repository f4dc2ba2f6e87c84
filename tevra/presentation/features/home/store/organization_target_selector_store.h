#pragma once

// The organization target selector's state: the organizations a kiosk can be redirected to (all but its
// current one, filtered by the search query), the figures each tile shows, and the selection.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"

namespace ulvi {
class FleetStoreInterface;
class ObservableOrganization;
}  // namespace ulvi

namespace tevra::home {

// What the figures of a tile are made of, per roomset.
struct RoomsetFacts {
  std::optional<std::string> label;
  std::size_t dtoRooms = 0;
  // The online state of each of the roomset's rooms (1 online, -1 offline, none unknown).
  std::vector<std::optional<std::int64_t>> roomsOnline;
};

struct OrganizationFigures {
  std::size_t roomsets = 0;
  std::size_t rooms = 0;
  // The rooms of roomsets whose label does not begin with "_", and those of them not known offline.
  std::size_t sensors = 0;
  std::size_t onlineSensors = 0;
  friend bool operator==(const OrganizationFigures&, const OrganizationFigures&) = default;
};

OrganizationFigures organizationFigures(const std::vector<RoomsetFacts>& roomsets);
// The facts of the organization's roomsets (tracked reads).
std::vector<RoomsetFacts> roomsetFacts(const ulvi::ObservableOrganization& organization);

// The kiosk's current organization never passes; an empty query lets every other one pass; otherwise the
// label or the customer name must hold the query, compared in lower case (the query is not trimmed).
bool passesTargetFilter(const std::string& label, const std::optional<std::string>& customerName,
                        const std::string& currentLabel, const std::string& query);

class OrganizationTargetSelectorStore : public std::enable_shared_from_this<OrganizationTargetSelectorStore> {
 public:
  using OrganizationPtr = std::shared_ptr<ulvi::ObservableOrganization>;

  struct Options {
    // The organization list's owner; required.
    const ulvi::FleetStoreInterface* fleet = nullptr;
    // Waits for the organizations to arrive (FleetStore::waitForOrganizations); none: no wait.
    std::function<base::async::Task<void>()> waitForOrganizations{};
    // Remembers the label as opened now (OrganizationAnalyticsService); not awaited.
    std::function<void(std::string)> recordOrganizationOpened{};
    // The kiosk's current organization, left out of the list.
    std::string currentLabel;
    // Receives the chosen label.
    std::function<void(std::string)> onSelected{};
  };

  static std::shared_ptr<OrganizationTargetSelectorStore> create(Options options);

  // ---- tracked reads ----
  const std::string& query() const { return query_.get(); }
  // The store's list is empty: the progress indicator shows.
  bool loading() const;
  // The organizations that pass the filter, in the store's order.
  std::vector<OrganizationPtr> organizations() const;

  void setQuery(std::string query) { query_.set(std::move(query)); }
  // Starts the loading of the organizations (logged; a failed or timed-out wait changes nothing).
  void start();
  void select(const OrganizationPtr& organization);

 private:
  explicit OrganizationTargetSelectorStore(Options options) : options_(std::move(options)) {}
  base::async::Task<void> load();

  Options options_;
  base::rx::Observable<std::string> query_{std::string(), "OrganizationTargetSelectorStore.query"};
};

}  // namespace tevra::home
