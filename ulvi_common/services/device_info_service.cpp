#include "ulvi_common/services/device_info_service.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <regex>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "base/storage/atomic_file.h"
#include "base/sys/environment.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/services/uuid_v4.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

using base::json::Json;

constexpr std::string_view kProductName = "/sys/class/dmi/id/product_name";
constexpr std::string_view kProductSerial = "/sys/class/dmi/id/product_serial";
constexpr std::string_view kRootSerial = "/root/.karvo_serial";
constexpr std::string_view kLiveCd = "/root/.karvo_livecd";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

Json orNull(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The trimmed output of a run that exited with status 0, else nothing. `what` names the run in the log.
std::optional<std::string> outputOf(const base::sys::ProcessResult& r, std::string_view what) {
  if (r.startFailed) {
    smartLogError(std::string(what), r.startError);
    return std::nullopt;
  }
  if (r.exitCode != 0) {
    smartLogError(std::string(what), "exit code " + std::to_string(r.exitCode));
    return std::nullopt;
  }
  return trimmed(r.out);
}

}  // namespace

bool DeviceInfoService::isValidSerial(std::string_view candidate) {
  const std::string s = trimmed(candidate);
  if (s.empty() || s == "N/A") return false;
  const std::string l = lower(s);
  return l.find("to be filled") == std::string::npos && l.find("default string") == std::string::npos;
}

DeviceInfoService::DeviceInfoService() : DeviceInfoService(Options{}) {}

DeviceInfoService::DeviceInfoService(Options options) : options_(std::move(options)) {
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.appVersion) {
    options_.appVersion = []() -> std::optional<std::string> {
      auto info = KarvoApp::packageInfo();
      if (!info || info->version.empty()) return std::nullopt;
      return info->version;
    };
  }
  if (!options_.localHostName) {
    options_.localHostName = []() -> std::optional<std::string> {
      const char* name = g_get_host_name();
      if (name == nullptr || *name == '\0') return std::nullopt;
      return std::string(name);
    };
  }
}

base::async::Task<Json> DeviceInfoService::gatherDeviceInfoPayload() {
  const NetworkInfo network = co_await getNetworkInfo();
  // The three tools run side by side (a task runs from its call to its first wait); their answers are taken in
  // the payload's order. The serial's own tools, when its files say nothing, still run one after the other.
  auto hostnameRun = getHostname();
  auto kernelRun = getKernelVersion();
  auto firmwareRun = getFirmwareVersion();
  const std::string hostname = co_await std::move(hostnameRun);
  const std::string duid = co_await getDuid();
  const auto serial = co_await getSerialNumber();
  const std::string product = co_await getProductName();
  const auto kernel = co_await std::move(kernelRun);
  const auto firmware = co_await std::move(firmwareRun);
  const std::string version = getAppVersion();
  Json payload = Json::object();
  payload["hostname"] = hostname;
  payload["duid"] = duid;
  payload["hardware"] = product;
  payload["serialNumber"] = orNull(serial);
  payload["ip"] = orNull(network.ip);
  payload["macAddress"] = network.macAddress;
  payload["ipWan"] = orNull(network.ipWan);
  payload["macAddressWan"] = network.macAddressWan;
  payload["kernelVersion"] = orNull(kernel);
  payload["firmwareVersion"] = orNull(firmware);
  payload["version"] = version;
  payload["publicIp"] = nullptr;
  co_return payload;
}

void DeviceInfoService::gatherAhead() {
  if (ahead_) return;
  base::async::Completer<Json> done;
  ahead_ = done;
  [](DeviceInfoService* self, base::async::Completer<Json> done) -> base::async::Task<void> {
    try {
      done.complete(co_await self->gatherDeviceInfoPayload());
    } catch (...) {
      done.completeError(std::current_exception());
    }
  }(this, done)
                                                                        .detach();
}

base::async::Task<Json> DeviceInfoService::takeGatheredPayload() {
  if (!ahead_) co_return co_await gatherDeviceInfoPayload();
  // Once: a later check (a renewal hours on) gathers the facts of its own time.
  const auto gathered = std::move(*ahead_);
  ahead_.reset();
  co_return co_await gathered.future();
}

base::async::Task<std::string> DeviceInfoService::getDuid() {
  if (duid_) co_return *duid_;
  std::string id;
  try {
    const auto path = base::sys::MachinePaths::current().xdgDataHome() / "tevra" / "duid";
    const auto text = base::storage::readFileIfExists(path);
    id = text ? trimmed(*text) : std::string();
    if (!id.empty()) {
      smartPrint("DeviceInfoService: Read DUID: " + id);
    } else {
      // An empty file (a crash between creation and write, say) counts as missing: an empty identifier
      // would make every such machine the same one for the server.
      id = randomUuidV4();
      base::storage::atomicWrite(path, id + "\n", 0600);
      smartPrint("DeviceInfoService: Generated and saved DUID: " + id);
    }
  } catch (const std::exception& e) {
    smartLogError("DeviceInfoService ERROR getting/setting DUID", e);
    id = randomUuidV4();
  }
  duid_ = id;
  co_return id;
}

base::async::Task<std::string> DeviceInfoService::getHostname() {
  if (hostname_) co_return *hostname_;
  std::string name;
  std::vector<std::string> argv = {"hostname"};
  auto r = co_await options_.runner->run(std::move(argv));
  if (r.startFailed) {
    name = options_.localHostName().value_or("web_hostname");
  } else if (r.exitCode == 0 && !trimmed(r.out).empty()) {
    name = trimmed(r.out);
  } else {
    smartLogError("DeviceInfoService ERROR getting hostname", "exit code " + std::to_string(r.exitCode));
    name = "unknown_host";
  }
  smartPrint("DeviceInfoService: Hostname: " + name);
  hostname_ = name;
  co_return name;
}

base::async::Task<std::string> DeviceInfoService::getProductName() {
  if (productName_) co_return *productName_;
  std::string name;
  try {
    const auto text = base::storage::readFileIfExists(base::sys::MachinePaths::current().resolve(kProductName));
    if (text) {
      name = trimmed(*text);
    } else {
      smartPrint("DeviceInfoService WARN: DMI file not found: " + std::string(kProductName));
      name = "unknown_product_name";
    }
  } catch (const std::exception& e) {
    smartLogError("DeviceInfoService ERROR reading " + std::string(kProductName), e);
    name = "error_reading_product_name";
  }
  smartPrint("DeviceInfoService: Product Name: " + name);
  productName_ = name;
  co_return name;
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getSerialNumber() {
  if (auto s = co_await getSerialNumberFromKarvoFile()) co_return s;
  if (auto s = co_await getSerialNumberDirect()) co_return s;
  if (auto s = co_await getSerialNumberFromDmidecode()) co_return s;
  if (auto s = co_await getSerialNumberFromDmesg()) co_return s;
  co_return co_await getSerialNumberWithSudo();
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getSerialNumberFromKarvoFile() {
  std::vector<std::string> files = {std::string(kRootSerial)};
  if (auto home = base::sys::Environment::current().get("HOME"); home && !home->empty()) {
    files.push_back(*home + "/.karvo_serial");
  }
  for (const auto& file : files) {
    // One unreadable marker (/root for a desktop user) does not hide the other.
    std::optional<std::string> text;
    try {
      text = base::storage::readFileIfExists(base::sys::MachinePaths::current().resolve(file));
    } catch (const std::exception& e) {
      smartLogError("Exception reading .karvo_serial", e);
      continue;
    }
    if (!text) continue;
    const std::string value = trimmed(*text);
    if (isValidSerial(value)) {
      smartPrint("Successfully read serial from " + file + ": " + value);
      co_return value;
    }
    // The file is also what makes this machine a kiosk: it stays, whatever it holds.
    smartPrint("Invalid serial in " + file + " (" + value + "); ignored");
  }
  co_return std::nullopt;
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getSerialNumberDirect() {
  try {
    const auto text = base::storage::readFileIfExists(base::sys::MachinePaths::current().resolve(kProductSerial));
    if (text && isValidSerial(*text)) {
      const std::string serial = trimmed(*text);
      smartPrint("Successfully read serial directly: " + serial);
      co_return serial;
    }
  } catch (const std::exception& e) {
    smartLogError("Exception reading serial directly", e);
  }
  co_return std::nullopt;
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getSerialNumberFromDmidecode() {
  std::vector<std::string> argv = {"dmidecode", "-s", "system-serial-number"};
  auto r = co_await options_.runner->run(std::move(argv));
  auto out = outputOf(r, "Exception reading dmidecode");
  if (out && isValidSerial(*out)) {
    smartPrint("Found serial via dmidecode: " + *out);
    co_return out;
  }
  co_return std::nullopt;
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getSerialNumberFromDmesg() {
  std::vector<std::string> argv = {"dmesg"};
  auto r = co_await options_.runner->run(std::move(argv));
  auto out = outputOf(r, "Exception reading dmesg");
  if (!out) co_return std::nullopt;
  // The first line that mentions a serial, then its first run of ten or more letters or digits.
  std::size_t pos = 0;
  while (pos < out->size()) {
    std::size_t eol = out->find('\n', pos);
    if (eol == std::string::npos) eol = out->size();
    const std::string line = out->substr(pos, eol - pos);
    pos = eol + 1;
    if (lower(line).find("serial") == std::string::npos) continue;
    static const std::regex kSerial("[A-Z0-9]{10,}", std::regex::icase);
    std::smatch m;
    if (std::regex_search(line, m, kSerial)) {
      smartPrint("Found serial in dmesg: " + m.str());
      co_return m.str();
    }
    break;
  }
  co_return std::nullopt;
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getSerialNumberWithSudo() {
  smartPrint("Attempting to run: sudo cat " + std::string(kProductSerial));
  std::vector<std::string> argv = {"sudo", "-n", "cat",
                                   base::sys::MachinePaths::current().resolve(kProductSerial).string()};
  auto r = co_await options_.runner->run(std::move(argv));
  if (r.startFailed) {
    smartLogError("Exception running sudo cat", r.startError);
    co_return std::nullopt;
  }
  if (r.exitCode != 0) {
    smartPrint("Error running sudo cat command:");
    smartPrint("Exit Code: " + std::to_string(r.exitCode));
    smartPrint("Stderr: " + trimmed(r.err));
    co_return std::nullopt;
  }
  const std::string serial = trimmed(r.out);
  if (!isValidSerial(serial)) {
    smartPrint("sudo cat command succeeded but returned empty or placeholder serial.");
    co_return std::nullopt;
  }
  smartPrint("Successfully read serial via sudo cat: " + serial);
  co_return serial;
}

base::async::Task<NetworkInfo> DeviceInfoService::getNetworkInfo() {
  if (networkInfo_) {
    smartPrint("DeviceInfoService: Returning cached network info.");
    co_return *networkInfo_;
  }
  smartPrint("DeviceInfoService: Using centralized NetworkInfoService...");
  NetworkInfo info;
  try {
    auto* service = options_.networkInfo ? options_.networkInfo : &NetworkInfoService::instance();
    info = co_await service->getNetworkInfo();
  } catch (const std::exception& e) {
    smartLogError("DeviceInfoService: Error getting network info", e);
    info = NetworkInfo{};
  }
  networkInfo_ = info;
  co_return info;
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getKernelVersion() {
  std::vector<std::string> argv = {"uname", "-r"};
  auto r = co_await options_.runner->run(std::move(argv));
  co_return outputOf(r, "DeviceInfoService ERROR getting kernel version");
}

base::async::Task<std::optional<std::string>> DeviceInfoService::getFirmwareVersion() {
  try {
    const auto text = base::storage::readFileIfExists(base::sys::MachinePaths::current().resolve(kLiveCd));
    if (text && !trimmed(*text).empty()) {
      const std::string version = trimmed(*text);
      smartPrint("Successfully read firmware version from .karvo_livecd: " + version);
      co_return version;
    }
  } catch (const std::exception& e) {
    smartLogError("DeviceInfoService ERROR getting firmware version", e);
  }
  std::vector<std::string> argv = {"uname", "-a"};
  auto r = co_await options_.runner->run(std::move(argv));
  co_return outputOf(r, "DeviceInfoService ERROR getting firmware version");
}

std::string DeviceInfoService::getAppVersion() const {
  try {
    return options_.appVersion().value_or("1.0.0");
  } catch (...) {
    return "1.0.0";
  }
}

}  // namespace ulvi
