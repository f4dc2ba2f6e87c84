#pragma once

// UserAdminRules: who may do what to whom on the users screen and in the user dialogs, as one pure function of
// the session user and the listed or edited user (none: a person being invited). The server enforces its own
// rules as well; these decide what the screens offer.
//   - Nobody deletes their own account, and nobody changes their own role.
//   - Accounts with role 5 (the maker's administrators) are edited and deleted only by maker administrators.
//   - "Admin" is offered only to session roles 4 and 5, so a medical administrator cannot grant wider rights
//     than their own; "Medical Admin" to session roles 4, 5 and 11.

#include <cstdint>
#include <optional>
#include <string>

namespace ulvi {
class ObservableUlviUser;
class User;
}  // namespace ulvi

namespace tevra::admin::user {

// The parts of an account the rules compare.
struct AdminSubject {
  std::optional<std::string> oid;
  std::optional<std::string> email;
  std::optional<std::string> username;
  std::optional<std::int64_t> role;
  bool operator==(const AdminSubject&) const = default;
};

AdminSubject adminSubjectOf(const ulvi::User& session);
// computedOid, email, username and the role shown (role()).
AdminSubject adminSubjectOf(const ulvi::ObservableUlviUser& listed);

struct UserAdminPermissions {
  bool isSelf = false;
  bool canChooseMedical = false;
  bool canChooseAdmin = false;
  bool canChooseMedicalAdmin = false;
  bool canEdit = false;
  bool canDelete = false;
};

// The same account: both oids set and equal, or else both e-mails set and equal, or else both user names.
bool isSameAccount(const AdminSubject& a, const AdminSubject& b);

// `session` none: nobody is logged in. `sessionIsMakerAdmin`: some record of the session has role 5.
UserAdminPermissions userAdminRules(const std::optional<AdminSubject>& session, bool sessionIsMakerAdmin,
                                    const std::optional<AdminSubject>& target);

}  // namespace tevra::admin::user
