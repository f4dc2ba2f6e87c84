#pragma once

// NetworkConfigPageStore: the state of the kiosk network page: the machine's interfaces, the connection type,
// the Wi-Fi form (scanned networks, the typed name, enterprise and user name), the saved Wi-Fi profiles, DHCP
// or a static IPv4 address, and the apply flow that runs it all through the network service. Messages are
// translation keys with an optional detail text. Every step that resumes after the page was disposed drops
// its update. The password is held as a plain member, outside every observable cell: no spy or debug
// overlay can show it. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/scheduler.h"
#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/services/kiosk/network_config_service.h"
#include "ulvi_common/services/network_info_service.h"

namespace ulvi {

// A message of the page's error or success box: the text of `key` (with "{name}" replaced by `name`), then
// ": " and `detail` when both are set; `detail` alone when there is no key.
struct NetworkPageMessage {
  std::string key;
  std::string detail;
  std::string name;
  friend bool operator==(const NetworkPageMessage&, const NetworkPageMessage&) = default;
};

// One row of the Wi-Fi name drop-down: one per SSID, the strongest signal seen.
struct NetworkEntry {
  std::string ssid;
  bool enterprise = false;
  int signal = 0;
  bool current = false;
  friend bool operator==(const NetworkEntry&, const NetworkEntry&) = default;
};

// What a Backspace or Delete press in the network name field does (positions in characters).
struct SsidKeyEdit {
  bool handled = false;
  std::optional<std::string> text;  // the new text when something was removed
  int cursor = 0;
};

struct NetworkConfigPageStoreOptions {
  // Defaults: the process-wide services, KarvoApp::isLinuxKiosk, Scheduler::current().
  NetworkConfigService* network = nullptr;
  NetworkInfoService* info = nullptr;
  std::function<bool()> isLinuxKiosk{};
  base::async::Scheduler* scheduler = nullptr;
  // Closes the page (3 s after an apply that ends online).
  std::function<void()> close{};
  // Asks whether the profile of that name may be deleted; none: yes.
  std::function<base::async::Task<bool>(std::string name)> confirmDelete{};
};

class NetworkConfigPageStore : public std::enable_shared_from_this<NetworkConfigPageStore> {
 public:
  static constexpr base::async::Millis kSettleDelay{2000};
  static constexpr base::async::Millis kCloseDelay{3000};

  enum class Field { password, username, address, subnetMask, gateway, dns1, dns2 };
  enum class SsidKey { backspace, del };

  using Options = NetworkConfigPageStoreOptions;

  // Made through std::make_shared: its tasks keep it alive until they end.
  explicit NetworkConfigPageStore(Options options);
  ~NetworkConfigPageStore();
  NetworkConfigPageStore(const NetworkConfigPageStore&) = delete;
  NetworkConfigPageStore& operator=(const NetworkConfigPageStore&) = delete;

  // ---- state (tracked reads) ----
  bool kiosk() const { return kiosk_; }
  bool isOnline() const { return online_.get(); }
  const std::optional<std::string>& currentSsid() const { return currentSsid_.get(); }
  const std::vector<NetworkInterfaceInfo>& interfaces() const { return interfaces_.get(); }
  const std::string& selectedInterface() const { return selectedInterface_.get(); }
  bool wifiMode() const { return wifiMode_.get(); }
  const std::vector<NetworkEntry>& scannedNetworks() const { return scanned_.get(); }
  const std::string& typedSsid() const { return typedSsid_.get(); }
  bool enterprise() const { return enterprise_.get(); }
  bool scanning() const { return scanning_.get(); }
  bool passwordHidden() const { return passwordHidden_.get(); }
  bool dhcp() const { return dhcp_.get(); }
  bool applying() const { return applying_.get(); }
  const std::optional<NetworkPageMessage>& errorText() const { return error_.get(); }
  const std::optional<NetworkPageMessage>& successText() const { return success_.get(); }
  const std::vector<SavedWiFiConnection>& savedProfiles() const { return saved_.get(); }
  bool loadingSaved() const { return loadingSaved_.get(); }
  // The drop-down's rows: every scanned network while the name is empty, else those whose SSID holds it
  // (case-insensitive), in scan order.
  std::vector<NetworkEntry> filteredNetworks() const;
  bool disposed() const { return disposed_; }

  // ---- actions ----
  // The service's start, then the interfaces, the scan and the saved profiles one after the other (not awaited).
  void start();
  base::async::Task<void> initialize();
  base::async::Task<void> loadInterfaces();
  base::async::Task<void> scanNetworks();
  base::async::Task<void> loadSavedConnections();
  base::async::Task<void> deleteSavedConnection(SavedWiFiConnection profile);
  // The apply flow (the apply button and the on-screen keyboard's Enter); ignored while one runs.
  base::async::Task<void> connectToNetwork();

  void selectInterface(const std::string& name);
  void setWifiMode(bool wifi);
  void setDhcp(bool on);
  void setEnterprise(bool on);
  void togglePasswordHidden();
  // Every change of the network name field's text.
  void onSsidTextChanged(std::string text);
  // A drop-down row: its name and enterprise flag. Gives the text the field is to show.
  std::string pickNetwork(const NetworkEntry& entry);
  void setText(Field field, std::string text);
  // The page went: no update from here on, the close timer is cancelled.
  void dispose();

  // The scan's lines as drop-down entries: one per SSID at the place it was first met, with the strongest signal.
  static std::vector<NetworkEntry> entriesOf(const std::vector<WiFiNetwork>& scan);
  static bool isEnterpriseSecurity(const std::string& security);
  // Backspace at a collapsed cursor removes the character before it, Delete the one after it; a range goes
  // with either. Nothing to remove is still handled (the field must not edit again); an invalid selection
  // (negative) is not.
  static SsidKeyEdit ssidKeyEdit(const std::string& text, int selectionStart, int selectionEnd, SsidKey key);

 private:
  void setError(NetworkPageMessage m);
  void refreshServiceState();
  StaticIpv4Settings staticSettings() const;

  Options options_;
  bool kiosk_ = false;
  bool disposed_ = false;
  base::async::TimerHandle closeTimer_;
  std::string password_;  // never in a cell, a log line or a process argument
  std::string username_;
  StaticIpv4Settings static_;

  base::rx::Observable<bool> online_{true, "NetworkConfigScreen.isOnline"};
  base::rx::Observable<std::optional<std::string>> currentSsid_{std::nullopt, "NetworkConfigScreen.currentSsid"};
  base::rx::Observable<std::vector<NetworkInterfaceInfo>> interfaces_{{}, "NetworkConfigScreen.interfaces"};
  base::rx::Observable<std::string> selectedInterface_{std::string(), "NetworkConfigScreen.selectedInterface"};
  base::rx::Observable<bool> wifiMode_{true, "NetworkConfigScreen.isWifiMode"};
  base::rx::Observable<std::vector<NetworkEntry>> scanned_{{}, "NetworkConfigScreen.scannedNetworks"};
  base::rx::Observable<std::string> typedSsid_{std::string(), "NetworkConfigScreen.typedSsid"};
  base::rx::Observable<bool> enterprise_{false, "NetworkConfigScreen.isEnterprise"};
  base::rx::Observable<bool> scanning_{false, "NetworkConfigScreen.isScanning"};
  base::rx::Observable<bool> passwordHidden_{true, "NetworkConfigScreen.obscurePassword"};
  base::rx::Observable<bool> dhcp_{true, "NetworkConfigScreen.useDhcp"};
  base::rx::Observable<bool> applying_{false, "NetworkConfigScreen.isApplying"};
  base::rx::Observable<std::optional<NetworkPageMessage>> error_{std::nullopt, "NetworkConfigScreen.errorMessage"};
  base::rx::Observable<std::optional<NetworkPageMessage>> success_{std::nullopt, "NetworkConfigScreen.successMessage"};
  base::rx::Observable<std::vector<SavedWiFiConnection>> saved_{{}, "NetworkConfigScreen.savedConnections"};
  base::rx::Observable<bool> loadingSaved_{false, "NetworkConfigScreen.isLoadingSaved"};
};

}  // namespace ulvi
