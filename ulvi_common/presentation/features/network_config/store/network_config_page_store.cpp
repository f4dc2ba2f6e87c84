/*
 * Turns the kiosk network page's input and the two network services' answers into the observable
 * cells that the page draws from. start() runs one chain: service start, interfaces, scan, saved
 * profiles. connectToNetwork() copies the form, checks it, brings up Wi-Fi, sets a static address
 * if asked, waits, tests connectivity and schedules the closing. These flows are coroutines on the
 * loop thread: each holds a shared pointer to the store while it is suspended and looks at
 * disposed_ before it writes a result. Cells that belong together are set in one action, so
 * observers see them change together.
 */
#include "ulvi_common/presentation/features/network_config/store/network_config_page_store.h"

#include <glib.h>

#include <algorithm>
#include <exception>
#include <map>
#include <utility>
#include <variant>

#include "base/async/combinators.h"
#include "base/rx/batch.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {

namespace {

constexpr const char* kConnectionFailed = "tevra.network.error.connection_failed";

// Folds case for the name filter by Unicode rules, so "É" and "é" match as well as "A" and "a".
// GLib allocates the result, which is copied before it is freed.
std::string lower(const std::string& s) {
  gchar* down = g_utf8_strdown(s.c_str(), static_cast<gssize>(s.size()));
  std::string out = down ? down : s;
  g_free(down);
  return out;
}

// A translated message. The detail, when given, is appended untranslated after the key's text.
NetworkPageMessage keyMessage(std::string key, std::string detail = {}) {
  return NetworkPageMessage{std::move(key), std::move(detail), {}};
}

// A message without a key: the text is shown as it stands, for words that come ready from a
// service or an exception.
NetworkPageMessage textMessage(std::string text) { return NetworkPageMessage{{}, std::move(text), {}}; }

}  // namespace

NetworkConfigPageStore::NetworkConfigPageStore(Options options) : options_(std::move(options)) {
  if (!options_.network) options_.network = &NetworkConfigService::instance();
  if (!options_.info) options_.info = &NetworkInfoService::instance();
  if (!options_.isLinuxKiosk) options_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (!options_.scheduler) options_.scheduler = &base::async::Scheduler::current();
  // Asked once: the answer holds for the store's whole life and decides whether start(),
  // scanNetworks() and loadSavedConnections() do anything.
  kiosk_ = options_.isLinuxKiosk();
  refreshServiceState();
}

NetworkConfigPageStore::~NetworkConfigPageStore() = default;

void NetworkConfigPageStore::dispose() {
  // Nothing running is aborted: a suspended flow resumes, sees this flag and drops its update. The
  // timer is cancelled because it would otherwise still be due after the page went.
  disposed_ = true;
  closeTimer_.cancel();
}

// Copies the service's current state into the cells. The cells do not follow the service by
// themselves, so this has to be called after each step that may have changed the connection.
void NetworkConfigPageStore::refreshServiceState() {
  base::rx::action("NetworkConfigScreen.serviceState", [&] {
    online_.set(options_.network->isOnline());
    currentSsid_.set(options_.network->currentSsid());
  });
}

void NetworkConfigPageStore::setError(NetworkPageMessage m) { error_.set(std::move(m)); }

void NetworkConfigPageStore::start() {
  // Off a kiosk the page shows only that it is not available: nothing to read.
  if (kiosk_) initialize().detach();
}

base::async::Task<void> NetworkConfigPageStore::initialize() {
  // Keeps the store alive across the awaits: the task is detached, so the page may release its own
  // reference while this is suspended.
  auto self = shared_from_this();
  co_await options_.network->initialize();
  if (disposed_) co_return;
  refreshServiceState();
  co_await loadInterfaces();
  if (disposed_) co_return;
  co_await scanNetworks();
  if (disposed_) co_return;
  co_await loadSavedConnections();
}

base::async::Task<void> NetworkConfigPageStore::loadInterfaces() {
  auto self = shared_from_this();
  std::optional<std::string> failure;
  try {
    auto list = co_await options_.info->getNetworkInterfaces();
    if (disposed_) co_return;
    base::rx::action("NetworkConfigScreen._loadInterfaces", [&] {
      // An empty list leaves the earlier selection and connection type as they were.
      if (!list.empty()) {
        // Also after every apply: the first interface is selected again.
        selectedInterface_.set(list.front().name);
        wifiMode_.set(list.front().type == "WiFi");
      }
      // Last, since the list is moved away here and its first entry is read above.
      interfaces_.set(std::move(list));
    });
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure && !disposed_) setError(textMessage("Erreur lors du chargement des interfaces: " + *failure));
}

base::async::Task<void> NetworkConfigPageStore::scanNetworks() {
  auto self = shared_from_this();
  // One scan at a time. The flag is raised below before the first await, so a second call on the
  // loop thread cannot slip in between.
  if (!kiosk_ || scanning_.peek()) co_return;
  base::rx::action("NetworkConfigScreen._scanNetworks", [&] {
    scanning_.set(true);
    error_.set(std::nullopt);
  });
  std::optional<std::string> failure;
  try {
    auto scan = co_await options_.network->scanWiFiNetworks();
    if (disposed_) co_return;
    base::rx::action("NetworkConfigScreen._scanNetworks", [&] {
      scanned_.set(entriesOf(scan));
      scanning_.set(false);
    });
  } catch (const std::exception& e) {
    // Only noted here. The update follows after the handler, where the disposed check decides
    // whether it is still wanted.
    failure = e.what();
  }
  if (failure && !disposed_) {
    base::rx::action("NetworkConfigScreen._scanNetworks", [&] {
      // Must also be cleared on failure: left set, it would make the guard at the top refuse every
      // later scan.
      scanning_.set(false);
      setError(textMessage("Erreur lors du scan des réseaux: " + *failure));
    });
  }
}

base::async::Task<void> NetworkConfigPageStore::loadSavedConnections() {
  auto self = shared_from_this();
  if (!kiosk_) co_return;
  loadingSaved_.set(true);
  auto list = co_await options_.network->listSavedWiFiConnections();
  if (disposed_) co_return;
  base::rx::action("NetworkConfigScreen._loadSavedConnections", [&] {
    saved_.set(std::move(list));
    loadingSaved_.set(false);
  });
}

// The profile is taken by value: the coroutine keeps its own copy while the question is open and
// after its entry has left saved_.
base::async::Task<void> NetworkConfigPageStore::deleteSavedConnection(SavedWiFiConnection profile) {
  auto self = shared_from_this();
  bool yes = true;
  if (options_.confirmDelete) yes = co_await options_.confirmDelete(profile.name);
  if (!yes || disposed_) co_return;
  const bool deleted = co_await options_.network->deleteWiFiConnectionByUuid(profile.uuid);
  if (disposed_) co_return;
  base::rx::action("NetworkConfigScreen._confirmAndDeleteSavedConnection", [&] {
    if (deleted) {
      // The entry is taken out locally instead of reading the list again. It is matched by UUID
      // because NetworkManager allows several profiles with the same name.
      saved_.update([&](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.uuid == profile.uuid; }),
                   list.end());
      });
      success_.set(NetworkPageMessage{"tevra.network.saved.deleted", {}, profile.name});
    } else {
      error_.set(NetworkPageMessage{"tevra.network.saved.delete_failed", {}, profile.name});
    }
  });
}

StaticIpv4Settings NetworkConfigPageStore::staticSettings() const { return static_; }

// The order matters: input is checked first, then Wi-Fi is connected, then the static address is
// set on the device, and connectivity is tested last. Each early exit on a live page also clears
// applying_, or the next press would be ignored.
base::async::Task<void> NetworkConfigPageStore::connectToNetwork() {
  auto self = shared_from_this();
  if (applying_.peek()) co_return;  // one apply at a time
  // The form is copied before the first await: it stays editable by its setters during the apply,
  // and later edits must not mix into the one that runs.
  const std::string password = password_;
  const std::string username = username_;
  const bool wifi = wifiMode_.peek();
  const bool dhcp = dhcp_.peek();
  const std::string device = selectedInterface_.peek();
  const auto settings = staticSettings();
  base::rx::action("NetworkConfigScreen._connectToNetwork", [&] {
    applying_.set(true);
    error_.set(std::nullopt);
    success_.set(std::nullopt);
  });
  // Ends the apply with an error. The flag and the message change in one action, so the page does
  // not show an idle form without its reason.
  const auto fail = [&](NetworkPageMessage m) {
    base::rx::action("NetworkConfigScreen._connectToNetwork", [&] {
      applying_.set(false);
      setError(std::move(m));
    });
  };

  std::string ssid;
  if (wifi) {
    ssid = typedSsid_.peek();
    // A name of blanks only counts as none: "   " becomes "" and is refused below. Any other name
    // keeps its outer spaces, which can be a real part of an SSID.
    if (trimmed(ssid).empty()) ssid = trimmed(ssid);
    if (ssid.empty()) {
      fail(keyMessage("tevra.network.error.no_ssid_selected"));
      co_return;
    }
    // NetworkManager refuses a longer one; said before anything changes on the machine.
    if (ssid.size() > 32) {
      // size() counts bytes, as the limit does, not characters: seventeen "é" take 34 bytes and
      // are refused.
      fail(keyMessage("tevra.network.error.ssid_too_long"));
      co_return;
    }
  }
  // A static address is checked before anything changes on the machine: bad input leaves it as it was.
  if (!dhcp) {
    const auto plan = NetworkConfigService::planStaticIpv4(settings);
    // The plan holds a string when the input is bad, and that string becomes the detail of the
    // message.
    if (const auto* failure = std::get_if<std::string>(&plan)) {
      fail(keyMessage(kConnectionFailed, *failure));
      co_return;
    }
    // The static step addresses the device by name, so a blank one ends the apply here.
    if (trimmed(device).empty()) {
      fail(keyMessage(kConnectionFailed, "No network interface selected"));
      co_return;
    }
  }

  if (wifi) {
    std::optional<std::string> identity;
    // A user name typed while the enterprise box was ticked stays in the store, but is not passed
    // on once the box is cleared.
    if (enterprise_.peek()) identity = username;
    auto result = co_await options_.network->connectToWiFi(ssid, password, enterprise_.peek(), identity);
    if (!result.success) {
      if (!disposed_) fail(result.errorMessage ? textMessage(*result.errorMessage) : keyMessage(kConnectionFailed));
      co_return;
    }
    // The profile was accepted but not brought up. The flow ends here with a message and a fresh
    // list of profiles: no static address, connectivity test or closing follows.
    if (!result.activated) {
      if (disposed_) co_return;
      base::rx::action("NetworkConfigScreen._connectToNetwork", [&] {
        applying_.set(false);
        success_.set(result.infoMessage ? textMessage(*result.infoMessage)
                                        : keyMessage("tevra.network.success.profile_saved"));
      });
      refreshServiceState();
      co_await loadSavedConnections();
      co_return;
    }
  }

  // There is no disposed check before this step: a page closed while Wi-Fi was connecting still
  // gets its static address applied.
  if (!dhcp) {
    // In Wi-Fi mode the profile active on the device is the one just brought up.
    auto applied = co_await options_.network->applyStaticIpv4(device, settings);
    if (!applied.success) {
      if (!disposed_) fail(keyMessage(kConnectionFailed, applied.errorMessage.value_or(std::string())));
      co_return;
    }
  }

  // Two seconds for the connection to settle, so that the test does not judge a link that is still
  // coming up.
  co_await base::async::delay(kSettleDelay, {}, *options_.scheduler);
  const bool online = co_await options_.network->checkConnectivity();
  if (disposed_) co_return;
  base::rx::action("NetworkConfigScreen._connectToNetwork", [&] {
    applying_.set(false);
    if (online) {
      success_.set(keyMessage("tevra.network.success.connected"));
    } else {
      // Not reaching the internet does not undo the apply: the settings stay, and the page stays
      // open with this warning.
      setError(keyMessage("tevra.network.warning.connected_no_internet"));
    }
  });
  refreshServiceState();
  co_await loadInterfaces();
  if (online && !disposed_) {
    // The message stays readable for 3 s before the page closes. dispose() cancels the timer, and
    // the flag is tested again when it fires.
    closeTimer_ = options_.scheduler->after(kCloseDelay, [this] {
      if (!disposed_ && options_.close) options_.close();
    });
  }
}

void NetworkConfigPageStore::selectInterface(const std::string& name) {
  base::rx::action("NetworkConfigScreen.selectInterface", [&] {
    for (const auto& i : interfaces_.peek()) {
      // An unknown name changes nothing. A match also switches the connection type to that of the
      // interface.
      if (i.name != name) continue;
      selectedInterface_.set(name);
      wifiMode_.set(i.type == "WiFi");
    }
  });
}

void NetworkConfigPageStore::setWifiMode(bool wifi) { wifiMode_.set(wifi); }
void NetworkConfigPageStore::setDhcp(bool on) { dhcp_.set(on); }
void NetworkConfigPageStore::setEnterprise(bool on) { enterprise_.set(on); }
void NetworkConfigPageStore::togglePasswordHidden() { passwordHidden_.set(!passwordHidden_.peek()); }
void NetworkConfigPageStore::onSsidTextChanged(std::string text) { typedSsid_.set(std::move(text)); }

// Name and enterprise flag change together, so the form does not show the new name with the old
// flag. The returned text is for the field, whose change notice then reports the same name again.
std::string NetworkConfigPageStore::pickNetwork(const NetworkEntry& entry) {
  base::rx::action("NetworkConfigScreen.pickNetwork", [&] {
    typedSsid_.set(entry.ssid);
    enterprise_.set(entry.enterprise);
  });
  return entry.ssid;
}

// These values are plain members: changing one notifies no observer, and connectToNetwork() reads
// them when it starts.
void NetworkConfigPageStore::setText(Field field, std::string text) {
  switch (field) {
    case Field::password:
      password_ = std::move(text);
      break;
    case Field::username:
      username_ = std::move(text);
      break;
    case Field::address:
      static_.address = std::move(text);
      break;
    case Field::subnetMask:
      static_.subnetMask = std::move(text);
      break;
    case Field::gateway:
      static_.gateway = std::move(text);
      break;
    case Field::dns1:
      static_.dns1 = std::move(text);
      break;
    case Field::dns2:
      static_.dns2 = std::move(text);
      break;
  }
}

std::vector<NetworkEntry> NetworkConfigPageStore::filteredNetworks() const {
  const auto& all = scanned_.get();
  // Both cells are read before the early return, so an observer depends on the typed name even
  // while it is empty.
  const auto& typed = typedSsid_.get();
  if (typed.empty()) return all;
  const auto needle = lower(typed);
  std::vector<NetworkEntry> out;
  for (const auto& n : all)
    if (lower(n.ssid).find(needle) != std::string::npos) out.push_back(n);
  return out;
}

bool NetworkConfigPageStore::isEnterpriseSecurity(const std::string& security) {
  // A case-sensitive search for a marker anywhere in the text: "WPA2 802.1X" is enterprise, "WPA2"
  // is not.
  for (const char* marker : {"802.1X", "WPA2-EAP", "WPA-EAP"})
    if (security.find(marker) != std::string::npos) return true;
  return false;
}

std::vector<NetworkEntry> NetworkConfigPageStore::entriesOf(const std::vector<WiFiNetwork>& scan) {
  std::vector<NetworkEntry> out;
  // Maps an SSID to its place in the result. A 40, B 70, A 65 gives A 65, B 70: the stronger A
  // replaces the first one where it stands. On equal signals the earlier line stays.
  std::map<std::string, std::size_t> at;
  for (const auto& n : scan) {
    NetworkEntry e{n.ssid, isEnterpriseSecurity(n.security), n.signal, n.isCurrent};
    auto [it, added] = at.try_emplace(n.ssid, out.size());
    if (added) {
      out.push_back(std::move(e));
    } else if (e.signal > out[it->second].signal) {
      out[it->second] = std::move(e);
    }
  }
  return out;
}

SsidKeyEdit NetworkConfigPageStore::ssidKeyEdit(const std::string& text, int selectionStart, int selectionEnd,
                                                SsidKey key) {
  if (selectionStart < 0 || selectionEnd < 0) return {};
  // The offset functions below need valid UTF-8. For other text the key is left to the field.
  if (!g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) return {};
  const int length = static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
  // The two ends may come in either order and may lie past the text: both are sorted and cut to
  // its length.
  int from = std::min({selectionStart, selectionEnd, length});
  int to = std::min(std::max(selectionStart, selectionEnd), length);
  if (from == to) {
    if (key == SsidKey::backspace) {
      // Nothing stands before the cursor, or after it in the Delete case below: handled, but
      // without a new text, so the caller leaves the field alone.
      if (from == 0) return {true, std::nullopt, from};
      --from;
    } else {
      if (to == length) return {true, std::nullopt, from};
      ++to;
    }
  }
  // Character positions become byte offsets here. In "héllo", Backspace at 2 removes character 1,
  // which is bytes 1 and 2, and gives "hllo" with the cursor at 1.
  const char* begin = g_utf8_offset_to_pointer(text.c_str(), from);
  const char* end = g_utf8_offset_to_pointer(text.c_str(), to);
  std::string edited = text.substr(0, static_cast<std::size_t>(begin - text.c_str())) +
                       text.substr(static_cast<std::size_t>(end - text.c_str()));
  return {true, std::move(edited), from};
}

}  // namespace ulvi
