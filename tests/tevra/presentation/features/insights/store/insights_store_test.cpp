// The insights area's state without a display, on a machine in Paris: the alert display record, the progress
// chip's texts and tap gesture on virtual time, the call log's text form, and the alert export written into a
// temporary HOME and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unordered_set>

#include "base/async/manual_scheduler.h"
#include "base/sys/clock.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "tevra/presentation/features/insights/store/alert_export.h"
#include "tevra/presentation/features/insights/store/alert_item_model.h"
#include "tevra/presentation/features/insights/store/call_log_text.h"
#include "tevra/presentation/features/insights/store/loading_progress_model.h"
#include "ulvi_common/core/models/observables/observable_alert.h"

namespace tevra::insights {
namespace {

const bool kParis = [] {
  setenv("TZ", "Europe/Paris", 1);
  tzset();
  return true;
}();

namespace fs = std::filesystem;
using ulvi::AlertInit;
using ulvi::AlertType;
using ulvi::ObservableAlert;
using Kind = ExportMessage::Kind;

ulvi::wire::DateTime utc(int y, int mo, int d, int h, int mi, int s, int micro = 0) {
  return ulvi::wire::dateTimeOf({y, mo, d, h, mi, s, micro}, true);
}

std::shared_ptr<ObservableAlert> alert(std::string id, ulvi::wire::DateTime at, std::optional<std::string> room,
                                       bool isTest = false, int children = 0) {
  AlertInit init;
  init.id = std::move(id);
  init.date = at;
  init.room = std::move(room);
  init.roomset = "Wing A";
  init.organizationLabel = "Care Home";
  init.type = AlertType::fall;
  init.isTest = isTest;
  if (children > 0) {
    ulvi::AlertList kids;
    for (int i = 0; i < children; ++i) kids.push_back(alert("c" + std::to_string(i), at, std::nullopt));
    init.children = std::move(kids);
  }
  return std::make_shared<ObservableAlert>(std::move(init));
}

TEST(AlertItemModelTest, CountsGroupedAlertsAndComparesWithoutTheWatchFlag) {
  ASSERT_TRUE(kParis);
  const auto grouped = alert("a1", utc(2025, 3, 1, 13, 5, 9), std::string("R12"), false, 2);
  const auto a = alertItemModelOf(*grouped);
  EXPECT_EQ(a.videoCount, 3);
  EXPECT_EQ(a.date, "2025-03-01 14:05:09");
  EXPECT_EQ(a.careUnit, "Wing A");
  EXPECT_EQ(a.iconPath, "assets/icons/v2/fall_alert_icon.svg");
  const auto noRoom = alertItemModelOf(*alert("a2", utc(2025, 3, 1, 13, 5, 9), std::nullopt));
  EXPECT_EQ(noRoom.videoCount, 1);
  EXPECT_EQ(noRoom.room, "");

  auto b = alertItemModelOf(*grouped);
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<AlertItemModel>{}(a), std::hash<AlertItemModel>{}(b));
  b.canWatchVideo = false;
  EXPECT_EQ(a, b);
  b.hasVideo = !b.hasVideo;
  EXPECT_FALSE(a == b);
  EXPECT_EQ((std::unordered_set<AlertItemModel>{a, alertItemModelOf(*grouped), noRoom}.size()), 2u);

  EXPECT_EQ(noRoom.toString(), "AlertItemModel(iconPath: assets/icons/v2/fall_alert_icon.svg, type: " + noRoom.type +
                                   ", date: 2025-03-01 14:05:09, careUnit: Wing A, room: , videoCount: 1, "
                                   "canWatchVideo: true, isTest: false, isReviewing: false, hasVideo: false)");
}

TEST(LoadingProgressModelTest, ShowsCountingThenCountsThenTheDoneChip) {
  struct Case {
    LoadingProgressInput in;
    bool done;
    std::string text;
  };
  // Without translation tables the keys show themselves.
  const Case cases[] = {
      {{-1, 0, 0.2, 0}, false, "common.counting"},          {{-1, 0, 1.0, 42}, true, "tevra.events_loaded"},
      {{0, 12, 0.5, 0}, false, "tevra.events_received"},    {{3000, 1200, 0, 0}, false, "1200/3000 (40%)"},
      {{3000, 3100, 0, 3100}, true, "tevra.events_loaded"},
  };
  for (const auto& c : cases) {
    const auto m = LoadingProgressModel::of(c.in);
    EXPECT_EQ(m.done, c.done) << c.text;
    EXPECT_EQ(m.text, c.text);
  }
  EXPECT_EQ(LoadingProgressModel::of({3000, 1200, 0, 0}).percent, 40);
  EXPECT_DOUBLE_EQ(LoadingProgressModel::of({3000, 3100, 0, 0}).progress, 1.0);

  const std::vector<ulvi::api::WhoamiBackend> backends{{"OpenAPI", "https://open"},
                                                       {"ULVICore Logistic", "https://lg"}};
  const auto lines = sourceProgress({{"https://lg", 300}, {"https://other", 0}}, {{"https://lg", 120}}, backends);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text(), "ULVICore Logistic: 120/300 (40%)");
  EXPECT_EQ(lines[1].text(), "https://other: 0/0 (0%)");
}

TEST(TapZoneTest, OpensOnceAfterThreeQuickTapsAndAQuietWindow) {
  base::async::ManualScheduler s;
  struct Case {
    int taps;
    int gapMs;
    int opened;
  };
  const Case cases[] = {{2, 100, 0}, {3, 100, 1}, {5, 100, 1}, {4, 500, 0}};
  for (const auto& c : cases) {
    int opened = 0;
    TapZone zone([&] { ++opened; }, s);
    for (int i = 0; i < c.taps; ++i) {
      zone.tap();
      if (i + 1 < c.taps) s.advance(base::async::Millis(c.gapMs));
    }
    s.advance(base::async::Millis(449));
    EXPECT_EQ(opened, 0) << c.taps << " taps";
    s.advance(base::async::Millis(1));
    EXPECT_EQ(opened, c.opened) << c.taps << " taps " << c.gapMs << " ms apart";
    EXPECT_EQ(zone.count(), 0);
  }
  // Destroying the zone cancels its pending timer.
  int opened = 0;
  {
    TapZone zone([&] { ++opened; }, s);
    zone.tap();
    zone.tap();
    zone.tap();
  }
  s.advance(base::async::Millis(1000));
  EXPECT_EQ(opened, 0);
}

TEST(CallLogTextTest, ListsTheOrganizationProbesAndCallsWithoutCredentials) {
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl";
  CallLogState state{"Care Home", true, std::nullopt};
  std::vector<ulvi::sp::AlertCallRecord> calls(2);
  calls[0].at = ulvi::wire::dateTimeOf({2025, 3, 1, 14, 5, 9, 123000}, false);
  calls[0].baseUrl = "https://lg";
  calls[0].endpoint = "https://lg/report/ng_alerts";
  calls[0].statusCode = 200;
  calls[0].alertCount = 1;
  calls[0].totalCount = 1250;
  calls[0].elapsedMs = 85;
  calls[1].at = calls[0].at;
  calls[1].baseUrl = "https://elsewhere";
  calls[1].endpoint = "https://elsewhere/report/ng";
  calls[1].statusCode = -1;
  calls[1].elapsedMs = 5000;
  calls[1].error = "refused with Authorization: Bearer " + jwt;
  const std::vector<ulvi::api::WhoamiBackend> backends{{"ULVICore Logistic", "https://lg"}};

  EXPECT_EQ(callLogText(state, calls, backends),
            "Org: Care Home (migrée/ULVICore)\n"
            "--- whoami par API ---\n"
            "(en cours de vérification)\n"
            "--- appels alertes (2/100) ---\n"
            "2025-03-01T14:05:09.123 | ULVICore Logistic | 200 | 1 alerts/1250 | 85ms | https://lg/report/ng_alerts\n"
            "2025-03-01T14:05:09.123 | https://elsewhere | -1 | - alerts | 5000ms | ERR refused with Authorization: "
            "*** | https://elsewhere/report/ng\n");

  state.migrated = false;
  state.whoami = std::vector<ulvi::api::WhoamiResult>{
      {"OpenAPI", false, 0, std::nullopt, std::string("no JWT loaded")},
      {"ULVICore Logistic", true, 200, std::string("nurse@care"), std::nullopt},
      {"ULVICore Servilo", true, -1, std::nullopt, std::string("token " + jwt + " rejected")}};
  const auto text = callLogText(state, {}, backends);
  EXPECT_EQ(text,
            "Org: Care Home (non migrée/OpenAPI)\n"
            "--- whoami par API ---\n"
            "OpenAPI: pas de JWT — no JWT loaded\n"
            "ULVICore Logistic: 200 — nurse@care\n"
            "ULVICore Servilo: erreur — token *** rejected\n"
            "--- appels alertes (0/100) ---\n");
  EXPECT_EQ(text.find("eyJ"), std::string::npos);

  EXPECT_EQ(alertCountText(calls[0]), "1 alerte / 1250 total");
  calls[0].alertCount = 0;
  calls[0].totalCount.reset();
  EXPECT_EQ(alertCountText(calls[0]), "0 alertes");
  EXPECT_EQ(alertCountText(calls[1]), "— alertes");
  EXPECT_EQ(callLogFooter(37, false), "37/100 appels");
  EXPECT_EQ(callLogFooter(100, true), "100/100 appels (plafond atteint)");
  EXPECT_EQ(callTimeText(calls[1]), "14:05:09");
}

struct AlertExportTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  base::sys::FakeClock clock;
  base::sys::ScopedClock scopedClock{clock};
  ulvi::file_export::test::TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  base::sys::ScopedMachinePaths scopedPaths{paths};
  std::vector<ExportMessage> messages;

  AlertExportTest() {
    clock.set(std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours(13) +
              std::chrono::minutes(5));
  }

  void download(std::vector<std::shared_ptr<ObservableAlert>> alerts,
                ulvi::file_export::SaveDialogAnswer answer = ulvi::file_export::test::dismissed()) {
    auto dialog = std::make_shared<ulvi::file_export::test::FakeSaveDialog>(std::move(answer));
    test::drive(scheduler, downloadAlertsXlsx(std::move(alerts), dialog,
                                              [this](ExportMessage m) { messages.push_back(std::move(m)); }));
  }
  fs::path downloads() const { return home.path / "Downloads"; }
};

TEST_F(AlertExportTest, WritesOneTextRowPerAlertInTheDownloadsFolder) {
  fs::create_directory(downloads());
  download({alert("al-1", utc(2025, 3, 1, 13, 5, 9, 123000), std::string("R12")),
            alert("al-2", utc(2025, 3, 2, 8, 0, 0), std::nullopt),
            alert("al-3", utc(2025, 3, 3, 8, 0, 0), std::string("=HYPERLINK(\"x\")"), true)});
  const auto file = downloads() / "ulvi_live_report_2025-03-01_14-05.xlsx";
  ASSERT_TRUE(fs::exists(file));
  const auto wb = ulvi::file_export::test::readWorkbook(file);
  EXPECT_EQ(wb.sheetNames, std::vector<std::string>{"ULVI Alerts"});
  const char* columns = "ABCDEFGHI";
  for (int c = 0; c < 9; ++c) EXPECT_EQ(wb.cells.at(std::string(1, columns[c]) + "1"), kAlertExportKeys[c]);
  EXPECT_EQ(wb.cells.at("A2"), "2025-03-01T13:05:09.123Z");
  EXPECT_EQ(wb.cells.at("B2"), "01.03.2025");
  EXPECT_EQ(wb.cells.at("C2"), "14:05:09");
  EXPECT_EQ(wb.cells.at("D2"), "Care Home");
  EXPECT_EQ(wb.cells.at("G2"), "Fall");
  EXPECT_EQ(wb.cells.at("H2"), "al-1");
  EXPECT_EQ(wb.cells.at("I2"), "false");
  EXPECT_EQ(wb.cells.count("F3"), 0u);
  EXPECT_EQ(wb.cells.at("F4"), "=HYPERLINK(\"x\")");
  EXPECT_EQ(wb.cells.at("I4"), "true");
  EXPECT_EQ(wb.sheetXml.find("<f>"), std::string::npos);

  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            (ExportMessage{Kind::info, "insights.export.saved: " + file.string(), std::chrono::seconds(5)}));
  EXPECT_EQ(messages[1].kind, Kind::success);
  EXPECT_EQ(messages[1].text, "common.excel.generated_success");

  // The same minute again: a file of its own beside the first.
  download({alert("al-1", utc(2025, 3, 1, 13, 5, 9), std::string("R12"))});
  EXPECT_TRUE(fs::exists(downloads() / "ulvi_live_report_2025-03-01_14-05 (1).xlsx"));
  EXPECT_EQ(ulvi::file_export::test::readWorkbook(file).cells.at("H4"), "al-3");
}

TEST_F(AlertExportTest, ReportsWhatStoppedTheExportAndWritesNothing) {
  download({alert("al-1", utc(2025, 3, 1, 13, 5, 9), std::string("R12"))});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, Kind::error);
  EXPECT_EQ(messages[0].text, "tevra.error_generating_excel: Dossier Downloads non trouvé");

  fs::create_directory(downloads());
  messages.clear();
  download({nullptr});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, Kind::error);
  EXPECT_EQ(ulvi::file_export::test::entriesOf(downloads()), std::vector<std::string>{});
  EXPECT_EQ(ulvi::file_export::test::entriesOf(home.path), std::vector<std::string>{"Downloads"});
}

TEST_F(AlertExportTest, AChosenPathTakesTheWorkbookAndShowsOnlySuccess) {
  ulvi::file_export::test::TempDir target;
  download({alert("al-1", utc(2025, 3, 1, 13, 5, 9), std::string("R12"))},
           ulvi::file_export::test::chosen(target.path / "report"));
  EXPECT_EQ(ulvi::file_export::test::entriesOf(target.path), std::vector<std::string>{"report.xlsx"});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, Kind::success);
}

}  // namespace
}  // namespace tevra::insights
