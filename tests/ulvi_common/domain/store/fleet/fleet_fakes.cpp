/*
 * Answers the interfaces of the fleet store from plain public members that a test sets beforehand
 * and inspects afterwards. Secret, history and kiosk-file calls are coroutines without a wait of
 * their own. The organization-switch fakes share one owner and append to its single call list, so
 * order across stores can be compared. The log capture and the kiosk home instead replace
 * process-wide state while they live and put it back or clean up when destroyed.
 */
#include "tests/ulvi_common/domain/store/fleet/fleet_fakes.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/json/json.h"
#include "ulvi_common/di/locator/service_locator.h"

namespace ulvi::test {

FakeSession::FakeSession() = default;
FakeSession::~FakeSession() = default;
FakeSecretStore::FakeSecretStore() = default;
FakeSecretStore::~FakeSecretStore() = default;
FakeHistory::FakeHistory() = default;
FakeHistory::~FakeHistory() = default;
FakeKioskFile::FakeKioskFile() = default;
FakeKioskFile::~FakeKioskFile() = default;

bool FakeSession::isLoggedIn() const { return !users.empty(); }
bool FakeSession::isKioskLoggedIn() const { return kiosk.get() != nullptr; }
const base::rx::ObservableMap<std::string, std::shared_ptr<User>>& FakeSession::loggedInUsers() const { return users; }
std::shared_ptr<User> FakeSession::kioskUser() const { return kiosk.get(); }
// Gives the first user in the map's iteration order, or null when the map is empty. The kiosk
// account is not looked at, so a kiosk-only session has no user here.
std::shared_ptr<User> FakeSession::user() const {
  for (const auto& [k, v] : users) return v;
  return nullptr;
}
std::optional<std::string> FakeSession::userOrgLabel() const { return orgLabel.get(); }
bool FakeSession::isKioskable() const { return kioskable.get(); }
// One user with role 5 is enough, whichever server key it is stored under. The kiosk account does
// not count.
bool FakeSession::isKarvoAdmin() const {
  for (const auto& [k, v] : users)
    if (v->role() == 5) return true;
  return false;
}

// The throw happens inside the coroutine body, so it reaches the task's promise rather than
// leaving the call like an ordinary exception. An absent key is not a failure: it gives nullopt.
base::async::Task<std::optional<std::string>> FakeSecretStore::read(std::string key) {
  if (failReads) throw std::runtime_error("storage unreadable");
  auto it = values.find(key);
  co_return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
}
base::async::Task<void> FakeSecretStore::write(std::string key, std::string value) {
  // Checked before anything changes, so a failed write leaves both the stored values and the write
  // counter as they were.
  if (failWrites) throw std::runtime_error("storage full");
  ++writes;
  values[key] = value;
  co_return;
}

// The list keeps repeated saves in call order, while the map keeps the last label for an email.
// Saving "a" and then "b" for one email leaves two list entries and the map value "b".
base::async::Task<void> FakeHistory::saveUserOrganization(std::string email, std::string label) {
  saves.emplace_back(email, label);
  saved[email] = label;
  co_return;
}
base::async::Task<std::optional<std::string>> FakeHistory::getUserOrganization(std::string email) {
  auto it = saved.find(email);
  co_return it == saved.end() ? std::nullopt : std::optional<std::string>(it->second);
}

base::async::Task<bool> FakeKioskFile::configFileExists() { co_return exists; }
std::optional<std::map<std::string, bool>> FakeKioskFile::getCachedRoomsetVisibilityMap() const { return map; }
std::optional<std::string> FakeKioskFile::organizationLabel() const { return label; }
// Clears just the existence flag: the cached map, label and roomsets stay readable after a delete.
base::async::Task<void> FakeKioskFile::deleteConfigFile() {
  ++deletes;
  exists = false;
  co_return;
}
base::async::Task<void> FakeKioskFile::startWatching() { co_return; }
base::async::Task<void> FakeKioskFile::saveConfiguration(std::string organizationLabel,
                                                         std::vector<KioskRoomsetConfig> entries) {
  // Copies the entries into the record first, because they are moved away further down.
  saves.emplace_back(organizationLabel, entries);
  exists = true;
  label = organizationLabel;
  std::map<std::string, bool> m;
  for (const auto& e : entries) {
    // An entry is filed under both of its ids when it has both: {"open-7", "c1", "Migrated",
    // false} yields open-7 = false and c1 = false. An entry without ids leaves no trace in the
    // map.
    if (e.openapiId) m[*e.openapiId] = e.visible;
    if (e.ulvicoreId) m[*e.ulvicoreId] = e.visible;
  }
  map = std::move(m);
  roomsets = std::move(entries);
  // Has to follow the assignment of roomsets, since the getter builds the announced list from that
  // member; announced earlier, the list would describe the previous save.
  changes.add(getCachedRoomsetOids().value_or(std::vector<std::string>{}));
  co_return;
}
// Nullopt means no roomsets were ever set, an empty list means none of them is visible with an
// oid.
std::optional<std::vector<std::string>> FakeKioskFile::getCachedRoomsetOids() const {
  if (!roomsets) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& e : *roomsets)
    if (e.visible && e.oid()) out.push_back(*e.oid());
  return out;
}

void SwitchTargets::Syncers::SwitchContext() { t->calls.push_back("syncers.SwitchContext"); }
void SwitchTargets::Alerts::switchContext() {
  // Throws before recording, so a failed switch does not appear in the call list.
  if (t->failAlerts) throw std::runtime_error("alert store not ready");
  t->calls.push_back("alerts.switchContext");
}
void SwitchTargets::Alerts::clearLoadingState() { t->calls.push_back("alerts.clearLoadingState"); }
void SwitchTargets::Users::SwitchContext() { t->calls.push_back("users.SwitchContext"); }
void SwitchTargets::Statistics::switchContext() { t->calls.push_back("statistics.switchContext"); }
void SwitchTargets::Statistics::setDateOption(std::string option) {
  t->calls.push_back("statistics.setDateOption");
  t->dateOption = option;
}
void SwitchTargets::Statistics::setDateRange(SwitchDateRange r) {
  t->calls.push_back("statistics.setDateRange");
  t->statisticsRanges.push_back(r);
}
void SwitchTargets::Channels::switchContext() { t->calls.push_back("channels.switchContext"); }
void SwitchTargets::Filters::clearFilters() { t->calls.push_back("filters.clearFilters"); }
void SwitchTargets::Filters::setDateRange(SwitchDateRange r) {
  t->calls.push_back("filters.setDateRange");
  t->filterRanges.push_back(r);
}

// Points every fake back at this object before registering it under its interface. The pointer is
// raw and has no initial value, so the fakes are usable only after this step and only while this
// object lives.
void SwitchTargets::registerIn(di::ServiceLocator& l) {
  auto make = [this](auto x) {
    x->t = this;
    return x;
  };
  l.registerSingleton<SyncerScopeSwitchInterface>(make(std::make_shared<Syncers>()));
  l.registerSingleton<AlertStoreSwitchInterface>(make(std::make_shared<Alerts>()));
  l.registerSingleton<UserListSwitchInterface>(make(std::make_shared<Users>()));
  l.registerSingleton<StatisticsStoreSwitchInterface>(make(std::make_shared<Statistics>()));
  l.registerSingleton<NotificationChannelStoreSwitchInterface>(make(std::make_shared<Channels>()));
  l.registerSingleton<AlertFilterStoreSwitchInterface>(make(std::make_shared<Filters>()));
}

// Switches the categories on before installing the logger, and keeps the one it replaces. Nested
// captures must end in reverse order, or the wrong logger is put back.
Capture::Capture() {
  for (auto c : {"SYNCER", "USER"}) logger.setCategoryStatus(c, true);
  previous = Logger::setInstance(&logger);
}
Capture::~Capture() { Logger::setInstance(previous); }
bool Capture::has(const std::string& message) const {
  for (const auto& e : logger.logHistory())
    if (e.message == message) return true;
  return false;
}
bool Capture::hasPrefix(const std::string& prefix) const {
  for (const auto& e : logger.logHistory())
    if (e.message.starts_with(prefix)) return true;
  return false;
}
std::size_t Capture::size() const { return logger.logHistory().size(); }

namespace {
std::filesystem::path makeKioskHomeRoot() {
  // mkdtemp replaces the six X characters in place, so the string must be writable and afterwards
  // holds the real directory name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "tevra-kiosk-home-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}
}  // namespace

// Members initialize in declaration order: the directory is created first, then the paths over it,
// and last the two scoped installers from their default initializers.
KioskHome::KioskHome() : root(makeKioskHomeRoot()), paths(root), environment{{"HOME", "/home/kiosk"}} {}
KioskHome::~KioskHome() {
  // The error_code overload reports a failed removal through ec instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}
// The right-hand path is relative on purpose: joining an absolute "/home/kiosk" would discard the
// root and point at the real machine.
std::filesystem::path KioskHome::file() const { return root / "home/kiosk/visibleRoomsets.json"; }
void KioskHome::write(const base::json::Json& content) const {
  std::filesystem::create_directories(file().parent_path());
  // The temporary stream closes at the end of this statement, so the content is flushed before the
  // caller goes on.
  std::ofstream(file()) << content.dump(2);
}
base::json::Json KioskHome::read() const {
  std::ifstream in(file());
  std::stringstream text;
  text << in.rdbuf();
  return base::json::Json::parse(text.str());
}
bool KioskHome::exists() const { return std::filesystem::exists(file()); }

}  // namespace ulvi::test
