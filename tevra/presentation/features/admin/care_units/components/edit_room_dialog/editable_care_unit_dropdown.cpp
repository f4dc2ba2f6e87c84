#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/editable_care_unit_dropdown.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <utility>

#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::care_units {

std::vector<std::string> careUnitsToOffer(const std::vector<std::string>& labels, const std::string& current) {
  std::vector<std::string> out;
  for (const auto& label : labels) {
    if (label == current || label.starts_with("_")) continue;
    out.push_back(label);
  }
  return out;
}

namespace {

// The field with the current label and an arrow; a click opens or closes the list under it.
class CareUnitSelectionDropdown final : public Gtk::Box {
 public:
  CareUnitSelectionDropdown(std::string current, std::vector<std::string> labels,
                            std::function<void(std::string)> onPick)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), onPick_(std::move(onPick)) {
    auto* field = ui::named<Gtk::Button>("careUnitSelectionField");
    field->get_style_context()->add_class("care-unit-field");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* text = Gtk::make_managed<Gtk::Label>(current);
    text->set_xalign(0);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    arrow_ = Gtk::make_managed<Gtk::Label>("▾");
    row->pack_end(*arrow_, Gtk::PACK_SHRINK);
    field->add(*row);
    pack_start(*field, Gtk::PACK_SHRINK);

    list_ = ui::named<Gtk::Box>("careUnitSelectionList", Gtk::ORIENTATION_VERTICAL, 0);
    list_->get_style_context()->add_class("care-unit-list");
    const auto offered = careUnitsToOffer(labels, current);
    if (offered.empty()) {
      list_->pack_start(*ui::named<Gtk::Label>("careUnitSelectionEmpty", ui::tr("tevra.all_care_units_added")),
                        Gtk::PACK_SHRINK);
    }
    for (const auto& label : offered) {
      auto* entry = ui::named<Gtk::Button>("careUnitOption:" + label, label);
      entry->set_relief(Gtk::RELIEF_NONE);
      if (auto* l = dynamic_cast<Gtk::Label*>(entry->get_child())) {
        l->set_xalign(0);
        l->set_ellipsize(Pango::ELLIPSIZE_END);
      }
      scope_.connect(entry->signal_clicked(), [this, label] {
        setOpen(false);
        if (onPick_) onPick_(label);  // may rebuild the owner: nothing of this after it
      });
      list_->pack_start(*entry, Gtk::PACK_SHRINK);
    }
    pack_start(*list_, Gtk::PACK_SHRINK);
    show_all();
    list_->set_no_show_all(true);
    list_->hide();
    scope_.connect(field->signal_clicked(), [this] { setOpen(!list_->get_visible()); });
  }

 private:
  void setOpen(bool open) {
    list_->set_visible(open);
    arrow_->set_text(open ? "▴" : "▾");
  }

  std::function<void(std::string)> onPick_;
  Gtk::Box* list_ = nullptr;
  Gtk::Label* arrow_ = nullptr;
  ui::Scope scope_;
};

class EditableCareUnitDropdown final : public Gtk::Box {
 public:
  explicit EditableCareUnitDropdown(EditableCareUnitDropdownOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), options_(std::move(options)), pending_(options_.currentLabel) {
    set_name("editableCareUnitDropdown");
    auto* title = ui::named<Gtk::Label>("editableCareUnitTitle", options_.title);
    title->set_xalign(0);
    title->get_style_context()->add_class("section-title");
    pack_start(*title, Gtk::PACK_SHRINK);
    body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    pack_start(*body_, Gtk::PACK_SHRINK);
    rebuild();
  }

 private:
  void rebuild() {
    for (auto* child : body_->get_children()) {
      body_->remove(*child);
      delete child;  // managed children are not freed by remove()
    }
    if (editing_) {
      buildEditor();
    } else {
      buildValue();
    }
    body_->show_all();
  }

  void buildValue() {
    auto* value = ui::named<Gtk::Button>("editableCareUnitValue");
    value->get_style_context()->add_class("care-unit-value");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* text = Gtk::make_managed<Gtk::Label>(options_.currentLabel);
    text->set_xalign(0);
    text->set_line_wrap(true);
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*Gtk::make_managed<Gtk::Label>("✎"), Gtk::PACK_SHRINK);
    value->add(*row);
    scope_.keep(value->signal_clicked().connect([this] { post([this] { editing_ = true; }); }));
    body_->pack_start(*value, Gtk::PACK_SHRINK);
  }

  void buildEditor() {
    auto* dropdown = Gtk::make_managed<CareUnitSelectionDropdown>(pending_, options_.labels, [this](std::string label) {
      post([this, label = std::move(label)] { pending_ = label; });
    });
    auto* move = ui::named<Gtk::Button>("editableCareUnitMove",
                                        ui::tr(options_.narrow ? "tevra.move_room" : "tevra.move_room_to_care_unit"));
    move->get_style_context()->add_class("suggested-action");
    auto* cancel = ui::named<Gtk::Button>("editableCareUnitCancel");
    cancel->get_style_context()->add_class("destructive-action");
    cancel->set_tooltip_text(ui::tr("cancel"));
    cancel->get_accessible()->set_name(ui::tr("cancel"));  // wide, a cross alone
    if (options_.narrow) {
      cancel->set_label(ui::tr("cancel"));
    } else {
      cancel->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 16));
    }
    scope_.keep(move->signal_clicked().connect([this] { post([this] { saveChanges(); }); }));
    scope_.keep(cancel->signal_clicked().connect([this] {
      post([this] {
        pending_ = options_.currentLabel;
        editing_ = false;
      });
    }));
    auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    if (options_.narrow) {
      body_->pack_start(*dropdown, Gtk::PACK_SHRINK);
      actions->pack_start(*move, Gtk::PACK_EXPAND_WIDGET);
      actions->pack_start(*cancel, Gtk::PACK_SHRINK);
      body_->pack_start(*actions, Gtk::PACK_SHRINK);
    } else {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->pack_start(*dropdown, Gtk::PACK_EXPAND_WIDGET);
      actions->get_style_context()->add_class("linked");
      actions->pack_start(*move, Gtk::PACK_SHRINK);
      actions->pack_start(*cancel, Gtk::PACK_SHRINK);
      row->pack_start(*actions, Gtk::PACK_SHRINK);
      body_->pack_start(*row, Gtk::PACK_SHRINK);
    }
  }

  void saveChanges() {
    editing_ = false;
    // The owner may rebuild this control from the callback: report last.
    auto onChange = options_.onChange;
    const bool changed = pending_ != options_.currentLabel;
    const std::string label = pending_;
    if (changed && onChange) onChange(label);
  }

  // Runs `change` and rebuilds, after the clicked button's handler returned (it is destroyed by the rebuild).
  void post(std::function<void()> change) {
    auto alive = scope_.token();
    scope_.keep(base::async::Scheduler::current().post([this, alive, change = std::move(change)] {
      if (!alive) return;
      const bool wasEditing = editing_;
      const std::string before = pending_;
      change();
      if (alive && (editing_ != wasEditing || pending_ != before)) rebuild();
    }));
  }

  EditableCareUnitDropdownOptions options_;
  std::string pending_;
  bool editing_ = false;
  Gtk::Box* body_ = nullptr;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeEditableCareUnitDropdown(EditableCareUnitDropdownOptions options) {
  return std::make_unique<EditableCareUnitDropdown>(std::move(options));
}

}  // namespace tevra::admin::care_units
