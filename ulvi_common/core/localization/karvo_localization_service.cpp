/*
 * Keeps one table of interface texts per locale, fills it from one JSON file per folder and
 * answers lookups from it without waiting. A load adds an empty table, merges the folders' files
 * into it in order, then wakes the loads waiting for the same locale. prepare() can have those
 * files parsed ahead on a worker, and the next load of that locale takes the result if the folders
 * are unchanged. What a load reads after its table was dropped is discarded. Merging, dropping and
 * clearing raise a revision that get() reads, and failed lookups are collected for the report.
 */
#include "ulvi_common/core/localization/karvo_localization_service.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>

#include "base/async/background.h"
#include "base/async/combinators.h"
#include "base/async/scheduler.h"
#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/constants/translator.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace ulvi {
namespace {

// Not owned: an installed service must outlive its installation. Null means the process-wide one
// is used.
KarvoLocalizationService* installedService = nullptr;

std::string inQuotes(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::string fileNameOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string textOf(const base::json::Json& value) {
  return value.is_string() ? value.get<std::string>() : base::json::dumpJson(value);
}

}  // namespace

// Shared by the coroutine that waits for the worker and the load that takes it, so it lives on
// when prepared_ lets go of it. `files` and `failed` mean something only once `done` is complete.
struct KarvoLocalizationService::Prepared {
  std::string locale;
  std::vector<TranslationFolder> folders;  // as they were: a load with other folders reads its own files
  base::async::Completer<void> done;
  std::vector<std::optional<ParsedFile>> files;
  bool failed = false;  // the worker threw: the load reads as it would have
};

KarvoLocalizationService::KarvoLocalizationService(std::vector<TranslationFolder> folders, AssetReader reader)
    : folders_(std::move(folders)), reader_(std::move(reader)) {}

KarvoLocalizationService& KarvoLocalizationService::instance() {
  if (installedService) return *installedService;
  static auto* process = new KarvoLocalizationService();  // never destroyed: lookups may come late
  return *process;
}

KarvoLocalizationService* KarvoLocalizationService::setInstance(KarvoLocalizationService* s) {
  return std::exchange(installedService, s);
}

base::async::Task<void> KarvoLocalizationService::initialize() {
  auto& self = instance();
  auto& locator = di::ServiceLocator::current();
  // The debug overlay finds the service in the locator.
  if (!locator.isRegistered<KarvoLocalizationService>()) locator.registerSingleton<KarvoLocalizationService>(self);
  // instance() is asked at every lookup, so a service installed later answers too. The empty
  // caller means a key missed this way is recorded without a location.
  setTranslator(
      [](std::string_view key) { return KarvoLocalizationService::instance().get(key, currentLocale(), {}); });
  co_await self.loadTranslations("en");
}

// ---- tables ----

KarvoLocalizationService::Table* KarvoLocalizationService::findTable(std::string_view locale) {
  // The pointer holds only until tables_ changes, so it must not be kept across a co_await.
  for (auto& t : tables_)
    if (t.locale == locale) return &t;
  return nullptr;
}

const KarvoLocalizationService::Table* KarvoLocalizationService::findTable(std::string_view locale) const {
  for (const auto& t : tables_)
    if (t.locale == locale) return &t;
  return nullptr;
}

// Does not stop a load under way: that load runs on, no longer finds its table and discards what
// it reads.
void KarvoLocalizationService::eraseTable(std::string_view locale) {
  std::erase_if(tables_, [&](const Table& t) { return t.locale == locale; });
  touch();
}

bool KarvoLocalizationService::isLoadingLocale(std::string_view locale) const {
  return std::find(loading_.begin(), loading_.end(), locale) != loading_.end();
}

base::async::Task<void> KarvoLocalizationService::loadTranslations(std::string locale) {
  // Join a load of this locale under way. When it ends without leaving a table (a reload or
  // clearCache dropped it meanwhile), load afresh rather than leave the locale empty.
  for (auto it = inFlight_.find(locale); it != inFlight_.end(); it = inFlight_.find(locale)) {
    // The future is taken before waiting because finishLoad removes the map entry; `it` is stale
    // afterwards, hence the new find. Suppose B and C wait for A's load and the table is cleared
    // meanwhile: the first to resume starts a new load, and the other finds that entry and waits
    // again.
    auto wait = it->second.future();
    co_await wait;
  }
  if (hasTable(locale)) co_return;

  // Nothing suspends between the last search of inFlight_ and the new entry in it, so two loads of
  // one locale cannot both get here.
  const std::uint64_t loadId = ++nextLoadId_;
  loading_.push_back(locale);
  inFlight_.emplace(locale, base::async::Completer<void>());
  // From here hasTable() is true although no text is in yet; only loading_ tells a table being
  // filled from a finished one.
  tables_.push_back(Table{locale, loadId, {}});
  auto prepared = takePrepared(locale);

  std::exception_ptr failure;
  try {
    std::size_t index = 0;
    // One folder after the other, never in parallel, because the merge order decides which text
    // wins for a repeated key.
    for (const auto& folder : folders_) co_await loadFromPath(locale, folder, loadId, prepared, index++);
    smartPrint("✅ Traductions chargées pour la locale: " + locale);
  } catch (...) {
    // Held back until finishLoad has run: otherwise the locale would stay marked as loading and
    // its waiters would never resume. Texts merged before the failure stay in the table.
    failure = std::current_exception();
  }
  finishLoad(locale);
  if (failure) std::rethrow_exception(failure);
}

void KarvoLocalizationService::finishLoad(const std::string& locale) {
  std::erase(loading_, locale);
  // Extracting keeps the completer alive in `node` while the waiters resume, even when one of them
  // enters a new load under the same locale.
  auto node = inFlight_.extract(locale);
  // Waiters resume inside complete(); the locale is out of the sets by then.
  if (!node.empty()) node.mapped().tryComplete();
}

// Runs on the loop and on prepare's worker, so it must stay static and touch no state of the
// service. A missing file, malformed JSON and a document that is not an object all give none.
std::optional<KarvoLocalizationService::ParsedFile> KarvoLocalizationService::parseFile(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  ParsedFile parsed;
  try {
    // Read from simdjson's DOM, without a free JSON tree in between (a few thousand keys, each a short text): a
    // repeated key keeps its last text in its first place, as the tree would have it.
    base::json::ParsedJson json(*text);
    if (json.hasDom()) {
      simdjson::dom::object object;
      if (json.dom().get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
      parsed.texts.reserve(object.size());
      for (const auto field : object) {
        std::string_view string;
        if (field.value.get_string().get(string) == simdjson::SUCCESS) {
          parsed.texts.set(std::string(field.key), std::string(string));
        } else {
          parsed.texts.set(std::string(field.key), base::json::dumpJson(base::json::buildJson(field.value)));
        }
      }
    } else {
      const base::json::Json& doc = json.json();
      if (!doc.is_object()) return std::nullopt;
      for (const auto& [key, value] : doc.items()) parsed.texts.set(key, textOf(value));
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // Counted after repeated keys have collapsed: {"a":"x","a":"y"} gives 1. Stored separately
  // because it describes this file alone, not the table it is merged into.
  parsed.keyCount = parsed.texts.size();
  return parsed;
}

void KarvoLocalizationService::prepare(std::string locale) {
  if (prepared_ && prepared_->locale == locale) return;
  // An earlier parse is dropped even when the checks below find nothing to do for the new locale.
  // Its worker still finishes, into an object that prepared_ no longer holds.
  prepared_.reset();
  if (!isTranslationLocaleCode(locale) || hasTable(locale) || inFlight_.contains(locale)) return;
  auto prepared = std::make_shared<Prepared>();
  prepared->locale = locale;
  prepared->folders = folders_;
  // Stored before the worker starts, so a load that comes meanwhile takes it and waits for `done`
  // instead of reading the files a second time.
  prepared_ = prepared;
  std::vector<std::filesystem::path> paths;
  for (const auto& folder : folders_) paths.push_back(folder.directory / (locale + ".json"));
  // The worker has its own copy of the paths and touches nothing of the service; what it made is stored on the
  // loop. The coroutine captures nothing: its frame holds its own copies of the arguments.
  std::function<std::vector<std::optional<ParsedFile>>()> job = [paths = std::move(paths)] {
    std::vector<std::optional<ParsedFile>> files;
    files.reserve(paths.size());
    // A file that cannot be read or parsed still adds an entry (none), which keeps the positions
    // in step with the folders.
    for (const auto& path : paths) files.push_back(parseFile(readAssetFileNow(path)));
    // A pool worker may never parse again: the buffers of the smaller file are not kept for it.
    base::json::releaseThreadParser();
    return files;
  };
  auto take = [](std::shared_ptr<Prepared> prepared,
                 std::function<std::vector<std::optional<ParsedFile>>()> job) -> base::async::Task<void> {
    try {
      prepared->files = co_await base::async::runInBackground(std::move(job));
    } catch (...) {
      // The coroutine is detached and has no caller to throw to, so the failure is passed on as a
      // flag.
      prepared->failed = true;
    }
    // Reached after success and failure alike; without it a load that took this parse would wait
    // forever.
    prepared->done.complete();
  };
  take(std::move(prepared), std::move(job)).detach();
}

std::optional<std::string> KarvoLocalizationService::preparedLocale() const {
  if (!prepared_) return std::nullopt;
  return prepared_->locale;
}

std::shared_ptr<KarvoLocalizationService::Prepared> KarvoLocalizationService::takePrepared(std::string_view locale) {
  // A parse for another locale stays in place for that locale's own load.
  if (!prepared_ || prepared_->locale != locale) return nullptr;
  // Taken out before the folders are compared, so a parse made for other folders is discarded here
  // and not offered again.
  auto prepared = std::exchange(prepared_, nullptr);
  const auto same = [](const TranslationFolder& a, const TranslationFolder& b) {
    return a.assetPath == b.assetPath && a.directory == b.directory;
  };
  // With both end iterators given, lists of different length are unequal too. Order counts as
  // well, since the load picks its files by position.
  if (!std::equal(prepared->folders.begin(), prepared->folders.end(), folders_.begin(), folders_.end(), same))
    return nullptr;
  return prepared;
}

// `index` is the folder's position in folders_ and so also the position of its file in
// prepared->files.
base::async::Task<void> KarvoLocalizationService::loadFromPath(std::string locale, TranslationFolder folder,
                                                               std::uint64_t loadId, std::shared_ptr<Prepared> prepared,
                                                               std::size_t index) {
  const std::string assetPath = folder.assetPath + "/" + locale + ".json";
  std::optional<ParsedFile> parsed;
  bool taken = false;
  if (prepared) {
    // The loop's turn the reader gives, so that loads and the start-up's steps interleave as they do with a read.
    co_await base::async::yieldOnce();
    // The first folder may wait here for the worker; for later ones `done` is already complete.
    co_await prepared->done.future();
    if (!prepared->failed && index < prepared->files.size()) {
      // Moved out, as each load asks for an index only once.
      parsed = std::move(prepared->files[index]);
      taken = true;
    }
  }
  // Also the way back when the worker failed: the file is then read through the reader as if
  // nothing had been prepared.
  if (!taken) {
    std::optional<std::string> text;
    // A code that is not a valid locale never reaches the reader, so it cannot form a path; its
    // table simply stays empty.
    if (isTranslationLocaleCode(locale)) text = co_await reader_(folder.directory / (locale + ".json"));
    parsed = parseFile(text);
  }
  if (!parsed) {
    smartPrint("ℹ️ Aucune traduction trouvée pour: " + assetPath);
    co_return;
  }
  const std::size_t keyCount = parsed->keyCount;
  // Searched for only now, after the waits, because tables_ may have grown or shrunk in between.
  // With the table gone, or replaced by one of another load, the texts are dropped and the
  // revision stays as it is.
  Table* table = findTable(locale);
  if (table && table->loadId == loadId) {
    table->texts.merge(std::move(parsed->texts));
    touch();
  }
  smartPrint("📚 Traductions chargées depuis: " + assetPath + " (" + std::to_string(keyCount) + " clés)");
}

base::async::Task<void> KarvoLocalizationService::reloadTranslations(std::string locale) {
  smartPrint("🔄 Rechargement des traductions pour: " + locale);
  eraseTable(locale);
  co_await loadTranslations(locale);
  // May be null: clearCache during the load removes the new table, and the message then reports 0
  // keys.
  const Table* table = findTable(locale);
  smartPrint("✅ Traductions rechargées pour: " + locale + " (" + std::to_string(table ? table->texts.size() : 0) +
             " clés)");
}

// Only watches and starts no load itself, so without one for the locale it runs to the bound.
base::async::Task<bool> KarvoLocalizationService::waitForReady(std::string locale, std::chrono::milliseconds bound) {
  auto& scheduler = base::async::Scheduler::current();
  const auto deadline = scheduler.now() + bound;
  for (;;) {
    // Tested before the deadline, so a bound of 0 still succeeds for a table that is ready. Time
    // is checked only between steps: with a bound of 25 ms the checks fall at about 0, 10, 20 and
    // 30 ms, and the last one gives up.
    if (hasTable(locale) && !isLoadingLocale(locale)) co_return true;
    if (scheduler.now() >= deadline) {
      smartPrint("⏱️ Traductions toujours pas prêtes après " + std::to_string(bound.count()) +
                 " ms pour: " + locale);
      co_return false;
    }
    co_await base::async::delay(kPollStep, {}, scheduler);
  }
}

void KarvoLocalizationService::clearCache() {
  tables_.clear();
  touch();
}

// ---- lookups ----

std::string KarvoLocalizationService::get(std::string_view key, std::string_view locale, Caller caller) {
  (void)revision_.get();
  // One revision stands for all tables, so a reaction that looks up a key in one locale also runs
  // again when another locale's table changes.
  const Table* table = findTable(locale);
  // The silence below holds while any locale loads: with "en" under way, a key asked in "fr"
  // without a table comes back unrecorded.
  const bool empty = !table || table->texts.empty();
  // The first frames of a screen ask before the table is in; they are not missing keys.
  if (empty && (isLoading() || isLoadingLocale(locale))) return std::string(key);
  if (const std::string* text = table ? table->texts.find(key) : nullptr) return *text;
  logMissingTranslationKey(key, locale, caller);
  return std::string(key);
}

void KarvoLocalizationService::logMissingTranslationKey(std::string_view key, std::string_view locale,
                                                        const Caller& caller) {
  const std::string tail = " [locale: " + std::string(locale) + "]";
  try {
    std::string location;
    if (caller && caller->line() > 0 && caller->file_name() && *caller->file_name()) {
      location = "(" + fileNameOf(caller->file_name()) + ":" + std::to_string(caller->line()) + ")";
    }
    // The set keeps the list free of duplicates while the list keeps the order. Locations are
    // added per lookup: a key missed twice at one place counts as one missing key with two
    // locations.
    if (missingSet_.insert(std::string(key)).second) missingKeys_.emplace_back(key);
    if (!location.empty()) missingLocations_[std::string(key)].push_back(location);
    smartPrint("⚠️ MISSING TRANSLATION KEY: " + inQuotes(key) + (location.empty() ? "" : " " + location) + tail);
    smartPrint("   Stack trace:");
    if (!location.empty()) {
      smartPrint("   at " + std::string(caller->function_name()) + " (" +
                 Logger::relativeSourcePath(caller->file_name()) + ":" + std::to_string(caller->line()) + ")");
    }
  } catch (...) {
    // An exception from the steps above ends here, and the message is printed in its short form
    // without a location.
    smartPrint("⚠️ MISSING TRANSLATION KEY: " + inQuotes(key) + tail);
  }
}

// ---- statistics and the report ----

std::vector<KarvoLocalizationService::LocaleStats> KarvoLocalizationService::getStats() const {
  std::vector<LocaleStats> out;
  for (const auto& t : tables_) out.push_back({t.locale, t.texts.size(), t.texts.keys()});
  return out;
}

KarvoLocalizationService::MissingKeysStats KarvoLocalizationService::getMissingKeysStats() const {
  return {missingKeys_.size(), missingKeys_, missingLocations_};
}

void KarvoLocalizationService::printMissingKeysReport() const {
  if (missingKeys_.empty()) {
    smartPrint("✅ Aucune clé de traduction manquante détectée !");
    return;
  }
  // The parentheses matter: with braces the two values would be taken as a list of characters,
  // giving a string of length 2.
  const std::string rule(60, '=');
  smartPrint("");
  smartPrint("🚨 RAPPORT DES CLÉS DE TRADUCTION MANQUANTES");
  smartPrint(rule);
  smartPrint("📊 Total des clés manquantes: " + std::to_string(missingKeys_.size()));
  smartPrint("");
  // Sorts a copy, so missingKeys_ keeps the order in which the keys were first met.
  auto sorted = missingKeys_;
  std::sort(sorted.begin(), sorted.end());
  for (const auto& key : sorted) {
    smartPrint("❌ " + inQuotes(key));
    auto it = missingLocations_.find(key);
    // A key missed only by lookups without a caller has no entry in the map.
    if (it == missingLocations_.end() || it->second.empty()) {
      smartPrint("   📍 Emplacement inconnu");
    } else {
      for (const auto& location : it->second) smartPrint("   📍 Utilisée dans: " + location);
    }
    smartPrint("");
  }
  smartPrint("💡 Pour résoudre ces problèmes:");
  smartPrint("   1. Ajouter les clés manquantes dans les fichiers de traduction");
  smartPrint("   2. Vérifier l'orthographe des clés utilisées dans le code");
  smartPrint("   3. Utiliser context.translate() ou \"key\".t pour les traductions");
  smartPrint(rule);
}

// All three are cleared together: a key left in missingSet_ would never enter missingKeys_ again.
void KarvoLocalizationService::resetMissingKeysCollector() {
  missingKeys_.clear();
  missingSet_.clear();
  missingLocations_.clear();
}

void KarvoLocalizationService::printReportAndReset() {
  // The report must come first, since it reads what the reset clears.
  printMissingKeysReport();
  resetMissingKeysCollector();
}

}  // namespace ulvi
