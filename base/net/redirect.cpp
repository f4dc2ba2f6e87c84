/*
 * Tells which statuses are followed and turns the request, in place, into the one for the next
 * hop: headers first, then method and body, then the URL.
 */
#include "base/net/redirect.h"

#include <algorithm>
#include <string_view>

#include "base/net/url.h"

namespace base::net {

bool isFollowedRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void applyRedirect(HttpRequest& request, int status, const std::string& target) {
  if (!sameOrigin(request.url, target)) {
    auto sensitive = [&](std::string_view name) {
      if (equalsIgnoreCase(name, "Authorization") || equalsIgnoreCase(name, "Cookie") ||
          equalsIgnoreCase(name, "Proxy-Authorization"))
        return true;
      // The set orders its names case-sensitively, so a lookup by key would miss "x-key" when it
      // holds "X-Key"; hence the scan.
      return std::any_of(request.sensitiveHeaders.begin(), request.sensitiveHeaders.end(),
                         [&](const std::string& s) { return equalsIgnoreCase(s, name); });
    };
    std::erase_if(request.headers, [&](const auto& h) { return sensitive(h.first); });
  }
  // A PUT answered with 301 keeps its method and body, while one answered with 303 becomes a GET.
  const bool toGet =
      (status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST");
  if (toGet) {
    request.method = "GET";
    request.body.clear();
    std::erase_if(request.headers, [](const auto& h) {
      return equalsIgnoreCase(h.first, "Content-Type") || equalsIgnoreCase(h.first, "Content-Length") ||
             equalsIgnoreCase(h.first, "Content-Encoding");
    });
  }
  // Assigned last, because the origin check above compares against the previous hop's URL.
  request.url = target;
}

}  // namespace base::net
