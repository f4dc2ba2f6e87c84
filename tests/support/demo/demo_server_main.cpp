// The demonstration server as a program, for scripts/run and for trying the client by hand:
//   demo_server [--kiosk-key FILE] [--kiosk-organization LABEL] [--urls FILE] [--seed N] [--password TEXT]
//               [--no-scenario] [--delay-ms N] [--fail-every N] [--drop-streams-after-s N]
//               [--control-port N] [--fault KIND[:SECONDS]]... [--plant-secrets FILE]
//               [--scale ROOMS[:UNITS[:ALERTS[:USERS]]]] [--base-port N] [--machine DIR] [--bluetooth DIR]
//               [--close-follow-up ORGANIZATION]...
// Prints (and writes to --urls) the four base URLs and the control endpoint's (DEMO_control_url) as shell
// assignments, then serves until SIGINT/SIGTERM; the file also holds the open invitation and reset links'
// tokens of each organization (DemoServer::linkTokens). --fault applies a fault mode at start (repeatable; SECONDS: it
// lifts itself after that long, else it stays until lifted over the control endpoint); the kinds are those
// of demo_faults.h (stopped, holdHeads, cutBodies, malformedJson, hugeBodies, unauthorized, serverErrors,
// streamSilent, streamDropMidEvent, streamRepeat, streamReorder, clockAhead, mistypedValues,
// emptyAnswers).
// The demo accounts' password comes from --password, else DEMO_SERVER_PASSWORD, else the built-in default.
#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/demo/demo_machine.h"
#include "tests/support/demo/demo_scale.h"
#include "tests/support/demo/demo_secrets.h"
#include "tests/support/demo/demo_sensor_rig.h"
#include "tests/support/demo/demo_server.h"

namespace {

int usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--kiosk-key FILE] [--kiosk-organization LABEL] [--urls FILE] [--seed N] [--password TEXT]\n"
               "          [--no-scenario] [--delay-ms N] [--fail-every N] [--drop-streams-after-s N]\n"
               "          [--control-port N] [--fault KIND[:SECONDS]]... [--plant-secrets FILE]\n"
               "          [--scale ROOMS[:UNITS[:ALERTS[:USERS]]]] [--base-port N] [--machine DIR] [--bluetooth DIR]\n"
               "          [--close-follow-up ORGANIZATION]...\n"
               "fault kinds: stopped holdHeads cutBodies malformedJson hugeBodies unauthorized serverErrors\n"
               "             streamSilent streamDropMidEvent streamRepeat streamReorder clockAhead mistypedValues\n"
               "             emptyAnswers\n",
               program);
  return 2;
}

// "KIND" or "KIND:SECONDS".
std::optional<tevra::demo::DemoFault> parseFault(const std::string& text) {
  const auto colon = text.find(':');
  const auto kind = tevra::demo::faultKindFromName(text.substr(0, colon));
  if (!kind) return std::nullopt;
  tevra::demo::DemoFault fault;
  fault.kind = *kind;
  if (colon != std::string::npos) {
    const std::string secs = text.substr(colon + 1);
    char* end = nullptr;
    const double value = std::strtod(secs.c_str(), &end);
    if (secs.empty() || *end != '\0' || !(value >= 0) || value > 1e9) return std::nullopt;
    fault.duration = std::chrono::milliseconds(static_cast<std::int64_t>(value * 1000.0 + 0.5));
  }
  return fault;
}

}  // namespace

int main(int argc, char** argv) {
  tevra::demo::DemoServerOptions options;
  std::string urlsFile;
  bool scenario = true;
  std::vector<tevra::demo::DemoFault> faults;
  std::string plantFile;                        // the known values of the secrets scenario (demo_secrets.h)
  std::optional<tevra::demo::DemoScale> scale;  // --scale ROOMS[:UNITS[:ALERTS[:USERS]]]: tilleuls at that size
  std::string machineDir;                       // --machine DIR: the demonstration machine (demo_machine.h)
  std::string bluetoothDir;  // --bluetooth DIR: the sensors in Bluetooth range, on sockets (demo_sensor_rig.h)
  if (const char* p = std::getenv("DEMO_SERVER_PASSWORD"); p && *p) options.password = p;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--no-scenario") {
      scenario = false;
    } else if (arg == "--base-port" && (v = value())) {  // four ports from N: a restarted client finds its URLs
      options.openapiPort = std::atoi(v);
      options.logisticPort = options.openapiPort + 1;
      options.brokerPort = options.openapiPort + 2;
      options.pellamPort = options.openapiPort + 3;
    } else if (arg == "--scale" && (v = value())) {
      if (!tevra::demo::parseScale(v, scale.emplace())) return usage(argv[0]);
    } else if (arg == "--kiosk-key" && (v = value())) {
      options.kioskKeyPath = v;
    } else if (arg == "--kiosk-organization" && (v = value())) {
      options.kioskOrganization = v;
    } else if (arg == "--close-follow-up" && (v = value())) {
      options.closeFollowUpOrganizations.push_back(v);
    } else if (arg == "--urls" && (v = value())) {
      urlsFile = v;
    } else if (arg == "--seed" && (v = value())) {
      options.seed = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
    } else if (arg == "--password" && (v = value())) {
      options.password = v;
    } else if (arg == "--delay-ms" && (v = value())) {
      options.delay = std::chrono::milliseconds(std::atoi(v));
    } else if (arg == "--fail-every" && (v = value())) {
      options.failEvery = std::atoi(v);
    } else if (arg == "--drop-streams-after-s" && (v = value())) {
      options.dropStreamsAfter = std::chrono::seconds(std::atoi(v));
    } else if (arg == "--control-port" && (v = value())) {
      options.controlPort = std::atoi(v);
    } else if (arg == "--fault" && (v = value())) {
      const auto fault = parseFault(v);
      if (!fault) {
        std::fprintf(stderr, "demo_server: bad --fault %s (KIND or KIND:SECONDS)\n", v);
        return usage(argv[0]);
      }
      faults.push_back(*fault);
    } else if (arg == "--plant-secrets" && (v = value())) {
      plantFile = v;
    } else if (arg == "--machine" && (v = value())) {
      machineDir = v;
    } else if (arg == "--bluetooth" && (v = value())) {
      bluetoothDir = v;
    } else {
      return usage(argv[0]);
    }
  }
  options.log = [](const std::string& line) {
    std::fprintf(stderr, "demo_server: %s\n", line.c_str());
    std::fflush(stderr);
  };
  try {
    if (!plantFile.empty()) tevra::demo::loadPlantedSecrets(plantFile);
    if (!machineDir.empty()) {
      // The tool is built next to this program.
      const auto tool = std::filesystem::canonical("/proc/self/exe").parent_path() / "demo_machine";
      tevra::demo::seedDemoMachine(machineDir, tool);
      options.log("demonstration machine in " + machineDir);
    }
    // The mock BlueZ first: its private bus (GTestDBus) forks a watcher that keeps every descriptor open at that
    // moment, and a listening socket it kept would stop the servers from listening again after a "stopped" fault.
    std::unique_ptr<tevra::demo::DemoBluezMock> bluez;
    if (!bluetoothDir.empty()) {
      try {
        bluez = std::make_unique<tevra::demo::DemoBluezMock>();
      } catch (const std::exception& e) {
        options.log(std::string("no mock BlueZ: ") + e.what());
      }
    }
    tevra::demo::DemoServer server(options);
    if (scale) {
      scale->nowMicros = g_get_real_time();
      tevra::demo::applyScale(server.state(), *scale);
    }
    std::unique_ptr<tevra::demo::DemoSensorRig> rig;
    if (!bluetoothDir.empty()) {
      // The sensors answer the secret the client is given (scripts/run sets one demo value on both sides).
      const char* secret = std::getenv("TEVRA_BLUETOOTH_SECRET");
      if (!secret || std::strlen(secret) != 64) throw std::runtime_error("--bluetooth needs TEVRA_BLUETOOTH_SECRET");
      rig = std::make_unique<tevra::demo::DemoSensorRig>(bluetoothDir, secret);
      const int n = tevra::demo::addDemoSensorsInRange(*rig, server, bluez.get());
      options.log("demonstration sensors in Bluetooth range: " + std::to_string(n) + " in " + bluetoothDir);
    }
    // Before the URLs are out, so no client sees the servers unfaulted.
    for (const auto& fault : faults) server.applyFault(fault);
    const std::string urls = "API_openapi_url=" + server.openapiUrl() + "\n" +
                             "API_ulvicoreLogistic_url=" + server.logisticUrl() + "\n" +
                             "API_ulvicoreBrokerEu_url=" + server.brokerUrl() + "\n" +
                             "API_pellam_url=" + server.pellamUrl() + "\n" + "DEMO_control_url=" + server.controlUrl() +
                             "\n" + (bluez ? "DEMO_bluez_bus=" + bluez->busAddress() + "\n" : std::string());
    std::string tokens;
    // The open links' tokens, so that a run can build the e-mailed links.
    for (const auto& [name, value] : server.linkTokens()) tokens += name + "=" + value + "\n";
    if (!urlsFile.empty()) {
      const std::string tmp = urlsFile + ".tmp";
      std::ofstream(tmp) << urls << tokens;
      std::rename(tmp.c_str(), urlsFile.c_str());
    }
    std::fputs(urls.c_str(), stdout);
    std::fflush(stdout);
    if (scenario) server.startScenario();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    auto quit = [](gpointer l) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(l));
      return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo_server: %s\n", e.what());
    return 1;
  }
  return 0;
}
