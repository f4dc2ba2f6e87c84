/*
 * Shows a name as a button and swaps it, inside a two-page stack, for a text entry with save and
 * cancel buttons. The constructor builds both pages and sets two reactions, one following the
 * current name and one the busy state. A click goes through startEditing to saveChanges or
 * cancelEditing, and both return to the name through leaveEditing. Saving hands the trimmed text
 * to the caller, who can open the field again with that text through reopenEditableNameField. Each
 * change of the input runs showCount, which keeps the counter, the limit message and the error
 * style in step.
 */
#include "tevra/presentation/features/admin/care_units/view/editable_name_field.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <utility>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::care_units {

namespace {

// Text of nothing but blanks gives an empty string. Blanks inside the text stay: in "  Ward 3 "
// the first kept position is 2 and the last is 7, so 7 - 2 + 1 = 6 characters remain, "Ward 3".
std::string trimmedFieldText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The button shows a picture alone, so the tooltip text also serves as its name for screen
// readers.
Gtk::Button* nameFieldIconButton(const std::string& key, std::string_view icon, const std::string& tip) {
  auto* button = ui::named<Gtk::Button>(key);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_image(*ui::tevraSvgPicture(ui::iconAsset(icon), 18));
  button->set_tooltip_text(tip);
  button->get_accessible()->set_name(tip);
  return button;
}

class EditableNameField final : public Gtk::Box {
 public:
  EditableNameField(std::string_view key, EditableNameFieldOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), options_(std::move(options)) {
    const std::string k(key);
    set_name(k);
    get_style_context()->add_class("editable-name-field");
    auto* label = Gtk::make_managed<Gtk::Label>(options_.label);
    label->set_xalign(0);
    label->get_style_context()->add_class("field-label");
    pack_start(*label, Gtk::PACK_SHRINK);

    // At rest: the name and a small pencil, pressed as one button.
    display_ = ui::named<Gtk::Button>(k + "Display");
    display_->set_relief(Gtk::RELIEF_NONE);
    display_->get_style_context()->add_class("editable-name-display");
    display_->get_accessible()->set_name(options_.label);
    auto* shown = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    name_ = Gtk::make_managed<Gtk::Label>();
    name_->set_xalign(0);
    name_->set_line_wrap(true);
    name_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    shown->pack_start(*name_, Gtk::PACK_EXPAND_WIDGET);
    shown->pack_end(*ui::tevraSvgPicture(ui::iconAsset("edit"), 16), Gtk::PACK_SHRINK);
    display_->add(*shown);
    scope_.connect(display_->signal_clicked(), [this] { startEditing(); });

    // Editing: the input and its two buttons.
    auto* editing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    input_ = ui::named<Gtk::Entry>(k + "Input");
    input_->set_max_length(kCareUnitNameMaxLength);
    input_->set_placeholder_text(ui::tr("tevra.name"));
    input_->get_accessible()->set_name(options_.label);
    // Enter in the input saves the name through signal_activate below; it must not press the
    // window's default button as well.
    input_->set_activates_default(false);
    editing->pack_start(*input_, Gtk::PACK_EXPAND_WIDGET);
    save_ = nameFieldIconButton(k + "Save", "check", ui::tr("save"));
    cancel_ = nameFieldIconButton(k + "Cancel", "close", ui::tr("cancel"));
    editing->pack_start(*save_, Gtk::PACK_SHRINK);
    editing->pack_start(*cancel_, Gtk::PACK_SHRINK);
    scope_.connect(save_->signal_clicked(), [this] { saveChanges(); });
    scope_.connect(cancel_->signal_clicked(), [this] { cancelEditing(); });
    scope_.connect(input_->signal_activate(), [this] { saveChanges(); });
    // Before the entry's own handler: Escape must not reach the dialog around it.
    scope_.keep(input_->signal_key_press_event().connect(
        [this](GdkEventKey* event) {
          // Other keys go on to the entry. True ends the handling of Escape here.
          if (event->keyval != GDK_KEY_Escape) return false;
          cancelEditing();
          return true;
        },
        false));
    // One line: line breaks and tabs are left out of what is typed or pasted.
    scope_.keep(input_->signal_insert_text().connect(
        [this](const Glib::ustring& text, int* position) {
          // The insert_text call below raises this signal again; that inner run must pass
          // untouched, or it would filter and count the text twice.
          if (filtering_) return;
          Glib::ustring kept;
          for (auto c : text)
            if (c != '\n' && c != '\r' && c != '\t') kept.push_back(c);
          // What the entry's limit will leave out: said under it, not cut without a word.
          if (static_cast<int>(input_->get_text_length() + kept.size()) > kCareUnitNameMaxLength) cut_ = true;
          // Nothing was filtered out, so the entry inserts the text itself.
          if (kept == text) return;
          filtering_ = true;
          // Pasting "Ward\n3" inserts "Ward3". The position is passed by reference, so whoever
          // asked for the insertion gets the place after the filtered text.
          input_->insert_text(kept, -1, *position);
          filtering_ = false;
          // The filtered text is already in; letting the first emission go on would add the
          // unfiltered text too.
          g_signal_stop_emission_by_name(input_->gobj(), "insert-text");
        },
        false));

    // Under the input while editing: how many characters of the limit are used, and the limit itself once a
    // text went beyond it.
    auto* editingPage = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    editingPage->pack_start(*editing, Gtk::PACK_SHRINK);
    auto* info = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    info->get_style_context()->add_class("field-message-line");
    limit_ = ui::named<Gtk::Label>(k + "Limit", replacedMax(ui::tr("tevra.care_unit_name_limit")));
    limit_->set_xalign(0);
    limit_->set_line_wrap(true);
    limit_->get_style_context()->add_class("field-error");
    // Keeps the show_all() below from revealing the message; showCount alone decides when it is
    // seen.
    limit_->set_no_show_all(true);
    info->pack_start(*limit_, Gtk::PACK_EXPAND_WIDGET);
    counter_ = ui::named<Gtk::Label>(k + "Counter");
    counter_->get_style_context()->add_class("field-description");
    info->pack_end(*counter_, Gtk::PACK_SHRINK);
    editingPage->pack_start(*info, Gtk::PACK_SHRINK);
    scope_.connect(input_->signal_changed(), [this] { showCount(); });

    stack_.add(*display_, "rest");
    stack_.add(*editingPage, "editing");
    // As tall editing (with the counter under the input) as at rest: starting to type moves nothing under it.
    stack_.set_hhomogeneous(false);
    stack_.set_vhomogeneous(true);
    stack_.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
    pack_start(stack_, Gtk::PACK_SHRINK);
    show_all();
    // Comes after show_all(), because a stack does not switch to a child that is still hidden.
    stack_.set_visible_child("rest");

    // A name that changes during editing updates the label and the text that cancelling returns
    // to, but leaves what is being typed alone.
    scope_.react([this] { return options_.currentName ? options_.currentName() : std::string(); },
                 [this](const std::string& name) {
                   current_ = name;
                   name_->set_text(name);
                 });
    // Without a busy callback the field counts as never busy. The name button stays sensitive
    // while busy; startEditing ignores its clicks instead.
    scope_.react([this] { return options_.busy && options_.busy(); },
                 [this](bool busy) {
                   busy_ = busy;
                   input_->set_sensitive(!busy);
                   save_->set_sensitive(!busy);
                   cancel_->set_sensitive(!busy);
                 });
  }

  bool editing() const { return editing_; }

  // Unlike startEditing this does not look at busy_, so the caller can open the field before the
  // failed save has been marked as ended.
  void reopen(const std::string& text) {
    editing_ = true;
    cut_ = false;
    input_->set_text(text);
    // Setting the text an entry already holds raises no change signal, so the counter and the old
    // limit message are refreshed by hand.
    showCount();
    // saveChanges had put the sent name in the label; the label goes back to the name still in
    // force.
    name_->set_text(current_);
    stack_.set_visible_child("editing");
    input_->grab_focus();
  }

 private:
  void startEditing() {
    if (busy_ || editing_) return;
    editing_ = true;
    cut_ = false;
    input_->set_text(current_);
    showCount();
    stack_.set_visible_child("editing");
    input_->grab_focus();
  }

  void saveChanges() {
    if (!editing_) return;  // Enter and the check button save once
    const std::string name = trimmedFieldText(input_->get_text());
    // Left before onSave is called: if the callback reopens the field at once, leaving afterwards
    // would close it again.
    leaveEditing();
    // The name sent stands in the field until the answer: the current one it is given, or the field again.
    if (!name.empty()) name_->set_text(name);
    // An empty name is handed on too, while the label keeps its old text; refusing it is up to the
    // callback.
    if (options_.onSave) options_.onSave(name);
  }

  void cancelEditing() {
    if (!editing_) return;
    input_->set_text(current_);
    leaveEditing();
  }

  // The limit message and error style are not touched here; they sit on the hidden page until
  // showCount runs at the next opening.
  void leaveEditing() {
    editing_ = false;
    cut_ = false;
    stack_.set_visible_child("rest");
  }

  // With 48 characters in the input, a paste of 5 makes 53, so cut_ is set and the entry keeps 2
  // of them. The counter then reads 50/50 with the message shown, and deleting one character gives
  // 49 and clears it.
  void showCount() {
    const int used = static_cast<int>(input_->get_text_length());
    if (used < kCareUnitNameMaxLength) cut_ = false;
    counter_->set_text(std::to_string(used) + "/" + std::to_string(kCareUnitNameMaxLength));
    limit_->set_visible(cut_);
    if (cut_)
      input_->get_style_context()->add_class("error");
    else
      input_->get_style_context()->remove_class("error");
  }

  // Fills in the first "{max}" of the translated text, so "up to {max}" becomes "up to 50". A text
  // without the placeholder is returned as it is.
  static std::string replacedMax(std::string text) {
    const std::string placeholder = "{max}";
    if (const auto at = text.find(placeholder); at != std::string::npos)
      text.replace(at, placeholder.size(), std::to_string(kCareUnitNameMaxLength));
    return text;
  }

  EditableNameFieldOptions options_;
  Gtk::Stack stack_;
  Gtk::Button* display_ = nullptr;
  Gtk::Label* name_ = nullptr;
  Gtk::Entry* input_ = nullptr;
  Gtk::Button* save_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  Gtk::Label* counter_ = nullptr;
  Gtk::Label* limit_ = nullptr;
  // The last name the source reported, never the one being typed or saved.
  std::string current_;
  bool cut_ = false;  // the last typing or paste went beyond the limit
  bool editing_ = false;
  bool busy_ = false;
  // True while the insertion handler puts its own filtered text into the entry.
  bool filtering_ = false;
  // Members are destroyed in reverse order, so the callbacks held here go before the fields they
  // use.
  ui::Scope scope_;  // last
};

}  // namespace

// The widget is managed, so the container it is added to owns it.
Gtk::Widget* editableNameField(std::string_view key, EditableNameFieldOptions options) {
  return Gtk::make_managed<EditableNameField>(key, std::move(options));
}

// A widget of another type counts as not editing.
bool isEditableNameFieldEditing(const Gtk::Widget& field) {
  const auto* f = dynamic_cast<const EditableNameField*>(&field);
  return f && f->editing();
}

// A widget of another type is left alone.
void reopenEditableNameField(Gtk::Widget& field, const std::string& text) {
  if (auto* f = dynamic_cast<EditableNameField*>(&field)) f->reopen(text);
}

}  // namespace tevra::admin::care_units
