#pragma once

// The NetworkManager connections of one device, without GTK: the list, the one open detail, the busy flag and
// the actions (activate, deactivate, quick IPv4 change, full edit, create, store a keyfile as a network
// configuration, apply a stored one), each one `nmcli` command line through a RemoteShellTransport. What the
// user is asked goes through NmBlockDialogs; messages too. Every text from the device or the user reaches the
// shell as one quoted word. After every await an action stops quietly once the panel was closed. Loop thread
// only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/entity/customization/customization.h"
#include "ulvi_common/domain/entity/network/nmcli_parser.h"
#include "ulvi_common/domain/usecase/customization/models/customization_params.h"
#include "ulvi_common/services/remote_shell_transport.h"

namespace ulvi::shell_widgets {

// The quick IPv4 editor's answer.
struct NmIpEditResult {
  bool dhcp = true;
  std::string address;
  std::string gateway;
  std::string dns;
  friend bool operator==(const NmIpEditResult&, const NmIpEditResult&) = default;
};

// The create dialog's answer: "wifi" or "ethernet", the trimmed name and SSID.
struct NmCreateResult {
  std::string type = "wifi";
  std::string name;
  std::string ssid;
  friend bool operator==(const NmCreateResult&, const NmCreateResult&) = default;
};

// How a message shows: a done action, a failure (red), or a plain notice.
enum class NmSnackKind { success, error, plain };

// What the block asks and tells the user. Dismissing a question answers no / none.
class NmBlockDialogs {
 public:
  virtual ~NmBlockDialogs() = default;
  virtual base::async::Task<bool> confirmLockoutRisk(std::string name, bool outOfBand) = 0;
  virtual base::async::Task<bool> confirmApply(std::string name, bool outOfBand) = 0;
  virtual base::async::Task<std::optional<NmIpEditResult>> editIp(NmConnectionDetail detail) = 0;
  // True only when the editor saved a change on the device.
  virtual base::async::Task<bool> editFull(std::string uuid, std::string name) = 0;
  virtual base::async::Task<std::optional<NmCreateResult>> create() = 0;
  virtual base::async::Task<std::optional<std::string>> promptName(std::string initial) = 0;
  virtual base::async::Task<std::optional<Customization>> pickConfiguration(std::vector<Customization> list) = 0;
  // The checked address with its prefix.
  virtual base::async::Task<std::optional<std::string>> promptStaticIp() = 0;
  // A translated message.
  virtual void snack(std::string text, NmSnackKind kind) = 0;
};

class NmConnectionsBlockStore : public std::enable_shared_from_this<NmConnectionsBlockStore> {
 public:
  static constexpr std::int64_t kListTimeoutMs = 15000;
  static constexpr std::int64_t kDetailTimeoutMs = 15000;
  static constexpr std::int64_t kUpDownTimeoutMs = 30000;
  static constexpr std::int64_t kModifyTimeoutMs = 20000;
  static constexpr std::int64_t kKeyfileTimeoutMs = 15000;
  static constexpr std::int64_t kApplyTimeoutMs = 30000;
  static constexpr std::int64_t kCreateTimeoutMs = 20000;

  struct Options {
    std::string serial;
    std::string targetLabel = "capteur";
    std::shared_ptr<RemoteShellTransport> transport;
    std::shared_ptr<NmBlockDialogs> dialogs;
    // The organization's customizations (the locator's CustomizationStore and FleetStore in the app).
    std::function<base::async::Task<bool>(usecase::CreateCustomizationParams)> createCustomization;
    std::function<base::async::Task<void>()> loadCustomizations;
    std::function<std::vector<Customization>()> networkConfigurations;
    std::function<std::string()> organizationLabel;
  };

  static std::shared_ptr<NmConnectionsBlockStore> create(Options options);

  const std::string& serial() const { return options_.serial; }
  const std::string& targetLabel() const { return options_.targetLabel; }
  const std::shared_ptr<RemoteShellTransport>& transport() const { return options_.transport; }
  // The transport names Bluetooth: deactivating or applying keeps the user in control.
  bool outOfBand() const;
  std::string displayName() const;

  // Tracked.
  bool online() const;
  bool loading() const { return loading_.get(); }
  bool busy() const { return busy_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  const std::vector<NmConnection>& connections() const { return connections_.get(); }
  const std::optional<std::string>& expandedUuid() const { return expandedUuid_.get(); }
  bool detailLoading() const { return detailLoading_.get(); }
  const std::optional<NmConnectionDetail>& detail() const { return detail_.get(); }

  // Status refresh and list load, both at once.
  void start();
  // The panel went: answers still to come change nothing and show nothing.
  void close() { closed_ = true; }
  bool closed() const { return closed_; }

  base::async::Task<void> refreshStatus();
  // Only the latest load's answer (or failure) is applied.
  base::async::Task<void> loadConnections();
  base::async::Task<void> toggleDetail(NmConnection connection);
  base::async::Task<void> setConnectionActive(NmConnection connection, bool activate);
  base::async::Task<void> editIp(NmConnection connection);
  base::async::Task<void> editFull(NmConnection connection);
  base::async::Task<void> captureToCustomization(NmConnection connection);
  base::async::Task<void> applyStoredConfig();
  base::async::Task<void> createConnection();

 private:
  explicit NmConnectionsBlockStore(Options options);
  base::async::Task<void> fetchDetail(std::string uuid);
  // After an action: the list again, and the acted-on detail when it is still open.
  base::async::Task<void> reloadAfter(std::string uuid);
  // Runs the up command and forgets its outcome.
  base::async::Task<void> applyQuietly(std::string uuid);
  void snack(std::string text, NmSnackKind kind = NmSnackKind::success);

  Options options_;
  bool closed_ = false;
  std::uint64_t listSeq_ = 0;
  std::uint64_t detailSeq_ = 0;
  base::rx::Observable<std::uint64_t> status_{0, "NmConnectionsBlock.status"};
  base::rx::Observable<bool> loading_{false, "NmConnectionsBlock.loading"};
  base::rx::Observable<bool> busy_{false, "NmConnectionsBlock.busy"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "NmConnectionsBlock.error"};
  base::rx::Observable<std::vector<NmConnection>> connections_{{}, "NmConnectionsBlock.connections"};
  base::rx::Observable<std::optional<std::string>> expandedUuid_{std::nullopt, "NmConnectionsBlock.expandedUuid"};
  base::rx::Observable<bool> detailLoading_{false, "NmConnectionsBlock.detailLoading"};
  base::rx::Observable<std::optional<NmConnectionDetail>> detail_{std::nullopt, "NmConnectionsBlock.detail"};
};

}  // namespace ulvi::shell_widgets
