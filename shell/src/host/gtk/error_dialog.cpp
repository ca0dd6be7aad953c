/*
 * Shows a modal GTK error message with no parent window, initialising GTK on its own. It does
 * nothing when no display can be opened. In auto-dismiss mode the dialog answers itself once
 * mapped and logs its title to stderr.
 */
#include "host/gtk/error_dialog.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace veyra::host {

void showErrorDialog(const std::string& title, const std::string& message, bool dismissAutomatically) {
  // Without a display there is nowhere to show the dialog, so the call returns silently.
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (dismissAutomatically) {
    // map-event fires once the dialog is on screen. Sending OK there ends the gtk_dialog_run
    // below.
    g_signal_connect(dialog, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                       std::fprintf(stderr, "[Host] dialog shown: %s\n", gtk_window_get_title(GTK_WINDOW(widget)));
                       gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
                       return FALSE;
                     }),
                     nullptr);
  }
  // gtk_dialog_run blocks in a nested loop until a response arrives; the dialog is destroyed
  // afterwards.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace veyra::host
