#include "tevra/services/bluetooth/auto_apply/dialog/bt_auto_apply_prompt_dialog.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <any>

#include "tevra/services/bluetooth/auto_apply/bt_auto_apply_prompt_model.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace tevra::services::bluetooth {
namespace {

class PromptView final : public Gtk::Box {
 public:
  explicit PromptView(std::shared_ptr<BtAutoApplyPromptModel> model)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), model_(std::move(model)) {
    set_name("BtAutoApplyPromptDialog");
    set_border_width(24);
    auto* icon = ui::named<Gtk::Image>("btAutoApplyIcon");
    icon->set_from_icon_name("bluetooth-active-symbolic", Gtk::ICON_SIZE_DIALOG);
    auto* title = ui::named<Gtk::Label>("btAutoApplyTitle", model_->title());
    title->get_style_context()->add_class("dialog-title");
    auto* body = ui::named<Gtk::Label>("btAutoApplyBody", model_->body());
    body->set_line_wrap(true);
    body->set_max_width_chars(48);
    auto* footer = ui::named<Gtk::Label>("btAutoApplyFooter", model_->footer());
    footer->set_line_wrap(true);
    footer->set_max_width_chars(48);
    footer->get_style_context()->add_class("dim-label");
    footer->get_style_context()->add_class("caption");
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(icon), static_cast<Gtk::Widget*>(title),
                           static_cast<Gtk::Widget*>(body), static_cast<Gtk::Widget*>(footer)})
      pack_start(*w, Gtk::PACK_SHRINK);

    auto* actions = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_HORIZONTAL);
    actions->set_layout(Gtk::BUTTONBOX_END);
    actions->set_spacing(8);
    auto* skip = ui::named<Gtk::Button>("btAutoApplySkipButton", model_->skipLabel());
    skip->set_relief(Gtk::RELIEF_NONE);
    apply_ = ui::named<Gtk::Button>("btAutoApplyApplyButton");
    apply_->get_style_context()->add_class("suggested-action");
    // The label above a thin fill that grows with the countdown.
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    applyLabel_ = ui::named<Gtk::Label>("btAutoApplyApplyLabel");
    fill_ = ui::named<Gtk::ProgressBar>("btAutoApplyCountdown");
    fill_->get_style_context()->add_class("countdown-fill");
    inner->pack_start(*applyLabel_, Gtk::PACK_SHRINK);
    inner->pack_start(*fill_, Gtk::PACK_SHRINK);
    apply_->add(*inner);
    actions->pack_start(*skip, Gtk::PACK_SHRINK);
    actions->pack_start(*apply_, Gtk::PACK_SHRINK);
    pack_start(*actions, Gtk::PACK_SHRINK);
    show_all();

    auto* m = model_.get();
    scope_.react([m] { return m->applyLabel(); },
                 [this](const std::string& text) {
                   applyLabel_->set_text(text);
                   apply_->get_accessible()->set_name(text);
                 });
    scope_.react([m] { return m->progress(); }, [this](double p) { fill_->set_fraction(p); });
    scope_.connect(skip->signal_clicked(), [m] { m->skip(); });
    scope_.connect(apply_->signal_clicked(), [m] { m->apply(); });
    apply_->set_can_default(true);
  }
  ~PromptView() override { model_->dispose(); }

 private:
  std::shared_ptr<BtAutoApplyPromptModel> model_;
  Gtk::Button* apply_ = nullptr;
  Gtk::Label* applyLabel_ = nullptr;
  Gtk::ProgressBar* fill_ = nullptr;
  ui::Scope scope_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> BtAutoApplyPromptDialog::build(std::shared_ptr<BtAutoApplyPromptModel> model) {
  return std::make_unique<PromptView>(std::move(model));
}

base::async::Task<std::optional<bool>> BtAutoApplyPromptDialog::show(ui::OverlayHost& host, std::string hostname,
                                                                     std::string customizationName) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = "BtAutoApplyPromptDialog";
  auto* scheduler = &host.scheduler();
  auto opening = host.openDialog(
      [hostname, customizationName, scheduler](ui::DialogHandle handle) {
        auto model = std::make_shared<BtAutoApplyPromptModel>(
            hostname, customizationName, [handle](bool answer) { handle.close(answer); }, *scheduler);
        model->open();
        return build(model);
      },
      options);
  const std::any result = co_await opening;
  if (const bool* answer = std::any_cast<bool>(&result)) co_return *answer;
  co_return std::nullopt;
}

}  // namespace tevra::services::bluetooth
