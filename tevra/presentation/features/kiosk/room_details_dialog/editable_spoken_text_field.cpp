/*
 * Builds one language's line of spoken text, which turns in place from a button showing the text
 * into an entry with save and cancel buttons. Both faces live in one Gtk::Stack, and its visible
 * child is the sole record of whether editing is on. Saving hands the trimmed entry text to onSave
 * and returns to the showing face at once; the label follows currentText, not the entry. While
 * isLoading is true the editor is locked and start, cancel and save do nothing. The header's name
 * field uses the same two text helpers.
 */
#include "tevra/presentation/features/kiosk/room_details_dialog/editable_spoken_text_field.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <utility>

#include "tevra/presentation/features/kiosk/room_details_dialog/store/room_details_rules.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk::details {

// Removes the characters without putting blanks in their place: "a\tb\r\nc" becomes "abc". Going
// byte by byte works for UTF-8, as these three values never occur inside a multi-byte character.
std::string singleLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\r' && c != '\t') out += c;
  }
  return out;
}

// For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2. Empty
// or all-blank text returns early, before npos could enter that sum. Just ASCII blanks count.
std::string trimmed(const std::string& text) {
  const auto* blanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

namespace {

class EditableSpokenTextField final : public Gtk::Box {
 public:
  explicit EditableSpokenTextField(EditableSpokenTextFieldOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), options_(std::move(options)) {
    // Refers to the member, because the parameter has already been moved from.
    const std::string& code = options_.languageCode;
    set_name("spokenTextField:" + code);
    auto* language = ui::named<Gtk::Label>("spokenTextLanguage:" + code, languageName(code));
    language->set_xalign(0);
    language->get_style_context()->add_class("field-label");
    pack_start(*language, Gtk::PACK_SHRINK);

    stack_ = Gtk::make_managed<Gtk::Stack>();
    // Outside editing: the text (or the faded hint) and an edit mark; a click starts editing.
    auto* value = ui::named<Gtk::Button>("spokenTextValue:" + code);
    value->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    valueText_ = Gtk::make_managed<Gtk::Label>();
    valueText_->set_xalign(0);
    valueText_->set_line_wrap(true);
    row->pack_start(*valueText_, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*Gtk::make_managed<Gtk::Label>("✎"), Gtk::PACK_SHRINK);
    value->add(*row);
    stack_->add(*value, "showing");

    auto* editor = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    entry_ = ui::named<Gtk::Entry>("spokenTextEntry:" + code);
    entry_->set_max_length(100);
    entry_->set_placeholder_text(options_.hint);
    entry_->get_accessible()->set_name(languageName(code));  // the field's label above it
    entry_->set_text(current());
    save_ = ui::named<Gtk::Button>("spokenTextSave:" + code);
    save_->set_image(*ui::tevraSvgPicture(ui::iconAsset("check"), 16));
    save_->set_tooltip_text(ui::tr("save"));
    save_->get_accessible()->set_name(ui::tr("save"));
    cancel_ = ui::named<Gtk::Button>("spokenTextCancel:" + code);
    cancel_->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 16));
    cancel_->set_tooltip_text(ui::tr("cancel"));
    cancel_->get_accessible()->set_name(ui::tr("cancel"));
    editor->pack_start(*entry_, Gtk::PACK_EXPAND_WIDGET);
    editor->pack_start(*save_, Gtk::PACK_SHRINK);
    editor->pack_start(*cancel_, Gtk::PACK_SHRINK);
    stack_->add(*editor, "editing");
    pack_start(*stack_, Gtk::PACK_SHRINK);
    show_all();
    // A stack switches only to a child that is itself visible, so this comes after show_all().
    stack_->set_visible_child("showing");

    scope_.connect(value->signal_clicked(), [this] { startEditing(); });
    scope_.connect(save_->signal_clicked(), [this] { saveChanges(); });
    scope_.connect(entry_->signal_activate(), [this] { saveChanges(); });
    scope_.connect(cancel_->signal_clicked(), [this] { cancelEditing(); });
    // The closing false connects ahead of the entry's own handler. Returning true ends the key
    // here, so Escape leaves the editor and does not travel on to the widgets around it.
    scope_.keep(entry_->signal_key_press_event().connect(
        [this](GdkEventKey* key) {
          if (key->keyval != GDK_KEY_Escape) return false;
          cancelEditing();
          return true;
        },
        false));
    // set_text() raises this signal again; the second pass finds nothing to remove and ends the
    // loop.
    scope_.connect(entry_->signal_changed(), [this] {
      const std::string text = entry_->get_text();
      const std::string clean = singleLine(text);
      if (clean != text) entry_->set_text(clean);
    });

    // The faded class must come off again as well as go on, or a first text saved over the hint
    // would stay faded.
    scope_.react([this] { return current(); },
                 [this](const std::string& text) {
                   const bool empty = text.empty();
                   valueText_->set_text(empty ? options_.hint : text);
                   auto style = valueText_->get_style_context();
                   if (empty) {
                     style->add_class("dim-label");
                   } else {
                     style->remove_class("dim-label");
                   }
                 });
    scope_.react([this] { return loading(); },
                 [this](bool busy) {
                   entry_->set_sensitive(!busy);
                   save_->set_sensitive(!busy);
                   cancel_->set_sensitive(!busy);
                 });
  }

 private:
  std::string current() const { return options_.currentText ? options_.currentText() : std::string(); }
  bool loading() const { return options_.isLoading && options_.isLoading(); }

  // The value button stays sensitive during a save, so the check has to be made here.
  void startEditing() {
    if (loading()) return;
    stack_->set_visible_child("editing");
    entry_->grab_focus();
  }
  void cancelEditing() {
    if (loading()) return;
    entry_->set_text(current());
    stack_->set_visible_child("showing");
  }
  void saveChanges() {
    // The done key and the button each save once; nothing while a save runs.
    if (loading() || stack_->get_visible_child_name() != "editing") return;
    // Flipping before the callback makes a second trigger stop at the check above. Empty text is
    // passed on too, so a text can be cleared.
    stack_->set_visible_child("showing");
    if (options_.onSave) options_.onSave(trimmed(entry_->get_text()));
  }

  EditableSpokenTextFieldOptions options_;
  Gtk::Stack* stack_ = nullptr;
  Gtk::Label* valueText_ = nullptr;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Button* save_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  // Declared last and so destroyed first, while the fields its lambdas use still exist.
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeEditableSpokenTextField(EditableSpokenTextFieldOptions options) {
  return std::make_unique<EditableSpokenTextField>(std::move(options));
}

}  // namespace tevra::kiosk::details
