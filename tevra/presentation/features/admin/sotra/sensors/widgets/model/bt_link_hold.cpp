/*
 * take() records the address only after acquire() has returned, and reset() keys its release on
 * that address, so a throwing acquire leaves nothing to release.
 */
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_link_hold.h"

#include <utility>

#include "tevra/services/bluetooth/bt_client_store.h"

namespace tevra::admin::sotra {

BtLinkHold::BtLinkHold(std::shared_ptr<services::bluetooth::BtClientStore> store) : store_(std::move(store)) {}

BtLinkHold::~BtLinkHold() { reset(); }

std::shared_ptr<services::bluetooth::UlviBtCommandClient> BtLinkHold::take(const std::string& address) {
  // A null client is not reused: the same address is then released and acquired again.
  if (address_ && *address_ == address && client_) return client_;
  reset();
  if (!store_) return nullptr;
  client_ = store_->acquire(address);
  address_ = address;
  return client_;
}

void BtLinkHold::reset() {
  if (address_ && store_) store_->release(*address_);
  address_.reset();
  client_.reset();
}

}  // namespace tevra::admin::sotra
