// A list answer read record by record, and flags of the wrong type read as absent.
#include "ulvi_common/data/network/wire/record_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace ulvi::wire {
namespace {

using ulvicore::MessageDto;

// A record without an id shows up as a question mark, so it still takes its place in the
// comparison.
std::vector<std::string> ids(const RecordList<MessageDto>& list) {
  std::vector<std::string> out;
  for (const auto& m : list.records) out.push_back(m.id.value_or("?"));
  return out;
}

TEST(RecordListTest, ABadRecordCostsItselfAndAWrongFlagReadsAsAbsent) {
  // The last argument lists the keys that lead from the top of the answer to the list. Of the five
  // elements, 0 and 3 are kept, 1 and 4 have a member that cannot be read, and 2 is null.
  const auto list = readRecordList<MessageDto>(
      R"({"data":{"Messages":[{"id":"a","isResolved":1,"title":"A"},{"id":"b","counterValue":"two"},null,)"
      R"({"id":"c","isResolved":true},{"id":"d","createdAt":"yesterday"}]}})",
      {"data", "Messages"});
  EXPECT_EQ(ids(list), (std::vector<std::string>{"a", "c"}));
  // The 1 given for the flag is not taken as true. The flag is dropped while the title of the same
  // record survives.
  EXPECT_FALSE(list.records[0].isResolved.has_value());
  EXPECT_EQ(list.records[0].title, "A");
  EXPECT_EQ(list.records[1].isResolved, true);
  ASSERT_EQ(list.skipped.size(), 3u);
  // Searching backwards from position 0 matches only at the start, so this checks the prefix and
  // leaves the wording after it open. The index is the position in the answer, not among the kept
  // records, so the last note says 4.
  EXPECT_EQ(list.skipped[0].rfind("data.Messages[1].counterValue: ", 0), 0u) << list.skipped[0];
  EXPECT_EQ(list.skipped[1], "data.Messages[2]: null element");
  EXPECT_EQ(list.skipped[2].rfind("data.Messages[4].createdAt: ", 0), 0u) << list.skipped[2];
  ASSERT_EQ(list.absentFlags.size(), 1u);
  EXPECT_EQ(list.absentFlags[0].rfind("data.Messages[0]: ", 0), 0u) << list.absentFlags[0];
  EXPECT_NE(list.absentFlags[0].find("isResolved"), std::string::npos);
}

TEST(RecordListTest, AnswersWithoutAListReadEmptyAndAWrongShapeFailsAsAWhole) {
  // The path may end early at any step, through a missing key or a null, and that counts as an
  // empty list with nothing skipped.
  for (const char* text : {R"({})", R"({"data":null})", R"({"data":{}})", R"({"data":{"Messages":null}})"}) {
    const auto list = readRecordList<MessageDto>(text, {"data", "Messages"});
    EXPECT_TRUE(list.records.empty() && list.skipped.empty()) << text;
  }
  // A value of the wrong kind on the way to the list, or in its place, is an error of the whole
  // read and is not noted as a skipped record.
  EXPECT_THROW(readRecordList<MessageDto>(R"({"data":{"Messages":"x"}})", {"data", "Messages"}), ReadError);
  EXPECT_THROW(readRecordList<MessageDto>(R"({"data":[1]})", {"data", "Messages"}), ReadError);
  // Text that is not JSON fails in the parser, before any record is looked at, and so gives
  // another exception type.
  EXPECT_THROW(readRecordList<MessageDto>("<html>", {"data"}), base::json::JsonError);
}

// Outside a list read, a wrong flag still fails its record: the tolerance is the list readers' choice.
TEST(RecordListTest, AWrongFlagFailsARecordReadOnItsOwn) {
  EXPECT_THROW(MessageDto::fromJson(base::json::parseJsonLenient(R"({"id":"a","isResolved":1})")), ReadError);
  // The tolerance is switched on by this object and holds while it lives. It has to exist before
  // the read, and it collects a note for each flag it let pass.
  AbsentForMistypedFlags flags;
  const auto read = MessageDto::fromJson(base::json::parseJsonLenient(R"({"id":"a","isResolved":1,"title":"T"})"));
  EXPECT_FALSE(read.isResolved.has_value());
  EXPECT_EQ(read.title, "T");
  EXPECT_EQ(flags.notes().size(), 1u);
}

}  // namespace
}  // namespace ulvi::wire
