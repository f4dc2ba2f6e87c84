#pragma once

#include <string>

#include "base/net/http_client.h"

namespace base::net {

// The redirect statuses HttpClient follows: 301, 302, 303, 307, 308.
bool isFollowedRedirect(int status);

// Rewrites `request` to follow a redirect answered with `status` to `target` (absolute URL):
// 303 (except after HEAD), and 301/302 after POST, go on as GET without body or content headers;
// Authorization, Cookie, Proxy-Authorization and the request's sensitive headers are dropped
// when `target` is of another origin (scheme, host or port), and stay dropped for later hops.
void applyRedirect(HttpRequest& request, int status, const std::string& target);

}  // namespace base::net
