// The event video dialog on the display over lookups and media players of the test's own, on the manual
// clock: the two bodies on either side of 1000 px and the rebuild when the width crosses it, the back and
// close controls, the copied link following the chosen thumbnail, the kiosk's missing actions, and the
// notification history's tiles.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <nlohmann/json.hpp>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "tests/support/drive.h"
#include "tests/tevra/presentation/features/video_player/fake_media_player.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/insights/event_video_dialog/event_video_dialog.h"
#include "tevra/presentation/features/video_player/store/video_player_store.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace tevra::insights::video {
namespace {

using ulvi::usecase::GetVideoUrlParams;
using ulvi::usecase::GetVideoUrlResult;

// Keeps copied texts in the order they arrive, so a test can compare the whole sequence and see a
// missing or an extra copy.
class RecordingClipboard final : public ui::Clipboard {
 public:
  void setText(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

AlertPtr alertAt(std::string id, int minute) {
  ulvi::AlertInit init;
  init.id = std::move(id);
  init.date = ulvi::wire::dateTimeOf({2024, 3, 5, 7, minute, 0, 0}, true);
  init.type = ulvi::AlertType::fall;
  init.instanceUrl = "https://broker.test";
  return std::make_shared<ulvi::ObservableAlert>(std::move(init));
}

// Members are built in declaration order and destroyed in reverse, so each one may only use those
// above it: the scheduler comes before the objects that take it, the lookup before the player
// store, the panel before the host.
struct EventVideoDialogViewTest : ::testing::Test {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed{scheduler};
  RecordingClipboard clipboard;
  // Installing the recorder replaces a process-wide pointer. The previous one is kept because the
  // destructor has to put it back before the recorder dies with the fixture.
  ui::Clipboard* previousClipboard = ui::Clipboard::setCurrent(&clipboard);
  // Feeds the player stores with a video address built from the alert it is asked about. The
  // lambda captures nothing and takes its parameter by value, so the coroutine depends on no
  // object of the caller.
  VideoLookup lookup = [](GetVideoUrlParams p) -> base::async::Task<GetVideoUrlResult> {
    co_return GetVideoUrlResult::succeeded("https://broker.test/report/video/" + p.alert->video() + "?o=u1");
  };
  std::shared_ptr<video_player::VideoPlayerStore> playerStore =
      std::make_shared<video_player::VideoPlayerStore>(lookup);
  std::shared_ptr<ulvi::PopupStore> popup = std::make_shared<ulvi::PopupStore>(scheduler);
  ui::PanelController panel;
  Gtk::Window window;
  // Held by pointer so that the destructor can destroy the host at a chosen moment, ahead of the
  // other members.
  std::unique_ptr<ui::OverlayHost> host = std::make_unique<ui::OverlayHost>(panel, scheduler);
  // Starts one pixel below the limit of 1000. The dialog reads it through a callback, so a test
  // sets it before show() or changes it later and forces a new layout.
  double width = 999;
  int closes = 0;
  // Not owned: the host holds the widget. It is null until show() and must not be used after the
  // host is gone.
  Gtk::Widget* dialog = nullptr;

  void show(AlertPtr alert, bool kiosk = false) {
    EventVideoDialogOptions o;
    o.services.popup = popup;
    // Unlike the fixture's own lookup, this one answers with a failure and leaves the alert
    // untouched, so the notification lists are just those a test sets.
    o.services.lookup = [](GetVideoUrlParams) -> base::async::Task<GetVideoUrlResult> {
      co_return GetVideoUrlResult::failure("none");
    };
    o.width = [this] { return width; };
    o.kiosk = kiosk;
    o.webUrl = [] { return std::string("https://app.test"); };
    o.organizationLabel = [] { return std::string("Les Tilleuls"); };
    o.channels = [] { return std::vector<ChannelPtr>{}; };
    o.playerStore = playerStore;
    o.thumbnailStore = [this] { return std::make_shared<video_player::VideoPlayerStore>(lookup); };
    o.players = [](video_player::MediaPlayerOptions m) {
      return std::make_unique<video_player::test::FakeMediaPlayer>(m);
    };
    o.onClose = [this] { ++closes; };
    AlertItemModel item;
    item.careUnit = "Wing A";
    item.room = "R12";
    item.date = "2024-03-05 08:30:00";
    item.type = "Fall";
    auto made = makeEventVideoDialog(item, std::move(alert), std::move(o));
    // The raw pointer is taken before the move, since `made` is empty once the host owns the
    // dialog.
    dialog = made.get();
    host->setContent(std::move(made));
    window.set_default_size(static_cast<int>(width), 800);
    window.add(*host);
    window.show_all();
    settle();
  }
  // Scheduled tasks can change widgets and widget events can schedule tasks, so the two queues are
  // drained in turn. Three rounds keep it bounded while letting one queue react to the other.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler.runUntilIdle();
      ui::test::flush();
    }
  }
  bool has(std::string_view key) { return !ui::test::findAll(*dialog, key).empty(); }
  // The host leaves the window before it is destroyed. The scheduler then runs what the teardown
  // queued, while the fixture's members still exist, and the clipboard is restored last.
  ~EventVideoDialogViewTest() override {
    window.remove();
    host.reset();
    scheduler.runUntilIdle();
    ui::Clipboard::setCurrent(previousClipboard);
  }
};

// The main alert is the newest and the children are given newest first, so the order a1, a2, a3
// expected by the tests has to come from the dialog and not from the input.
AlertPtr groupOfThree() {
  auto main = alertAt("a3", 30);
  main->setChildren(ulvi::AlertList{alertAt("a2", 20), alertAt("a1", 10)});
  return main;
}

TEST_F(EventVideoDialogViewTest, NarrowBodyHasTheStripAndTheChevronAndRebuildsWhenWide) {
  show(groupOfThree());
  EXPECT_TRUE(has("eventVideoDialogBodyMobile"));
  EXPECT_FALSE(has("eventVideoDialogBodyWeb"));
  EXPECT_TRUE(has("eventVideoBack"));
  EXPECT_FALSE(has("eventVideoClose"));
  EXPECT_EQ(ui::test::findAll(*dialog, "eventVideoThumbnail").size(), 3u);
  // Both labels come from the item's text "2024-03-05 08:30:00", split at the space, and not from
  // the alert, whose time is 07:30.
  EXPECT_EQ(ui::test::find<Gtk::Label>(*dialog, "dateTimeAlertDate").get_text(), "2024-03-05");
  EXPECT_EQ(ui::test::find<Gtk::Label>(*dialog, "dateTimeAlertTime").get_text(), "08:30:00");
  // The history: one tile per alert of the group, the first expanded.
  EXPECT_EQ(ui::test::findAll(*dialog, "notificationHistoryTile").size(), 3u);
  ui::test::find<Gtk::Button>(*dialog, "eventVideoBack").clicked();
  EXPECT_EQ(closes, 1);

  // Choosing the third thumbnail, then crossing 1000 px: the section starts again at the oldest video.
  static_cast<Gtk::Button*>(ui::test::findAll(*dialog, "eventVideoThumbnail")[2])->clicked();
  settle();
  // Index 2 is the newest video. Moving away from the initial a1 first is what makes the later
  // return to a1 meaningful.
  EXPECT_EQ(eventVideoDialogStoreOf(*dialog)->selected()->id(), "a3");
  // Exactly 1000 already counts as wide. The value is set before the resize, so the layout that
  // the new allocation triggers reads it.
  width = 1000;
  window.resize(1100, 800);  // a new allocation; the layout reads the test's width
  // The window system delivers the size asynchronously, so the loop waits for the real allocation
  // before the remaining work is drained.
  tevra::test::pumpGlib([&] { return host->get_allocated_width() == 1100; });
  settle();
  // The dialog widget itself survives the change and only its body is replaced, so the same
  // pointer still serves for the searches.
  EXPECT_TRUE(has("eventVideoDialogBodyWeb"));
  EXPECT_FALSE(has("eventVideoDialogBodyMobile"));
  EXPECT_TRUE(has("eventVideoClose"));
  EXPECT_FALSE(has("eventVideoBack"));
  EXPECT_EQ(eventVideoDialogStoreOf(*dialog)->selected()->id(), "a1");
  ui::test::find<Gtk::Button>(*dialog, "eventVideoClose").clicked();
  EXPECT_EQ(closes, 2);
}

TEST_F(EventVideoDialogViewTest, CopiedLinkFollowsTheChosenThumbnail) {
  width = 1280;
  show(groupOfThree());
  // Copying before any choice takes the oldest video, a1, which is selected from the start.
  ui::test::find<Gtk::Button>(*dialog, "eventVideoCopyLink").clicked();
  auto thumbs = ui::test::findAll(*dialog, "eventVideoThumbnail");
  ASSERT_EQ(thumbs.size(), 3u);
  static_cast<Gtk::Button*>(thumbs[1])->clicked();
  settle();
  ui::test::find<Gtk::Button>(*dialog, "eventVideoCopyLink").clicked();
  // Each link is the web address, the selected alert's identifier and the organization label,
  // whose space becomes %20.
  EXPECT_EQ(clipboard.texts, (std::vector<std::string>{"https://app.test/video/a1?o=Les%20Tilleuls",
                                                       "https://app.test/video/a2?o=Les%20Tilleuls"}));
  EXPECT_EQ(popup->message(), "insights.action.link_copied");
}

TEST_F(EventVideoDialogViewTest, KioskHasNoLinkNorDownloadAndOneVideoNoThumbnails) {
  width = 1280;
  show(alertAt("a1", 10), true);
  EXPECT_FALSE(has("eventVideoCopyLink"));
  EXPECT_FALSE(has("eventVideoDownload"));
  EXPECT_TRUE(has("eventVideoRoomLink"));
  EXPECT_TRUE(has("eventVideoPlayer"));
  EXPECT_FALSE(has("eventVideoThumbnails"));
}

TEST_F(EventVideoDialogViewTest, HistoryFollowsTheListAndTilesToggleOneByOne) {
  auto main = groupOfThree();
  show(main);
  auto tiles = ui::test::findAll(*dialog, "notificationHistoryTile");
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_TRUE(ui::test::findAll(*dialog, "notificationHistoryEntry").empty());
  // The list is set on the alert while the dialog is already shown, so the tile must follow the
  // observable value. Both records share a label and therefore form one group with two entries.
  main->setTwilioList(ulvi::TwilioList{base::json::Json{{"CallSid", "c1"},
                                                        {"CallStatus", "ringing"},
                                                        {"ChannelLabel", "Night team"},
                                                        {"Timestamp", "Tue, 05 Mar 2024 07:15:02 +0000"}},
                                       base::json::Json{{"CallSid", "c1"},
                                                        {"CallStatus", "completed"},
                                                        {"ChannelLabel", "Night team"},
                                                        {"Timestamp", "Tue, 05 Mar 2024 07:15:47 +0000"}}});
  settle();
  EXPECT_EQ(ui::test::findAll(*dialog, "notificationHistoryEntry").size(), 2u);
  EXPECT_EQ(ui::test::find<Gtk::Label>(*dialog, "notificationHistorySubject").get_text(), "Night team");
  auto deltas = ui::test::findAll(*dialog, "notificationHistoryDelta");
  ASSERT_EQ(deltas.size(), 2u);
  // From 07:15:02 to 07:15:47 is 45 seconds; the label puts the delta in parentheses.
  EXPECT_EQ(static_cast<Gtk::Label*>(deltas[1])->get_text(), "(+45s)");

  // The second tile opens; the first stays open.
  static_cast<Gtk::Button*>(ui::test::findAll(*dialog, "notificationHistoryTileHeader")[1])->clicked();
  settle();
  EXPECT_EQ(ui::test::findAll(*dialog, "notificationHistoryGroup").size(), 1u);  // the child has no list
  EXPECT_EQ(ui::test::findAll(*dialog, "notificationHistoryEntry").size(), 2u);
  // The headers are searched again after the previous click instead of reusing old pointers. The
  // first tile began expanded, so a single click closes it.
  static_cast<Gtk::Button*>(ui::test::findAll(*dialog, "notificationHistoryTileHeader")[0])->clicked();
  settle();
  EXPECT_TRUE(ui::test::findAll(*dialog, "notificationHistoryEntry").empty());
}

}  // namespace
}  // namespace tevra::insights::video
