#pragma once

// What the set-up dialogs need of the card reader: whether one is connected, the UID of a card lying in it, its
// insertions, and a claim that keeps the badge login from acting on them while a dialog registers a badge.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"

namespace ulvi {

class BadgeReader {
 public:
  // Held while listening; released when destroyed.
  class Claim {
   public:
    virtual ~Claim() = default;
  };

  virtual ~BadgeReader() = default;
  virtual bool hasReader() const = 0;
  virtual std::optional<std::string> currentUid() const = 0;
  // Called with the UID of every card inserted from now on.
  virtual base::async::Subscription listenForInsertions(std::function<void(const std::string& uid)> onUid) = 0;
  virtual std::unique_ptr<Claim> claim() = 0;
};

class SmartCardService;

// The process's card reader (SmartCardService::instance() unless given).
std::unique_ptr<BadgeReader> makeSmartCardBadgeReader(SmartCardService& service);

}  // namespace ulvi
