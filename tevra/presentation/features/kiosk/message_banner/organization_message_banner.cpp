/*
 * Draws the message that the banner store picks and animates it in and out. An observer rebuilds
 * the strip when the store's choice changes, while a separate reaction on the store's entrance
 * count starts the slide and fade. Clicks are posted to the loop before they reach the store, and
 * the store's notices come back through a sink to a snack bar or the caller's function. Closing
 * runs the other way round: the strip plays out first, and only then is the store told to dismiss
 * the message.
 */
#include "tevra/presentation/features/kiosk/message_banner/organization_message_banner.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <algorithm>

#include "base/async/scheduler.h"
#include "ulvi_common/core/models/observables/observable_message.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::kiosk::banner {
namespace {

using namespace std::chrono_literals;
constexpr base::async::Millis kFrame{16};

void addClass(Gtk::Widget& w, const char* cls) { w.get_style_context()->add_class(cls); }

void snackBarNotice(Gtk::Widget& context, const Notice& notice) {
  // A banner that is not inside an overlay host has nowhere to show a notice, and the notice is
  // dropped.
  auto* host = ui::OverlayHost::of(context);
  if (!host) return;
  const auto kind = notice.kind == NoticeKind::error     ? ui::SnackBarKind::error
                    : notice.kind == NoticeKind::warning ? ui::SnackBarKind::warning
                                                         : ui::SnackBarKind::neutral;
  // The host translates; a plain text is no key and shows as it is.
  host->showSnackBar(notice.text, kind, notice.duration);
}

// The widget owns the store through a shared pointer, because the store's running tasks hold it
// too and may outlast the widget.
class OrganizationMessageBanner final : public Gtk::Box {
 public:
  explicit OrganizationMessageBanner(OrganizationMessageBannerOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), scheduler_(base::async::Scheduler::current()) {
    set_name("organizationMessageBanner");
    showNotice_ = options.showNotice ? std::move(options.showNotice) : snackBarNotice;
    // The messages function alone decides: without it the whole set of services comes from the
    // locator, and other functions given in the options are not used.
    store_ = OrganizationMessageBannerStore::create(
        options.services.messages ? std::move(options.services)
                                  : BannerServices::fromLocator(ulvi::di::ServiceLocator::current()));
    // The sink captures this, so it must not outlive the widget; the destructor clears it.
    store_->setNoticeSink([this](const Notice& n) { showNotice_(*this, n); });
    revealer_ = ui::named<Gtk::Revealer>("messageBannerRevealer");
    revealer_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
    revealer_->set_transition_duration(static_cast<unsigned>(kBannerAnimation.count()));
    content_ = std::make_unique<ui::Observer>([this] { return buildStrip(); });
    revealer_->add(*content_);
    pack_start(*revealer_, Gtk::PACK_SHRINK);
    show_all();
    // The count is watched, not the message id, so a message that comes back after a failed
    // dismissal plays in again although its id is the same.
    scope_.react([this] { return store_->entrances(); }, [this](std::uint64_t) { playIn(); });
  }

  // A dismissal or action still waiting for its answer keeps the store alive and may send a notice
  // later; with the sink cleared that notice goes nowhere instead of to a destroyed widget.
  ~OrganizationMessageBanner() override { store_->setNoticeSink({}); }

 private:
  // Runs inside the observer, so reading shown() is what ties the strip to the store. A null
  // result leaves the revealer without content to give space to.
  std::unique_ptr<Gtk::Widget> buildStrip() {
    const MessagePtr message = store_->shown();
    if (!message) return nullptr;
    const SeverityLook look = severityLook(message->severity());
    auto strip = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    strip->set_name("messageBannerStrip");
    addClass(*strip, "message-banner");
    strip->get_style_context()->add_class(std::string(look.styleClass));
    auto* icon = ui::tevraSvgPicture(look.iconAsset, 24, 0xFFFFFFFF);
    icon->set_valign(Gtk::ALIGN_CENTER);
    strip->pack_start(*icon, Gtk::PACK_SHRINK);

    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    // The server's texts, cut before they reach a label (the title keeps to one line of the row, the content to two).
    const std::string title = ulvi::labelText(message->title().value_or(std::string()));
    const std::string content = ulvi::labelText(message->content().value_or(std::string()));
    auto* titleLabel = ui::named<Gtk::Label>("messageBannerTitle", title);
    addClass(*titleLabel, "message-banner-title");
    titleLabel->set_ellipsize(Pango::ELLIPSIZE_END);
    auto* contentLabel = ui::named<Gtk::Label>("messageBannerContent", content);
    addClass(*contentLabel, "message-banner-content");
    contentLabel->set_line_wrap(true);
    contentLabel->set_lines(2);
    contentLabel->set_ellipsize(Pango::ELLIPSIZE_END);
    for (auto* l : {titleLabel, contentLabel}) {
      l->set_xalign(0);
      texts->pack_start(*l, Gtk::PACK_SHRINK);
      // What the message lacks takes no line of its own.
      l->set_no_show_all(true);
      // The show_all at the end passes over labels marked no-show-all, so the visibility set here
      // holds and an empty title or content stays hidden.
      l->set_visible(!l->get_text().empty());
    }
    strip->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

    // A type that is present but unknown still gets a button, with the default label.
    if (message->actionType()) {
      auto* action = ui::named<Gtk::Button>("messageBannerAction", ui::tr(actionLabelKey(message->actionType())));
      addClass(*action, "message-banner-action");
      action->get_style_context()->add_class(std::string(look.styleClass));
      action->set_valign(Gtk::ALIGN_CENTER);
      // The message is captured by value, so the click acts on the one that was on the strip even
      // if the store shows another by the time the posted call runs.
      action->signal_clicked().connect(
          [this, message] { later([this, message] { store_->runAction(message).detach(); }); });
      strip->pack_start(*action, Gtk::PACK_SHRINK);
    }
    auto* close = ui::named<Gtk::Button>("messageBannerClose");
    close->set_relief(Gtk::RELIEF_NONE);
    close->set_tooltip_text(ui::tr("common.dismiss"));
    close->get_accessible()->set_name(ui::tr("common.dismiss"));  // an icon alone names nothing
    close->set_image(*ui::tevraSvgPicture(ui::iconAsset("close"), 20, 0xFFFFFFFF));
    close->set_valign(Gtk::ALIGN_CENTER);
    close->signal_clicked().connect([this, id = message->messageId()] { later([this, id] { onClose(id); }); });
    strip->pack_start(*close, Gtk::PACK_SHRINK);
    strip->show_all();
    return strip;
  }

  // Runs fn after the click handler has returned. The store may change in fn and the observer then
  // replaces the strip, which would destroy the button while its own signal is still being
  // emitted. The scope keeps the posted call, tying it to the banner's life.
  template <class F>
  void later(F fn) {
    scope_.keep(scheduler_.post(std::move(fn)));
  }

  // From the start: hidden and transparent, then sliding down and fading in.
  void playIn() {
    // With a duration of zero the revealer closes at once. The full duration is set again before
    // revealing, so the slide starts from closed even if the last message was still open.
    revealer_->set_transition_duration(0);
    revealer_->set_reveal_child(false);
    revealer_->set_transition_duration(static_cast<unsigned>(kBannerAnimation.count()));
    revealer_->set_reveal_child(true);
    fade(true, {});
  }

  // Starting a fade replaces the timer of a running one, whose done callback then does not run.
  void fade(bool in, std::function<void()> done) {
    progress_ = in ? 0.0 : 1.0;
    // The first tick comes a frame later, so the starting opacity is set here; otherwise the old
    // one would show for that frame.
    set_opacity(progress_ * progress_);
    fadeTimer_ = scheduler_.every(kFrame, [this, in, done = std::move(done)] {
      // 16 / 500 gives 0.032 a tick, so a fade ends on tick 32, after about 512 ms. Halfway, at
      // progress 0.5, the opacity is 0.25.
      const double step = double(kFrame.count()) / double(kBannerAnimation.count());
      progress_ = std::clamp(progress_ + (in ? step : -step), 0.0, 1.0);
      set_opacity(progress_ * progress_);  // ease in
      // The exact comparison works because clamp returns the bound itself: after 31 ticks progress
      // is about 0.992, and the next step is cut to 1.0.
      if (progress_ == (in ? 1.0 : 0.0)) {
        // Resetting the timer may destroy this lambda with its captures, so done is copied to a
        // local first and only that copy is used afterwards.
        auto finished = done;
        fadeTimer_ = {};
        if (finished) finished();
      }
    });
  }

  void onClose(const std::string& messageId) {
    // Slide and fade run side by side. The store still shows the message meanwhile, so the strip
    // keeps its content until it is out of sight.
    revealer_->set_reveal_child(false);
    fade(false, [this, messageId] {
      // Played out: the banner waits for the store to show the next message (or this one again).
      store_->dismiss(messageId).detach();
    });
  }

  base::async::Scheduler& scheduler_;
  std::function<void(Gtk::Widget&, const Notice&)> showNotice_;
  std::shared_ptr<OrganizationMessageBannerStore> store_;
  Gtk::Revealer* revealer_ = nullptr;
  std::unique_ptr<ui::Observer> content_;
  double progress_ = 0;
  base::async::TimerHandle fadeTimer_;
  // Declared last and therefore destroyed first: the reaction and the posted calls are let go
  // while the store and the widgets they use still exist.
  ui::Scope scope_;
};

}  // namespace

// Each banner made here has a store of its own, so impressions are counted per banner.
std::unique_ptr<Gtk::Widget> makeOrganizationMessageBanner(OrganizationMessageBannerOptions options) {
  return std::make_unique<OrganizationMessageBanner>(std::move(options));
}

}  // namespace tevra::kiosk::banner
