#pragma once

// The catalog checks every record group's tests share: each record reads a generated sample with every member
// set, writes it back key for key, and reads that again into an equal record with an equal hash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace tevra::test {

// One record of a catalog entry, destroyed with it.
struct CatalogInstance {
  explicit CatalogInstance(const ulvi::wire::CatalogEntry& e) : entry(e), record(e.create()) {}
  ~CatalogInstance() { entry.destroy(record); }
  CatalogInstance(const CatalogInstance&) = delete;
  CatalogInstance& operator=(const CatalogInstance&) = delete;
  const ulvi::wire::CatalogEntry& entry;
  void* record;
};

// Runs the round trip for every record linked into the program, with each sample variant; returns the names of
// the records seen.
inline std::vector<std::string> expectCatalogRoundTrips(std::initializer_list<std::uint64_t> variants = {0, 1}) {
  using namespace ulvi::wire;
  std::vector<std::string> names;
  for (const CatalogEntry* entry : RecordCatalog::all()) {
    const Schema& schema = entry->schema();
    names.push_back(schema.name());
    SCOPED_TRACE(schema.name());
    for (std::uint64_t variant : variants) {
      const base::json::Json sample = sampleJson(schema, variant);
      CatalogInstance first(*entry), second(*entry);
      readRecord(schema, sample, first.record);
      base::json::Json written;
      writeRecord(schema, first.record, written);
      EXPECT_EQ(written.dump(), sample.dump());
      readRecord(schema, written, second.record);
      EXPECT_TRUE(recordEquals(schema, first.record, second.record));
      EXPECT_EQ(recordHash(schema, first.record), recordHash(schema, second.record));
      // Outside text is read from simdjson's DOM: the same record as from the Json.
      CatalogInstance fromText(*entry);
      readRecordText(schema, sample.dump(), fromText.record);
      EXPECT_TRUE(recordEquals(schema, first.record, fromText.record));
    }
  }
  return names;
}

// Every name of `expected` is among `names`.
inline void expectNamesRegistered(const std::vector<std::string>& names, std::initializer_list<const char*> expected) {
  for (const char* name : expected) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The names of every record linked into the program.
inline std::vector<std::string> catalogNames() {
  std::vector<std::string> names;
  for (const ulvi::wire::CatalogEntry* entry : ulvi::wire::RecordCatalog::all())
    names.push_back(entry->schema().name());
  return names;
}

// The round trip through a record type's own reader, writer, equality and hash.
template <class T>
void expectSampleRoundTrips() {
  const ulvi::wire::Schema& schema = T::wireSchema();
  SCOPED_TRACE(schema.name());
  for (std::uint64_t variant : {0, 1}) {
    const base::json::Json sample = ulvi::wire::sampleJson(schema, variant);
    const T first = T::fromJson(sample);
    const base::json::Json written = first.toJson();
    EXPECT_EQ(written.dump(), sample.dump());
    const T second = T::fromJson(written);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.hashCode(), second.hashCode());
  }
}

template <class... T>
void expectSamplesRoundTrip() {
  (expectSampleRoundTrips<T>(), ...);
}

}  // namespace tevra::test
