#pragma once

// The open API's routes (demo_server_openapi.cpp): its own login, users and notification users, polls and
// reports; the room, care-unit and invitation writes it shares with the core instances are the core's handlers.

#include "tests/support/demo/demo_server_shared.h"

namespace tevra::demo {

class CoreRoutes;

class OpenapiRoutes {
 public:
  OpenapiRoutes(SharedState& shared, CoreRoutes& core) : shared(shared), core(core) {}

  void registerRoutes();

 private:
  Reply openapiAuthenticate(const RecordedRequest& req);

  openapi::User openapiUser(const DemoUser& u) const;

  // A notification user's configuration as written: what the body leaves out stays as it was.
  static void applyNotificationConfig(DemoUser& user, const openapi::UserUpdateConfig& c);

  Reply openapiUserReply(const DemoUser& user) const;

  // PUT /user on the open API: a new notification user (a channel), filed under a roomset of an organization
  // the caller administers. Its rights on roomsets come afterwards, through POST /roomset.
  Reply openapiNotificationUserCreate(const RecordedRequest& req);

  // POST /user on the open API: an update of a notification user (a channel), kept whole: names, phone,
  // call or SMS, and its configuration; for any other account only the move to another organization, which the
  // maker's staff alone may make, as on the core instances (that is how a kiosk goes back to stock).
  Reply openapiNotificationUserUpdate(const RecordedRequest& req);

  Reply openapiAccountMove(const RecordedRequest& req, DemoUser& user, const openapi::UserUpdateRequest& body);

  // Registers a route through the shared wrapper (faults, the request log, the error answers).
  void on(Kind kind, const std::string& method, const std::string& pattern, SharedState::Handler handler,
          bool open = false) {
    shared.on(kind, method, pattern, std::move(handler), open);
  }

  SharedState& shared;
  CoreRoutes& core;
};

}  // namespace tevra::demo
