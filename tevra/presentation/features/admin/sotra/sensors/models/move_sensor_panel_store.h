#pragma once

// The move panel's state: one sensor (its room) moved to another care unit of the current organization under
// a new label, in one move-and-rename; a target care unit can be created on the way, which then becomes the
// selected target (never moved into by itself). Stock-like care units are valid targets, listed last under
// their own heading. The form checks its fields only when confirm is pressed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/admin/sotra/sensors/models/sensor_panel_rules.h"

namespace ulvi {
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi
namespace ulvi::usecase {
struct MoveAndRenameRoomToRoomsetParameters;
struct MoveAndRenameRoomToRoomsetResult;
struct RoomsetCreateData;
struct RoomsetCreateResult;
}  // namespace ulvi::usecase

namespace tevra::admin::sotra {

struct TargetEntry {
  std::string label;  // the care unit's label, "—" without one
  bool isStock = false;
  std::shared_ptr<ulvi::ObservableRoomset> roomset;
  std::string key() const;  // the care unit's oid
  friend bool operator==(const TargetEntry& a, const TargetEntry& b) { return a.key() == b.key(); }
};

// One line of the target drop-down: an entry, or the disabled stock heading (no entry).
struct TargetItem {
  std::optional<TargetEntry> entry;
  std::string text;  // the entry's label; for the heading, empty (the view writes "— <heading> —")
  friend bool operator==(const TargetItem&, const TargetItem&) = default;
};

class MoveSensorPanelStore : public std::enable_shared_from_this<MoveSensorPanelStore> {
 public:
  struct Services {
    // Default: the locator's CurrentOrganizationInterface.
    std::function<std::shared_ptr<ulvi::ObservableOrganization>()> currentOrganization{};
    // Defaults: the use cases.
    std::function<base::async::Task<ulvi::usecase::MoveAndRenameRoomToRoomsetResult>(
        ulvi::usecase::MoveAndRenameRoomToRoomsetParameters)>
        moveAndRename{};
    std::function<base::async::Task<ulvi::usecase::RoomsetCreateResult>(ulvi::usecase::RoomsetCreateData)>
        createRoomset{};
  };

  static std::shared_ptr<MoveSensorPanelStore> create(std::shared_ptr<ulvi::ObservableRoom> room, bool install);
  static std::shared_ptr<MoveSensorPanelStore> create(std::shared_ptr<ulvi::ObservableRoom> room, bool install,
                                                      Services services);
  ~MoveSensorPanelStore();

  const std::shared_ptr<ulvi::ObservableRoom>& room() const { return room_; }
  bool install() const { return install_; }

  // ---- tracked reads ----
  const std::string& label() const { return label_.get(); }
  const std::optional<TargetEntry>& selected() const { return selected_.get(); }
  bool saving() const { return saving_.get(); }
  const std::optional<PanelError>& error() const { return error_.get(); }
  // The field errors of the last confirm ("sotra.wifi_form.required"), none while valid.
  const std::optional<std::string>& targetError() const { return targetError_.get(); }
  const std::optional<std::string>& labelError() const { return labelError_.get(); }
  std::optional<std::string> currentRoomsetOid() const;
  std::vector<TargetEntry> entries() const;
  std::vector<TargetItem> dropdownItems() const;

  // ---- actions ----
  void setLabel(std::string label);
  void select(std::optional<TargetEntry> entry);
  // True once moved (the panel then closes with true); false when the form is not valid or the move failed.
  base::async::Task<bool> submit();
  // `name` as typed in the creation dialog (trimmed here; blank creates nothing).
  base::async::Task<void> createRoomset(std::string name);
  void dispose();

 private:
  MoveSensorPanelStore(std::shared_ptr<ulvi::ObservableRoom> room, bool install, Services services);

  std::shared_ptr<ulvi::ObservableRoom> room_;
  bool install_;
  Services services_;
  bool disposed_ = false;
  base::rx::Observable<std::string> label_;
  base::rx::Observable<std::optional<TargetEntry>> selected_{std::nullopt, "_MoveSensorPanelState._selected"};
  base::rx::Observable<bool> saving_{false, "_MoveSensorPanelState._saving"};
  base::rx::Observable<std::optional<PanelError>> error_{std::nullopt, "_MoveSensorPanelState._error"};
  base::rx::Observable<std::optional<std::string>> targetError_{std::nullopt, "_MoveSensorPanelState.targetError"};
  base::rx::Observable<std::optional<std::string>> labelError_{std::nullopt, "_MoveSensorPanelState.labelError"};
};

// The text with the blanks around it removed.
std::string trimmed(const std::string& text);

}  // namespace tevra::admin::sotra
