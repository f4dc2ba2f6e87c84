#pragma once

// ProfileMenuStore: which page the profile menu shows. One lazy singleton for the process, so the menu
// reopens on the page shown last, also from another page of the application.

#include "base/rx/observable.h"

namespace ulvi {

enum class ProfileMenuState { general, language, organizations, roomsets };

class ProfileMenuStore {
 public:
  ProfileMenuState state() const { return state_.get(); }
  void setState(ProfileMenuState state);

 private:
  base::rx::Observable<ProfileMenuState> state_{ProfileMenuState::general, "_ProfileMenuStore.state"};
};

}  // namespace ulvi
