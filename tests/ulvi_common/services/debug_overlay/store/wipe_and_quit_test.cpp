// The kiosk's wipe followed by the real orderly quit, in a child process with a home of its own: the process ends
// with status 0 and its secure storage, as written on the disk, holds no key.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "base/async/glib_scheduler.h"
#include "base/json/json.h"
#include "tests/base/storage/storage_test_util.h"
#include "ulvi_common/data/sharedpref/token_store.h"
#include "ulvi_common/domain/usecase/kiosk/application_terminator.h"
#include "ulvi_common/security/karvo_secure_storage.h"
#include "ulvi_common/services/debug_overlay/store/local_auth_wipe.h"

namespace ulvi::debug_overlay {
namespace {

struct ChildRun {
  std::filesystem::path folder;
  std::optional<base::async::Task<void>> work;
  bool wiped = false;
};

base::async::Task<void> wipeThenQuit(ChildRun* run) {
  // The storage of the child's own home (the process-wide instance may have been made by an earlier test).
  KarvoSecureStorage::Options o;
  o.folder = run->folder;
  auto storage = std::make_shared<KarvoSecureStorage>(std::move(o));
  co_await storage->init();
  co_await storage->write("kiosk_jwt_https://logistic.test", "S3NTINEL-1");
  co_await storage->write("user_credentials", "S3NTINEL-2");
  TokenStore::Options t;
  t.isLinuxKiosk = [] { return true; };
  auto tokens = std::make_shared<TokenStore>(storage, std::move(t));
  LocalAuthWipe wipe{tokens, storage, {}, {}};
  co_await wipe.run({}, "QUIT_TEST: ");
  run->wiped = true;
  // The application's orderly quit, waiting for this storage as it waits for the process's own.
  usecase::OrderlyApplicationTerminator terminator{
      {[storage]() -> base::async::Task<void> { return storage->init(); }}};
  co_await terminator.terminate();
}

// Runs in the child: a GLib application whose only work is the wipe and the quit.
int childMain(const std::filesystem::path& folder) {
  base::async::GlibScheduler glib;
  base::async::ScopedScheduler scoped(glib);
  ChildRun run;
  run.folder = folder;
  GApplication* app = g_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(+[](GApplication* application, gpointer data) {
                     g_application_hold(application);
                     auto* run = static_cast<ChildRun*>(data);
                     run->work.emplace(wipeThenQuit(run));
                   }),
                   &run);
  const int status = g_application_run(app, 0, nullptr);
  g_object_unref(app);
  if (!run.wiped) return 3;
  return status;
}

class WipeAndQuitTest : public tevra::test::TempDirTest {};

TEST_F(WipeAndQuitTest, TheWipeThenTheOrderlyQuitEndWithStatusZeroAndNoKeyOnTheDisk) {
  const auto data = dir() / "data";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("HOME", dir().c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    _exit(childMain(data / "tevra" / "secure_storage"));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const auto file = data / "tevra" / "secure_storage" / "secure_storage.json";
  ASSERT_TRUE(std::filesystem::exists(file)) << "the storage was opened in the child's home";
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto stored = base::json::Json::parse(text, nullptr, false);
  ASSERT_TRUE(stored.is_object()) << text;
  EXPECT_TRUE(stored.empty()) << text;
  EXPECT_EQ(text.find("S3NTINEL"), std::string::npos);
}

}  // namespace
}  // namespace ulvi::debug_overlay
