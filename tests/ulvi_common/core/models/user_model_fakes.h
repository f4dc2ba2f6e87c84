#pragma once

// The fleet store's current organization for the user record's tests.

#include <memory>

#include "base/rx/observable.h"
#include "model_fakes.h"
#include "ulvi_common/core/models/interfaces/current_organization_interface.h"

namespace ulvi::test {

struct FakeCurrentOrganization : CurrentOrganizationInterface {
  base::rx::Observable<std::shared_ptr<ObservableOrganization>> current{nullptr};
  std::shared_ptr<ObservableOrganization> currentOrganization() const override { return current.get(); }
};

}  // namespace ulvi::test
