#pragma once

// The rule shared by the records' copyWith: a given value replaces the member, an absent one keeps it, so a
// copy never clears a member. Only for the records' .cpp files.
//
// ULVI_WIRE_COPY_WITH(T, MEMBERS) defines T::copyWith(Changes) over a member list (member_list.h): one overlay
// of every member the changes hold; the list's KEPT members come from the copied record.
#include <optional>
#include <utility>

#include "ulvi_common/data/network/wire/member_list.h"
#include "ulvi_common/data/network/wire/shared_record.h"

namespace ulvi::wire {

template <class T>
void replaceIfGiven(std::optional<T>& member, std::optional<T>& given) {
  if (given) member = std::move(given);
}

template <class T>
void replaceIfGiven(SharedRecord<T>& member, std::optional<T>& given) {
  if (given) member = std::move(*given);
}

}  // namespace ulvi::wire

#define ULVI_WIRE_REPLACE_IF_GIVEN(Type, name) ::ulvi::wire::replaceIfGiven(out.name, changes.name);
#define ULVI_WIRE_COPY_WITH(T, MEMBERS)                                                  \
  T T::copyWith(Changes changes) const {                                                 \
    T out = *this; /* shared lists and records are shared, not copied */                 \
    MEMBERS(ULVI_WIRE_REPLACE_IF_GIVEN, ULVI_WIRE_REPLACE_IF_GIVEN, ULVI_WIRE_NO_MEMBER) \
    return out;                                                                          \
  }
