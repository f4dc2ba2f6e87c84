/*
 * Computes what the setup screen shows for the current organization: the checklist, the sensor
 * lists, the stale configurations, the dashboard chips and which page applies. The work is done by
 * free functions on plain values; SetupScreenModel reads the live data through the functions in
 * SetupSources and passes it to them. Results are worked out afresh on each call, and the model
 * itself remembers just whether loading has ever ended. Changes go back through the project store,
 * and only once the organization's project has been fetched.
 */
#include "tevra/presentation/features/admin/sotra/setup/model/setup_screen_model.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <unordered_set>
#include <utility>

#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"
#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/network/wifi_configuration.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/customization/customization_store.h"
#include "ulvi_common/domain/store/customization/wifi_configuration_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/notificationChannel/notification_channel_store.h"
#include "ulvi_common/domain/store/ulviuser/ulvi_user_store.h"

namespace tevra::admin::sotra::setup {
namespace {

using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

std::string ratioText(std::size_t count, std::size_t total) {
  return std::to_string(count) + "/" + std::to_string(total);
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes of non-ASCII text can be where char is signed.
std::string setupLowered(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The assignees' name of a user id: the loaded user's label, else the id.
std::string assigneeName(const std::string& id, const std::vector<OnboardingPerson>& people) {
  auto it = std::find_if(people.begin(), people.end(), [&](const OnboardingPerson& p) { return p.id == id; });
  if (it == people.end()) return id;
  return userLabel(*it);
}

// True when at least one wanted code is in the set; an empty set or an empty list gives false.
bool intersects(const std::set<std::string>& codes, const std::vector<std::string>& wanted) {
  return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& c) { return codes.contains(c); });
}

// Adds what depends on people to a finished row: who is assigned, whether the current user is
// among them, and the key of the guide text. It matches by the row's code, so the codes in
// checklistRows() have to equal the codes stored in the project's assignments.
void completeRow(ChecklistRow& row, const OnboardingProject& project, const std::vector<OnboardingPerson>& people,
                 const std::string& currentUserOid) {
  std::vector<std::string> codes{row.code};
  // The labelled row stands for two tasks. Somebody assigned just "moved_to_unit" therefore
  // appears on it too, and it counts as theirs.
  if (row.code == "labelled") codes.push_back("moved_to_unit");
  // A name is added once, so two users with the same label appear as one entry, and the order of
  // first appearance is kept.
  auto add = [&row](std::string name) {
    if (std::find(row.assignees.begin(), row.assignees.end(), name) == row.assignees.end())
      row.assignees.push_back(std::move(name));
  };
  for (const auto& [id, assigned] : project.taskAssignments)
    if (intersects(assigned, codes)) add(assigneeName(id, people));
  // Pending assignments are keyed by email, with no loaded user to look up, so the address itself
  // is shown.
  for (const auto& [email, assigned] : project.pendingTaskAssignments)
    if (intersects(assigned, codes)) add(email);
  // An empty id means that no user is known, and the row then keeps its default for mine.
  if (!currentUserOid.empty()) {
    auto mine = project.taskAssignments.find(currentUserOid);
    row.mine = mine != project.taskAssignments.end() && intersects(mine->second, codes);
  }
  if (row.code != "production_validated") row.guideKey = "sotra.setup.guide." + row.code;
}

// isLabelledInUnit for every room at once: the unit rooms looked up in a set rather than scanned per room.
std::vector<bool> labelledInUnitFlags(const SetupStats& stats) {
  // Rooms are compared by address, so a room counts as placed when both lists share the same
  // object. The raw pointers stay valid because stats holds the owning pointers.
  std::unordered_set<const ulvi::ObservableRoom*> units;
  for (const auto& r : stats.unitRooms) units.insert(r.get());
  std::vector<bool> out;
  out.reserve(stats.allRooms.size());
  // One flag for each entry of allRooms, in the same order; sensorEntries() relies on that. A room
  // in a unit whose label starts with an underscore, such as "_A1", is not counted as labelled.
  for (const auto& r : stats.allRooms)
    out.push_back(units.contains(r.get()) && isLabelled(*r) && !r->label().value_or("").starts_with("_"));
  return out;
}

}  // namespace

std::string toString(ProgressKind kind) {
  switch (kind) {
    case ProgressKind::done:
      return "_ProgressKind.done";
    case ProgressKind::partial:
      return "_ProgressKind.partial";
    case ProgressKind::todo:
      break;
  }
  return "_ProgressKind.todo";
}

ProgressKind binaryProgress(bool done) { return done ? ProgressKind::done : ProgressKind::todo; }

ProgressKind ratioProgress(std::size_t count, std::size_t total) {
  if (total == 0 || count == 0) return ProgressKind::todo;
  return count == total ? ProgressKind::done : ProgressKind::partial;
}

std::size_t countUsers(const std::vector<OnboardingPerson>& people, const std::string& organizationLabel) {
  return static_cast<std::size_t>(std::count_if(
      people.begin(), people.end(), [&](const OnboardingPerson& p) { return belongsTo(p, organizationLabel); }));
}

// Keeps the organization's channels and drops those without an id or with an empty one, so the
// count on the checklist leaves them out as well.
std::vector<ChannelRef> organizationChannels(const std::vector<ChannelRef>& channels,
                                             const std::string& organizationLabel) {
  std::vector<ChannelRef> out;
  for (const auto& c : channels)
    if (c.id && !c.id->empty() && c.organizationLabel == organizationLabel) out.push_back(c);
  return out;
}

// Gathers the numbers the checklist needs. The Wi-Fi count is taken as given, while users and
// channels are filtered by the organization's label here.
SetupCounts setupCounts(const std::string& organizationLabel, const SetupStats& stats,
                        const std::vector<OnboardingPerson>& people, const std::vector<ChannelRef>& channels,
                        std::size_t wifiConfigurations, const std::vector<ulvi::CustomizationStatus>& statuses) {
  SetupCounts counts;
  counts.users = countUsers(people, organizationLabel);
  counts.channels = organizationChannels(channels, organizationLabel).size();
  counts.wifiConfigurations = wifiConfigurations;
  const auto configured = configuredRoomIds(statuses);
  // Counts rooms in units, not in stock, and skips a room without an id. A room with several
  // configurations counts once, since the ids form a set.
  for (const auto& room : stats.unitRooms)
    if (const auto oid = room->roomOid(); oid && configured.contains(*oid)) ++counts.configured;
  return counts;
}

std::set<std::string> configuredRoomIds(const std::vector<ulvi::CustomizationStatus>& statuses) {
  // Asking every configuration about every room scans its deliveries once per room; instead each configuration's
  // done deliveries are sorted by room once and each room's bucket asked the same question.
  std::set<std::string> out;
  for (const auto& status : statuses) {
    if (!status.implementations) continue;
    std::map<std::string, ulvi::CustomizationStatus> byRoom;
    for (const auto& impl : *status.implementations) {
      // A room that an earlier configuration already proved configured needs no further test, so
      // its deliveries are skipped from then on.
      if (!impl.isDone() || !impl.roomId || out.contains(*impl.roomId)) continue;
      auto& bucket = byRoom[*impl.roomId];
      // The first delivery for a room sets up its bucket. The bucket carries the configuration's
      // hash and this room's deliveries and nothing else, so the question asked of it below may
      // depend on those alone.
      if (!bucket.implementations) {
        bucket.hash = status.hash;
        bucket.implementations.emplace();
      }
      bucket.implementations->push_back(impl);
    }
    for (const auto& [room, bucket] : byRoom)
      if (bucket.lastFreshDoneForRoom(room)) out.insert(room);
  }
  return out;
}

// setup is the fallback, so a value outside the enumeration reads as the setup phase.
std::string phaseKey(OnboardingPhase phase) {
  switch (phase) {
    case OnboardingPhase::commissioning:
      return "sotra.setup.phase.commissioning";
    case OnboardingPhase::live:
      return "sotra.setup.phase.live";
    case OnboardingPhase::archived:
      return "sotra.setup.phase.archived";
    case OnboardingPhase::setup:
      break;
  }
  return "sotra.setup.phase.setup";
}

// Unset has a text of its own; wifi is the fallback for a strategy that matches no other case.
std::string strategyKey(std::optional<ConnectivityStrategy> strategy) {
  if (!strategy) return "sotra.setup.connectivity.unset";
  switch (*strategy) {
    case ConnectivityStrategy::ethernet:
      return "sotra.setup.connectivity.ethernet";
    case ConnectivityStrategy::advanced:
      return "sotra.setup.connectivity.advanced";
    case ConnectivityStrategy::wifi:
      break;
  }
  return "sotra.setup.connectivity.wifi";
}

// Builds the rows in display order, nine of them or eight with ethernet, then completes them with
// people. Yes-or-no rows show a plain count, while sensor rows show a ratio. The result still
// holds the production validation row, which rowsFor() takes out for users who are not maker
// administrators.
std::vector<ChecklistRow> checklistRows(const OnboardingProject& project, const SetupStats& stats,
                                        const SetupCounts& counts, const std::vector<OnboardingPerson>& people,
                                        const std::string& currentUserOid) {
  const std::size_t all = stats.allRooms.size();
  const std::size_t units = stats.unitRooms.size();
  auto count = [](auto pred, const std::vector<RoomPtr>& rooms) {
    return static_cast<std::size_t>(
        std::count_if(rooms.begin(), rooms.end(), [&](const RoomPtr& r) { return pred(*r); }));
  };
  // Labelling is measured against all rooms, stock included, while orientation and validation are
  // measured against the rooms in units.
  const auto flags = labelledInUnitFlags(stats);
  const auto labelled = static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
  const std::size_t oriented = count([](const ulvi::ObservableRoom& r) { return isOriented(r); }, stats.unitRooms);
  const std::size_t validated =
      count([](const ulvi::ObservableRoom& r) { return isProductionValidated(r); }, stats.unitRooms);

  std::vector<ChecklistRow> rows;
  // The route is optional because rows that open a panel or a picker have none.
  auto row = [&rows](std::string code, std::string key, ProgressKind progress, std::string value, RowAction action,
                     std::string route = {}) {
    ChecklistRow r;
    r.code = std::move(code);
    r.labelKey = std::move(key);
    r.progress = progress;
    r.value = std::move(value);
    r.action = action;
    r.route = std::move(route);
    rows.push_back(std::move(r));
  };
  row("users", "sotra.setup.row.users", binaryProgress(counts.users > 0), std::to_string(counts.users),
      RowAction::route, "/admin/user-management");
  row("care_units", "sotra.setup.row.care_units", binaryProgress(stats.careUnitCount > 0),
      std::to_string(stats.careUnitCount), RowAction::route, "/admin/care-units");
  row("connectivity_strategy", "sotra.setup.row.connectivity_strategy",
      binaryProgress(project.connectivityStrategy.has_value()), strategyKey(project.connectivityStrategy),
      RowAction::strategyPicker);
  // Tells that this row's value is a translation key and not finished text. It has to come right
  // after the row is added, since it marks the last one.
  rows.back().valueIsKey = true;
  // An unset strategy also differs from ethernet, so the Wi-Fi row is shown until ethernet is
  // chosen.
  if (project.connectivityStrategy != ConnectivityStrategy::ethernet)
    row("wifi_configurations", "sotra.setup.row.wifi_configurations", binaryProgress(counts.wifiConfigurations > 0),
        std::to_string(counts.wifiConfigurations), RowAction::wifiPanel);
  // The numerator counts rooms in units and the total counts all rooms. With 10 rooms of which 8
  // are in units and configured, the row reads 8/10 and is partial.
  row("configured", "sotra.setup.row.configured", ratioProgress(counts.configured, all),
      ratioText(counts.configured, all), RowAction::wifiPanel);
  row("labelled", "sotra.setup.row.labelled_and_unit", ratioProgress(labelled, all), ratioText(labelled, all),
      RowAction::sensorsLabelled);
  row("oriented", "sotra.setup.row.oriented", ratioProgress(oriented, units), ratioText(oriented, units),
      RowAction::sensorsOriented);
  row("production_validated", "sotra.setup.row.production_validated", ratioProgress(validated, units),
      ratioText(validated, units), RowAction::sensorsValidated);
  row("notification_channels", "sotra.setup.row.notification_channels", binaryProgress(counts.channels > 0),
      std::to_string(counts.channels), RowAction::route, "/admin/notification-management");
  // Runs after the last row is added, so the conditional Wi-Fi row is completed like the others.
  for (auto& r : rows) completeRow(r, project, people, currentUserOid);
  return rows;
}

std::vector<ChecklistRow> rowsFor(std::vector<ChecklistRow> rows, bool makerAdmin) {
  if (!makerAdmin) std::erase_if(rows, [](const ChecklistRow& r) { return r.code == "production_validated"; });
  return rows;
}

// Picks the first unfinished row assigned to the current user, else the first unfinished row of
// anyone. If rows 1 and 3 are open and row 3 is the user's, the result is 3. Nothing is returned
// when all rows are done or there are none.
std::optional<std::size_t> focusRow(const std::vector<ChecklistRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].mine && rows[i].progress != ProgressKind::done) return i;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].progress != ProgressKind::done) return i;
  return std::nullopt;
}

// Decides whether setup is complete from the raw figures and not from the rows, so hiding the
// validation row from a user does not change the answer.
bool allDone(const OnboardingProject& project, const SetupStats& stats, const SetupCounts& counts) {
  // An organization without a sensor in a unit is never complete. This also keeps the all_of tests
  // below from passing on an empty list.
  if (stats.unitRooms.empty()) return false;
  if (counts.users == 0 || stats.careUnitCount == 0 || !project.connectivityStrategy || counts.channels == 0)
    return false;
  // Ethernet needs no Wi-Fi configuration, just as the checklist leaves out that row.
  if (project.connectivityStrategy != ConnectivityStrategy::ethernet && counts.wifiConfigurations == 0) return false;
  // Configured rooms are counted among those in units, so this fails as long as a room remains in
  // stock.
  if (counts.configured != stats.allRooms.size()) return false;
  if (!std::all_of(stats.allRooms.begin(), stats.allRooms.end(), [](const RoomPtr& r) { return isLabelled(*r); }))
    return false;
  // Counts the rooms in units whose label does not start with an underscore; a missing label
  // passes here because labels were checked above. With 10 rooms and 9 placed, setup is not
  // complete.
  const auto placed = std::count_if(stats.unitRooms.begin(), stats.unitRooms.end(),
                                    [](const RoomPtr& r) { return !r->label().value_or("").starts_with("_"); });
  if (stats.allRooms.size() != static_cast<std::size_t>(placed)) return false;
  return std::all_of(stats.unitRooms.begin(), stats.unitRooms.end(),
                     [](const RoomPtr& r) { return isOriented(*r) && isProductionValidated(*r); });
}

// The labelled panel is the fallback and the one that sets the last field to true.
SensorsPanelSpec sensorsPanelSpec(SensorsPanel panel) {
  switch (panel) {
    case SensorsPanel::oriented:
      return {"sotra.setup.row.oriented", "sotra.setup.sensors_panel.hint.oriented", false};
    case SensorsPanel::productionValidated:
      return {"sotra.setup.row.production_validated", "sotra.setup.sensors_panel.hint.production_validated", false};
    case SensorsPanel::labelled:
      break;
  }
  return {"sotra.setup.row.labelled_and_unit", "sotra.setup.sensors_panel.hint.labelled_and_unit", true};
}

// The labelled panel lists all rooms, since a room still in stock is work to do there. The other
// two panels list the rooms in units.
std::vector<SetupSensorEntry> sensorEntries(SensorsPanel panel, const SetupStats& stats) {
  std::vector<SetupSensorEntry> out;
  if (panel == SensorsPanel::labelled) {
    const auto flags = labelledInUnitFlags(stats);
    for (std::size_t i = 0; i < stats.allRooms.size(); ++i) out.push_back({stats.allRooms[i], flags[i]});
    return out;
  }
  for (const auto& r : stats.unitRooms)
    out.push_back({r, panel == SensorsPanel::oriented ? isOriented(*r) : isProductionValidated(*r)});
  return out;
}

// Falls through on a missing value, not on an empty one: an empty label is used as it is and sorts
// ahead of other names. This differs from sensorTitle(), which skips empty texts and does not look
// at the serial.
std::string sensorSortName(const ulvi::ObservableRoom& room) {
  if (auto label = room.label()) return setupLowered(*label);
  if (auto host = room.hostname()) return setupLowered(*host);
  if (auto serial = room.serial()) return setupLowered(*serial);
  return "?";
}

std::string sensorTitle(const ulvi::ObservableRoom& room) {
  const auto label = room.label().value_or("");
  if (!label.empty()) return label;
  const auto host = room.hostname().value_or("");
  return host.empty() ? "?" : host;
}

// Splits the entries into done and to do, then sorts both by lowered name. The sort is stable, so
// sensors with equal names keep their incoming order and do not swap places between redraws.
SortedSensorEntries sortSensorEntries(const std::vector<SetupSensorEntry>& entries) {
  SortedSensorEntries out;
  for (const auto& e : entries) (e.done ? out.done : out.todo).push_back(e);
  auto byName = [](const SetupSensorEntry& a, const SetupSensorEntry& b) {
    return sensorSortName(*a.room) < sensorSortName(*b.room);
  };
  std::stable_sort(out.todo.begin(), out.todo.end(), byName);
  std::stable_sort(out.done.begin(), out.done.end(), byName);
  return out;
}

// An unknown online state counts as offline, because the missing value is read as 0 and just 1
// passes as online. Rooms in stock are not looked at.
std::vector<RoomPtr> offlineRooms(const SetupStats& stats) {
  std::vector<RoomPtr> out;
  for (const auto& r : stats.unitRooms)
    if (r->isOnline().value_or(0) != 1) out.push_back(r);
  return out;
}

std::vector<StaleGroup> staleGroups(const std::vector<ulvi::CustomizationStatus>& statuses,
                                    const std::string& organizationLabel, const SetupStats& stats) {
  // Maps ids to rooms once, so the stale ids of the configurations need no search through the
  // fleet. A room without an id cannot be matched and is left out.
  std::map<std::string, RoomPtr> byOid;
  for (const auto& r : stats.allRooms)
    if (auto oid = r->roomOid()) byOid[*oid] = r;
  std::vector<StaleGroup> out;
  for (const auto& status : statuses) {
    if (status.organizationLabel != organizationLabel) continue;
    StaleGroup group{status.oid, status.name, {}};
    // An id with no room in this organization is skipped, and a configuration left without rooms
    // gives no group.
    for (const auto& id : status.staleRoomIds())
      if (auto it = byOid.find(id); it != byOid.end()) group.rooms.push_back(it->second);
    if (!group.rooms.empty()) out.push_back(std::move(group));
  }
  return out;
}

// Adds up the groups, so a room that is stale for two configurations counts twice.
std::size_t staleTotal(const std::vector<StaleGroup>& groups) {
  std::size_t n = 0;
  for (const auto& g : groups) n += g.rooms.size();
  return n;
}

// Builds the dashboard chips in display order. The offline count must come from the rooms in
// units, as offlineRooms() gives it: the subtraction is unsigned and needs offline to be no larger
// than the number of unit rooms. With 12 rooms, 10 in units and 3 offline, the chips read 7/10
// online, 3 offline and 2 in stock.
std::vector<PulseChip> pulseChips(const SetupStats& stats, std::size_t offline, std::optional<std::size_t> tickets,
                                  std::size_t stale) {
  const std::size_t units = stats.unitRooms.size();
  std::vector<PulseChip> chips;
  chips.push_back({"online", "sotra.dashboard.pulse.online", ratioText(units - offline, units), ChipColour::green});
  chips.push_back({"offline", "sotra.dashboard.pulse.offline", std::to_string(offline),
                   offline > 0 ? ChipColour::orange : ChipColour::grey});
  chips.push_back(
      {"stock", "sotra.dashboard.pulse.stock", std::to_string(stats.allRooms.size() - units), ChipColour::grey});
  // Tickets without a value are shown as an ellipsis in grey, which keeps "not known yet" apart
  // from a real 0.
  chips.push_back({"tickets", "sotra.dashboard.pulse.tickets", tickets ? std::to_string(*tickets) : "…",
                   tickets && *tickets > 0 ? ChipColour::deepOrange : ChipColour::grey});
  // The stale chip is left out at zero, whereas the other chips are always present.
  if (stale > 0)
    chips.push_back({"stale", "sotra.dashboard.pulse.stale", std::to_string(stale), ChipColour::deepOrange});
  return chips;
}

std::string channelName(const ChannelRef& channel) {
  return channel.label.empty() ? channel.id.value_or("") : channel.label;
}

std::string staleChipText(const ulvi::ObservableRoom& room) {
  const auto label = room.label().value_or("");
  if (!label.empty()) return label;
  const auto host = room.hostname().value_or("");
  return host.empty() ? "—" : host;
}

// The number behind a "more" text: 12 in total with 5 shown gives 7. Testing first avoids an
// unsigned wrap when fewer exist than are shown, and gives nothing when all fit.
std::optional<std::size_t> moreCount(std::size_t total, std::size_t shown) {
  if (total <= shown) return std::nullopt;
  return total - shown;
}

// Connects the sources to the stores in the locator. A store may be absent: the functions then
// answer with null, false or an empty list, so the model needs no locator of its own. They read
// the store when called, not here, and so see its current state.
SetupSources SetupSources::fromLocator(ulvi::di::ServiceLocator& locator) {
  SetupSources s;
  auto fleet = locator.tryGet<ulvi::FleetStore>();
  s.organization = [fleet] { return fleet ? fleet->currentOrganization() : nullptr; };
  s.fleetLoading = [fleet] { return fleet && fleet->sp_loading(); };
  auto session = locator.tryGet<ulvi::UserStore>();
  s.makerAdmin = [session] { return session && session->isKarvoAdmin(); };
  s.currentUserOid = [session]() -> std::string {
    auto user = session ? session->user() : nullptr;
    return user ? user->oid().value_or("") : std::string();
  };
  auto users = locator.tryGet<ulvi::ULVIUserStore>();
  s.people = [users] {
    std::vector<OnboardingPerson> out;
    if (!users) return out;
    for (const auto& user : users->users())
      if (user) out.push_back(personOf(*user));
    return out;
  };
  auto channels = locator.tryGet<ulvi::NotificationChannelStore>();
  s.channels = [channels] {
    std::vector<ChannelRef> out;
    if (!channels) return out;
    for (const auto& c : channels->observableNotificationChannels())
      if (c) out.push_back({c->id(), c->label(), c->organizationLabel()});
    return out;
  };
  auto wifi = locator.tryGet<ulvi::WifiConfigurationStore>();
  s.wifiConfigurationNames = [wifi] {
    std::vector<std::string> out;
    if (!wifi) return out;
    for (const auto& c : wifi->wifiConfigurationsByCurrentOrg()) out.push_back(c.name);
    return out;
  };
  auto customizations = locator.tryGet<ulvi::CustomizationStore>();
  // The return type is spelled out because a lambda would otherwise return a copy. The static
  // empty list gives the reference something lasting to point to when there is no store.
  s.statuses = [customizations]() -> const std::vector<ulvi::CustomizationStatus>& {
    static const std::vector<ulvi::CustomizationStatus> none;
    return customizations ? customizations->customizationStatuses().items() : none;
  };
  s.projects = locator.tryGet<OnboardingProjectStore>();
  return s;
}

SetupScreenModel::SetupScreenModel(SetupSources sources) : sources_(std::move(sources)) {}

// Returns a reference and not a copy; the static list stands in when no source is set.
const std::vector<ulvi::CustomizationStatus>& SetupScreenModel::statuses() const {
  static const std::vector<ulvi::CustomizationStatus> none;
  return sources_.statuses ? sources_.statuses() : none;
}

// Chooses the page by testing in order: loading, no organization, no project begun, then the
// phase. Phases other than live, archived among them, show the checklist.
SetupAppearance SetupScreenModel::appearance() {
  const bool loading = sources_.fleetLoading && sources_.fleetLoading();
  // Once loading has ended, this stays true, so a later reload keeps the page in place and does
  // not go back to the loading state.
  if (!loading) loadedOnce_ = true;
  if (loading && !loadedOnce_) return SetupAppearance::loading;
  const auto o = organization();
  if (!o || o->organizationLabel().empty()) return SetupAppearance::noOrganization;
  // Tested before project() is called, so an organization that has not begun does not cause a
  // fetch from here.
  if (!o->onboardingProject()) return SetupAppearance::notStarted;
  return project().phase == OnboardingPhase::live ? SetupAppearance::dashboard : SetupAppearance::checklist;
}

std::shared_ptr<ulvi::ObservableOrganization> SetupScreenModel::organization() const {
  return sources_.organization ? sources_.organization() : nullptr;
}

std::string SetupScreenModel::organizationLabel() const {
  const auto o = organization();
  return o ? o->organizationLabel() : std::string();
}

// Prefers the customer name and falls back to the label when that name is absent.
std::string SetupScreenModel::displayName() const {
  const auto o = organization();
  if (!o) return {};
  return o->erpCustomerName().value_or(o->organizationLabel());
}

bool SetupScreenModel::makerAdmin() const { return sources_.makerAdmin && sources_.makerAdmin(); }

// Not a plain getter: the store may start a fetch for a label it does not hold yet. Without a
// store the default project is returned, and canWrite() then refuses to save.
OnboardingProject SetupScreenModel::project() {
  const std::string label = organizationLabel();
  if (!sources_.projects) return OnboardingProject::defaultFor(label);
  return sources_.projects->getOrFetch(label);
}

// Requires that the project has been fetched, so that a default shown in the meantime is not saved
// over the real one.
bool SetupScreenModel::canWrite() const {
  const std::string label = organizationLabel();
  return sources_.projects && !label.empty() && sources_.projects->isFetched(label);
}

bool SetupScreenModel::projectReadFailed() const {
  const std::string label = organizationLabel();
  return sources_.projects && !label.empty() && sources_.projects->readFailed(label);
}

// Starts the read and does not wait for it; the outcome shows later through canWrite() and
// projectReadFailed().
void SetupScreenModel::retryProjectRead() {
  const std::string label = organizationLabel();
  if (sources_.projects && !label.empty()) sources_.projects->fetch(label).detach();
}

SetupStats SetupScreenModel::stats() const {
  const auto o = organization();
  return o ? SetupStats::from(*o) : SetupStats{};
}

// Recomputes the figures from all sources on each call, so a caller that needs several of them
// should keep the result.
SetupCounts SetupScreenModel::counts() const {
  return setupCounts(organizationLabel(), stats(),
                     sources_.people ? sources_.people() : std::vector<OnboardingPerson>{}, channels(),
                     wifiConfigurationNames().size(), statuses());
}

std::vector<ChecklistRow> SetupScreenModel::rows() {
  const auto people = sources_.people ? sources_.people() : std::vector<OnboardingPerson>{};
  const auto oid = sources_.currentUserOid ? sources_.currentUserOid() : std::string();
  return rowsFor(checklistRows(project(), stats(), counts(), people, oid), makerAdmin());
}

// The namespace has to be named here and in the methods below, because the member of the same name
// hides the free function.
bool SetupScreenModel::allDone() { return setup::allDone(project(), stats(), counts()); }

std::vector<SetupSensorEntry> SetupScreenModel::sensorEntries(SensorsPanel panel) const {
  if (!organization()) return {};
  return setup::sensorEntries(panel, stats());
}

std::vector<std::string> SetupScreenModel::wifiConfigurationNames() const {
  return sources_.wifiConfigurationNames ? sources_.wifiConfigurationNames() : std::vector<std::string>{};
}

// Already limited to the organization; setupCounts() filters the list once more, which changes
// nothing.
std::vector<ChannelRef> SetupScreenModel::channels() const {
  return organizationChannels(sources_.channels ? sources_.channels() : std::vector<ChannelRef>{}, organizationLabel());
}

std::vector<StaleGroup> SetupScreenModel::staleGroups() const {
  return setup::staleGroups(statuses(), organizationLabel(), stats());
}

// Saves the project as the caller was shown it, with the phase set to live, and returns whether
// that worked. It returns false without saving while the project is not writable, which also
// guarantees that the project store used below is set.
base::async::Task<bool> SetupScreenModel::goLive(OnboardingProject shown) {
  if (!canWrite()) co_return false;
  // An answer without its label is still this organization's project.
  if (shown.organizationLabel.empty()) shown.organizationLabel = organizationLabel();
  // A local copy of the store's pointer is used from here on, so the coroutine does not read the
  // model again after it has waited.
  auto projects = sources_.projects;
  OnboardingProject::Changes changes;
  changes.phase = OnboardingPhase::live;
  auto saving = projects->save(shown.copyWith(changes));
  const bool saved = co_await saving;
  co_return saved;
}

// Follows the same steps as goLive() but changes the strategy and leaves the phase as it was
// shown.
base::async::Task<bool> SetupScreenModel::chooseStrategy(OnboardingProject shown, ConnectivityStrategy strategy) {
  if (!canWrite()) co_return false;
  // An answer without its label is still this organization's project.
  if (shown.organizationLabel.empty()) shown.organizationLabel = organizationLabel();
  auto projects = sources_.projects;
  OnboardingProject::Changes changes;
  changes.connectivityStrategy = strategy;
  auto saving = projects->save(shown.copyWith(changes));
  const bool saved = co_await saving;
  co_return saved;
}

}  // namespace tevra::admin::sotra::setup
