#pragma once

// The Json alias without the whole of nlohmann: for headers that only pass Json by reference.
#include <nlohmann/json_fwd.hpp>

namespace base::json {

// Objects keep their insertion order, so what we write reads the way it was built.
using Json = nlohmann::ordered_json;

}  // namespace base::json
