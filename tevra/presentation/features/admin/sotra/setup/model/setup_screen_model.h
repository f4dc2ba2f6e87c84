#pragma once

// What the Sotra setup screen shows, worked out without GTK from the stores on every rebuild: which of its
// appearances (not started, checklist, live dashboard), the counts, the checklist rows with their assignees,
// "mine" flag and guide, the focus row, whether everything is done, the sensors of the three sensor panels,
// and the live dashboard's derived values (offline rooms, the pulse chips, the configurations some rooms run in
// an outdated version). The rules are pure functions over plain values so that tests give them fixtures; the
// model class gathers those values from the stores and holds the screen's writes (go live, the strategy).

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project.h"
#include "tevra/presentation/features/admin/sotra/onboarding/setup_stats.h"
#include "tevra/presentation/features/admin/sotra/onboarding/task_assignment.h"
#include "ulvi_common/domain/entity/customization/customization_status.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
}  // namespace ulvi
namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::sotra {

class OnboardingProjectStore;

namespace setup {

enum class ProgressKind { done, partial, todo };
// "_ProgressKind.done" and so on.
std::string toString(ProgressKind kind);
ProgressKind binaryProgress(bool done);
// To do for a zero total or count, done when equal, partial otherwise.
ProgressKind ratioProgress(std::size_t count, std::size_t total);

enum class RowAction { route, strategyPicker, wifiPanel, sensorsLabelled, sensorsOriented, sensorsValidated };

struct ChecklistRow {
  std::string code;
  std::string labelKey;
  ProgressKind progress = ProgressKind::todo;
  std::string value;        // a count or "count/total"; a translation key when valueIsKey
  bool valueIsKey = false;  // the strategy's label
  RowAction action = RowAction::route;
  std::string route;  // for RowAction::route
  std::vector<std::string> assignees;
  bool mine = false;
  std::optional<std::string> guideKey;
};

// A notification channel as the screen reads it.
struct ChannelRef {
  std::optional<std::string> id;
  std::string label;
  std::optional<std::string> organizationLabel;
};

struct SetupCounts {
  std::size_t users = 0;
  std::size_t channels = 0;
  std::size_t wifiConfigurations = 0;
  std::size_t configured = 0;
};

// Members of the organization (own label, or an extra organization of a readable record).
std::size_t countUsers(const std::vector<OnboardingPerson>& people, const std::string& organizationLabel);
// The channels with an id that belong to the organization, in order.
std::vector<ChannelRef> organizationChannels(const std::vector<ChannelRef>& channels,
                                             const std::string& organizationLabel);
// The room oids for which isConfigured holds, for all rooms at once.
std::set<std::string> configuredRoomIds(const std::vector<ulvi::CustomizationStatus>& statuses);
SetupCounts setupCounts(const std::string& organizationLabel, const SetupStats& stats,
                        const std::vector<OnboardingPerson>& people, const std::vector<ChannelRef>& channels,
                        std::size_t wifiConfigurations, const std::vector<ulvi::CustomizationStatus>& statuses);

// Every row in order (production_validated included; wifi_configurations left out for ethernet), completed with
// assignees, "mine" and guide. `people` gives the assignees' display names; `currentUserOid` may be empty.
std::vector<ChecklistRow> checklistRows(const OnboardingProject& project, const SetupStats& stats,
                                        const SetupCounts& counts, const std::vector<OnboardingPerson>& people,
                                        const std::string& currentUserOid);
// Maker administrators see every row, anybody else every row but production_validated.
std::vector<ChecklistRow> rowsFor(std::vector<ChecklistRow> rows, bool makerAdmin);
// The first row mine and not done, else the first not done; none when all are done.
std::optional<std::size_t> focusRow(const std::vector<ChecklistRow>& rows);
bool allDone(const OnboardingProject& project, const SetupStats& stats, const SetupCounts& counts);
// "sotra.setup.phase.setup" and so on; "sotra.setup.connectivity.wifi" … "sotra.setup.connectivity.unset".
std::string phaseKey(OnboardingPhase phase);
std::string strategyKey(std::optional<ConnectivityStrategy> strategy);

// ---- the sensors panels ----
enum class SensorsPanel { labelled, oriented, productionValidated };
struct SensorsPanelSpec {
  std::string titleKey;
  std::string hintKey;
  bool installOnTap = false;
};
SensorsPanelSpec sensorsPanelSpec(SensorsPanel panel);
struct SetupSensorEntry {
  std::shared_ptr<ulvi::ObservableRoom> room;
  bool done = false;
};
std::vector<SetupSensorEntry> sensorEntries(SensorsPanel panel, const SetupStats& stats);
// Label (an empty one as it is), else host name, else serial, else "?"; lower-cased.
std::string sensorSortName(const ulvi::ObservableRoom& room);
// A non-empty label, else the host name, else "?".
std::string sensorTitle(const ulvi::ObservableRoom& room);
struct SortedSensorEntries {
  std::vector<SetupSensorEntry> todo, done;
};
// Each group by sort name, in code-unit order.
SortedSensorEntries sortSensorEntries(const std::vector<SetupSensorEntry>& entries);

// ---- the live dashboard ----
inline constexpr std::size_t kAttentionRows = 8;
inline constexpr std::size_t kTicketRows = 5;
inline constexpr std::size_t kStaleChips = 12;

// What a stale card needs of its configuration (not the configuration's deliveries: thousands to copy).
struct StaleGroup {
  std::string oid;
  std::string name;
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> rooms;
};
// The unit rooms not online (absent counts as offline), in order.
std::vector<std::shared_ptr<ulvi::ObservableRoom>> offlineRooms(const SetupStats& stats);
// Per status of the organization, in order, its stale identifiers that name one of `stats.allRooms` (by room
// oid; a later room with the same oid wins); statuses without such a room form no group.
std::vector<StaleGroup> staleGroups(const std::vector<ulvi::CustomizationStatus>& statuses,
                                    const std::string& organizationLabel, const SetupStats& stats);
std::size_t staleTotal(const std::vector<StaleGroup>& groups);

enum class ChipColour { green, orange, grey, deepOrange };
struct PulseChip {
  std::string key;  // "online", "offline", "stock", "tickets", "stale"
  std::string labelKey;
  std::string value;
  ChipColour colour = ChipColour::grey;
};
// `tickets`: none while loading.
std::vector<PulseChip> pulseChips(const SetupStats& stats, std::size_t offline, std::optional<std::size_t> tickets,
                                  std::size_t stale);
// A channel's name on the dashboard: its label, else its id.
std::string channelName(const ChannelRef& channel);
// A stale room's chip: label, else host name, else "—".
std::string staleChipText(const ulvi::ObservableRoom& room);
// The number hidden behind the first `shown`, or none.
std::optional<std::size_t> moreCount(std::size_t total, std::size_t shown);

// ---- the screen's state, read from the stores ----
enum class SetupAppearance { loading, noOrganization, notStarted, checklist, dashboard };

struct SetupSources {
  std::function<std::shared_ptr<ulvi::ObservableOrganization>()> organization;
  std::function<bool()> fleetLoading;
  std::function<bool()> makerAdmin;
  std::function<std::string()> currentUserOid;
  std::function<std::vector<OnboardingPerson>()> people;
  std::function<std::vector<ChannelRef>()> channels;
  std::function<std::vector<std::string>()> wifiConfigurationNames;
  // The store's list itself, not a copy: each rebuild reads it several times.
  std::function<const std::vector<ulvi::CustomizationStatus>&()> statuses;
  std::shared_ptr<OnboardingProjectStore> projects;

  // Every source from the locator's stores (tracked reads).
  static SetupSources fromLocator(ulvi::di::ServiceLocator& locator);
};

class SetupScreenModel {
 public:
  explicit SetupScreenModel(SetupSources sources);

  // The progress appearance only until the first fleet load ends: later polls update in place.
  SetupAppearance appearance();
  std::shared_ptr<ulvi::ObservableOrganization> organization() const;
  std::string organizationLabel() const;
  // ERP customer name, else the label.
  std::string displayName() const;
  bool makerAdmin() const;
  // The store's project (the default while the first read runs); fetches on first use.
  OnboardingProject project();
  // The server has answered for the project: writes are allowed (none over a default that was never read).
  bool canWrite() const;
  // The project's last read got no usable answer (the writes stay off until one does). Tracked.
  bool projectReadFailed() const;
  // Reads the project again at once.
  void retryProjectRead();
  SetupStats stats() const;
  SetupCounts counts() const;
  // Filtered for the user.
  std::vector<ChecklistRow> rows();
  bool allDone();
  std::vector<SetupSensorEntry> sensorEntries(SensorsPanel panel) const;
  std::vector<std::string> wifiConfigurationNames() const;
  std::vector<ChannelRef> channels() const;
  std::vector<StaleGroup> staleGroups() const;

  // Saves `shown` with phase live; false (nothing sent) while the project is unread, or when the save fails.
  base::async::Task<bool> goLive(OnboardingProject shown);
  // Saves the project with `strategy`; false as for goLive.
  base::async::Task<bool> chooseStrategy(OnboardingProject shown, ConnectivityStrategy strategy);

 private:
  const std::vector<ulvi::CustomizationStatus>& statuses() const;

  SetupSources sources_;
  bool loadedOnce_ = false;
};

}  // namespace setup
}  // namespace tevra::admin::sotra
