#pragma once

// The small stores of the kiosk login held by the service locator: the kiosk login dialog's close flag, which
// every successful login raises, and two stores that only hold their initial state.
#include <optional>
#include <string>
#include <vector>

#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/domain/store/auth/interfaces/kiosk_login_dialog_store_interface.h"
#include "ulvi_common/domain/store/login/user_login_record.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi {

enum class PatternConfigStep { explanation, drawPattern, confirmPattern };
enum class PatternState { setup };
enum class PatternStateStep { draw };

std::string toString(PatternConfigStep step);
std::string toString(PatternState state);
std::string toString(PatternStateStep step);

class KioskLoginDialogStore final : public KioskLoginDialogStoreInterface {
 public:
  bool showForgotPasswordFlow() const { return showForgotPasswordFlow_.get(); }
  bool shouldCloseDialog() const { return shouldCloseDialog_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  // Once true, stays true.
  void setShouldCloseDialog() override;
  std::string toString() const;

 private:
  base::rx::Observable<bool> showForgotPasswordFlow_{false, "_KioskLoginDialogStore.showForgotPasswordFlow"};
  base::rx::Observable<bool> shouldCloseDialog_{false, "_KioskLoginDialogStore.shouldCloseDialog"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt, "_KioskLoginDialogStore.errorMessage"};
};

class KioskPatternLoginStore {
 public:
  const std::optional<std::string>& selectedEmail() const { return selectedEmail_.get(); }
  const std::optional<std::string>& selectedOrg() const { return selectedOrg_.get(); }
  const base::rx::ObservableList<UserLoginRecord>& patternUsers() const { return patternUsers_; }
  const base::rx::ObservableList<UserLoginRecord>& filteredUsers() const { return filteredUsers_; }
  bool isLoading() const { return isLoading_.get(); }
  std::string toString() const;

 private:
  base::rx::Observable<std::optional<std::string>> selectedEmail_{std::nullopt,
                                                                  "_KioskPatternLoginStore.selectedEmail"};
  base::rx::Observable<std::optional<std::string>> selectedOrg_{std::nullopt, "_KioskPatternLoginStore.selectedOrg"};
  base::rx::ObservableList<UserLoginRecord> patternUsers_{"_KioskPatternLoginStore.patternUsers"};
  base::rx::ObservableList<UserLoginRecord> filteredUsers_{"_KioskPatternLoginStore.filteredUsers"};
  base::rx::Observable<bool> isLoading_{false, "_KioskPatternLoginStore.isLoading"};
};

class PatternStore {
 public:
  const std::vector<int>& firstPattern() const { return firstPattern_.get(); }
  PatternState state() const { return state_.get(); }
  PatternStateStep step() const { return step_.get(); }
  const std::string& errorMessage() const { return errorMessage_.get(); }
  std::string toString() const;

 private:
  base::rx::Observable<std::vector<int>> firstPattern_{std::vector<int>(), "_PatternStore.firstPattern"};
  base::rx::Observable<PatternState> state_{PatternState::setup, "_PatternStore.state"};
  base::rx::Observable<PatternStateStep> step_{PatternStateStep::draw, "_PatternStore.step"};
  base::rx::Observable<std::string> errorMessage_{std::string(), "_PatternStore.errorMessage"};
};

// The three stores as ready singletons (KioskLoginDialogStore also under KioskLoginDialogStoreInterface, which
// UserStore resolves on first use) and SmartPatternLoginStore as a lazy one over the locator's LoginHistoryStore,
// UserStore and CheckCredentialsUseCase. Each only where nothing is registered yet.
void registerKioskLoginStores(di::ServiceLocator& locator);

}  // namespace ulvi
