#include "ulvi_common/presentation/features/entities/shared/widgets/bash_template_manager_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>

#include <any>
#include <utility>

#include "ulvi_common/presentation/features/entities/shared/widgets/store/bash_template_manager_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace ulvi::shell_widgets {
namespace {

ui::DialogOptions templatePlacement(const char* barrier) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = barrier;
  return options;
}

Gtk::Label* leftLabel(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

Gtk::Button* iconOnly(const char* key, const char* iconName, const std::string& tip) {
  auto* b = ui::named<Gtk::Button>(key);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  b->set_image(*image);
  b->set_relief(Gtk::RELIEF_NONE);
  b->set_tooltip_text(tip);
  b->get_accessible()->set_name(tip);
  return b;
}

Gtk::ComboBoxText* hardwareBox(const char* key, HardwareType selected) {
  auto* combo = ui::named<Gtk::ComboBoxText>(key);
  int i = 0;
  for (auto h : hardwareChoices()) {
    combo->append(std::to_string(i), std::string(hardwareTypeLabel(h)));
    if (h == selected) combo->set_active(i);
    ++i;
  }
  return combo;
}

// "Supprimer la commande ?": true only on the red button.
base::async::Task<bool> confirmDelete(ui::OverlayHost& host, std::string label) {
  auto build = [label](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    box->set_border_width(20);
    box->pack_start(*leftLabel(trWith("shell.templates.delete_title"), {"title-medium"}), Gtk::PACK_SHRINK);
    auto* text = leftLabel(trWith("shell.templates.delete_text", {{"label", label}}));
    text->set_line_wrap(true);
    box->pack_start(*text, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* cancel = ui::named<Gtk::Button>("bashTemplateDeleteCancel", trWith("shell.templates.cancel"));
    auto* confirm = ui::named<Gtk::Button>("bashTemplateDeleteConfirm", trWith("shell.templates.delete"));
    confirm->get_style_context()->add_class("destructive-action");
    cancel->signal_clicked().connect([handle] { handle.close(false); });
    confirm->signal_clicked().connect([handle] { handle.close(true); });
    handle.onPopAttempt([handle] { handle.close(false); });
    buttons->pack_end(*confirm, Gtk::PACK_SHRINK);
    buttons->pack_end(*cancel, Gtk::PACK_SHRINK);
    box->pack_start(*buttons, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  };
  auto opening = host.openDialog(std::move(build), templatePlacement("BashTemplateDelete"));
  const std::any answer = co_await std::move(opening);
  const bool* yes = std::any_cast<bool>(&answer);
  co_return yes&&* yes;
}

class EditorView final : public Gtk::Box {
 public:
  EditorView(std::shared_ptr<BashTemplateEditorStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("bashTemplateEditor");
    set_border_width(20);
    set_size_request(520, -1);
    auto* s = store_.get();
    pack_start(
        *leftLabel(trWith(s->isEdit() ? "shell.templates.edit_title" : "shell.templates.new_title"), {"title-medium"}),
        Gtk::PACK_SHRINK);

    auto* label = ui::named<Gtk::Entry>("bashTemplateLabel");
    label->set_placeholder_text("opkg update");  // untranslated: an example command
    field(trWith("shell.templates.label"), *label);
    auto* labelError = ui::named<Gtk::Label>("bashTemplateLabelError");
    labelError->set_xalign(0);
    labelError->get_style_context()->add_class("error-text");
    pack_start(*labelError, Gtk::PACK_SHRINK);

    command_ = ui::named<Gtk::TextView>("bashTemplateCommand");
    command_->get_style_context()->add_class("monospace");
    command_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    command_->set_size_request(-1, 56);
    command_->get_buffer()->set_text(s->command());
    field(trWith("shell.templates.command"), *command_);
    auto* commandError = ui::named<Gtk::Label>("bashTemplateCommandError");
    commandError->set_xalign(0);
    commandError->get_style_context()->add_class("error-text");
    pack_start(*commandError, Gtk::PACK_SHRINK);

    description_ = ui::named<Gtk::TextView>("bashTemplateDescription");
    description_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    description_->set_size_request(-1, 40);
    description_->get_buffer()->set_text(s->description());
    field(trWith("shell.templates.description"), *description_);

    auto* hardware = hardwareBox("bashTemplateEditorHardware", s->hardware());
    field(trWith("shell.templates.hardware"), *hardware);

    auto* timeoutRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    timeoutRow->pack_start(*leftLabel(trWith("shell.templates.timeout")), Gtk::PACK_SHRINK);
    auto* slider = ui::named<Gtk::Scale>("bashTemplateTimeout", Gtk::ORIENTATION_HORIZONTAL);
    slider->set_range(5, 90);
    slider->set_increments(5, 5);
    slider->set_digits(0);
    slider->set_draw_value(false);
    slider->set_value(s->sliderSeconds());
    slider->get_accessible()->set_name(trWith("shell.templates.timeout"));
    timeoutRow->pack_start(*slider, Gtk::PACK_EXPAND_WIDGET);
    auto* timeoutText = ui::named<Gtk::Label>("bashTemplateTimeoutText");
    timeoutRow->pack_start(*timeoutText, Gtk::PACK_SHRINK);
    pack_start(*timeoutRow, Gtk::PACK_SHRINK);

    auto* activeRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* activeTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    activeTexts->pack_start(*leftLabel(trWith("shell.templates.active")), Gtk::PACK_SHRINK);
    activeTexts->pack_start(*leftLabel(trWith("shell.templates.active_sub"), {"secondary-text"}), Gtk::PACK_SHRINK);
    activeRow->pack_start(*activeTexts, Gtk::PACK_EXPAND_WIDGET);
    auto* active = ui::named<Gtk::Switch>("bashTemplateActive");
    active->set_active(s->isActive());
    active->set_valign(Gtk::ALIGN_CENTER);
    active->get_accessible()->set_name(trWith("shell.templates.active"));
    activeRow->pack_end(*active, Gtk::PACK_SHRINK);
    pack_start(*activeRow, Gtk::PACK_SHRINK);

    auto* saveError = ui::named<Gtk::Label>("bashTemplateSaveError");
    saveError->set_xalign(0);
    saveError->set_line_wrap(true);
    saveError->get_style_context()->add_class("shell-error-box");
    pack_start(*saveError, Gtk::PACK_SHRINK);

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* cancel = ui::named<Gtk::Button>("bashTemplateEditorCancel", trWith("shell.templates.cancel"));
    save_ = ui::named<Gtk::Button>("bashTemplateSave");
    save_->get_style_context()->add_class("suggested-action");
    auto* saveContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    auto* saveText =
        Gtk::make_managed<Gtk::Label>(trWith(s->isEdit() ? "shell.templates.save" : "shell.templates.create"));
    auto* saveSpinner = Gtk::make_managed<Gtk::Spinner>();
    saveContent->pack_start(*saveText, Gtk::PACK_SHRINK);
    saveContent->pack_start(*saveSpinner, Gtk::PACK_SHRINK);
    save_->add(*saveContent);
    save_->get_accessible()->set_name(saveText->get_text());
    buttons->pack_end(*save_, Gtk::PACK_SHRINK);
    buttons->pack_end(*cancel, Gtk::PACK_SHRINK);
    pack_start(*buttons, Gtk::PACK_SHRINK);
    show_all();

    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{labelError, commandError, saveError, saveSpinner})
      w->set_no_show_all(true);
    ui::bindText(
        scope_, *label, [s] { return s->label(); }, [s](std::string v) { s->setLabel(std::move(v)); });
    scope_.connect(command_->get_buffer()->signal_changed(),
                   [this] { store_->setCommand(command_->get_buffer()->get_text()); });
    scope_.connect(description_->get_buffer()->signal_changed(),
                   [this] { store_->setDescription(description_->get_buffer()->get_text()); });
    scope_.connect(hardware->signal_changed(), [this, hardware] {
      const int at = hardware->get_active_row_number();
      if (at >= 0 && at < static_cast<int>(hardwareChoices().size()))
        store_->setHardware(hardwareChoices()[static_cast<std::size_t>(at)]);
    });
    scope_.connect(slider->signal_value_changed(), [this, slider] {
      store_->setTimeoutSeconds(static_cast<int>((slider->get_value() + 2.5) / 5.0) * 5);
    });
    scope_.react([s] { return s->timeoutSeconds(); },
                 [timeoutText](int v) { timeoutText->set_text(std::to_string(v) + "s"); });
    scope_.connect(active->property_active().signal_changed(),
                   [this, active] { store_->setActive(active->get_active()); });
    auto showError = [](Gtk::Label* l) {
      return [l](const std::optional<std::string>& t) {
        l->set_visible(t.has_value());
        l->set_text(t.value_or(""));
      };
    };
    scope_.react([s] { return s->labelError(); }, showError(labelError));
    scope_.react([s] { return s->commandError(); }, showError(commandError));
    scope_.react([s] { return s->saveError(); }, showError(saveError));
    scope_.react([s] { return s->saving(); },
                 [this, cancel, saveText, saveSpinner](bool saving) {
                   save_->set_sensitive(!saving);
                   cancel->set_sensitive(!saving);
                   saveText->set_visible(!saving);
                   saveSpinner->set_visible(saving);
                   if (saving)
                     saveSpinner->start();
                   else
                     saveSpinner->stop();
                 });
    scope_.connect(cancel->signal_clicked(), [this] {
      store_->close();
      handle_.close(false);
    });
    scope_.connect(save_->signal_clicked(), [this] { onSave().detach(); });
    handle_.onPopAttempt([this, alive = scope_.token()] {
      if (!alive || store_->saving()) return;
      store_->close();
      handle_.close(false);
    });
  }
  ~EditorView() override { store_->close(); }

 private:
  void field(const std::string& title, Gtk::Widget& w) {
    auto* l = leftLabel(title);
    pack_start(*l, Gtk::PACK_SHRINK);
    if (dynamic_cast<Gtk::TextView*>(&w)) {
      // A text view draws no frame of its own.
      auto* frame = Gtk::make_managed<Gtk::Frame>();
      frame->add(w);
      pack_start(*frame, Gtk::PACK_SHRINK);
    } else {
      pack_start(w, Gtk::PACK_SHRINK);
    }
    w.get_accessible()->set_name(title);
    if (auto* entry = dynamic_cast<Gtk::Entry*>(&w)) l->set_mnemonic_widget(*entry);
  }

  base::async::Task<void> onSave() {
    auto alive = scope_.token();
    auto store = store_;
    auto handle = handle_;
    const bool done = co_await store->save();
    if (!alive || !done) co_return;
    handle.close(true);
  }

  std::shared_ptr<BashTemplateEditorStore> store_;
  ui::DialogHandle handle_;
  Gtk::TextView* command_ = nullptr;
  Gtk::TextView* description_ = nullptr;
  Gtk::Button* save_ = nullptr;
  ui::Scope scope_;  // last
};

class ManagerView final : public Gtk::Box {
 public:
  ManagerView(ui::OverlayHost& host, std::shared_ptr<BashTemplateManagerStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), host_(host), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("bashTemplateManager");
    set_border_width(16);
    set_size_request(640, -1);
    auto* s = store_.get();
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*leftLabel(trWith("shell.templates.title"), {"title-medium"}), Gtk::PACK_EXPAND_WIDGET);
    auto* close = iconOnly("bashTemplateManagerClose", "window-close-symbolic", trWith("shell.transfer.close"));
    header->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);
    auto* filter = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    filter->pack_start(*leftLabel(trWith("shell.templates.hardware_filter")), Gtk::PACK_SHRINK);
    auto* hardware = hardwareBox("bashTemplateHardware", s->hardwareFilter());
    hardware->get_accessible()->set_name(trWith("shell.templates.hardware"));
    filter->pack_start(*hardware, Gtk::PACK_SHRINK);
    auto* add = ui::named<Gtk::Button>("bashTemplateNew", trWith("shell.templates.new"));
    auto* addIcon = Gtk::make_managed<Gtk::Image>();
    addIcon->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
    add->set_image(*addIcon);
    add->set_always_show_image(true);
    filter->pack_end(*add, Gtk::PACK_SHRINK);
    pack_start(*filter, Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_max_content_height(480);
    scroller->set_propagate_natural_height(true);
    scroller->add(*Gtk::make_managed<ui::Observer>([this] { return buildBody(); }));
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    show_all();

    scope_.connect(hardware->signal_changed(), [this, hardware] {
      const int at = hardware->get_active_row_number();
      if (at >= 0 && at < static_cast<int>(hardwareChoices().size()))
        store_->setHardwareFilter(hardwareChoices()[static_cast<std::size_t>(at)]).detach();
    });
    scope_.connect(add->signal_clicked(), [this] { openEditor(std::nullopt).detach(); });
    scope_.connect(close->signal_clicked(), [this] { finish(); });
    handle_.onPopAttempt([this, alive = scope_.token()] {
      if (alive) finish();
    });
  }
  ~ManagerView() override { store_->close(); }

 private:
  void finish() {
    const bool changed = store_->changed();
    store_->close();
    handle_.close(changed);
  }

  std::unique_ptr<Gtk::Widget> buildBody() {
    auto* s = store_.get();
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    if (s->loading()) {
      auto* spinner = ui::named<Gtk::Spinner>("bashTemplateLoading");
      spinner->start();
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else if (s->error()) {
      auto* error = ui::named<Gtk::Label>("bashTemplateError", trWith("shell.templates.error") + *s->error());
      error->set_line_wrap(true);
      error->get_style_context()->add_class("error-text");
      box->pack_start(*error, Gtk::PACK_SHRINK);
    } else if (s->templates().empty()) {
      box->pack_start(*ui::named<Gtk::Label>("bashTemplateEmpty", trWith("shell.templates.empty")), Gtk::PACK_SHRINK);
    } else {
      bool first = true;
      for (const auto& t : s->templates()) {
        if (!first) box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
        first = false;
        box->pack_start(*row(t), Gtk::PACK_SHRINK);
      }
    }
    box->show_all();
    return box;
  }

  Gtk::Widget* row(const BashTemplate& t) {
    auto* r = ui::named<Gtk::Box>("bashTemplateRow", Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    titleRow->pack_start(*leftLabel(t.label, {"semibold"}), Gtk::PACK_SHRINK);
    if (!t.isActive) titleRow->pack_start(*leftLabel("inactive", {"shell-badge", "secondary-text"}), Gtk::PACK_SHRINK);
    texts->pack_start(*titleRow, Gtk::PACK_SHRINK);
    auto* command = leftLabel(t.command, {"monospace"});
    command->set_line_wrap(true);
    command->set_lines(2);
    command->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*command, Gtk::PACK_SHRINK);
    if (t.description && !t.description->empty()) {
      auto* d = leftLabel(*t.description, {"secondary-text"});
      d->set_ellipsize(Pango::ELLIPSIZE_END);
      texts->pack_start(*d, Gtk::PACK_SHRINK);
    }
    r->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* edit = iconOnly("bashTemplateEdit", "document-edit-symbolic", trWith("shell.templates.edit"));
    auto* remove = iconOnly("bashTemplateDelete", "user-trash-symbolic", trWith("shell.templates.delete"));
    remove->get_style_context()->add_class("destructive-action");
    edit->signal_clicked().connect([this, t] { openEditor(t).detach(); });
    remove->signal_clicked().connect([this, t] { onDelete(t).detach(); });
    r->pack_end(*remove, Gtk::PACK_SHRINK);
    r->pack_end(*edit, Gtk::PACK_SHRINK);
    return r;
  }

  base::async::Task<void> openEditor(std::optional<BashTemplate> t) {
    auto alive = scope_.token();
    auto store = store_;
    auto editing =
        BashTemplateManagerDialog::showEditor(host_, store->repository(), store->hardwareFilter(), std::move(t));
    const bool saved = co_await std::move(editing);
    if (!alive || !saved) co_return;
    co_await store->edited();
  }

  base::async::Task<void> onDelete(BashTemplate t) {
    auto alive = scope_.token();
    auto store = store_;
    auto& host = host_;
    auto asking = confirmDelete(host, t.label);
    const bool yes = co_await std::move(asking);
    if (!alive || !yes) co_return;
    const bool ok = co_await store->remove(t.id);
    if (!alive) co_return;
    if (!ok) host.showSnackBarText(trWith("shell.templates.delete_failed"), ui::SnackBarKind::error);
  }

  ui::OverlayHost& host_;
  std::shared_ptr<BashTemplateManagerStore> store_;
  ui::DialogHandle handle_;
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<bool> BashTemplateManagerDialog::show(ui::OverlayHost& host,
                                                        std::shared_ptr<BashTemplateRepository> repository,
                                                        HardwareType hardware) {
  auto store = BashTemplateManagerStore::create(std::move(repository), hardware);
  store->load().detach();
  auto opening = host.openDialog(
      [&host, store](ui::DialogHandle handle) { return std::make_unique<ManagerView>(host, store, std::move(handle)); },
      templatePlacement("BashTemplateManagerDialog"));
  const std::any answer = co_await std::move(opening);
  const bool* changed = std::any_cast<bool>(&answer);
  co_return changed&&* changed;
}

base::async::Task<bool> BashTemplateManagerDialog::showEditor(ui::OverlayHost& host,
                                                              std::shared_ptr<BashTemplateRepository> repository,
                                                              HardwareType hardware,
                                                              std::optional<BashTemplate> editing) {
  auto store = BashTemplateEditorStore::create(std::move(repository), hardware, std::move(editing));
  auto opening = host.openDialog(
      [store](ui::DialogHandle handle) { return std::make_unique<EditorView>(store, std::move(handle)); },
      templatePlacement("BashTemplateEditorDialog"));
  const std::any answer = co_await std::move(opening);
  const bool* saved = std::any_cast<bool>(&answer);
  co_return saved&&* saved;
}

}  // namespace ulvi::shell_widgets
