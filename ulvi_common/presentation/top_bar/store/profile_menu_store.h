#pragma once

// ProfileMenuStore: which page the profile menu shows. One lazy singleton for the process, so the menu
// reopens on the page shown last, also from another page of the application. It also holds the text typed in
// the organizations page's search, which the page shows again when it is rebuilt (after a choice).

#include <string>

#include "base/rx/observable.h"

namespace ulvi {

enum class ProfileMenuState { general, language, organizations, roomsets };

class ProfileMenuStore {
 public:
  ProfileMenuState state() const { return state_.get(); }
  // Another page empties the search.
  void setState(ProfileMenuState state);
  const std::string& searchQuery() const { return searchQuery_.get(); }
  void setSearchQuery(std::string query);

 private:
  base::rx::Observable<ProfileMenuState> state_{ProfileMenuState::general, "_ProfileMenuStore.state"};
  base::rx::Observable<std::string> searchQuery_{std::string(), "_ProfileMenuStore.searchQuery"};
};

}  // namespace ulvi
