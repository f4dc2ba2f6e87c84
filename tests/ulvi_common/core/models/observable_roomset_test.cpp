/*
 * Checks how a roomset picks one record out of several stored under API instance keys, and derives
 * its label, ids, feature values and room list from it. The fixture ties a roomset to an
 * organization through the shared label "org"; a test stores records, then marks an instance as
 * ready, and the getters are expected to switch to that instance's record. Where a test reads
 * inside an autorun, it also proves that the read is tracked, because the captured values must
 * change with no further call. Room lists add a second step: references held by the roomset are
 * matched against rooms held by the organization.
 */
#include <gtest/gtest.h>

#include "base/json/json.h"
#include "base/rx/reaction.h"
#include "model_fakes.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"
#include "ulvi_common/core/models/observables/observable_roomset_records.h"
#include "ulvi_common/utils/logger.h"

namespace ulvi::test {
namespace {

struct RoomsetFixture : ::testing::Test, ModelWorld {
  RoomsetFixture() {
    org->setOrganizationLabel("org");
    fleet->orgs.push_back(org);
    rs->setOrganizationLabel("org");
    rs->setOid("core-1");
  }
  // Makes the given instance the serving one by storing organization data that is ready to migrate
  // under its key. Calling it again with the same key and false replaces that data, which sends
  // readers back to the open API record.
  void serveBy(const std::string& key, bool ready = true) {
    org->SourceDTO_ErpData().set(key, ulvicore::Organization{.readyToMigrate = ready});
  }
  std::shared_ptr<ObservableOrganization> org = std::make_shared<ObservableOrganization>();
  std::shared_ptr<ObservableRoomset> rs = std::make_shared<ObservableRoomset>();
};

// With no record stored, a getter returns its own fallback instead of failing, and these differ by
// field: a placeholder text, an empty value, nullopt, or a default such as 10 minutes.
TEST_F(RoomsetFixture, NoRecordGivesFallbacksAndLogs) {
  Logger logger;
  logger.setCategoryStatus("USER", true);
  Logger* previous = Logger::setInstance(&logger);
  EXPECT_EQ(rs->label(), "wtf");
  EXPECT_EQ(rs->roomsetOid(), "wtf");
  EXPECT_EQ(rs->timezone(), "");
  EXPECT_EQ(rs->createdAt(), std::nullopt);
  EXPECT_TRUE(rs->getAuthorizedUserId().empty());
  EXPECT_FALSE(rs->featBedExitEnabled());
  EXPECT_TRUE(rs->featFollowUpAlways());
  EXPECT_EQ(rs->featFollowUpWindowMinutes(), 10);
  EXPECT_EQ(rs->oldOid(), "");
  // This call has to stay the last getter before the log check, since back() looks at the newest
  // entry only.
  EXPECT_EQ(rs->getAuthorizedUserIdList(), std::vector<std::string>{});
  ASSERT_FALSE(logger.logHistory().empty());
  EXPECT_EQ(logger.logHistory().back().message, "Error in getAuthorizedUserIdList");
  // The logger is a local variable, so the global instance is put back before it goes out of
  // scope.
  Logger::setInstance(previous);
}

// Both records differ in each compared field, so a value taken from the wrong one shows up at
// once. The core record's migrationId equals the open record's oid, which marks them as the same
// roomset on two servers.
TEST_F(RoomsetFixture, BestRecordFollowsTheServingInstance) {
  rs->SourceDTO_Roomset().set(
      kOpen, openapi::PutRoomsetCreateRequest{.oid = "open-1",
                                              .label = "Open",
                                              .timezone = "Europe/Paris",
                                              .authorizedUserOIDList = std::vector<std::string>{"u1"}});
  rs->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = "Core",
                                                           .featureBedexitEnabled = false,
                                                           .featureCloseFollowUpWindowMinutes = 25,
                                                           .timezone = "Europe/Brussels",
                                                           .authorizedUserOIDList = {"u2"},
                                                           .migrationId = "open-1",
                                                           .oid = "core-1"});
  // Done before the autorun starts, so the first label captured is already "Core" and not a
  // fallback.
  serveBy(kLogistic);
  std::vector<std::string> labels;
  auto watch = base::rx::autorun([&] { labels.push_back(*rs->label()); });
  EXPECT_EQ(rs->roomsetOid(), "core-1");
  EXPECT_EQ(rs->timezone(), "Europe/Brussels");
  EXPECT_EQ(rs->getAuthorizedUserId(), std::vector<std::string>{"u2"});
  EXPECT_TRUE(rs->featBedExitEnabled());  // always on the core server
  // The 25 comes from the core record; 10 would mean the fallback had been used.
  EXPECT_EQ(rs->featFollowUpWindowMinutes(), 25);
  EXPECT_EQ(rs->apiType(), ApiType::ulvicore);
  EXPECT_EQ(rs->getMigrationId(), "open-1");
  EXPECT_EQ(rs->getOpenAPIOid(), "open-1");
  EXPECT_EQ(rs->getUlvicoreOid(), "core-1");
  EXPECT_EQ(rs->oldOid(), "open-1");

  // The organization goes back to the open API: every value follows.
  serveBy(kLogistic, false);
  // Exactly two entries: one from the autorun's first run and one from the switch. An extra run
  // with an unchanged label would add a duplicate and fail here.
  EXPECT_EQ(labels, (std::vector<std::string>{"Core", "Open"}));
  EXPECT_EQ(rs->roomsetOid(), "open-1");
  EXPECT_EQ(rs->getAuthorizedUserId(), std::vector<std::string>{"u1"});
  EXPECT_FALSE(rs->featBedExitEnabled());
  // The open record sets no follow-up window, so the value drops from 25 to the same default of 10
  // as with no record.
  EXPECT_EQ(rs->featFollowUpWindowMinutes(), 10);
  EXPECT_EQ(rs->apiType(), ApiType::openAPI);
}

// A creation request is a different type from a full core roomset, yet it must give the core API's
// ids and its forced bed exit flag.
TEST_F(RoomsetFixture, CoreCreationRecordCountsAsCore) {
  rs->SourceDTO_Roomset().set(kBroker,
                              ulvicore::PutRoomsetCreateRequest{.label = "Live", .migrationId = "m", .oid = "core-1"});
  serveBy(kBroker);
  EXPECT_EQ(rs->label(), "Live");
  EXPECT_TRUE(rs->featBedExitEnabled());
  EXPECT_EQ(rs->getUlvicoreOid(), "core-1");
  EXPECT_EQ(rs->getMigrationId(), "m");
  // The result is nullopt, unlike the empty list returned when no record exists at all.
  EXPECT_EQ(rs->getAuthorizedUserIdList(), std::nullopt);  // the creation record carries no list
}

TEST_F(RoomsetFixture, WithoutParentTheFirstRecordIsReadAndNothingOfTheParent) {
  // No organization in the fleet has this label, so the lookup of the parent fails and no serving
  // instance can be determined.
  rs->setOrganizationLabel("elsewhere");
  rs->SourceDTO_Roomset().set(kLogistic, ulvicore::Roomset{.label = "First", .oid = "core-1"});
  rs->SourceDTO_Roomset().set(kOpen, openapi::PutRoomsetCreateRequest{.oid = "open-1", .label = "Second"});
  EXPECT_EQ(rs->label(), "First");
  // Only the record's own fields survive without a parent. The API type, the rooms and the best
  // key depend on the organization, so they stay unset or empty even though a core record is being
  // read.
  EXPECT_EQ(rs->apiType(), std::nullopt);
  EXPECT_TRUE(rs->rooms()->empty());
  EXPECT_EQ(rs->getBestKey(), "");
}

TEST_F(RoomsetFixture, RoomsOfTheServingInstanceByOidOrMigrationId) {
  serveBy(kLogistic);
  // Adds a room to the organization, not to the roomset; membership comes only from the references
  // stored further down.
  auto room = [&](const std::string& oid, std::optional<std::string> migrationId) {
    auto r = std::make_shared<ObservableRoom>();
    r->setOid(oid);
    r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.migrationId = migrationId, .oid = oid});
    org->allRooms().push_back(r);
  };
  room("r1", std::nullopt);
  room("r2", "open-r2");
  room("r3", std::nullopt);
  // The references mix both kinds of id: "r1" matches a room's oid and "open-r2" matches the
  // migrationId of r2. Nothing refers to r3, so it is left out.
  rs->SourceDTO_RoomRefs().set(kLogistic, {"open-r2", "r1"});
  std::vector<std::string> oids;
  const auto list = rs->rooms();
  for (const auto& r : list->peek()) oids.push_back(*r->oid());
  // The result keeps the organization's order, r1 then r2, although the references name r2 first.
  EXPECT_EQ(oids, (std::vector<std::string>{"r1", "r2"}));
  // References were stored for the logistic instance only, so asking for another instance finds no
  // rooms.
  EXPECT_TRUE(rs->getRooms(kOpen)->empty());
}

// Observed, every roomset's list reads the organization's one list of room ids: each list still follows its
// own rooms' ids and records.
TEST_F(RoomsetFixture, ObservedListsOfTwoRoomsetsFollowTheirRoomsIds) {
  serveBy(kLogistic);
  auto other = std::make_shared<ObservableRoomset>();
  other->setOrganizationLabel("org");
  other->setOid("core-2");
  // Returns the room as well, so that the test can change its records after the lists are being
  // observed.
  auto room = [&](const std::string& oid, std::optional<std::string> migrationId) {
    auto r = std::make_shared<ObservableRoom>();
    r->setOid(oid);
    r->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.migrationId = migrationId, .oid = oid});
    org->allRooms().push_back(r);
    return r;
  };
  auto r1 = room("r1", std::nullopt);
  auto r2 = room("r2", "open-r2");
  rs->SourceDTO_RoomRefs().set(kLogistic, {"r1"});
  // "r3" names a room that does not exist yet. It is skipped for now and must be picked up once
  // the room is added.
  other->SourceDTO_RoomRefs().set(kLogistic, {"r3", "open-r2"});
  auto oidsOf = [](const ObservableRoomset& set) {
    std::vector<std::string> oids;
    for (const auto& r : set.rooms()->peek()) oids.push_back(*r->oid());
    return oids;
  };
  std::vector<std::string> mine, theirs;
  // One autorun reads both lists, so a change affecting either roomset refreshes both captured
  // vectors.
  auto watch = base::rx::autorun([&] {
    mine = oidsOf(*rs);
    theirs = oidsOf(*other);
  });
  EXPECT_EQ(mine, std::vector<std::string>{"r1"});
  EXPECT_EQ(theirs, std::vector<std::string>{"r2"});

  room("r3", std::nullopt);  // in the organization's order, not the list's
  EXPECT_EQ(theirs, (std::vector<std::string>{"r2", "r3"}));
  // The new migrationId no longer matches "open-r2", and the oid "r2" was never referenced, so the
  // room drops out although the references are untouched.
  r2->SourceDTO_Rooms().set(kLogistic, ulvicore::Room{.migrationId = "elsewhere", .oid = "r2"});
  EXPECT_EQ(theirs, std::vector<std::string>{"r3"});
  r1->SourceDTO_Rooms().erase(kLogistic);  // no record of the serving instance left
  EXPECT_TRUE(mine.empty());
  // r3 is now referenced by both roomsets and must appear in both lists: a room is not reserved
  // for the first one that claims it.
  rs->SourceDTO_RoomRefs().set(kLogistic, {"r3"});
  EXPECT_EQ(mine, std::vector<std::string>{"r3"});
  EXPECT_EQ(theirs, std::vector<std::string>{"r3"});
}

TEST_F(RoomsetFixture, UpdatesStoreCopiesThatReadersFollow) {
  serveBy(kLogistic);
  // No key is passed; the record is expected under the instance made the serving one just above.
  rs->updateSourceDTORoomset(RoomsetSource(ulvicore::Roomset{.authorizedUserOIDList = {"a"}, .oid = "core-1"}));
  ASSERT_TRUE(rs->SourceDTO_Roomset().contains(kLogistic));
  std::vector<std::vector<std::string>> seen;
  auto watch = base::rx::autorun([&] { seen.push_back(rs->getAuthorizedUserId()); });
  rs->updateAuthorizedUsers({"b", "c"});
  EXPECT_EQ(seen.back(), (std::vector<std::string>{"b", "c"}));
  // One run at the start and one for the update. Storing a changed copy is what wakes the reader,
  // and it must do so once.
  EXPECT_EQ(seen.size(), 2u);

  Logger logger;
  logger.setCategoryStatus("USER", true);
  Logger* previous = Logger::setInstance(&logger);
  // The label is a number where text is required, so the conversion fails. The failure is logged
  // rather than thrown, and the earlier record with users b and c stays in place.
  rs->updateSourceDTORoomset(base::json::Json::parse(R"({"label": 3})"));
  EXPECT_EQ(seen.size(), 2u);  // nothing stored
  ASSERT_FALSE(logger.logHistory().empty());
  EXPECT_EQ(logger.logHistory().back().message, "Error converting Map to Roomset");
  rs->updateSourceDTORoomset(base::json::Json::parse(R"({"label": "J", "oid": "core-1"})"));
  EXPECT_EQ(rs->label(), "J");
  // A valid update replaces the whole record and does not merge: this JSON names no users, so b
  // and c are gone.
  EXPECT_TRUE(rs->getAuthorizedUserId().empty());
  Logger::setInstance(previous);
}

}  // namespace
}  // namespace ulvi::test
