#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/net/http_client.h"

namespace ulvi::chat::test {

// Counts what is handed to the HTTP stack at the moment it is sent, so "nothing was sent" needs no waiting.
class CountingHttp final : public base::net::HttpClient {
 public:
  CountingHttp(std::shared_ptr<base::net::HttpClient> inner, std::vector<std::string>& sent);
  base::async::Task<base::net::HttpResponse> send(base::net::HttpRequest request) override;
  base::async::Task<std::unique_ptr<base::net::HttpStream>> openStream(base::net::HttpRequest request) override;

 private:
  std::shared_ptr<base::net::HttpClient> inner_;
  std::vector<std::string>& sent_;
};

}  // namespace ulvi::chat::test
