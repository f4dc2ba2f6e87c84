#pragma once

// The field rule every fleet merge shares, "incoming, else held", its small helpers, and the core room merge that
// the poll and the event streams both run, so a rule mended for one holds for the other.
// Only for the syncers' .cpp files.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/rooms/room.h"
#include "ulvi_common/data/network/wire/shared_record.h"

namespace ulvi::syncer::fleet_merge {

// The name a server gives a deleted reference.
inline constexpr std::string_view kDeletedMarker = "%$%DELETED";

inline std::int64_t epochMillis(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// A list for the log: its items joined by ", ", or "empty".
inline std::string joined(const std::vector<std::string>& list) {
  if (list.empty()) return "empty";
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + list[i];
  return out;
}

// Copies each listed member of `held` into `out` where `out` has none.
template <class T, class... M>
void keepHeld(T& out, const T* held, M T::*... members) {
  if (!held) return;
  ((out.*members ? void() : void(out.*members = held->*members)), ...);
}

template <class T>
const T* inner(const std::optional<T>& parent) {
  return parent ? &*parent : nullptr;
}
template <class T>
const T* inner(const ulvi::wire::SharedRecord<T>& parent) {
  return parent ? &*parent : nullptr;
}

// A stable state's code as the log line shows it.
template <class S>
std::string codeText(const std::optional<S>& state) {
  return state && state->code ? std::to_string(*state->code) : "null";
}

// The same alert: the same oid when both carry one, else the same capture.
template <class A>
bool sameAlert(const A& a, const A& b) {
  if (a.oid && b.oid) return *a.oid == *b.oid;
  return a.captureOID && b.captureOID && *a.captureOID == *b.captureOID;
}

// Who sends the room record: the parts differ in what an alert's calls keep and in the kiosk's admissions.
enum class RoomSource {
  poll,        // the core server's short poll
  coreStream,  // the core server's event stream
  kioskStream  // the kiosk's event stream: its admissions come whole
};

// The first admission of a held and an incoming record of one stay, merged field by field.
ulvicore::Admission mergeAdmission(const ulvicore::Admission& held, const ulvicore::Admission& incoming,
                                   RoomSource source, const std::optional<std::string>& organizationLabel,
                                   const std::optional<std::string>& roomOid);

// A new room record from the held one (may be absent) and the incoming one; the organization label serves only
// the stable state's log line.
ulvicore::Room mergeRoom(const ulvicore::Room* held, ulvicore::Room incoming, RoomSource source,
                         const std::optional<std::string>& organizationLabel);

}  // namespace ulvi::syncer::fleet_merge
