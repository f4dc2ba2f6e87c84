/*
 * Builds a stack of three pages (spinner, grid, empty state) and lets reactions on KioskViewModel
 * choose the one that shows. The grid page is built once, while the contents of the empty page are
 * made anew whenever what it says changes. The constructor builds the widgets, starts the model
 * and then schedules the model's work for after the first frame. A press of the empty state's
 * button goes to the model, and its effect comes back through the same reactions. scope_ holds the
 * reactions and signal connections, and the destructor releases it before it stops the model.
 */
#include "tevra/presentation/features/kiosk/kiosk/view/kiosk_view.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::kiosk {
namespace {

constexpr int kSmallWindow = 600;

// Replaces the first mark only; a translation without it comes back unchanged, and the unit is
// then not named.
std::string fillInUnit(std::string text, const std::string& unit) {
  const std::string mark = "{unit}";
  if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), unit);
  return text;
}

// The empty state's look, as compared between rebuilds.
auto shapeOf(const KioskEmptyState& s) {
  // Every field that rebuildEmptyState draws has to be listed here; a change in one left out would
  // not lead to a rebuild.
  return std::make_tuple(static_cast<int>(s.kind), s.icon, s.titleKey, s.messageKey, s.buttonKey, s.organizationLabel);
}

class KioskView final : public Gtk::Stack {
 public:
  // model_ is built with scheduler_, so scheduler_ has to stay declared before it. Only the facts
  // and actions are moved out here; the grid options and the builders remain in `options` for
  // buildGridPage.
  explicit KioskView(KioskViewOptions options)
      : scheduler_(options.scheduler ? *options.scheduler : base::async::Scheduler::current()),
        model_(std::move(options.facts), std::move(options.actions), scheduler_) {
    set_name("kioskView");
    set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);

    auto* spinner = ui::named<Gtk::Spinner>("kioskSpinner");
    spinner->set_size_request(48, 48);
    // Drawn at 32 px, GTK's largest for it: shown while a kiosk's rooms load, it would load the SVG renderer.
    spinner->get_style_context()->add_class("prerendered-spinner");
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    add(*spinner, "spinner");

    // Ownership passes from the unique_ptr to the stack: a managed widget is destroyed with its
    // container.
    add(*Gtk::manage(buildGridPage(options).release()), "grid");

    empty_ = ui::named<Gtk::Box>("kioskEmptyState", Gtk::ORIENTATION_VERTICAL, 16);
    empty_->set_halign(Gtk::ALIGN_CENTER);
    empty_->set_valign(Gtk::ALIGN_CENTER);
    add(*empty_, "empty");
    show_all();

    // Has to come before afterFirstFrame below, which does nothing on a model that has not been
    // started.
    model_.start();
    scope_.react([this] { return model_.body(); },
                 [this, spinner](KioskBody body) {
                   const char* name = body == KioskBody::grid ? "grid" : body == KioskBody::empty ? "empty" : "spinner";
                   set_visible_child(name);
                   // The spinner is animated only while its page shows.
                   if (body == KioskBody::spinner)
                     spinner->start();
                   else
                     spinner->stop();
                 });
    // Leaving the empty state turns the value into the default shape, and the rebuild that follows
    // then only clears the box.
    scope_.react(
        [this] {
          // Read only while the empty state shows: a grid page does not follow what it would say.
          return model_.body() == KioskBody::empty ? shapeOf(model_.emptyState()) : shapeOf(KioskEmptyState{});
        },
        [this](const auto&) { rebuildEmptyState(); });
    // The callback uses `this`, so it is kept in the scope that the destructor releases.
    scope_.keep(ui::afterNextFrame(scheduler_, [this] { model_.afterFirstFrame(); }));
  }

  // The callbacks in scope_ use the model and raw pointers to child widgets, so they go while all
  // of these still exist, and before stop() runs its actions.
  ~KioskView() override {
    scope_.release();
    model_.stop();
  }

  KioskViewModel& model() { return model_; }

 private:
  // Runs in the constructor before the model is started. It moves options.grid away, so it can be
  // called only once for a set of options. The callbacks made here keep raw pointers to children
  // that the page owns.
  std::unique_ptr<Gtk::Widget> buildGridPage(KioskViewOptions& options) {
    auto page = std::make_unique<Gtk::Overlay>();
    page->set_name("kioskGridPage");
    auto* scroll = ui::named<Gtk::ScrolledWindow>("kioskGridScroll");
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->set_halign(Gtk::ALIGN_FILL);
    auto* smallTitle = ui::named<Gtk::Label>("kioskSmallTitle", ui::tr("tevra.page.title.kiosk"));
    smallTitle->set_halign(Gtk::ALIGN_START);
    smallTitle->get_style_context()->add_class("kiosk-small-title");
    // Keeps the constructor's show_all() from revealing the title; its visibility is left to the
    // size handler at the end of this method.
    smallTitle->set_no_show_all(true);
    column->pack_start(*smallTitle, Gtk::PACK_SHRINK);
    // The order of the list is the order on the page. An empty builder is skipped, and one that
    // returns null adds nothing.
    for (auto* builder : {&options.banner, &options.newEventCards}) {
      if (!*builder) continue;
      if (auto part = (*builder)()) column->pack_start(*Gtk::manage(part.release()), Gtk::PACK_SHRINK);
    }
    // A care unit left out of the answers has no card to say so: the page says it, for as long as it lasts.
    auto* unread = ui::named<Gtk::Label>("kioskUnreadCareUnits");
    unread->set_halign(Gtk::ALIGN_START);
    unread->set_xalign(0);
    unread->set_line_wrap(true);
    unread->get_style_context()->add_class("kiosk-unread-care-units");
    // As with the small title, show_all() must not reveal an empty label; the reaction below shows
    // it only when there are units to name.
    unread->set_no_show_all(true);
    column->pack_start(*unread, Gtk::PACK_SHRINK);
    scope_.react([this] { return model_.unreadCareUnits(); },
                 [unread](const std::vector<std::string>& units) {
                   std::string text;
                   for (const auto& unit : units) {
                     // One line for each unit, with no line break after the last.
                     if (!text.empty()) text += '\n';
                     text += fillInUnit(ui::tr("tevra.kiosk.unread_care_unit"), unit);
                   }
                   unread->set_text(text);
                   unread->set_visible(!units.empty());
                 });
    auto* heading = ui::named<Gtk::Label>("kioskRoomsHeading", ui::tr("tevra.rooms_under_monitoring"));
    heading->set_halign(Gtk::ALIGN_START);
    heading->get_style_context()->add_class("title-large");
    // Both titles follow a switch of language.
    ui::bind(scope_, heading->property_label(), [] { return ui::tr("tevra.rooms_under_monitoring"); });
    ui::bind(scope_, smallTitle->property_label(), [] { return ui::tr("tevra.page.title.kiosk"); });
    column->pack_start(*heading, Gtk::PACK_SHRINK);
    // The rows that fit are those of the page's height, not of the grid's own (which grows with its rows).
    if (!options.grid.bodyHeight) {
      // Set only if the caller gave no height of its own, and before options.grid is moved into
      // the grid. The raw pointer is to the page that contains the grid.
      options.grid.bodyHeight = [p = page.get()] { return static_cast<double>(p->get_allocated_height()); };
    }
    column->pack_start(*Gtk::manage(makeKioskGrid(std::move(options.grid)).release()), Gtk::PACK_SHRINK);
    // The last row scrolls clear of the badge.
    auto* bottom = Gtk::make_managed<Gtk::Box>();
    bottom->set_size_request(-1, 96);
    column->pack_start(*bottom, Gtk::PACK_SHRINK);
    scroll->add(*column);
    page->add(*scroll);
    if (options.followUpBadge) {
      if (auto badge = options.followUpBadge()) {
        badge->set_halign(Gtk::ALIGN_END);
        badge->set_valign(Gtk::ALIGN_START);
        // The badge lies on the overlay and not in the scrolled column, so it stays in its corner
        // while the rows move.
        page->add_overlay(*Gtk::manage(badge.release()));
      }
    }
    // Runs at each allocation but touches the title only when the width crosses the limit: it
    // shows at 599 and is hidden at 600.
    scope_.connect(page->signal_size_allocate(), [smallTitle](Gtk::Allocation& a) {
      const bool small = a.get_width() < kSmallWindow;
      if (small != smallTitle->get_visible()) smallTitle->set_visible(small);
    });
    return page;
  }

  // Clears the box first and fills it only if the empty state shows, so nothing of an earlier
  // state remains.
  void rebuildEmptyState() {
    // The parts are taken out of the box before emptyParts_ destroys them.
    for (auto* child : empty_->get_children()) empty_->remove(*child);
    emptyParts_.clear();
    // Read untracked, so that the rebuild itself adds no dependencies; what triggers it is decided
    // by the reaction in the constructor alone.
    if (base::rx::untracked([this] { return model_.body(); }) != KioskBody::empty) return;
    const auto state = base::rx::untracked([this] { return model_.emptyState(); });
    // The box displays the widget, while emptyParts_ keeps owning it; the parts are not managed,
    // so the next rebuild can destroy them by clearing the vector.
    auto add = [this](std::unique_ptr<Gtk::Widget> w) {
      empty_->pack_start(*w, Gtk::PACK_SHRINK);
      emptyParts_.push_back(std::move(w));
    };
    auto icon = std::make_unique<Gtk::Image>();
    icon->set_from_icon_name(state.icon + "-symbolic", Gtk::ICON_SIZE_DIALOG);
    icon->set_pixel_size(96);
    add(std::move(icon));
    auto title = std::make_unique<Gtk::Label>(ui::tr(state.titleKey));
    title->set_name("kioskEmptyTitle");
    title->get_style_context()->add_class("title-large");
    add(std::move(title));
    auto message = std::make_unique<Gtk::Label>(ui::tr(state.messageKey));
    message->set_name("kioskEmptyMessage");
    message->set_line_wrap(true);
    message->set_justify(Gtk::JUSTIFY_CENTER);
    add(std::move(message));
    // The model gives a button key only for a missing selection and a failed load; the other kinds
    // have no button.
    if (!state.buttonKey.empty()) {
      auto button = std::make_unique<Gtk::Button>(ui::tr(state.buttonKey));
      button->set_name("kioskEmptyButton");
      button->set_halign(Gtk::ALIGN_CENTER);
      button->set_image_from_icon_name(state.kind == KioskEmptyKind::loadFailed ? "view-refresh-symbolic"
                                                                                : "checkbox-checked-symbolic");
      button->set_always_show_image(true);
      // The model works out its state again on the press, so the action fits the moment of the
      // press and not that of the rebuild.
      scope_.connect(button->signal_clicked(), [this] { model_.pressEmptyStateButton(); });
      add(std::move(button));
    }
    if (!state.organizationLabel.empty()) {
      auto line =
          std::make_unique<Gtk::Label>(ui::tr("tevra.rooms_empty.organization") + " : " + state.organizationLabel);
      line->set_name("kioskEmptyOrganization");
      line->get_style_context()->add_class("dim-label");
      add(std::move(line));
    }
    // The parts were made after the constructor's show_all(), so they have to be shown here.
    empty_->show_all();
  }

  base::async::Scheduler& scheduler_;
  KioskViewModel model_;
  // Owned by the stack, which it was added to as a managed widget.
  Gtk::Box* empty_ = nullptr;
  std::vector<std::unique_ptr<Gtk::Widget>> emptyParts_;
  ui::Scope scope_;  // last: reactions and connections go first
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKioskView(KioskViewOptions options) {
  return std::make_unique<KioskView>(std::move(options));
}

// `view` must come from makeKioskView; for another widget the cast throws std::bad_cast. The
// reference is valid as long as the view lives.
KioskViewModel& kioskViewModel(Gtk::Widget& view) { return dynamic_cast<KioskView&>(view).model(); }

}  // namespace tevra::kiosk
