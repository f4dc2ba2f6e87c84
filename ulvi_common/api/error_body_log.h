#pragma once

// How the API log shows the body of a failed answer.
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvi::api {

// At most this many characters of an error body reach the log.
inline constexpr std::size_t kLoggedErrorBodyCharacters = 512;

// "status 400, 87 characters: {...}": a JSON body with the value of every member whose key names a password, token,
// JWT or secret (any case, at any depth) shown as "***", then cut to kLoggedErrorBodyCharacters characters ("…"
// marks a cut); any other body is only cut. The API log may be switched on in the field, and error answers may
// echo what was sent.
std::string loggedErrorBody(int status, std::string_view body);

}  // namespace ulvi::api
