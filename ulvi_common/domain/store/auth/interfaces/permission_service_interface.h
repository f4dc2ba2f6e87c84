#pragma once

// Whether the permissions the running edition requires were accepted.

#include "base/async/task.h"

namespace ulvi {

class PermissionServiceInterface {
 public:
  virtual ~PermissionServiceInterface() = default;
  virtual base::async::Task<bool> areAllRequiredPermissionsAccepted() = 0;
};

}  // namespace ulvi
