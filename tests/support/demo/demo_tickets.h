#pragma once

// The demonstration's support tickets, as the broker's ticketing endpoints serve them: per client
// organization, open and closed tickets with stages, priorities 0 to 5, authors and followers (four on one),
// and threads whose bodies are real-looking e-mail HTML, among them a script, a remote image (aimed at the
// broker's "/ticketing/pixel.png", so a fetch would show in its log), a javascript: link, an entity-encoded
// body and an attachment. Two open tickets per organization name a sensor's serial in their subject
// (GET /ticketing/open-by-serial). Ids are unique across organizations; "%BROKER%" in a body stands for the
// broker's base URL and is replaced when served.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

struct DemoTicketMessage {
  std::int64_t id = 0;
  std::string bodyHtml;
  std::string authorName;
  std::string emailFrom;
  std::string authorUsername;  // empty: someone outside the demonstration's accounts
  std::int64_t date = 0;
  std::vector<std::string> attachments;
};

struct DemoTicketFollower {
  std::int64_t id = 0;
  std::string name;
  std::string email;  // the account's username when it is one of the demonstration's
};

struct DemoTicket {
  std::int64_t id = 0;
  std::string organizationLabel;
  std::string subject;
  std::optional<std::string> stageName;
  bool isClosed = false;
  std::int64_t createDate = 0;
  std::string authorName;
  std::string authorEmail;  // the author's username for the demonstration's accounts
  std::int64_t priority = 0;
  std::string descriptionHtml;
  std::vector<DemoTicketMessage> messages;
  std::vector<DemoTicketFollower> followers;
};

class DemoTickets {
 public:
  DemoTickets(const DemoState& state, std::int64_t nowMicros);

  // GET /ticketing: "mine" the user's own and followed tickets, "org" all of the organization's; "open",
  // "closed" or "all"; with a serial, only the tickets whose subject names it ("[serial] …"), at most
  // `limit` (0: all), in every organization when `organizationLabel` is empty; newest first.
  base::json::Json list(const std::string& organizationLabel, const std::string& username, const std::string& scope,
                        const std::string& status, const std::string& serial = {}, std::size_t limit = 0) const;
  // GET /ticketing/{id}; none when the organization has no such ticket.
  std::optional<base::json::Json> detail(const std::string& organizationLabel, std::int64_t id,
                                         const std::string& username, const std::string& brokerUrl) const;
  std::optional<base::json::Json> followers(const std::string& organizationLabel, std::int64_t id,
                                            const std::string& username) const;
  base::json::Json openBySerial(const std::string& organizationLabel) const;

  std::int64_t create(const std::string& organizationLabel, const DemoUser& author, const std::string& subject,
                      const std::string& descriptionHtml, std::int64_t priority, std::int64_t nowMicros);
  bool reply(const std::string& organizationLabel, std::int64_t id, const DemoUser& author, const std::string& html,
             std::int64_t nowMicros);
  bool setClosed(const std::string& organizationLabel, std::int64_t id, bool closed);
  bool follow(const std::string& organizationLabel, std::int64_t id, const DemoUser& user, bool on);

  DemoTicket* find(const std::string& organizationLabel, std::int64_t id);
  const std::vector<DemoTicket>& all() const { return tickets_; }

 private:
  std::vector<DemoTicket> tickets_;
  std::int64_t nextId_ = 4100;
  std::int64_t nextMessageId_ = 90000;
};

}  // namespace tevra::demo
