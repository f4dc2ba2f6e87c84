#pragma once

// Which user JWT the Pellam API and the Pivar hubs get. Kiosk JWTs are never used.
#include <optional>
#include <string>

namespace ulvi {

class TokenStore;

// The broker instance's user JWT under its configured base URL, else under the built-in one, else the primary
// user JWT. Used for the Pellam API (hub status, bash templates) and the broker hub.
std::optional<std::string> pellamUserJwt(const TokenStore& tokens);
// The open API's user JWT under the edition's base URL, else under the built-in one, else the primary user JWT.
std::optional<std::string> openapiHubUserJwt(const TokenStore& tokens);

}  // namespace ulvi
