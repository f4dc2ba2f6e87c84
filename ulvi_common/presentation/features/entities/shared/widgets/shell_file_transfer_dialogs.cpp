#include "ulvi_common/presentation/features/entities/shared/widgets/shell_file_transfer_dialogs.h"

#include <giomm/file.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <any>
#include <stdexcept>
#include <utility>

#include "base/async/completer.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_transfer_store.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/save_file_dialog.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace ulvi::shell_widgets {
namespace {

class NativeFilePicker final : public FilePicker {
 public:
  explicit NativeFilePicker(Gtk::Widget& context) : parent_(dynamic_cast<Gtk::Window*>(context.get_toplevel())) {}

  base::async::Task<std::optional<PickedFile>> pick(std::string title) override {
    base::async::Completer<std::optional<std::string>> done;
    auto chooser = Gtk::FileChooserNative::create(title, Gtk::FILE_CHOOSER_ACTION_OPEN);
    if (parent_ && parent_->get_toplevel() == parent_) chooser->set_transient_for(*parent_);
    chooser->set_modal(true);
    chooser->set_select_multiple(false);
    if (const auto folder = ui::chooserStartFolder(); !folder.empty()) chooser->set_current_folder(folder);
    // The chooser stays alive in its own handler until it answers.
    chooser->signal_response().connect([done, chooser](int response) mutable {
      std::optional<std::string> path;
      if (response == Gtk::RESPONSE_ACCEPT) path = chooser->get_filename();
      done.tryComplete(std::move(path));
      chooser.reset();
    });
    chooser->show();
    const auto path = co_await done.future();
    if (!path || path->empty()) co_return std::nullopt;
    auto file = Gio::File::create_for_path(*path);
    char* data = nullptr;
    gsize length = 0;
    std::string etag;
    try {
      file->load_contents(data, length, etag);
    } catch (const Glib::Error& e) {
      throw std::runtime_error(e.what());  // the store shows std::exception texts
    }
    PickedFile picked;
    picked.name = file->get_basename();
    picked.bytes.assign(reinterpret_cast<const std::uint8_t*>(data),
                        reinterpret_cast<const std::uint8_t*>(data) + length);
    g_free(data);
    co_return picked;
  }

 private:
  Gtk::Window* parent_;
};

Gtk::Label* textLabel(const char* key, const char* cls = nullptr) {
  auto* l = ui::named<Gtk::Label>(key);
  l->set_xalign(0);
  l->set_line_wrap(true);
  l->set_selectable(true);
  if (cls) l->get_style_context()->add_class(cls);
  return l;
}

Gtk::Widget* titleRow(const char* icon, const std::string& text) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->get_style_context()->add_class("title-medium");
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

Gtk::Button* iconButton(const char* key, const std::string& text, const char* icon) {
  auto* b = ui::named<Gtk::Button>(key, text);
  if (icon) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    b->set_image(*image);
    b->set_always_show_image(true);
  }
  return b;
}

// Shows `text()` in `label`, hiding it while none.
template <class Text>
void bindOptionalText(ui::Scope& scope, Gtk::Widget& box, Gtk::Label& label, Text text) {
  box.set_no_show_all(true);
  scope.react(std::move(text), [&box, &label](const std::optional<std::string>& t) {
    box.set_visible(t.has_value());
    label.set_visible(t.has_value());
    label.set_text(t.value_or(""));
  });
}

class UploadView final : public Gtk::Box {
 public:
  UploadView(std::shared_ptr<ShellUploadStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("shellUploadDialog");
    set_border_width(20);
    set_size_request(480, -1);
    pack_start(*titleRow("document-send-symbolic", store_->title()), Gtk::PACK_SHRINK);
    auto* pick = iconButton("shellUploadPick", "", "folder-symbolic");
    pack_start(*pick, Gtk::PACK_SHRINK);
    auto* pathLabel = Gtk::make_managed<Gtk::Label>(trWith("shell.transfer.remote_path"));
    pathLabel->set_xalign(0);
    auto* path = ui::named<Gtk::Entry>("shellUploadPath");
    path->set_placeholder_text("/tmp/myfile");
    pathLabel->set_mnemonic_widget(*path);
    path->get_accessible()->set_name(trWith("shell.transfer.remote_path"));
    pack_start(*pathLabel, Gtk::PACK_SHRINK);
    pack_start(*path, Gtk::PACK_SHRINK);
    auto* note = Gtk::make_managed<Gtk::Label>(store_->limitNote());
    note->set_xalign(0);
    note->set_line_wrap(true);
    note->get_style_context()->add_class("secondary-text");
    pack_start(*note, Gtk::PACK_SHRINK);
    auto* progressBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* bar = ui::named<Gtk::ProgressBar>("shellUploadProgress");
    auto* progressText = textLabel("shellUploadProgressText");
    progressBox->pack_start(*bar, Gtk::PACK_SHRINK);
    progressBox->pack_start(*progressText, Gtk::PACK_SHRINK);
    pack_start(*progressBox, Gtk::PACK_SHRINK);
    auto* error = textLabel("shellUploadError", "shell-error-box");
    auto* success = textLabel("shellUploadSuccess", "shell-success-box");
    success->get_style_context()->add_class("monospace");
    pack_start(*error, Gtk::PACK_SHRINK);
    pack_start(*success, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* close = iconButton("shellUploadClose", trWith("shell.transfer.close"), nullptr);
    auto* send = iconButton("shellUploadSend", trWith("shell.upload.send"), "document-send-symbolic");
    send->get_style_context()->add_class("suggested-action");
    buttons->pack_end(*send, Gtk::PACK_SHRINK);
    buttons->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();

    progressBox->set_no_show_all(true);
    bindOptionalText(scope_, *error, *error, [s = store_.get()] { return s->error(); });
    bindOptionalText(scope_, *success, *success, [s = store_.get()] { return s->success(); });
    scope_.react([s = store_.get()] { return s->fileButtonText(); },
                 [pick](const std::string& t) { pick->set_label(t); });
    ui::bindText(
        scope_, *path, [s = store_.get()] { return s->remotePath(); },
        [s = store_.get()](std::string v) { s->setRemotePath(std::move(v)); });
    ui::bind(scope_, pick->property_sensitive(), [s = store_.get()] { return !s->busy(); });
    ui::bind(scope_, path->property_sensitive(), [s = store_.get()] { return !s->busy(); });
    ui::bind(scope_, close->property_sensitive(), [s = store_.get()] { return !s->busy(); });
    ui::bind(scope_, send->property_sensitive(), [s = store_.get()] { return s->canSend(); });
    scope_.react(
        [s = store_.get()] {
          return std::make_tuple(s->showProgress(), s->stepsDone(), s->stepsTotal(), s->progressText());
        },
        [progressBox, bar, progressText](const std::tuple<bool, std::int64_t, std::int64_t, std::string>& p) {
          const auto& [shown, done, total, text] = p;
          progressBox->set_visible(shown);
          bar->set_visible(shown);
          progressText->set_visible(shown);
          if (total < 1) {
            bar->pulse();
          } else {
            bar->set_fraction(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
          }
          progressText->set_text(text);
        });
    scope_.connect(pick->signal_clicked(), [this] { store_->pick().detach(); });
    scope_.connect(send->signal_clicked(), [this] { store_->run().detach(); });
    scope_.connect(close->signal_clicked(), [this] {
      if (store_->busy()) return;
      store_->close();
      handle_.close();
    });
    handle_.onPopAttempt([this, alive = scope_.token()] {
      if (!alive || store_->busy()) return;
      store_->close();
      handle_.close();
    });
  }
  ~UploadView() override { store_->close(); }

 private:
  std::shared_ptr<ShellUploadStore> store_;
  ui::DialogHandle handle_;
  ui::Scope scope_;  // last
};

class DownloadView final : public Gtk::Box {
 public:
  DownloadView(std::shared_ptr<ShellDownloadStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("shellDownloadDialog");
    set_border_width(20);
    set_size_request(480, -1);
    pack_start(*titleRow("folder-download-symbolic", store_->title()), Gtk::PACK_SHRINK);
    auto* pathLabel = Gtk::make_managed<Gtk::Label>(trWith("shell.transfer.remote_path"));
    pathLabel->set_xalign(0);
    path_ = ui::named<Gtk::Entry>("shellDownloadPath");
    path_->set_placeholder_text("/etc/hostname");
    pathLabel->set_mnemonic_widget(*path_);
    path_->get_accessible()->set_name(trWith("shell.transfer.remote_path"));
    pack_start(*pathLabel, Gtk::PACK_SHRINK);
    pack_start(*path_, Gtk::PACK_SHRINK);
    auto* note = Gtk::make_managed<Gtk::Label>(store_->limitNote());
    note->set_xalign(0);
    note->set_line_wrap(true);
    note->get_style_context()->add_class("secondary-text");
    pack_start(*note, Gtk::PACK_SHRINK);
    auto* statusRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    auto* status = textLabel("shellDownloadStatus");
    statusRow->pack_start(*spinner, Gtk::PACK_SHRINK);
    statusRow->pack_start(*status, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*statusRow, Gtk::PACK_SHRINK);
    auto* error = textLabel("shellDownloadError", "shell-error-box");
    auto* saved = textLabel("shellDownloadSaved", "shell-success-box");
    pack_start(*error, Gtk::PACK_SHRINK);
    pack_start(*saved, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* close = iconButton("shellDownloadClose", trWith("shell.transfer.close"), nullptr);
    auto* run = iconButton("shellDownloadRun", trWith("shell.download.run"), "folder-download-symbolic");
    run->get_style_context()->add_class("suggested-action");
    buttons->pack_end(*run, Gtk::PACK_SHRINK);
    buttons->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();

    statusRow->set_no_show_all(true);
    scope_.react([s = store_.get()] { return s->status(); },
                 [statusRow, spinner, status](const std::optional<std::string>& t) {
                   statusRow->set_visible(t.has_value());
                   spinner->set_visible(t.has_value());
                   status->set_visible(t.has_value());
                   if (t)
                     spinner->start();
                   else
                     spinner->stop();
                   status->set_text(t.value_or(""));
                 });
    bindOptionalText(scope_, *error, *error, [s = store_.get()] { return s->error(); });
    bindOptionalText(scope_, *saved, *saved, [s = store_.get()]() -> std::optional<std::string> {
      if (!s->savedPath()) return std::nullopt;
      return trWith("shell.download.saved") + *s->savedPath();
    });
    ui::bindText(
        scope_, *path_, [s = store_.get()] { return s->remotePath(); },
        [s = store_.get()](std::string v) { s->setRemotePath(std::move(v)); });
    ui::bind(scope_, path_->property_sensitive(), [s = store_.get()] { return !s->busy(); });
    ui::bind(scope_, close->property_sensitive(), [s = store_.get()] { return !s->busy(); });
    ui::bind(scope_, run->property_sensitive(), [s = store_.get()] { return !s->busy(); });
    scope_.connect(path_->signal_activate(), [this] {
      if (!store_->busy()) store_->run().detach();
    });
    scope_.connect(run->signal_clicked(), [this] { store_->run().detach(); });
    scope_.connect(close->signal_clicked(), [this] {
      if (store_->busy()) return;
      store_->close();
      handle_.close();
    });
    handle_.onPopAttempt([this, alive = scope_.token()] {
      if (!alive || store_->busy()) return;
      store_->close();
      handle_.close();
    });
    scope_.connect(signal_map(), [this] { path_->grab_focus(); });
  }
  ~DownloadView() override { store_->close(); }

 private:
  std::shared_ptr<ShellDownloadStore> store_;
  ui::DialogHandle handle_;
  Gtk::Entry* path_ = nullptr;
  ui::Scope scope_;  // last
};

ui::DialogOptions transferPlacement(const char* barrier) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = barrier;
  return options;
}

}  // namespace

std::shared_ptr<FilePicker> makeNativeFilePicker(Gtk::Widget& context) {
  return std::make_shared<NativeFilePicker>(context);
}

std::unique_ptr<Gtk::Widget> ShellUploadDialog::content(std::shared_ptr<ShellUploadStore> store,
                                                        ui::DialogHandle handle) {
  return std::make_unique<UploadView>(std::move(store), std::move(handle));
}

std::unique_ptr<Gtk::Widget> ShellDownloadDialog::content(std::shared_ptr<ShellDownloadStore> store,
                                                          ui::DialogHandle handle) {
  return std::make_unique<DownloadView>(std::move(store), std::move(handle));
}

base::async::Task<void> ShellUploadDialog::show(ui::OverlayHost& host, std::shared_ptr<RemoteShellTransport> transport,
                                                std::shared_ptr<FilePicker> picker) {
  if (!picker) picker = makeNativeFilePicker(host);
  auto store = ShellUploadStore::create(std::move(transport), std::move(picker));
  auto opening = host.openDialog([store](ui::DialogHandle handle) { return content(store, std::move(handle)); },
                                 transferPlacement("ShellUploadDialog"));
  (void)co_await std::move(opening);
}

base::async::Task<void> ShellDownloadDialog::show(ui::OverlayHost& host,
                                                  std::shared_ptr<RemoteShellTransport> transport, std::string noun,
                                                  std::shared_ptr<file_export::SaveDialog> saveDialog) {
  if (!saveDialog) saveDialog = ui::makeSaveFileDialog(host);
  ShellDownloadStore::Options o;
  o.transport = std::move(transport);
  o.noun = std::move(noun);
  o.saveDialog = std::move(saveDialog);
  auto store = ShellDownloadStore::create(std::move(o));
  auto opening = host.openDialog([store](ui::DialogHandle handle) { return content(store, std::move(handle)); },
                                 transferPlacement("ShellDownloadDialog"));
  (void)co_await std::move(opening);
}

}  // namespace ulvi::shell_widgets
