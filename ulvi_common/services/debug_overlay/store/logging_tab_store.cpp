#include "ulvi_common/services/debug_overlay/store/logging_tab_store.h"

#include <utility>

#include "base/rx/batch.h"

namespace ulvi::debug_overlay {

namespace {

struct CategoryInfo {
  std::string_view name;
  std::string_view description;
  theme::NamedColor color;
};

constexpr CategoryInfo kLogCategories[] = {
    {"SP", "Preferences store: reads, writes, removals and clears", theme::NamedColor::indigo},
    {"SSE", "Server-Sent Events", theme::NamedColor::cyan},
    {"ALERT", "Alert system", theme::NamedColor::red},
    {"USER", "User management", theme::NamedColor::purple},
    {"API", "API requests/responses", theme::NamedColor::blue},
    {"SYNCER", "Data synchronization", theme::NamedColor::orange},
    {"USE_CASE", "Business logic execution", theme::NamedColor::teal},
    {"CACHE", "Cache management", theme::NamedColor::brown},
    {"UI", "User interface events", theme::NamedColor::pink},
    {"DEBUG", "General debug information", theme::NamedColor::grey},
    {"BLUETOOTH", "Bluetooth and BLE operations", theme::NamedColor::deepPurple},
    {"LOCATION", "Location and GPS services", theme::NamedColor::green},
    {"CAMERA", "Camera and image capture", theme::NamedColor::amber},
    {"FILE", "File operations and transfers", theme::NamedColor::lime},
    {"SECURITY", "Security and encryption", theme::NamedColor::darkRed},
    {"ANALYTICS", "Analytics and event tracking", theme::NamedColor::deepOrange},
    {"DEEPLINK", "Deep linking and URL handling", theme::NamedColor::lightPurple},
};

const CategoryInfo* categoryInfo(std::string_view category) {
  for (const auto& c : kLogCategories)
    if (c.name == category) return &c;
  return nullptr;
}

}  // namespace

std::string_view logCategoryDescription(std::string_view category) {
  const auto* c = categoryInfo(category);
  return c ? c->description : "Auto-discovered category";
}

theme::NamedColor logCategoryColor(std::string_view category) {
  const auto* c = categoryInfo(category);
  return c ? c->color : theme::NamedColor::darkGrey;
}

std::string logCategoryOf(const LogEntry& entry) { return entry.category.empty() ? "UNKNOWN" : entry.category; }
std::string logMessageOf(const LogEntry& entry) {
  return entry.fullMessage.empty() ? "Unknown log" : entry.fullMessage;
}

LoggingTabStore::LoggingTabStore(Logger& logger) : logger_(logger) {}

LoggingTabStore::~LoggingTabStore() {
  subscription_.cancel();
  alive_.reset();
}

void LoggingTabStore::start() {
  loadConfiguration().detach();
  subscription_ = logger_.logStream().listen([this](const LogEntry& entry) { onNewLog(entry); });
}

base::async::Task<void> LoggingTabStore::loadConfiguration() {
  const std::weak_ptr<int> alive = alive_;
  co_await logger_.loadConfiguration();
  if (alive.expired()) co_return;
  {
    base::rx::Batch batch;
    const auto history = logger_.logHistory();
    entries_.assign(history.begin(), history.end());
    takeSnapshot();
    changed(Change::reset);
  }
}

void LoggingTabStore::onNewLog(const LogEntry& entry) {
  if (!alive_) return;
  base::rx::Batch batch;
  entries_.push_back(entry);
  changed(Change::appended);
  if (entries_.size() > kTrimAbove) {
    entries_.pop_front();
    changed(Change::removedFirst);
  }
  takeSnapshot();
}

void LoggingTabStore::takeSnapshot() {
  std::map<std::string, bool> snapshot;
  for (const auto& [name, on] : logger_.getLogStatus()) snapshot.emplace(name, on);
  snapshot_.set(std::move(snapshot));
}

void LoggingTabStore::changed(Change change) {
  entriesRevision_.set(entriesRevision_.peek() + 1);
  if (onChange_) onChange_(change);
}

Logger::LogStatus LoggingTabStore::categories() const {
  (void)switches_.get();
  (void)snapshot_.get();  // a new entry may have discovered a category
  return logger_.getLogStatus();
}

bool LoggingTabStore::isNew(const std::string& category) const { return !snapshot_.get().count(category); }

std::string LoggingTabStore::toggleCategory(const std::string& category, bool enabled) {
  logger_.setCategoryStatus(category, enabled);
  switches_.set(switches_.peek() + 1);
  return category + " logging " + (enabled ? "enabled" : "disabled");
}

std::string LoggingTabStore::enableAll() {
  logger_.enableAll();
  switches_.set(switches_.peek() + 1);
  return "All logging categories enabled";
}

std::string LoggingTabStore::disableAll() {
  logger_.disableAll();
  switches_.set(switches_.peek() + 1);
  return "All logging categories disabled";
}

std::string LoggingTabStore::clear() {
  logger_.clearLogHistory();
  entries_.clear();
  changed(Change::reset);
  return "Log buffer cleared";
}

}  // namespace ulvi::debug_overlay
