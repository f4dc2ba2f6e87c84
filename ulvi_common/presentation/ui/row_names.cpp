#include "ulvi_common/presentation/ui/row_names.h"

#include <atk/atk.h>
#include <gtk/gtk.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>

namespace ui {
namespace {

void collect(GtkWidget* widget, std::string& out) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    if (text && *text) {
      if (!out.empty()) out += ' ';
      out += text;
    }
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) collect(GTK_WIDGET(c->data), out);
  g_list_free(children);
}

// Names the child only when nothing else did: a name given in code (or by an earlier showing of other
// texts, which this keeps current) is the reader's. False when it found no text yet.
bool nameByTexts(GtkWidget* widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (!accessible) return true;
  static const GQuark ours = g_quark_from_static_string("tevra-row-name");
  GObject* object = G_OBJECT(widget);
  const char* held = atk_object_get_name(accessible);
  const char* given = static_cast<const char*>(g_object_get_qdata(object, ours));
  if (held && *held && !(given && g_strcmp0(held, given) == 0)) return true;
  std::string text;
  collect(widget, text);
  if (text.empty()) return false;
  atk_object_set_name(accessible, text.c_str());
  g_object_set_qdata_full(object, ours, g_strdup(text.c_str()), g_free);
  return true;
}

gboolean onMap(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  GObject* object = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_FLOW_BOX_CHILD(object) && !GTK_IS_LIST_BOX_ROW(object)) return TRUE;
  if (nameByTexts(GTK_WIDGET(object))) return TRUE;
  // Its texts come a moment later (a view fills its labels once shown): looked at again when the loop is idle.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* widget = static_cast<GtkWidget*>(data);
        if (gtk_widget_get_mapped(widget)) nameByTexts(widget);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(object), g_object_unref);
  return TRUE;
}

}  // namespace

std::string textsOf(Gtk::Widget& widget) {
  std::string out;
  collect(widget.gobj(), out);
  return out;
}

void nameRowsByTheirTexts() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  const guint map = g_signal_lookup("map", GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(map, 0, onMap, nullptr, nullptr);
}

}  // namespace ui
