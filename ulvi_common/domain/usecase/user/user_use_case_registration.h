#pragma once

#include "ulvi_common/domain/usecase/user/account_servers.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::usecase {

// Registers, as lazy singletons: the credential check (under CheckCredentialsUseCase), the open API's reverse
// proxy (under ResetPasswordProxyInterface), the password-reset request over both (under
// ResetPasswordRequestUseCase, with the network metrics' view of the logistic instance), the invitation,
// reset-link and new-password use cases and the user update, deletion and rights use cases. What is already
// registered under one of these types stays.
//
// Run it before the first lookup of UserStore: the store is built with the use cases registered by then.
// The kiosk credential sync is not registered (its caller makes its own); the forced user synchronisation
// is registered with the user store. `servers` (default: the API service and the running edition, at each
// call) is what the use cases ask.
void registerUserUseCases(di::ServiceLocator& locator, AccountServersSource servers = {});

}  // namespace ulvi::usecase
