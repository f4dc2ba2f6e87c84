#pragma once

// The field rule both fleet merges share: "incoming, else held". Only for the fleet syncers' .cpp files.

#include <optional>
#include <string>

namespace ulvi::syncer::fleet_merge {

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

}  // namespace ulvi::syncer::fleet_merge
