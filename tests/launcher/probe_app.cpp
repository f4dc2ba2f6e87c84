// A stand-in application library for the launcher tests: it writes the entry-point arguments it was
// given, one per line, to "probe_arguments.txt" beside its assets folder, whether its early entry ran before
// to "probe_prepared.txt", and shows a label.
#include <gtk/gtk.h>

#include <fstream>

#include "engine/host.h"

namespace {
// Whether the early entry ran since the main entry last did.
bool prepared = false;
}  // namespace

extern "C" __attribute__((visibility("default"))) void tevra_app_prepare() { prepared = true; }

extern "C" __attribute__((visibility("default"))) int tevra_app_main(engine::Host* host) {
  // Each run of the launcher prepares the library before it starts it.
  std::ofstream(host->assetsPath().parent_path() / "probe_prepared.txt") << (prepared ? "yes" : "no") << '\n';
  prepared = false;
  std::ofstream out(host->assetsPath().parent_path() / "probe_arguments.txt");
  for (const auto& a : host->entrypointArguments()) out << a << '\n';
  GtkWidget* label = gtk_label_new("probe");
  gtk_widget_set_name(label, "probeLabel");
  gtk_container_add(host->container(), label);
  gtk_widget_show(label);
  return 0;
}
