#pragma once

// The observable state behind the support-ticket screens: the ticket list for a scope and a status filter,
// the opened ticket with its thread, its followers, the operations on one ticket and ticket creation, all on
// the core server's broker instance; plus the sensor-ticket operations the sensor screens call. Not a
// singleton and never registered: every screen and caller makes its own (`create`), and two share nothing.
//
// No operation throws to its caller; failures land in `errorMessage` (and the debug log). Only the latest
// request of each kind (list, detail, followers) applies: an answer that comes after a newer request of its
// kind was sent is dropped, and the loading flag stays set until the latest request ends. The three requests
// the store builds itself carry the user JWT only and give up after 60 s with the transport's time-out text.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"

namespace ulvi::ulvi_api {
class UlvicoreReportOperations;
}  // namespace ulvi::ulvi_api

namespace tevra::presentation::features::ticketing {

class TicketingServers;

// Member names are the values sent to the server.
enum class TicketScope { mine, org };
enum class TicketStatusFilter { open, closed, all };
std::string_view ticketScopeName(TicketScope scope);
std::string_view ticketStatusFilterName(TicketStatusFilter status);

// What `createTicket` ended with. A ticket made without an id in the answer is still made: the caller must
// not offer to send it again.
enum class CreateTicketOutcome { createdWithId, createdWithoutId, failed };
struct CreateTicketResult {
  CreateTicketOutcome outcome = CreateTicketOutcome::failed;
  std::optional<std::int64_t> id;  // set only for createdWithId
  bool created() const { return outcome != CreateTicketOutcome::failed; }
};

// The sensor a diagnostic or a log file comes from; each part may be absent.
struct SensorTicketContext {
  std::optional<std::string> serial;
  std::optional<std::string> hostname;
  std::optional<std::string> roomLabel;
  std::optional<std::string> orgLabel;
};

class TicketsStore : public std::enable_shared_from_this<TicketsStore> {
 public:
  static constexpr std::chrono::seconds kDirectRequestTimeout{60};
  static constexpr std::string_view kNoBrokerMessage = "common.broker_unavailable";  // a translation key

  // `servers` null: KarvoTicketingServers over the service locator.
  static std::shared_ptr<TicketsStore> create(std::shared_ptr<const TicketingServers> servers = nullptr);
  TicketsStore(const TicketsStore&) = delete;
  TicketsStore& operator=(const TicketsStore&) = delete;

  // ---- observable fields (tracked reads) ----
  TicketScope scope() const { return scope_.get(); }
  TicketStatusFilter status() const { return status_.get(); }
  const base::rx::ObservableList<Ticket>& tickets() const { return tickets_; }
  bool isLoading() const { return isLoading_.get(); }
  const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
  const std::optional<TicketDetail>& openTicket() const { return openTicket_.get(); }
  bool isDetailLoading() const { return isDetailLoading_.get(); }
  bool isPostingMessage() const { return isPostingMessage_.get(); }
  bool isClosingTicket() const { return isClosingTicket_.get(); }
  bool isReopeningTicket() const { return isReopeningTicket_.get(); }
  const base::rx::ObservableList<TicketFollower>& followers() const { return followers_; }
  bool isFollowersLoading() const { return isFollowersLoading_.get(); }
  bool isTogglingFollow() const { return isTogglingFollow_.get(); }
  // Any follower is the current user (cached while observed).
  bool isFollowing() const { return isFollowing_.get(); }

  // ---- the ticket list and one ticket ----
  base::async::Task<void> loadTickets();
  // A different value is taken and the list reloads (not awaited); an equal one changes nothing.
  void setStatus(TicketStatusFilter status);
  void setScope(TicketScope scope);
  base::async::Task<void> loadDetail(std::int64_t id);
  // False at once for a reply that is blank once trimmed; the reply is sent as given.
  base::async::Task<bool> postReply(std::int64_t id, std::string html);
  base::async::Task<bool> closeTicket(std::int64_t id);
  base::async::Task<bool> reopenTicket(std::int64_t id);
  base::async::Task<void> loadFollowers(std::int64_t id);
  base::async::Task<bool> toggleFollow(std::int64_t id);
  // Reloads the list once the ticket is made.
  base::async::Task<CreateTicketResult> createTicket(std::string descriptionHtml, std::int64_t priority,
                                                     std::string subject);
  // The same, as the new id or none (made without id, or failed), for callers that only open the new ticket.
  base::async::Task<std::optional<std::int64_t>> createTicketId(std::string descriptionHtml, std::int64_t priority,
                                                                std::string subject);

  // ---- the sensor screens' operations ----
  // Serial to open ticket; empty on every failure. Changes no field.
  base::async::Task<std::map<std::string, OpenTicketRef>> loadOpenTicketsBySerial();
  // The organization's recent tickets of one sensor (at most 10); empty on every failure. Changes no field.
  base::async::Task<std::vector<Ticket>> findForSerial(std::string serial);
  base::async::Task<std::optional<CreateTicketFromBtDiagnosticResult>> createTicketFromBtDiagnostic(
      std::vector<std::uint8_t> fileBytes, std::string fileName, SensorTicketContext sensor, std::string summary);
  base::async::Task<std::optional<CreateTicketFromBluetoothLogsResult>> createTicketFromBluetoothLogs(
      std::vector<std::uint8_t> fileBytes, std::string fileName, SensorTicketContext sensor);

  // Each field, then isFollowing: "name: value", joined by ",\n".
  std::string toString() const;

 private:
  explicit TicketsStore(std::shared_ptr<const TicketingServers> servers);

  // The broker client; throws base::async::StateError(kNoBrokerMessage) without one.
  std::shared_ptr<ulvi::ulvi_api::UlvicoreReportOperations> api() const;
  base::async::Task<bool> closeOrReopen(std::int64_t id, bool reopen);
  void setError(std::string name, std::optional<std::string> message);

  std::shared_ptr<const TicketingServers> servers_;
  // Sequence numbers of the latest request of each kind.
  std::uint64_t listRequest_ = 0;
  std::uint64_t detailRequest_ = 0;
  std::uint64_t followersRequest_ = 0;

  base::rx::Observable<TicketScope> scope_{TicketScope::mine, "_TicketsStore.scope"};
  base::rx::Observable<TicketStatusFilter> status_{TicketStatusFilter::open, "_TicketsStore.status"};
  base::rx::ObservableList<Ticket> tickets_{"_TicketsStore.tickets"};
  base::rx::Observable<bool> isLoading_{false, "_TicketsStore.isLoading"};
  base::rx::Observable<std::optional<std::string>> errorMessage_{std::nullopt, "_TicketsStore.errorMessage"};
  base::rx::Observable<std::optional<TicketDetail>> openTicket_{std::nullopt, "_TicketsStore.openTicket"};
  base::rx::Observable<bool> isDetailLoading_{false, "_TicketsStore.isDetailLoading"};
  base::rx::Observable<bool> isPostingMessage_{false, "_TicketsStore.isPostingMessage"};
  base::rx::Observable<bool> isClosingTicket_{false, "_TicketsStore.isClosingTicket"};
  base::rx::Observable<bool> isReopeningTicket_{false, "_TicketsStore.isReopeningTicket"};
  base::rx::ObservableList<TicketFollower> followers_{"_TicketsStore.followers"};
  base::rx::Observable<bool> isFollowersLoading_{false, "_TicketsStore.isFollowersLoading"};
  base::rx::Observable<bool> isTogglingFollow_{false, "_TicketsStore.isTogglingFollow"};
  base::rx::Computed<bool> isFollowing_;
};

}  // namespace tevra::presentation::features::ticketing
