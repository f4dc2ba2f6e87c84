#pragma once

// What the smart-card monitor reports: a reader appearing or going, a card read (its UID) and a card taken out.

#include <string>
#include <variant>

namespace ulvi {

struct ReaderConnected {
  friend bool operator==(const ReaderConnected&, const ReaderConnected&) = default;
};
struct ReaderDisconnected {
  friend bool operator==(const ReaderDisconnected&, const ReaderDisconnected&) = default;
};
struct CardInserted {
  std::string uid;
  bool belgianEid = false;
  friend bool operator==(const CardInserted&, const CardInserted&) = default;
};
struct CardRemoved {
  friend bool operator==(const CardRemoved&, const CardRemoved&) = default;
};

using SmartCardEvent = std::variant<ReaderConnected, ReaderDisconnected, CardInserted, CardRemoved>;

// "ReaderConnected", "ReaderDisconnected", "CardRemoved", "CardInserted(uid: ...AB12, belgianEid: false)": a
// UID shows only its last 4 characters.
std::string toString(const SmartCardEvent& event);

// "..." and the last 4 characters of a UID (the whole UID when it has 4 or fewer), as logs show one.
std::string maskedUid(const std::string& uid);

}  // namespace ulvi
