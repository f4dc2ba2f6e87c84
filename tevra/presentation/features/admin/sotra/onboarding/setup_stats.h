#pragma once

// How far an organization's sensor installation has come, worked out afresh from the live records whenever a
// screen asks (nothing is stored): the rooms of all its roomsets, those in care units, the number of care units,
// and the tests a sensor's room passes on its way from stock to production. Roomsets whose label starts with "_"
// are stock: sensors not yet placed in a care unit.

#include <memory>
#include <vector>

namespace ulvi {
struct CustomizationStatus;
class ObservableOrganization;
class ObservableRoom;
}  // namespace ulvi

namespace tevra::admin::sotra {

struct SetupStats {
  // Every room of every roomset of the organization (no user-rights filter), in roomset then room order,
  // stock rooms included.
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> allRooms;
  // The rooms of the care units (label not starting with "_"; a roomset without a label is a care unit).
  std::vector<std::shared_ptr<ulvi::ObservableRoom>> unitRooms;
  int careUnitCount = 0;

  static SetupStats from(const ulvi::ObservableOrganization& organization);
};

// A label other than the host name the sensor came with.
bool isLabelled(const ulvi::ObservableRoom& room);
// Oriented or calibrated.
bool isOriented(const ulvi::ObservableRoom& room);
// Online, labelled, oriented and calibrated.
bool isProductionValidated(const ulvi::ObservableRoom& room);
// Labelled with a label not starting with "_", and in one of the care units.
bool isLabelledInUnit(const ulvi::ObservableRoom& room, const SetupStats& stats);
// Has a room oid and the current version of at least one configuration delivered.
bool isConfigured(const ulvi::ObservableRoom& room, const std::vector<ulvi::CustomizationStatus>& statuses);

}  // namespace tevra::admin::sotra
