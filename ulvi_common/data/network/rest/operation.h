#pragma once

// What an operation's source file includes: the client with its call helper, the answer kinds, and the
// whole JSON library for raw JSON answers.
#include <optional>
#include <type_traits>

#include "base/json/json.h"
#include "ulvi_common/data/network/rest/answer.h"
#include "ulvi_common/data/network/rest/query_value.h"
#include "ulvi_common/data/network/rest/rest_client.h"
#include "ulvi_common/data/network/wire/wire_enum.h"

namespace ulvi::rest {

// A generated enumeration as a query value: its wire text or number; absent (or the unknown member) is
// left out.
template <class E>
requires std::is_enum_v<E> QueryValue enumQueryValue(const std::optional<E>& value) {
  if (!value) return {};
  return QueryValue::fromJson(ulvi::wire::enumToJson(*value));
}

}  // namespace ulvi::rest
