#pragma once

// The small pieces the notification channel dialog's sections and forms share (internal to them): the rows of
// tabs and chips, labelled fields, fixed-choice drop-downs and multi-line text bound to the store, and the
// dialog's three handlers with their defaults.

#include <gtkmm/flowbox.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tevra/presentation/features/admin/notifications/component/notification_dialog_sections.h"

namespace Gtk {
class ComboBoxText;
class Image;
class Label;
class TextView;
class ToggleButton;
}  // namespace Gtk

namespace ui {
class Scope;
}

namespace tevra::admin::notifications {

// One tab of a selector: its value, widget key, label (already translated) and image ("" for none).
struct ChoiceChip {
  std::string value;
  std::string key;
  std::string label;
  std::string iconAsset;
};

// A wrapping row of toggle buttons, 8 apart. A tap calls `onTap` with the tab's value; what shows as selected
// is `isSelected`, read again by sync() (the owner calls it after a tap and when its selection changes).
class ChoiceChips final : public Gtk::FlowBox {
 public:
  ChoiceChips(std::vector<ChoiceChip> chips, std::function<bool(const std::string&)> isSelected,
              std::function<void(const std::string&)> onTap);
  void sync();

 private:
  struct Tab {
    ChoiceChip chip;
    Gtk::ToggleButton* button = nullptr;
    Gtk::Image* image = nullptr;
  };
  void onToggled(const std::string& value);

  std::vector<Tab> tabs_;
  std::function<bool(const std::string&)> isSelected_;
  std::function<void(const std::string&)> onTap_;
  bool syncing_ = false;
};

// The handlers of the context, an empty one replaced by the store's own action.
NotificationSectionsContext withDefaultHandlers(NotificationEditDialogStore& store,
                                                NotificationSectionsContext context);

// A semi-bold caption (a fixed text or an already translated one), named `key` when one is given.
Gtk::Label* formCaption(const std::string& text, std::string_view key = {});
// A small grey line of help.
Gtk::Label* helpLine(const std::string& text);
// A line in the error colour under a field, hidden until it has a text.
Gtk::Label* errorLine(std::string_view key);

// A drop-down of fixed choices (id, label) showing `selectedId()` (read in a reaction; an id that is no choice
// selects none) and reporting each pick by its id; never written back by the store's answer.
Gtk::ComboBoxText* choiceDropdown(ui::Scope& scope, std::string_view key,
                                  const std::vector<std::pair<std::string, std::string>>& choices,
                                  std::function<std::string()> selectedId,
                                  std::function<void(const std::string&)> onPick);

// A multi-line text field showing `text()` and reporting every edit with the whole text, kept exactly as typed.
Gtk::TextView* boundTextView(ui::Scope& scope, std::string_view key, std::function<std::string()> text,
                             std::function<void(const std::string&)> onEdit);
// A text view framed and scrolled, `lines` lines high.
Gtk::Widget* framedTextView(Gtk::TextView& view, int lines);

// The type forms and their parts.
Gtk::Widget* callChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context);
Gtk::Widget* callAdvancedSettings(NotificationEditDialogStore& store);
Gtk::Widget* smsChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context);
Gtk::Widget* emailChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context);
Gtk::Widget* alertScriptChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context);
Gtk::Widget* webhookChannelForm(NotificationEditDialogStore& store, const NotificationSectionsContext& context);

}  // namespace tevra::admin::notifications
