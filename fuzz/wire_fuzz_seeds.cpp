// wire_fuzz_seeds DIR: writes the seed corpora of the fuzzers into DIR:
//   DIR/wire_records/       each record type of the catalog (its two selector bytes and a full sample), and deeply
//                           nested values for every free-JSON member kind and at the top level
//   DIR/wire_records.dict   every key, for `wire_records DIR/wire_records -dict=DIR/wire_records.dict`
//   DIR/preferences_file/   a small settings file and a deeply nested one
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace {

// Far deeper than any answer; a reader that recurses per level would exhaust its stack here.
constexpr std::size_t kDeepNesting = 20000;

std::string deeplyNested(char open, char close) {
  std::string out;
  out.reserve(2 * kDeepNesting + 8);
  for (std::size_t i = 0; i < kDeepNesting; ++i) {
    out += open;
    if (open == '{') out += "\"a\":";
  }
  out += "1";
  out.append(kDeepNesting, close);
  return out;
}

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string selector(std::size_t i) { return {static_cast<char>(i & 0xff), static_cast<char>(i >> 8)}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const auto records = dir / "wire_records";
  const auto prefs = dir / "preferences_file";
  std::filesystem::create_directories(records);
  std::filesystem::create_directories(prefs);
  const std::string deepArray = deeplyNested('[', ']');
  const std::string deepObject = deeplyNested('{', '}');

  const auto entries = ulvi::wire::RecordCatalog::all();
  std::set<std::string> keys;
  std::size_t core = 0, open = 0;
  bool deepMemberWritten[2] = {false, false};  // a free-JSON value member, a free-JSON object member
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& schema = entries[i]->schema();
    if (schema.name().find("ulvicore::") != std::string::npos) ++core;
    if (schema.name().find("openapi::") != std::string::npos) ++open;
    for (const auto& field : schema.fields()) {
      keys.emplace(field.key);
      const bool object = field.ops->kind == ulvi::wire::Kind::object;
      if ((object || field.ops->kind == ulvi::wire::Kind::value) && !deepMemberWritten[object]) {
        deepMemberWritten[object] = true;
        write(records / ("deep_member_" + std::to_string(i)),
              selector(i) + "{\"" + std::string(field.key) + "\":" + (object ? deepObject : deepArray) + "}");
      }
    }
    for (int variant = 0; variant < 2; ++variant)
      write(records / ("seed_" + std::to_string(i) + "_" + std::to_string(variant)),
            selector(i) + base::json::dumpJson(ulvi::wire::sampleJson(schema, variant, 2)));
  }
  write(records / "deep_top", selector(0) + deepArray);
  std::ofstream dict(dir / "wire_records.dict");
  for (const auto& key : keys) dict << "\"\\\"" << key << "\\\"\"\n";

  write(prefs / "settings", R"({"language":"fr","volume":3,"ratio":0.5,"kiosk":true,"ids":["a","b"],"x":{"y":[1]}})");
  write(prefs / "deep", "{\"k\":" + deepObject + ",\"l\":" + deepArray + "}");
  std::printf("%zu record types (%zu of the core server, %zu of the open API), %zu keys\n", entries.size(), core, open,
              keys.size());
  // The fuzzer links every record group whole; a group that fell out of the link leaves its server unfuzzed.
  if (core == 0 || open == 0) {
    std::fprintf(stderr, "the catalog lacks the records of a server\n");
    return 1;
  }
  return 0;
}
