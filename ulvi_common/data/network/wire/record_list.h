#pragma once

// A list answer read record by record: a record that does not read is left out and named by its path, the
// others kept, so that one wrong value costs one record, not the answer. Optional flags of the wrong type
// read as absent (AbsentForMistypedFlags) and are named too. Pure: the caller logs what was left out.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ulvi_common/data/network/wire/schema.h"

namespace ulvi::wire {

template <class R>
struct RecordList {
  std::vector<R> records;
  // One line per record left out: its path in the answer and the fault, never the value.
  std::vector<std::string> skipped;
  // One line per flag read as absent: the record's path, the member and the fault.
  std::vector<std::string> absentFlags;
};

namespace detail {
// Calls `each` with every element of the array at `path` (keys from the top object); `read` reads one element
// into a record and throws ReadError. No array there (absent or null on the way): no call. Throws
// base::json::JsonError when the text is not JSON, ReadError when a value on the way is of the wrong type.
void readListElements(std::string_view text, std::initializer_list<std::string_view> path,
                      const std::function<void(const DomValue* dom, const Json* json, const std::string& at)>& each);
void readListElement(const Schema& schema, const DomValue* dom, const Json* json, void* record);
}  // namespace detail

template <class R>
RecordList<R> readRecordList(std::string_view text, std::initializer_list<std::string_view> path) {
  RecordList<R> out;
  detail::readListElements(text, path, [&](const DomValue* dom, const Json* json, const std::string& at) {
    AbsentForMistypedFlags flags;
    R record{};
    try {
      detail::readListElement(R::wireSchema(), dom, json, &record);
    } catch (const ReadError& e) {
      out.skipped.push_back(at + (e.path().empty() ? "" : (e.path().front() == '[' ? "" : ".") + e.path()) + ": " +
                            e.problem());
      return;
    }
    for (auto& note : flags.takeNotes()) out.absentFlags.push_back(at + ": " + note);
    out.records.push_back(std::move(record));
  });
  return out;
}

}  // namespace ulvi::wire
