/*
 * Parses the program's arguments with GLib into a plain result, then answers the ones that need no
 * run. The application calls the parser first and hands its result to the answering function; a
 * returned status ends the start before registration, and an empty one lets it go on with the kept
 * arguments.
 */
#include "launcher/command_line.h"

#include <glib.h>

namespace launcher {

CommandLine parseCommandLine(const char* const* argv) {
  CommandLine out;
  gboolean help = FALSE;
  gboolean version = FALSE;
  gchar** rest = nullptr;
  // GLib writes through these pointers during the parse, so the flags are gboolean, not bool, and
  // must outlive it. The empty last entry ends the table.
  const GOptionEntry entries[] = {
      {"help", 'h', G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &help, "Show this help and exit", nullptr},
      {"version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &version, "Show the version and exit", nullptr},
      {G_OPTION_REMAINING, 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_STRING_ARRAY, &rest, nullptr, nullptr},
      {},
  };
  GOptionContext* context = g_option_context_new("[tevra://LINK]");
  // Our own --help: GLib's would print and exit() from inside the parse.
  g_option_context_set_help_enabled(context, FALSE);
  g_option_context_set_summary(context,
                               "Shows the alerts of the sensors in residents' rooms, on a desktop or full screen on a "
                               "care unit's kiosk.\nA tevra: link opens the screen it names.");
  g_option_context_set_description(
      context,
      "Log lines go to standard output (to the journal under systemd); ENABLE_LOG_<CATEGORY>=true\n"
      "turns a category on. See tevra(1).\n\n"
      "Exit status: 0 normal end, 1 start-up failure, 2 bad command line,\n"
      "75 restart asked for by the server.");
  g_option_context_add_main_entries(context, entries, nullptr);

  // The parse removes the strings it consumes from the array it is given, so it works on a copy
  // and the caller's argv stays whole.
  gchar** args = g_strdupv(const_cast<gchar**>(argv));
  GError* error = nullptr;
  // The order sets the precedence: an unknown option beside --help is still refused, and --help
  // wins over --version.
  if (!g_option_context_parse_strv(context, &args, &error)) {
    out.action = CommandLine::Action::kRefused;
    out.text = error->message;
    g_error_free(error);
  } else if (help) {
    out.action = CommandLine::Action::kHelp;
    gchar* text = g_option_context_get_help(context, TRUE, nullptr);
    out.text = text;
    g_free(text);
  } else if (version) {
    out.action = CommandLine::Action::kVersion;
    out.text = "tevra " TEVRA_VERSION;
  }
  // With no leftover arguments rest is still null, which both this loop and g_strfreev accept.
  for (gchar** p = rest; p && *p; ++p) out.arguments.emplace_back(*p);
  g_strfreev(rest);
  g_strfreev(args);
  g_option_context_free(context);
  return out;
}

// An empty result means "go on and run", which differs from status 0: that one means the answer
// was printed and the program should end.
std::optional<int> answerWithoutRunning(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion:
      g_print("%s\n", command.text.c_str());
      return 0;
    case CommandLine::Action::kRefused:
      g_printerr("tevra: %s\nTry \"tevra --help\" for the options.\n", command.text.c_str());
      return kExitRefused;
    case CommandLine::Action::kRun:
      break;
  }
  return std::nullopt;
}

bool timingLinesEnabled() {
  const char* value = g_getenv("ENABLE_LOG_PERF");
  // An unset variable counts as on. Case is ignored, so "FALSE" turns the lines off, while "0" or
  // an empty value leaves them on.
  return !value || g_ascii_strcasecmp(value, "false") != 0;
}

}  // namespace launcher
