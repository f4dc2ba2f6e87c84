// What the who-am-I probe changes in the user session store: the servers' JWT lifetimes and the logout of a
// session whose tokens expired everywhere.

#include "base/rx/batch.h"
#include "ulvi_common/core/session/user_store.h"

namespace ulvi {

void UserStore::setJwtLogisticLastAction(std::optional<wire::DateTime> value) {
  base::rx::action("_UserStore.setJwtLogisticLastAction", [&] { jwtLogisticLastAction_.set(std::move(value)); });
}
void UserStore::setJwtLogisticExpiration(std::optional<wire::DateTime> value) {
  base::rx::action("_UserStore.setJwtLogisticExpiration", [&] { jwtLogisticExpiration_.set(std::move(value)); });
}
void UserStore::setJwtLogisticSecondsUntilExpiration(std::optional<double> value) {
  base::rx::action("_UserStore.setJwtLogisticSecondsUntilExpiration",
                   [&] { jwtLogisticSecondsUntilExpiration_.set(value); });
}
void UserStore::setJwtBrokerLastAction(std::optional<wire::DateTime> value) {
  base::rx::action("_UserStore.setJwtBrokerLastAction", [&] { jwtBrokerLastAction_.set(std::move(value)); });
}
void UserStore::setJwtBrokerExpiration(std::optional<wire::DateTime> value) {
  base::rx::action("_UserStore.setJwtBrokerExpiration", [&] { jwtBrokerExpiration_.set(std::move(value)); });
}
void UserStore::setJwtBrokerSecondsUntilExpiration(std::optional<double> value) {
  base::rx::action("_UserStore.setJwtBrokerSecondsUntilExpiration",
                   [&] { jwtBrokerSecondsUntilExpiration_.set(value); });
}
void UserStore::setJwtOpenAPILastAction(std::optional<wire::DateTime> value) {
  base::rx::action("_UserStore.setJwtOpenAPILastAction", [&] { jwtOpenAPILastAction_.set(std::move(value)); });
}
void UserStore::setJwtOpenAPIExpiration(std::optional<wire::DateTime> value) {
  base::rx::action("_UserStore.setJwtOpenAPIExpiration", [&] { jwtOpenAPIExpiration_.set(std::move(value)); });
}
void UserStore::setJwtOpenAPISecondsUntilExpiration(std::optional<double> value) {
  base::rx::action("_UserStore.setJwtOpenAPISecondsUntilExpiration",
                   [&] { jwtOpenAPISecondsUntilExpiration_.set(value); });
}

void UserStore::scheduleLogout() {
  // A later loop turn, so that the probe that asks for it has returned first.
  scheduledLogout_ = scheduler().post([this] { logout().detach(); });
}

}  // namespace ulvi
