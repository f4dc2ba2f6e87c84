// Every record and envelope of the account group builds its field table and writes a sample with every
// member set back key for key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/generated_code/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

TEST(AccountCatalogTest, EveryRecordWritesAFullSampleBack) {
  std::vector<std::string> names;
  for (const CatalogEntry* entry : RecordCatalog::all()) {
    const Schema& schema = entry->schema();
    names.push_back(schema.name());
    SCOPED_TRACE(schema.name());
    const Json sample = sampleJson(schema, 3);
    void* first = entry->create();
    void* second = entry->create();
    readRecord(schema, sample, first);
    Json written;
    writeRecord(schema, first, written);
    EXPECT_EQ(written.dump(), sample.dump());
    readRecord(schema, written, second);
    EXPECT_TRUE(recordEquals(schema, first, second));
    EXPECT_EQ(recordHash(schema, first), recordHash(schema, second));
    entry->destroy(first);
    entry->destroy(second);
  }
  // The group's envelopes are registered beside their payloads.
  for (const char* name :
       {"ulvicore::UserUpdateRequest", "ulvicore::ProcessResetPasswordRequestRequest",
        "ulvicore::AdminOrganizationUpdateDto", "ULVIResponse<list of ulvicore::User>",
        "ULVIResponse<list of ulvicore::GetInvitationsAnwser>",
        "ULVIResponse<ulvicore::EntityListResponseAdminUserDto>", "ULVIResponse<ulvicore::AdminRoomDto>"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

}  // namespace
}  // namespace ulvi::wire
