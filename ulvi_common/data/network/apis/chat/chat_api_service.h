#pragma once

// The client of the support chat's REST API on the core server's broker instance. It sends its own JSON
// requests (not through the generated clients or their interceptor) with the user's bearer token, the
// administrators' "X-Karvo-Admin-Org" and the interface language, each read afresh for every request.
// Answer keys that begin with a capital letter are accepted (first letter lower-cased, recursively).
//
// Conversation identifiers are written into the path as one escaped segment, so an identifier can never
// reach another path or add a query. Nothing of a request or an answer is logged: messages are private.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json_fwd.h"
#include "ulvi_common/domain/entity/chat/chat_conversation.h"
#include "ulvi_common/domain/entity/chat/chat_message.h"
#include "ulvi_common/domain/entity/chat/send_message_response.h"

namespace base::net {
class HttpClient;
}
namespace ulvi::di {
class ServiceLocator;
}

namespace ulvi::chat {

// `text` as one escaped path segment (RFC 3986 unreserved characters kept); std::invalid_argument for an
// empty text, "." and "..", which no escaping keeps from changing the path.
std::string pathSegment(const std::string& text);

// A status outside 200..299: "Chat API error <status>: <body>".
class ChatApiError : public std::runtime_error {
 public:
  ChatApiError(int status, const std::string& body);
  int status() const { return status_; }

 private:
  int status_;
};

// A 2xx answer of the wrong shape (an object where a list is expected, or the reverse).
class ChatApiTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ChatApiServiceConfig {
  std::string baseUrl;
  // The bearer token of the next request; empty: no Authorization header.
  std::function<std::string()> token;
  // The organization a maker administrator acts for; none or empty: no header.
  std::function<std::optional<std::string>()> adminOrganization;
  // The interface language code; empty: no header.
  std::function<std::string()> language;
  // Default: an HttpClientWithTimeout over a new SoupHttpClient.
  std::shared_ptr<base::net::HttpClient> http;
};

class ChatApiService {
 public:
  static constexpr int kDefaultMessageLimit = 50;

  explicit ChatApiService(ChatApiServiceConfig config);
  virtual ~ChatApiService();
  ChatApiService(const ChatApiService&) = delete;
  ChatApiService& operator=(const ChatApiService&) = delete;

  const std::string& baseUrl() const { return config_.baseUrl; }
  // The token getter, shared with the chat's event-stream client.
  std::function<std::string()> tokenProvider() const { return config_.token; }

  // Every operation fails with ChatApiError on a refused status, with the transport's error, with
  // base::json::JsonError for a body that is not JSON and with ChatApiTypeError or wire::ReadError for one
  // of the wrong shape.
  base::async::Task<std::vector<ChatConversation>> getMyConversations();
  base::async::Task<ChatConversation> createConversation(std::optional<std::string> subject);
  base::async::Task<std::vector<ChatMessage>> getMessages(std::string conversationId, int limit = kDefaultMessageLimit);
  base::async::Task<SendMessageResponse> sendMessage(std::string conversationId, std::string content,
                                                     std::optional<std::string> userContext = std::nullopt);
  // Any answer completes these two; only a transport error fails them.
  base::async::Task<void> sendTyping(std::string conversationId);
  base::async::Task<void> markReadAsCustomer(std::string conversationId);
  base::async::Task<ChatConversation> requestAgent(std::string conversationId);
  base::async::Task<ChatConversation> closeConversation(std::string conversationId);
  base::async::Task<ChatConversation> rateConversation(std::string conversationId, int rating,
                                                       std::optional<std::string> comment);

  // Each object key with its first character lower-cased, in nested objects and in the objects of nested
  // lists too (a list inside a list is not entered); order kept.
  static base::json::Json toCamelCase(const base::json::Json& value);

  // The request headers, in order: Content-Type, then Authorization, X-Karvo-Admin-Org, X-Karvo-Lang when
  // their getters give a non-empty text.
  std::vector<std::pair<std::string, std::string>> headers() const;

 private:
  struct Answer;
  base::async::Task<Answer> request(std::string method, std::string path, std::optional<std::string> body);
  base::async::Task<base::json::Json> requestJson(std::string method, std::string path,
                                                  std::optional<std::string> body);
  base::async::Task<ChatConversation> conversationCall(std::string path, std::optional<std::string> body);
  std::string conversationPath(const std::string& conversationId, const std::string& tail) const;

  ChatApiServiceConfig config_;
};

// The service built as the application uses it: the broker base URL of the configuration, the token store's
// user JWT for it (else the first user JWT held), the shared admin-organization rule, and the locale of the
// LanguageStoreInterface registered at the time of each request.
std::shared_ptr<ChatApiService> makeChatApiService(di::ServiceLocator& locator);
// Registers it as a lazy singleton unless one is registered.
void registerChatApiService(di::ServiceLocator& locator);

}  // namespace ulvi::chat
