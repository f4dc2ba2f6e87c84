#pragma once

// The texts of the alert-loading diagnostic dialog (organization, whoami results, the alert call log) and its
// plain-text form for the clipboard. Pure; the dialog's state is given.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ulvi_common/api/syncer/sp/alert_call_log.h"
#include "ulvi_common/api/whoami_probe.h"

namespace tevra::insights {

struct CallLogState {
  std::string organizationLabel = "—";
  bool migrated = false;
  std::optional<std::vector<ulvi::api::WhoamiResult>> whoami;  // none while the probe runs
};

// "pas de JWT" without a token, "erreur" for -1, else the status number.
std::string whoamiStatusText(const ulvi::api::WhoamiResult& result);
// The identity, else the detail, else "—".
std::string whoamiDetailText(const ulvi::api::WhoamiResult& result);
// "— alertes", "1 alerte", "300 alertes / 1250 total".
std::string alertCountText(const ulvi::sp::AlertCallRecord& record);
// "37/100 appels", then " (plafond atteint)" when the log is full.
std::string callLogFooter(std::size_t records, bool full);
// "HH:mm:ss" of a record's local time.
std::string callTimeText(const ulvi::sp::AlertCallRecord& record);

// The whole dialog as text, one line each, every line ending with a line break. Anything shaped like a
// credential (a JWT, a "Bearer" value) that reached a record's texts is masked: the text is meant to be
// pasted into an e-mail.
std::string callLogText(const CallLogState& state, const std::vector<ulvi::sp::AlertCallRecord>& calls,
                        const std::vector<ulvi::api::WhoamiBackend>& backends);

// `text` with JWT-shaped runs and "Bearer …" / "Authorization: …" values replaced by "***".
std::string maskCredentials(std::string text);

}  // namespace tevra::insights
