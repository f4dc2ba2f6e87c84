/*
 * Checks the edges of the statistics repository: defaults and failures of the organization list,
 * the waits of a core request that cannot be sent, and which spelling of the Twilio list wins.
 */
#include <gtest/gtest.h>

#include "tests/ulvi_common/domain/store/alert/statistics/statistics_fixture.h"
#include "ulvi_common/api/syncer/fetcher/alert/alert_repository_impl.h"

namespace ulvi::test {
namespace {

using base::json::Json;
using tevra::test::Reply;

TEST_F(StatisticsTest, OrganizationsWithStatsTakeDefaultsAndAnyFailureGivesAnEmptyList) {
  server.route("GET", "/open/report/organizations-with-stats", Reply::json(R"({"status": 200, "data": [
                 {"organizationLabel": "care", "fallCount": 3, "lastActivityDate": "2026-03-01T10:00:00Z"},
                 {"organizationLabel": "home", "isActive": true}]})"));
  const auto organizations = run(repository->fetchOrganizationsWithStats());
  ASSERT_EQ(organizations.size(), 2u);
  EXPECT_EQ(organizations[0].fallCount, 3);
  EXPECT_EQ(organizations[0].erpCustomerName, "");
  EXPECT_FALSE(organizations[0].isActive);
  EXPECT_EQ(organizations[0].toJson()["lastActivityDate"], "2026-03-01T10:00:00.000Z");
  EXPECT_TRUE(organizations[0].toJson()["firstFallDate"].is_null());
  EXPECT_TRUE(organizations[1].isActive);

  // The second reply for the same path takes over from the first, so this fetch meets the 500.
  server.route("GET", "/open/report/organizations-with-stats", Reply::json("{}", 500));
  EXPECT_TRUE(run(repository->fetchOrganizationsWithStats()).empty());
  // With no services at all the list is empty too, instead of an exception.
  StatisticsRepositoryImpl disabled(StatisticsRepositoryServices{});
  EXPECT_TRUE(run(disabled.fetchOrganizationsWithStats()).empty());
  // Defaults stand in for absent keys only: a count sent as text is a type error, not 0.
  EXPECT_THROW(OrganizationWithStats::fromJson(Json{{"fallCount", "3"}}), std::exception);
}

TEST_F(StatisticsTest, WithoutABrokerClientACoreRequestFailsAfterThreeAttempts) {
  StatisticsRepositoryServices s;
  // The scheduler is the one service given, because the waits between the attempts run on it.
  s.scheduler = &world.scheduler;
  StatisticsRepositoryImpl disabled(std::move(s));
  auto fetch = disabled.fetchStats("ulvicore", "care", world.clock.now(), world.clock.now());
  try {
    run(std::move(fetch));
    FAIL() << "no failure";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Failed to fetch statistics after 3 attempts");
  }
  // The third wait also elapses before the failure comes out, otherwise this would be 3000.
  EXPECT_EQ(elapsedMs(), 6000);  // 1 s, 2 s and 3 s
}

TEST(AlertRepository, TwilioListIsFoundUnderItsThreeSpellingsInOrder) {
  // Two spellings with different values show which one wins: twilioList over twilio_list here,
  // twiliolist over twilioList next.
  EXPECT_EQ(AlertRepositoryImpl::extractTwilioList(Json{{"twilio_list", {3}}, {"twilioList", {2}}}), Json({2}));
  EXPECT_EQ(AlertRepositoryImpl::extractTwilioList(Json{{"twiliolist", {1}}, {"twilioList", {2}}}), Json({1}));
  EXPECT_EQ(AlertRepositoryImpl::extractTwilioList(Json{{"twilio_list", {3}}}), Json({3}));
  EXPECT_EQ(AlertRepositoryImpl::extractTwilioList(Json{{"id", "a"}}), Json::array());
}

}  // namespace
}  // namespace ulvi::test
