#include "ulvi_common/presentation/login/smart/store/kiosk_login_stores.h"

#include <memory>

#include "base/rx/batch.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/interfaces/check_credentials_use_case.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/login/login_history_store.h"
#include "ulvi_common/presentation/login/smart/store/smart_login_session.h"
#include "ulvi_common/presentation/login/smart/store/smart_pattern_login_store.h"

namespace ulvi {

namespace {

std::string text(const std::optional<std::string>& v) { return v ? *v : std::string("null"); }
std::string text(bool v) { return v ? "true" : "false"; }

std::string text(const std::vector<int>& v) {
  std::string out = "[";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
  return out + "]";
}

std::string text(const base::rx::ObservableList<UserLoginRecord>& list) {
  std::string out = "[";
  bool first = true;
  for (const auto& r : list.peek()) {
    out += (first ? "" : ", ") + r.toString();
    first = false;
  }
  return out + "]";
}

std::string describe(std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string out;
  bool first = true;
  for (const auto& [name, value] : fields) {
    out += (first ? "" : ",\n") + std::string(name) + ": " + value;
    first = false;
  }
  return out + "\n    ";
}

}  // namespace

std::string toString(PatternConfigStep step) {
  switch (step) {
    case PatternConfigStep::explanation:
      return "PatternConfigStep.explanation";
    case PatternConfigStep::drawPattern:
      return "PatternConfigStep.drawPattern";
    case PatternConfigStep::confirmPattern:
      return "PatternConfigStep.confirmPattern";
  }
  return "PatternConfigStep.explanation";
}
std::string toString(PatternState) { return "PatternState.setup"; }
std::string toString(PatternStateStep) { return "PatternStateStep.draw"; }

void KioskLoginDialogStore::setShouldCloseDialog() {
  base::rx::action("_KioskLoginDialogStore.setShouldCloseDialog", [&] { shouldCloseDialog_.set(true); });
}

std::string KioskLoginDialogStore::toString() const {
  return describe({{"showForgotPasswordFlow", text(showForgotPasswordFlow_.peek())},
                   {"shouldCloseDialog", text(shouldCloseDialog_.peek())},
                   {"errorMessage", text(errorMessage_.peek())}});
}

std::string KioskPatternLoginStore::toString() const {
  return describe({{"selectedEmail", text(selectedEmail_.peek())},
                   {"selectedOrg", text(selectedOrg_.peek())},
                   {"patternUsers", text(patternUsers_)},
                   {"filteredUsers", text(filteredUsers_)},
                   {"isLoading", text(isLoading_.peek())}});
}

std::string PatternStore::toString() const {
  return describe({{"firstPattern", text(firstPattern_.peek())},
                   {"state", ulvi::toString(state_.peek())},
                   {"step", ulvi::toString(step_.peek())},
                   {"errorMessage", errorMessage_.peek()}});
}

void registerKioskLoginStores(di::ServiceLocator& locator) {
  if (!locator.isRegistered<KioskLoginDialogStore>()) {
    auto dialog = std::make_shared<KioskLoginDialogStore>();
    locator.registerSingleton<KioskLoginDialogStore>(dialog);
    locator.registerSingletonIfAbsent<KioskLoginDialogStoreInterface>(dialog);
  }
  locator.registerSingletonIfAbsent<KioskPatternLoginStore>(std::make_shared<KioskPatternLoginStore>());
  locator.registerSingletonIfAbsent<PatternStore>(std::make_shared<PatternStore>());
  locator.registerLazySingletonIfAbsent<SmartPatternLoginStore>([&locator] {
    struct Owned {
      std::shared_ptr<LoginHistoryStore> history;
      std::shared_ptr<CheckCredentialsUseCase> check;
      std::unique_ptr<SmartLoginSession> session;
      std::unique_ptr<SmartPatternLoginStore> store;
    };
    auto owned = std::make_shared<Owned>();
    owned->history = locator.get<LoginHistoryStore>();
    owned->check = locator.get<CheckCredentialsUseCase>();
    owned->session = makeUserStoreSession(locator.get<UserStore>());
    owned->store = std::make_unique<SmartPatternLoginStore>(*owned->history, *owned->session, *owned->check);
    return std::shared_ptr<SmartPatternLoginStore>(owned, owned->store.get());
  });
}

}  // namespace ulvi
