// The event video panel's state without a display, in Paris: the group's videos and the selection, the
// header's texts (date split, shared link, file name), the download into a temporary HOME through a fake HTTP
// client, the notification history, and the opening of an alert known only by its identifier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/async/manual_scheduler.h"
#include "base/json/json.h"
#include "base/net/errors.h"
#include "base/net/headers.h"
#include "base/net/http_client.h"
#include "base/rx/reaction.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "tevra/presentation/features/insights/event_video_dialog/store/event_video_dialog_store.h"
#include "tevra/presentation/features/insights/event_video_dialog/store/notification_history.h"
#include "tevra/presentation/features/insights/event_video_dialog/store/video_download.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"

namespace tevra::insights::video {
namespace {

// Runs during static initialization, before any test starts. The zone is process-wide and decides
// the local time written into generated file names.
const bool kParis = [] {
  setenv("TZ", "Europe/Paris", 1);
  // Makes the C library read the new TZ value.
  tzset();
  return true;
}();

namespace fs = std::filesystem;
using base::json::Json;
using ulvi::file_export::test::dismissed;
using ulvi::file_export::test::FakeSaveDialog;
using ulvi::file_export::test::TempDir;
using ulvi::usecase::GetVideoUrlParams;
using ulvi::usecase::GetVideoUrlResult;

ulvi::wire::DateTime utc(int y, int mo, int d, int h, int mi, int s) {
  return ulvi::wire::dateTimeOf({y, mo, d, h, mi, s, 0}, true);
}

// The server address defaults to empty, which lets a test see whether the group fills it in.
AlertPtr alertAt(std::string id, ulvi::wire::DateTime at, std::string instance = "") {
  ulvi::AlertInit init;
  init.id = std::move(id);
  init.date = at;
  init.instanceUrl = std::move(instance);
  init.type = ulvi::AlertType::fall;
  return std::make_shared<ulvi::ObservableAlert>(std::move(init));
}

// Stands in for the translator by returning the key itself, so expected messages are keys and a
// lookup for a translation finds none.
std::string key(std::string_view k) { return std::string(k); }

// ---- the group's videos ----

TEST(VideoSectionStateTest, GroupIsOldestFirstWithTheOldestSelectedAndTheDialogServer) {
  auto main = alertAt("a3", utc(2024, 3, 5, 7, 30, 0), "https://broker");
  auto first = alertAt("a1", utc(2024, 3, 5, 7, 10, 0), "https://other");
  auto second = alertAt("a2", utc(2024, 3, 5, 7, 20, 0));
  // The children are given as 07:20 then 07:10, so the oldest-first order below has to come from
  // sorting by date.
  main->setChildren(ulvi::AlertList{second, first});
  std::vector<std::string> heard;
  VideoSectionState state(main, [&](const AlertPtr& a) { heard.push_back(a->id()); });
  ASSERT_EQ(state.videos().size(), 3u);
  EXPECT_EQ(state.videos()[0]->id(), "a1");
  EXPECT_EQ(state.videos()[1]->id(), "a2");
  EXPECT_EQ(state.videos()[2]->id(), "a3");
  // The listener was already called from the constructor with the initial selection; no choose()
  // has run yet.
  EXPECT_EQ(heard, std::vector<std::string>{"a1"});
  // The main alert's server is written into the grouped alerts themselves: it replaces the
  // different one of a1 and fills the missing one of a2.
  EXPECT_EQ(first->instanceUrl(), "https://broker");
  EXPECT_EQ(second->instanceUrl(), "https://broker");

  EXPECT_FALSE(state.choose(0));  // the current one: nothing reloads
  // With three videos the valid indexes are 0 to 2. An index past the end is refused and the
  // listener stays silent, as the final list of two calls shows.
  EXPECT_FALSE(state.choose(3));
  EXPECT_TRUE(state.choose(2));
  EXPECT_EQ(state.current()->id(), "a3");
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "a3"}));
}

TEST(VideoSectionStateTest, OneVideoAndAGroupedAlertWithoutVideo) {
  auto main = alertAt("a1", utc(2024, 3, 5, 7, 30, 0));
  auto empty = alertAt("", utc(2024, 3, 5, 7, 0, 0));  // no identifier: no video key
  main->setChildren(ulvi::AlertList{empty});
  // No listener is passed, so the initial selection must work without one.
  VideoSectionState state(main, {});
  ASSERT_EQ(state.videos().size(), 1u);
  EXPECT_EQ(state.current(), main);

  EventVideoDialogStore store(main, {});
  // The section drops the alert without a video, while the store's group keeps it: one video but
  // two alerts.
  EXPECT_EQ(store.groupAlerts().size(), 2u);  // its history tile stays
  EXPECT_EQ(store.selected(), main);
}

// ---- the header's texts ----

TEST(HeaderTextsTest, DateSplitLinkAndFileNames) {
  ASSERT_TRUE(kParis);
  // The text is split at the space. Without one, the whole text is the date and the time stays
  // empty.
  EXPECT_EQ(splitAlertDate("2024-03-05 07:15:02").date, "2024-03-05");
  EXPECT_EQ(splitAlertDate("2024-03-05 07:15:02").time, "07:15:02");
  EXPECT_EQ(splitAlertDate("2024-03-05").time, "");
  EXPECT_EQ(splitAlertDate("").date, "");

  // The label is percent-encoded because a raw "&" would end the `o` parameter and a raw "#" would
  // start a fragment.
  EXPECT_EQ(sharedVideoLink("https://app", "abc", "Org A&B #2"), "https://app/video/abc?o=Org%20A%26B%20%232");
  EXPECT_EQ(sharedVideoLink("https://app", "cap-12_x", "tilleuls"), "https://app/video/cap-12_x?o=tilleuls");
  // Encoding "/" and "?" keeps the identifier within one path segment. An empty label still leaves
  // `o=` in the link.
  EXPECT_EQ(sharedVideoLink("https://app", "a/b?c", ""), "https://app/video/a%2Fb%3Fc?o=");

  // 07:15:02 on 5 March 2024 in Paris.
  const auto now = std::chrono::system_clock::from_time_t(1709619302);
  struct Case {
    const char* url;
    const char* name;
  };
  // The last path segment is decoded and the query ignored. A segment without an extension, or no
  // segment at all, gives a name made from the local time: 1709619302 is 06:15:02 UTC, so 07:15:02
  // in Paris. In the third case the segment decodes to "../../x.mp4"; each slash and the leading
  // dot become "_", giving "_._.._x.mp4".
  const Case cases[] = {
      {"https://h/report/video/clip.mp4?o=u1", "clip.mp4"},
      {"https://h/report/video/3f2a9c?o=u1", "video_20240305_071502.mp4"},
      {"https://h/report/video/..%2F..%2Fx.mp4", "_._.._x.mp4"},
      {"https://h/report/video/my%20clip.webm", "my clip.webm"},
      {"https://h", "video_20240305_071502.mp4"},
      {"not a url", "video_20240305_071502.mp4"},
  };
  for (const auto& c : cases) {
    const std::string name = videoFileName(c.url, now);
    EXPECT_EQ(name, c.name) << c.url;
    // A slash left in the name would let the address choose a folder, so every case is checked for
    // it as well.
    EXPECT_EQ(name.find('/'), std::string::npos) << c.url;
  }
}

// ---- the download ----

// Answers every request with `status`, the given pieces and then the end, or an error after them.
class FakeHttp final : public base::net::HttpClient {
 public:
  int status = 200;
  std::optional<std::int64_t> length;  // Content-Length; none: not announced
  std::vector<std::string> pieces;
  bool cut = false;  // the connection ends after the pieces
  // Filled by openStream() alone; an empty list proves that no download was requested.
  std::vector<std::string> urls;

  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest) override {
    co_return base::net::HttpResponse{};
  }
  // The settings are copied into each stream when it opens. A test can therefore change them
  // between runs, and pieces that are not changed are served again in the next run.
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override {
    urls.push_back(request.url);
    auto stream = std::make_unique<Stream>();
    stream->status_ = status;
    // The header is left out when no length is set, which is how a test gets a download without
    // percentages.
    if (length) stream->headers_.set("Content-Length", std::to_string(*length));
    stream->pieces_.assign(pieces.begin(), pieces.end());
    stream->cut_ = cut;
    co_return std::unique_ptr<base::net::HttpStream>(std::move(stream));
  }

 private:
  struct Stream final : base::net::HttpStream {
    int status() const override { return status_; }
    const std::string& reason() const override { return reason_; }
    const base::net::Headers& headers() const override { return headers_; }
    const std::string& finalUrl() const override { return reason_; }
    // Pieces are handed out one per call. Once they run out, the stream either throws or reports
    // the normal end, so a cut always comes after the data that did arrive.
    base::async::Task<std::optional<std::string>> nextChunk() override {
      if (!pieces_.empty()) {
        // Copied before pop_front(), which destroys the element that front() refers to.
        std::string next = pieces_.front();
        pieces_.pop_front();
        co_return next;
      }
      if (cut_) throw base::net::HttpConnectionError("connection closed before the end of the body");
      co_return std::nullopt;
    }
    void close() override {}
    int status_ = 200;
    std::string reason_;
    base::net::Headers headers_;
    std::deque<std::string> pieces_;
    bool cut_ = false;
  };
};

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, so a check for absence needs fs::exists or a folder listing.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One download setting shared by several runs in a test: files, popup and recorded messages carry
// over unless the test clears them. That is what lets a second run meet the file of the first.
struct DownloadWorld {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>();
  // The dialog is dismissed by default, which sends the file to a standard folder under `home`.
  // Tests that need a chosen path replace this member.
  std::shared_ptr<FakeSaveDialog> dialog = std::make_shared<FakeSaveDialog>(dismissed());
  std::shared_ptr<ulvi::PopupStore> popup = std::make_shared<ulvi::PopupStore>(scheduler);
  // Stands for the header that started the download. What counts is whether the pointer is still
  // held, not the number in it.
  std::shared_ptr<int> mounted = std::make_shared<int>(0);
  std::vector<std::string> shown;

  DownloadWorld() { fs::create_directories(home.path / "Downloads"); }

  // Performs one download to its end on the manual scheduler, recording the popup's messages as
  // they change.
  void run(const std::string& url) {
    // The watcher ends with this call. If it outlived the run, the next one would record every
    // message twice.
    base::rx::Disposer watching = base::rx::reaction([this] { return popup->message(); },
                                                     [this](const std::string& m) {
                                                       // Empty messages are the popup being cleared and
                                                       // would only clutter the expected lists.
                                                       if (!m.empty()) shown.push_back(m);
                                                     });
    VideoDownloadServices s{.http = http, .dialog = dialog, .paths = &paths, .translate = key};
    auto downloading = downloadEventVideo(url, popup, mounted, s);
    tevra::test::drive(scheduler, downloading);
  }
  std::vector<std::string> downloads() const { return ulvi::file_export::test::entriesOf(home.path / "Downloads"); }
};

TEST(VideoDownloadTest, DismissedDialogSavesIntoDownloadsWithProgressAndNeverReplaces) {
  DownloadWorld w;
  w.http->pieces = {std::string(512, 'a'), std::string(512, 'b')};
  // The announced length is the divisor for the progress: 512 of 1024 bytes shows 50%, 1024 of
  // 1024 shows 100%.
  w.http->length = 1024;
  w.run("https://h/report/video/clip.mp4?o=u1");
  EXPECT_EQ(w.shown, (std::vector<std::string>{"insights.video.downloading", "insights.video.downloading 50%",
                                               "insights.video.downloading 100%",
                                               "insights.video.download_success (MP4): clip.mp4"}));
  EXPECT_EQ(bytesOf(w.home.path / "Downloads" / "clip.mp4"), std::string(512, 'a') + std::string(512, 'b'));
  // The dialog is asked even though it is dismissed, and its proposed name is the address's last
  // segment without the query.
  ASSERT_EQ(w.dialog->requests.size(), 1u);
  EXPECT_EQ(w.dialog->requests[0].title, "insights.video.save_dialog");
  EXPECT_EQ(w.dialog->requests[0].proposedName, "clip.mp4");

  w.shown.clear();
  w.http->length.reset();  // unknown length: no share shown
  w.http->pieces = {"second"};
  w.run("https://h/report/video/clip.mp4");
  // clip.mp4 already exists, so the new file gets a number, and the message names the file really
  // written.
  EXPECT_EQ(w.shown, (std::vector<std::string>{"insights.video.downloading",
                                               "insights.video.download_success (MP4): clip (1).mp4"}));
  EXPECT_EQ(w.downloads(), (std::vector<std::string>{"clip (1).mp4", "clip.mp4"}));
  // The first file still has its 1024 bytes, so the second download did not touch it.
  EXPECT_EQ(bytesOf(w.home.path / "Downloads" / "clip.mp4").size(), 1024u);
}

TEST(VideoDownloadTest, CutOrRefusedDownloadsLeaveNothingUnderTheName) {
  DownloadWorld w;
  const fs::path chosen = w.home.path / "mine.MP4";
  { std::ofstream(chosen) << "earlier"; }
  w.dialog = std::make_shared<FakeSaveDialog>(ulvi::file_export::test::chosen(chosen));
  w.http->pieces = {std::string(100, 'x')};
  // 1000 bytes are announced but 100 arrive before the connection fails.
  w.http->length = 1000;
  w.http->cut = true;
  w.run("https://h/report/video/clip.mp4");
  EXPECT_EQ(w.shown.back(), "insights.video.download_failed");
  EXPECT_EQ(bytesOf(chosen), "earlier");
  // The folder listing also rules out a leftover partial file under some other name.
  EXPECT_EQ(ulvi::file_export::test::entriesOf(w.home.path), (std::vector<std::string>{"Downloads", "mine.MP4"}));

  // A body shorter than announced, without an error from the connection, is cut as well.
  w.http->cut = false;
  w.run("https://h/report/video/clip.mp4");
  EXPECT_EQ(bytesOf(chosen), "earlier");

  w.http->status = 404;
  w.http->pieces = {"not found"};
  // With no announced length and no cut, the status is the one thing left that can make this run
  // fail.
  w.http->length.reset();
  // The dismissed dialog points the run at Downloads, which must stay empty: the body of a 404
  // answer is not saved as a video.
  w.dialog = std::make_shared<FakeSaveDialog>(dismissed());
  w.run("https://h/report/video/clip.mp4");
  EXPECT_EQ(w.shown.back(), "insights.video.download_failed");
  EXPECT_TRUE(w.downloads().empty());

  // A complete download to the chosen ".MP4" path keeps the name and replaces the file.
  w.http->status = 200;
  w.http->pieces = {"new bytes"};
  w.dialog = std::make_shared<FakeSaveDialog>(ulvi::file_export::test::chosen(chosen));
  w.run("https://h/report/video/clip.mp4");
  // The earlier content is gone: for a path picked in the dialog, a complete download replaces the
  // file instead of numbering a new one.
  EXPECT_EQ(bytesOf(chosen), "new bytes");
  // These bytes have neither of the container headers used in the next test, and the file is still
  // announced as MP4 with its upper-case ending kept.
  EXPECT_EQ(w.shown.back(), "insights.video.download_success (MP4): mine.MP4");
}

TEST(VideoDownloadTest, TheFileIsNamedAndAnnouncedByTheContainerItsBytesSay) {
  const std::string webm = std::string("\x1A\x45\xDF\xA3", 4) + "webm body";
  // The explicit length is needed because the bytes start with zeros, at which a plain C string
  // would end. The literal is split because the "f" of "ftyp" is a hexadecimal digit and would be
  // read as part of the \x18 escape.
  const std::string mp4 = std::string("\0\0\0\x18", 4) + "ftypisom body";
  DownloadWorld w;
  w.http->pieces = {webm};
  w.run("https://h/report/video/clip.mp4");
  // The address says .mp4 but the content is WebM, so both the ending and the announced format
  // follow the content.
  EXPECT_EQ(w.shown.back(), "insights.video.download_success (WebM): clip.webm");
  EXPECT_EQ(bytesOf(w.home.path / "Downloads" / "clip.webm"), webm);
  w.run("https://h/report/video/clip.mp4");
  // The search for a free name uses the corrected ending: clip.webm is taken, so the second file
  // is clip (1).webm.
  EXPECT_EQ(w.shown.back(), "insights.video.download_success (WebM): clip (1).webm");

  // The overwrite asked in the dialog was of the ".mp4" name: the renamed file never replaces another.
  const fs::path chosen = w.home.path / "mine.mp4";
  { std::ofstream(w.home.path / "mine.webm") << "earlier"; }
  w.dialog = std::make_shared<FakeSaveDialog>(ulvi::file_export::test::chosen(chosen));
  w.run("https://h/report/video/clip.mp4");
  // mine.mp4 becomes mine.webm, which exists, so the number is added.
  EXPECT_EQ(w.shown.back(), "insights.video.download_success (WebM): mine (1).webm");
  EXPECT_EQ(bytesOf(w.home.path / "mine.webm"), "earlier");
  // Nothing is left under the name picked in the dialog either.
  EXPECT_FALSE(fs::exists(chosen));

  // MP4 bytes under an ".mp4" name keep it; under a ".webm" one they take ".mp4".
  w.http->pieces = {mp4};
  // The dialog still answers mine.mp4, which is free because the previous run wrote under another
  // name.
  w.run("https://h/report/video/clip.mp4");
  EXPECT_EQ(w.shown.back(), "insights.video.download_success (MP4): mine.mp4");
  w.dialog = std::make_shared<FakeSaveDialog>(dismissed());
  w.run("https://h/report/video/other.webm");
  EXPECT_EQ(w.shown.back(), "insights.video.download_success (MP4): other.mp4");
}

TEST(VideoDownloadTest, NoVideoNoMissingDownloadsFolderAndAClosedHeader) {
  DownloadWorld w;
  // Without an address the user gets a message and the download stops before any request is
  // opened.
  w.run("");
  EXPECT_EQ(w.shown, std::vector<std::string>{"insights.video.not_available"});
  EXPECT_TRUE(w.http->urls.empty());

  // Without Downloads the documents folder takes it.
  fs::remove(w.home.path / "Downloads");
  // Downloads is removed before the run, so the choice between the two folders is made with only
  // Documents present.
  fs::create_directories(w.home.path / "Documents");
  w.http->pieces = {"v"};
  w.run("https://h/report/video/clip.mp4");
  EXPECT_EQ(bytesOf(w.home.path / "Documents" / "clip.mp4"), "v");

  // Messages stop once the header went; the file is still written.
  w.shown.clear();
  // Clears what the previous run left in the popup, so an old message cannot be mistaken for one
  // of this run.
  w.popup->reset();
  // Dropping the pointer stands for the header having closed.
  w.mounted.reset();
  w.run("https://h/report/video/clip.mp4");
  EXPECT_TRUE(w.shown.empty());
  // The number shows that this run wrote its own file beside the clip.mp4 of the run before.
  EXPECT_TRUE(fs::exists(w.home.path / "Documents" / "clip (1).mp4"));
}

// ---- the notification history ----

std::string utcText(const ulvi::wire::DateTime& t) { return ulvi::wire::formatDateTime(t); }

TEST(NotificationHistoryTest, TwilioTimestamps) {
  struct Case {
    const char* text;
    const char* instant;  // empty: does not parse
  };
  // The offset is removed to reach UTC: 09:15:02 at +0200 is 07:15:02, and at -0130 it is
  // 10:45:02. The weekday is not verified, since 5 March 2024 was a Tuesday and "Thu" is accepted.
  // Text around the stamp and a one-digit day are allowed, but the month must match its English
  // abbreviation exactly, case included.
  const Case cases[] = {
      {"Thu, 05 Mar 2024 09:15:02 +0200", "2024-03-05T07:15:02.000Z"},
      {"Thu, 05 Mar 2024 09:15:02 -0130", "2024-03-05T10:45:02.000Z"},
      {"at Tue, 5 Mar 2024 07:15:02 +0000 (UTC)", "2024-03-05T07:15:02.000Z"},
      {"Thu, 05 mar 2024 09:15:02 +0200", ""},
      {"Thu, 05 Mrz 2024 09:15:02 +0200", ""},
      {"2024-03-05T07:15:02Z", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = tryParseTwilioTimestamp(c.text);
    EXPECT_EQ(parsed ? utcText(*parsed) : "", c.instant) << c.text;
  }
  // The throwing variant separates two failures: a text of the right shape with an unknown month
  // names just that month, while any other text is quoted whole.
  try {
    parseTwilioTimestamp("Thu, 05 mar 2024 09:15:02 +0200");
    // Reached only if nothing was thrown; without it a parser that accepts the text would pass
    // unnoticed.
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Mois invalide: mar");
  }
  try {
    parseTwilioTimestamp("yesterday");
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Format de timestamp Twilio invalide: yesterday");
  }
  // Below a minute only seconds appear. Above it the seconds take two digits: 133 is 2 × 60 + 13,
  // and 125 is 2 × 60 + 5, written "05".
  EXPECT_EQ(formatDelta(45), "+45s");
  EXPECT_EQ(formatDelta(133), "+2m13s");
  EXPECT_EQ(formatDelta(125), "+2m05s");
}

Json step(const char* sid, const char* status, const char* stamp, const char* label = "Night team") {
  return Json{{"CallSid", sid},        {"Direction", "outbound-api"}, {"CallStatus", status},    {"Timestamp", stamp},
              {"SequenceNumber", "0"}, {"ChannelLabel", label},       {"Called", "+3212345678"}, {"ChannelId", "ch-1"}};
}

// In "2024-03-05T07:15:02.000Z" the time starts at position 11 and is 8 characters long.
// Formatting in UTC keeps the expected texts independent of the Paris zone.
std::string hhmmss(const ulvi::wire::DateTime& t) { return utcText(t).substr(11, 8); }

TEST(NotificationHistoryTest, DeltasSameSecondRepeatsAndInnerData) {
  std::vector<Json> list{
      step("c1", "ringing", "Tue, 05 Mar 2024 07:15:02 +0000"),
      Json{{"data", step("c1", "in-progress", "Tue, 05 Mar 2024 07:15:47 +0000")}},
      step("c1", "in-progress", "Tue, 05 Mar 2024 07:15:47 +0000"),  // a repeat: only "Message" differs
      step("c1", "completed", "Tue, 05 Mar 2024 07:18:00 +0000"),
      step("c1", "absorbed", "Tue, 05 Mar 2024 07:18:00 +0000"),
      step("c2", "failed", "Tue, 05 mar 2024 07:19:00 +0000"),
  };
  // After unwrapping, this record equals the one before it except for the message, which must not
  // be enough to make it a separate step.
  list[2]["Message"] = "another text";
  // The flag arrives as text, here in upper case, and must still be read as true.
  list[5]["IsError"] = "TRUE";
  list[5]["Message"] = "busy";
  const auto records = notificationRecords(list);
  // Six records less one repeat.
  ASSERT_EQ(records.size(), 5u);
  // The second record came wrapped in "data"; its inner object takes the place of the wrapper.
  EXPECT_FALSE(records[1].contains("data"));

  const auto groups = notificationHistory(list, key, hhmmss);
  // Calls c1 and c2 end up together because they share the label: the group is formed by subject,
  // not by call.
  ASSERT_EQ(groups.size(), 1u);
  const auto& g = groups[0];
  EXPECT_EQ(g.subject, "Night team");
  EXPECT_EQ(g.channelId, std::optional<std::string>("ch-1"));
  EXPECT_EQ(g.number, std::optional<std::string>("+3212345678"));
  ASSERT_EQ(g.entries.size(), 5u);
  EXPECT_EQ(g.entries[0].time, "07:15:02");
  // The first step has nothing before it to be measured from.
  EXPECT_EQ(g.entries[0].delta, std::nullopt);
  EXPECT_EQ(g.entries[1].delta, std::optional<std::string>("+45s"));
  // Measured from the step just before: 07:15:47 to 07:18:00 is 133 seconds. From the first step
  // it would be 2m58s.
  EXPECT_EQ(g.entries[2].delta, std::optional<std::string>("+2m13s"));
  EXPECT_EQ(g.entries[3].time, "");  // the same second as the step before
  EXPECT_EQ(g.entries[3].delta, std::nullopt);
  // The status "absorbed" also sets a flag of its own on the record.
  EXPECT_TRUE(g.entries[3].record.absorbed);
  EXPECT_EQ(g.entries[4].time, "Tue, 05 mar 2024 07:19:00 +0000");  // unreadable: raw, no delta
  EXPECT_EQ(g.entries[4].delta, std::nullopt);
  EXPECT_TRUE(g.entries[4].record.isError);
  EXPECT_EQ(g.entries[4].record.message, std::optional<std::string>("busy"));
  EXPECT_EQ(g.entries[0].record.status, "ringing");  // no translation: the word itself
}

TEST(NotificationHistoryTest, SubjectsAndGroups) {
  auto none = [](std::string_view k) { return std::string(k); };
  // Knows three keys and returns any other unchanged, which the code under test takes as having no
  // translation.
  auto translated = [](std::string_view k) -> std::string {
    if (k == "tevra.notif_history.script") return "Script";
    if (k == "tevra.notif_history.sensor_feedback") return "Sensor";
    if (k == "tevra.twilio_status.sent") return "Sent";
    return std::string(k);
  };
  struct Case {
    Json record;
    const char* subject;
  };
  // The subject is chosen in order: a non-empty label, then the called number, then the direction.
  // A script's name is appended when there is one, an unknown direction is shown as it stands, and
  // a record with nothing in it counts as sensor feedback.
  const Case cases[] = {
      {Json{{"ChannelLabel", "Team"}, {"Called", "+32"}}, "Team"},
      {Json{{"ChannelLabel", ""}, {"Called", "+32"}}, "+32"},
      {Json{{"Direction", "worker2sensor"}, {"ScriptName", "lights"}}, "Script : lights"},
      {Json{{"Direction", "worker2sensor"}, {"ScriptName", ""}}, "Script"},
      {Json{{"Direction", "sensor2api"}}, "Sensor"},
      {Json{{"Direction", "inbound"}}, "inbound"},
      {Json::object(), "Sensor"},
  };
  for (const auto& c : cases) EXPECT_EQ(describeRecord(c.record, translated).subject, c.subject) << c.record.dump();

  // The status is lower-cased to build the key, so "SENT" finds the entry for "sent".
  EXPECT_EQ(describeRecord(Json{{"CallStatus", "SENT"}}, translated).status, "Sent");
  EXPECT_EQ(describeRecord(Json{{"CallStatus", "queued"}}, none).status, "queued");
  const auto empty = describeRecord(Json::object(), translated);
  // A record without status or timestamp still gets text for both, so an entry is never blank.
  EXPECT_EQ(empty.status, "Unknown");
  EXPECT_EQ(empty.time, "Unknown");

  // Numbers of one label, each once, joined; a label-less record goes under its number; non-maps are one
  // empty record.
  const std::vector<Json> list{
      Json{{"CallSid", "1"}, {"ChannelLabel", "Day"}, {"Called", "+1"}},
      Json{{"CallSid", "2"}, {"ChannelLabel", "Day"}, {"Called", "+2"}},
      Json{{"CallSid", "3"}, {"ChannelLabel", "Day"}, {"Called", "+1"}},
      Json{{"CallSid", "4"}, {"Called", "+9"}},
      Json("text"),
      Json(42),
  };
  // The six records fall under three subjects: three for "Day", one for the bare number and two
  // without usable data.
  const auto groups = notificationHistory(list, translated, hhmmss);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].subject, "Day");
  // "+1" occurs in the first and third records but is listed once, in order of first appearance.
  EXPECT_EQ(groups[0].number, std::optional<std::string>("+1 · +2"));
  EXPECT_EQ(groups[1].subject, "+9");
  // The number already serves as the subject, so it is not repeated beside it.
  EXPECT_EQ(groups[1].number, std::nullopt);
  EXPECT_EQ(groups[2].subject, "Sensor");
  // The text and the 42 both turn into an empty record, and the second is then dropped as a repeat
  // of the first.
  EXPECT_EQ(groups[2].entries.size(), 1u);
}

// ---- opening by identifier, and the enrichment ----

TEST(FindVideoByIdTest, OneLookupPerCandidateUntilOneHasTheVideo) {
  base::async::ManualScheduler s;
  base::async::ScopedScheduler scoped(s);
  std::vector<std::string> asked;
  // Covers three outcomes by server: one throws, one answers without a video, one succeeds. The
  // successful one also sets the room on the alert, as a side effect the caller has to pick up.
  auto lookup = [&](GetVideoUrlParams p) -> base::async::Task<GetVideoUrlResult> {
    asked.push_back(p.alert->instanceUrl() + " " + p.alert->id() + " " + p.alert->organizationLabel());
    if (p.alert->instanceUrl() == "https://open") throw std::runtime_error("boom");
    if (p.alert->instanceUrl() == "https://broker") {
      p.alert->setRoom(std::string("R12"));
      co_return GetVideoUrlResult::succeeded("https://broker/report/video/tk?o=u");
    }
    co_return GetVideoUrlResult::failure("none");
  };
  const std::vector<VideoCandidate> candidates{{ulvi::ApiType::openAPI, "https://open"},
                                               {ulvi::ApiType::ulvicore, "https://logistic"},
                                               {ulvi::ApiType::ulvicore, "https://broker"}};
  auto finding = findVideoById("cap-7", "tilleuls", candidates, lookup);
  auto found = tevra::test::drive(s, finding);
  ASSERT_TRUE(found);
  // The exception from the first server counts as "no video here" and does not end the search, so
  // all three are asked in the given order.
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], "https://open cap-7 tilleuls");
  // The alert is the one built for the candidate that answered, so it carries that server's API
  // type and not the first one's.
  EXPECT_EQ(found->alert->apiType(), ulvi::ApiType::ulvicore);
  EXPECT_EQ(found->alert->status(), std::optional<std::string>("active"));
  EXPECT_EQ(found->item.iconPath, "assets/icons/v2/fall_alert_icon.svg");
  // With only an identifier known, the organization label fills in for the care unit.
  EXPECT_EQ(found->item.careUnit, "tilleuls");
  // The room was set during the lookup, so the item must be filled after the answer and not before
  // the call.
  EXPECT_EQ(found->item.room, "R12");
  EXPECT_EQ(found->item.videoCount, 1);

  asked.clear();
  // With no candidates the result is empty and nothing is asked.
  EXPECT_FALSE(tevra::test::drive(s, findVideoById("x", "", {}, lookup)));
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(tevra::test::drive(s, findVideoById("x", "", {candidates[1], candidates[1]}, lookup)));
  // The same candidate given twice is asked twice; the list is taken as it is, without removing
  // duplicates.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(videoNotFoundMessage("x"), "Unable to load video x from any API");
}

TEST(EventVideoDialogStoreTest, StartMarksWatchedAndEnrichesOnlyAlertsWithoutAList) {
  base::async::ManualScheduler s;
  base::async::ScopedScheduler scoped(s);
  auto main = alertAt("a1", utc(2024, 3, 5, 7, 30, 0));
  auto listed = alertAt("a2", utc(2024, 3, 5, 7, 0, 0));
  // This alert already has a notification list, which is what should spare it a lookup.
  listed->setTwilioList(ulvi::TwilioList{Json{{"CallSid", "x"}}});
  auto failing = alertAt("a3", utc(2024, 3, 5, 7, 10, 0));
  auto last = alertAt("a4", utc(2024, 3, 5, 7, 20, 0));
  main->setChildren(ulvi::AlertList{listed, failing, last});
  std::vector<std::string> asked;
  std::vector<std::string> watched;
  EventVideoDialogStore::Services services;
  services.lookup = [&](GetVideoUrlParams p) -> base::async::Task<GetVideoUrlResult> {
    asked.push_back(p.alert->id());
    if (p.alert->id() == "a3") throw std::runtime_error("boom");
    // The list is set even though the answer is a failure: enrichment relies on what the lookup
    // writes into the alert, not on getting a video address.
    p.alert->setTwilioList(ulvi::TwilioList{Json{{"CallSid", p.alert->id()}}});
    co_return GetVideoUrlResult::failure("no video");
  };
  services.markWatched = [&](const std::string& id) { watched.push_back(id); };
  EventVideoDialogStore store(main, services);
  store.start();
  s.runUntilIdle();
  // Opening the dialog marks just the main alert, although the group has four.
  EXPECT_EQ(watched, std::vector<std::string>{"a1"});
  // The main alert comes first, then the children in the order they were given and not by date. a2
  // is skipped for its list, and the exception for a3 does not keep a4 from being asked.
  EXPECT_EQ(asked, (std::vector<std::string>{"a1", "a3", "a4"}));
  EXPECT_TRUE(last->twilioList().has_value());
}

}  // namespace
}  // namespace tevra::insights::video
