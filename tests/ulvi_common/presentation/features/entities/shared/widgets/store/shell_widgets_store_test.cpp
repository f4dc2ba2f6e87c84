#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/async/manual_scheduler.h"
#include "base/async/scheduler.h"
#include "base/sys/machine_paths.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/presentation/features/entities/shared/widgets/shell_fakes.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/bash_template_manager_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/kiosk_command_block_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_transfer_store.h"

namespace ulvi::shell_widgets {
namespace {

namespace fs = std::filesystem;
using test::ScriptedTransport;

class ShellStoreTest : public ::testing::Test {
 protected:
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  test::EnglishTexts texts{scheduler};
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::shared_ptr<test::FakeRepository> repository = std::make_shared<test::FakeRepository>();

  std::shared_ptr<KioskCommandBlockStore> terminal() {
    KioskCommandBlockStore::Options o;
    o.serial = "SN1";
    o.hardware = HardwareType::orbbecPersee;
    o.transport = transport;
    o.timeOfDay = [] { return std::string("10:11:12"); };
    auto repo = repository;
    o.templates = [repo](HardwareType h) { return repo->getTemplates(h, true, true); };
    return KioskCommandBlockStore::create(std::move(o));
  }
  void run(KioskCommandBlockStore& s, const std::string& text, ShellCommandResult answer = {"ok", "", 0, 10}) {
    s.setInput(text);
    s.execute().detach();
    if (!transport->pending.empty()) transport->reply(std::move(answer));
    scheduler.runUntilIdle();
  }
};

// ---- terminal ----

TEST_F(ShellStoreTest, RecallWalksTheCommandsNewestFirstAndStopsAtBothEnds) {
  auto s = terminal();
  s->recall(true);
  EXPECT_EQ(s->input(), "");  // nothing run yet
  for (const char* c : {"a", "b", "c"}) run(*s, c);
  std::vector<std::string> seen;
  for (bool up : {true, true, true, true, false, false, false, false}) {
    s->recall(up);
    seen.push_back(s->input());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"c", "b", "a", "a", "b", "c", "", ""}));
}

TEST_F(ShellStoreTest, ClearEmptiesTheOutputOnlyWhenItIsTheWholeWord) {
  auto s = terminal();
  run(*s, "ls");
  run(*s, " clear ");
  EXPECT_TRUE(s->entries().empty());
  EXPECT_EQ(s->input(), "");
  EXPECT_EQ(s->recallList(), (std::vector<std::string>{"ls"}));
  run(*s, "Clear");
  ASSERT_EQ(transport->sent.size(), 2u);
  EXPECT_EQ(transport->sent.back().first, "Clear");
  EXPECT_EQ(s->entries().size(), 1u);
}

TEST_F(ShellStoreTest, AResultBecomesAnEntryAndAThrownFailureKeepsTheInput) {
  auto s = terminal();
  s->setTimeoutSeconds(25);
  s->setInput("uname -a");
  s->execute().detach();
  EXPECT_TRUE(s->running());
  EXPECT_EQ(transport->sent.back(), (std::pair<std::string, std::int64_t>{"uname -a", 25000}));
  transport->reply({"Linux x", "warn", 0, 1234});
  EXPECT_FALSE(s->running());
  ASSERT_EQ(s->entries().size(), 1u);
  const auto& ok = s->entries()[0];
  EXPECT_EQ(ok.finishedAt, "10:11:12");
  EXPECT_EQ(ok.result(), "Linux x\n\nSTDERR:\nwarn");
  EXPECT_EQ(ok.durationMs, 1234);
  EXPECT_EQ(s->input(), "");

  s->setInput("cat /x");
  s->execute().detach();
  transport->fail("hub down");
  const auto& failed = s->entries()[1];
  EXPECT_EQ(failed.exitCode, -1);
  EXPECT_EQ(failed.durationMs, std::nullopt);
  EXPECT_EQ(failed.result(), "STDERR:\nError: hub down");
  EXPECT_EQ(s->input(), "cat /x");
  EXPECT_FALSE(s->running());

  PivarCommandHistoryEntry none;
  EXPECT_EQ(none.result(), "(no output)");
}

TEST_F(ShellStoreTest, TemplateTimeOutsAreRoundedUpWithinTheSlider) {
  for (auto [ms, seconds] :
       std::vector<std::pair<std::int64_t, int>>{{2000, 5}, {37500, 38}, {100000, 90}, {40000, 40}, {0, 5}})
    EXPECT_EQ(templateTimeoutSeconds(ms), seconds) << ms;
}

TEST_F(ShellStoreTest, AChipRunsItsTemplateWithItsTimeOut) {
  repository->templates = {test::bashTemplate("1", "Journal", "journalctl -n 5", HardwareType::orbbecPersee, 37500),
                           test::bashTemplate("2", "Off", "reboot", HardwareType::orbbecPersee, 5000, false)};
  auto s = terminal();
  EXPECT_TRUE(s->templatesLoading());
  tevra::test::drive(scheduler, s->loadTemplates());
  EXPECT_FALSE(s->templatesLoading());
  ASSERT_EQ(s->templates().size(), 1u);  // active ones only
  EXPECT_EQ(repository->calls.back(), "get Orbbec Persee active cached");
  s->runTemplate(s->templates()[0]).detach();
  EXPECT_EQ(transport->sent.back(), (std::pair<std::string, std::int64_t>{"journalctl -n 5", 38000}));
  EXPECT_EQ(s->timeoutSeconds(), 38);
  transport->reply({"-- Logs --", "", 0, 10});  // the run ends, so nothing is left waiting
  EXPECT_FALSE(s->running());
}

TEST_F(ShellStoreTest, AnOfflineTransportStillSendsAndDisablesTransfers) {
  transport->online = false;
  transport->capabilities.supportsDownload = false;
  auto s = terminal();
  tevra::test::drive(scheduler, s->refreshStatus());
  EXPECT_EQ(transport->refreshes, 1);
  EXPECT_FALSE(s->online());
  EXPECT_FALSE(s->transfersEnabled());
  EXPECT_FALSE(s->supportsDownload());
  run(*s, "ls");
  EXPECT_EQ(transport->sent.size(), 1u);
}

TEST(ShellText, OutputShowsControlsAsSymbolsAndIsCappedWithTheRestCounted) {
  EXPECT_EQ(displayOutput(std::string("a\tb\nc\0d\x1b\x7f", 9), "more {n}"), "a\tb\nc\u2400d\u241b\u2421");
  EXPECT_EQ(displayOutput("ok \xff!", "more {n}"), "ok \uFFFD!");
  const std::string big(3 * 1024 + 1, 'x');
  EXPECT_EQ(displayOutput(big, "… ({n} KiB de plus)", 1024), std::string(1024, 'x') + "\n… (3 KiB de plus)");
}

// The view shows a huge output from its head alone: the head and the size must agree with the whole text, and
// the capped text with the one made from all of it, a character cut by the limit included.
TEST_F(ShellStoreTest, AnOutputsHeadShowsAsTheWholeOutputWould) {
  const std::string wide = std::string(1023, 'x') + "\u00e9\u20ac" + std::string(2000, 'y');  // é and € across 1024
  for (const auto& [out, err] : std::vector<std::pair<std::string, std::string>>{
           {wide, "warn"}, {wide, ""}, {"", wide}, {"", ""}, {"ab", wide}}) {
    PivarCommandHistoryEntry e;
    e.stdOut = out;
    e.stdErr = err;
    const std::string whole = e.result();
    EXPECT_EQ(e.resultSize(), whole.size());
    for (std::size_t n : {0u, 1u, 5u, 1024u, 1028u, 100000u}) EXPECT_EQ(e.result(n), whole.substr(0, n)) << n;
    EXPECT_EQ(displayOutput(e.result(1024 + 4), "more {n}", 1024, e.resultSize()),
              displayOutput(whole, "more {n}", 1024));
  }
}

TEST(ShellText, SizesAndBaseNames) {
  for (auto [bytes, text] : std::vector<std::pair<std::int64_t, std::string>>{{512, "512 B"},
                                                                              {1023, "1023 B"},
                                                                              {1024, "1.0 KiB"},
                                                                              {1048575, "1024.0 KiB"},
                                                                              {1048576, "1.00 MiB"},
                                                                              {8 * 1048576, "8.00 MiB"}})
    EXPECT_EQ(formatSize(bytes), text);
  EXPECT_EQ(remoteBaseName("/var/log/syslog"), "syslog");
  EXPECT_EQ(remoteBaseName("/var/log/"), "/var/log/");
  EXPECT_EQ(remoteBaseName("hostname"), "hostname");
}

// ---- transfers ----

TEST_F(ShellStoreTest, UploadOfOneByteEndsOnAFullBarAndTheDigest) {
  auto files = std::make_shared<std::map<std::string, std::string>>();
  transport->answer = test::fileDevice(files);
  auto picker = std::make_shared<test::FakePicker>();
  picker->file = PickedFile{"a.txt", {'Z'}};
  auto up = ShellUploadStore::create(transport, picker);
  EXPECT_FALSE(up->canSend());
  tevra::test::drive(scheduler, up->pick());
  EXPECT_EQ(up->remotePath(), "/tmp/a.txt");
  EXPECT_EQ(up->fileButtonText(), "a.txt  (1 B)");
  tevra::test::drive(scheduler, up->run());
  EXPECT_EQ(up->progressText(), "Chunk 2 / 2");
  EXPECT_EQ(up->stepsDone(), up->stepsTotal());
  ASSERT_TRUE(up->success());
  EXPECT_EQ(*up->success(), "Sent 1 B → /tmp/a.txt\nmd5: " + base::crypto::md5Hex(std::vector<std::uint8_t>{'Z'}));
  EXPECT_EQ(files->at("/tmp/a.txt"), "Z");
  EXPECT_FALSE(up->busy());
}

TEST_F(ShellStoreTest, UploadRefusesWhatItCannotSend) {
  auto picker = std::make_shared<test::FakePicker>();
  auto up = ShellUploadStore::create(transport, picker);
  tevra::test::drive(scheduler, up->run());
  EXPECT_EQ(up->error(), "Choose a file");
  picker->file = PickedFile{"b.bin", std::vector<std::uint8_t>(40)};
  up->setRemotePath("/data/kept");
  transport->capabilities.maxFileBytes = 32;
  tevra::test::drive(scheduler, up->pick());
  EXPECT_EQ(up->remotePath(), "/data/kept");  // a typed path stays
  EXPECT_EQ(up->error(), "File too large: 40 B (limit 32 B).");
  EXPECT_FALSE(up->canSend());
  transport->capabilities.maxFileBytes = 64;
  up->setRemotePath("   ");
  tevra::test::drive(scheduler, up->run());
  EXPECT_EQ(up->error(), "Enter a remote path");
  EXPECT_TRUE(transport->sent.empty());
}

TEST_F(ShellStoreTest, ProgressAfterTheDialogClosedChangesNothing) {
  auto picker = std::make_shared<test::FakePicker>();
  picker->file = PickedFile{"a.txt", {'Z'}};
  auto up = ShellUploadStore::create(transport, picker);
  tevra::test::drive(scheduler, up->pick());
  up->run().detach();
  ASSERT_EQ(transport->pending.size(), 1u);
  up->close();
  transport->reply({"::OK::", "", 0, 1});
  transport->reply({"ffff\n::OK::", "", 0, 1});
  scheduler.runUntilIdle();
  EXPECT_EQ(up->stepsDone(), 0);
  EXPECT_TRUE(up->busy());  // nothing after the close
  EXPECT_FALSE(up->success());
}

class DownloadTest : public ShellStoreTest {
 protected:
  file_export::test::TempDir home;
  base::sys::MachinePaths paths{"/", home.path};
  std::shared_ptr<std::map<std::string, std::string>> files = std::make_shared<std::map<std::string, std::string>>();
  std::shared_ptr<file_export::test::FakeSaveDialog> dialog =
      std::make_shared<file_export::test::FakeSaveDialog>(file_export::test::dismissed());

  std::shared_ptr<ShellDownloadStore> download(const std::string& path) {
    transport->answer = test::fileDevice(files);
    ShellDownloadStore::Options o;
    o.transport = transport;
    o.saveDialog = dialog;
    o.paths = &paths;
    o.scheduler = &scheduler;
    auto s = ShellDownloadStore::create(o);
    s->setRemotePath(path);
    tevra::test::drive(scheduler, s->run());
    return s;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DownloadTest, ADismissedDialogSavesIntoDownloadsWithoutReplacing) {
  (*files)["/etc/hostname"] = "ORBPER-1\n";
  auto first = download(" /etc/hostname ");
  EXPECT_EQ(dialog->requests.at(0).proposedName, "hostname");
  EXPECT_EQ(first->savedPath(), (home.path / "Downloads" / "hostname").string());
  auto second = download("/etc/hostname");
  EXPECT_EQ(second->savedPath(), (home.path / "Downloads" / "hostname (1)").string());
  EXPECT_EQ(read(home.path / "Downloads" / "hostname"), "ORBPER-1\n");
  EXPECT_EQ(read(home.path / "Downloads" / "hostname (1)"), "ORBPER-1\n");
  EXPECT_FALSE(second->busy());
  EXPECT_FALSE(second->status());
}

TEST_F(DownloadTest, ARemoteDotDotNameSavesUnderASafeName) {
  (*files)["/tmp/.."] = "x";
  auto s = download("/tmp/..");
  ASSERT_TRUE(s->savedPath());
  const fs::path saved = *s->savedPath();
  EXPECT_EQ(saved.parent_path(), home.path / "Downloads");
  EXPECT_NE(saved.filename(), "..");
  EXPECT_NE(saved.filename().string().front(), '.');
}

TEST_F(DownloadTest, APathChosenInTheDialogIsReplaced) {
  (*files)["/etc/hostname"] = "new";
  const auto chosen = home.path / "mine.txt";
  std::ofstream(chosen) << "old";
  dialog = std::make_shared<file_export::test::FakeSaveDialog>(file_export::test::chosen(chosen));
  auto s = download("/etc/hostname");
  EXPECT_EQ(s->savedPath(), chosen.string());
  EXPECT_EQ(read(chosen), "new");
}

TEST_F(DownloadTest, FailuresEndInTheErrorText) {
  auto missing = download("  /nope  ");
  EXPECT_EQ(missing->error(), "File not found: /nope");
  EXPECT_FALSE(missing->savedPath());
  auto blank = download(" ");
  EXPECT_EQ(blank->error(), "Enter a remote path");
  // No HOME: never the file-system root.
  (*files)["/etc/hostname"] = "h";
  paths = base::sys::MachinePaths{"/", fs::path()};
  auto homeless = download("/etc/hostname");
  EXPECT_FALSE(homeless->savedPath());
  EXPECT_TRUE(homeless->error());
  EXPECT_FALSE(fs::exists("/Downloads/hostname"));
}

// ---- templates ----

TEST_F(ShellStoreTest, TheManagerShowsKioskForUnknownAndReportsChanges) {
  repository->templates = {test::bashTemplate("k1", "Disk", "df -h", HardwareType::kiosk, 1000, false)};
  auto m = BashTemplateManagerStore::create(repository, HardwareType::unknown);
  EXPECT_EQ(m->hardwareFilter(), HardwareType::kiosk);
  tevra::test::drive(scheduler, m->load());
  EXPECT_EQ(repository->calls.back(), "get Kiosk");  // all of them, never the cache
  EXPECT_EQ(m->templates().size(), 1u);
  EXPECT_FALSE(m->changed());
  repository->refuseDelete = true;
  EXPECT_FALSE(tevra::test::drive(scheduler, m->remove("k1")));
  EXPECT_FALSE(m->changed());
  repository->refuseDelete = false;
  EXPECT_TRUE(tevra::test::drive(scheduler, m->remove("k1")));
  EXPECT_TRUE(m->changed());
  EXPECT_TRUE(m->templates().empty());
}

TEST_F(ShellStoreTest, AnOldLoadDoesNotOverwriteTheNewFilter) {
  repository->templates = {test::bashTemplate("k", "K", "k", HardwareType::kiosk, 1000),
                           test::bashTemplate("p", "P", "p", HardwareType::orbbecPersee, 1000)};
  repository->hold = true;
  auto m = BashTemplateManagerStore::create(repository, HardwareType::kiosk);
  m->load().detach();
  m->setHardwareFilter(HardwareType::orbbecPersee).detach();
  repository->release();  // the persee load
  repository->release();  // the kiosk one, late
  scheduler.runUntilIdle();
  ASSERT_EQ(m->templates().size(), 1u);
  EXPECT_EQ(m->templates()[0].id, "p");
}

TEST_F(ShellStoreTest, TheEditorKeepsATimeOutBeyondTheSliderAndSendsABlankDescriptionAsNull) {
  auto t = test::bashTemplate("t1", "Journal", "journalctl", HardwareType::unknown, 120000);
  t.description = "old";
  auto e = BashTemplateEditorStore::create(repository, HardwareType::kiosk, t);
  EXPECT_TRUE(e->isEdit());
  EXPECT_EQ(e->hardware(), HardwareType::kiosk);
  EXPECT_EQ(e->sliderSeconds(), 90);
  EXPECT_EQ(e->timeoutSeconds(), 120);
  e->setDescription("   ");
  EXPECT_TRUE(tevra::test::drive(scheduler, e->save()));
  EXPECT_EQ(repository->calls.back(), "update t1");
  EXPECT_EQ(repository->lastTimeoutMs, 120000);
  EXPECT_EQ(repository->createdDescription, std::nullopt);

  auto small = BashTemplateEditorStore::create(repository, HardwareType::kiosk,
                                               test::bashTemplate("t2", "x", "y", HardwareType::kiosk, 1500));
  EXPECT_EQ(small->timeoutSeconds(), 2);
  EXPECT_EQ(small->sliderSeconds(), 5);
}

TEST_F(ShellStoreTest, ABlankLabelIsRequiredAndNothingIsSent) {
  auto e = BashTemplateEditorStore::create(repository, HardwareType::orbbecPersee2, std::nullopt);
  EXPECT_EQ(e->timeoutSeconds(), 40);
  EXPECT_TRUE(e->isActive());
  e->setLabel("   ");
  e->setCommand("uptime");
  EXPECT_FALSE(tevra::test::drive(scheduler, e->save()));
  EXPECT_EQ(e->labelError(), "Required");
  EXPECT_FALSE(e->commandError());
  EXPECT_TRUE(repository->calls.empty());
  e->setLabel(" Uptime ");
  EXPECT_TRUE(tevra::test::drive(scheduler, e->save()));
  EXPECT_EQ(repository->calls.back(), "create Uptime");
  EXPECT_EQ(repository->templates.back().hardware, HardwareType::orbbecPersee2);
}

}  // namespace
}  // namespace ulvi::shell_widgets
