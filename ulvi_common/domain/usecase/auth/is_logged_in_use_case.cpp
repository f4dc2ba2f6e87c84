#include "ulvi_common/domain/usecase/auth/is_logged_in_use_case.h"

#include "ulvi_common/data/sharedpref/token_store.h"

namespace ulvi {

IsLoggedInUseCase::IsLoggedInUseCase(std::shared_ptr<TokenStore> tokenStore) : tokenStore_(std::move(tokenStore)) {}

base::async::Task<bool> IsLoggedInUseCase::execute() {
  if (!tokenStore_) co_return false;
  if (!tokenStore_->userJwts().empty()) co_return true;
  co_return !tokenStore_->kioskJwts().empty();
}

}  // namespace ulvi
