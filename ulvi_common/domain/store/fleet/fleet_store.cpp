#include "ulvi_common/domain/store/fleet/fleet_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/models/observables/model_time.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/fleet/interfaces/fleet_session_interface.h"
#include "ulvi_common/domain/store/fleet/interfaces/organization_switch_targets.h"
#include "ulvi_common/domain/store/fleet/interfaces/user_organization_history_interface.h"
#include "ulvi_common/services/user_access_rights_service.h"
#include "ulvi_common/utils/debug_dump.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/key_value_secret_store.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {

namespace {

Logger& log() { return Logger::instance(); }

const char* boolText(bool b) { return b ? "true" : "false"; }

bool startsWithUnderscore(const std::string& s) { return !s.empty() && s.front() == '_'; }

// The label of a room's roomset when that roomset is listable, else none.
std::optional<std::string> visibleRoomsetLabel(const ObservableRoom& room) {
  auto rs = room.roomset();
  if (!rs) return std::nullopt;
  auto label = rs->label();
  if (!label || startsWithUnderscore(*label)) return std::nullopt;
  return label;
}

// UTF-16 code units of a UTF-8 text (invalid bytes taken as they are), for the label order.
std::u16string utf16Units(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else if (c >= 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xC0) {
      len = 2;
      cp = c & 0x1F;
    }
    if (len > 1 && i + len <= s.size()) {
      for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    } else {
      len = 1;
      cp = c;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

// "openAPI", "ulvicore", "unknown".
std::string apiTypeName(ApiType t) {
  std::string s(toString(t));
  auto dot = s.find('.');
  return dot == std::string::npos ? s : s.substr(dot + 1);
}

}  // namespace

// ---- construction ----

FleetStore::FleetStore(FleetStoreServices services)
    : services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : base::async::Scheduler::current()),
      currentMinute_(localNow(), "_FleetStore.currentMinute"),
      currentOrganization_([this] { return currentOrganizationCell_.get(); }, "_FleetStore.currentOrganization"),
      allRooms_([this] { return computeAllRooms(); }, "_FleetStore.allRooms"),
      allRoomsSorted_([this] { return _groupAndSortRoomsByRoomset(computeAllRooms()); }, "_FleetStore.allRoomsSorted"),
      inactivityChanges_(scheduler_) {
  if (!services_.isLinuxKiosk) services_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!services_.filterAccessibleRoomsets) {
    services_.filterAccessibleRoomsets = [](const std::vector<RoomsetPtr>& list, const User& u) {
      return UserAccessRightsService::filterAccessibleRoomsets(list, u.oid(), u.organizationLabel(), u.rights(),
                                                               u.role(), u.username());
    };
  }
  _setupUserStoreListener();
  _setupOrganizationApiChangeListener();
  _setupRoomsetsObserver();
  _initializeKioskConfigWatcher();
  _startCurrentMinuteTimer();
}

FleetStore::~FleetStore() = default;

std::shared_ptr<User> FleetStore::sessionUser() const {
  return services_.session ? services_.session->user() : nullptr;
}

std::shared_ptr<User> FleetStore::sessionKioskUser() const {
  return services_.session ? services_.session->kioskUser() : nullptr;
}

// ---- organization list and summaries ----

void FleetStore::setSp_loading(bool value) {
  base::rx::action("_FleetStore.setSp_loading", [&] { sp_loading_.set(value); });
}

void FleetStore::setOrganizationList(std::vector<OrganizationPtr> organizations) {
  base::rx::action("_FleetStore.setOrganizationList", [&] {
    std::vector<OrganizationPtr> kept;
    const auto* session = services_.session.get();
    auto user = sessionUser();
    auto kiosk = sessionKioskUser();
    if (session && session->isLoggedIn() && user) {
      const std::string own = user->organizationLabel().value_or(std::string());
      std::vector<std::string> extra;
      if (user->extraOrganization())
        for (const auto& e : *user->extraOrganization())
          if (e.organizationLabel && !e.organizationLabel->empty()) extra.push_back(*e.organizationLabel);
      std::string extraText = "[";
      for (std::size_t i = 0; i < extra.size(); ++i) extraText += (i ? ", " : "") + extra[i];
      extraText += "]";
      log().syncer("FleetStore: Filtering organizations for user: " + own);
      log().syncer("FleetStore: User extra organizations: " + extraText);
      const bool admin = session->isKarvoAdmin();
      for (const auto& o : organizations) {
        if (!o) continue;
        const auto& label = o->organizationLabel();
        if (user->organizationLabel() && label == own) {
          log().syncer("FleetStore: Added user organization: " + label);
          kept.push_back(o);
        } else if (std::find(extra.begin(), extra.end(), label) != extra.end()) {
          log().syncer("FleetStore: Added extra organization: " + label);
          kept.push_back(o);
        } else if (admin) {
          log().syncer("FleetStore: Added organization for Karvo admin: " + label);
          kept.push_back(o);
        }
      }
      log().syncer("FleetStore: Filtered " + std::to_string(organizations.size()) + " organizations to " +
                   std::to_string(kept.size()));
    } else if (session && session->isKioskLoggedIn() && kiosk && kiosk->organizationLabel()) {
      const std::string k = *kiosk->organizationLabel();
      log().syncer("FleetStore: KIOSK-ONLY MODE - Filtering organizations for kioskUser: " + k);
      for (const auto& o : organizations) {
        if (o && o->organizationLabel() == k) {
          log().syncer("FleetStore: Added kiosk organization: " + k);
          kept.push_back(o);
        }
      }
      log().syncer("FleetStore: Filtered " + std::to_string(organizations.size()) + " organizations to " +
                   std::to_string(kept.size()) + " for kiosk mode");
    } else {
      log().syncer("FleetStore: No user or kiosk logged in, clearing organization list");
    }
    organizationList_.replaceAll(std::move(kept));
  });
}

std::optional<ulvicore::OnboardingPhase> onboardingPhaseFromString(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  if (*text == "Setup") return ulvicore::OnboardingPhase::setup;
  if (*text == "Commissioning") return ulvicore::OnboardingPhase::commissioning;
  if (*text == "Live") return ulvicore::OnboardingPhase::live;
  if (*text == "Archived") return ulvicore::OnboardingPhase::archived;
  return std::nullopt;
}

void FleetStore::replaceSummaries(const std::vector<OrganizationSummary>& summaries) {
  summaries_.clear();
  for (const auto& s : summaries) {
    auto it = std::find_if(summaries_.begin(), summaries_.end(), [&](const auto& e) { return e.first == s.label; });
    if (it != summaries_.end())
      it->second = s;
    else
      summaries_.emplace_back(s.label, s);
  }
}

void FleetStore::populateOrganizationsLight(std::vector<OrganizationSummary> summaries) {
  base::rx::action("_FleetStore.populateOrganizationsLight", [&] {
    log().user("FleetStore: populateOrganizationsLight — " + std::to_string(summaries.size()) + " orgs (no SP yet)");
    replaceSummaries(summaries);
    std::vector<OrganizationPtr> orgs;
    orgs.reserve(summaries.size());
    for (const auto& s : summaries) {
      auto o = std::make_shared<ObservableOrganization>();
      o->setOrganizationLabel(s.label);
      if (auto phase = onboardingPhaseFromString(s.onboardingPhase))
        o->setOnboardingProjectOverride(ulvicore::OnboardingProjectDto{.organizationLabel = s.label, .phase = phase});
      orgs.push_back(std::move(o));
    }
    organizationList_.replaceAll(std::move(orgs));
    initialized_.set(true);
  });
}

void FleetStore::updateOrganizationSummaries(std::vector<OrganizationSummary> summaries) {
  base::rx::action("_FleetStore.updateOrganizationSummaries", [&] {
    replaceSummaries(summaries);
    for (const auto& s : summaries) {
      auto o = findInList(s.label);
      if (!o) continue;
      if (auto phase = onboardingPhaseFromString(s.onboardingPhase))
        o->setOnboardingProjectOverride(ulvicore::OnboardingProjectDto{.organizationLabel = s.label, .phase = phase});
      else
        o->setOnboardingProjectOverride(std::nullopt);
    }
  });
}

std::optional<std::string> FleetStore::getOrganizationDisplayName(const std::string& label) const {
  for (const auto& [key, s] : summaries_)
    if (key == label) return s.displayName;
  return std::nullopt;
}

std::optional<std::string> FleetStore::getOrganizationSource(const std::string& label) const {
  for (const auto& [key, s] : summaries_)
    if (key == label) return s.source.empty() ? std::string("unknown") : s.source;
  return std::nullopt;
}

OrganizationPtr FleetStore::findByLabel(const std::vector<OrganizationPtr>& list, const std::string& label) {
  for (const auto& o : list)
    if (o && o->organizationLabel() == label) return o;
  return nullptr;
}

OrganizationPtr FleetStore::findInList(const std::string& label) const {
  return base::rx::untracked([&] { return findByLabel(organizationList_.peek(), label); });
}

// ---- switching the current organization ----

void FleetStore::setCurrentOrganization(OrganizationPtr organization) {
  if (!organization) return;
  base::rx::action("_FleetStore.setCurrentOrganization", [&] {
    const std::string label = organization->organizationLabel();
    auto current = currentOrganizationCell_.peek();
    const bool same = current && current->organizationLabel() == label;
    if (same && !current->SourceDTO_Organization().empty()) return;

    currentRoomset_.set(nullptr);
    currentRoom_.set(nullptr);
    currentOrganizationCell_.set(organization);

    if (same) {
      log().syncer("FleetStore: Same organization (" + label + "), keeping selectedRoomsets and cache");
    } else {
      log().syncer("FleetStore: Different organization, clearing selectedRoomsets and cache");
      selectedRoomsets_.clear();
      hasExplicitRoomsetSelection_.set(false);
      roomsetSelectionCache_.reset();
      smartPrint("🔧 FleetStore: Cleared cache for new organization");
    }

    smartPrint("🏢 FleetStore: _currentOrganization set to: " + label);
    notifyInactivityConfigChanged();

    if (isNewLogin_.peek()) {
      if (label == "karvo") {
        smartPrint("FleetStore: Keeping isNewLogin flag for Karvo admin organization: " + label);
      } else {
        smartPrint("FleetStore: Clearing isNewLogin flag for organization: " + label);
        isNewLogin_.set(false);
      }
    }

    smartPrint("FleetStore: Setting current organization: " + label);
    smartPrint(std::string("FleetStore: Organization api type : ") + apiTypeName(organization->apiInstanceType()));
    smartPrint("FleetStore: Organization api url: " + organization->apiInstanceUrl().value_or("null"));
    smartPrint(std::string("FleetStore: Organization orgIsMigrated: ") + boolText(organization->orgIsMigrated()));
    smartPrint("FleetStore: Organization roomSets count: " + std::to_string(organization->roomSets()->peek().size()));

    const bool selectionEmpty = selectedRoomsets_.peek().empty();
    const bool explicitSel = hasExplicitRoomsetSelection_.peek();
    const bool shouldRestore = !same || (selectionEmpty && !explicitSel);
    smartPrint(std::string("🔧 FleetStore: shouldRestore=") + boolText(shouldRestore) + " for org=\"" + label +
               "\" (orgChanged=" + boolText(!same) + ", selectionEmpty=" + boolText(selectionEmpty) +
               ", hasExplicit=" + boolText(explicitSel) + ")");
    if (shouldRestore) {
      smartPrint("🔧 FleetStore: Restoring roomset selection for org=\"" + label + "\"...");
      _restoreSelectedRoomsetsAsync(organization).detach();
    } else {
      smartPrint("🔧 FleetStore: Skipping restore for org=\"" + label + "\" - keeping current selection (" +
                 std::to_string(selectedRoomsets_.peek().size()) + " roomsets)");
    }

    switchOtherStores();
    // The clock stops at clearStore; a new current organization means someone is logged in again.
    if (!minuteTimer_.active() && !firstMinuteDelay_.active()) _startCurrentMinuteTimer();
    _saveUserOrganizationAsync(organization).detach();
    smartPrint("🏢 FleetStore.setCurrentOrganization COMPLETED - Final organization: " + label);
  });
}

void FleetStore::switchOtherStores() {
  auto& locator = services_.locator ? *services_.locator : di::ServiceLocator::current();
  // Each store on its own: one that fails (or is not registered yet) must not keep the later ones on the
  // previous organization.
  auto each = [](auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      log().syncerError("Error updating stores on organization change", LogError(e));
    }
  };
  each([&] { locator.get<SyncerScopeSwitchInterface>()->SwitchContext(); });
  each([&] {
    auto alerts = locator.get<AlertStoreSwitchInterface>();
    alerts->switchContext();
    alerts->clearLoadingState();
  });
  each([&] { locator.get<UserListSwitchInterface>()->SwitchContext(); });
  each([&] { locator.get<StatisticsStoreSwitchInterface>()->switchContext(); });
  each([&] { locator.get<NotificationChannelStoreSwitchInterface>()->switchContext(); });
  each([&] {
    auto filters = locator.get<AlertFilterStoreSwitchInterface>();
    filters->clearFilters();
    const auto now = base::sys::Clock::current().now();
    filters->setDateRange(SwitchDateRange{now - kSwitchDateRange, now});
  });
  each([&] {
    auto statistics = locator.get<StatisticsStoreSwitchInterface>();
    statistics->setDateOption("last_3_months");
    const auto later = base::sys::Clock::current().now();
    statistics->setDateRange(SwitchDateRange{later - kSwitchDateRange, later});
  });
}

base::async::Task<void> FleetStore::_saveUserOrganizationAsync(OrganizationPtr organization) {
  const std::string label = organization->organizationLabel();
  try {
    auto user = sessionUser();
    if (!user || !user->email()) {
      // Awaited here (the caller does not wait for the save) so that a failing write is logged.
      co_await services_.secureStorage->write(std::string(kDefaultOrgKey), label);
      log().syncer("FleetStore: Saved global organization " + label);
      co_return;
    }
    const std::string email = *user->email();
    auto history = services_.loginHistory ? services_.loginHistory() : nullptr;
    if (!history) throw std::runtime_error("no login history");
    co_await history->saveUserOrganization(email, label);
    log().syncer("FleetStore: Saved organization " + label + " for user " + email);
  } catch (const std::exception& e) {
    log().syncerError("Error saving user organization", LogError(e));
  }
}

void FleetStore::setCurrentRoom(RoomPtr room) {
  base::rx::action("_FleetStore.setCurrentRoom", [&] { currentRoom_.set(std::move(room)); });
}

void FleetStore::markAsNewLogin() {
  base::rx::action("_FleetStore.markAsNewLogin", [&] { isNewLogin_.set(true); });
}

void FleetStore::clearNewLoginFlag() {
  base::rx::action("_FleetStore.clearNewLoginFlag", [&] { isNewLogin_.set(false); });
}

void FleetStore::setUlvicorePreviewMode(bool enabled) {
  base::rx::action("_FleetStore.setUlvicorePreviewMode", [&] {
    log().user(std::string("FleetStore: ULVICore Preview Mode ") + (enabled ? "ENABLED" : "DISABLED"));
    ulvicorePreviewModeEnabled_.set(enabled);
    if (!enabled && currentOrganizationCell_.peek())
      log().user("FleetStore: Preview mode disabled, current organization will reflect real state");
  });
}

void FleetStore::clearStore() {
  base::rx::action("_FleetStore.clearStore", [&] {
    organizationList_.clear();
    summaries_.clear();
    currentOrganizationCell_.set(nullptr);
    currentRoomset_.set(nullptr);
    currentRoom_.set(nullptr);
    selectedRoomsets_.clear();
    hasExplicitRoomsetSelection_.set(false);
    roomsetSelectionCache_.reset();
    suppressSingleRoomsetReselect_ = false;
    initialized_.set(false);
    isNewLogin_.set(false);
    _stopCurrentMinuteTimer();
  });
}

void FleetStore::deleteAll() {
  base::rx::action("_FleetStore.deleteAll", [&] {
    organizationList_.clear();
    organizationList_.replaceAll({});
    currentOrganizationCell_.set(nullptr);
    currentRoomset_.set(nullptr);
    currentRoom_.set(nullptr);
    selectedRoomsets_.clear();
    hasExplicitRoomsetSelection_.set(false);
    initialized_.set(false);
  });
}

// ---- room views ----

std::vector<RoomPtr> FleetStore::computeAllRooms() const {
  auto org = currentOrganization();
  if (!org) return {};
  std::set<std::string> visible;
  for (const auto& rs : selectedRoomsets_) {
    if (!rs) continue;
    auto label = rs->label();
    if (label && !startsWithUnderscore(*label)) visible.insert(*label);
  }
  const bool explicitSel = hasExplicitRoomsetSelection_.get();
  std::vector<RoomPtr> out;
  if (visible.empty() && explicitSel) return out;
  for (const auto& room : org->rooms()) {
    if (!room) continue;
    if (visible.empty()) {
      if (visibleRoomsetLabel(*room)) out.push_back(room);
    } else {
      auto rs = room->roomset();
      auto label = rs ? rs->label() : std::nullopt;
      if (label && visible.count(*label)) out.push_back(room);
    }
  }
  return out;
}

std::vector<RoomGroupData> FleetStore::groupRooms(const std::vector<RoomPtr>& rooms) {
  std::vector<RoomGroupData> groups;
  for (const auto& room : rooms) {
    auto rs = room->roomset();
    auto label = rs ? rs->label() : std::nullopt;
    const std::string key = label.value_or("Unknown");
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.roomsetLabel == key; });
    if (it == groups.end()) {
      groups.push_back(RoomGroupData{key, {}});
      it = std::prev(groups.end());
    }
    it->rooms.push_back(room);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const RoomGroupData& a, const RoomGroupData& b) {
    return utf16Units(a.roomsetLabel) < utf16Units(b.roomsetLabel);
  });
  auto position = [](const RoomPtr& r) {
    auto p = r->currentDashboardPosition();
    return p ? static_cast<double>(*p) : std::numeric_limits<double>::infinity();
  };
  for (auto& g : groups)
    std::stable_sort(g.rooms.begin(), g.rooms.end(),
                     [&](const RoomPtr& a, const RoomPtr& b) { return position(a) < position(b); });
  return groups;
}

std::vector<RoomPtr> FleetStore::_groupAndSortRoomsByRoomset(const std::vector<RoomPtr>& rooms) {
  std::vector<RoomPtr> out;
  out.reserve(rooms.size());
  for (auto& g : groupRooms(rooms)) out.insert(out.end(), g.rooms.begin(), g.rooms.end());
  return out;
}

std::vector<RoomGroupData> FleetStore::roomsGroupedByRoomset() const { return groupRooms(computeAllRooms()); }

// ---- minute clock ----

void FleetStore::_startCurrentMinuteTimer() {
  const int s = base::sys::localTimeOfDay(base::sys::Clock::current().now()).second;
  const int wait = 60 - s;
  std::weak_ptr<Alive> alive = alive_;
  firstMinuteDelay_ = scheduler_.after(std::chrono::seconds(wait), [this, alive] {
    if (alive.expired()) return;
    _updateCurrentMinute();
    minuteTimer_ = scheduler_.every(std::chrono::seconds(60), [this] { _updateCurrentMinute(); });
  });
  log().syncer("✅ FleetStore: Current minute timer started (first update in " + std::to_string(wait) + "s)");
}

void FleetStore::_stopCurrentMinuteTimer() {
  // The first-minute one-shot too: left pending, it would start the 60 s clock again after a clear.
  firstMinuteDelay_.cancel();
  minuteTimer_.cancel();
  minuteTimer_ = base::async::TimerHandle();
  log().syncer("🛑 FleetStore: Current minute timer stopped");
}

void FleetStore::_updateCurrentMinute() {
  base::rx::action("_FleetStore._updateCurrentMinute", [&] { currentMinute_.set(localNow()); });
}

// ---- listeners ----

void FleetStore::_setupUserStoreListener() {
  if (!services_.session) return;
  auto* session = services_.session.get();
  loginListener_ =
      base::rx::reaction([session] { return session->isLoggedIn(); },
                         [this, session](bool loggedIn) {
                           if (!loggedIn && !session->isKioskLoggedIn()) {
                             log().syncer("FleetStore: No user or kiosk logged in, clearing all organizations");
                             deleteAll();
                           }
                         },
                         {.name = "_FleetStore.userStoreLoginListener"});

  struct KioskState {
    bool kioskLoggedIn;
    std::shared_ptr<User> kioskUser;
    std::optional<std::int64_t> role;
  };
  kioskOnlyListener_ = base::rx::reaction(
      [session] {
        auto u = session->user();
        return KioskState{session->isKioskLoggedIn(), session->kioskUser(), u ? u->role() : std::nullopt};
      },
      [this](const KioskState& s) {
        if (s.kioskLoggedIn && s.kioskUser && (!s.role || *s.role == 0) && services_.isLinuxKiosk()) {
          log().syncer("🔄 FleetStore: Kiosk-only mode detected, reloading visibleRooms from JSON");
          _reloadKioskConfigFromJson().detach();
        }
      },
      {.equals = base::rx::neverEqual, .name = "_FleetStore.kioskOnlyListener"});
}

void FleetStore::_setupOrganizationApiChangeListener() {
  using Pair = std::optional<std::pair<std::string, std::optional<std::string>>>;
  apiChangeListener_ = base::rx::reaction(
      [this]() -> Pair {
        auto org = currentOrganization();
        if (!org) return std::nullopt;
        return std::make_pair(org->organizationLabel(), org->apiInstanceUrl());
      },
      [this](const Pair& pair) {
        if (!pair) {
          rememberedApiSource_.reset();
          return;
        }
        if (rememberedApiSource_ && rememberedApiSource_->first == pair->first && rememberedApiSource_->second &&
            pair->second && *rememberedApiSource_->second != *pair->second) {
          log().user("🔄 [FleetStore] API SOURCE CHANGED for org \"" + pair->first +
                     "\": " + *rememberedApiSource_->second + " → " + *pair->second);
          log().user("🔄 [FleetStore] Migration finalized/unpublished detected - syncers will reload data");
        }
        rememberedApiSource_ = pair;
      },
      {.equals = base::rx::neverEqual, .name = "_FleetStore.organizationApiChangeListener"});
  // The reaction's effect never runs at set-up, so the pair it starts from is remembered here.
  rememberedApiSource_ = base::rx::untracked([this]() -> Pair {
    auto org = currentOrganizationCell_.peek();
    if (!org) return std::nullopt;
    return std::make_pair(org->organizationLabel(), org->apiInstanceUrl());
  });
}

// ---- inactivity stream ----

void FleetStore::notifyInactivityConfigChanged() {
  if (!inactivityChanges_.isClosed()) inactivityChanges_.add(std::monostate{});
}

// ---- text dump ----

std::string FleetStore::toString() const {
  auto orgText = [](const OrganizationPtr& o) { return o ? o->organizationLabel() : std::string("null"); };
  auto roomsText = [](const std::vector<RoomPtr>& rooms) {
    std::vector<std::string> labels;
    for (const auto& r : rooms) labels.push_back(r->label() ? *r->label() : r->oid().value_or("N/A"));
    return debugText(labels);
  };
  std::vector<std::string> orgs;
  for (const auto& o : organizationList_.peek()) orgs.push_back(orgText(o));
  std::string selected = "{";
  std::size_t n = 0;
  for (const auto& rs : selectedRoomsets_.peek()) selected += (n++ ? ", " : "") + rs->label().value_or("null");
  selected += "}";
  auto roomText = [](const RoomPtr& r) { return r ? r->oid().value_or("null") : std::string("null"); };
  auto roomsetText = [](const RoomsetPtr& r) { return r ? r->label().value_or("null") : std::string("null"); };
  return DebugDump()
      .add("organizationList", orgs)
      .add("sp_loading", sp_loading_.peek())
      .add("sp_count", sp_count_.peek())
      .add("sp_max", sp_max_.peek())
      .add("sp_delay", sp_delay_.peek())
      .add("initialized", initialized_.peek())
      .add("isNewLogin", isNewLogin_.peek())
      .line("currentMinute", wire::formatDateTime(currentMinute_.peek()))
      .add("ulvicorePreviewModeEnabled", ulvicorePreviewModeEnabled_.peek())
      .line("currentRoomset", roomsetText(currentRoomset_.peek()))
      .line("currentRoom", roomText(currentRoom_.peek()))
      .line("selectedRoomsets", selected)
      .add("hasExplicitRoomsetSelection", hasExplicitRoomsetSelection_.peek())
      .line("currentOrganization", orgText(currentOrganizationCell_.peek()))
      .line("allRooms", base::rx::untracked([&] { return roomsText(allRooms()); }))
      .line("allRoomsSorted", base::rx::untracked([&] { return roomsText(allRoomsSorted()); }))
      .block();
}

}  // namespace ulvi
