#pragma once

#include <optional>
#include <string>
#include <vector>

namespace launcher {

// What the command line asks for. Options are GLib's (GOptionEntry); everything else (a tevra: link above all)
// is kept, in order, for the application.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefused };
  Action action = Action::kRun;
  std::vector<std::string> arguments;  // the arguments after the program name, options taken out
  std::string text;                    // the help, the version, or why the command line was refused
};

// Exit statuses: 0 a normal end, 1 a start that failed, 2 a command line refused, 75 a restart the server asked
// for (the kiosk unit restarts the program).
inline constexpr int kExitRefused = 2;

CommandLine parseCommandLine(const char* const* argv);

// Answers a command line that asks for no run (the help, the version, a refusal) on standard output or standard
// error and gives the exit status; nothing for one that runs the program.
std::optional<int> answerWithoutRunning(const CommandLine& command);

// Whether the start-up timing lines are printed: the PERF category, on unless ENABLE_LOG_PERF is "false".
bool timingLinesEnabled();

}  // namespace launcher
