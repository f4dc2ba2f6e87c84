#pragma once

#include <string>
#include <string_view>

namespace ulvi {

// The URL as the API log shows it: without its query (a "?…" stands for it), and with the capability tokens
// that some paths carry (password reset, invitation, event-stream tokens) masked, since the API log may be
// switched on in the field.
std::string loggedUrl(std::string_view url);

// The path segments that follow these prefixes are capability tokens (an event video's token opens the clip).
inline constexpr std::string_view kTokenPathPrefixes[] = {"/user/pr/",   "/user/invitation/", "/short-polling/spsse/",
                                                          "/kiosk/sse/", "/api/chat/sse/",    "/report/video/"};

// `path` (no query) with every token segment replaced by "***".
std::string maskTokenSegments(std::string_view path);

// `text` with its control characters written as escapes ("\\n", "\\r", "\\t", "\\x1b", ...), for a log line
// that shows outside text (a link, a server's text, a command's output): a line break in it cannot forge a
// line of its own.
std::string logSafe(std::string_view text);

}  // namespace ulvi
