#pragma once

// The organization's user list (the administration screens' users and invitations) that the session empties
// at logout.

namespace ulvi {

class UserListStoreSessionInterface {
 public:
  virtual ~UserListStoreSessionInterface() = default;
  // No users, no invitations, no loading state.
  virtual void clearUsers() = 0;
};

}  // namespace ulvi
