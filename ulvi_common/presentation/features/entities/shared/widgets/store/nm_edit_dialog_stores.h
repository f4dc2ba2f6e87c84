#pragma once

// The NetworkManager edit dialogs without GTK: the quick IPv4 editor's opening state, checks and answer, the
// create dialog's checks, and the full editor's state (read the profile, keep what was shown, send only the
// properties the user changed).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "base/rx/observable.h"
#include "ulvi_common/domain/entity/network/nmcli_parser.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_connections_block_store.h"

namespace ulvi::shell_widgets {

struct NmIpEditState {
  bool dhcp = true;
  std::string address;
  std::string gateway;
  std::string dns;
};

// DHCP unless the method is "manual" (any case); the fields from the detail.
NmIpEditState nmIpEditInitial(const NmConnectionDetail& detail);
// The translation key of the refusal of a static address ("nm.required", "nm.invalid_address"), none when fine.
std::optional<std::string> nmAddressRefusal(std::string_view address);
// "nm.required" for a blank text.
std::optional<std::string> nmRequiredRefusal(std::string_view text);
// The trimmed texts; a static address without a prefix gets "/24".
NmIpEditResult nmIpEditAnswer(const NmIpEditState& state);

// The create dialog's answer, trimmed; none when a field is refused (an SSID only for Wi-Fi).
std::optional<NmCreateResult> nmCreateAnswer(std::string_view type, std::string_view name, std::string_view ssid);

class NmFullEditStore : public std::enable_shared_from_this<NmFullEditStore> {
 public:
  static constexpr std::int64_t kReadTimeoutMs = 15000;
  static constexpr std::int64_t kSaveTimeoutMs = 25000;

  struct Options {
    std::shared_ptr<RemoteShellTransport> transport;
    std::string uuid;
    std::string name;
    std::function<void(std::string text)> errorSnack;
  };

  static std::shared_ptr<NmFullEditStore> create(Options options);

  const std::string& name() const { return options_.name; }
  bool loading() const { return loading_.get(); }
  bool saving() const { return saving_.get(); }
  const std::optional<std::string>& error() const { return error_.get(); }
  // The editable settings in the editor's order (listed settings first).
  const NmSettingGroups& groups() const { return groups_.get(); }

  // The value shown for a full key ("--" shows empty).
  std::string original(std::string_view key) const;
  std::string value(std::string_view key) const;
  void setValue(const std::string& key, std::string value);
  // Text-field keys, then the drop-down and switch keys, each whose value differs from what was shown.
  NmOrderedMap changes() const;

  base::async::Task<void> fetch();
  // True: saved; false: nothing to save (the dialog closes either way); none: failed, the dialog stays open
  // with the edits.
  base::async::Task<std::optional<bool>> save();
  void close() { closed_ = true; }

 private:
  explicit NmFullEditStore(Options options);

  Options options_;
  bool closed_ = false;
  base::rx::Observable<bool> loading_{true, "NmFullEditDialog.loading"};
  base::rx::Observable<bool> saving_{false, "NmFullEditDialog.saving"};
  base::rx::Observable<std::optional<std::string>> error_{std::nullopt, "NmFullEditDialog.error"};
  base::rx::Observable<NmSettingGroups> groups_{{}, "NmFullEditDialog.groups"};
  NmOrderedMap original_;
  NmOrderedMap controllers_;  // text, secret, integer and properties outside the schema
  NmOrderedMap choices_;      // booleans and options
};

}  // namespace ulvi::shell_widgets
