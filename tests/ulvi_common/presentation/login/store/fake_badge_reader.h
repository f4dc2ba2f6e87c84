#pragma once

// A card reader for tests: connected or not, a card lying in it, and insertions the test makes.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/async/broadcast.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"

namespace tevra::test {

class FakeBadgeReader final : public ulvi::BadgeReader {
 public:
  explicit FakeBadgeReader(bool connected = true) : connected_(connected) {}
  bool hasReader() const override { return connected_; }
  std::optional<std::string> currentUid() const override { return present_; }
  base::async::Subscription listenForInsertions(std::function<void(const std::string&)> onUid) override {
    return insertions_.listen(std::move(onUid));
  }
  std::unique_ptr<Claim> claim() override {
    struct Held final : Claim {
      explicit Held(int& n) : n_(n) { ++n_; }
      ~Held() override { --n_; }
      int& n_;
    };
    return std::make_unique<Held>(claims_);
  }
  // Delivered on a later loop turn, as the card service does.
  void insert(const std::string& uid) {
    present_ = uid;
    insertions_.add(uid);
  }
  void setPresent(std::optional<std::string> uid) { present_ = std::move(uid); }
  int claims() const { return claims_; }

 private:
  bool connected_;
  std::optional<std::string> present_;
  base::async::Broadcast<std::string> insertions_;
  int claims_ = 0;
};

}  // namespace tevra::test
