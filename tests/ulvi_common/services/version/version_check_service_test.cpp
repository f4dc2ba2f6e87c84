// Which published build wins and when it is offered, against loopback servers; the dialogs are a fake here
// (the real ones have their display tests).
#include "ulvi_common/services/version/version_check_service.h"

#include <gtest/gtest.h>

#include "base/async/completer.h"
#include "tests/ulvi_common/services/version/version_fixture.h"
#include "ulvi_common/services/version/version_dialog_interface.h"

namespace ulvi::test {
namespace {

// A dialog here stays open until the test completes `answer`, so a test can look at the service
// while an offer is pending. Both dialog kinds wait on the same completer: once it is completed,
// later dialogs of this object close at once.
struct FakeDialogs final : VersionDialogInterface {
  struct Shown {
    bool kiosk;
    std::string current, next;
  };
  base::async::Task<void> showLinuxDesktopUpdateDialog(std::string current, std::string next,
                                                       std::function<void()>) override {
    // The offer is recorded before the wait, so it can be checked while the dialog is still open.
    // The callback is ignored here, as a desktop only gets a notice.
    shown.push_back({false, current, next});
    co_await answer.future();
  }
  base::async::Task<void> showLinuxKioskUpdateDialog(std::string current, std::string next,
                                                     std::function<base::async::Task<void>()> upgrade) override {
    shown.push_back({true, current, next});
    co_await answer.future();
    // `accept` is read after the answer arrives, so a test may set it while the dialog is already
    // showing. The upgrade callback comes from the service and leads back to
    // executeLinuxKioskUpgrade below.
    if (accept) {
      auto upgrading = upgrade();
      co_await upgrading;
    }
  }
  base::async::Task<bool> executeLinuxKioskUpgrade() override {
    ++upgrades;
    co_return upgradeSucceeds;
  }
  void showSuccessNotification() override { notices.push_back("success"); }
  void showErrorNotification() override { notices.push_back("error"); }

  std::vector<Shown> shown;
  base::async::Completer<void> answer;
  bool accept = false;
  bool upgradeSucceeds = true;
  int upgrades = 0;
  std::vector<std::string> notices;
};

class VersionCheckTest : public VersionTest {
 protected:
  // Builds a service on the fixture's loopback API and virtual clock; `kiosk` decides which of the
  // two dialogs it asks for.
  VersionCheckService make(bool kiosk = true) {
    VersionCheckService::Services s;
    s.apiService = apis_;
    // The pointer is read at each call, not when the service is made. The lambda holds `this`, so
    // a service must not outlive the fixture.
    s.dialogs = [this] { return dialogs_; };
    s.isLinuxKiosk = [kiosk] { return kiosk; };
    s.scheduler = &scheduler_;
    return VersionCheckService(std::move(s));
  }
  std::shared_ptr<FakeDialogs> dialogs_ = std::make_shared<FakeDialogs>();
};

TEST_F(VersionCheckTest, TheHighestBuildOfTheRunningBranchIsOffered) {
  // `openTag` and `logisticTag` only tell the two servers apart when both publish the same build.
  // An empty `logisticBuild` means that server has nothing to offer.
  struct Case {
    std::string name, runningBuild, openBuild, openBranch, logisticBuild, logisticTag, openTag;
    bool hasUpdate;
    std::string chosenBuild, chosenTag;
  };
  // `hasUpdate` and the chosen build are separate results: build 500 of master is still reported
  // as the latest version, but gives no offer to a running develop build. In the tie, both servers
  // publish 131 and the tag "open" shows whose record was kept. "abc" counts as 0, so 5 beats it,
  // yet 5 is below the running 120 and nothing is offered.
  const std::vector<Case> cases{
      {"newer develop build", "120", "121", "develop", "", "", "", true, "121", ""},
      {"same build", "120", "120", "develop", "", "", "", false, "120", ""},
      {"another branch never offers", "120", "500", "master", "", "", "", false, "500", ""},
      {"logistic's higher build wins", "120", "130", "develop", "131", "", "", true, "131", ""},
      {"a tie goes to the server asked first", "120", "131", "develop", "131", "logistic", "open", true, "131", "open"},
      {"letters count as 0", "120", "abc", "develop", "5", "", "", false, "5", ""},
      {"a running build of letters counts as 0", "dev", "1", "develop", "", "", "", true, "1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The running version and build are set anew for each case, since one case replaces the usual
    // build 120 with "dev".
    running("2.0.0-develop", c.runningBuild);
    openapiPublishes(c.openBuild, c.openBranch, c.openTag);
    if (c.logisticBuild.empty()) {
      // With a 404 from this server, the open API's answer is the one left to choose. The broker
      // gets no route in this test.
      logistic_.route("GET", "/version", tevra::test::Reply::text("", 404));
    } else {
      corePublishes(logistic_, c.logisticBuild, "develop", c.logisticTag);
    }
    // Each case needs its own fake: the list of shown dialogs must start empty, and a completer
    // that has been completed can't hold the next dialog open.
    dialogs_ = std::make_shared<FakeDialogs>();
    auto service = make();
    // The check finishes although the dialog is not answered until the end of the case, so
    // checkForUpdates does not wait for the user.
    const auto result = pump(service.checkForUpdates());
    EXPECT_EQ(result.hasUpdate, c.hasUpdate);
    ASSERT_TRUE(result.latestVersion);
    EXPECT_EQ(result.latestVersion->buildNumber, c.chosenBuild);
    EXPECT_EQ(result.latestVersion->tag, c.chosenTag);
    EXPECT_EQ(dialogs_->shown.size(), c.hasUpdate ? 1u : 0u);
    if (c.hasUpdate) {
      // The text shown is the version, a dot and the build: "2.0.0-develop" with build 121 gives
      // "2.0.0-develop.121".
      EXPECT_EQ(dialogs_->shown[0].next, "2.0.0-develop." + c.chosenBuild);
    }
    // Lets the waiting dialog run to its end before the service of this case is destroyed.
    dialogs_->answer.complete();
    scheduler_.runUntilIdle();
  }
}

TEST_F(VersionCheckTest, OneOfferAtATimeAndAnAcceptedOneUpgrades) {
  // Both servers are above the running build 120; logistic's 131 must win over 130.
  openapiPublishes("130");
  corePublishes(logistic_, "131");
  auto service = make();
  // Starting the service runs a first check at once and also starts the repeating timer.
  pump(service.initialize());
  EXPECT_TRUE(service.isTimerRunning());
  ASSERT_EQ(dialogs_->shown.size(), 1u);
  EXPECT_TRUE(dialogs_->shown[0].kiosk);
  EXPECT_EQ(dialogs_->shown[0].current, "2.0.0-develop.120");
  EXPECT_EQ(dialogs_->shown[0].next, "2.0.0-develop.131");
  // The query of each server: staging, and the platform for the core servers.
  EXPECT_EQ(openapi_.requestsTo("/version").at(0).query.rfind("environment=staging", 0), 0u);
  // rfind with position 0 is a prefix test, so further query parameters may follow.
  EXPECT_EQ(logistic_.requestsTo("/version").at(0).query.rfind("environment=staging&platform=linux-kiosk", 0), 0u);

  // 30 minutes later the check runs again, and the unanswered dialog stays the only one.
  openapi_.clearRequests();
  // Moves virtual time by one period; the requests this sets off are real loopback traffic and
  // have to be waited for.
  scheduler_.advance(VersionCheckService::kPeriod);
  ASSERT_TRUE(openapi_.waitForRequests(1));
  // The broker's list was not cleared, so two requests mean one from initialize and one from the
  // timed check.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return broker_.requestsTo("/version").size() == 2; }));
  // A check by hand comes on top of the timed one, and neither may open a second dialog.
  pump(service.checkForUpdates());
  EXPECT_EQ(dialogs_->shown.size(), 1u);

  // The first dialog is still waiting, so setting these flags now decides what happens once it is
  // answered.
  dialogs_->accept = true;
  dialogs_->upgradeSucceeds = false;
  dialogs_->answer.complete();
  scheduler_.runUntilIdle();
  EXPECT_EQ(dialogs_->upgrades, 1);
  EXPECT_EQ(dialogs_->notices, (std::vector<std::string>{"error"}));
  // The offer counts as closed even though the upgrade failed; otherwise no later check could
  // offer again.
  EXPECT_FALSE(service.isOfferOpen());

  // Answered, the next check may offer again; a desktop gets the notice dialog.
  auto desktop = make(false);
  // This second service shares the fake dialogs, whose answer is already given, so its dialog
  // closes without further help.
  pump(desktop.checkForUpdates());
  ASSERT_EQ(dialogs_->shown.size(), 2u);
  EXPECT_FALSE(dialogs_->shown[1].kiosk);
}

TEST_F(VersionCheckTest, UnusableAnswersAreSkippedAndNoAnswerMeansNoOffer) {
  // Every server down or answering nonsense: no dialog, and the timer tries again later.
  openapi_.route("GET", "/version", tevra::test::Reply::text("<html>", 200));
  // The three servers fail in different ways: text that is not JSON with status 200, an HTTP
  // error, and well-formed JSON without a "data" record.
  logistic_.route("GET", "/version", tevra::test::Reply::text("", 500));
  broker_.route("GET", "/version", tevra::test::Reply::json(R"({"status":200})"));
  auto service = make();
  pump(service.initialize());
  ASSERT_FALSE(service.lastResult());  // "no information" is not kept
  EXPECT_TRUE(dialogs_->shown.empty());
  // The timer must run even after a first check without any result, or the service would never
  // recover by itself.
  EXPECT_TRUE(service.isTimerRunning());

  // One usable answer among broken ones still counts.
  corePublishes(broker_, "121");
  // Build 121 from the broker is above the running 120, and the other two servers still give their
  // broken answers.
  const auto result = pump(service.checkForUpdates());
  EXPECT_TRUE(result.hasUpdate);
  // The platform is taken from the published record; corePublishes writes "linux-kiosk" into it.
  EXPECT_EQ(result.latestVersion->platform, "linux-kiosk");
  EXPECT_EQ(dialogs_->shown.size(), 1u);
  dialogs_->answer.complete();
  scheduler_.runUntilIdle();
}

TEST_F(VersionCheckTest, ThePlatformAndBranchNames) {
  auto kiosk = make(true);
  auto desktop = make(false);
  EXPECT_EQ(kiosk.currentPlatform(), "linux-kiosk");
  EXPECT_EQ(desktop.currentPlatform(), "linux-desktop");
  // `desktop` was made before the edition changed, and its answer still follows the change: the
  // platform name is worked out at each call and not kept from construction.
  runEdition("tevra_halden");
  EXPECT_EQ(desktop.currentPlatform(), "halden-linux-desktop");
  runEdition("quillet");
  EXPECT_EQ(desktop.currentPlatform(), "moderation-linux-desktop");
  // The branch is the part after the dash, without the "+7" build suffix. A version without a dash
  // belongs to master.
  EXPECT_EQ(VersionCheckService::branchOf("3.1.0-develop+7"), "develop");
  EXPECT_EQ(VersionCheckService::branchOf("3.1.0"), "master");
  // Blanks around a number are accepted, while a blank inside it makes the whole text count as 0,
  // as empty text does.
  EXPECT_EQ(buildNumberValue(" 42 "), 42);
  EXPECT_EQ(buildNumberValue("4 2"), 0);
  EXPECT_EQ(buildNumberValue(""), 0);
}

}  // namespace
}  // namespace ulvi::test
