#include "ulvi_common/services/kiosk/network_config_service.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <set>
#include <utility>

#include "base/async/combinators.h"
#include "base/json/json.h"
#include "base/storage/atomic_file.h"
#include "base/sys/machine_paths.h"
#include "base/sys/process_runner.h"
#include "ulvi_common/constants/build_config.h"
#include "ulvi_common/domain/entity/network/keyfile_sections.h"
#include "ulvi_common/domain/entity/network/network_config_customization.h"
#include "ulvi_common/services/uuid_v4.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/logger.h"
#include "ulvi_common/utils/nm_keyfile_value.h"
#include "ulvi_common/utils/smart_logging_extension.h"
#include "ulvi_common/utils/trim.h"

namespace ulvi {
namespace {

namespace fs = std::filesystem;

NetworkConfigService* installedNetworkConfig = nullptr;

void logNetworkConfig(const std::string& message) { smartPrint("[NetworkConfig] " + message); }

std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown error";
  }
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    out.emplace_back(text.substr(pos, eol - pos));
    pos = eol + 1;
  }
  return out;
}

std::vector<std::string> splitAtColons(std::string_view line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t colon = line.find(':', start);
    if (colon == std::string_view::npos) {
      out.emplace_back(line.substr(start));
      return out;
    }
    out.emplace_back(line.substr(start, colon - start));
    start = colon + 1;
  }
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The detail of a failed tool: its standard error, else its standard output, trimmed.
std::string detailOf(const base::sys::ProcessResult& r) {
  auto err = trimmed(r.err);
  return err.empty() ? trimmed(r.out) : err;
}

std::string failureText(std::string_view what, const base::sys::ProcessResult& r) {
  std::string text = std::string(what) + " (exit code " + std::to_string(r.exitCode) + ")";
  auto detail = detailOf(r);
  if (!detail.empty()) text += ": " + detail;
  return text;
}

nm_keyfile::Writer wpa2Keyfile(const std::string& ssid, const std::string& uuid, const std::string& password) {
  nm_keyfile::Writer w;
  w.group("connection").text("id", ssid).fixed("uuid", uuid).fixed("type", "wifi").fixed("autoconnect", "true");
  w.group("wifi").fixed("mode", "infrastructure").ssid("ssid", ssid);
  w.group("wifi-security").fixed("key-mgmt", "wpa-psk").text("psk", password).fixed("psk-flags", "0");
  w.group("ipv4").fixed("method", "auto");
  w.group("ipv6").fixed("addr-gen-mode", "default").fixed("method", "auto");
  return w;
}

nm_keyfile::Writer enterpriseKeyfile(const std::string& ssid, const std::string& uuid, const std::string& username,
                                     const std::string& password) {
  nm_keyfile::Writer w;
  w.group("connection").text("id", ssid).fixed("uuid", uuid).fixed("type", "wifi").fixed("autoconnect", "false");
  w.group("wifi").fixed("mode", "infrastructure").ssid("ssid", ssid);
  w.group("802-11-wireless-security").fixed("key-mgmt", "wpa-eap");
  w.group("802-1x").fixed("eap", "peap").text("identity", username).text("password", password);
  w.fixed("phase2-auth", "mschapv2").fixed("password-flags", "0");
  w.group("ipv4").fixed("method", "auto");
  w.group("ipv6").fixed("addr-gen-mode", "default").fixed("method", "auto");
  return w;
}

// What the network page says when a keyfile would not reach NetworkManager as typed; names the field only.
std::string unwritableText(const nm_keyfile::Writer::Failure& failure) {
  if (failure.fault == nm_keyfile::Writer::Fault::ssidTooLong)
    return "Le nom du réseau (SSID) dépasse 32 octets : NetworkManager le refuse.";
  return "La valeur " + failure.group + "." + failure.key +
         " ne peut pas être écrite telle quelle dans le profil NetworkManager.";
}

// The keyfile as the debug logNetworkConfig shows it: the secret lines' values masked.
std::string masked(std::string_view keyfile) {
  std::string out;
  for (const auto& line : splitLines(keyfile)) {
    if (line.rfind("psk=", 0) == 0) {
      out += "psk=********\n";
    } else if (line.rfind("password=", 0) == 0) {
      out += "password=********\n";
    } else {
      out += line + "\n";
    }
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The file is a plain file of ours that nobody else may read or write: what a keyfile holding a secret
// must be before NetworkManager is told to read it.
bool isPrivateRegularFile(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && (st.st_mode & 0077) == 0 && st.st_uid == ::geteuid();
}

struct DnsSource {
  std::vector<std::string> argv;
  const char* marker;
  const char* found;
  const char* failed;
};

// Where a name server may show, in the order they are asked.
std::vector<DnsSource> dnsSources() {
  return {
      {{"cat", "/etc/resolv.conf"},
       "nameserver",
       "Configuration DNS détectée via /etc/resolv.conf",
       "Impossible de lire /etc/resolv.conf: "},
      {{"systemd-resolve", "--status"},
       "DNS Servers",
       "Configuration DNS détectée via systemd-resolve",
       "systemd-resolve non disponible: "},
      {{"nmcli", "dev", "show"}, "IP4.DNS", "Configuration DNS détectée via nmcli", "nmcli non disponible: "},
  };
}

// A dotted-quad IPv4 address as inet_pton reads it (four decimal parts, nothing else).
bool isIpv4(const std::string& text) {
  in_addr a{};
  return !text.empty() && ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

// "24" or "255.255.255.0" as a prefix length; none for anything else, a non-contiguous mask included.
std::optional<int> prefixLengthOf(const std::string& mask) {
  if (!mask.empty() && mask.size() <= 2 &&
      std::all_of(mask.begin(), mask.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    const int n = std::stoi(mask);
    if (n <= 32) return n;
    return std::nullopt;
  }
  in_addr a{};
  if (::inet_pton(AF_INET, mask.c_str(), &a) != 1) return std::nullopt;
  const std::uint32_t bits = ntohl(a.s_addr);
  const std::uint32_t inverted = ~bits;
  // Contiguous: the host part is all ones from the bottom (inverted + 1 is a power of two, or zero).
  if ((inverted & (inverted + 1)) != 0) return std::nullopt;
  int n = 0;
  for (std::uint32_t b = bits; b & 0x80000000u; b <<= 1) ++n;
  return n;
}

// What a connectivity check's tools found, and the lines they had to say, kept for the loop: the tools may
// run on a thread of their own, where nothing of the loop (the logger included) may be touched.
struct CheckFindings {
  std::vector<std::string> lines;
  bool localNetwork = false;
  bool anyProbeAnswered = false;
  void log(std::string line) { lines.push_back(std::move(line)); }
};

base::async::Task<bool> probe(base::sys::ProcessRunner& runner, std::string url, CheckFindings& found) {
  for (int attempt = 1; attempt <= 2; ++attempt) {
    std::vector<std::string> argv = {"curl",      "-s", "--connect-timeout", "3", "--max-time", "5", "-o",
                                     "/dev/null", "-w", "%{http_code}",      url};
    auto outcome = co_await base::async::settle(runner.run(std::move(argv)));
    if (!outcome.hasValue()) {
      found.log("Erreur lors du test de " + url + " (tentative " + std::to_string(attempt) +
                "): " + errorText(outcome.error()));
      continue;
    }
    const auto& r = outcome.value();
    if (r.startFailed) {
      found.log("Erreur lors du test de " + url + " (tentative " + std::to_string(attempt) + "): " + r.startError);
      continue;
    }
    if (r.exitCode == 0 && trimmed(r.out) == "200") {
      found.log("Connectivité confirmée via " + url);
      co_return true;
    }
  }
  co_return false;
}

base::async::Task<void> detectDns(base::sys::ProcessRunner& runner, CheckFindings& found) {
  const auto sources = dnsSources();
  for (const auto& s : sources) {
    auto outcome = co_await base::async::settle(runner.run(s.argv));
    if (!outcome.hasValue()) {
      found.log(std::string(s.failed) + errorText(outcome.error()));
      continue;
    }
    const auto& r = outcome.value();
    if (r.startFailed) {
      found.log(std::string(s.failed) + r.startError);
      continue;
    }
    if (r.exitCode == 0 && r.out.find(s.marker) != std::string::npos) {
      found.log(s.found);
      co_return;
    }
  }
  found.log("Détection DNS négative (non bloquant)");
}

// A usable IPv4 address that is not loopback or link-local, and a default route (then the name servers are
// looked for, which decides nothing).
base::async::Task<bool> checkLocalNetworkConfig(base::sys::ProcessRunner& runner, CheckFindings& found) {
  try {
    std::vector<std::string> argv1 = {"ip", "-o", "-j", "addr"};
    auto addr = co_await runner.run(std::move(argv1));
    if (addr.startFailed) throw std::runtime_error(addr.startError);
    if (addr.exitCode != 0) co_return false;
    auto interfaces = base::json::parseJsonLenient(addr.out);
    if (!interfaces.is_array()) throw std::runtime_error("ip addr: not a JSON list");
    std::optional<std::string> local;
    for (const auto& itf : interfaces) {
      if (!itf.is_object() || !itf.contains("addr_info") || !itf["addr_info"].is_array()) continue;
      for (const auto& a : itf["addr_info"]) {
        if (!a.is_object()) continue;
        auto text = [&](const char* key) -> std::optional<std::string> {
          if (!a.contains(key) || !a[key].is_string()) return std::nullopt;
          return a[key].get<std::string>();
        };
        auto candidate = text("local");
        if (text("family") == "inet" && candidate && *candidate != "127.0.0.1" &&
            candidate->rfind("169.254.", 0) != 0 && text("scope") == "global") {
          local = candidate;
          break;
        }
      }
      if (local) break;
    }
    if (!local) {
      found.log("Aucune interface réseau active avec IP valide");
      co_return false;
    }
    found.log("Interface réseau active: " + *local);
    std::vector<std::string> argv2 = {"ip", "route", "show", "default"};
    auto route = co_await runner.run(std::move(argv2));
    if (route.startFailed) throw std::runtime_error(route.startError);
    if (route.exitCode == 0 && !trimmed(route.out).empty()) {
      found.log("Route par défaut configurée");
      co_await detectDns(runner, found);
      co_return true;
    }
    found.log("Aucune route par défaut configurée");
    co_return false;
  } catch (const std::exception& e) {
    found.log(std::string("Erreur lors de la vérification de la config réseau: ") + e.what());
  }
  co_return false;
}

// The whole check's tools: the local configuration, then the probes at once, each trying twice, one attempt
// after the other.
base::async::Task<void> runCheckTools(base::sys::ProcessRunner& runner, std::vector<std::string> urls,
                                      std::shared_ptr<CheckFindings> found) {
  found->localNetwork = co_await checkLocalNetworkConfig(runner, *found);
  if (!found->localNetwork) co_return;
  std::vector<base::async::Task<bool>> probes;
  for (const auto& url : urls) probes.push_back(probe(runner, url, *found));
  auto outcomes = co_await base::async::whenAll(std::move(probes));
  found->anyProbeAnswered =
      std::any_of(outcomes.begin(), outcomes.end(), [](auto& o) { return o.hasValue() && o.value(); });
}

}  // namespace

ConnectionResult ConnectionResult::succeeded(bool activated, std::optional<std::string> infoMessage) {
  return ConnectionResult{true, activated, std::nullopt, std::move(infoMessage)};
}

ConnectionResult ConnectionResult::error(std::string message) {
  return ConnectionResult{false, false, std::move(message), std::nullopt};
}

NetworkConfigService::NetworkConfigService() : NetworkConfigService(Options{}) {}

NetworkConfigService::NetworkConfigService(Options options) : options_(std::move(options)) {
  if (!options_.runner) options_.runner = std::make_shared<base::sys::GioProcessRunner>();
  if (!options_.isLinuxKiosk) options_.isLinuxKiosk = [] { return KarvoApp::isLinuxKiosk(); };
  if (options_.probeUrls.empty()) {
    options_.probeUrls = {std::string(defaults::openapiUrl) + "/alive",
                          std::string(defaults::ulvicoreBrokerEuUrl) + "/alive",
                          std::string(defaults::ulvicoreLogisticUrl) + "/alive"};
  }
  if (!options_.newUuid) options_.newUuid = [] { return randomUuidV4(); };
}

NetworkConfigService& NetworkConfigService::instance() {
  if (installedNetworkConfig) return *installedNetworkConfig;
  static NetworkConfigService* process = new NetworkConfigService();  // lives for the process
  return *process;
}

NetworkConfigService* NetworkConfigService::setInstance(NetworkConfigService* s) {
  auto* previous = installedNetworkConfig;
  installedNetworkConfig = s;
  return previous;
}

bool NetworkConfigService::kiosk() const { return options_.isLinuxKiosk(); }

base::async::Task<void> NetworkConfigService::initialize() {
  if (isInitialized_) co_return;
  if (!kiosk()) {
    logNetworkConfig("Service désactivé (pas en mode kiosk Linux)");
    co_return;
  }
  try {
    isOnline_ = co_await checkConnectivity();
    isInitialized_ = true;
    logNetworkConfig("Service initialisé");
  } catch (const std::exception& e) {
    logNetworkConfig(std::string("Erreur lors de l'initialisation: ") + e.what());
  }
}

base::async::Task<bool> NetworkConfigService::checkConnectivity() {
  if (!kiosk()) co_return true;
  // The tools run as one sequence, off the loop with the real runner (which then hears once, at the end, not
  // once per tool); what they found is logged and applied here.
  auto findings = std::make_shared<CheckFindings>();
  auto sequence = options_.runner->runSequence([findings, urls = options_.probeUrls](base::sys::ProcessRunner& runner) {
    return runCheckTools(runner, urls, findings);
  });
  auto ended = co_await base::async::settle(std::move(sequence));
  for (const auto& line : findings->lines) logNetworkConfig(line);
  if (!ended.hasValue()) {
    logNetworkConfig("Erreur lors de la vérification de connectivité: " + errorText(ended.error()));
    isOnline_ = false;
    co_return false;
  }
  if (!findings->localNetwork) {
    logNetworkConfig("Aucune configuration réseau locale détectée");
    co_return false;
  }
  if (findings->anyProbeAnswered) {
    if (!isOnline_) {
      isOnline_ = true;
      logNetworkConfig("État de connectivité changé: en ligne");
    }
    co_return true;
  }
  if (isOnline_) {
    isOnline_ = false;
    logNetworkConfig("État de connectivité changé: hors ligne");
  }
  co_return false;
}

base::async::Task<std::vector<WiFiNetwork>> NetworkConfigService::scanWiFiNetworks() {
  if (!kiosk()) co_return std::vector<WiFiNetwork>{};
  try {
    logNetworkConfig("Scan des réseaux WiFi...");
    std::vector<std::string> argv3 = {"nmcli", "-t", "-f", "SSID,SIGNAL,SECURITY", "dev", "wifi", "list"};
    auto r = co_await options_.runner->run(std::move(argv3));
    if (r.exitCode != 0) {
      logNetworkConfig("Erreur lors du scan WiFi: " + (r.startFailed ? r.startError : r.err));
      co_return std::vector<WiFiNetwork>{};
    }
    std::vector<WiFiNetwork> out;
    for (const auto& line : splitLines(r.out)) {
      if (trimmed(line).empty()) continue;
      // No unescaping here: a name holding a colon is cut there, as NetworkManager's scan list is read.
      auto fields = splitAtColons(line);
      if (fields.size() < 3 || fields[0].empty()) continue;
      int signal = 0;
      try {
        std::size_t used = 0;
        signal = std::stoi(fields[1], &used);
        if (used != fields[1].size()) signal = 0;
      } catch (const std::exception&) {
        signal = 0;
      }
      out.push_back(WiFiNetwork{fields[0], signal, fields[2], currentSsid_ && *currentSsid_ == fields[0]});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.signal > b.signal; });
    logNetworkConfig(std::to_string(out.size()) + " réseaux trouvés");
    co_return out;
  } catch (const std::exception& e) {
    logNetworkConfig(std::string("Erreur lors du scan WiFi: ") + e.what());
  }
  co_return std::vector<WiFiNetwork>{};
}

std::vector<std::string> NetworkConfigService::splitNmcliFields(std::string_view line) {
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == ':') {
      current += ':';
      ++i;
    } else if (line[i] == ':') {
      out.push_back(std::move(current));
      current.clear();
    } else {
      current += line[i];
    }
  }
  out.push_back(std::move(current));
  return out;
}

base::async::Task<std::vector<SavedWiFiConnection>> NetworkConfigService::listSavedWiFiConnections() {
  if (!kiosk()) co_return std::vector<SavedWiFiConnection>{};
  try {
    std::vector<std::string> argv4 = {"nmcli", "-t", "-f", "NAME,UUID,TYPE,AUTOCONNECT", "con", "show"};
    auto all = co_await options_.runner->run(std::move(argv4));
    if (all.exitCode != 0) {
      logNetworkConfig("listSavedWiFiConnections erreur: " + (all.startFailed ? all.startError : all.err));
      co_return std::vector<SavedWiFiConnection>{};
    }
    std::vector<std::string> argv5 = {"nmcli", "-t", "-f", "UUID", "con", "show", "--active"};
    auto active = co_await options_.runner->run(std::move(argv5));
    std::set<std::string> activeSet;
    if (active.exitCode == 0) {
      for (const auto& line : splitLines(active.out)) {
        auto t = trimmed(line);
        if (!t.empty()) activeSet.insert(t);
      }
    }
    std::vector<SavedWiFiConnection> out;
    for (const auto& line : splitLines(all.out)) {
      if (trimmed(line).empty()) continue;
      auto f = splitNmcliFields(line);
      if (f.size() < 4 || f[2] != "802-11-wireless") continue;
      out.push_back(SavedWiFiConnection{f[0], f[1], f[3] == "yes", activeSet.count(f[1]) > 0});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      if (a.isActive != b.isActive) return a.isActive;
      return lower(a.name) < lower(b.name);
    });
    logNetworkConfig(std::to_string(out.size()) + " profil(s) WiFi enregistré(s)");
    co_return out;
  } catch (const std::exception& e) {
    logNetworkConfig(std::string("listSavedWiFiConnections erreur: ") + e.what());
  }
  co_return std::vector<SavedWiFiConnection>{};
}

base::async::Task<bool> NetworkConfigService::deleteWiFiConnectionByUuid(std::string uuid) {
  if (!kiosk()) co_return false;
  try {
    std::vector<std::string> argv6 = {"nmcli", "con", "delete", "uuid", uuid};
    auto r = co_await options_.runner->run(std::move(argv6));
    if (r.exitCode == 0) {
      logNetworkConfig("Profil supprimé: " + uuid);
      co_return true;
    }
    logNetworkConfig("Échec suppression " + uuid + ": " + (r.startFailed ? r.startError : r.err));
  } catch (const std::exception& e) {
    logNetworkConfig("Erreur suppression " + uuid + ": " + e.what());
  }
  co_return false;
}

std::string NetworkConfigService::fileNameStemForSsid(std::string_view ssid) {
  std::string out;
  for (std::size_t i = 0; i < ssid.size(); ++i) {
    const auto c = static_cast<unsigned char>(ssid[i]);
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '.' || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '_';
      // The continuation bytes of a UTF-8 character belong to the "_" already written.
      if (c >= 0xC0) {
        while (i + 1 < ssid.size() && (static_cast<unsigned char>(ssid[i + 1]) & 0xC0) == 0x80) ++i;
      }
    }
  }
  if (out.size() > 200) out.resize(200);
  if (out.empty()) out = "_";
  if (out[0] == '.' || out[0] == '-') out[0] = '_';
  return out;
}

fs::path NetworkConfigService::keyfilePathFor(const std::string& ssid) const {
  const auto& paths = options_.paths ? *options_.paths : base::sys::MachinePaths::current();
  const auto directory = paths.resolve(kKeyfileDirectory);
  const auto stem = fileNameStemForSsid(ssid);
  // Another profile whose name maps to the same file keeps its file: the new one gets a suffix. A file of
  // this very profile (same id) is replaced, as NetworkManager's own profile of that name was deleted.
  for (int n = 1; n <= 1000; ++n) {
    auto path = directory / ((n == 1 ? stem : stem + "_" + std::to_string(n)) + ".nmconnection");
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return path;
    std::optional<std::string> existing;
    try {
      existing = base::storage::readFileIfExists(path);
    } catch (const std::exception&) {
      existing.reset();
    }
    if (existing && KeyfileSections::parse(*existing).value("connection", "id") == trimKeyfileText(ssid) &&
        fs::is_regular_file(path))
      return path;
  }
  throw std::runtime_error("no free keyfile name for this SSID");
}

base::async::Task<ConnectionResult> NetworkConfigService::connectToWiFi(std::string ssid, std::string password,
                                                                        bool enterprise,
                                                                        std::optional<std::string> username) {
  if (!kiosk()) co_return ConnectionResult::succeeded();
  try {
    logNetworkConfig("Connexion au réseau: " + ssid);
    const bool useEnterprise = enterprise && username.has_value();
    // Values go into the keyfile as they are: a line break would add keys or whole sections.
    WifiConfig config;
    config.ssid = ssid;
    config.passkey = password;
    config.security = useEnterprise ? WifiSecurityType::A802 : WifiSecurityType::PSK;
    if (useEnterprise) config.username = username;
    if (auto invalid = NetworkConfigCustomization::findInvalidValue(ssid, config)) {
      logNetworkConfig(std::string("Valeur refusée: ") + invalid->what());
      co_return ConnectionResult::error(invalid->what());
    }
    std::vector<std::string> argv7 = {"nmcli", "con", "delete", "id", ssid};
    auto removed = co_await base::async::settle(options_.runner->run(std::move(argv7)));
    (void)removed;  // a profile of that name may not exist
    std::optional<std::string> identity;
    if (useEnterprise) identity = std::move(username);
    auto profile = createProfile(std::move(ssid), std::move(password), std::move(identity));
    co_return co_await std::move(profile);
  } catch (const std::exception& e) {
    logNetworkConfig(std::string("Erreur lors de la connexion: ") + e.what());
    co_return ConnectionResult::error(std::string("Erreur inattendue: ") + e.what());
  }
}

base::async::Task<ConnectionResult> NetworkConfigService::createProfile(std::string ssid, std::string password,
                                                                        std::optional<std::string> username) {
  const bool enterprise = username.has_value();
  const std::string kind = enterprise ? "enterprise" : "WPA2";
  std::string keyfile;
  std::string error;
  try {
    const auto uuid = options_.newUuid();
    if (!enterprise) logNetworkConfig("Creating WPA2 config for SSID: " + ssid);
    const auto writer =
        enterprise ? enterpriseKeyfile(ssid, uuid, *username, password) : wpa2Keyfile(ssid, uuid, password);
    // Read back before anything is written: a value NetworkManager would read otherwise leaves the machine as it was.
    if (const auto failed = writer.failure()) {
      logNetworkConfig("Profil refusé: " + failed->group + "." + failed->key);
      co_return ConnectionResult::error(unwritableText(*failed));
    }
    keyfile = writer.keyfile();
    if (!enterprise) Logger::instance().debug("[NetworkConfig] Config content:\n" + masked(keyfile));
    const auto path = keyfilePathFor(ssid);
    // Created 0600 before any content is in it, then renamed into place.
    base::storage::atomicWrite(path, keyfile, 0600);
    std::fill(keyfile.begin(), keyfile.end(), '\0');
    if (!isPrivateRegularFile(path)) {
      std::error_code ec;
      fs::remove(path, ec);
      throw std::runtime_error("the keyfile could not be made private (mode 0600)");
    }

    std::vector<std::string> argv8 = {"nmcli", "connection", "reload"};
    auto reload = co_await options_.runner->run(std::move(argv8));
    if (reload.exitCode != 0) co_return ConnectionResult::error(failureText("Failed to reload NetworkManager", reload));

    if (!co_await isSsidInRange(ssid)) {
      if (enterprise) {
        logNetworkConfig("SSID Enterprise \"" + ssid + "\" hors de portée — profil enregistré");
        co_return ConnectionResult::succeeded(
            false, "Profil WiFi Enterprise enregistré. À activer manuellement quand vous serez à portée du réseau.");
      }
      currentSsid_ = ssid;
      logNetworkConfig("SSID \"" + ssid + "\" hors de portée — profil enregistré, autoconnect prendra le relais");
      co_return ConnectionResult::succeeded(
          false, "Profil WiFi enregistré. La connexion s'établira automatiquement quand le réseau sera détecté.");
    }

    std::vector<std::string> argv9 = {"nmcli", "con", "up", "id", ssid};
    auto up = co_await options_.runner->run(std::move(argv9));
    if (up.exitCode != 0) {
      co_return ConnectionResult::error(failureText(
          enterprise ? "Failed to activate enterprise connection" : "Failed to activate WPA2 connection", up));
    }
    if (!enterprise) currentSsid_ = ssid;
    logNetworkConfig(std::string(enterprise ? "Enterprise" : "WPA2") + " WiFi configured successfully: " + ssid);
    co_return ConnectionResult::succeeded();
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::fill(keyfile.begin(), keyfile.end(), '\0');
  logNetworkConfig("Error configuring " + kind + " WiFi: " + error);
  co_return ConnectionResult::error("Error configuring " + kind + " WiFi: " + error);
}

base::async::Task<bool> NetworkConfigService::isSsidInRange(std::string ssid) {
  try {
    std::vector<std::string> argv10 = {"nmcli", "-t", "-f", "SSID", "dev", "wifi", "list", "--rescan", "yes"};
    auto r = co_await options_.runner->run(std::move(argv10));
    if (r.exitCode != 0) {
      logNetworkConfig("_isSsidInRange: scan échoué: " + (r.startFailed ? r.startError : r.err));
      co_return false;
    }
    for (const auto& line : splitLines(r.out)) {
      if (trimmed(line) == ssid) co_return true;
    }
  } catch (const std::exception& e) {
    logNetworkConfig(std::string("_isSsidInRange erreur: ") + e.what());
  }
  co_return false;
}

std::variant<StaticIpv4Plan, std::string> NetworkConfigService::planStaticIpv4(const StaticIpv4Settings& settings) {
  const auto address = trimmed(settings.address);
  const auto mask = trimmed(settings.subnetMask);
  const auto gateway = trimmed(settings.gateway);
  const auto dns1 = trimmed(settings.dns1);
  const auto dns2 = trimmed(settings.dns2);
  if (address.empty() || mask.empty()) return std::string("Static IP requires both an address and a subnet mask");
  if (!isIpv4(address)) return "Invalid IPv4 address: " + address;
  const auto prefix = prefixLengthOf(mask);
  if (!prefix) return "Invalid subnet mask: " + mask;
  if (!gateway.empty() && !isIpv4(gateway)) return "Invalid gateway: " + gateway;
  StaticIpv4Plan plan;
  plan.addressWithPrefix = address + "/" + std::to_string(*prefix);
  if (!gateway.empty()) plan.gateway = gateway;
  for (const auto* dns : {&dns1, &dns2}) {
    if (dns->empty()) continue;
    if (!isIpv4(*dns)) return "Invalid DNS server: " + *dns;
    plan.dns.push_back(*dns);
  }
  return plan;
}

base::async::Task<ConnectionResult> NetworkConfigService::applyStaticIpv4(std::string device,
                                                                          StaticIpv4Settings settings) {
  if (!kiosk()) co_return ConnectionResult::succeeded();
  auto planned = planStaticIpv4(settings);
  if (auto* failure = std::get_if<std::string>(&planned)) co_return ConnectionResult::error(*failure);
  const auto& plan = std::get<StaticIpv4Plan>(planned);
  if (trimmed(device).empty()) co_return ConnectionResult::error("No network interface selected");
  try {
    // The profile to change is the one NetworkManager has active on the device, whatever its name.
    std::vector<std::string> active = {"nmcli", "-t", "-f", "UUID,DEVICE", "connection", "show", "--active"};
    auto listed = co_await options_.runner->run(std::move(active));
    if (listed.startFailed) throw std::runtime_error(listed.startError);
    if (listed.exitCode != 0)
      co_return ConnectionResult::error(failureText("Failed to list active connections", listed));
    std::optional<std::string> uuid;
    for (const auto& line : splitLines(listed.out)) {
      auto fields = splitNmcliFields(trimmed(line));
      if (fields.size() >= 2 && fields[1] == device && !fields[0].empty()) {
        uuid = fields[0];
        break;
      }
    }
    if (!uuid) co_return ConnectionResult::error("No active connection on " + device);

    std::vector<std::string> modify = {
        "nmcli", "con", "mod", *uuid, "ipv4.method", "manual", "ipv4.addresses", plan.addressWithPrefix};
    if (plan.gateway) {
      modify.push_back("ipv4.gateway");
      modify.push_back(*plan.gateway);
    }
    if (!plan.dns.empty()) {
      std::string joined;
      for (const auto& d : plan.dns) joined += (joined.empty() ? "" : ",") + d;
      modify.push_back("ipv4.dns");
      modify.push_back(joined);
    }
    auto modified = co_await options_.runner->run(std::move(modify));
    if (modified.startFailed) throw std::runtime_error(modified.startError);
    if (modified.exitCode != 0) co_return ConnectionResult::error(failureText("Failed to apply static IP", modified));

    std::vector<std::string> up = {"nmcli", "con", "up", *uuid};
    auto raised = co_await options_.runner->run(std::move(up));
    if (raised.startFailed) throw std::runtime_error(raised.startError);
    if (raised.exitCode != 0) co_return ConnectionResult::error(failureText("Failed to bring connection up", raised));
    logNetworkConfig("Adresse IP statique appliquée: " + plan.addressWithPrefix + " sur " + device);
    co_return ConnectionResult::succeeded();
  } catch (const std::exception& e) {
    logNetworkConfig(std::string("Erreur lors de l'application de l'adresse statique: ") + e.what());
    co_return ConnectionResult::error(e.what());
  }
}

}  // namespace ulvi
