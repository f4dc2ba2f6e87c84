#pragma once

// The questions the record engine asks of a value in either of its two forms (nlohmann's tree or simdjson's
// DOM), shared by the scalar readers and the enumerations.
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/dom_value.h"

namespace ulvi::wire {

inline bool isString(const base::json::Json& v) { return v.is_string(); }
inline bool isString(const DomValue& v) { return v.element.is_string(); }
inline std::string_view textOf(const base::json::Json& v) { return v.get_ref<const std::string&>(); }
inline std::string_view textOf(const DomValue& v) { return v.element.get_string().value_unsafe(); }

}  // namespace ulvi::wire
