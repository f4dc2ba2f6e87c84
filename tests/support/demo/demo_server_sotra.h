#pragma once

// The Sotra routes (demo_server_sotra.cpp): the stock, the onboarding projects and the Wi-Fi configurations on
// the core instances; the Pivar relay and the bash templates on the Pellam API.

#include "tests/support/demo/demo_server_shared.h"

namespace tevra::demo {

class SotraRoutes {
 public:
  explicit SotraRoutes(SharedState& shared) : shared(shared), bashTemplates(shared.now0) {}

  // The Pellam API's routes.
  void registerRoutes();

  // The stock, onboarding and Wi-Fi routes of a core instance, among its own.
  void registerCoreRoutes(Kind kind);

  // The answer, after the streams were told of the rooms and roomsets it changed.
  Reply stockReply(const DemoStock::Answer& answer);

  ulvicore::Organization withOnboardingProject(ulvicore::Organization org) const;

 private:
  // ---- the Sotra stock (demo_stock.h) ----
  void routeStock(Kind kind);

  // ---- the onboarding projects (demo_onboarding.h) ----
  void routeOnboarding(Kind kind);

  // ---- the Wi-Fi configurations (demo_network.h) ----
  static Json jsonBody(const RecordedRequest& req);

  void routeNetwork(Kind kind);

  // ---- the Pivar relay and the bash templates (demo_pivar.h): the maker's administrators only ----
  bool makerAdministrator(const RecordedRequest& req) const;

  void routePivar();

  void routePellam();

  // Registers a route through the shared wrapper (faults, the request log, the error answers).
  void on(Kind kind, const std::string& method, const std::string& pattern, SharedState::Handler handler,
          bool open = false) {
    shared.on(kind, method, pattern, std::move(handler), open);
  }

  SharedState& shared;
  DemoBashTemplates bashTemplates;  // the Pellam API's bash templates (demo_pivar.h)
};

}  // namespace tevra::demo
