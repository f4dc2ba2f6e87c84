#pragma once

// Every wire record type that is linked into a program, for the checks that sweep all of them (the
// round-trip test, the record fuzzer). ULVI_WIRE_FIELDS registers records; envelopes are registered with
// ULVI_WIRE_REGISTER next to their payload. Only object files the program links are seen: a fuzzer links
// the record library whole.
#include <vector>

#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::wire {

struct CatalogEntry {
  const Schema& (*schema)();
  void* (*create)();  // a default-constructed record, for the generic operations
  void (*destroy)(void*);
};

template <class T>
const CatalogEntry& catalogEntryOf() {
  static constexpr CatalogEntry entry{&T::wireSchema, []() -> void* { return new T{}; },
                                      [](void* p) { delete static_cast<T*>(p); }};
  return entry;
}

class RecordCatalog {
 public:
  static void add(const CatalogEntry& entry);
  // Each registered type once, sorted by record name. Builds every schema, so a bad table throws here.
  static std::vector<const CatalogEntry*> all();
};

struct CatalogRegistration {
  explicit CatalogRegistration(const CatalogEntry& entry) { RecordCatalog::add(entry); }
};

}  // namespace ulvi::wire

#define ULVI_WIRE_CONCAT_(a, b) a##b
#define ULVI_WIRE_CONCAT(a, b) ULVI_WIRE_CONCAT_(a, b)
#define ULVI_WIRE_REGISTER(...)                                                                                       \
  namespace {                                                                                                         \
  const ::ulvi::wire::CatalogRegistration ULVI_WIRE_CONCAT(wireCatalogRegistration_,                                  \
                                                           __COUNTER__){::ulvi::wire::catalogEntryOf<__VA_ARGS__>()}; \
  }
