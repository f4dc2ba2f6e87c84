/*
 * Describes each alert kind by one constant table row, from which the accessors read code, name
 * and translation keys. The lookups go the other way, scanning values() in order and returning the
 * first match. An AlertType itself carries only its enum value, so copies are cheap and the texts
 * live in static storage.
 */
#include "ulvi_common/constants/alert_type.h"

#include "ulvi_common/constants/translator.h"

namespace ulvi {
namespace {

struct Row {
  int code;
  std::string_view name;
  std::string_view nameKey;
  std::string_view shortNameKey;
};

// Indexed by AlertType::Value.
constexpr std::array<Row, 6> kRows{{
    {0, "unknown", "tevra.unknown", "tevra.unknown"},
    {3, "orientationChange", "tevra.orientation_change", "common.alert.type.oc.short"},
    {4, "bedExit", "common.alert.type.bedexit", "common.alert.type.bed_exit"},
    {5, "fall", "common.alert.type.fall", "common.alert.type.fall"},
    {7, "longTermMissing", "common.alert.type.longtermmissing", "tevra.ltm"},
    {11, "noBedReturn", "common.alert.type.nobedreturn", "common.alert.type.nbr.short"},
}};

// The index is the enum position, not the server code: fall is at position 3 and has code 5, so
// the rows must follow the enum's order.
const Row& row(AlertType t) { return kRows[static_cast<std::size_t>(t.value())]; }

}  // namespace

const std::array<AlertType, 6>& AlertType::values() {
  // Both lookups scan this list, so a kind left out of it would come back as unknown.
  static constexpr std::array<AlertType, 6> all{unknown, orientationChange, bedExit,
                                                fall,    longTermMissing,   noBedReturn};
  return all;
}

AlertType AlertType::fromInt(int code) {
  for (auto t : values())
    if (t.code() == code) return t;
  return unknown;
}

AlertType AlertType::fromTranslatedString(std::string_view text) {
  for (auto t : values()) {
    // Compares with what translate() returns at the time of the call; when two kinds share a text,
    // the earlier one wins.
    if (translate(t.nameKey()) == text) return t;
    if (translate(t.shortNameKey()) == text) return t;
  }
  return unknown;
}

int AlertType::code() const { return row(*this).code; }
std::string_view AlertType::name() const { return row(*this).name; }
std::string_view AlertType::nameKey() const { return row(*this).nameKey; }
std::string_view AlertType::shortNameKey() const { return row(*this).shortNameKey; }
std::string AlertType::getName() const { return translate(nameKey()); }
std::string AlertType::toString() const { return "AlertType." + std::string(name()); }

}  // namespace ulvi
