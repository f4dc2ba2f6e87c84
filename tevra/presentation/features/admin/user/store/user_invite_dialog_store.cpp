#include "tevra/presentation/features/admin/user/store/user_invite_dialog_store.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "base/rx/reaction.h"
#include "tevra/presentation/features/admin/user/store/user_role_keys.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/user/invitation_use_cases.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"

namespace tevra::admin::user {

namespace {

bool offeredLabel(const std::string& label) { return !label.empty() && label.front() != '_'; }

base::async::Task<ulvi::usecase::SendInvitationResult> sendThrough(
    std::shared_ptr<ulvi::usecase::SendInvitationUsecase> useCase, ulvi::usecase::SendInvitationUsecaseParams params) {
  if (!useCase) {
    ulvi::usecase::SendInvitationResult refused;
    refused.error = "No invitation service";
    co_return refused;
  }
  co_return co_await useCase->execute(std::move(params));
}

}  // namespace

UserInviteDialogStore::UserInviteDialogStore(UserInviteDialogStoreServices services)
    : services_(std::move(services)),
      formValid_([this] { return emailValid_.get() && !role_.get().empty(); }, "_UserInviteDialogStore.isFormValid") {}

UserInviteDialogStore::~UserInviteDialogStore() = default;

void UserInviteDialogStore::open() {
  initializeCareUnits();
  if (!followCareUnits_) {
    followCareUnits_ = base::rx::reaction([this] { return offeredCareUnits(); }, [this] { initializeCareUnits(); },
                                          {.name = "_UserInviteDialogStore.followCareUnits"});
  }
  setSelectedRole(kRoleMedicalKey);
  setSelectedLanguage(normalizeLanguageCode(services_.interfaceLanguage ? services_.interfaceLanguage() : ""));
}

std::vector<std::string> UserInviteDialogStore::offeredCareUnits() const {
  auto organization = services_.organization ? services_.organization() : std::nullopt;
  if (!organization) return {};
  const bool every = services_.mayGrantEveryCareUnit && services_.mayGrantEveryCareUnit();
  const auto session = services_.sessionOid ? services_.sessionOid() : std::nullopt;
  std::vector<std::string> offered;
  for (const auto& unit : organization->careUnits) {
    if (!offeredLabel(unit.label)) continue;
    const bool granted = every || (session && std::find(unit.authorizedUsers.begin(), unit.authorizedUsers.end(),
                                                        *session) != unit.authorizedUsers.end());
    if (granted) offered.push_back(unit.label);
  }
  return offered;
}

void UserInviteDialogStore::initializeCareUnits() {
  auto offered = offeredCareUnits();
  base::rx::action("_UserInviteDialogStore.initializeCareUnits", [&] {
    const auto& before = availableUnits_.peek();
    const auto& chosen = selectedUnits_.peek();
    const auto isChosen = [&](const std::string& label) {
      return std::find(chosen.begin(), chosen.end(), label) != chosen.end();
    };
    const bool everyChosen = std::all_of(before.begin(), before.end(), isChosen);
    std::vector<std::string> selected;
    for (const auto& label : offered) {
      const bool wasOffered = std::find(before.begin(), before.end(), label) != before.end();
      if (wasOffered ? isChosen(label) : everyChosen) selected.push_back(label);
    }
    availableUnits_.set(std::move(offered));
    selectedUnits_.set(std::move(selected));
  });
}

void UserInviteDialogStore::setEmail(std::string email) {
  base::rx::action("_UserInviteDialogStore.setEmail", [&] {
    email_.set(std::move(email));
    lastError_.set(std::nullopt);
  });
}
void UserInviteDialogStore::setEmailValid(bool valid) { emailValid_.set(valid); }
void UserInviteDialogStore::setSelectedRole(std::string roleKey) {
  base::rx::action("_UserInviteDialogStore.setSelectedRole", [&] {
    role_.set(std::move(roleKey));
    lastError_.set(std::nullopt);
  });
}
void UserInviteDialogStore::setSelectedLanguage(std::string code) {
  base::rx::action("_UserInviteDialogStore.setSelectedLanguage", [&] {
    language_.set(std::move(code));
    lastError_.set(std::nullopt);
  });
}
void UserInviteDialogStore::setSelectedCareUnits(std::vector<std::string> labels) {
  selectedUnits_.set(std::move(labels));
}
void UserInviteDialogStore::setReceiveWeeklyReport(bool on) { weekly_.set(on); }
void UserInviteDialogStore::setReceiveMonthlyReport(bool on) { monthly_.set(on); }
void UserInviteDialogStore::setLoading(bool loading) { loading_.set(loading); }
void UserInviteDialogStore::clearError() { lastError_.set(std::nullopt); }

base::async::Task<bool> UserInviteDialogStore::inviteUser() {
  if (email_.peek().empty()) {
    lastError_.set(ulvi::tr("admin.invite.error.email_required"));
    co_return false;
  }
  if (role_.peek().empty()) {
    lastError_.set(ulvi::tr("admin.invite.error.role_required"));
    co_return false;
  }
  auto organization = services_.organization ? services_.organization() : std::nullopt;
  if (!organization) {
    lastError_.set(ulvi::tr("common.no_organization_selected"));
    co_return false;
  }
  const auto code = roleCodeOfKey(role_.peek());
  std::vector<std::string> identifiers;
  for (const auto& label : selectedUnits_.peek()) {
    auto unit = std::find_if(organization->careUnits.begin(), organization->careUnits.end(),
                             [&](const InviteCareUnit& u) { return u.label == label; });
    if (unit == organization->careUnits.end()) {
      // The unit went while the dialog was open: it is left out, never replaced by another one.
      ulvi::Logger::instance().debug("UserInviteDialogStore: no care unit is labelled \"" + label +
                                     "\" any more; left out of the invitation");
      continue;
    }
    identifiers.push_back(unit->oid);
  }
  base::rx::action("_UserInviteDialogStore.startSending", [&] {
    loading_.set(true);
    lastError_.set(std::nullopt);
  });
  ulvi::usecase::SendInvitationResult result;
  try {
    ulvi::usecase::SendInvitationUsecaseParams params;
    params.email = email_.peek();
    params.targetOrganizationLabel = organization->organizationLabel;
    params.targetRole = code;
    params.targetLanguage = !language_.peek().empty()     ? language_.peek()
                            : services_.interfaceLanguage ? services_.interfaceLanguage()
                                                          : std::string("en");
    params.targetRoomsets = std::move(identifiers);
    params.baseUrlPrefix = services_.webUrl ? services_.webUrl() : std::nullopt;
    if (!services_.sendInvitation) throw std::runtime_error("no invitation service");
    result = co_await services_.sendInvitation(std::move(params));
  } catch (const std::exception& e) {
    base::rx::action("_UserInviteDialogStore.sendFailed", [&] {
      loading_.set(false);
      lastError_.set(ulvi::tr("admin.invite.error.send") + ": " + std::string(e.what()));
    });
    co_return false;
  }
  if (!result.success) {
    base::rx::action("_UserInviteDialogStore.sendRefused", [&] {
      lastError_.set(result.error.value_or(ulvi::tr("common.error.unknown")));
      loading_.set(false);
    });
    co_return false;
  }
  co_return true;
}

UserInviteDialogStoreServices userInviteDialogServices(ulvi::di::ServiceLocator& locator) {
  UserInviteDialogStoreServices s;
  s.organization = [&locator]() -> std::optional<InviteOrganization> {
    auto fleet = locator.tryGet<ulvi::FleetStore>();
    auto organization = fleet ? fleet->currentOrganization() : nullptr;
    if (!organization) return std::nullopt;
    InviteOrganization out{organization->organizationLabel(), {}};
    for (const auto& rs : organization->roomSetsSorted()) {
      if (!rs) continue;
      auto label = rs->label();
      if (!label) continue;
      out.careUnits.push_back({*label, rs->oid(), rs->authorized_users()});
    }
    return out;
  };
  s.mayGrantEveryCareUnit = [&locator] {
    auto session = locator.tryGet<ulvi::UserStore>();
    return session && (session->isKarvoAdmin() || session->isAdmin());
  };
  s.sessionOid = [&locator]() -> std::optional<std::string> {
    auto session = locator.tryGet<ulvi::UserStore>();
    auto user = session ? session->user() : nullptr;
    return user ? user->oid() : std::nullopt;
  };
  s.interfaceLanguage = [&locator] {
    auto language = locator.tryGet<ulvi::LanguageStore>();
    return language ? language->locale() : std::string("en");
  };
  s.webUrl = []() -> std::optional<std::string> {
    const auto* app = ulvi::KarvoApp::currentApp();
    if (!app) return std::nullopt;
    return app->WebUrl();
  };
  s.sendInvitation = [&locator](ulvi::usecase::SendInvitationUsecaseParams params) {
    return sendThrough(locator.tryGet<ulvi::usecase::SendInvitationUsecase>(), std::move(params));
  };
  return s;
}

std::shared_ptr<UserInviteDialogStore> makeUserInviteDialogStore(ulvi::di::ServiceLocator& locator) {
  return std::make_shared<UserInviteDialogStore>(userInviteDialogServices(locator));
}

void registerUserInviteDialogStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<UserInviteDialogStore>(
      [&locator] { return makeUserInviteDialogStore(locator); });
}

}  // namespace tevra::admin::user
