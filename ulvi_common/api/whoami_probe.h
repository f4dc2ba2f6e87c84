#pragma once

// Diagnostic for the call-log overlay: asks the open API server and the core server's broker and logistic
// instances whom the stored user JWT belongs to. Changes nothing (no token, store or login state).

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace ulvi::api {

class PlainHttpClient;

struct WhoamiResult {
  std::string backend;
  bool attempted = false;  // a request was sent
  int statusCode = 0;      // the answer's status; -1 failed without an answer; 0 not sent
  std::optional<std::string> identity;
  std::optional<std::string> error;  // "no url", "no JWT loaded", or the failure's text

  bool operator==(const WhoamiResult&) const = default;
};

struct WhoamiBackend {
  std::string label;
  std::string baseUrl;
};

// "OpenAPI", "ULVICore Servilo", "ULVICore Logistic" with the running edition's URLs (the broker's from the
// configuration); empty URLs while no edition runs.
std::vector<WhoamiBackend> whoamiBackends();

// GET <base URL>/user/whoami on each backend in turn with its user JWT (never the kiosk's). Never fails.
base::async::Task<std::vector<WhoamiResult>> probeWhoamiAllBackends(const PlainHttpClient& client,
                                                                    std::vector<WhoamiBackend> backends);
// The same with the service locator's TokenStore and whoamiBackends().
base::async::Task<std::vector<WhoamiResult>> probeWhoamiAllBackends();

// The identity in a who-am-I answer's body: data (or data.user when it is a map) username, userName,
// email, mail or oid, the first present, as text.
std::optional<std::string> whoamiIdentity(const std::string& body);

}  // namespace ulvi::api
