/*
 * Passes requests on to an inner client after noting their URLs in a list that belongs to the
 * caller, which is held by reference and so must outlive the client.
 */
#include "tests/ulvi_common/domain/store/chat/chat_fakes.h"

#include <utility>

namespace ulvi::chat::test {

CountingHttp::CountingHttp(std::shared_ptr<base::net::HttpClient> inner, std::vector<std::string>& sent)
    : inner_(std::move(inner)), sent_(sent) {}

base::async::Task<base::net::HttpResponse> CountingHttp::send(base::net::HttpRequest request) {
  // Noted before the move below gives the request away, and at the call itself, not when the
  // returned task is awaited.
  sent_.push_back(request.url);
  return inner_->send(std::move(request));
}

base::async::Task<std::unique_ptr<base::net::HttpStream>> CountingHttp::openStream(base::net::HttpRequest request) {
  sent_.push_back(request.url);
  return inner_->openStream(std::move(request));
}

}  // namespace ulvi::chat::test
