#pragma once

// The services' routes (demo_server_services.cpp): password-reset links on every instance, notification
// preferences and sleep analysis on the core, and on the broker the support tickets, the chat, the channel test
// and the maker's Odoo settings.

#include "tests/support/demo/demo_server_shared.h"

namespace tevra::demo {

class ServiceRoutes {
 public:
  explicit ServiceRoutes(SharedState& shared) : shared(shared) {}

  void registerRoutes();

 private:
  // ---- the room details' panels: sleep analysis and notification preferences ----

  // Rooms of the core organizations are analysed but every fifth one (position 4, 9, ...), which answers 404.
  // Three nights, listed latest in the middle; their segments hold every state code.
  Reply sleepAnalysis(const RecordedRequest& req);

  void routeSleep();

  void routePreferences(Kind kind);

  // ---- support tickets (demo_tickets.h), on the broker ----

  // The organization a ticket request is about: the maker's administrators name it in X-Karvo-Admin-Org.
  std::string ticketOrganization(const RecordedRequest& req) const;

  static std::optional<std::int64_t> ticketIdIn(const std::string& path);

  // The Bluetooth tools' tickets (demo_bt_tools.h); after routeTicketing, so they win over "/ticketing/*".
  void routeBtTickets();

  void routeTicketing();

  // ---- password-reset links, on every instance (the link's letter names one; they share the accounts) ----

  void routeResetTokens(Kind kind);

  // ---- the support chat (demo_chat.h), on the broker ----

  void routeChat();

  // ---- the channel test, on the broker: a draft channel's test notification and its status ----

  // The test notification rings, then completes: each poll of its status goes one step further (created, then
  // in progress with the call status "ringing", then status 2 with "completed"); the events are the whole
  // history so far. The body carries the channel's credentials: only the room and the alert type are logged.
  void routeChannelTest();

  // ---- the maker's Odoo ticketing settings ----

  std::vector<ulvicore::OdooPartnerSummary> odooPartners() const;

  static Json listJson(const std::vector<ulvicore::OdooPartnerSummary>& partners);

  const DemoOrganization* organizationByIdOrLabel(const std::string& key) const;

  Reply enrichedOrganization(const RecordedRequest& req);

  void routeOdoo();

  // Registers a route through the shared wrapper (faults, the request log, the error answers).
  void on(Kind kind, const std::string& method, const std::string& pattern, SharedState::Handler handler,
          bool open = false) {
    shared.on(kind, method, pattern, std::move(handler), open);
  }

  SharedState& shared;
  std::map<std::string, int> channelTests;  // a channel test's polls so far, by test id
  std::set<std::string> unansweredTests;    // the tests of a call nobody answers
  // Per user and organization; an account with no record gets an answer without "data".
  std::map<std::pair<std::string, std::string>, ulvicore::UserNotificationPreference> preferences;
  // What the maker's administrators saved per organization (by oid), as the enriched record's members.
  std::map<std::string, Json> odooSettings;
};

}  // namespace tevra::demo
