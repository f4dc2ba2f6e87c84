// Both fleet pollers against a loopback server whose answer is made before another writer (the event stream)
// changes a record and arrives after it: the record keeps the change until the next poll, which brings it in
// line with the server. One row per poller and kind of record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "tests/ulvi_common/api/syncer/sp/fleet/fleet_sync_fixture.h"
#include "ulvi_common/core/models/observables/observable_organization_records.h"

namespace ulvi::syncer::test {
namespace {

enum class Record { room, roomset, organization, details };

struct HeldRow {
  const char* name;
  bool core;  // the broker's poller, else the open API's
  Record record;
};

void PrintTo(const HeldRow& row, std::ostream* os) { *os << row.name; }

const HeldRow kHeldRows[] = {
    {"CoreRoom", true, Record::room},
    {"CoreRoomset", true, Record::roomset},
    {"CoreOrganization", true, Record::organization},
    {"CoreOrganizationDetails", true, Record::details},
    {"OpenRoom", false, Record::room},
    {"OpenRoomset", false, Record::roomset},
    {"OpenOrganization", false, Record::organization},
};

template <class R, class V>
const R* recordIn(const V* held) {
  if constexpr (std::is_same_v<R, V>) {
    return held;
  } else {
    return holding<R>(held);
  }
}

// Another writer changes `field` of the record `url` holds in `records`; the result tells whether the record
// still holds that change.
template <class R, class V>
std::function<bool()> push(SourceMap<V>& records, const std::string& url, std::optional<std::string> R::*field) {
  const R* held = recordIn<R>(records.get(url));
  if (!held) {
    ADD_FAILURE() << "no record held under " << url;
    return [] { return false; };
  }
  R pushed = *held;
  pushed.*field = "Pushed";
  records.set(url, V(pushed));
  return [&records, url, pushed] {
    const R* now = recordIn<R>(records.get(url));
    return now && *now == pushed;
  };
}

class FleetHeldRecordTest : public FleetSyncTest, public testing::WithParamInterface<HeldRow> {
 protected:
  void SetUp() override {
    FleetSyncTest::SetUp();
    makeAcmeCurrent();
  }

  std::function<bool()> pushInto(ObservableOrganization& acme, const std::string& url) {
    const HeldRow& row = GetParam();
    auto& roomset = *acme.dtoRoomsets().peek().at(0);
    auto& room = *acme.allRooms().peek().at(0);
    switch (row.record) {
      case Record::room:
        return row.core ? push(room.SourceDTO_Rooms(), url, &ulvicore::Room::label)
                        : push(room.SourceDTO_Rooms(), url, &openapi::Room::label);
      case Record::roomset:
        return row.core ? push(roomset.SourceDTO_Roomset(), url, &ulvicore::Roomset::label)
                        : push(roomset.SourceDTO_Roomset(), url, &openapi::PutRoomsetCreateRequest::label);
      case Record::organization:
        return row.core ? push(acme.SourceDTO_Organization(), url, &ulvicore::Roomset::label)
                        : push(acme.SourceDTO_Organization(), url, &openapi::PutRoomsetCreateRequest::label);
      case Record::details:
        return push(acme.SourceDTO_ErpData(), url, &ulvicore::Organization::displayName);
    }
    return [] { return false; };
  }
};

TEST_P(FleetHeldRecordTest, AnOlderAnswerLeavesWhatAnotherWriterChangedWhileItWasOut) {
  const HeldRow& row = GetParam();
  const std::string base = row.core ? "/broker" : "/open";
  const std::string url = row.core ? brokerUrl : openUrl;
  const bool details = row.record == Record::details;
  answer(base, pollAnswer({row.core ? coreRoomset("rsA", "acme", 1) : openRoomset("rsA", "acme", 1)}));
  organizationAnswer = R"({"status":200,"data":[{"organizationLabel":"acme","displayName":"Polled"}]})";
  std::shared_ptr<KarvoDataSyncer> syncer;
  if (row.core) {
    syncer = makeCore(brokerUrl);
  } else {
    syncer = makeOpen();
    scheduler_.advance(OldApiSPFleet::kFirstPollDelay);
  }
  settle(*syncer);
  const auto acme = organization("acme");
  ASSERT_TRUE(acme);
  ASSERT_EQ(acme->allRooms().size(), 1u);
  // The organization details come with full polls.
  auto nextPollRuns = [&] {
    logger_.clearLogHistory();
    if (details) syncer->setSp_position(0);
    scheduler_.advance(std::chrono::milliseconds(syncer->sp_delay()));
  };
  auto pollEnded = [&] { return details ? loggedContaining("getOrganizations done") : !syncer->sp_loading(); };

  // The next answer is made as its request arrives, before the change, and waits.
  holdNext(base + (details ? "/organization" : "/short-polling"));
  nextPollRuns();
  pumpUntil([&] { return heldAnswers() == 1; });
  const auto holdsPushed = pushInto(*acme, url);
  ASSERT_TRUE(holdsPushed());
  releaseHeld();
  pumpUntil(pollEnded);
  EXPECT_TRUE(holdsPushed()) << "the older answer undid the change";
  EXPECT_TRUE(loggedContaining("changed while the poll was out"));

  // The next answer is newer than the change: the record follows the server again.
  nextPollRuns();
  pumpUntil(pollEnded);
  EXPECT_FALSE(holdsPushed());
  EXPECT_FALSE(loggedContaining("changed while the poll was out"));
}

INSTANTIATE_TEST_SUITE_P(Pollers, FleetHeldRecordTest, testing::ValuesIn(kHeldRows),
                         [](const testing::TestParamInfo<HeldRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ulvi::syncer::test
