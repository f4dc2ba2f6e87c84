// Every record and envelope of the account group builds its field table and writes a sample with every
// member set back key for key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/ulvi_common/data/support/catalog_checks.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/admin_room.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/invitation.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/organization.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user.h"
#include "ulvi_common/data/network/apis/ulvi_api/records/ulvicore/accounts/user_update_request.h"
#include "ulvi_common/data/network/wire/record_catalog.h"
#include "ulvi_common/data/network/wire/sample_json.h"

namespace ulvi::wire {
namespace {

using base::json::Json;

TEST(AccountCatalogTest, EveryRecordWritesAFullSampleBack) {
  const auto names = tevra::test::expectCatalogRoundTrips({3});
  // The group's envelopes are registered beside their payloads.
  tevra::test::expectNamesRegistered(
      names, {"ulvicore::UserUpdateRequest", "ulvicore::ProcessResetPasswordRequestRequest",
              "ulvicore::AdminOrganizationUpdateDto", "ULVIResponse<list of ulvicore::User>",
              "ULVIResponse<list of ulvicore::GetInvitationsAnwser>",
              "ULVIResponse<ulvicore::EntityListResponseAdminUserDto>", "ULVIResponse<ulvicore::AdminRoomDto>"});
}

}  // namespace
}  // namespace ulvi::wire
