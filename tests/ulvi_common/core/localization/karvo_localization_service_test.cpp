/*
 * Exercises the translation service from loading files to looking up keys, including what happens
 * when loads overlap, fail or never start. A load reads the shared folder, then the application
 * folder, and merges both into one table per locale; `get` reads that table and returns the key
 * itself when there is no text, noting it for a report unless a load is under way. Tests of the
 * timing swap the file reader for a gated one, so a load stops at each file until the test lets it
 * go on. Time and tasks belong to a manual scheduler, and messages are read from a captured log.
 */
#include "ulvi_common/core/localization/karvo_localization_service.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "base/async/completer.h"
#include "base/rx/reaction.h"
#include "tests/support/drive.h"
#include "tests/ulvi_common/core/core_test_support.h"
#include "ulvi_common/constants/translator.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/source_location.h"

namespace ulvi {
namespace {

using base::async::Completer;
using base::async::Task;
using namespace std::chrono_literals;

// The order sets the priority: a text from a later folder replaces one from an earlier folder. The
// first part of each entry is the name used in log messages, the second the directory that is
// read.
std::vector<TranslationFolder> fixtureFolders() {
  const auto dir = tevra::test::coreFixtures() / "two_folders";
  return {{"packages/ulvi_common/assets/lang", dir / "shared"}, {"assets/lang", dir / "app"}};
}

// Files held in memory; every read waits until the test opens it, so loads can be caught half-way.
class GatedReader {
 public:
  std::map<std::string, std::string> files;  // "<folder>/<file>" -> text, taken when the read starts
  // Filled when a read starts, before it waits, so it also lists reads still held at their gate.
  std::vector<std::string> reads;

  // The returned function keeps a pointer to this object, which therefore has to outlive the
  // service that uses it.
  AssetReader reader() {
    return [this](std::filesystem::path path) { return read(std::move(path)); };
  }
  // Opens the oldest pending read; false when none is pending.
  bool openNext() {
    if (gates_.empty()) return false;
    // The gate leaves the list before it is completed, because completing it resumes the waiting
    // load at once. That load may start its next read and add a gate while this call is still
    // running.
    auto gate = gates_.front();
    gates_.erase(gates_.begin());
    gate.complete();
    return true;
  }
  void openAll() {
    // Opening one gate can start the read of the next file, whose gate this loop then opens as
    // well, so one call carries a load through both of its files.
    while (openNext()) {
    }
  }

 private:
  // The path is taken by value because the coroutine goes on after its caller has returned. A name
  // missing from `files` gives no text, as for a file that does not exist.
  Task<std::optional<std::string>> read(std::filesystem::path path) {
    // Only the last folder and the file name are kept, so fixture folders and the bare folders of
    // gatedFolders give the same names, such as "shared/en.json".
    const std::string name = path.parent_path().filename().string() + "/" + path.filename().string();
    reads.push_back(name);
    std::optional<std::string> text;
    // Copied before the wait: a test that changes `files` while a read is held still gets the old
    // text from that read.
    if (auto it = files.find(name); it != files.end()) text = it->second;
    Completer<void> gate;
    // The list holds a copy that completes the same future the next line waits on.
    gates_.push_back(gate);
    co_await gate.future();
    co_return text;
  }
  std::vector<Completer<void>> gates_;
};

// The directories are bare names, since the gated reader looks texts up in memory and never opens
// them.
std::vector<TranslationFolder> gatedFolders() {
  return {{"packages/ulvi_common/assets/lang", "shared"}, {"assets/lang", "app"}};
}

class LocalizationServiceTest : public ::testing::Test {
 protected:
  // Has to come before `scoped` and `log`, which both refer to it and must be destroyed first.
  base::async::ManualScheduler manual;
  base::async::ScopedScheduler scoped{manual};
  tevra::test::DebugLogCapture log{manual};
};

TEST_F(LocalizationServiceTest, ApplicationTextWinsOverSharedAndDefaultLocaleIsEnglish) {
  KarvoLocalizationService svc(fixtureFolders());
  tevra::test::drive(manual, svc.loadTranslations("en"));

  EXPECT_EQ(svc.get("both.key"), "Application text");
  EXPECT_EQ(svc.get("shared.only"), "Only in the shared file");
  EXPECT_EQ(svc.get("app.only", "en"), "Only in the application file");
  EXPECT_EQ(svc.get("number.value"), "42");
  EXPECT_EQ(svc.get("escaped"), "it\\'s\\tfine");  // kept as decoded
  EXPECT_EQ(svc.getMissingKeysStats().totalMissing, 0u);

  const auto stats = svc.getStats();
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].locale, "en");
  // Seven shared keys and two application keys make nine, and "both.key" is in both files: eight
  // remain.
  EXPECT_EQ(stats[0].keyCount, 8u);
  // Table order: first stored wins the place, a later text for the same key keeps it.
  EXPECT_EQ(stats[0].keys.front(), "both.key");
  EXPECT_EQ(stats[0].keys.back(), "app.only");

  // The counts in these messages are per file, taken before the merge.
  EXPECT_TRUE(log.contains("📚 Traductions chargées depuis: packages/ulvi_common/assets/lang/en.json (7 clés)"));
  EXPECT_TRUE(log.contains("📚 Traductions chargées depuis: assets/lang/en.json (2 clés)"));
  EXPECT_TRUE(log.contains("✅ Traductions chargées pour la locale: en"));
}

TEST_F(LocalizationServiceTest, UnreadableFileIsSkippedAndTheOtherStillRead) {
  KarvoLocalizationService svc(fixtureFolders());
  // A broken file costs only its own texts; the load goes on to the next folder and reports no
  // error.
  tevra::test::drive(manual, svc.loadTranslations("nl"));  // shared nl.json is truncated JSON
  EXPECT_TRUE(log.contains("ℹ️ Aucune traduction trouvée pour: packages/ulvi_common/assets/lang/nl.json"));
  EXPECT_EQ(svc.get("app.only", "nl"), "Alleen in het bestand van de applicatie");

  tevra::test::drive(manual, svc.loadTranslations("fr"));  // no file at all: an empty table
  EXPECT_TRUE(log.contains("ℹ️ Aucune traduction trouvée pour: assets/lang/fr.json"));
  // The table exists although it is empty, so a lookup counts as a real miss and is recorded.
  EXPECT_TRUE(svc.hasTable("fr"));
  EXPECT_EQ(svc.get("app.only", "fr"), "app.only");
  EXPECT_EQ(svc.getMissingKeysStats().missingKeys, std::vector<std::string>{"app.only"});
}

TEST_F(LocalizationServiceTest, MissingKeyIsReturnedAndReportedWithItsLocation) {
  KarvoLocalizationService svc(fixtureFolders());
  tevra::test::drive(manual, svc.loadTranslations("en"));

  unsigned line = 0;
  for (int i = 0; i < 3; ++i) {
    std::string text;
    // The lookup takes its caller's line by default, so the line number has to be read on the same
    // source line. Splitting this statement would make the two differ.
    line = (text = svc.get("missing.key"), SourceLocation::current().line());  // one line: the lookup's
    EXPECT_EQ(text, "missing.key");
  }
  // A key no French table has: French was never loaded, and the lookup does not load it.
  EXPECT_EQ(svc.get("both.key", "fr", std::nullopt), "both.key");
  // A lookup never starts a load, so asking for an unloaded language leaves no table behind.
  EXPECT_FALSE(svc.hasTable("fr"));
  EXPECT_FALSE(svc.isLoading());

  const std::string where = "(karvo_localization_service_test.cpp:" + std::to_string(line) + ")";
  const auto stats = svc.getMissingKeysStats();
  // The total counts distinct keys: three lookups of "missing.key" and one of "both.key" make two.
  EXPECT_EQ(stats.totalMissing, 2u);
  EXPECT_EQ(stats.missingKeys, (std::vector<std::string>{"missing.key", "both.key"}));
  // Every failed lookup adds its location, repeats included, although the key itself is counted
  // once.
  EXPECT_EQ(stats.locations.at("missing.key"), (std::vector<std::string>{where, where, where}));
  // That lookup passed no location, so the key is listed as missing without a place, and the
  // report calls its location unknown.
  EXPECT_FALSE(stats.locations.contains("both.key"));
  EXPECT_TRUE(log.contains("⚠️ MISSING TRANSLATION KEY: \"missing.key\" " + where + " [locale: en]"));
  EXPECT_TRUE(log.contains("⚠️ MISSING TRANSLATION KEY: \"both.key\" [locale: fr]"));

  log.clear();
  svc.printReportAndReset();
  // The report sorts the keys by name, so "both.key" comes first here although it was missed last.
  const std::vector<std::string> expected{
      "",
      "🚨 RAPPORT DES CLÉS DE TRADUCTION MANQUANTES",
      std::string(60, '='),
      "📊 Total des clés manquantes: 2",
      "",
      "❌ \"both.key\"",
      "   📍 Emplacement inconnu",
      "",
      "❌ \"missing.key\"",
      "   📍 Utilisée dans: " + where,
      "   📍 Utilisée dans: " + where,
      "   📍 Utilisée dans: " + where,
      "",
      "💡 Pour résoudre ces problèmes:",
      "   1. Ajouter les clés manquantes dans les fichiers de traduction",
      "   2. Vérifier l'orthographe des clés utilisées dans le code",
      "   3. Utiliser context.translate() ou \"key\".t pour les traductions",
      std::string(60, '='),
  };
  EXPECT_EQ(log.messages(), expected);

  // Printing with reset empties both the keys and their locations, so the next report starts from
  // nothing.
  const auto after = svc.getMissingKeysStats();
  EXPECT_EQ(after.totalMissing, 0u);
  EXPECT_TRUE(after.missingKeys.empty());
  EXPECT_TRUE(after.locations.empty());
  log.clear();
  svc.printMissingKeysReport();
  EXPECT_EQ(log.messages(), std::vector<std::string>{"✅ Aucune clé de traduction manquante détectée !"});
}

// While a load runs, a missing text may still arrive, so `get` returns the key without recording
// it. Once the load has ended, the same lookup of "absent" counts as missing.
TEST_F(LocalizationServiceTest, LookupDuringLoadIsSilentAndLaterLookupRecords) {
  GatedReader files;
  files.files["shared/en.json"] = R"({"a": "A"})";
  KarvoLocalizationService svc(gatedFolders(), files.reader());

  auto load = svc.loadTranslations("en");
  EXPECT_TRUE(svc.isLoading());
  EXPECT_EQ(svc.get("a"), "a");
  EXPECT_EQ(svc.get("absent"), "absent");
  EXPECT_EQ(svc.getMissingKeysStats().totalMissing, 0u);

  files.openAll();
  ASSERT_TRUE(load.isReady());
  EXPECT_FALSE(svc.isLoading());
  EXPECT_EQ(svc.get("a"), "A");
  EXPECT_EQ(svc.get("absent"), "absent");
  EXPECT_EQ(svc.getMissingKeysStats().missingKeys, std::vector<std::string>{"absent"});
}

TEST_F(LocalizationServiceTest, ConcurrentLoadsOfOneLocaleReadOnceAndBothWaitForTheFiles) {
  GatedReader files;
  files.files["shared/fr.json"] = R"({"a": "A"})";
  files.files["app/fr.json"] = R"({"b": "B"})";
  KarvoLocalizationService svc(gatedFolders(), files.reader());

  auto first = svc.loadTranslations("fr");
  auto second = svc.loadTranslations("fr");
  EXPECT_FALSE(second.isReady());  // it waits for the load under way instead of returning early
  // Opens the shared file only. The load then stops at the application file, so neither caller may
  // be done yet.
  files.openNext();
  EXPECT_FALSE(first.isReady());
  EXPECT_FALSE(second.isReady());
  files.openAll();

  ASSERT_TRUE(first.isReady());
  ASSERT_TRUE(second.isReady());
  // Two reads for two calls: the second call joined the first load, where loads of their own would
  // have made four.
  EXPECT_EQ(files.reads, (std::vector<std::string>{"shared/fr.json", "app/fr.json"}));
  EXPECT_EQ(svc.get("a", "fr"), "A");
  EXPECT_EQ(svc.get("b", "fr"), "B");
  EXPECT_FALSE(svc.isLoading());

  // A load once the table is in returns at once and reads nothing.
  auto third = svc.loadTranslations("fr");
  EXPECT_TRUE(third.isReady());
  EXPECT_EQ(files.reads.size(), 2u);
}

// The first load has already taken the old text when `files` changes. The reload must wait for it
// and then read again, since joining it or keeping its result would leave "old" and the removed
// key "stale" in the table.
TEST_F(LocalizationServiceTest, ReloadDuringLoadLoadsAfreshAndDropsTheStaleTexts) {
  GatedReader files;
  files.files["shared/fr.json"] = R"({"a": "old", "stale": "S"})";
  KarvoLocalizationService svc(gatedFolders(), files.reader());

  auto load = svc.loadTranslations("fr");  // reads the old file, held at the gate
  auto reload = svc.reloadTranslations("fr");
  // The old state is gone as soon as the reload is asked for, not only when the new texts are in.
  EXPECT_FALSE(svc.hasTable("fr"));
  files.files["shared/fr.json"] = R"({"a": "new"})";
  files.openAll();

  ASSERT_TRUE(load.isReady());
  ASSERT_TRUE(reload.isReady());
  // Two files for each of the two loads.
  EXPECT_EQ(files.reads.size(), 4u);  // the first load and a fresh one
  EXPECT_EQ(svc.get("a", "fr"), "new");
  EXPECT_EQ(svc.get("stale", "fr"), "stale");
  EXPECT_TRUE(log.contains("🔄 Rechargement des traductions pour: fr"));
  EXPECT_TRUE(log.contains("✅ Traductions rechargées pour: fr (1 clés)"));

  // With the load under way gone, the wait is over at once.
  auto ready = svc.waitForReady("fr");
  EXPECT_TRUE(tevra::test::drive(manual, ready));
}

TEST_F(LocalizationServiceTest, AParsePreparedAheadIsTakenByItsLocalesLoadWithTheSameTextsAndMessages) {
  // The reference: the same files read by the load itself.
  KarvoLocalizationService plain(fixtureFolders());
  tevra::test::drive(manual, plain.loadTranslations("en"));
  // Messages are part of the comparison: a load that takes a prepared parse must log the same
  // lines in the same order as one that reads the files itself.
  const auto expectedMessages = log.messages();
  log.clear();

  // Every read through the reader would wait at its gate: a load that finishes read nothing through it.
  GatedReader files;
  KarvoLocalizationService svc(fixtureFolders(), files.reader());
  // The preparation reads the fixture files from disk on its own and bypasses the reader given to
  // the service, which is why `files.reads` stays empty.
  svc.prepare("en");
  EXPECT_EQ(svc.preparedLocale(), std::optional<std::string>("en"));
  EXPECT_FALSE(svc.isLoading()) << "preparing is not loading: lookups still report missing keys";
  // The load starts before the worker has run, and waits for it.
  auto load = svc.loadTranslations("en");
  EXPECT_FALSE(load.isReady());
  tevra::test::drive(manual, load);

  EXPECT_TRUE(files.reads.empty());
  // A prepared parse is used once: the load that takes it leaves nothing prepared.
  EXPECT_EQ(svc.preparedLocale(), std::nullopt);
  EXPECT_EQ(svc.get("both.key"), "Application text");
  ASSERT_EQ(svc.getStats().size(), 1u);
  // Compares the order of the keys as well as their names.
  EXPECT_EQ(svc.getStats()[0].keys, plain.getStats()[0].keys);
  EXPECT_EQ(log.messages(), expectedMessages);

  // Nothing to prepare for a locale with a table, nor for a code that has no files.
  svc.prepare("en");
  svc.prepare("../en");
  EXPECT_EQ(svc.preparedLocale(), std::nullopt);
}

TEST_F(LocalizationServiceTest, AParsePreparedForAnotherLocaleOrOtherFoldersIsNotTaken) {
  struct Case {
    const char* name;
    const char* prepared;
    bool foldersChangedAfter;
    // A parse for another locale stays ready for that locale's own load, while one made from
    // folders no longer in use is thrown away.
    std::optional<std::string> leftPrepared;
  };
  const Case cases[] = {
      {"another locale", "nl", false, "nl"},
      {"the folders changed since", "en", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GatedReader files;
    // This text differs from the one in the fixture files, so the result shows whether it came
    // from the reader or from the prepared parse.
    files.files["shared/en.json"] = R"({"both.key": "From the reader"})";
    KarvoLocalizationService svc(fixtureFolders(), files.reader());
    svc.prepare(c.prepared);
    manual.runUntilIdle();  // the worker's parse is ready
    if (c.foldersChangedAfter) svc.setFolders(gatedFolders());

    auto load = svc.loadTranslations("en");
    // The load may be waiting for the scheduler or for a gate, so each round serves both. The
    // limit of ten turns a load that never ends into a failed assertion instead of an endless
    // loop.
    for (int i = 0; i < 10 && !load.isReady(); ++i) {
      manual.runUntilIdle();
      files.openAll();
    }
    ASSERT_TRUE(load.isReady());
    // Both cases expect the same names because both folder lists end in "shared" and "app".
    EXPECT_EQ(files.reads, (std::vector<std::string>{"shared/en.json", "app/en.json"}));
    EXPECT_EQ(svc.get("both.key"), "From the reader");
    EXPECT_EQ(svc.preparedLocale(), c.leftPrepared);
  }
}

TEST_F(LocalizationServiceTest, WaitForReadyIsBoundedAndTakesAnEmptyFinishedTableAsReady) {
  GatedReader files;
  files.files["app/nl.json"] = R"({"a": "A"})";
  KarvoLocalizationService svc(gatedFolders(), files.reader());

  // Never loaded: gives up after the bound, having polled.
  const auto start = manual.elapsedMs();
  EXPECT_FALSE(tevra::test::drive(manual, svc.waitForReady("de", 300ms)));
  // The wait checks at intervals, so it may end a little after its 300 ms bound but must stay
  // below 320. The times are those of the manual scheduler.
  EXPECT_GE(manual.elapsedMs() - start, 300);
  EXPECT_LT(manual.elapsedMs() - start, 320);

  // No file for the locale: the table stays empty, and that is ready.
  auto load = svc.loadTranslations("de");
  files.openAll();
  ASSERT_TRUE(load.isReady());
  // Unlike the first wait for "de", this one succeeds: a load has finished, and an empty table is
  // a valid outcome for a locale without files.
  EXPECT_TRUE(tevra::test::drive(manual, svc.waitForReady("de", 300ms)));

  // Under way: ready a poll step after the load ends.
  auto nl = svc.loadTranslations("nl");
  auto wait = svc.waitForReady("nl", 1000ms);
  // Well inside the bound of 1000 ms, so the wait is neither ready nor given up while the file is
  // held.
  manual.advance(100ms);
  EXPECT_FALSE(wait.isReady());
  files.openAll();
  EXPECT_TRUE(tevra::test::drive(manual, wait));
  EXPECT_EQ(svc.get("a", "nl"), "A");
}

// The locale becomes part of a file name, so its form is checked before any read. Two lower-case
// letters pass, optionally followed by '_' and two capitals as in "fr_BE"; "EN", "fr-FR", "fr_fr"
// and a code with a trailing line break do not. A refused code ends its load at once without an
// error, and lookups return the key.
TEST_F(LocalizationServiceTest, LocaleCodesThatAreNotLanguageCodesNeverBecomePaths) {
  GatedReader files;
  KarvoLocalizationService svc(gatedFolders(), files.reader());
  for (const std::string locale :
       {"../../etc/passwd", "en/../fr", "/etc/x", "", "EN", "english", "fr-FR", "fr_fr", "fr_BE/..", "e\n"}) {
    SCOPED_TRACE(locale);
    auto load = svc.loadTranslations(locale);
    EXPECT_TRUE(load.isReady());
    EXPECT_TRUE(files.reads.empty());
    EXPECT_EQ(svc.get("k", locale), "k");
  }
  auto belgian = svc.loadTranslations("fr_BE");
  files.openAll();
  // The region stays in the file name; the service does not shorten "fr_BE" to "fr" when it reads.
  EXPECT_EQ(files.reads, (std::vector<std::string>{"shared/fr_BE.json", "app/fr_BE.json"}));
}

TEST_F(LocalizationServiceTest, FailedLoadLeavesNothingLoadingAndPassesTheErrorOn) {
  // The `co_return` after the throw is never reached but makes the lambda a coroutine, so the
  // exception is stored in the task instead of leaving the call directly.
  KarvoLocalizationService svc(gatedFolders(), [](std::filesystem::path) -> Task<std::optional<std::string>> {
    throw std::runtime_error("disk gone");
    co_return std::nullopt;
  });
  auto load = svc.loadTranslations("en");
  ASSERT_TRUE(load.isReady());
  // The error reaches whoever awaits the load; it is not turned into an empty result as a broken
  // JSON file is.
  EXPECT_THROW(load.get(), std::runtime_error);
  EXPECT_FALSE(svc.isLoading());
  EXPECT_FALSE(svc.isLoadingLocale("en"));
  // Ready means here that no load is pending any more. After a failed load the wait also answers
  // true, so a caller cannot conclude from it that texts are there.
  EXPECT_TRUE(tevra::test::drive(manual, svc.waitForReady("en", 100ms)));
}

TEST_F(LocalizationServiceTest, InitializeRegistersAndTranslatesInTheLanguageOfTheStore) {
  di::ServiceLocator locator;
  di::ScopedServiceLocator scopedLocator(locator);
  ScopedTranslator keepTranslator{Translator()};
  KarvoLocalizationService svc(fixtureFolders());
  ScopedLocalizationService scopedService(svc);

  tevra::test::drive(manual, KarvoLocalizationService::initialize());
  // `svc` is a local object, so the shared pointer handed out by the locator must not delete it.
  EXPECT_EQ(locator.get<KarvoLocalizationService>().get(), &svc);
  EXPECT_TRUE(svc.hasTable("en"));

  // No language store yet: English.
  EXPECT_EQ(tr("both.key"), "Application text");
  EXPECT_EQ(translate("both.key"), "Application text");

  auto language = std::make_shared<LanguageStore>();
  locator.registerSingleton(language);
  language->setLocale("nl");
  std::vector<std::string> shown;
  // The reaction depends on the language and on that language's table. It runs now with the key as
  // text and once more when the Dutch table arrives, which gives exactly the two entries checked
  // below.
  auto view = base::rx::autorun([&] { shown.push_back(tr("app.only")); });
  // Dutch is not loaded: the key shows, and the view follows when the table lands.
  tevra::test::drive(manual, svc.loadTranslations("nl"));
  EXPECT_EQ(shown, (std::vector<std::string>{"app.only", "Alleen in het bestand van de applicatie"}));
  // The English table was loaded by `initialize`, so the switch shows its text at once.
  language->setLocale("en");
  EXPECT_EQ(shown.back(), "Only in the application file");
  EXPECT_EQ(translate("app.only"), "Only in the application file");

  // A second initialize keeps the registration in place.
  KarvoLocalizationService other(fixtureFolders());
  // `other` is now the current service, yet the locator must go on giving out `svc`: code that
  // already holds the first service would otherwise work with different tables.
  ScopedLocalizationService scopedOther(other);
  tevra::test::drive(manual, KarvoLocalizationService::initialize());
  EXPECT_EQ(locator.get<KarvoLocalizationService>().get(), &svc);
}

}  // namespace
}  // namespace ulvi
