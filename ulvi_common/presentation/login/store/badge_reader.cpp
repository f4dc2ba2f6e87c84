/*
 * Adapts the process's SmartCardService to the BadgeReader interface: queries go straight through,
 * insertions are picked out of the service's event stream, and a reader claim is wrapped in an
 * object its holder can own.
 */
#include "ulvi_common/presentation/login/store/badge_reader.h"

#include <variant>

#include "ulvi_common/services/login/smart_card_service.h"

namespace ulvi {
namespace {

class SmartCardBadgeReader final : public BadgeReader {
 public:
  explicit SmartCardBadgeReader(SmartCardService& service) : service_(service) {}
  bool hasReader() const override { return service_.hasReader(); }
  std::optional<std::string> currentUid() const override { return service_.currentUid(); }
  base::async::Subscription listenForInsertions(std::function<void(const std::string&)> onUid) override {
    return service_.listen([onUid = std::move(onUid)](const SmartCardEvent& event) {
      // Events of other kinds are dropped here, so the listener deals with UIDs alone.
      if (const auto* inserted = std::get_if<CardInserted>(&event)) onUid(inserted->uid);
    });
  }
  std::unique_ptr<Claim> claim() override {
    // Holds the service's claim by value, so destroying the returned object destroys the claim
    // with it.
    struct Held final : Claim {
      explicit Held(SmartCardService::ReaderClaim c) : claim(std::move(c)) {}
      SmartCardService::ReaderClaim claim;
    };
    return std::make_unique<Held>(service_.claimReader());
  }

 private:
  // Not owned: the service must outlive this adapter.
  SmartCardService& service_;
};

}  // namespace

std::unique_ptr<BadgeReader> makeSmartCardBadgeReader(SmartCardService& service) {
  return std::make_unique<SmartCardBadgeReader>(service);
}

}  // namespace ulvi
