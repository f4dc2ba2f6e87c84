#include "tests/support/demo/demo_bt_tools.h"

#include <ctime>
#include <stdexcept>

#include "base/crypto/encoding.h"
#include "tests/support/demo/demo_state.h"
#include "tests/support/demo/demo_tickets.h"

namespace tevra::demo {
namespace {

using base::json::Json;

std::string escapeHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\n':
        out += "<br>";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string field(const Json& body, const char* camel, const char* pascal) {
  for (const char* key : {camel, pascal})
    if (auto it = body.find(key); it != body.end() && it->is_string()) return it->get<std::string>();
  return {};
}

const Json* context(const Json& body, const char* camel, const char* pascal) {
  for (const char* key : {camel, pascal})
    if (auto it = body.find(key); it != body.end() && it->is_object()) return &*it;
  return nullptr;
}

std::string bytesOf(const Json& body) {
  if (!body.is_object()) throw std::invalid_argument("the body is not a JSON object");
  const auto encoded = field(body, "base64Bytes", "Base64Bytes");
  const auto bytes = base::crypto::base64Decode(encoded);
  return std::string(bytes.begin(), bytes.end());
}

std::string stamp(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// The ticket's attachment: a message carrying the file, as the broker files it.
void attach(DemoTickets& tickets, const std::string& organizationLabel, std::int64_t id, const DemoUser& author,
            const std::string& fileName, const std::string& html, std::int64_t nowMicros) {
  tickets.reply(organizationLabel, id, author, html, nowMicros);
  if (auto* t = tickets.find(organizationLabel, id); t && !t->messages.empty())
    t->messages.back().attachments.push_back(fileName);
}

}  // namespace

std::string demoBtTicketOrganization(const Json& body) {
  if (!body.is_object()) return {};
  const Json* sensor = context(body, "sensorContext", "SensorContext");
  return sensor ? field(*sensor, "orgLabel", "OrgLabel") : std::string();
}

std::string demoSensorLogs(const std::string& hostname, std::int64_t nowSeconds, std::size_t approxBytes) {
  static const char* kServices[] = {"ulvi-core", "ulvi-vision", "ulvi-uploader", "bluulvi", "NetworkManager"};
  Json services = Json::object();
  for (const char* s : kServices) services[s] = Json::array();
  std::size_t written = 0;
  for (std::int64_t i = 0; written < approxBytes; ++i) {
    const char* service = kServices[i % 5];
    std::string line =
        stamp(nowSeconds - 86400 + i) + " " + hostname + " " + service + "[" + std::to_string(400 + i % 5) + "]: ";
    // The uploader warns now and then: the analysis finds it.
    if (i % 5 == 2 && i % 97 == 2)
      line += "WARN upload of segment " + std::to_string(i) + " retried: connection reset by peer";
    else
      line += "INFO cycle " + std::to_string(i) + " done in " + std::to_string(20 + i % 13) + " ms";
    written += line.size() + 4;
    services[service].push_back(std::move(line));
  }
  return Json{{"hostname", hostname}, {"generatedAt", stamp(nowSeconds)}, {"services", std::move(services)}}.dump();
}

Json demoTicketFromBtDiagnostic(DemoTickets& tickets, const std::string& organizationLabel, const DemoUser& author,
                                const Json& body, std::int64_t nowMicros) {
  const auto document = bytesOf(body);
  const auto fileName = field(body, "fileName", "FileName");
  const auto summary = field(body, "summary", "Summary");
  std::string serial;
  if (const Json* sensor = context(body, "sensorContext", "SensorContext")) serial = field(*sensor, "serial", "Serial");
  const std::string html =
      "<p>Diagnostic Bluetooth (" + std::to_string(document.size()) + " octets)</p><p>" + escapeHtml(summary) + "</p>";
  // The serial's open ticket gets the diagnostic instead of a new one.
  if (!serial.empty())
    for (const auto& t : tickets.all())
      if (t.organizationLabel == organizationLabel && !t.isClosed &&
          t.subject.find("[" + serial + "]") != std::string::npos) {
        attach(tickets, organizationLabel, t.id, author, fileName, html, nowMicros);
        return Json{{"TicketId", t.id}, {"Enriched", true}};
      }
  const std::string subject = (serial.empty() ? std::string() : "[" + serial + "] ") + "Diagnostic Bluetooth";
  const auto id = tickets.create(organizationLabel, author, subject, html, 2, nowMicros);
  attach(tickets, organizationLabel, id, author, fileName, "<p>Fichier joint</p>", nowMicros);
  return Json{{"TicketId", id}, {"Enriched", false}};
}

Json demoTicketFromBluetoothLogs(DemoTickets& tickets, const std::string& organizationLabel, const DemoUser& author,
                                 const Json& body, std::int64_t nowMicros) {
  const auto logs = bytesOf(body);
  const auto fileName = field(body, "fileName", "FileName");
  std::string serial;
  if (const Json* sensor = context(body, "sensorContext", "SensorContext")) serial = field(*sensor, "serial", "Serial");
  std::size_t warnings = 0;
  for (auto at = logs.find("WARN"); at != std::string::npos; at = logs.find("WARN", at + 4)) ++warnings;
  const std::string severity = warnings > 0 ? "warn" : "info";
  const std::string summary =
      warnings > 0 ? std::to_string(warnings) + " warnings, all from ulvi-uploader (connection reset by peer)" : "";
  const std::string subject = (serial.empty() ? std::string() : "[" + serial + "] ") + "Logs Bluetooth";
  const auto id = tickets.create(organizationLabel, author, subject,
                                 "<p>Logs du capteur (" + std::to_string(logs.size()) + " octets)</p><p>" +
                                     escapeHtml(summary.empty() ? severity : summary) + "</p>",
                                 severity == "warn" ? 3 : 1, nowMicros);
  attach(tickets, organizationLabel, id, author, fileName, "<p>Fichier joint</p>", nowMicros);
  return Json{{"TicketId", id}, {"Analysis", {{"Summary", summary}, {"Severity", severity}}}};
}

}  // namespace tevra::demo
