#pragma once

// The demonstration's Pivar relay and bash templates, as the Pellam API and the two hubs serve them:
// GET /pivar gives each room's serial its hubs (an online sensor on the broker hub, one in four on both, an
// offline one on none); PUT /pivar/command answers from a table of command texts in the relay's full form,
// never running anything: the terminal's `uname -a`, `ls`, `echo`, `cat` of a kept file, the templates'
// commands, and the command forms of the shell file transfer (chunks, finalize with its digest, size probe,
// Base64 read), so a file uploaded to a sensor is kept in its state and can be read back; anything else is
// bash's "command not found". The bash templates are seeded per hardware (one of 120,000 ms, one inactive)
// and can be listed with the hardware and active filters, created, updated and deleted.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "tests/support/demo/demo_sensor_nm.h"
#include "tests/support/demo/demo_state.h"

namespace tevra::demo {

struct DemoShellAnswer {
  std::string stdOut;
  std::string stdErr;
  std::int64_t exitCode = 0;
};

class DemoPivar {
 public:
  // {serial: {"openapi_pivar_online": bool, "servilo_pivar_online": bool}} for every room with a serial.
  base::json::Json status(const DemoState& state) const;
  // The room whose sensor has `serial`, or none.
  static const DemoRoom* roomOf(const DemoState& state, const std::string& serial);
  static bool online(const DemoRoom& room);

  // The table's answer on the sensor of `room` (its host name in `uname`).
  DemoShellAnswer run(const DemoRoom& room, const std::string& command);
  // The relay's full form: {"success", "data": {"stdout", "stderr", "exit_code", "duration", "serial"}}.
  static base::json::Json reply(const std::string& serial, const DemoShellAnswer& answer, std::int64_t durationMs);
  // What the relay answers when the sensor does not answer within `timeoutMs`.
  static base::json::Json timeoutReply(const std::string& serial, std::int64_t timeoutMs);

  // The files a sensor holds (uploaded ones and a few of its own), by path.
  const std::map<std::string, std::string>& filesOf(const DemoRoom& room);
  // The sensors' NetworkManager profiles, whose nmcli command lines the table answers first.
  DemoSensorNm& nm() { return nm_; }

 private:
  std::map<std::string, std::map<std::string, std::string>> files_;  // by serial
  DemoSensorNm nm_;
};

class DemoBashTemplates {
 public:
  explicit DemoBashTemplates(std::int64_t nowMicros);
  // `hardware` 0: all; `active` none: both.
  base::json::Json list(std::int64_t hardware, std::optional<bool> active) const;
  // Throws std::invalid_argument naming what is missing or mistyped.
  base::json::Json create(const base::json::Json& body, const std::string& username, std::int64_t nowMicros);
  std::optional<base::json::Json> update(const std::string& id, const base::json::Json& body,
                                         const std::string& username, std::int64_t nowMicros);
  bool remove(const std::string& id);
  // The kept templates (their JSON), in creation order.
  const std::vector<base::json::Json>& all() const { return templates_; }

 private:
  std::vector<base::json::Json> templates_;
  int counter_ = 0;
};

}  // namespace tevra::demo
