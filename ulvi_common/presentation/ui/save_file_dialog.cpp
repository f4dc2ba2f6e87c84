/*
 * Asks where to save a file through the native chooser and hands the answer back as an awaitable
 * task. The coroutine waits on a completer that the response handler shares. A std::exception
 * during the setup completes it as well, with a failed answer carrying the message, so the caller
 * still gets an answer.
 */
#include "ulvi_common/presentation/ui/save_file_dialog.h"

#include <glib.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/window.h>

#include "base/async/completer.h"

namespace ui {
namespace {

using ulvi::file_export::SaveDialogAnswer;
using ulvi::file_export::SaveDialogRequest;

class NativeSaveDialog final : public ulvi::file_export::SaveDialog {
 public:
  // The topmost ancestor need not be a window; the cast then gives null and the chooser opens
  // without a parent.
  explicit NativeSaveDialog(Gtk::Widget& context) : parent_(dynamic_cast<Gtk::Window*>(context.get_toplevel())) {}

  base::async::Task<SaveDialogAnswer> ask(SaveDialogRequest request) override {
    base::async::Completer<SaveDialogAnswer> done;
    SaveDialogAnswer failed{SaveDialogAnswer::Kind::failed, {}, {}};
    try {
      auto chooser = Gtk::FileChooserNative::create(request.title, Gtk::FILE_CHOOSER_ACTION_SAVE);
      if (parent_ && parent_->get_toplevel() == parent_) chooser->set_transient_for(*parent_);
      chooser->set_modal(true);
      chooser->set_do_overwrite_confirmation(true);
      if (const auto folder = chooserStartFolder(); !folder.empty()) chooser->set_current_folder(folder);
      chooser->set_current_name(request.proposedName);
      // The chooser stays alive in its own handler until it answers.
      chooser->signal_response().connect([done, chooser](int response) mutable {
        SaveDialogAnswer answer;
        // Any other response, such as a cancel, leaves the answer's default kind and path.
        if (response == Gtk::RESPONSE_ACCEPT) {
          answer.kind = SaveDialogAnswer::Kind::chosen;
          answer.path = chooser->get_filename();
        }
        done.tryComplete(std::move(answer));
        // The chooser's signal holds this handler and the handler holds the chooser; dropping the
        // reference here breaks that cycle.
        chooser.reset();
      });
      chooser->show();
    } catch (const std::exception& e) {
      failed.error = e.what();
      done.tryComplete(failed);
    }
    co_return co_await done.future();
  }

 private:
  Gtk::Window* parent_;
};

}  // namespace

std::string chooserStartFolder() {
  for (const auto directory : {G_USER_DIRECTORY_DOCUMENTS, G_USER_DIRECTORY_DOWNLOAD}) {
    // GLib answers the home folder itself for a folder that is not set up: that is no Documents folder.
    const char* path = g_get_user_special_dir(directory);
    // When Documents resolves to the home folder it is passed over and Downloads is tried next.
    if (path && *path && g_strcmp0(path, g_get_home_dir()) != 0 && g_file_test(path, G_FILE_TEST_IS_DIR)) return path;
  }
  const char* home = g_get_home_dir();
  // An empty result makes ask leave the chooser's folder unset.
  return home && g_file_test(home, G_FILE_TEST_IS_DIR) ? std::string(home) : std::string();
}

std::shared_ptr<ulvi::file_export::SaveDialog> makeSaveFileDialog(Gtk::Widget& context) {
  return std::make_shared<NativeSaveDialog>(context);
}

}  // namespace ui
