/*
 * Formats the alert-loading diagnostics, both as short texts for single values and as one block of
 * lines. callLogText joins the organization, the whoami results and the calls from raw texts and
 * passes the finished block through maskCredentials once, while whoamiDetailText masks the value
 * it returns itself. The other short texts hold only numbers and fixed words.
 */
#include "tevra/presentation/features/insights/store/call_log_text.h"

#include <fmt/format.h>

#include <regex>

#include "tevra/presentation/features/insights/store/loading_progress_model.h"

namespace tevra::insights {
namespace {

ulvi::wire::CivilTime fieldsOf(const ulvi::sp::AlertCallRecord& r) { return ulvi::wire::civilTimeOf(r.at); }

}  // namespace

std::string whoamiStatusText(const ulvi::api::WhoamiResult& result) {
  // Tested first, because the status code of a probe that was not attempted says nothing.
  if (!result.attempted) return "pas de JWT";
  if (result.statusCode == -1) return "erreur";
  return std::to_string(result.statusCode);
}

// An empty string counts as missing, so an empty identity falls through to the error. callLogText
// differs: it prints identity and error side by side when both are set.
std::string whoamiDetailText(const ulvi::api::WhoamiResult& result) {
  if (result.identity && !result.identity->empty()) return maskCredentials(*result.identity);
  if (result.error && !result.error->empty()) return maskCredentials(*result.error);
  return "—";
}

// Only 1 takes the singular, so zero reads "0 alertes". Without an alert count the total is not
// shown either, even if the record has one.
std::string alertCountText(const ulvi::sp::AlertCallRecord& record) {
  if (!record.alertCount) return "— alertes";
  std::string s = std::to_string(*record.alertCount) + " alerte" + (*record.alertCount == 1 ? "" : "s");
  if (record.totalCount) s += " / " + std::to_string(*record.totalCount) + " total";
  return s;
}

std::string callLogFooter(std::size_t records, bool full) {
  return std::to_string(records) + "/" + std::to_string(ulvi::sp::AlertCallLog::kCapacity) + " appels" +
         (full ? " (plafond atteint)" : "");
}

std::string callTimeText(const ulvi::sp::AlertCallRecord& record) {
  const auto t = fieldsOf(record);
  return fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second);
}

// Each value pattern stops at white space, a comma, a semicolon or a quote, so the text around a
// credential survives. "Authorization: Bearer abc, next" becomes "Authorization: ***, next", and a
// lone "Bearer abc" becomes "Bearer ***". The patterns are compiled once, on the first call.
std::string maskCredentials(std::string text) {
  // A header value first (with its scheme), then a bare scheme value, then any JWT left.
  static const std::regex header(R"re((Authorization:?\s+)(?:Bearer\s+)?[^\s,;"']+)re", std::regex::icase);
  static const std::regex bearer(R"re((Bearer\s+)[^\s,;"']+)re", std::regex::icase);
  // The last part may be empty, so a token with no signature after its second dot is masked too.
  static const std::regex jwt(R"re(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)re");
  text = std::regex_replace(text, header, "$1***");
  text = std::regex_replace(text, bearer, "$1***");
  return std::regex_replace(text, jwt, "***");
}

std::string callLogText(const CallLogState& state, const std::vector<ulvi::sp::AlertCallRecord>& calls,
                        const std::vector<ulvi::api::WhoamiBackend>& backends) {
  std::string out;
  out += "Org: " + state.organizationLabel + " (" + (state.migrated ? "migrée/ULVICore" : "non migrée/OpenAPI") + ")\n";
  out += "--- whoami par API ---\n";
  // Unset means the probe is still running; a finished probe with no results prints nothing under
  // the heading.
  if (!state.whoami) {
    out += "(en cours de vérification)\n";
  } else {
    for (const auto& r : *state.whoami) {
      std::string line = r.backend + ": " + whoamiStatusText(r);
      if (r.identity) line += " — " + *r.identity;
      if (r.error) line += " — " + *r.error;
      out += line + "\n";
    }
  }
  out += "--- appels alertes (" + std::to_string(calls.size()) + "/" +
         std::to_string(ulvi::sp::AlertCallLog::kCapacity) + ") ---\n";
  for (const auto& c : calls) {
    const auto t = fieldsOf(c);
    // Integer division cuts microseconds to milliseconds: 123999 prints as .123.
    std::string line = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", t.year, t.month, t.day, t.hour,
                                   t.minute, t.second, t.micro / 1000);
    line += " | " + backendName(c.baseUrl, backends) + " | " + std::to_string(c.statusCode) + " | ";
    line += c.alertCount ? std::to_string(*c.alertCount) : std::string("-");
    line += " alerts";
    if (c.totalCount) line += "/" + std::to_string(*c.totalCount);
    line += " | " + std::to_string(c.elapsedMs) + "ms";
    if (c.error) line += " | ERR " + *c.error;
    line += " | " + c.endpoint;
    out += line + "\n";
  }
  // Masking comes last and covers the whole block, since a credential could arrive through an
  // identity, an error or an endpoint alike. A text added above is covered only if it goes into
  // `out` before this point.
  return maskCredentials(std::move(out));
}

}  // namespace tevra::insights
