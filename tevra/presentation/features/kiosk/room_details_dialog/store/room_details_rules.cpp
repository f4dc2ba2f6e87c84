/*
 * Derives the dialog's texts and choices afresh on each call and keeps no state about the room.
 * careUnitLabel is the shared piece: the current unit, the list of possible targets and the lookup
 * in saveRoomSetChange all depend on it giving the same text, so a change to it affects all three.
 * Missing organizations, roomsets or channels lead to empty or fallback results instead of errors.
 */
#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_rules.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

#include "ulvi_common/core/models/observables/observable_notification_channel.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"

namespace tevra::kiosk::details {

namespace {
// An empty string counts as absent: a label of "" with serial "S1" gives "S1". The callers read
// all the values before the call, so a tracked reader also depends on the serial while the label
// wins.
std::string firstOf(std::initializer_list<std::optional<std::string>> values, std::string fallback) {
  for (const auto& v : values) {
    if (v && !v->empty()) return *v;
  }
  return fallback;
}
}  // namespace

std::string headerRoomName(const ulvi::ObservableRoom& room) { return firstOf({room.label(), room.serial()}, "Room"); }

std::string renameSeed(const ulvi::ObservableRoom& room) { return firstOf({room.label(), room.serial()}, ""); }

std::string spokenTextHint(const ulvi::ObservableRoom& room) {
  return firstOf({room.label(), room.roomOid(), room.oid()}, "Room");
}

std::string careUnitLabel(const ulvi::ObservableRoomset& roomset) {
  // Only an absent label falls back to the oid; a label that is present but empty is returned as
  // it is, unlike in firstOf.
  if (auto label = roomset.label()) return *label;
  return roomset.oid();
}

std::string currentCareUnitLabel(const ulvi::ObservableRoom& room) {
  auto roomset = room.roomset();
  return roomset ? careUnitLabel(*roomset) : std::string();
}

std::vector<std::string> availableCareUnits(const ulvi::ObservableRoom& room, const ulvi::ObservableOrganization* org) {
  std::vector<std::string> out;
  if (!org) return out;
  const std::string current = currentCareUnitLabel(room);
  auto sets = org->roomSets();
  if (!sets) return out;
  for (const auto& roomset : *sets) {
    if (!roomset) continue;
    std::string label = careUnitLabel(*roomset);
    // Units are compared by label, not by identity, so another unit with the same label as the
    // room's own is left out too. With current "A", the sets "A", "_spare", "B" give just "B".
    if (label == current || label.starts_with("_")) continue;
    out.push_back(std::move(label));
  }
  return out;
}

std::vector<std::string> spokenTextLanguages(
    const ulvi::ObservableOrganization* org,
    const std::vector<std::shared_ptr<ulvi::ObservableNotificationChannel>>* channels) {
  static const std::vector<std::string> kAll{"en", "fr", "nl"};
  std::set<std::string> used;
  if (org) {
    try {
      // Throwing here sends a missing list to the same fallback as a read that fails. Without an
      // organization this block is skipped, and the result is "en" alone.
      if (!channels) throw std::runtime_error("no channel list");
      const std::string& label = org->organizationLabel();
      for (const auto& channel : *channels) {
        if (!channel || channel->organizationLabel() != label) continue;
        if (auto lang = channel->preferedLanguage(); !lang.empty()) used.insert(std::move(lang));
      }
    } catch (const std::exception&) {
      // Codes gathered before the failure stay in the set, which does no harm as all three are
      // added anyway.
      used.insert(kAll.begin(), kAll.end());
    }
  }
  std::vector<std::string> out;
  // Walking kAll fixes the order and drops other codes: channels preferring "nl", "de" and "en"
  // give "en", "nl". The match is exact, so "FR" does not count as "fr".
  for (const auto& code : kAll) {
    if (used.count(code)) out.push_back(code);
  }
  // Never a card without a field, whatever the channels prefer.
  if (out.empty()) out.push_back("en");
  return out;
}

std::string languageName(const std::string& code) {
  if (code == "en") return "English";
  // untranslated: each language by its own name
  if (code == "fr") return "Français";
  if (code == "nl") return "Nederlands";
  std::string upper = code;
  // The lambda takes an unsigned char because std::toupper is undefined for negative values, which
  // a plain char can hold.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

std::string spokenTextOf(const ulvi::ObservableRoom& room, const std::string& code) {
  const ulvi::SpokenTextOver texts = room.spokenTextOverrides();
  if (code == "en") return texts.spokenTextEn;
  if (code == "fr") return texts.spokenTextFr;
  if (code == "nl") return texts.spokenTextNl;
  return {};
}

}  // namespace tevra::kiosk::details
