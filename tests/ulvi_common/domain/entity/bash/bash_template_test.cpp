/*
 * Checks that a bash template survives JSON decoding and encoding unchanged, and that hardware
 * codes and host names lead to the right hardware type. The template tests share one literal: each
 * parses a fresh copy, changes a single key and decodes again, so a failure points at that key.
 * Decoding raises wire::ReadError for null or wrongly typed values in the keys listed, but takes a
 * hardware code it does not know as unknown.
 */
#include "ulvi_common/domain/entity/bash/bash_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"

using namespace ulvi;
using base::json::Json;

namespace {

// Must stay in the exact form the encoder writes, because the round trip compares it as a string:
// same key order, explicit nulls, no spaces. createdAt ends in Z and updatedAt does not, so both
// forms have to come back as they were read.
const char* kTemplate = R"({"id":"t1","label":"Restart camera","command":"systemctl restart cam","hardware":3,)"
                        R"("description":null,"timeoutMs":30000,"createdAt":"2025-03-01T10:00:00.000Z",)"
                        R"("updatedAt":"2025-03-02T08:30:00.250","createdBy":"ann","updatedBy":null,"isActive":true})";

}  // namespace

TEST(BashTemplate, RoundTripGivesTheSameKeysAndValues) {
  const auto t = BashTemplate::fromJson(Json::parse(kTemplate));
  EXPECT_EQ(t.hardware, HardwareType::orbbecPersee2);
  EXPECT_EQ(t.toJson().dump(), kTemplate);  // all eleven keys, nulls kept, times in ISO 8601
  EXPECT_EQ(BashTemplate::fromJson(t.toJson()), t);
  EXPECT_EQ(t.toString(), "BashTemplate(id: t1, label: Restart camera, hardware: HardwareType.orbbecPersee2)");

  auto json = Json::parse(kTemplate);
  json["hardware"] = 99;
  EXPECT_EQ(BashTemplate::fromJson(json).hardware, HardwareType::unknown);  // an unknown code is no failure
}

TEST(BashTemplate, RequiredKeysAndTypes) {
  // timeoutMs refuses 3000.0 although the value is whole, so the kind of number counts and not
  // just its value.
  for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{{"id", nullptr},
                                                                            {"command", nullptr},
                                                                            {"hardware", 1.5},
                                                                            {"hardware", "1"},
                                                                            {"timeoutMs", 3000.0},
                                                                            {"isActive", nullptr},
                                                                            {"isActive", "true"},
                                                                            {"createdAt", "yesterday"},
                                                                            {"updatedAt", nullptr}}) {
    SCOPED_TRACE(key + "=" + value.dump());
    auto json = Json::parse(kTemplate);
    json[key] = value;
    EXPECT_THROW((void)BashTemplate::fromJson(json), wire::ReadError);
  }
}

TEST(HardwareType, CodesAndHostNames) {
  for (HardwareType type :
       {HardwareType::unknown, HardwareType::kiosk, HardwareType::orbbecPersee, HardwareType::orbbecPersee2}) {
    EXPECT_EQ(hardwareTypeFromValue(hardwareCode(type)), type);
  }
  EXPECT_EQ(hardwareTypeLabel(HardwareType::orbbecPersee2), "Orbbec Persee 2");
  EXPECT_EQ(hardwareTypeLabel(HardwareType::unknown), "Inconnu");
  // The 2 in ORBPER2-0042 does not select orbbecPersee2, whereas orbp2r does. ORBP alone is too
  // short for either.
  EXPECT_EQ(hardwareTypeForHostName("orbp2r-0042"), HardwareType::orbbecPersee2);
  EXPECT_EQ(hardwareTypeForHostName("ORBPER2-0042"), HardwareType::orbbecPersee);
  EXPECT_EQ(hardwareTypeForHostName("OrbPer"), HardwareType::orbbecPersee);
  EXPECT_EQ(hardwareTypeForHostName("ORBP"), HardwareType::unknown);
  EXPECT_EQ(hardwareTypeForHostName("kiosk-01"), HardwareType::unknown);
}
