#include "ulvi_common/presentation/login/widgets/pin_field.h"

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "ulvi_common/presentation/login/store/pin_message.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"

namespace ulvi {

Gtk::Entry* pinField(ui::Scope& scope, std::string_view key, std::function<std::string()> text,
                     std::function<std::string(const std::string&)> onEdit) {
  KarvoTextFieldOptions options;
  options.obscureText = true;
  options.maxLength = 4;
  auto* entry = karvoTextField(key, std::move(options));
  entry->set_invisible_char(U'●');
  entry->set_alignment(0.5f);
  entry->set_placeholder_text(ui::tr("auth.pin.login.hint"));
  entry->set_input_purpose(Gtk::INPUT_PURPOSE_PIN);
  entry->get_style_context()->add_class("pin-field");
  auto changed = std::make_shared<sigc::connection>();
  *changed = entry->signal_changed().connect([entry, changed, onEdit] {
    const std::string typed = entry->get_text();
    const std::string shown = onEdit(typed);
    if (shown == typed) return;
    changed->block();
    entry->set_text(shown);
    entry->set_position(-1);
    changed->unblock();
  });
  scope.keep(*changed);
  scope.react(std::move(text), [entry, changed](const std::string& v) {
    if (entry->get_text() == v) return;
    changed->block();
    entry->set_text(v);
    entry->set_position(-1);
    changed->unblock();
  });
  return entry;
}

Gtk::Box* pinDots(ui::Scope& scope, std::string_view key, std::function<std::size_t()> count,
                  std::function<bool()> matched) {
  auto* row = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_halign(Gtk::ALIGN_CENTER);
  std::vector<Gtk::Label*> dots;
  for (int i = 0; i < 4; ++i) {
    auto* dot = Gtk::make_managed<Gtk::Label>("●");
    dot->get_style_context()->add_class("pin-dot");
    row->pack_start(*dot, Gtk::PACK_SHRINK);
    dots.push_back(dot);
  }
  scope.react([count, matched] { return std::make_pair(count(), matched ? matched() : false); },
              [dots](const std::pair<std::size_t, bool>& state) {
                for (std::size_t i = 0; i < dots.size(); ++i) {
                  auto ctx = dots[i]->get_style_context();
                  if (i < state.first) {
                    ctx->add_class("filled");
                  } else {
                    ctx->remove_class("filled");
                  }
                  if (state.second) {
                    ctx->add_class("matched");
                  } else {
                    ctx->remove_class("matched");
                  }
                }
              });
  return row;
}

std::string messageText(const PinMessage& message) {
  std::string text = fillPlaceholders(ui::tr(message.key), message.params);
  if (!message.trailing.empty()) text += " " + message.trailing;
  return text;
}

}  // namespace ulvi
