#pragma once

// The organization selector's order and filter over facts read once per rebuild (the comparator never reads an
// observable), and the texts of the organization tiles and recent impersonation cards.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ulvi {
class ObservableOrganization;
struct SourceKeys;
struct OrganizationWithStats;
}  // namespace ulvi

namespace ulvi::organization {

// In this order; each base value is followed by its reversed ("Desc") form.
enum class SortType {
  recent,
  recentDesc,
  alphabetical,
  alphabeticalDesc,
  sensorCount,
  sensorCountDesc,
  sensorRatio,
  sensorRatioDesc,
  alertCount,
  alertCountDesc,
  eventCount,
  eventCountDesc,
};

SortType baseOf(SortType sort);
bool isReversed(SortType sort);
// "SortType." + the value's name.
std::string sortTypeName(SortType sort);
// A tap on `tapped`'s button: its base value, or the other direction when that very base value is current.
SortType toggledSort(SortType current, SortType tapped);

// The onboarding phases a chip filters on; `none` stands for organizations without a phase ("NOT INIT").
enum class PhaseFilter { none, setup, commissioning, live, archived };

// What the order and the filter need of one organization.
struct OrganizationKey {
  std::size_t fleetIndex = 0;
  std::string label;
  std::optional<std::string> customerName;
  // The lower-cased organization name (customer name, else label).
  std::string sortName;
  std::int64_t totalSensors = 0;
  std::int64_t visibleRoomsets = 0;
  std::int64_t totalAlerts = 0;
  std::int64_t eventCount = 0;
  // Local wall-clock microseconds; none: never opened on this machine.
  std::optional<std::int64_t> lastOpened;
  // The project's phase when the organization has a project with a known phase.
  std::optional<PhaseFilter> phase;
  bool migrated = false;
  bool brokerErp = false;
  bool ulvicoreSource = false;

  double sensorRatio() const;
};

// A strict weak ordering: organizations without sensors last, then the key; ties compare equal (a stable sort
// keeps the fleet order).
bool sortsBefore(const OrganizationKey& a, const OrganizationKey& b, SortType sort);
bool hasPhase(const OrganizationKey& key, PhaseFilter phase);
// `query` as typed (compared in lower case); `previewMode` keeps only organizations with broker ERP data.
bool passesFilter(const OrganizationKey& key, const std::string& query, const std::set<PhaseFilter>& phases,
                  bool previewMode);
// Stable-sorts, then filters.
std::vector<std::size_t> orderedIndexes(std::vector<OrganizationKey> keys, SortType sort, const std::string& query,
                                        const std::set<PhaseFilter>& phases, bool previewMode);

std::string lowerText(const std::string& text);

// ---- tiles ----

// One roomset's label and its rooms' online states (none: unknown).
struct RoomsetOnline {
  std::optional<std::string> label;
  std::vector<std::optional<std::int64_t>> rooms;
};

struct TileFigures {
  std::int64_t visibleRoomsets = 0;
  std::int64_t totalSensors = 0;
  std::int64_t onlineSensors = 0;
  std::int64_t stockSensors = 0;
  // Rounded half away from zero; none without sensors.
  std::optional<std::int64_t> onlinePercent;
  friend bool operator==(const TileFigures&, const TileFigures&) = default;
};

TileFigures tileFigures(const std::vector<RoomsetOnline>& roomsets);
// Tracked reads of the organization's roomset records.
std::vector<RoomsetOnline> roomsetsOnline(const ObservableOrganization& organization);

// The instance's short label: named after the edition's server it is, else scheme://host[:port].
std::string formatInstanceUrl(const std::string& url, const SourceKeys& keys);
// "just now", "5m ago", "3h ago", "2d ago", "4w ago", "1mo ago"; microseconds of the same clock.
std::string relativeTime(std::int64_t nowMicros, std::int64_t thenMicros);
std::string roleLabelShort(std::int64_t role);
// The impersonate dialog's long role labels.
std::string roleLabel(std::int64_t role);
// The translation key of a role's name as the users screens show it ("common.user.role.nurse"); none for the
// maker's internal roles, which have no name for people (their roleLabel is shown).
std::optional<std::string> roleNameKey(std::int64_t role);

// The alert lines of a tile's right column, in order: the counts above 0, or the total alone when they are all 0.
std::vector<std::string> alertLines(const OrganizationWithStats& stats);

}  // namespace ulvi::organization
