/*
 * Tests the pure functions behind the organization selector: sorting and filtering, sort toggling,
 * the figures and alert lines of a tile, and the texts for times, addresses and roles. The
 * ordering tests share one set of six organizations, and orderedIndexes() answers with positions
 * in it, which labelsOf() turns back into readable names. Most cases sit in tables of input and
 * expected result. The fixture's order is part of the expectations, because ties keep it.
 */
#include "ulvi_common/presentation/features/organization/store/organization_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ulvi_common/api/syncer/fetcher/alert/statistics_repository.h"
#include "ulvi_common/utils/source_keys.h"

namespace ulvi::organization {
namespace {

// One hour in microseconds: 3600 times 1'000'000.
constexpr std::int64_t kHour = 3'600'000'000;

// Six organizations: sensors or none, statistics, dates, phases, broker ERP data.
std::vector<OrganizationKey> sixOrganizations() {
  // An empty opened value means that the organization was never opened. The fleet index has to
  // equal the position in the vector, since labelsOf() looks names up by position.
  auto key = [](std::size_t index, std::string label, std::int64_t sensors, std::int64_t roomsets, std::int64_t alerts,
                std::int64_t events, std::optional<std::int64_t> opened) {
    OrganizationKey k;
    k.fleetIndex = index;
    k.label = label;
    // Lower case makes "Bravo" sort between "alpha" and "charlie"; compared by raw bytes, capitals
    // would come before all small letters.
    k.sortName = lowerText(label);
    k.totalSensors = sensors;
    k.visibleRoomsets = roomsets;
    k.totalAlerts = alerts;
    k.eventCount = events;
    k.lastOpened = opened;
    return k;
  };
  std::vector<OrganizationKey> keys{
      key(0, "Delta", 10, 2, 5, 1, 3 * kHour),    // ratio 5
      key(1, "alpha", 4, 1, 9, 7, std::nullopt),  // ratio 4
      key(2, "Empty", 0, 0, 50, 40, 9 * kHour),   // no sensors: always last
      key(3, "charlie", 30, 3, 0, 0, 1 * kHour),  // ratio 10
      key(4, "Bravo", 2, 2, 1, 3, std::nullopt),  // ratio 1
      key(5, "echo", 0, 1, 0, 0, std::nullopt),   // no sensors
  };
  // The flags below serve the filter test. Empty and echo get none, so they match neither the
  // phase filters nor the preview mode.
  keys[0].phase = PhaseFilter::live;
  keys[1].migrated = true;
  keys[1].brokerErp = true;
  keys[3].phase = PhaseFilter::setup;
  keys[3].brokerErp = true;
  keys[4].migrated = true;
  keys[4].ulvicoreSource = true;
  return keys;
}

// Builds the fixture afresh, so it also suits a test that has changed other fields of its copy, as
// long as labels and positions stay the same.
std::vector<std::string> labelsOf(const std::vector<std::size_t>& indexes) {
  const auto keys = sixOrganizations();
  std::vector<std::string> out;
  for (auto i : indexes) out.push_back(keys[i].label);
  return out;
}

TEST(OrganizationOrder, EverySortTypeOrdersTheFixture) {
  struct Case {
    SortType sort;
    std::vector<std::string> order;
  };
  // Organizations without sensors form a second group behind the others in both directions, and
  // the sort still applies inside it. With alertCountDesc, Empty has 50 alerts and yet comes after
  // charlie with 0, but before echo. With sensorCount, Empty and echo tie at 0 and keep their
  // fleet order in both directions.
  const std::vector<Case> cases{
      // Never-opened organizations compare equal: they keep the fleet order.
      {SortType::recent, {"Delta", "charlie", "alpha", "Bravo", "Empty", "echo"}},
      {SortType::recentDesc, {"alpha", "Bravo", "charlie", "Delta", "echo", "Empty"}},
      {SortType::alphabetical, {"alpha", "Bravo", "charlie", "Delta", "echo", "Empty"}},
      {SortType::alphabeticalDesc, {"Delta", "charlie", "Bravo", "alpha", "Empty", "echo"}},
      {SortType::sensorCount, {"Bravo", "alpha", "Delta", "charlie", "Empty", "echo"}},
      {SortType::sensorCountDesc, {"charlie", "Delta", "alpha", "Bravo", "Empty", "echo"}},
      {SortType::sensorRatio, {"Bravo", "alpha", "Delta", "charlie", "Empty", "echo"}},
      {SortType::sensorRatioDesc, {"charlie", "Delta", "alpha", "Bravo", "Empty", "echo"}},
      {SortType::alertCount, {"charlie", "Bravo", "Delta", "alpha", "echo", "Empty"}},
      {SortType::alertCountDesc, {"alpha", "Delta", "Bravo", "charlie", "Empty", "echo"}},
      {SortType::eventCount, {"charlie", "Delta", "Bravo", "alpha", "echo", "Empty"}},
      {SortType::eventCountDesc, {"alpha", "Bravo", "Delta", "charlie", "Empty", "echo"}},
  };
  // No query, no phases and no preview mode, so all six organizations stay in and the sort alone
  // decides.
  for (const auto& c : cases)
    EXPECT_EQ(labelsOf(orderedIndexes(sixOrganizations(), c.sort, "", {}, false)), c.order) << sortTypeName(c.sort);
}

// The first argument is the sort in force, the second the family that was tapped. Tapping the
// family in force flips its direction, so the third tap is back at the first result.
TEST(OrganizationOrder, ThreeTapsGiveBaseReversedBase) {
  SortType sort = SortType::recent;
  sort = toggledSort(sort, SortType::sensorCount);
  EXPECT_EQ(sort, SortType::sensorCount);
  sort = toggledSort(sort, SortType::sensorCount);
  EXPECT_EQ(sort, SortType::sensorCountDesc);
  sort = toggledSort(sort, SortType::sensorCount);
  EXPECT_EQ(sort, SortType::sensorCount);
  // Another family starts at its base.
  EXPECT_EQ(toggledSort(SortType::sensorCountDesc, SortType::alertCount), SortType::alertCount);
  EXPECT_EQ(sortTypeName(SortType::eventCountDesc), "SortType.eventCountDesc");
}

// Several phases add up. With none and live chosen, alpha qualifies as migrated with broker ERP
// data, Bravo as migrated with the core-server source, and Delta as live. The setup phase keeps
// charlie out, and Empty and echo are not migrated.
TEST(OrganizationOrder, FiltersByQueryPhasesAndPreviewMode) {
  // Mixed case matches the label or the customer name.
  auto keys = sixOrganizations();
  // The label "echo" does not contain "beau", so the match below can come from the customer name
  // alone.
  keys[5].customerName = "Maison Beaulieu";
  EXPECT_EQ(labelsOf(orderedIndexes(keys, SortType::alphabetical, "BeAu", {}, false)),
            std::vector<std::string>{"echo"});
  EXPECT_EQ(labelsOf(orderedIndexes(keys, SortType::alphabetical, "ChAr", {}, false)),
            std::vector<std::string>{"charlie"});
  EXPECT_TRUE(orderedIndexes(keys, SortType::alphabetical, "zzz", {}, false).empty());
  // "NOT INIT" (migrated, no phase, broker ERP or the core-server source) or "Live".
  EXPECT_EQ(labelsOf(orderedIndexes(keys, SortType::alphabetical, "", {PhaseFilter::none, PhaseFilter::live}, false)),
            (std::vector<std::string>{"alpha", "Bravo", "Delta"}));
  // Preview mode keeps only organizations with broker ERP data, whatever the query.
  EXPECT_EQ(labelsOf(orderedIndexes(keys, SortType::alphabetical, "", {}, true)),
            (std::vector<std::string>{"alpha", "charlie"}));
  // The query matches Delta's label, but Delta has no broker ERP data, so both conditions must
  // hold.
  EXPECT_TRUE(orderedIndexes(keys, SortType::alphabetical, "delta", {}, true).empty());
}

TEST(OrganizationTile, FiguresCountVisibleRoomsOnlineAndStock) {
  using O = std::optional<std::int64_t>;
  struct Case {
    std::vector<RoomsetOnline> roomsets;
    TileFigures expected;
  };
  // The expected values are visible roomsets, their sensors, those online, sensors in stock and
  // the online percentage. Two of three is 66.7 and gives 67, one of eight is 12.5 and gives 13.
  // The stock case adds 3 and 1 sensors to 4; with no visible sensor the percentage is empty, not
  // 0.
  const std::vector<Case> cases{
      {{{"A", {1, 1, -1}}}, {1, 3, 2, 0, 67}},
      {{{"A", {1, -1, -1, -1, -1, -1, -1, -1}}}, {1, 8, 1, 0, 13}},
      {{{"A", std::vector<O>(199, O(-1))}}, {1, 199, 0, 0, 0}},
      // Unknown state counts in the total only; state 0 counts as online; a roomset without label is visible.
      {{{std::nullopt, {std::nullopt, 0, -1, 1}}}, {1, 4, 2, 0, 50}},
      // "_" roomsets are stock.
      {{{"_To Install", {1, 1, -1}}, {"_SAV", {-1}}}, {0, 0, 0, 4, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(tileFigures(c.roomsets), c.expected);
  std::vector<O> twoHundred(200, O(-1));
  // One of 200 is exactly 0.5 percent and rounds up to 1. One more offline sensor makes it 1 of
  // 201, just under a half, which rounds down to 0.
  twoHundred[0] = 1;
  EXPECT_EQ(tileFigures({{"A", twoHundred}}).onlinePercent, 1);
  twoHundred.push_back(-1);
  EXPECT_EQ(tileFigures({{"A", twoHundred}}).onlinePercent, 0);
}

TEST(OrganizationTile, AlertLinesShowCountsOrTheTotalAlone) {
  OrganizationWithStats stats;
  stats.totalAlerts = 12;
  // With none of the separate counts set, the total is the one thing to show; the first separate
  // count makes it disappear.
  EXPECT_EQ(alertLines(stats), std::vector<std::string>{"12 total alerts"});
  stats.fallCount = 1;
  EXPECT_EQ(alertLines(stats), std::vector<std::string>{"1 fall alerts"});
  stats.nbrCount = 2;
  stats.ltmCount = 3;
  stats.bedexitCount = 4;
  // The lines keep a fixed order, whatever order the counts were set in here: falls, bed exits, no
  // bed returns, ltm.
  EXPECT_EQ(alertLines(stats),
            (std::vector<std::string>{"1 fall alerts", "4 bed exit alerts", "2 no bed return alerts", "3 ltm alerts"}));
}

TEST(OrganizationTile, RelativeTimeAndInstanceLabels) {
  constexpr std::int64_t kSecond = 1'000'000;
  constexpr std::int64_t kDay = 24 * kHour;
  // Far enough from zero that subtracting 30 days still gives a positive time.
  const std::int64_t now = 1000 * kDay;
  struct Time {
    std::int64_t ago;
    const char* text;
  };
  // A negative age is a time in the future and reads as "just now". Units are cut off and not
  // rounded: 59 min 59 s stays "59m", 6 days 23 hours stays "6d", and 29 days make 4 whole weeks.
  // From 30 days on, months take over.
  for (const auto& t : std::vector<Time>{{-5 * kSecond, "just now"},
                                         {59 * kSecond, "just now"},
                                         {59 * 60 * kSecond + 59 * kSecond, "59m ago"},
                                         {3 * kHour, "3h ago"},
                                         {6 * kDay + 23 * kHour, "6d ago"},
                                         {29 * kDay, "4w ago"},
                                         {30 * kDay, "1mo ago"}})
    EXPECT_EQ(relativeTime(now, now - t.ago), t.text) << t.ago;

  SourceKeys keys;
  keys.broker = "https://broker.example.org";
  keys.logistic = "https://logistic.example.org";
  keys.openapi = "https://api.example.org";
  struct Url {
    const char* url;
    const char* label;
  };
  // A configured server shows its name and host. Others shrink to scheme and host: the path goes,
  // port 8443 stays, and 443 is dropped as the default of https. Text that is not a URL comes back
  // unchanged.
  for (const auto& u : std::vector<Url>{{"https://broker.example.org", "UlviCore (broker.example.org)"},
                                        {"https://logistic.example.org", "UlviCore Logistic (logistic.example.org)"},
                                        {"https://api.example.org", "OpenAPI (api.example.org)"},
                                        {"https://other.example.org:8443/v1/x", "https://other.example.org:8443"},
                                        {"https://other.example.org:443", "https://other.example.org"},
                                        {"https://other.example.org/path", "https://other.example.org"},
                                        {"not a url", "not a url"}})
    EXPECT_EQ(formatInstanceUrl(u.url, keys), u.label) << u.url;

  // The short form falls back to the bare number for 7, although the long form below has a name
  // for that role.
  EXPECT_EQ(roleLabelShort(7), "7");
  EXPECT_EQ(roleLabelShort(5), "karvo");
  // A number without a name still gives a readable text.
  EXPECT_EQ(roleLabel(12), "role 12");
  EXPECT_EQ(roleLabel(7), "sensor");
  // What the impersonation list shows: the role's name for people, as the users screens name it.
  EXPECT_EQ(roleNameKey(2), std::optional<std::string>("common.user.role.nurse"));
  EXPECT_EQ(roleNameKey(11), std::optional<std::string>("common.user.role.medical_admin"));
  EXPECT_EQ(roleNameKey(0), std::optional<std::string>("common.user.role.kiosk"));
  // No key at all for this role, so a caller has to handle the empty case.
  EXPECT_EQ(roleNameKey(9), std::nullopt);
}

}  // namespace
}  // namespace ulvi::organization
