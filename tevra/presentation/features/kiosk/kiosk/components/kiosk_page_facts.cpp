/*
 * Binds the page's facts to the live stores as closures that read at call time, so a reaction that
 * calls one follows the values it touched. Facts whose source is not registered stay empty, and
 * callers test a function before calling it. The card context is then built over the same facts,
 * afresh on each call.
 */
#include "tevra/presentation/features/kiosk/kiosk/components/kiosk_page_facts.h"

#include "base/rx/batch.h"
#include "tevra/presentation/features/admin/sotra/onboarding/onboarding_project_store.h"
#include "ulvi_common/constants/ulviconsts.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/interfaces/session_router_interface.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/store/message/message_store.h"

namespace tevra::kiosk {

// The user and fleet stores are looked up once and captured; the project store and the router are
// looked up on each call, so they come from the locator current at that time. `openRoom` is not
// set here, and until it is, a tap on a message card at most records the click.
KioskPageFacts KioskPageFacts::fromLocator() {
  auto& locator = ulvi::di::ServiceLocator::current();
  auto users = locator.get<ulvi::UserStore>();
  auto fleet = locator.get<ulvi::FleetStore>();
  KioskPageFacts f;
  f.adminLoggedIn = [users] {
    if (!users->isLoggedIn()) return false;
    const auto user = users->user();
    return user && user->role() && *user->role() == ulvi::ROLES.find("admin");
  };
  f.organizationSet = [fleet] { return fleet->currentOrganization() != nullptr; };
  if (auto messages = locator.tryGet<ulvi::MessageStore>()) {
    f.roomMessageCount = [messages](const std::string& oid) {
      return static_cast<std::int64_t>(messages->getMessagesForEntity(oid).size());
    };
    f.messages = [messages] { return messages->activeMessages(); };
    f.trackClick = [messages](std::string id) { return messages->trackClick(std::move(id)); };
    f.dismissMessage = [messages](std::string id) { return messages->dismissMessage(std::move(id)); };
  }
  f.rooms = [fleet] { return fleet->allRooms(); };
  f.setupReminder = [users, fleet] {
    SetupReminderInputs in;
    in.isAdmin = users->isAdmin();
    in.isKarvoAdmin = users->isKarvoAdmin();
    if (auto org = fleet->currentOrganization()) {
      // The first look at an organization fetches its project; the answer reaches the organization record.
      if (auto projects = ulvi::di::ServiceLocator::current().tryGet<admin::sotra::OnboardingProjectStore>())
        if (!org->organizationLabel().empty())
          base::rx::untracked([&] { projects->getOrFetch(org->organizationLabel()); });
      // Read outside the untracked call: the fetch's own reads do not bind the reaction, while
      // this one does, so the reminder is worked out again once the project arrives.
      in.project = org->onboardingProject();
    }
    if (auto user = users->user()) in.userOid = user->oid();
    return in;
  };
  f.navigate = [](const std::string& path) {
    if (auto router = ulvi::di::ServiceLocator::current().tryGet<ulvi::SessionRouterInterface>()) router->go(path);
  };
  return f;
}

std::function<SensorCardContext(const ulvi::ObservableRoom&)> cardContextOf(KioskPageFacts facts) {
  return [facts = std::move(facts)](const ulvi::ObservableRoom& room) {
    SensorCardContext c;
    c.adminLoggedIn = facts.adminLoggedIn && facts.adminLoggedIn();
    // A kiosk has no current organization, yet it is where calls are paused: the room's own server, which
    // the snooze is sent to, stands for its organization there.
    const bool ownServer = room.apiInstanceUrl() && !room.apiInstanceUrl()->empty();
    // The room's server is tested first, so a room that has one never reads the current
    // organization here and its card does not follow changes of it.
    c.organizationSet = ownServer || (facts.organizationSet && facts.organizationSet());
    if (facts.roomMessageCount) c.messageCount = facts.roomMessageCount(room.oid().value_or(""));
    return c;
  };
}

}  // namespace tevra::kiosk
