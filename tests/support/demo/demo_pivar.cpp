/*
 * Imitates a sensor's remote shell without executing anything: a command is recognized by its text
 * and answered from fixed replies or from an in-memory file map kept per serial number. File
 * transfers span several commands: chunks gather as base64 in a temporary entry, a closing command
 * decodes them into the target, and probes and reads then see the result. The second half stores
 * the bash templates as JSON objects; their seeded commands have matching fixed replies, so the
 * two tables have to change together.
 */
#include "tests/support/demo/demo_pivar.h"

#include <ctime>
#include <regex>
#include <stdexcept>
#include <utility>

#include "base/crypto/digest.h"
#include "base/crypto/encoding.h"

namespace tevra::demo {
namespace {

using base::json::Json;

// A path in the single quotes of the transfer's commands ('\'' for each quote inside).
const std::string kQuoted = R"('((?:[^']|'\\'')*)')";

// Turns it'\''s into it's. The four-character sequence is skipped by i += 3 plus the loop's own
// step.
std::string unquoted(const std::string& inside) {
  std::string out;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (inside.compare(i, 4, "'\\''") == 0) {
      out += '\'';
      i += 3;
    } else {
      out += inside[i];
    }
  }
  return out;
}

// Used for both /etc/hostname and uname -a, so the two agree when the file is first made.
std::string hostnameOf(const DemoRoom& room) {
  return room.externalId.empty() ? "ext-" + room.serialNumber : room.externalId;
}

// The division drops the fraction of a second, so the milliseconds are a constant .000.
std::string isoUtc(std::int64_t micros) {
  const std::time_t t = static_cast<std::time_t>(micros / 1000000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return buf;
}

// The commands are compared whole and the patterns are anchored at both ends, so a trailing
// newline would make a known command unknown.
std::string trimmedLine(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
  return s;
}

// An upload chunk: [mkdir -p '<dir>' && ]printf '%s' '<base64>' >|>> <tmp> && echo '::OK::'. Read by hand:
// std::regex recurses per character and a chunk carries 43,000 of them.
struct Chunk {
  std::string text;
  std::string tmp;
  bool append = false;
};

std::optional<Chunk> chunkOf(const std::string& command) {
  std::string_view s = command;
  if (s.starts_with("mkdir -p '")) {
    const auto at = s.find("' && printf '%s' '");
    if (at == std::string_view::npos) return std::nullopt;
    // Skips the quote, the space, "&&" and the next space, five characters, leaving the same
    // "printf" start as a chunk without mkdir. The directory is ignored, as the file map holds
    // whole paths.
    s.remove_prefix(at + 5);
  }
  const std::string_view head = "printf '%s' '";
  if (!s.starts_with(head)) return std::nullopt;
  s.remove_prefix(head.size());
  // Base64 has no quote in its alphabet, so the first one ends the text; the check below refuses
  // anything outside that alphabet.
  const auto end = s.find('\'');
  if (end == std::string_view::npos) return std::nullopt;
  Chunk c;
  c.text = std::string(s.substr(0, end));
  if (c.text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
      std::string::npos)
    return std::nullopt;
  static const std::regex tail(R"(^' (>>?) (/tmp/tevra-upload-[0-9]+\.b64) && echo '::OK::'$)");
  std::smatch m;
  // Needs a name of its own: the match results point into this string and are read after the
  // match.
  const std::string rest(s.substr(end));
  if (!std::regex_match(rest, m, tail)) return std::nullopt;
  c.append = m[1].str() == ">>";
  c.tmp = m[2].str();
  return c;
}

DemoShellAnswer out(std::string text) { return {std::move(text), "", 0}; }

// The answers of the seeded templates' commands.
const std::map<std::string, std::string>& templateAnswers() {
  // Looked up by the exact command: "df -h /" is answered, "df -h" is not.
  static const std::map<std::string, std::string> answers{
      {"uptime", " 10:12:01 up 3 days,  2:41,  0 users,  load average: 0.21, 0.18, 0.12\n"},
      {"df -h /", "Filesystem      Size  Used Avail Use% Mounted on\n/dev/root        29G  6.1G   22G  23% /\n"},
      {"free -m",
       "               total        used        free      shared  buff/cache   available\n"
       "Mem:            3794         912        1804          42        1078        2722\n"
       "Swap:            99           0          99\n"},
      {"systemctl status ha-falldetector --no-pager",
       "● ha-falldetector.service - Fall detector\n     Loaded: loaded (/etc/systemd/system/ha-falldetector.service; "
       "enabled)\n     Active: active (running) since Mon 2026-03-02 08:01:12 UTC; 1h 12min ago\n"},
      {"journalctl -u ha-pivar -n 50 --no-pager",
       "-- Journal begins at Mon 2026-03-02 08:00:01 UTC. --\n"
       "Mar 02 08:01:13 sensor ha-pivar[412]: relay agent started\n"
       "Mar 02 08:01:14 sensor ha-pivar[412]: connected to the hub\n"},
      {"opkg update", "Downloading https://packages.example/ulvi/Packages.gz.\nUpdated list of available packages.\n"},
      {"reboot", "reboot scheduled\n"}};
  return answers;
}

}  // namespace

// ---- Pivar ----

bool DemoPivar::online(const DemoRoom& room) { return room.condition != Condition::offline; }

const DemoRoom* DemoPivar::roomOf(const DemoState& state, const std::string& serial) {
  // Rooms without a sensor have an empty serial too, so an empty search would otherwise find one
  // of them.
  if (serial.empty()) return nullptr;
  for (const auto& [oid, room] : state.rooms)
    if (room.serialNumber == serial) return &room;
  return nullptr;
}

Json DemoPivar::status(const DemoState& state) const {
  Json out = Json::object();
  int n = 0;
  for (const auto& [oid, room] : state.rooms) {
    if (room.serialNumber.empty()) continue;
    const bool on = online(room);
    // n counts every room that has a serial, offline ones included, so the first, fifth, ninth and
    // so on show the first flag, provided they are online.
    out[room.serialNumber] = Json{{"openapi_pivar_online", on && n % 4 == 0}, {"servilo_pivar_online", on}};
    ++n;
  }
  return out;
}

const std::map<std::string, std::string>& DemoPivar::filesOf(const DemoRoom& room) {
  auto [it, fresh] = files_.try_emplace(room.serialNumber);
  // Filled on first use only, so a later upload over /etc/hostname is kept.
  if (fresh) {
    it->second["/etc/hostname"] = hostnameOf(room) + "\n";
    it->second["/var/log/ulvi.log"] =
        "2026-03-02 08:01:12 falldetector: started\n2026-03-02 08:01:14 pivar: connected to the hub\n";
  }
  return it->second;
}

// Order matters: the network commands are tried first, then the transfer commands, then the plain
// shell ones, and what is left counts as not found. State changes last from call to call, which
// the uploads rely on.
DemoShellAnswer DemoPivar::run(const DemoRoom& room, const std::string& raw) {
  (void)filesOf(room);
  // The filesOf call above has to come first: operator[] would insert an empty entry, and filesOf
  // would then never seed this sensor.
  auto& files = files_[room.serialNumber];
  const std::string command = trimmedLine(raw);
  if (auto nm = nm_.run(room.serialNumber, command)) return {nm->stdOut, nm->stdErr, nm->exitCode};
  // Group 1 is the temporary file, group 2 the target still in its quoted form. kQuoted brings a
  // capture group with it, so adding one before another shifts the later numbers.
  static const std::regex finalize(R"(^base64 -d (/tmp/tevra-upload-[0-9]+\.b64) > )" + kQuoted +
                                   R"( && rm -f /tmp/tevra-upload-[0-9]+\.b64 && md5sum < )" + kQuoted +
                                   R"( \| cut -d' ' -f1 && echo '::OK::'$)");
  static const std::regex cleanup(R"(^rm -f (/tmp/tevra-upload-[0-9]+\.b64)$)");
  static const std::regex probe(R"(^if \[ -f )" + kQuoted + R"( \]; then stat -c '%s' )" + kQuoted +
                                R"(; else echo MISSING; fi$)");
  static const std::regex read(R"(^base64 -w0 )" + kQuoted + R"( 2>/dev/null; rc=\$\?; echo; echo "::EXIT::\$rc"$)");
  std::smatch m;
  if (auto c = chunkOf(command)) {
    // ">" empties what an earlier upload may have left under that name; ">>" adds to it. Either
    // creates the entry when there is none.
    if (!c->append) files[c->tmp].clear();
    files[c->tmp] += c->text;
    return {"::OK::\n", "", 0};
  }
  if (std::regex_match(command, m, finalize)) {
    const std::string tmp = m[1].str();
    const std::string target = unquoted(m[2].str());
    auto found = files.find(tmp);
    // The real command is a chain of &&, so a failed base64 stops it: no checksum and no ::OK:: in
    // the answer.
    if (found == files.end()) return {"", "base64: " + tmp + ": No such file or directory\n", 1};
    std::vector<std::uint8_t> bytes;
    try {
      bytes = base::crypto::base64Decode(found->second);
    } catch (...) {
      return {"", "base64: invalid input\n", 1};
    }
    // Erased only once decoded, so invalid text leaves the temporary entry for the cleanup
    // command. The checksum is taken over the decoded bytes: "QUJD" is stored as "ABC", and a
    // probe of the target then answers 3.
    files.erase(found);
    files[target].assign(bytes.begin(), bytes.end());
    return {base::crypto::md5Hex(bytes) + "\n::OK::\n", "", 0};
  }
  if (std::regex_match(command, m, cleanup)) {
    files.erase(m[1].str());
    return {"", "", 0};
  }
  if (std::regex_match(command, m, probe)) {
    auto found = files.find(unquoted(m[1].str()));
    if (found == files.end()) return {"MISSING\n", "", 0};
    return {std::to_string(found->second.size()) + "\n", "", 0};
  }
  if (std::regex_match(command, m, read)) {
    auto found = files.find(unquoted(m[1].str()));
    // The command ends in an echo, so the shell's exit code is 0 even for a missing file; the real
    // result travels in the ::EXIT:: line. The leading newline is the command's bare echo, as
    // base64 -w0 ends without one.
    if (found == files.end()) return {"\n::EXIT::1\n", "", 0};
    const std::vector<std::uint8_t> bytes(found->second.begin(), found->second.end());
    return {base::crypto::base64Encode(bytes) + "\n::EXIT::0\n", "", 0};
  }
  if (command == "uname -a")
    return out("Linux " + hostnameOf(room) + " 6.1.21-v8+ #1642 SMP PREEMPT aarch64 GNU/Linux\n");
  if (command == "ls") return out("config\nfirmware.bin\nlogs\nstate.json\n");
  if (command == "ls /") return out("bin\nboot\ndev\netc\nhome\nlib\nopt\nproc\nroot\nrun\nsys\ntmp\nusr\nvar\n");
  if (command == "ls /tmp") {
    std::string listing;
    // Position 5 is just past "/tmp/", so a further slash means a subdirectory and the entry is
    // left out. An upload under way shows up here.
    for (const auto& [path, bytes] : files)
      if (path.rfind("/tmp/", 0) == 0 && path.find('/', 5) == std::string::npos) listing += path.substr(5) + "\n";
    return out(listing);
  }
  if (command == "pwd") return out("/home/ulvi\n");
  if (command == "echo") return out("\n");
  // The text comes back as typed, with no quotes removed and no variables expanded.
  if (command.rfind("echo ", 0) == 0) return out(command.substr(5) + "\n");
  if (command.rfind("cat ", 0) == 0) {
    // Everything after "cat " is one path: "cat a b" looks for a file named "a b".
    const std::string path = trimmedLine(command.substr(4));
    auto found = files.find(path);
    if (found == files.end()) return {"", "cat: " + path + ": No such file or directory\n", 1};
    return out(found->second);
  }
  if (auto t = templateAnswers().find(command); t != templateAnswers().end()) return out(t->second);
  // Without a space, find returns npos and the whole command is named. 127 is the shell's usual
  // code for an unknown command.
  const std::string first = command.substr(0, command.find(' '));
  return {"", "bash: " + first + ": command not found\n", 127};
}

// Success follows the exit code alone, so the read of a missing file, which exits with 0, still
// reports success.
Json DemoPivar::reply(const std::string& serial, const DemoShellAnswer& a, std::int64_t durationMs) {
  return Json{{"success", a.exitCode == 0},
              {"data",
               {{"stdout", a.stdOut},
                {"stderr", a.stdErr},
                {"exit_code", a.exitCode},
                {"duration", durationMs},
                {"serial", serial}}}};
}

// Same shape as reply, so a client can read both alike; -1 stands where no exit code exists, and
// the duration is the full timeout.
Json DemoPivar::timeoutReply(const std::string& serial, std::int64_t timeoutMs) {
  return Json{{"success", false},
              {"data",
               {{"stdout", ""},
                {"stderr", "Command timed out after " + std::to_string(timeoutMs) + "ms"},
                {"exit_code", -1},
                {"duration", timeoutMs},
                {"serial", serial}}}};
}

// ---- bash templates ----

DemoBashTemplates::DemoBashTemplates(std::int64_t now) {
  struct Seed {
    const char* label;
    const char* command;
    std::int64_t hardware;
    const char* description;
    std::int64_t timeoutMs;
    bool active;
  };
  // A command added here also needs an entry in templateAnswers, or running it ends in "command
  // not found". Labels may repeat, as "Uptime" does for hardware 2 and 3.
  const Seed seeds[] = {
      {"Uptime", "uptime", 2, "Depuis quand le capteur tourne", 10000, true},
      {"Disque", "df -h /", 2, nullptr, 15000, true},
      {"Détecteur", "systemctl status ha-falldetector --no-pager", 2, "État du service de détection", 20000, true},
      {"Journal Pivar", "journalctl -u ha-pivar -n 50 --no-pager", 2, "Les 50 dernières lignes", 120000, true},
      {"Redémarrer", "reboot", 2, "Redémarre le capteur", 5000, false},
      {"Uptime", "uptime", 3, nullptr, 10000, true},
      {"Mémoire", "free -m", 3, nullptr, 10000, true},
      {"Disque", "df -h /", 1, nullptr, 15000, true},
      {"Paquets", "opkg update", 1, "Met à jour la liste des paquets", 60000, true}};
  for (const auto& s : seeds) {
    Json t = {{"id", "bt-" + std::to_string(++counter_)},
              {"label", s.label},
              {"command", s.command},
              {"hardware", s.hardware},
              {"description", s.description ? Json(s.description) : Json(nullptr)},
              {"timeoutMs", s.timeoutMs},
              {"createdAt", isoUtc(now - 86400000000LL * 10)},
              {"updatedAt", isoUtc(now - 86400000000LL * 2)},
              {"createdBy", "support@karvo.demo.example"},
              {"updatedBy", nullptr},
              {"isActive", s.active}};
    templates_.push_back(std::move(t));
  }
}

// Hardware 0 and an unset `active` each mean no filter. Of the seeds, hardware 2 with active true
// gives four, as "Redémarrer" is inactive.
Json DemoBashTemplates::list(std::int64_t hardware, std::optional<bool> active) const {
  Json out = Json::array();
  for (const auto& t : templates_) {
    if (hardware != 0 && t["hardware"].get<std::int64_t>() != hardware) continue;
    if (active && t["isActive"].get<bool>() != *active) continue;
    out.push_back(t);
  }
  return out;
}

namespace {

// Shared by create and update. Every check comes before the first assignment, so a refused body
// leaves `t` as it was. The id, dates and authors are left to the callers.
void applyBody(Json& t, const Json& body) {
  if (!body.is_object()) throw std::invalid_argument("the body is not a JSON object");
  for (const char* key : {"label", "command"})
    if (!body.contains(key) || !body[key].is_string() || body[key].get<std::string>().empty())
      throw std::invalid_argument(std::string(key) + " is required");
  if (!body.contains("hardware") || !body["hardware"].is_number_integer())
    throw std::invalid_argument("hardware must be an integer");
  if (!body.contains("timeoutMs") || !body["timeoutMs"].is_number_integer())
    throw std::invalid_argument("timeoutMs must be an integer");
  if (!body.contains("isActive") || !body["isActive"].is_boolean())
    throw std::invalid_argument("isActive must be a boolean");
  if (body.contains("description") && !body["description"].is_null() && !body["description"].is_string())
    throw std::invalid_argument("description must be a text or null");
  t["label"] = body["label"];
  t["command"] = body["command"];
  t["hardware"] = body["hardware"];
  // The body replaces the template's editable fields as a whole: leaving the description out
  // clears it.
  t["description"] = body.contains("description") ? body["description"] : Json(nullptr);
  t["timeoutMs"] = body["timeoutMs"];
  t["isActive"] = body["isActive"];
}

}  // namespace

Json DemoBashTemplates::create(const Json& body, const std::string& username, std::int64_t now) {
  Json t = {{"id", "bt-" + std::to_string(counter_ + 1)}};
  applyBody(t, body);
  // Counted only after applyBody has accepted the body, so a refused one uses up no id. The
  // counter never goes back, so removing a template does not free its id for another.
  ++counter_;
  t["createdAt"] = isoUtc(now);
  t["updatedAt"] = isoUtc(now);
  t["createdBy"] = username;
  t["updatedBy"] = nullptr;
  templates_.push_back(t);
  return t;
}

std::optional<Json> DemoBashTemplates::update(const std::string& id, const Json& body, const std::string& username,
                                              std::int64_t now) {
  for (auto& t : templates_) {
    if (t["id"] != id) continue;
    // Worked on as a copy and put back at the end, so a throw leaves the stored template
    // untouched, while the id, createdAt and createdBy carry over.
    Json changed = t;
    applyBody(changed, body);
    changed["updatedAt"] = isoUtc(now);
    changed["updatedBy"] = username;
    t = changed;
    return t;
  }
  // An unknown id ends here without the body having been checked.
  return std::nullopt;
}

bool DemoBashTemplates::remove(const std::string& id) {
  for (auto it = templates_.begin(); it != templates_.end(); ++it) {
    if ((*it)["id"] == id) {
      templates_.erase(it);
      // Leaves the loop at once, as erase has made the iterator invalid.
      return true;
    }
  }
  return false;
}

}  // namespace tevra::demo
