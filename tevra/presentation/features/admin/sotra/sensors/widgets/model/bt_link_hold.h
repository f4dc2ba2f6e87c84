#pragma once

// A tool's hold on the shared command client of its sensor: taking the link for an address releases the one
// held for another address first; the hold is given back exactly once, at reset or destruction, so the
// pool can close the link after its grace period.

#include <memory>
#include <optional>
#include <string>

namespace tevra::services::bluetooth {
class BtClientStore;
class UlviBtCommandClient;
}  // namespace tevra::services::bluetooth

namespace tevra::admin::sotra {

class BtLinkHold {
 public:
  explicit BtLinkHold(std::shared_ptr<services::bluetooth::BtClientStore> store);
  ~BtLinkHold();
  BtLinkHold(const BtLinkHold&) = delete;
  BtLinkHold& operator=(const BtLinkHold&) = delete;

  // The client for `address`: the held one when the address is the same, else a fresh acquire.
  std::shared_ptr<services::bluetooth::UlviBtCommandClient> take(const std::string& address);
  void reset();

  const std::optional<std::string>& address() const { return address_; }
  const std::shared_ptr<services::bluetooth::UlviBtCommandClient>& client() const { return client_; }

 private:
  std::shared_ptr<services::bluetooth::BtClientStore> store_;
  std::optional<std::string> address_;
  std::shared_ptr<services::bluetooth::UlviBtCommandClient> client_;
};

}  // namespace tevra::admin::sotra
