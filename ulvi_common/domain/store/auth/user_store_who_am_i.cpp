// What the who-am-I probe changes in the user session store: the servers' JWT lifetimes and the logout of a
// session whose tokens expired everywhere.

#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/domain/store/auth/user_store.h"

namespace ulvi {

const base::rx::Observable<JwtLifetime>& UserStore::jwtCell(JwtServer server) const {
  switch (server) {
    case JwtServer::logistic:
      return jwtLogistic_;
    case JwtServer::broker:
      return jwtBroker_;
    case JwtServer::openAPI:
      break;
  }
  return jwtOpenAPI_;
}

base::rx::Observable<JwtLifetime>& UserStore::jwtCell(JwtServer server) {
  return const_cast<base::rx::Observable<JwtLifetime>&>(std::as_const(*this).jwtCell(server));
}

void UserStore::setJwtLifetime(JwtServer server, JwtLifetime lifetime) {
  base::rx::action("_UserStore.setJwtLifetime", [&] { jwtCell(server).set(std::move(lifetime)); });
}

void UserStore::updateJwtLifetime(JwtServer server, const std::function<void(JwtLifetime&)>& change) {
  base::rx::action("_UserStore.updateJwtLifetime", [&] {
    auto lifetime = jwtCell(server).peek();
    change(lifetime);
    jwtCell(server).set(std::move(lifetime));
  });
}

void UserStore::scheduleLogout() {
  // A later loop turn, so that the probe that asks for it has returned first.
  scheduledLogout_ = scheduler().post([this] { logout().detach(); });
}

}  // namespace ulvi
