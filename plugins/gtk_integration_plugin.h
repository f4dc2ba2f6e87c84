#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/plugin_registrar.h"

// The gtk integration plug-in: the link the program was started with, and the links later starts hand over,
// for the application's deep-link listener.
//
// "gtk_integration/methods":
//   "getInitialLink": the start's link (a text) or null.
// "gtk_integration/links": one link text per event. Links that arrive before the application listens are
//   kept (the last kLinksKeptUnheard of them) and sent when it does.
//
// A later start with a link hands it over instead of opening a second window: the plug-in owns kLinkBusName
// on the session bus, with method kLinkOpenMethod (one text) on kLinkObjectPath, interface kLinkInterface.
// Only texts starting with "tevra:" of at most kMaxLinkLength bytes are taken; a taken link also brings the
// window forward. Without a session bus (see session_bus.h) there is no hand-over: every start is its own.
namespace plugins {
inline constexpr const char* kGtkIntegrationPlugin = "GtkIntegrationPlugin";
inline constexpr const char* kGtkIntegrationPluginMethodChannel = "gtk_integration/methods";
inline constexpr const char* kGtkIntegrationPluginLinkChannel = "gtk_integration/links";

inline constexpr const char* kLinkBusName = "com.karvo.tevra.Links";
inline constexpr const char* kLinkObjectPath = "/com/karvo/tevra/Links";
inline constexpr const char* kLinkInterface = "com.karvo.tevra.Links";
inline constexpr const char* kLinkOpenMethod = "Open";
inline constexpr const char* kLinkRefusedError = "com.karvo.tevra.Links.Error.Refused";
inline constexpr std::size_t kMaxLinkLength = 4096;
inline constexpr std::size_t kLinksKeptUnheard = 16;

// Whether `text` may be taken as a link: it starts with "tevra:" and is at most kMaxLinkLength bytes.
bool acceptableLink(std::string_view text);
// `text` as a log may show it: without its query and fragment (where tokens and passwords travel), control
// characters escaped, cut after 200 bytes.
std::string linkForLog(std::string_view text);

struct GtkIntegrationOptions {
  // What "getInitialLink" answers.
  std::optional<std::string> initialLink;
  // The session bus socket looked for when DBUS_SESSION_BUS_ADDRESS is unset; empty: $XDG_RUNTIME_DIR/bus.
  std::filesystem::path busSocket;
};
void registerGtkIntegrationPlugin(engine::PluginRegistrar& registrar, GtkIntegrationOptions options = {});

// The link the program was started with, for the plug-in the launcher registers next; none clears it.
void setLaunchLink(std::optional<std::string> link);

struct LinkHandOverOptions {
  std::filesystem::path busSocket;  // as GtkIntegrationOptions::busSocket
  // How long connecting and the running instance's answer may take together.
  std::chrono::milliseconds bound{5000};
};
// Hands `link` to the running instance's plug-in over the session bus. `done` runs once, on the default main
// context, with whether it was taken and, if not, why (no bus, no running instance, refused, no answer).
// A refused text is never sent.
void handLinkOver(std::string link, std::function<void(bool taken, std::string why)> done,
                  LinkHandOverOptions options = {});
// The same, iterating the default main context until the answer: for the launcher, before the application runs.
bool handLinkOverAndWait(const std::string& link, std::string* why = nullptr, LinkHandOverOptions options = {});
}  // namespace plugins

extern "C" void gtk_integration_plugin_register_with_registrar(engine::PluginRegistrar* registrar);
