/*
 * Builds the ticket page from a fixed header, a filter bar and a body that changes with the
 * store's state. The header is made once, while the other two are Observers, rebuilt when the
 * store values they read change. Clicks go the other way: they set a filter, start a load or
 * launch a coroutine that waits for a dialog or panel. Opening or creating a ticket ends in the
 * same panel coroutine, which reloads the list afterwards. Since coroutines can outlast the
 * widget, they take a token from the scope before waiting and test it before touching members
 * again.
 */
#include "tevra/presentation/features/ticketing/tickets_screen.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/textview.h>

#include <vector>

#include "base/rx/batch.h"
#include "tevra/presentation/features/ticketing/components/ticket_card.h"
#include "tevra/presentation/features/ticketing/components/ticket_create_dialog.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/presentation/features/ticketing/ticket_detail_screen.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/karvo_scaffold.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/services/tracking/event_tracking_service.h"

namespace tevra::presentation::features::ticketing {

namespace {

// The screen name sent with user actions; the screen-open event uses a different one,
// "ticketing_list".
constexpr const char* kTicketScreen = "ticketing";

// The shared check icon of both filters, before the chosen label.
Gtk::Widget* activeFilterCheckIcon() {
  // The filled check, tinted dark navy (the tint replaces the asset's colours), 2 pixels above and below.
  auto* icon = ui::tevraSvgPicture(ui::iconAsset("check_icon_filled"), 16, 0xFF0B1F3A);
  icon->set_margin_top(2);
  icon->set_margin_bottom(2);
  return icon;
}

// Returns a managed row of icon and text, so the button it is added to takes ownership. It is
// shown here already and needs no show_all from the caller.
Gtk::Widget* iconLabelButtonContent(const char* icon, const std::string& text) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

// Owns the connections and Observers whose callbacks capture `this`, so teardown order matters:
// see the destructor and the position of scope_.
class TicketsScreen final : public Gtk::Box {
 public:
  // A given store is shared with the caller, otherwise the screen makes its own. FleetStore is
  // optional: when it is not registered, fleet_ is null and the header has no subtitle. Tracking
  // passed in replaces the default as a whole, even if one of its functions is empty.
  TicketsScreen(ulvi::di::ServiceLocator& locator, TicketsScreenOptions options)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        store_(options.store ? options.store : TicketsStore::create()),
        fleet_(locator.isRegistered<ulvi::FleetStore>() ? locator.get<ulvi::FleetStore>() : nullptr),
        tracking_(options.tracking ? *options.tracking : defaultTicketTracking()) {
    set_name("ticketsScreen");
    get_style_context()->add_class("tickets-screen");
    pack_start(*header(), Gtk::PACK_SHRINK);
    // The filter bar and the body are separate Observers, so the start or end of a load rebuilds
    // the body and leaves the dropdowns alone.
    filterBar_ = std::make_unique<ui::Observer>([this] { return filterBar(); });
    pack_start(*filterBar_, Gtk::PACK_SHRINK);
    body_ = std::make_unique<ui::Observer>([this] { return body(); });
    pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    // Either tracking function may be unset, and calling an empty std::function throws, hence the
    // test before each call.
    if (tracking_.screenOpen) tracking_.screenOpen("ticketing_list");
    // After the first frame, once.
    scope_.connect(signal_map(), [this] {
      // The map signal fires again whenever the widget is hidden and shown, so the flag keeps the
      // automatic load to the first time.
      if (loadedOnce_) return;
      loadedOnce_ = true;
      // Waiting for the idle phase lets pending drawing go first. Returning false removes the idle
      // source after one run.
      firstLoad_ = Glib::signal_idle().connect([this] {
        store_->loadTickets().detach();
        return false;
      });
    });
  }

  // The idle callback holds a plain `this`, and a sigc::connection does not disconnect when it is
  // destroyed. Without this call, a screen closed before the idle phase would be used after its
  // end.
  ~TicketsScreen() override { firstLoad_.disconnect(); }

 private:
  // Runs once from the constructor, outside any Observer, so its texts are those of the moment the
  // screen was made. Only the refresh button changes later, through the reaction on isLoading.
  Gtk::Widget* header() {
    auto* row = ui::named<Gtk::Box>("ticketsHeader", Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* title = ui::named<Gtk::Label>("ticketsTitle", ui::tr("admin.page.title.ticketing"));
    title->set_xalign(0);
    title->get_style_context()->add_class("headline-small");
    texts->pack_start(*title, Gtk::PACK_SHRINK);
    const std::string subtitle = subtitleText();
    // No label is added for an empty subtitle, so the title does not carry a blank line below it.
    if (!subtitle.empty()) {
      auto* line = ui::named<Gtk::Label>("ticketsSubtitle", subtitle);
      line->set_xalign(0);
      line->get_style_context()->add_class("dim-label");
      texts->pack_start(*line, Gtk::PACK_SHRINK);
    }
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* create = ui::named<Gtk::Button>("ticketsNewButton");
    create->add(*iconLabelButtonContent("list-add-symbolic", ui::tr("ticketing.action.new")));
    create->get_accessible()->set_name(ui::tr("ticketing.action.new"));
    create->get_style_context()->add_class("suggested-action");
    create->set_valign(Gtk::ALIGN_CENTER);
    // The click handler cannot wait for a coroutine, so the task is detached and runs on by
    // itself.
    create->signal_clicked().connect([this] { openCreate().detach(); });
    // With pack_end the first widget packed sits outermost: this button stays at the far end and
    // the refresh button lands beside it, on the inner side.
    row->pack_end(*create, Gtk::PACK_SHRINK);
    // The list by hand: tickets answered or closed elsewhere show without leaving the screen.
    auto* refresh = ui::named<Gtk::Button>("ticketsRefreshButton");
    refresh->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
    refresh->set_relief(Gtk::RELIEF_NONE);
    refresh->set_valign(Gtk::ALIGN_CENTER);
    refresh->set_tooltip_text(ui::tr("ticketing.action.refresh"));
    // The button shows only an icon, so assistive tools need this name.
    refresh->get_accessible()->set_name(ui::tr("ticketing.action.refresh"));
    scope_.connect(refresh->signal_clicked(), [this] { store_->loadTickets().detach(); });
    // The button is disabled during a load, whoever started it, so a second one cannot be started
    // from here meanwhile. The raw pointer holds because scope_, a member, is destroyed before the
    // Box base that holds the row.
    scope_.react([this] { return store_->isLoading(); }, [refresh](bool loading) { refresh->set_sensitive(!loading); });
    row->pack_end(*refresh, Gtk::PACK_SHRINK);
    return row;
  }

  // Prefers the customer name, then the organization's label, and gives an empty text without a
  // fleet store or a current organization. A customer name that is present but empty is returned
  // as it is, which also means no subtitle. The reads are untracked, so they subscribe nothing
  // that happens to be observing when the header is built.
  std::string subtitleText() const {
    if (!fleet_) return {};
    return base::rx::untracked([&]() -> std::string {
      auto organization = fleet_->currentOrganization();
      if (!organization) return {};
      if (auto name = organization->erpCustomerName()) return *name;
      return organization->organizationLabel();
    });
  }

  // Both filter values are read from the store here, which ties the bar to them: a selection
  // changes the store, and the rebuilt bar then shows the new label. The dropdowns keep no
  // selection of their own.
  std::unique_ptr<Gtk::Widget> filterBar() {
    const TicketScope scope = store_->scope();
    const TicketStatusFilter status = store_->status();
    auto bar = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar->set_name("ticketsFilterBar");
    bar->set_halign(Gtk::ALIGN_START);

    // The order of both label lists must match the numeric values of their enums, because the enum
    // is cast to an index below and a chosen index is cast back. For instance, if closed has the
    // value 1, its label must be the second in statusLabels. A new enumerator needs its place in
    // the list too, or the lookup runs past the end.
    std::vector<std::string> scopeLabels;
    for (TicketScope s : {TicketScope::mine, TicketScope::org})
      scopeLabels.push_back(ui::tr("ticketing.scope." + std::string(ticketScopeName(s))));
    std::vector<std::string> statusLabels;
    for (TicketStatusFilter s : {TicketStatusFilter::open, TicketStatusFilter::closed, TicketStatusFilter::all})
      statusLabels.push_back(ui::tr("ticketing.status." + std::string(ticketStatusFilterName(s))));
    const std::string scopeLabel = scopeLabels[static_cast<std::size_t>(scope)];
    const std::string statusLabel = statusLabels[static_cast<std::size_t>(status)];
    // The callbacks capture the shared pointer instead of `this`, so they keep the store alive and
    // need nothing from the screen.
    auto store = store_;
    auto* scopeDropdown = ui::commonDropdownButton(
        "ticketsScopeDropdown", {.items = scopeLabels,
                                 .isSelected = [scopeLabel](const std::string& item) { return item == scopeLabel; },
                                 .onSelect =
                                     [store, scopeLabels](const std::string& item) {
                                       // The dropdown reports the chosen text, not its position,
                                       // so the index is found by comparing labels. The
                                       // translations within one list must therefore differ from
                                       // each other.
                                       for (std::size_t i = 0; i < scopeLabels.size(); ++i)
                                         if (scopeLabels[i] == item) store->setScope(static_cast<TicketScope>(i));
                                     },
                                 .label = scopeLabel,
                                 .leading = activeFilterCheckIcon(),
                                 .width = 180,
                                 .backgroundClass = "ticket-filter-active",
                                 .onSelectAll = {},
                                 .onSelectNone = {}});
    auto* statusDropdown = ui::commonDropdownButton(
        "ticketsStatusDropdown", {.items = statusLabels,
                                  .isSelected = [statusLabel](const std::string& item) { return item == statusLabel; },
                                  .onSelect =
                                      [store, statusLabels](const std::string& item) {
                                        for (std::size_t i = 0; i < statusLabels.size(); ++i)
                                          if (statusLabels[i] == item)
                                            store->setStatus(static_cast<TicketStatusFilter>(i));
                                      },
                                  .label = statusLabel,
                                  .leading = activeFilterCheckIcon(),
                                  .width = 160,
                                  .backgroundClass = "ticket-filter-active",
                                  .onSelectAll = {},
                                  .onSelectNone = {}});
    bar->pack_start(ui::asWidget(*scopeDropdown), Gtk::PACK_SHRINK);
    bar->pack_start(ui::asWidget(*statusDropdown), Gtk::PACK_SHRINK);
    bar->show_all();
    return bar;
  }

  // Chooses one of four views, in the order loading, error, list, empty. Every store value is read
  // before the first return, so the Observer depends on all of them whichever view is built;
  // reading them inside the branches would tie it only to those on the path taken. The scope is
  // read for that reason alone, its value is not used.
  std::unique_ptr<Gtk::Widget> body() {
    const bool loading = store_->isLoading();
    const auto& error = store_->errorMessage();
    const auto& tickets = store_->tickets();
    const TicketStatusFilter status = store_->status();
    (void)store_->scope();
    const bool empty = tickets.empty();
    // The spinner appears only while there is nothing to show; a reload with tickets present keeps
    // the list on screen. Testing this before the error means a retry shows the spinner even if
    // the old error is still set.
    if (loading && empty) {
      auto spinner = std::make_unique<Gtk::Spinner>();
      spinner->set_name("ticketsLoading");
      spinner->set_size_request(40, 40);
      spinner->set_halign(Gtk::ALIGN_CENTER);
      spinner->set_valign(Gtk::ALIGN_CENTER);
      spinner->start();
      spinner->show();
      return spinner;
    }
    // Only an empty list gives way to the error block; after a failed reload, tickets still in the
    // store stay visible.
    if (error && empty) {
      auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      block->set_name("ticketsError");
      block->set_halign(Gtk::ALIGN_CENTER);
      block->set_valign(Gtk::ALIGN_CENTER);
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("dialog-error-symbolic", Gtk::ICON_SIZE_DIALOG);
      icon->set_pixel_size(48);
      block->pack_start(*icon, Gtk::PACK_SHRINK);
      block->pack_start(*ui::named<Gtk::Label>("ticketsErrorText", *error), Gtk::PACK_SHRINK);
      auto* retry = ui::named<Gtk::Button>("ticketsRetryButton");
      retry->add(*iconLabelButtonContent("view-refresh-symbolic", ui::tr("common.retry")));
      retry->get_accessible()->set_name(ui::tr("common.retry"));
      retry->set_halign(Gtk::ALIGN_CENTER);
      // The retry handler holds the store itself, because the load it starts can replace this
      // block, button included.
      auto store = store_;
      retry->signal_clicked().connect([store] { store->loadTickets().detach(); });
      block->pack_start(*retry, Gtk::PACK_SHRINK);
      block->show_all();
      return block;
    }
    if (!empty) {
      auto scroller = std::make_unique<Gtk::ScrolledWindow>();
      scroller->set_name("ticketsListScroller");
      // Never scrolling sideways holds the cards to the available width; only the height scrolls.
      scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      auto* list = ui::named<Gtk::Box>("ticketsList", Gtk::ORIENTATION_VERTICAL, 8);
      // A plain Box has no list meaning for assistive tools, so the role is set by hand.
      list->get_accessible()->set_role(Atk::ROLE_LIST);
      for (const Ticket& ticket : tickets) {
        // The id is copied because the click comes later, when a reload may have replaced the
        // ticket this reference points to.
        const std::int64_t id = ticket.id;
        list->pack_start(*makeTicketCard(ticket, [this, id] { openTicketPanel(id).detach(); }), Gtk::PACK_SHRINK);
      }
      scroller->add(*list);
      scroller->show_all();
      return scroller;
    }
    // Reached with no tickets, no load running and no error. The message depends on the status
    // filter, not on the scope.
    auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    block->set_name("ticketsEmpty");
    block->set_halign(Gtk::ALIGN_CENTER);
    block->set_valign(Gtk::ALIGN_CENTER);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("mail-unread-symbolic", Gtk::ICON_SIZE_DIALOG);
    icon->set_pixel_size(64);
    icon->get_style_context()->add_class("dim-label");
    block->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* text = ui::named<Gtk::Label>("ticketsEmptyText",
                                       ui::tr("ticketing.empty." + std::string(ticketStatusFilterName(status))));
    text->set_justify(Gtk::JUSTIFY_CENTER);
    block->pack_start(*text, Gtk::PACK_SHRINK);
    block->show_all();
    return block;
  }

  // Shows one ticket in the slide-in panel, waits until it is closed and then reloads the list, so
  // changes made in the panel appear on the cards. Without an overlay host above this widget it
  // does nothing.
  base::async::Task<void> openTicketPanel(std::int64_t id) {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) co_return;
    // Taken before the wait, while `this` is certainly valid. The screen may be destroyed while
    // the panel is open, so after the await the token must be tested before any member is used.
    auto alive = scope_.token();
    // A local copy lets the builder and the detail screen work without reaching back into this
    // object.
    auto tracking = tracking_;
    // Named, not temporaries of the await (g++ 12 destroys those twice).
    ui::DialogBuilder build = [id, tracking](ui::DialogHandle handle) {
      TicketDetailScreenOptions options;
      options.ticketId = id;
      options.inPanel = true;
      options.tracking = tracking;
      // Leaving the detail screen closes the panel through its handle, and that is what lets the
      // await below finish.
      options.onLeave = [handle] { handle.close(); };
      return makeTicketDetailScreen(std::move(options));
    };
    auto shown = ui::TevraDialogManager::showSlideDialog(*host, std::move(build), "TicketDetail");
    co_await std::move(shown);
    if (!alive) co_return;
    store_->loadTickets().detach();
  }

  // Runs the whole creation: report the opening, wait for the dialog, report the new ticket, then
  // show it. The host is looked up first, so no event is sent when the dialog cannot open.
  base::async::Task<void> openCreate() {
    auto* host = ui::OverlayHost::of(*this);
    if (!host) co_return;
    auto alive = scope_.token();
    if (tracking_.userAction) tracking_.userAction("ticketing_open_create_dialog", kTicketScreen, std::nullopt);
    auto dialog = openTicketCreateDialog(*host, store_, std::nullopt);
    const std::optional<std::int64_t> id = co_await std::move(dialog);
    // No id means the dialog ended without a ticket, so neither the second event nor the panel
    // follows. The token comes first because tracking_ below is a member.
    if (!alive || !id) co_return;
    if (tracking_.userAction)
      tracking_.userAction("ticketing_create_ticket", kTicketScreen, "ticketId=" + std::to_string(*id));
    // The list is not reloaded here: openTicketPanel does it once the panel closes.
    co_await openTicketPanel(*id);
  }

  std::shared_ptr<TicketsStore> store_;
  std::shared_ptr<ulvi::FleetStore> fleet_;
  TicketTracking tracking_;
  std::unique_ptr<ui::Observer> filterBar_;
  std::unique_ptr<ui::Observer> body_;
  bool loadedOnce_ = false;
  sigc::connection firstLoad_;
  // Members are destroyed in reverse order, so being last makes this the first to go: its
  // connections and token end while the Observers and the store still exist. Keep new members
  // above it.
  ui::Scope scope_;  // last
};

}  // namespace

// The functions capture nothing, so copies of the result can outlive the screen that asked for it.
TicketTracking defaultTicketTracking() {
  return TicketTracking{
      .screenOpen =
          [](const std::string& screen) { ulvi::EventTrackingService::trackScreenOpenStatic(screen).detach(); },
      .userAction =
          [](const std::string& action, const std::string& screen, const std::optional<std::string>& details) {
            ulvi::EventTrackingService::trackUserActionStatic(action, screen, details).detach();
          }};
}

// The flag is read before the options are moved into the screen. The frame receives the title as a
// translation key, unlike the header, which translates the same key itself.
std::unique_ptr<Gtk::Widget> makeTicketsScreen(ulvi::di::ServiceLocator& locator, TicketsScreenOptions options) {
  const bool frame = options.frame;
  auto screen = std::make_unique<TicketsScreen>(locator, std::move(options));
  if (!frame) return screen;
  return ui::makeKarvoScaffold(std::move(screen), {.title = "admin.page.title.ticketing", .backgroundClass = ""});
}

}  // namespace tevra::presentation::features::ticketing
