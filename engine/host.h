#pragma once

#include <filesystem>
#include <string>
#include <vector>

typedef struct _GtkContainer GtkContainer;

namespace engine {

class BinaryMessenger;

// What the engine gives the application library when it runs it. Only virtual calls cross the
// boundary between the program and the library, so both may carry their own copy of the engine code.
class Host {
 public:
  virtual ~Host() = default;
  // The program's command-line arguments after the program name.
  virtual const std::vector<std::string>& entrypointArguments() const = 0;
  // Where the application puts its root widget.
  virtual GtkContainer* container() = 0;
  virtual const std::filesystem::path& assetsPath() const = 0;
  // The application's end of the channels to the plug-ins.
  virtual BinaryMessenger& messenger() = 0;
};

}  // namespace engine

// The one C entry point of the application library; a non-zero result reports a failed start.
extern "C" {
typedef int (*TevraAppMainFn)(engine::Host* host);
typedef void (*TevraAppPrepareFn)(void);
}
inline constexpr const char* kTevraAppMainSymbol = "tevra_app_main";
// An optional second entry, run before GTK's start (no display, no loop turn yet): the library begins there what
// needs neither, so that it runs beside GTK's start. The main entry still comes, and must work without it.
inline constexpr const char* kTevraAppPrepareSymbol = "tevra_app_prepare";
