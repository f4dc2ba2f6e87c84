#pragma once

// ImpersonateUserDialog: the users of one organization; choosing one closes the dialog, then the selector's
// store impersonates that user (and goes to "/home"). A tap outside closes it.

#include <memory>
#include <string>

#include "base/async/task.h"

namespace ui {
class OverlayHost;
}

namespace ulvi::organization {

class ImpersonateUserDialogStore;
class OrganizationSelectorStore;

// Completes when the dialog closes.
base::async::Task<void> showImpersonateUserDialog(ui::OverlayHost& host,
                                                  std::shared_ptr<ImpersonateUserDialogStore> store,
                                                  std::weak_ptr<OrganizationSelectorStore> selector);

}  // namespace ulvi::organization
