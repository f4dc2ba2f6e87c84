#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_edit_dialog_stores.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_settings_schema.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"

namespace ulvi::shell_widgets {

using base::async::Task;

namespace {

const std::string* nmFind(const NmOrderedMap& map, std::string_view key) {
  for (const auto& [k, v] : map)
    if (k == key) return &v;
  return nullptr;
}

void nmPut(NmOrderedMap& map, const std::string& key, std::string value) {
  for (auto& [k, v] : map) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  map.emplace_back(key, std::move(value));
}

std::string nmEditFailure(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

NmIpEditState nmIpEditInitial(const NmConnectionDetail& detail) {
  NmIpEditState s;
  std::string method = detail.ipv4Method().value_or("auto");
  for (char& c : method) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  s.dhcp = method != "manual";
  s.address = detail.ipv4Addresses().value_or("");
  s.gateway = detail.ipv4Gateway().value_or("");
  s.dns = detail.ipv4Dns().value_or("");
  return s;
}

std::optional<std::string> nmRequiredRefusal(std::string_view text) {
  if (trimmed(text).empty()) return std::string("nm.required");
  return std::nullopt;
}

std::optional<std::string> nmAddressRefusal(std::string_view address) {
  const std::string t = trimmed(address);
  if (t.empty()) return std::string("nm.required");
  if (t.find('.') == std::string::npos) return std::string("nm.invalid_address");
  return std::nullopt;
}

NmIpEditResult nmIpEditAnswer(const NmIpEditState& state) {
  NmIpEditResult r;
  r.dhcp = state.dhcp;
  r.address = trimmed(state.address);
  if (!state.dhcp && !r.address.empty() && r.address.find('/') == std::string::npos) r.address += "/24";
  r.gateway = trimmed(state.gateway);
  r.dns = trimmed(state.dns);
  return r;
}

std::optional<NmCreateResult> nmCreateAnswer(std::string_view type, std::string_view name, std::string_view ssid) {
  if (nmRequiredRefusal(name)) return std::nullopt;
  if (type == "wifi" && nmRequiredRefusal(ssid)) return std::nullopt;
  return NmCreateResult{std::string(type), trimmed(name), trimmed(ssid)};
}

std::shared_ptr<NmFullEditStore> NmFullEditStore::create(Options options) {
  return std::shared_ptr<NmFullEditStore>(new NmFullEditStore(std::move(options)));
}

NmFullEditStore::NmFullEditStore(Options options) : options_(std::move(options)) {}

std::string NmFullEditStore::original(std::string_view key) const {
  const auto* v = nmFind(original_, key);
  return v ? *v : std::string();
}

std::string NmFullEditStore::value(std::string_view key) const {
  if (const auto* v = nmFind(controllers_, key)) return *v;
  if (const auto* v = nmFind(choices_, key)) return *v;
  return {};
}

void NmFullEditStore::setValue(const std::string& key, std::string value) {
  if (nmFind(controllers_, key))
    nmPut(controllers_, key, std::move(value));
  else
    nmPut(choices_, key, std::move(value));
}

NmOrderedMap NmFullEditStore::changes() const {
  NmOrderedMap out;
  for (const auto* map : {&controllers_, &choices_})
    for (const auto& [key, current] : *map)
      if (current != original(key)) out.emplace_back(key, current);
  return out;
}

Task<void> NmFullEditStore::fetch() {
  auto self = shared_from_this();
  std::optional<ShellCommandResult> result;
  std::string failure;
  try {
    auto reading = options_.transport->sendCommand(NmcliParser::detailCommand(options_.uuid), kReadTimeoutMs);
    result = co_await std::move(reading);
  } catch (...) {
    failure = nmEditFailure(std::current_exception());
  }
  if (closed_) co_return;
  base::rx::Batch batch;
  if (!result) {
    error_.set(failure);
    loading_.set(false);
    co_return;
  }
  auto groups = NmcliParser::editableSettings(NmcliParser::parseConnectionDetail(result->stdOut).values());
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return nmSettingLess(a.first, b.first); });
  for (const auto& [setting, properties] : groups) {
    for (const auto& [property, v] : properties) {
      const std::string key = setting + "." + property;
      std::string shown = v == "--" ? std::string() : v;
      nmPut(original_, key, shown);
      const auto* spec = nmSchemaEntry(key);
      if (spec && (spec->kind == NmFieldKind::boolean || spec->kind == NmFieldKind::options))
        nmPut(choices_, key, std::move(shown));
      else
        nmPut(controllers_, key, std::move(shown));
    }
  }
  groups_.set(std::move(groups));
  loading_.set(false);
}

Task<std::optional<bool>> NmFullEditStore::save() {
  auto self = shared_from_this();
  if (saving_.peek() || loading_.peek()) co_return std::nullopt;
  // Only what the user changed goes out: an untouched "<hidden>" secret or "--" value is never sent back.
  const auto changed = changes();
  if (changed.empty()) co_return false;
  saving_.set(true);
  std::optional<ShellCommandResult> result;
  std::string failure;
  try {
    auto sending =
        options_.transport->sendCommand(NmcliParser::buildModifyCommand(options_.uuid, changed), kSaveTimeoutMs);
    result = co_await std::move(sending);
  } catch (...) {
    failure = nmEditFailure(std::current_exception());
  }
  if (closed_) co_return std::nullopt;
  if (result && result->exitCode == 0) co_return true;
  saving_.set(false);
  if (options_.errorSnack) {
    if (!result) {
      options_.errorSnack(trWith("nm.error", {{"text", failure}}));
    } else {
      std::string text = trimmed(result->stdErr);
      options_.errorSnack(text.empty() ? trWith("nm.failed_code", {{"code", std::to_string(result->exitCode)}}) : text);
    }
  }
  co_return std::nullopt;
}

}  // namespace ulvi::shell_widgets
