#pragma once

#include <gtk/gtk.h>

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// The program's application object: non-unique, one window, kiosk or desktop presentation, the
// engine view with the application library, and the plug-ins. A new reference owned by the caller.
MyApplication* my_application_new();

// The command-line arguments after the program name, NULL-terminated (empty before the command line
// was handled).
const char* const* my_application_get_entrypoint_arguments(MyApplication* self);
