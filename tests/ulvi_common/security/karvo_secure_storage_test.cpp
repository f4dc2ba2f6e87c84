/*
 * Drives KarvoSecureStorage over a temporary folder and checks what lands on disk, in the log and
 * in the process runner. A test gets a storage from makeStorage(), completes its tasks with run()
 * and makes another storage over the same folder to stand for a restart. Opening prefers the
 * encrypted store and turns to a plain one when that fails its self-test or cannot open. The sync
 * after writes is delayed, so a test has to advance scheduler_ before it can expect one.
 */
#include "ulvi_common/security/karvo_secure_storage.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/crypto/encoding.h"
#include "base/crypto/random.h"
#include "base/storage/errors.h"
#include "base/storage/preferences_file.h"
#include "base/storage/write_fault.h"
#include "tests/ulvi_common/security/secure_storage_fixture.h"
#include "ulvi_common/security/encrypted_preferences_store.h"
#include "ulvi_common/security/machine_based_key.h"
#include "ulvi_common/security/plain_preferences_store.h"

namespace {

using base::sys::FakeProcessRunner;
using base::sys::ProcessResult;
using ulvi::EncryptedPreferencesStore;
using ulvi::KarvoSecureStorage;
using ulvi::SecureStorageBackend;
using SecureStorage = tevra::test::SecureStorageTest;
using Map = std::map<std::string, std::string>;

// Joins the bytes of the regular files at any depth, so a search also covers files set aside or
// left behind under names the test does not know.
std::string allFileBytes(const std::filesystem::path& dir) {
  std::string all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

// Accepts every write and keeps nothing: the self-test must notice.
class ForgetfulStore final : public SecureStorageBackend {
 public:
  std::string_view name() const override { return "ForgetfulStore"; }
  bool isEncrypted() const override { return true; }
  // The value just written is never found again, which is what makes the self-test fail; the calls
  // themselves all succeed.
  std::optional<std::string> get(std::string_view) override { return std::nullopt; }
  void set(std::string_view, std::string_view) override {}
  void remove(std::string_view) override {}
  void clear() override {}
  Listing list() override { return {}; }
};

TEST_F(SecureStorage, ValuesSurviveARestartAndDeletesStick) {
  {
    auto storage = makeStorage();
    run(storage->write("user_token", "tok-123"));
    run(storage->write("empty", ""));
    run(storage->write("user_token", "tok-456"));  // replaces
    run(storage->write("gone", "x"));
    run(storage->deleteKey("gone"));
    // Deleting a key that does not exist is no error.
    run(storage->deleteKey("never_written"));
    EXPECT_EQ(storage->backendName(), EncryptedPreferencesStore::kName);
    EXPECT_FALSE(storage->isUsingPlainFallback());
  }
  // The first storage went with its scope, so these values have to come from the files.
  auto storage = makeStorage();
  EXPECT_EQ(run(storage->read("user_token")), "tok-456");
  // An empty value is a value: it reads back as "" and not as the nullopt of a missing key.
  EXPECT_EQ(run(storage->read("empty")), "");
  EXPECT_EQ(run(storage->read("gone")), std::nullopt);
  EXPECT_EQ(run(storage->read("never_written")), std::nullopt);
  EXPECT_TRUE(printed(R"(Read key="never_written" from EncryptedPreferencesStore: not found)"));
  // The self-test leaves nothing behind.
  EXPECT_EQ(run(storage->getAllKeysAndValues()), (Map{{"empty", ""}, {"user_token", "tok-456"}}));

  run(storage->deleteAll());
  EXPECT_TRUE(run(storage->getAllKeysAndValues()).empty());
  // Another storage is opened to show that the deletion reached the file and not just the memory
  // of this one.
  EXPECT_TRUE(run(makeStorage()->getAllKeysAndValues()).empty());
}

TEST_F(SecureStorage, DiskHoldsNeitherKeysNorValuesInClearAndFilesArePrivate) {
  std::filesystem::create_directories(folder());
  ::chmod(folder().c_str(), 0755);  // a folder left too open is narrowed
  auto storage = makeStorage();
  run(storage->write("kiosk_password_marker", "hunter2-value-marker"));

  const std::string disk = allFileBytes(dir() / "data");
  EXPECT_EQ(disk.find("kiosk_password_marker"), std::string::npos);
  EXPECT_EQ(disk.find("hunter2-value-marker"), std::string::npos);
  EXPECT_EQ(disk.find(ulvi::machineKeyFromSource(tevra::test::kTestMachineId)), std::string::npos);
  // The Base64 form is searched too, since a value merely encoded would pass the plain search and
  // still be readable by anyone.
  EXPECT_EQ(disk.find(base::crypto::base64Encode(std::string_view("hunter2-value-marker"))), std::string::npos);

  // The folder was opened to 0755 above, so 0700 here shows that an existing folder is narrowed
  // and not just a new one created with the right mode.
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(folder() / EncryptedPreferencesStore::kStoreFileName), 0600u);
  const auto secret = folder() / EncryptedPreferencesStore::kSecretFileName;
  EXPECT_EQ(modeOf(secret), 0600u);
  EXPECT_EQ(std::filesystem::file_size(secret), EncryptedPreferencesStore::kSecretSize);
}

// Knowing /etc/machine-id is not enough, and a value moves with neither the machine nor the secret.
TEST_F(SecureStorage, StoreOpensOnlyWithTheSameMachineAndInstallationSecret) {
  const auto secret = folder() / EncryptedPreferencesStore::kSecretFileName;
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Case> cases{
      {"other machine-id", [&] { writeRaw(root() / "etc" / "machine-id", "0123456789abcdef0123456789abcdef\n"); }},
      {"other secret",
       [&] {
         // The replacement has the right size, so it passes as a sound secret and what fails is
         // the decryption. A secret of the wrong size is set aside instead, as a later test shows.
         const auto bytes = base::crypto::randomBytes(EncryptedPreferencesStore::kSecretSize);
         writeRaw(secret, std::string(bytes.begin(), bytes.end()));
       }},
      {"secret lost", [&] { std::filesystem::remove(secret); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir() / "data");
    // The first case changes the machine id, so it is put back before each case seals its entry;
    // otherwise the later cases would not start from the same machine.
    writeRaw(root() / "etc" / "machine-id", tevra::test::kTestMachineId);
    run(makeStorage()->write("user_token", "tok-123"));
    c.change();
    lines_.clear();
    auto storage = makeStorage();
    // The key reads as absent and does not throw, so the user is asked to log in again instead of
    // meeting an error. The old entry shows up in the log alone.
    EXPECT_EQ(run(storage->read("user_token")), std::nullopt);
    EXPECT_TRUE(run(storage->getAllKeysAndValues()).empty());
    EXPECT_TRUE(printed("Failed to decrypt key \"")) << "the old entry is reported and skipped";
    // Entries that cannot be opened are no reason to leave the encrypted store.
    EXPECT_FALSE(storage->isUsingPlainFallback());
  }
}

TEST_F(SecureStorage, DamagedEntryFailsItsReadAndIsSkippedInTheListing) {
  auto storage = makeStorage();
  run(storage->write("a", "1"));
  run(storage->write("b", "2"));
  // Swap the two sealed entries: each is bound to its own slot.
  base::storage::PreferencesFile file(folder() / EncryptedPreferencesStore::kStoreFileName);
  const auto ids = file.keys();
  ASSERT_EQ(ids.size(), 2u);
  // This is a copy, taken before the slot is overwritten; without it the second entry would end up
  // in both slots.
  const auto first = *file.getString(ids[0]);
  file.set(ids[0], *file.getString(ids[1]));
  file.set(ids[1], first);

  auto reopened = makeStorage();
  // Both sealed texts are intact and the keys are right, yet neither opens in the other's slot.
  // The read throws instead of giving nullopt, so a caller can tell damage from absence, while the
  // listing leaves such entries out and goes on.
  EXPECT_THROW(run(reopened->read("a")), base::storage::StorageError);
  EXPECT_TRUE(run(reopened->getAllKeysAndValues()).empty());
  EXPECT_TRUE(printed("(skipping)"));
}

TEST_F(SecureStorage, LogLinesShowKeysAndLengthsButNoSecret) {
  // The length in the log is counted in characters, so the line expected below says 14 and not 16.
  const std::string value = "S3cr3t-Ünïcode";  // 14 characters, 16 bytes
  auto storage = makeStorage();
  run(storage->write("user_password", value));
  run(storage->write("blank", ""));
  EXPECT_EQ(run(storage->read("user_password")), value);
  EXPECT_EQ(run(storage->getAllKeysAndValues()).at("user_password"), value);
  run(storage->deleteKey("user_password"));
  run(storage->deleteAll());

  EXPECT_TRUE(printed(R"(KarvoSecureStorage: Writing key="user_password" (14 chars))"));
  EXPECT_TRUE(printed(R"(KarvoSecureStorage: Writing key="blank" (0 chars))"));
  EXPECT_TRUE(printed(R"(KarvoSecureStorage: Reading key="user_password")"));
  EXPECT_TRUE(printed(R"(KarvoSecureStorage: Deleting key="user_password")"));
  EXPECT_TRUE(printed("KarvoSecureStorage: Deleting all data"));
  EXPECT_TRUE(printed("KarvoSecureStorage: Found 2 entries in EncryptedPreferencesStore"));

  const auto secret = readRaw(folder() / EncryptedPreferencesStore::kSecretFileName);
  // The installation secret is raw bytes, so it is looked for in the two text forms in which it
  // could turn up in a log line.
  const std::vector<std::string> secrets{value, ulvi::machineKeyFromSource(tevra::test::kTestMachineId),
                                         tevra::test::kTestMachineId, base::crypto::hexEncode(secret),
                                         base::crypto::base64Encode(secret)};
  // The log history is searched along with the printed lines, including the error details, which
  // may hold text that was not printed.
  std::vector<std::string> everything = lines_;
  for (const auto& e : logger_.logHistory()) everything.push_back(e.fullMessage + " " + e.error.value_or(""));
  // With no lines the loop below would pass without checking anything, so a minimum is required
  // first.
  ASSERT_GT(everything.size(), 10u);
  for (const auto& line : everything)
    for (const auto& s : secrets) EXPECT_EQ(line.find(s), std::string::npos) << line;
}

// A burst of writes is followed by one sync, after the last of them; a later write has its own.
TEST_F(SecureStorage, SyncRunsOnceAfterABurstOfEncryptedWritesAndItsFailureDoesNotFailTheWrite) {
  struct Case {
    const char* name;
    std::function<void(FakeProcessRunner&)> script;
    const char* logged;
  };
  // Stands for a `sync` that could not be started, which is reported by its start error; the case
  // before it has one that ran and gave an exit code.
  ProcessResult notStarted;
  notStarted.startFailed = true;
  notStarted.startError = "sync: not found";
  const std::vector<Case> cases{
      {"ok", [](FakeProcessRunner&) {}, "KarvoSecureStorage: Filesystem sync completed"},
      {"exit code", [](FakeProcessRunner& r) { r.respondToProgram("sync", FakeProcessRunner::failed(1)); },
       "KarvoSecureStorage: Filesystem sync failed (non-critical): sync exited with code 1"},
      {"not started", [&](FakeProcessRunner& r) { r.respondToProgram("sync", notStarted); },
       "KarvoSecureStorage: Filesystem sync failed (non-critical): sync: not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder());
    // Each case gets its own runner, so the counts start at zero. The script runs after the
    // default answer is set and before the storage is made, so that its answer is the one in
    // force.
    runner_ = std::make_shared<FakeProcessRunner>();
    runner_->respondToProgram("sync", FakeProcessRunner::ok());
    c.script(*runner_);
    lines_.clear();
    auto storage = makeStorage();
    run(storage->write("a", "1"));
    // Half the delay passes, so the second write and the deletion fall within the wait started by
    // the first write. The sync is due a full delay after the last of them.
    scheduler_.advance(KarvoSecureStorage::kSyncDelay / 2);
    run(storage->write("b", "2"));
    EXPECT_EQ(run(storage->read("b")), "2");
    run(storage->deleteKey("a"));
    EXPECT_TRUE(runner_->calls().empty()) << "a sync before the burst ended";
    scheduler_.advance(KarvoSecureStorage::kSyncDelay);
    scheduler_.runUntilIdle();
    ASSERT_EQ(runner_->calls().size(), 1u);
    EXPECT_TRUE(printed(c.logged));
    // The same value again costs no write, so the number of syncs stays at one even after a full
    // delay.
    run(storage->write("b", "2"));  // unchanged: nothing is written, nothing synced
    scheduler_.advance(KarvoSecureStorage::kSyncDelay);
    scheduler_.runUntilIdle();
    EXPECT_EQ(runner_->calls().size(), 1u);
    run(storage->write("c", "3"));
    scheduler_.advance(KarvoSecureStorage::kSyncDelay);
    scheduler_.runUntilIdle();
    // The write of "c" is a real change and brings the second sync, also in the cases where the
    // first one failed: a failure does not turn later syncs off.
    ASSERT_EQ(runner_->calls().size(), 2u);
    for (const auto& call : runner_->calls()) EXPECT_EQ(call.argv, std::vector<std::string>{"sync"});
  }
}

// Each rewrite of the store file costs two flushes: a value it already holds is not written again, and keys
// written together share one rewrite. Either way a write completes once its values are in the file.
TEST_F(SecureStorage, UnchangedValuesAreNotRewrittenAndKeysWrittenTogetherShareOneRewrite) {
  const auto file = folder() / EncryptedPreferencesStore::kStoreFileName;
  auto storage = makeStorage();
  // The store is opened before the counting starts, so that the writes of the opening and its
  // self-test are not taken for those of a value.
  run(storage->init());
  // Every write of a file asks the fault source: its calls count the rewrites.
  int asked = 0;
  std::optional<base::storage::WriteFault> fault;
  // While `fault` is empty the writes go through and are merely counted; once it is set, each
  // write that asks gets that fault.
  base::storage::setWriteFaultSource([&] {
    ++asked;
    return fault;
  });
  run(storage->write("a", "1"));
  // The number of questions per rewrite is measured and not assumed, so the later check compares
  // one rewrite with another.
  const int perRewrite = asked;
  ASSERT_GT(perRewrite, 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  asked = 0;
  run(storage->write("a", "1"));
  run(storage->writeMany({{"a", "1"}}));
  EXPECT_EQ(asked, 0);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // The inode is compared because a file replaced by a new one under the same name gets another
  // number, even if its content is the same.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";

  // The key "a" is unchanged and "b" comes twice, where the later value wins: the file ends with b
  // = "y", written once along with the empty "c".
  run(storage->writeMany({{"a", "1"}, {"b", "x"}, {"c", ""}, {"b", "y"}}));
  EXPECT_EQ(asked, perRewrite) << "one rewrite for the three keys";

  fault = base::storage::WriteFault{folder(), EROFS};
  // The rewrite is refused as a whole: "a" must keep "1" and "d" must not appear, neither in this
  // storage's memory nor after reopening.
  EXPECT_THROW(run(storage->writeMany({{"a", "2"}, {"d", "4"}})), base::storage::StorageError);
  fault.reset();
  // The source refers to locals of this test, so it is taken out before they end; the checks below
  // then run without faults.
  base::storage::setWriteFaultSource({});
  const Map expected{{"a", "1"}, {"b", "y"}, {"c", ""}};
  EXPECT_EQ(run(storage->getAllKeysAndValues()), expected) << "a refused write changes no key";
  EXPECT_EQ(run(makeStorage()->getAllKeysAndValues()), expected);
}

TEST_F(SecureStorage, UnusableEncryptedStoreFallsBackToAPrivatePlainStoreAndSaysSo) {
  // Switching the smart printing off shows that the report does not go through the optional lines,
  // which would be silent here.
  env_.unset("ENABLE_SMART_PRINT");  // the fallback is reported all the same
  struct Case {
    const char* name;
    // Changes the options before the storage is made; each case replaces openEncrypted, once by a
    // store that forgets and once by one that throws.
    std::function<void(KarvoSecureStorage::Options&)> setUp;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"self-test fails",
       [](KarvoSecureStorage::Options& o) {
         o.openEncrypted = [](const auto&, const auto&) { return std::make_unique<ForgetfulStore>(); };
       },
       "self-test of ForgetfulStore failed"},
      {"store cannot open",
       [](KarvoSecureStorage::Options& o) {
         o.openEncrypted = [](const auto&, const auto&) -> std::unique_ptr<SecureStorageBackend> {
           throw std::runtime_error("keyring unavailable");
         };
       },
       "keyring unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder());
    runner_->clearCalls();
    lines_.clear();
    auto o = options();
    c.setUp(o);
    auto storage = makeStorage(o);
    // The caller sees no difference: writes and reads work on the plain store, and the fallback
    // shows through the accessors below and the log.
    run(storage->write("user_token", "tok-123"));
    EXPECT_EQ(run(storage->read("user_token")), "tok-123");

    EXPECT_TRUE(storage->isUsingPlainFallback());
    EXPECT_EQ(storage->backendName(), ulvi::PlainPreferencesStore::kName);
    ASSERT_TRUE(storage->fallbackReason());
    // The cause is kept in the reason and not just printed, so a screen or a report can name it
    // later.
    EXPECT_NE(storage->fallbackReason()->find(c.reason), std::string::npos) << *storage->fallbackReason();
    // Smart printing is off: the fallback is the one report, an error line with its location and details.
    const auto errorLine = std::find_if(lines_.begin(), lines_.end(), [](const std::string& l) {
      return l.find("[ERROR]") != std::string::npos &&
             l.find("KarvoSecureStorage: Secure storage failed, falling back to PlainPreferencesStore: ") !=
                 std::string::npos;
    });
    EXPECT_NE(errorLine, lines_.end());
    EXPECT_LE(lines_.size(), 3u) << "nothing but the fallback report is printed";
    const auto history = ulvi::logger().logHistory();
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const auto& e) { return e.isError; }))
        << "the report reaches the log history too";
    EXPECT_EQ(modeOf(folder() / KarvoSecureStorage::kPlainFileName), 0600u);
    EXPECT_TRUE(runner_->calls().empty()) << "no sync on the plain store";

    // The next start is encrypted again and takes the values over; nothing stays in clear.
    auto next = makeStorage();
    // This storage uses the default options, so its encrypted store opens. It must copy the plain
    // values into that store before removing the plain file, or the token would be lost between
    // the two.
    EXPECT_EQ(run(next->read("user_token")), "tok-123");
    EXPECT_FALSE(next->isUsingPlainFallback());
    EXPECT_FALSE(std::filesystem::exists(folder() / KarvoSecureStorage::kPlainFileName));
    EXPECT_EQ(allFileBytes(folder()).find("tok-123"), std::string::npos);
  }
}

// A damaged secret or store file costs the stored logins, loudly, but never the encryption of what comes next.
TEST_F(SecureStorage, DamagedSecretOrStoreIsSetAsideAndTheStoreStaysEncrypted) {
  env_.unset("ENABLE_SMART_PRINT");  // the loss is reported all the same
  const auto secret = folder() / EncryptedPreferencesStore::kSecretFileName;
  const auto store = folder() / EncryptedPreferencesStore::kStoreFileName;
  ino_t foreignFile = 0;  // the inode the owner check calls someone else's
  struct Case {
    const char* name;
    std::function<void()> damage;
    // Says whether the secret itself must be moved to a ".corrupt" file; the store file is set
    // aside in every case.
    bool secretSetAside;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"truncated secret", [&] { writeRaw(secret, readRaw(secret).substr(0, 16)); }, true, "is truncated (16 of 32"},
      {"empty secret", [&] { writeRaw(secret, ""); }, true, "is empty"},
      {"foreign owner",
       [&] {
         struct stat st {};
         // A failed ASSERT here leaves the lambda and not the test, which then goes on with
         // foreignFile at 0.
         ASSERT_EQ(::stat(secret.c_str(), &st), 0);
         foreignFile = st.st_ino;
       },
       true, "belongs to another user"},
      {"secret writable by others", [&] { ::chmod(secret.c_str(), 0666); }, true, "is writable by other users"},
      {"truncated store file", [&] { writeRaw(store, readRaw(store).substr(0, 40)); }, false,
       "(40 bytes) is not a JSON object; moved to"},
  };
  auto o = options();
  o.openEncrypted = [&foreignFile](const std::filesystem::path& folder, const std::string& key) {
    // The owner check is replaced because changing a file's owner needs root. It turns down the
    // one inode noted by the case and leaves other files to the real check.
    return std::make_unique<EncryptedPreferencesStore>(folder, key, [&foreignFile](const std::filesystem::path& p) {
      struct stat st {};
      return ::stat(p.c_str(), &st) == 0 && st.st_ino != foreignFile && EncryptedPreferencesStore::ownedByThisUser(p);
    });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir() / "data");
    // Cleared before a new secret is made: the folder has just been removed, and the file system
    // may give the old inode number to the new file, which would then count as foreign.
    foreignFile = 0;
    run(makeStorage(o)->write("user_password", "old-hunter2-marker"));
    c.damage();
    // Cleared after the damage, so what is found below was reported by the opening that met it.
    lines_.clear();
    logger_.clearLogHistory();

    auto storage = makeStorage(o);
    EXPECT_EQ(run(storage->read("user_password")), std::nullopt);
    // The write after the loss has to succeed in the encrypted store with a newly made secret;
    // falling back to the plain one would leave this value in clear.
    run(storage->write("user_password", "new-hunter2-marker"));
    EXPECT_FALSE(storage->isUsingPlainFallback());
    EXPECT_EQ(storage->backendName(), EncryptedPreferencesStore::kName);
    EXPECT_EQ(std::filesystem::exists(folder() / "installation_secret.corrupt"), c.secretSetAside);
    // The store file is moved away even when just the secret was damaged, because its entries were
    // sealed with that secret and cannot be opened with a new one.
    EXPECT_TRUE(std::filesystem::exists(folder() / "secure_storage.json.corrupt"));
    // Whatever was wrong with the old secret, the file in its place is a full one, be it new or,
    // for the damaged store file, the one already there.
    EXPECT_EQ(std::filesystem::file_size(secret), EncryptedPreferencesStore::kSecretSize);
    EXPECT_FALSE(std::filesystem::exists(folder() / KarvoSecureStorage::kPlainFileName));
    EXPECT_EQ(allFileBytes(dir() / "data").find("new-hunter2-marker"), std::string::npos) << "in clear on disk";
    // One line must hold all three parts, so that the loss and its cause are reported together and
    // as an error.
    const auto loud = std::find_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
      return l.find("[ERROR]") != std::string::npos && l.find("the stored logins were lost") != std::string::npos &&
             l.find(c.logged) != std::string::npos;
    });
    EXPECT_NE(loud, lines_.end()) << ::testing::PrintToString(lines_);

    // Repaired for good: the next start opens what was written, with nothing more to report.
    lines_.clear();
    auto next = makeStorage(o);
    // The value opens after a restart, so the new secret was saved and not just held in memory.
    EXPECT_EQ(run(next->read("user_password")), "new-hunter2-marker");
    EXPECT_FALSE(printed("the stored logins were lost"));
  }
}

// `o`, counting the store's openings in `opened`.
ulvi::KarvoSecureStorage::Options countingOpenings(ulvi::KarvoSecureStorage::Options o, std::atomic<int>& opened) {
  // The counter is atomic because the opening runs off the loop. It is held by reference, so it
  // must outlive the storage; the tests declare it first.
  o.openEncrypted = [&opened](const std::filesystem::path& folder, const std::string& key) {
    ++opened;
    return std::make_unique<EncryptedPreferencesStore>(folder, key);
  };
  return o;
}

TEST_F(SecureStorage, CallsBeforeTheStoreIsOpenShareOneOpening) {
  std::atomic<int> opened = 0;
  auto storage = makeStorage(countingOpenings(options(), opened));
  // The three calls are made before any of them is completed, so all of them meet a store that is
  // not open yet. They must wait for the same opening, and the read must see the write made before
  // it.
  auto w = storage->write("a", "1");
  auto r = storage->read("a");
  auto i = storage->init();
  EXPECT_FALSE(storage->isInitialized()) << "the opening runs off the loop";
  run(std::move(w));
  EXPECT_EQ(run(std::move(r)), "1");
  run(std::move(i));
  // Two openings at once could each create an installation secret, and entries sealed with one
  // would not open with the other.
  EXPECT_EQ(opened.load(), 1);
  EXPECT_EQ(run(storage->getAllKeysAndValues()), (Map{{"a", "1"}}));
}

TEST_F(SecureStorage, AnOpeningStartedAheadIsTheOneInitTakesAndLogs) {
  std::atomic<int> opened = 0;
  auto storage = makeStorage(countingOpenings(options(), opened));
  // A second call while the first opening is still under way must join it and not start another.
  storage->openAhead();
  storage->openAhead();
  // The worker's part runs with nobody waiting for the store.
  scheduler_.runUntilIdle();
  EXPECT_EQ(opened.load(), 1);
  // The store has been opened by the worker, but the storage does not count as initialized until a
  // call takes the result over.
  EXPECT_FALSE(storage->isInitialized());
  EXPECT_TRUE(lines_.empty()) << "the opening is logged by init, in its usual place";

  // This first real call runs the initialization, which takes the opening made ahead and prints
  // its lines now, before the line of the write itself.
  run(storage->write("a", "1"));
  // Gives the position of the first line holding the text, so the comparisons below check the
  // order of the steps.
  const auto at = [this](std::string_view text) {
    return std::find_if(lines_.begin(), lines_.end(),
                        [text](const std::string& line) { return line.find(text) != std::string::npos; }) -
           lines_.begin();
  };
  EXPECT_LT(at("Initializing secure storage"), at("Machine-based key generated"));
  EXPECT_LT(at("Machine-based key generated"), at("self-test passed"));
  EXPECT_LT(at("self-test passed"), at("Writing key=\"a\""));
  // Once the storage is initialized, opening ahead changes nothing: the value is still there and
  // the count stays at one.
  storage->openAhead();
  EXPECT_EQ(run(storage->read("a")), "1");
  EXPECT_EQ(opened.load(), 1);
  EXPECT_EQ(storage->backendName(), "EncryptedPreferencesStore");
}

TEST_F(SecureStorage, LoggerSwitchesPersistThroughIt) {
  // The environment switches the category on, so the false expected at the end can come from the
  // saved choice and must win over this.
  env_.set("ENABLE_LOG_USER", "true");
  {
    ulvi::Logger first(scheduler_);
    first.setStorage(makeStorage());
    first.setCategoryStatus("USER", false);  // saves without waiting
    // Its two writes are done when their one sync has run.
    ASSERT_TRUE(tevra::test::pumpManual(scheduler_, [&] {
      scheduler_.advance(ulvi::KarvoSecureStorage::kSyncDelay);
      // The saving was started without a task to wait for, so the test pumps until the sync shows
      // up. Leaving the scope earlier could end the logger with its writes still under way.
      return runner_->calls().size() >= 1;
    }));
  }
  ulvi::Logger second(scheduler_);
  second.setStorage(makeStorage());
  run(second.loadConfiguration());
  const auto status = second.getLogStatus();
  const auto user = std::find_if(status.begin(), status.end(), [](const auto& s) { return s.first == "USER"; });
  // Stops the test if the category is missing, since the next line reads through the iterator.
  ASSERT_NE(user, status.end());
  EXPECT_FALSE(user->second);
}

}  // namespace
