#pragma once

// The texts and choices of the room details dialog, read live from the records (tracked reads).

#include <memory>
#include <string>
#include <vector>

namespace ulvi {
class ObservableNotificationChannel;
class ObservableOrganization;
class ObservableRoom;
class ObservableRoomset;
}  // namespace ulvi

namespace tevra::kiosk::details {

// The name the header shows: the room's label, else its serial, else "Room".
std::string headerRoomName(const ulvi::ObservableRoom& room);
// What the rename field starts with: the label, else the serial, else empty.
std::string renameSeed(const ulvi::ObservableRoom& room);
// The hint of the spoken-text fields: the label, else the roomOid, else the oid, else "Room".
std::string spokenTextHint(const ulvi::ObservableRoom& room);

// A care unit's display label: its label, else its oid.
std::string careUnitLabel(const ulvi::ObservableRoomset& roomset);
// The room's care unit's display label; empty without one.
std::string currentCareUnitLabel(const ulvi::ObservableRoom& room);
// The care units a room may move to: the organization's roomsets in their order, without the room's own and
// without stock ones (label starting with "_"). Empty without an organization.
std::vector<std::string> availableCareUnits(const ulvi::ObservableRoom& room, const ulvi::ObservableOrganization* org);

// The languages that get a spoken-text field, among "en", "fr" and "nl" in that order: those preferred by
// the organization's channels, "en" when none of the three is (all three when the channels cannot be read).
std::vector<std::string> spokenTextLanguages(
    const ulvi::ObservableOrganization* org,
    const std::vector<std::shared_ptr<ulvi::ObservableNotificationChannel>>* channels);

// "English", "Français", "Nederlands", else the code in capitals.
std::string languageName(const std::string& code);

// The spoken text of one language among the room's overrides ("en", "fr", "nl"; empty for others).
std::string spokenTextOf(const ulvi::ObservableRoom& room, const std::string& code);

}  // namespace tevra::kiosk::details
