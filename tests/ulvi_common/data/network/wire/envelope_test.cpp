/*
 * Pins how an envelope of data, status, message and code is read from JSON and written back, with
 * a list of records, a single record, a boolean and a text as its payload. Each test passes JSON
 * to fromJson and then looks at the fields, the written text or the path of the error. A list
 * payload is always present and is written even when empty, while a single payload can be absent
 * and is then left out. The written order is fixed and does not depend on the order of the input.
 */
#include "ulvi_common/data/network/wire/envelope.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"

namespace ulvicore {
namespace {

using tevra::test::expectReadFails;
using tevra::test::expectRoundTrip;
using tevra::test::json;
using SensorList = Envelope<std::vector<Sensor>>;

TEST(EnvelopeTest, EmptyAnswers) {
  const auto single = ULVIResponseVersionInfo::fromJson(json("{}"));
  EXPECT_FALSE(single.data || single.status || single.message || single.code);
  EXPECT_EQ(single.toString(), "{}");
  // The third text has its keys in capitals. Keys are matched by letter case, so these count as
  // unknown and the answer reads as empty.
  for (const char* given : {"{}", R"({"data":null})", R"({"Data":[{"duid":"d"}],"Status":1})"}) {
    const auto list = SensorList::fromJson(json(given));
    EXPECT_TRUE(list.data.empty()) << given;
    EXPECT_FALSE(list.status) << given;
    EXPECT_EQ(list.toString(), R"({"data":[]})") << given;
  }
}

TEST(EnvelopeTest, ReadsAndWritesInOrder) {
  // Numbers are cut to integers, so 4.9 gives 4 and 200.0 gives 200. The unknown key extra is
  // dropped, and the keys come in another order than they are written in.
  const auto read = SensorList::fromJson(
      json(R"({"code":4.9,"message":"ok","status":200.0,"data":[{"duid":"a"},{"duid":"b"}],"extra":1})"));
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.code, 4);
  ASSERT_EQ(read.data.size(), 2u);
  EXPECT_EQ(read.toString(), R"({"data":[{"duid":"a"},{"duid":"b"}],"status":200,"message":"ok","code":4})");
  expectRoundTrip<SensorList>(read.toJson());
  expectRoundTrip<ULVIResponseVersionInfo>(json(R"({"data":{"Version":"1.2"},"status":200,"message":"m","code":0})"));

  // The same records in another order make another answer.
  const auto swapped =
      SensorList::fromJson(json(R"({"code":4,"message":"ok","status":200,"data":[{"duid":"b"},{"duid":"a"}]})"));
  // The order of the keys plays no part in this. Only the order of the two records differs from
  // the first answer.
  EXPECT_FALSE(read == swapped);
}

TEST(EnvelopeTest, ReadFailures) {
  // The second argument is the path that the error must report. List positions count from zero,
  // and the keys of a nested record follow after a dot.
  expectReadFails<SensorList>(json(R"({"status":"200"})"), "status");
  expectReadFails<SensorList>(json(R"({"code":"4"})"), "code");
  expectReadFails<SensorList>(json(R"({"message":5})"), "message");
  // One null element fails the whole answer here, whereas the record list reader skips it and goes
  // on.
  expectReadFails<SensorList>(json(R"({"data":[{"duid":"a"},null]})"), "data[1]");
  expectReadFails<SensorList>(json(R"({"data":[1]})"), "data[0]");
  expectReadFails<SensorList>(json(R"({"data":{"duid":"a"}})"), "data");
  expectReadFails<ULVIResponseVersionInfo>(json(R"({"data":[]})"), "data");
  expectReadFails<ULVIResponseVersionInfo>(json(R"({"data":{"Version":1}})"), "data.Version");
}

TEST(EnvelopeTest, BooleanAndTextPayloads) {
  // False is a value and not an absence: it is read, compared and written, while a null payload
  // leaves the key out.
  EXPECT_EQ(ULVIResponseBoolean::fromJson(json(R"({"data":false})")).data, false);
  EXPECT_EQ(ULVIResponseBoolean::fromJson(json(R"({"data":false})")).toString(), R"({"data":false})");
  EXPECT_EQ(ULVIResponseString::fromJson(json(R"({"data":"k1","status":200})")).toString(),
            R"({"data":"k1","status":200})");
  EXPECT_EQ(ULVIResponseBoolean::fromJson(json(R"({"data":null})")).toString(), "{}");
  expectReadFails<ULVIResponseBoolean>(json(R"({"data":"true"})"), "data");
  // There is no conversion between kinds, so neither 1 nor the text true passes for a boolean.
  expectReadFails<ULVIResponseBoolean>(json(R"({"data":1})"), "data");
  expectReadFails<ULVIResponseString>(json(R"({"data":5})"), "data");
  EXPECT_EQ(ULVIResponseBoolean::wireSchema().name(), "ULVIResponse<boolean>");
  EXPECT_EQ(SensorList::wireSchema().name(), "ULVIResponse<list of ulvicore::Sensor>");
}

}  // namespace
}  // namespace ulvicore
