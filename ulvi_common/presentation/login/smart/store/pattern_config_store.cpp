#include "ulvi_common/presentation/login/smart/store/pattern_config_store.h"

#include <exception>

#include "base/async/errors.h"
#include "base/json/json.h"
#include "base/rx/batch.h"
#include "ulvi_common/domain/entity/user/user.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/store/badge_reader.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi {

using base::async::Task;

namespace {
User userNamed(const std::string& username) {
  base::json::Json data = base::json::Json::object();
  data["username"] = username;
  return User::fromJson(data);
}
}  // namespace

PatternConfigStore::PatternConfigStore(PatternConfigParams params, PatternConfigCallbacks callbacks,
                                       PatternConfigDeps deps)
    : params_(std::move(params)),
      callbacks_(std::move(callbacks)),
      deps_(std::move(deps)),
      scheduler_(deps_.scheduler ? *deps_.scheduler : base::async::Scheduler::current()) {
  hasReader_ = deps_.reader && deps_.reader->hasReader() && !params_.password.empty();
  if (!hasReader_) return;
  badgeSubscription_ = deps_.reader->listenForInsertions([this](const std::string& uid) {
    if (!badgeProcessing_.peek() && !badgeRegistered_.peek()) handleBadgeInserted(uid).detach();
  });
}

PatternConfigStore::~PatternConfigStore() {
  *alive_ = false;
  badgeSubscription_.cancel();
  badgeClose_.cancel();
  wipe(params_.password);
}

void PatternConfigStore::say(PinMessage m) {
  if (callbacks_.onMessage) callbacks_.onMessage(m);
}

void PatternConfigStore::start() {
  base::rx::action("PatternConfigurationDialog.start", [&] {
    step_.set(PatternConfigStep::drawPattern);
    message_.set(PinMessage{"auth.pattern.define_message", {}});
  });
}

void PatternConfigStore::skip() {
  if (callbacks_.onCancel) callbacks_.onCancel();
}

void PatternConfigStore::resetPatternState() {
  base::rx::action("PatternConfigurationDialog.resetPatternState", [&] {
    firstPattern_.set(std::nullopt);
    step_.set(PatternConfigStep::drawPattern);
    mismatch_.set(false);
    message_.set(PinMessage{"auth.pattern.define_message", {}});
  });
}

Task<bool> PatternConfigStore::recordPatternFlag(bool hasPattern) {
  auto user = deps_.session ? deps_.session->user() : nullptr;
  if (!user) {
    logger().user("PatternConfigurationDialog: User is null, cannot call recordLogin but pattern was saved");
    co_return false;
  }
  auto pin = co_await deps_.history->getStoredPin(params_.username, params_.organizationLabel);
  LoginHistoryFlags flags;
  flags.hasPassword = true;
  flags.hasPattern = hasPattern;
  flags.hasPin = pin.has_value();
  if (pin) wipe(*pin);
  co_await deps_.history->recordLogin(*user, flags);
  co_return true;
}

Task<void> PatternConfigStore::handlePatternComplete(std::vector<int> dots) {
  if (saving_.peek() || step_.peek() == PatternConfigStep::explanation) co_return;
  if (static_cast<int>(dots.size()) < kMinPoints) {
    say(PinMessage{
        "auth.pattern.setup.minimum_points", {{"count", std::to_string(kMinPoints)}}, PinMessageKind::warning});
    co_return;
  }
  if (!firstPattern_.peek()) {
    base::rx::action("PatternConfigurationDialog.firstPattern", [&] {
      firstPattern_.set(std::move(dots));
      step_.set(PatternConfigStep::confirmPattern);
      mismatch_.set(false);
      message_.set(PinMessage{"auth.pattern.setup.confirm_pattern", {}});
    });
    co_return;
  }
  // The same dots in the same order: the stored key depends on the order.
  if (*firstPattern_.peek() != dots) {
    base::rx::action("PatternConfigurationDialog.mismatch", [&] {
      mismatch_.set(true);
      message_.set(PinMessage{"common.pattern.mismatch_error", {}});
    });
    co_return;
  }
  auto alive = alive_;
  base::rx::action("PatternConfigurationDialog.saving", [&] {
    saving_.set(true);
    message_.set(PinMessage{"common.dialog.saving_pattern", {}});
  });
  try {
    co_await deps_.history->saveEncryptedPasswordWithPattern(userNamed(params_.username), params_.password, dots,
                                                             params_.organizationLabel);
    if (!*alive) co_return;
    // The history absorbs storage failures: read the record back so that a failed save is not reported as done.
    auto back = co_await deps_.history->getDecryptedPasswordWithPattern(params_.username, dots);
    if (!*alive) co_return;
    const bool stored = back && *back == params_.password;
    if (back) wipe(*back);
    if (!stored) throw std::runtime_error("the pattern record was not stored");
    co_await recordPatternFlag(true);
    if (!*alive) co_return;
    logger().user("PatternConfigurationDialog: User recorded in history with pattern");
    wipe(params_.password);
    if (callbacks_.onSuccess) callbacks_.onSuccess();
  } catch (...) {
    if (!*alive) co_return;
    logger().userError("Error saving pattern", LogError(std::current_exception()));
    base::rx::action("PatternConfigurationDialog.saveFailed", [&] {
      saving_.set(false);
      message_.set(PinMessage{"auth.pattern.setup.save_error", {}});
    });
  }
}

void PatternConfigStore::requestDelete() { confirmingDelete_.set(true); }
void PatternConfigStore::cancelDelete() { confirmingDelete_.set(false); }

Task<void> PatternConfigStore::confirmDelete() {
  if (!confirmingDelete_.peek()) co_return;
  auto alive = alive_;
  confirmingDelete_.set(false);
  try {
    const bool deleted = co_await deps_.history->clearUserData(params_.username);
    if (!*alive) co_return;
    if (!deleted) throw std::runtime_error("not everything was deleted");
    co_await recordPatternFlag(false);
    if (!*alive) co_return;
    if (callbacks_.onDeleted) callbacks_.onDeleted();
  } catch (...) {
    if (!*alive) co_return;
    logger().userError("Error deleting pattern", LogError(std::current_exception()));
    say(PinMessage{"auth.pattern.delete_error", {}, PinMessageKind::error});
  }
}

Task<void> PatternConfigStore::handleBadgeInserted(std::string uid) {
  if (badgeProcessing_.peek() || badgeRegistered_.peek() || params_.password.empty()) co_return;
  auto alive = alive_;
  badgeProcessing_.set(true);
  try {
    auto owner = co_await deps_.history->findUserByBadgeUid(uid);
    if (!*alive) co_return;
    if (owner && *owner != params_.username) {
      badgeProcessing_.set(false);
      PinMessage m{"auth.badge.already_registered", {}, PinMessageKind::warning};
      m.trailing = *owner;
      say(m);
      co_return;
    }
    const bool saved = co_await deps_.history->saveBadgeForUser(userNamed(params_.username), uid, params_.password,
                                                                params_.organizationLabel);
    if (!*alive) co_return;
    if (!saved) throw std::runtime_error("the badge was not stored");
    const std::string tail = uid.size() > 4 ? uid.substr(uid.size() - 4) : uid;
    logger().user("PatternConfigurationDialog: Badge registered for " + params_.username + " (UID: ..." + tail + ")");
    base::rx::action("PatternConfigurationDialog.badgeRegistered", [&] {
      badgeProcessing_.set(false);
      badgeRegistered_.set(true);
      badgeSuffix_.set(tail);
    });
    badgeClose_ = scheduler_.after(kBadgeCloseDelay, [this] {
      if (callbacks_.onSuccess) callbacks_.onSuccess();
    });
  } catch (...) {
    if (!*alive) co_return;
    logger().userError("PatternConfigurationDialog: Error registering badge", LogError(std::current_exception()));
    badgeProcessing_.set(false);
    say(PinMessage{"auth.badge.setup.error",
                   {{"error", base::async::describeError(std::current_exception())}},
                   PinMessageKind::error});
  }
}

}  // namespace ulvi
