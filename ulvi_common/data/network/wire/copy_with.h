#pragma once

// The rule shared by the records' copyWith: a given value replaces the member, an absent one keeps it, so a
// copy never clears a member. Only for the records' .cpp files.
#include <optional>
#include <utility>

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
