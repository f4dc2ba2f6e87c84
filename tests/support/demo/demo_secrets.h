#pragma once

// Known values the server hands out in place of random ones, so that the secrets scenario can look for them in
// what the client logs and writes. Each planted value is a stem: every hand-out is the stem followed by a fresh
// random part, so tokens stay unique and a search for the stem finds every one of them.
#include <string>
#include <string_view>

namespace tevra::demo {

// Reads a JSON object of stems by name ("jwt_signature", "stream_token"); throws std::runtime_error when the
// file cannot be read or holds something else.
void loadPlantedSecrets(const std::string& file);

// The planted stem of `name` followed by `fresh`, else `fresh` as it is.
std::string planted(std::string_view name, std::string fresh);

}  // namespace tevra::demo
