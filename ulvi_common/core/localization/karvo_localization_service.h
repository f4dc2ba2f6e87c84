#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/async/completer.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/core/localization/asset_reader.h"
#include "ulvi_common/core/localization/translation_folder.h"
#include "ulvi_common/core/localization/translation_table.h"
#include "ulvi_common/utils/source_location.h"

namespace ulvi {

// The translation tables of the interface, one per locale, read from the shared package's folder and
// then the application's (the application's text wins for a key both define). A key without text
// shows as the key itself and is collected, with the place in the code that asked for it, for the
// missing-key report. Everything runs on the loop thread; messages go to the debug print.
class KarvoLocalizationService {
 public:
  using Caller = std::optional<SourceLocation>;

  struct LocaleStats {
    std::string locale;
    std::size_t keyCount = 0;
    std::vector<std::string> keys;  // in table order
  };
  struct MissingKeysStats {
    std::size_t totalMissing = 0;
    std::vector<std::string> missingKeys;                       // in the order first met
    std::map<std::string, std::vector<std::string>> locations;  // key -> "(file:line)" per failed lookup
  };

  static constexpr std::chrono::milliseconds kPollStep{10};
  static constexpr std::chrono::milliseconds kDefaultReadyBound{5000};

  // A service of its own (tests); the process one is instance(), reading next to the program.
  explicit KarvoLocalizationService(
      std::vector<TranslationFolder> folders = defaultTranslationFolders(programDirectory()),
      AssetReader reader = readAssetFile);
  KarvoLocalizationService(const KarvoLocalizationService&) = delete;
  KarvoLocalizationService& operator=(const KarvoLocalizationService&) = delete;

  // The installed service, else the process-wide one (created on first use, never destroyed).
  static KarvoLocalizationService& instance();
  // Installs `s` (nullptr restores the process one) and returns the previous one.
  static KarvoLocalizationService* setInstance(KarvoLocalizationService* s);

  // Registers instance() in the current service locator (unless its type is registered already),
  // makes it the translator behind ulvi::translate, then loads English.
  static base::async::Task<void> initialize();

  // Loads the locale's table unless it has one. A load of the same locale under way is waited for
  // (and when a reload dropped its table meanwhile, the locale is loaded afresh), so on return the
  // locale's files have been read. A locale code that is not "xx" or "xx_YY" has no files.
  base::async::Task<void> loadTranslations(std::string locale);
  // Drops the locale's table and loads it again.
  base::async::Task<void> reloadTranslations(std::string locale);
  // Reads and parses the locale's files on a worker, ahead of the locale's next load, which then takes that
  // parse instead of reading on the loop (its messages and its turns of the loop are the same). One locale at a
  // time: a parse prepared for another locale is dropped. The files are read directly, not through the reader.
  // Nothing for a locale that has a table or a load under way, or a code that has no files.
  void prepare(std::string locale);
  // The locale of the parse prepared and not yet taken, if any.
  std::optional<std::string> preparedLocale() const;
  // Drops a prepared parse no load took.
  void dropPrepared() { prepared_.reset(); }
  // Polls every 10 ms until the locale has a table and no load of it is under way (an empty table
  // counts as ready); false when `bound` passes first.
  base::async::Task<bool> waitForReady(std::string locale, std::chrono::milliseconds bound = kDefaultReadyBound);

  // The key's text in the locale, else the key itself (no fallback to English). While the locale's
  // table is missing or empty and a load is under way the key comes back silently; otherwise a key
  // without text is recorded as missing, at `caller` (none: location unknown). Reading inside a
  // reaction makes it depend on the tables, so it re-runs when a load or reload lands.
  std::string get(std::string_view key, std::string_view locale = "en", Caller caller = SourceLocation::current());

  // Removes every table; the missing-key data stays.
  void clearCache();
  // Per locale with a table, in the order their tables were made.
  std::vector<LocaleStats> getStats() const;
  MissingKeysStats getMissingKeysStats() const;
  void printMissingKeysReport() const;
  void resetMissingKeysCollector();
  void printReportAndReset();

  bool isLoading() const { return !loading_.empty(); }
  bool isLoadingLocale(std::string_view locale) const;
  bool hasTable(std::string_view locale) const { return findTable(locale) != nullptr; }

  const std::vector<TranslationFolder>& folders() const { return folders_; }
  void setFolders(std::vector<TranslationFolder> folders) { folders_ = std::move(folders); }
  void setReader(AssetReader reader) { reader_ = std::move(reader); }

 private:
  struct Table {
    std::string locale;
    std::uint64_t loadId = 0;  // the load that fills it; a dropped table's late writes are discarded
    TranslationTable texts;
  };

  // One file's texts as read, with the number of keys its messages give.
  struct ParsedFile {
    TranslationTable texts;
    std::size_t keyCount = 0;
  };
  // What prepare's worker made, once it is back on the loop: a file per folder (none: missing or not a table).
  struct Prepared;

  static std::optional<ParsedFile> parseFile(const std::optional<std::string>& text);
  std::shared_ptr<Prepared> takePrepared(std::string_view locale);
  Table* findTable(std::string_view locale);
  const Table* findTable(std::string_view locale) const;
  void eraseTable(std::string_view locale);
  base::async::Task<void> loadFromPath(std::string locale, TranslationFolder folder, std::uint64_t loadId,
                                       std::shared_ptr<Prepared> prepared, std::size_t index);
  void finishLoad(const std::string& locale);
  void logMissingTranslationKey(std::string_view key, std::string_view locale, const Caller& caller);
  void touch() { revision_.set(revision_.peek() + 1); }

  std::vector<TranslationFolder> folders_;
  AssetReader reader_;
  std::vector<Table> tables_;  // a handful of locales: linear search
  std::vector<std::string> missingKeys_;
  std::unordered_set<std::string> missingSet_;
  std::map<std::string, std::vector<std::string>> missingLocations_;
  std::vector<std::string> loading_;
  std::map<std::string, base::async::Completer<void>, std::less<>> inFlight_;
  std::uint64_t nextLoadId_ = 0;
  std::shared_ptr<Prepared> prepared_;
  base::rx::Observable<std::uint64_t> revision_{0, "KarvoLocalizationService.revision"};
};

// Installs a service for a scope (tests).
class ScopedLocalizationService {
 public:
  explicit ScopedLocalizationService(KarvoLocalizationService& s)
      : previous_(KarvoLocalizationService::setInstance(&s)) {}
  ~ScopedLocalizationService() { KarvoLocalizationService::setInstance(previous_); }
  ScopedLocalizationService(const ScopedLocalizationService&) = delete;
  ScopedLocalizationService& operator=(const ScopedLocalizationService&) = delete;

 private:
  KarvoLocalizationService* previous_;
};

}  // namespace ulvi
