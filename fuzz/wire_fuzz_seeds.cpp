// wire_fuzz_seeds DIR: writes seeds for each record type of the catalog (its two selector bytes and a full sample)
// into DIR, and DIR/wire_records.dict with every key, for `wire_records DIR -dict=DIR/wire_records.dict`.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const auto entries = ulvi::wire::RecordCatalog::all();
  std::set<std::string> keys;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& schema = entries[i]->schema();
    for (const auto& field : schema.fields()) keys.emplace(field.key);
    for (int variant = 0; variant < 2; ++variant) {
      std::ofstream out(dir + "/seed_" + std::to_string(i) + "_" + std::to_string(variant), std::ios::binary);
      out << static_cast<char>(i & 0xff) << static_cast<char>(i >> 8)
          << base::json::dumpJson(ulvi::wire::sampleJson(schema, variant, 2));
    }
  }
  std::ofstream dict(dir + "/wire_records.dict");
  for (const auto& key : keys) dict << "\"\\\"" << key << "\\\"\"\n";
  std::printf("%zu record types, %zu keys\n", entries.size(), keys.size());
  return 0;
}
