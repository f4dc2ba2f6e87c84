#pragma once

// UlviCoreKioskSSE: a kiosk machine's own event stream on the logistic core-server instance, held with the
// kiosk account's JWT whoever is logged in on the kiosk, so that the machine hears room, roomset, user and
// notification-channel changes and the remote commands meant for it. Built like UlviCoreSSE, with its own
// token endpoint (GET "/kiosk/sseurl", always with the kiosk JWT), prerequisites and a reconnect timer of its
// own: 15 s while the kiosk account is not logged in, 10 s after a failed token request, 5 s after a stream
// error and 3 s after the end of a stream. Organization and alert messages are ignored; "shutdown" is a
// command here.

#include <chrono>
#include <memory>
#include <string>

#include "ulvi_common/api/syncer/sse/sse_ulvicore.h"

namespace ulvi::sse {

class UlviCoreKioskSSE final : public UlviCoreStreamSyncer {
 public:
  static constexpr std::chrono::milliseconds kNotLoggedInDelay{15000};
  static constexpr std::chrono::milliseconds kFailedDelay{10000};
  static constexpr std::chrono::milliseconds kStreamErrorDelay{5000};
  static constexpr std::chrono::milliseconds kEndDelay{3000};
  static constexpr std::int64_t kDefaultKeepAliveMs = 15000;

  // `api`: the logistic instance, kind UlviCore. The first connectKiosk runs 3 s later.
  static std::shared_ptr<UlviCoreKioskSSE> create(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore,
                                                  syncer::SyncerEnvironment env = {},
                                                  EventStreamServices services = {});

  syncer::SyncerKind kind() const override { return syncer::SyncerKind::UlviCoreKioskSSE; }

  // One connection attempt; called by the connect timer and the reconnect timer.
  base::async::Task<void> connectKiosk();
  // Arms the reconnect timer when the stream is enabled, not stopping and the kiosk account logged in (or
  // `whileLoggedOut`: the wait for that login).
  void _scheduleKioskReconnect(std::chrono::milliseconds delay, bool whileLoggedOut = false);
  void ProcessMessage(const std::string& raw) override;
  void logout() override;

  bool reconnectTimerArmed() const { return reconnectTimer_.active(); }

 private:
  UlviCoreKioskSSE(syncer::ULVIAPI api, std::shared_ptr<TokenStore> tokenStore, syncer::SyncerEnvironment env,
                   EventStreamServices services);
  base::async::Task<void> attempt() override { return connectKiosk(); }
  static base::async::Task<void> connectRun(std::shared_ptr<UlviCoreKioskSSE> self);
  static base::async::Task<void> watchEnd(std::weak_ptr<UlviCoreKioskSSE> weak, std::shared_ptr<Sse> client);
  // A failed attempt: Error, the client let go, a reconnection 10 s later.
  void failAttempt(const std::exception_ptr& error);

  base::async::TimerHandle reconnectTimer_;
};

// The registry's constructor for this kind.
std::shared_ptr<syncer::KarvoDataSyncer> makeUlviCoreKioskSSE(syncer::ULVIAPI api,
                                                              std::shared_ptr<TokenStore> tokenStore);

}  // namespace ulvi::sse
