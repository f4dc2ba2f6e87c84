/*
 * Reduces the session user and the listed user to the same small AdminSubject and derives the
 * permissions from the two. userAdminRules works out first whether both are one account and
 * whether the target is protected, and each permission then combines these two facts with the
 * session's role. It is pure, so it can be run again whenever either user changes.
 */
#include "tevra/presentation/features/admin/user/store/user_admin_rules.h"

#include "ulvi_common/core/models/observables/observable_ulvi_user.h"
#include "ulvi_common/domain/entity/user/user.h"

namespace tevra::admin::user {

namespace {
constexpr std::int64_t kAdminRole = 4;
constexpr std::int64_t kMakerAdminRole = 5;
constexpr std::int64_t kMedicalAdminRole = 11;

// Two absent values do not match here, whereas comparing the optionals directly would call them
// equal.
bool bothEqual(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a && b && *a == *b; }
}  // namespace

AdminSubject adminSubjectOf(const ulvi::User& session) {
  return {session.oid(), session.email(), session.username(), session.role()};
}

AdminSubject adminSubjectOf(const ulvi::ObservableUlviUser& listed) {
  return {listed.computedOid(), listed.email(), listed.username(), listed.role()};
}

bool isSameAccount(const AdminSubject& a, const AdminSubject& b) {
  return bothEqual(a.oid, b.oid) || bothEqual(a.email, b.email) || bothEqual(a.username, b.username);
}

UserAdminPermissions userAdminRules(const std::optional<AdminSubject>& session, bool sessionIsMakerAdmin,
                                    const std::optional<AdminSubject>& target) {
  UserAdminPermissions p;
  const std::optional<std::int64_t> role = session ? session->role : std::nullopt;
  // An absent role compares unequal to any number, so without a session only the flag can make
  // this true.
  const bool maker = sessionIsMakerAdmin || role == kMakerAdminRole;
  p.isSelf = session && target && isSameAccount(*session, *target);
  // Only a maker administrator touches a maker administrator's account.
  const bool protectedTarget = target && target->role == kMakerAdminRole && !maker;
  // Without a target both conditions hold, so roles can be chosen for an invited person while
  // canEdit and canDelete stay false. A session with role 11 facing a target with role 3 gets
  // Medical and Medical Admin, but not Admin.
  const bool canModifyRole = !p.isSelf && !protectedTarget;
  p.canChooseMedical = canModifyRole;
  p.canChooseAdmin = canModifyRole && (maker || role == kAdminRole);
  p.canChooseMedicalAdmin = canModifyRole && (maker || role == kAdminRole || role == kMedicalAdminRole);
  p.canEdit = target.has_value() && !protectedTarget;
  p.canDelete = target.has_value() && !p.isSelf && !protectedTarget;
  return p;
}

}  // namespace tevra::admin::user
