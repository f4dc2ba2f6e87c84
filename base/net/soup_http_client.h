#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/net/http_client.h"

namespace base::net {

struct SoupHttpClientOptions {
  // Defaults for requests that do not set their own.
  std::chrono::milliseconds headTimeout{30000};
  std::chrono::milliseconds bodyTimeout{60000};  // send(): the whole body
  // Each hop's connection set-up; nullopt: only the head time-out bounds it.
  std::optional<std::chrono::milliseconds> connectTimeout;
  // openStream(): the longest silence between two chunks before the stream ends with HttpTimeoutError.
  // Two minutes, well above the servers' keep-alive comments; nullopt: streams may stay silent for ever.
  std::optional<std::chrono::milliseconds> streamIdleTimeout = std::chrono::milliseconds(120000);
  std::size_t maxBodyBytes = kDefaultMaxBodyBytes;  // send(): the largest body read
  int maxRedirects = 10;
  // libsoup's default of 2 per host is too few for parallel polling next to open streams.
  int maxConnsPerHost = 16;
  int maxConns = 64;
  std::string userAgent = "Tevra";
  // False: connect directly, whatever the desktop's proxy settings (loopback tests).
  bool useSystemProxy = true;
};

// HttpClient on one SoupSession of the default GLib main context. Redirects are followed here
// (libsoup's own are off) so that the header policy of HttpClient holds. Time-outs run on
// Scheduler::current(), the GLib loop in production. Requests still running
// when the client goes keep what they need alive and finish normally.
class SoupHttpClient final : public HttpClient {
 public:
  explicit SoupHttpClient(SoupHttpClientOptions options = {});
  ~SoupHttpClient() override;
  SoupHttpClient(const SoupHttpClient&) = delete;
  SoupHttpClient& operator=(const SoupHttpClient&) = delete;

  base::async::Task<HttpResponse> send(HttpRequest request) override;
  // One nextChunk() at a time per stream.
  base::async::Task<std::unique_ptr<HttpStream>> openStream(HttpRequest request) override;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace base::net
