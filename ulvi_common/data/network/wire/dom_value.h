#pragma once

// A value of simdjson's DOM, as the record engine reads it. Heavy (simdjson.h): only the engine's .cpp files
// and readers of outside text include it; record headers see the forward declaration in schema.h.
#include "base/json/json_dom.h"

namespace ulvi::wire {

struct DomValue {
  simdjson::dom::element element;
};

}  // namespace ulvi::wire
