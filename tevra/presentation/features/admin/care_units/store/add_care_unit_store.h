#pragma once

// AddCareUnitStore: the add care unit dialog's pending record, one per process, set up at each opening and
// reset at each closing. A new unit has bed exit and long-term missing on, the close follow-up on and always
// available, and no time zone until one is picked. The name is sent trimmed; a name that begins with "_"
// (a stock unit, hidden from every screen) is for the maker's administrators only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/usecase/roomset/models/roomset_models.h"

namespace ulvi::di {
class ServiceLocator;
}

namespace tevra::admin::care_units {

struct AddCareUnitStoreServices {
  // The current organization's label, "" without one.
  std::function<std::string()> organizationLabel;
  std::function<bool()> isMakerAdmin;
  // CreateRoomSetUseCase: true when the unit was created.
  std::function<base::async::Task<bool>(ulvi::usecase::RoomsetCreateData)> create;
  // The zone names offered; none: the time-zone database's.
  std::function<std::vector<std::string>()> zoneNames;
};

// Why a name cannot be saved, as a translation key, or nothing. Blank after trimming: "" (no message, Save
// stays disabled); a leading "_" for someone who is not a maker administrator:
// "tevra.care_unit_name_stock_prefix".
std::optional<std::string> careUnitNameProblem(const std::string& label, bool makerAdmin);

class AddCareUnitStore {
 public:
  explicit AddCareUnitStore(AddCareUnitStoreServices services);
  ~AddCareUnitStore();
  AddCareUnitStore(const AddCareUnitStore&) = delete;
  AddCareUnitStore& operator=(const AddCareUnitStore&) = delete;

  bool isLoading() const { return loading_.get(); }
  std::vector<std::string> timezones() const { return zones_.get(); }
  const std::optional<ulvi::usecase::RoomsetCreateData>& createdRoomset() const { return pending_.get(); }
  bool canSave() const;
  // The name's problem key while there is one to show (see careUnitNameProblem); nothing for a blank name.
  std::optional<std::string> nameError() const;

  // Starts an opening; its number lets a closing panel reset only its own opening (a closed panel goes once it
  // has slid out, possibly after the next one opened).
  int initialize();
  // reset() when `opening` is still the current one.
  void endOpening(int opening);
  void setLabel(std::string label);
  void setTimezone(std::string zone);
  void setFeatureCloseFollowUpEnabled(bool enabled);
  void setFeatureCloseFollowUpAlways(bool always);
  void setIsLoading(bool loading);
  void reset();
  // Sends the pending record (its name trimmed); true when the unit was created.
  base::async::Task<bool> createRoomset();

 private:
  void change(const std::function<void(ulvi::usecase::RoomsetCreateData&)>& edit);
  std::string currentOrganizationLabel() const;

  AddCareUnitStoreServices services_;
  int opening_ = 0;
  base::rx::Observable<bool> loading_{false, "AddCareUnitStore.isLoading"};
  base::rx::Observable<std::vector<std::string>> zones_{{}, "AddCareUnitStore._timezones"};
  base::rx::Observable<std::optional<ulvi::usecase::RoomsetCreateData>> pending_{std::nullopt,
                                                                                 "AddCareUnitStore._createdRoomset"};
};

// Registers the store as a lazy singleton over the locator's fleet store, user store and creation use case.
void registerAddCareUnitStore(ulvi::di::ServiceLocator& locator);

}  // namespace tevra::admin::care_units
