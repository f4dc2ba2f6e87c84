// The volume row's mixer control against a scripted `amixer` stand-in run by its absolute path: detection
// order, the set command's argv, unreadable answers, the delayed apply of a drag and the click sound.
#include "ulvi_common/presentation/navDrawer/store/kiosk_volume_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "base/sys/process_runner.h"
#include "tests/support/drive.h"
#include "ulvi_common/services/kiosk/audio_player.h"

namespace ulvi {
namespace {

// Writes its calls into the test's list, because the model owns the player and the test cannot
// reach it.
struct FakePlayer : AudioPlayer {
  std::vector<std::string>* calls;
  bool fail = false;
  explicit FakePlayer(std::vector<std::string>* c, bool f) : calls(c), fail(f) {}
  base::async::Task<void> open(std::string url, bool loop) override {
    // Fails before anything is noted, so a failed sound leaves the list empty.
    if (fail) throw std::runtime_error("no audio device");
    calls->push_back("open " + url + (loop ? " loop" : ""));
    co_return;
  }
  base::async::Task<void> play() override {
    calls->push_back("play");
    co_return;
  }
  base::async::Task<void> pause() override { co_return; }
};

// A folder with an executable `amixer` that logs its argv, one bracketed argument after the other, and
// answers `answers` (a shell case body) for the argument text.
class Mixer : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  Mixer() : dir(std::filesystem::temp_directory_path() / ("amixer-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
  }
  ~Mixer() override {
    std::error_code ignored;  // a stand-in still running may be writing its log as the folder goes
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::filesystem::remove_all(dir, ignored);
  }

  void script(const std::string& answers) {
    const auto path = dir / "amixer";
    // Each call's line is written at once: a test polling the log must never read half a line.
    std::ofstream(path)
        << "#!/bin/sh\nline=''\nfor a in \"$@\"; do line=\"$line[$a]\"; done\nprintf '%s\\n' \"$line\" >> '"
        << (dir / "log").string() << "'\ncase \"$*\" in\n"
        << answers << "\n  *) exit 1;;\nesac\n";
    // The stream above is a temporary and closes at the end of its statement, so the script is
    // complete before it becomes executable. A call is logged before it is answered, and arguments
    // that match no answer exit with 1, so failed probes show in the log too. Calling script()
    // again replaces the answers but keeps the log.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  std::vector<std::string> log() const {
    std::vector<std::string> lines;
    // Without a log file the stream fails to open and the result is empty, which is what tests
    // expect after they have removed it.
    std::ifstream in(dir / "log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::shared_ptr<KioskVolumeModel> model(bool failingPlayer = false) {
    KioskVolumeModel::Options o;
    // The processes are real and need the GLib loop, while the model's delays run on the virtual
    // scheduler. Tests therefore use run() or pumpGlib() for the first and advance() for the
    // second.
    o.runner = std::make_shared<base::sys::GioProcessRunner>();
    o.amixerPath = (dir / "amixer").string();
    o.scheduler = &scheduler;
    o.makePlayer = [this, failingPlayer] { return std::make_unique<FakePlayer>(&sounds, failingPlayer); };
    return std::make_shared<KioskVolumeModel>(std::move(o));
  }
  template <class T>
  void run(base::async::Task<T> task) {
    tevra::test::driveGlib(task);
  }

  std::filesystem::path dir;
  base::async::ManualScheduler scheduler;
  std::vector<std::string> sounds;
};

// One case branch of the script. The '"'"' sequence puts a single quote inside a single-quoted
// shell string, and printf turns %% into one percent sign. The answer holds both a raw 40 and 63%;
// the model must show the second.
const char* kSpeaker =
    R"(  "-c 0 sget Speaker") printf 'Simple mixer control '"'"'Speaker'"'"',0\n  Mono: Playback 40 [63%%] [on]\n';;)";

TEST_F(Mixer, TakesTheFirstPlaybackControlInCardAndNameOrder) {
  // Master on card 0 answers, but with a capture line, so it is passed over. Card 1 has a usable
  // Master, yet it is not asked, because Speaker on card 0 comes first.
  script(std::string(kSpeaker) + R"(
  "-c 1 sget Master") printf 'Playback [90%%]\n';;
  "-c 0 sget Master") printf 'Capture [10%%]\n';;)");
  auto m = model();
  run(m->detect());
  EXPECT_EQ(m->card(), 0);
  EXPECT_EQ(m->control(), "Speaker");
  EXPECT_EQ(m->shownPercent(), 63);
  EXPECT_EQ(log(), (std::vector<std::string>{"[-c][0][sget][Master]", "[-c][0][sget][Speaker]"}));
}

TEST_F(Mixer, UnreadableAnswers) {
  struct Case {
    const char* what;
    std::string answers;
    bool taken;
    int shown;
  };
  const std::vector<Case> cases = {
      {"no number before %", R"(  "-c 0 sget Master") printf 'Playback [on] 50 %%\n';;)", true, 50},
      {"above 100", R"(  "-c 0 sget Master") printf 'Playback [180%%]\n';;)", true, 100},
      {"every candidate fails", "", false, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "log");
    script(c.answers);
    auto m = model();
    run(m->detect());
    EXPECT_EQ(m->card().has_value(), c.taken);
    EXPECT_EQ(m->shownPercent(), c.shown);
    // A control that answers ends the search after one probe. When all fail, the whole list of 20
    // card and name pairs has been tried.
    EXPECT_EQ(log().size(), c.taken ? 1u : 20u);
  }
}

TEST_F(Mixer, SetsTheRoundedValueAsAnArgvAndDetectsAgainWhileNothingIsKnown) {
  script("");
  auto m = model();
  run(m->apply(30));
  EXPECT_EQ(log().size(), 20u);  // detection only: nothing to set
  // The star after the quoted text lets this branch accept any value and what follows it.
  script(std::string(kSpeaker) + R"(
  "-c 0 set Speaker "*) exit 0;;)");
  std::filesystem::remove(dir / "log");
  // Still no control is known, so this call detects first and then sets 12.5 rounded to 13%.
  run(m->apply(12.5));
  // The control is known by now, so no further probe is logged. Zero is sent with unmute like any
  // other value.
  run(m->apply(0));
  EXPECT_EQ(log(),
            (std::vector<std::string>{"[-c][0][sget][Master]", "[-c][0][sget][Speaker]",
                                      "[-c][0][set][Speaker][13%][unmute]", "[-c][0][set][Speaker][0%][unmute]"}));
}

TEST_F(Mixer, ADragSetsTheMixerAfterEachRestAndTheClickFollowsTheRelease) {
  script(std::string(kSpeaker) + R"(
  "-c 0 set Speaker "*) exit 0;;)");
  auto m = model();
  run(m->detect());
  std::filesystem::remove(dir / "log");
  // This value is replaced 100 ms later, before its wait is over, so 20 does not reach the mixer.
  m->onSliderChanged(20);
  scheduler.advance(std::chrono::milliseconds(100));
  m->onSliderChanged(150);  // clamped
  EXPECT_EQ(m->shownPercent(), 100);
  EXPECT_EQ(m->icon(), VolumeIcon::high);
  // The second change started the wait anew: nothing is set after 119 ms, and the next one
  // completes 120 ms and sends the clamped 100.
  scheduler.advance(std::chrono::milliseconds(119));
  EXPECT_TRUE(log().empty());
  scheduler.advance(std::chrono::milliseconds(1));
  // The timer has fired, but the script runs as a real process, so its log line has to be waited
  // for.
  ASSERT_TRUE(tevra::test::pumpGlib([&] { return log().size() == 1; }));
  m->onSliderChanged(33.6);
  // The release is clamped to 0 and set without waiting, and the pending 33.6 is dropped.
  run(m->onSliderReleased(-4));
  scheduler.advance(std::chrono::milliseconds(500));  // the released value cancelled the pending one
  EXPECT_EQ(log(),
            (std::vector<std::string>{"[-c][0][set][Speaker][100%][unmute]", "[-c][0][set][Speaker][0%][unmute]"}));
  EXPECT_EQ(m->icon(), VolumeIcon::muted);
  EXPECT_EQ(sounds, (std::vector<std::string>{"open asset:///assets/sounds/key_click.mp3", "play"}));
}

TEST_F(Mixer, AFailingClickSoundOrGoneRowChangesNothing) {
  script(std::string(kSpeaker) + R"(
  "-c 0 set Speaker "*) exit 0;;)");
  auto m = model(/*failingPlayer=*/true);
  // Nothing was detected before, so the release finds the control itself and then sets 70. The
  // player's exception must not come out of this task.
  run(m->onSliderReleased(70));
  EXPECT_EQ(m->shownPercent(), 70);
  EXPECT_TRUE(sounds.empty());
  m->onSliderChanged(10);
  // Ends the model while 10 is still waiting, so the time passed below must not start another set
  // command.
  m->dispose();
  scheduler.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(log().back(), "[-c][0][set][Speaker][70%][unmute]");
}

}  // namespace
}  // namespace ulvi
