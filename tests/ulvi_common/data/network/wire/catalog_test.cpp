// Every record type linked into this program reads a sample with every member set and writes it back key
// for key; the converter's factory map.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/catalog_checks.h"
#include "tests/ulvi_common/data/support/wire_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/message.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/notification_preference.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/sensor.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/ulvi_response.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/version_info.h"
#include "ulvi_common/data/network/wire/factory_map.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;
using tevra::test::json;

TEST(RecordCatalogTest, EveryRecordRoundTripsAFullSample) {
  // A catalog with nothing in it would pass the round trips without a check, so the names that
  // were visited are returned and some are looked up: plain records, an envelope under its wire
  // name, and the test record Kinds.
  const auto names = tevra::test::expectCatalogRoundTrips();
  // Registration reaches records and envelopes alike (of the object files this program links).
  tevra::test::expectNamesRegistered(names, {"ulvicore::Sensor", "ulvicore::MessageDto", "ulvicore::IImageReponse",
                                             "ULVIResponse<ulvicore::GetMessagesResponse>", "wiretest::Kinds"});
}

TEST(FactoryMapTest, FirstRegistrationWinsAndMissingTypesAreNamed) {
  FactoryMap map;
  EXPECT_FALSE(map.contains<ulvicore::ULVIResponseVersionInfo>());
  map.add<ulvicore::ULVIResponseVersionInfo>();
  // A second factory for the same type, returning an int that could not be taken out as the
  // record. That the decode below still gives the tag t shows that this one was ignored.
  map.add(typeid(ulvicore::ULVIResponseVersionInfo), [](const Json&) -> std::any { return 0; });
  const auto answer = map.decode<ulvicore::ULVIResponseVersionInfo>(json(R"({"data":{"Tag":"t"}})"));
  EXPECT_EQ(answer.data->tag, "t");
  // An error of the record's own reader comes out of the map as it is, not as a missing factory.
  EXPECT_THROW((void)map.decode<ulvicore::ULVIResponseVersionInfo>(json(R"({"status":"x"})")), ReadError);

  map.add<ulvicore::Sensor>();
  // The null element is passed over: three elements give two records, and the second is b. A list
  // inside an envelope is stricter and fails on a null.
  const auto sensors = map.decodeList<ulvicore::Sensor>(json(R"([{"duid":"a"},null,{"duid":"b"}])"));
  ASSERT_EQ(sensors.size(), 2u);
  EXPECT_EQ(sensors[1].duid, "b");

  // Written as try and catch because the message matters too. It has to name the C++ type that was
  // asked for, here in its demangled spelling with the blank between the closing brackets.
  try {
    (void)map.decode<ulvicore::ULVIResponseBoolean>(json("{}"));
    FAIL() << "no factory, no error";
  } catch (const MissingFactoryError& e) {
    EXPECT_NE(std::string(e.what()).find("Envelope<std::optional<bool> >"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace ulvi::wire
