#pragma once

namespace launcher {

// The program: prints the start-up timing, removes DBUS_SESSION_BUS_ADDRESS from the environment,
// runs the application with the unchanged arguments and returns its exit status.
int runMain(int argc, char** argv);

}  // namespace launcher
