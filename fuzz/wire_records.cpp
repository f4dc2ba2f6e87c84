// The first two bytes pick a record type of the catalog (every record of both servers), the rest is JSON text. A read
// gives a record or a ReadError, nothing else; a record that was read writes and reads back to an equal record, and
// prints as JSON text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/schema.h"

namespace {

using base::json::Json;
using namespace ulvi::wire;

struct Instance {
  explicit Instance(const CatalogEntry& e) : entry(e), record(e.create()) {}
  ~Instance() { entry.destroy(record); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  const CatalogEntry& entry;
  void* record;
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<const CatalogEntry*> entries = RecordCatalog::all();
  if (size < 2 || entries.empty()) return 0;
  const CatalogEntry& entry = *entries[(data[0] | data[1] << 8) % entries.size()];
  const Schema& schema = entry.schema();
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  // The converter's own parse, so that its bounds are what is fuzzed.
  Json json;
  try {
    json = base::json::parseJsonLenient(text);
  } catch (const base::json::JsonError&) {
    return 0;
  }

  // The DOM reader of outside text reads exactly what the Json reader reads.
  Instance fromText(entry);
  bool textReads = true;
  try {
    readRecordText(schema, text, fromText.record);
  } catch (const ReadError&) {
    textReads = false;
  }

  Instance first(entry);
  try {
    readRecord(schema, json, first.record);
  } catch (const ReadError&) {
    check(!textReads);
    return 0;
  }
  check(textReads && recordEquals(schema, first.record, fromText.record));
  Json written;
  writeRecord(schema, first.record, written);
  Instance second(entry);
  readRecord(schema, written, second.record);  // a written record always reads back
  check(recordEquals(schema, first.record, second.record));
  check(recordHash(schema, first.record) == recordHash(schema, second.record));

  // The text form is JSON text (secret members masked), so it parses.
  check(!Json::parse(recordToString(schema, first.record), nullptr, false).is_discarded());
  return 0;
}
