/*
 * Shows the form for a new ticket, sends it through the store and hands the new id back to the
 * coroutine that opened the dialog. The category, the priority and the busy flag live in
 * observables: the two dropdowns are rebuilt from them by observers, and a reaction switches the
 * buttons. Submitting checks the form, raises the busy flag, awaits the store, and then either
 * closes the dialog or shows a notice. The facts of a room are copied into a plain struct
 * beforehand, so the dialog holds neither the room nor the fleet.
 */
#include "tevra/presentation/features/ticketing/components/ticket_create_dialog.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <any>

#include "base/json/json.h"
#include "base/rx/batch.h"
#include "base/rx/observable.h"
#include "tevra/presentation/features/ticketing/store/tickets_store.h"
#include "tevra/presentation/features/ticketing/utils/delta_to_html.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/core/models/observables/observable_roomset.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/presentation/rich_text/view/rich_text_editor.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/dropdown_button.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::presentation::features::ticketing {

namespace {

Gtk::Image* createIcon(const char* name, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  // The pixel size set next takes precedence over the named icon size in GTK, so the size passed
  // in is the one that counts.
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  return image;
}

Gtk::Label* fieldLabel(const std::string& key) {
  auto* label = Gtk::make_managed<Gtk::Label>(ui::tr(key));
  label->set_xalign(0);
  label->get_style_context()->add_class("title-small");
  return label;
}

// Holds the form's state and the widgets its handlers need later. The raw widget pointers stay
// null until build() has run, so nothing may use them before that.
class TicketCreateDialog final : public Gtk::Box {
 public:
  TicketCreateDialog(ui::DialogHandle handle, std::shared_ptr<TicketsStore> store, std::optional<TicketRoomFacts> room)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        handle_(std::move(handle)),
        store_(std::move(store)),
        room_(std::move(room)),
        editor_({.key = "ticketCreateDescription",
                 .headingButton = true,
                 .quoteButton = true,
                 .dividers = true,
                 .placeholder = {},
                 .minHeight = 180,
                 .maxHeight = 280}) {
    set_name("ticketCreateDialog");
    get_style_context()->add_class("ticket-create-dialog");
    build();
    // The prefill has to follow build(), because detail_ is null until then. Setting the text also
    // fires the changed handler, which reads detailError_; that label exists and is hidden by now,
    // so no error appears.
    if (room_) {
      category_.set(TicketCategory::sensorConfig);
      detail_->set_text(initialSubjectDetail(*room_));
      editor_.insertAtStart(sensorFactsText(*room_));
    }
  }

 private:
  // Creates the header, the scrolling form and the footer, then hides the parts that start out
  // invisible, and last connects the busy reaction, whose handler uses buttons from both header
  // and footer.
  void build() {
    // Header.
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->get_style_context()->add_class("ticket-create-header");
    auto* ticketIcon = createIcon("mail-unread-symbolic", 22);
    ticketIcon->get_style_context()->add_class("primary-icon");
    header->pack_start(*ticketIcon, Gtk::PACK_SHRINK);
    auto* title = ui::named<Gtk::Label>("ticketCreateTitle", ui::tr("ticketing.create.title"));
    title->set_xalign(0);
    title->get_style_context()->add_class("title-medium");
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    close_ = ui::named<Gtk::Button>("ticketCreateCloseButton");
    close_->set_relief(Gtk::RELIEF_NONE);
    close_->set_image(*createIcon("window-close-symbolic", 18));
    close_->set_tooltip_text(ui::tr("common.cancel"));
    close_->get_accessible()->set_name(ui::tr("common.cancel"));
    close_->signal_clicked().connect([this] { handle_.close(); });
    header->pack_end(*close_, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

    // Form.
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    // The form never scrolls sideways, so its width follows the dialog; a vertical bar appears
    // only when the height runs out.
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // Without this a scrolled window asks only for its small minimum height, and the form would
    // open squashed.
    scroller->set_propagate_natural_height(true);
    auto* form = ui::named<Gtk::Box>("ticketCreateForm", Gtk::ORIENTATION_VERTICAL, 8);
    form->get_style_context()->add_class("ticket-create-form");
    form->pack_start(*fieldLabel("ticketing.field.category"), Gtk::PACK_SHRINK);
    // The observer runs the builder again when the category it reads changes, so the button's text
    // and the marked item follow category_ with no update code here.
    categoryDropdown_ = std::make_unique<ui::Observer>([this] { return categoryDropdown(); });
    categoryDropdown_->set_halign(Gtk::ALIGN_START);
    form->pack_start(*categoryDropdown_, Gtk::PACK_SHRINK);

    auto* subjectLabel = fieldLabel("ticketing.field.subject_details");
    form->pack_start(*subjectLabel, Gtk::PACK_SHRINK);
    detail_ = ui::named<Gtk::Entry>("ticketCreateSubjectField");
    detail_->set_icon_from_icon_name("format-justify-left-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    detail_->get_accessible()->set_name(ui::tr("ticketing.field.subject_details"));
    subjectLabel->set_mnemonic_widget(*detail_);
    // Enter in the subject field moves on to the description and does not submit.
    detail_->signal_activate().connect([this] { editor_.textView().grab_focus(); });
    detail_->signal_changed().connect([this] {
      // Typing checks the field again only while the error is showing. A fresh form therefore
      // stays quiet until the first submit, and after a failed one the error goes as soon as a
      // non-blank character is entered.
      if (detailError_->get_visible()) validateDetail();
    });
    form->pack_start(*detail_, Gtk::PACK_SHRINK);
    detailError_ = ui::named<Gtk::Label>("ticketCreateSubjectError", ui::tr("common.required"));
    detailError_->set_xalign(0);
    detailError_->get_style_context()->add_class("error");
    form->pack_start(*detailError_, Gtk::PACK_SHRINK);
    auto* hint = ui::named<Gtk::Label>("ticketCreateSubjectHint", ui::tr("ticketing.field.subject_details_hint"));
    hint->set_xalign(0);
    hint->set_line_wrap(true);
    hint->get_style_context()->add_class("dim-label");
    form->pack_start(*hint, Gtk::PACK_SHRINK);

    form->pack_start(*fieldLabel("ticketing.field.description"), Gtk::PACK_SHRINK);
    auto* description = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    description->get_style_context()->add_class("ticket-description-box");
    auto* tools = Gtk::make_managed<Gtk::ScrolledWindow>();
    // The toolbar scrolls sideways when the dialog is narrow, so its buttons do not set a minimum
    // width for the whole form.
    tools->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    tools->set_propagate_natural_height(true);
    tools->add(editor_.toolbar());
    description->pack_start(*tools, Gtk::PACK_SHRINK);
    description->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    description->pack_start(editor_.area(), Gtk::PACK_EXPAND_WIDGET);
    editor_.textView().get_accessible()->set_name(ui::tr("ticketing.field.description"));
    form->pack_start(*description, Gtk::PACK_SHRINK);

    auto* priorityRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    priorityRow->pack_start(*createIcon("emblem-important-symbolic", 18), Gtk::PACK_SHRINK);
    priorityRow->pack_start(*fieldLabel("ticketing.field.priority"), Gtk::PACK_SHRINK);
    priorityDropdown_ = std::make_unique<ui::Observer>([this] { return priorityDropdown(); });
    priorityRow->pack_start(*priorityDropdown_, Gtk::PACK_SHRINK);
    form->pack_start(*priorityRow, Gtk::PACK_SHRINK);
    scroller->add(*form);
    pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

    // Footer.
    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    footer->get_style_context()->add_class("ticket-create-footer");
    footer->set_halign(Gtk::ALIGN_END);
    cancel_ = ui::named<Gtk::Button>("ticketCreateCancelButton", ui::tr("common.cancel"));
    cancel_->set_relief(Gtk::RELIEF_NONE);
    cancel_->signal_clicked().connect([this] { handle_.close(); });
    footer->pack_start(*cancel_, Gtk::PACK_SHRINK);
    submit_ = ui::named<Gtk::Button>("ticketCreateSubmitButton");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    submitIcon_ = createIcon("mail-send-symbolic", 16);
    submitRing_ = Gtk::make_managed<Gtk::Spinner>();
    submitRing_->set_size_request(16, 16);
    content->pack_start(*submitIcon_, Gtk::PACK_SHRINK);
    content->pack_start(*submitRing_, Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("ticketing.create.submit")), Gtk::PACK_SHRINK);
    submit_->add(*content);
    submit_->get_accessible()->set_name(ui::tr("ticketing.create.submit"));
    submit_->get_style_context()->add_class("suggested-action");
    // Nothing awaits this coroutine, so it has to deal by itself with the dialog going away while
    // it waits.
    submit_->signal_clicked().connect([this] { submit().detach(); });
    footer->pack_start(*submit_, Gtk::PACK_SHRINK);
    pack_start(*footer, Gtk::PACK_SHRINK);
    show_all();
    // These two are hidden by hand after the show_all() above, and the flag keeps any later
    // show_all() on a parent from bringing them back.
    detailError_->set_no_show_all(true);
    detailError_->hide();
    submitRing_->set_no_show_all(true);
    submitRing_->hide();

    // While a request is running the close, cancel and submit buttons are insensitive, and the
    // send icon gives way to the spinner. The spinner is stopped as well as hidden, so it does not
    // go on animating unseen.
    scope_.react([this] { return submitting_.get(); },
                 [this](bool busy) {
                   close_->set_sensitive(!busy);
                   cancel_->set_sensitive(!busy);
                   submit_->set_sensitive(!busy);
                   submitIcon_->set_visible(!busy);
                   submitRing_->set_visible(busy);
                   if (busy)
                     submitRing_->start();
                   else
                     submitRing_->stop();
                 });
  }

  // Builds the dropdown afresh for the current category. Reading with get() is what ties the
  // surrounding observer to category_.
  std::unique_ptr<Gtk::Widget> categoryDropdown() {
    const TicketCategory chosen = category_.get();
    std::vector<std::string> labels;
    for (TicketCategory c : kTicketCategories) labels.push_back(ui::tr(ticketCategoryLabelKey(c)));
    // The enum value serves as an index, so kTicketCategories must list the categories in the
    // order of their values, starting at 0.
    const std::string current = labels[static_cast<std::size_t>(chosen)];
    auto* check = ui::tevraSvgPicture(ui::iconAsset("check_icon_filled"), 16, 0xFF0B1F3A);
    auto* dropdown = ui::commonDropdownButton(
        "ticketCreateCategoryDropdown", {.items = labels,
                                         .isSelected = [current](const std::string& item) { return item == current; },
                                         .onSelect =
                                             [this, labels](const std::string& item) {
                                               // The dropdown reports the chosen text, which is
                                               // turned back into a position: the text at labels[2]
                                               // selects kTicketCategories[2]. The translated
                                               // labels must therefore differ from one another.
                                               for (std::size_t i = 0; i < labels.size(); ++i)
                                                 if (labels[i] == item) category_.set(kTicketCategories[i]);
                                             },
                                         .label = current,
                                         .leading = check,
                                         .width = 240,
                                         .backgroundClass = "ticket-filter-active",
                                         .onSelectAll = {},
                                         .onSelectNone = {}});
    // The observer expects to own what the builder returns, so the dropdown is wrapped in a box
    // held by a unique_ptr.
    auto holder = std::make_unique<Gtk::Box>();
    holder->pack_start(ui::asWidget(*dropdown), Gtk::PACK_SHRINK);
    holder->show_all();
    return holder;
  }

  // Works like the category dropdown, except that the position in the list is itself the priority:
  // picking the third item stores 2.
  std::unique_ptr<Gtk::Widget> priorityDropdown() {
    const int chosen = priority_.get();
    std::vector<std::string> labels;
    // Builds the keys "ticketing.priority.0" to "ticketing.priority.3". priority_ indexes this
    // list unchecked, so it must stay within 0..3; the handler below stores only positions of this
    // list.
    for (int p = 0; p <= 3; ++p) labels.push_back(ui::tr("ticketing.priority." + std::to_string(p)));
    auto* dropdown = ui::commonDropdownButton("ticketCreatePriorityDropdown",
                                              {.items = labels,
                                               .isSelected = [current = labels[static_cast<std::size_t>(chosen)]](
                                                                 const std::string& item) { return item == current; },
                                               .onSelect =
                                                   [this, labels](const std::string& item) {
                                                     if (submitting_.peek()) return;  // ignores input while submitting
                                                     for (std::size_t i = 0; i < labels.size(); ++i)
                                                       if (labels[i] == item) priority_.set(static_cast<int>(i));
                                                   },
                                               .label = labels[static_cast<std::size_t>(chosen)],
                                               .width = 200,
                                               .showBorder = true,
                                               .showSelectAllNone = false,
                                               .backgroundClass = "",
                                               .onSelectAll = {},
                                               .onSelectNone = {}});
    auto holder = std::make_unique<Gtk::Box>();
    holder->pack_start(ui::asWidget(*dropdown), Gtk::PACK_SHRINK);
    holder->show_all();
    return holder;
  }

  // Decides whether the subject detail is filled in, and sets the message and the field's error
  // style to match, so one call both shows and clears the error.
  bool validateDetail() {
    std::string text = detail_->get_text();
    // Text made only of these blanks counts as empty: two spaces fail, " a " passes. Searching
    // byte by byte is sound for UTF-8, since ASCII bytes never occur inside a multi-byte
    // character.
    const bool ok = text.find_first_not_of(" \t\n\r\f\v") != std::string::npos;
    detailError_->set_visible(!ok);
    if (ok)
      detail_->get_style_context()->remove_class("error");
    else
      detail_->get_style_context()->add_class("error");
    return ok;
  }

  void snack(const std::string& key, ui::SnackBarKind kind) {
    // Where no overlay host is found for the dialog, the message is dropped silently.
    if (auto* host = ui::OverlayHost::of(*this)) host->showSnackBar(key, kind);
  }

  // Runs one attempt to create the ticket. Everything up to the co_await works on a live dialog;
  // everything after it must first make sure that the dialog still exists.
  base::async::Task<void> submit() {
    // Ends a second activation that arrives while the first request is still waiting, so one form
    // does not create two tickets.
    if (submitting_.peek()) co_return;
    if (!validateDetail()) co_return;
    // The description has no error label of its own, so an empty one is reported by a notice.
    if (editor_.isEmpty()) {
      snack("common.required", ui::SnackBarKind::error);
      co_return;
    }
    // Raised before the first suspension; otherwise another click could pass the check at the top
    // while the store is working.
    base::rx::action("_TicketCreateDialogState.submit", [&] { submitting_.set(true); });
    // Subject and HTML are built before the wait, so edits made during the request do not change
    // what is sent.
    const std::string subject = buildTicketSubject(category_.peek(), std::string(detail_->get_text()), room_);
    const std::string html = deltaToHtml(deltaFromJson(editor_.toDelta()));
    // The token is taken while the dialog is alive and lets the coroutine ask afterwards whether
    // it still is.
    auto alive = scope_.token();
    // A copy in the coroutine's frame keeps the store alive through the call, even if the dialog
    // and its store_ are destroyed meanwhile.
    auto store = store_;
    auto* host = ui::OverlayHost::of(*this);
    const CreateTicketResult result = co_await store->createTicket(html, priority_.peek(), subject);
    // No member may be touched before this check. If the dialog has gone, the result is dropped,
    // though the ticket may well have been created.
    if (!alive) co_return;
    // Cleared before the outcome is handled, so that after a failure the buttons work again.
    base::rx::action("_TicketCreateDialogState.submit", [&] { submitting_.set(false); });
    switch (result.outcome) {
      case CreateTicketOutcome::createdWithId:
        // This outcome must come with an id, since it is dereferenced unchecked. The any must hold
        // exactly std::int64_t, the type the opener casts to; an int in it would be read as no
        // answer.
        handle_.close(std::any(*result.id));
        break;
      case CreateTicketOutcome::createdWithoutId:
        // Made, but the answer names no ticket: say so and close, so that it is not sent a second time.
        if (host) host->showSnackBar("ticketing.create.created_without_id", ui::SnackBarKind::info);
        handle_.close();
        break;
      // The dialog stays open with its contents, so the user can try again without retyping.
      case CreateTicketOutcome::failed:
        snack("ticketing.create.failure", ui::SnackBarKind::error);
        break;
    }
  }

  ui::DialogHandle handle_;
  std::shared_ptr<TicketsStore> store_;
  std::optional<TicketRoomFacts> room_;
  ulvi::rich_text::RichTextEditor editor_;
  base::rx::Observable<TicketCategory> category_{TicketCategory::detection, "_TicketCreateDialogState.category"};
  base::rx::Observable<int> priority_{0, "_TicketCreateDialogState.priority"};
  base::rx::Observable<bool> submitting_{false, "_TicketCreateDialogState.submitting"};
  // The observers are owned here through unique_ptr. Declared after the observables they read,
  // they are destroyed before them.
  std::unique_ptr<ui::Observer> categoryDropdown_;
  std::unique_ptr<ui::Observer> priorityDropdown_;
  Gtk::Entry* detail_ = nullptr;
  Gtk::Label* detailError_ = nullptr;
  Gtk::Button* close_ = nullptr;
  Gtk::Button* cancel_ = nullptr;
  Gtk::Button* submit_ = nullptr;
  Gtk::Image* submitIcon_ = nullptr;
  Gtk::Spinner* submitRing_ = nullptr;
  // Members are destroyed in reverse order, so the scope, with the reaction and the token that
  // come from it, ends while the observables and the other members still exist. A member added
  // below it would break that order.
  ui::Scope scope_;  // last
};

}  // namespace

// Copies the texts out of the room and the current organization. With a null fleet or no current
// organization it returns early, and only the label, hostname and serial are filled.
TicketRoomFacts ticketRoomFacts(const ulvi::ObservableRoom& room, const ulvi::FleetStore* fleet) {
  TicketRoomFacts facts;
  facts.label = room.label();
  facts.hostname = room.hostname();
  facts.serial = room.serial();
  auto organization = fleet ? fleet->currentOrganization() : nullptr;
  if (!organization) return facts;
  facts.organizationLabel = organization->organizationLabel();
  // Flattens the roomsets into labels with pairs of ids, so the lookup works on plain data. Null
  // roomsets and null rooms are skipped; a roomset without a room list stays in, with no rooms.
  std::vector<RoomsetRooms> roomsets;
  for (const auto& roomset : organization->dtoRoomsets()) {
    if (!roomset) continue;
    RoomsetRooms entry{roomset->label(), {}};
    if (auto rooms = roomset->rooms())
      for (const auto& r : *rooms)
        if (r) entry.rooms.emplace_back(r->oid(), r->roomOid());
    roomsets.push_back(std::move(entry));
  }
  facts.roomsetLabel = resolveRoomsetLabel(roomsets, room.oid());
  return facts;
}

std::unique_ptr<Gtk::Widget> makeTicketCreateDialog(ui::DialogHandle handle, std::shared_ptr<TicketsStore> store,
                                                    std::optional<TicketRoomFacts> room) {
  return std::make_unique<TicketCreateDialog>(std::move(handle), std::move(store), std::move(room));
}

// The store and the room are taken by value because a coroutine keeps its own copies of such
// parameters across the wait. The host is only a reference, so the caller must keep it alive until
// the dialog has been shown.
base::async::Task<std::optional<std::int64_t>> openTicketCreateDialog(ui::OverlayHost& host,
                                                                      std::shared_ptr<TicketsStore> store,
                                                                      std::optional<TicketRoomFacts> room) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.barrierLabel = "TicketCreate";
  // 24 pixels from the window's edges, and no wider than the window's width clamped to 320..1000.
  const double window = ui::contextWidth(host);
  // A window of 1200 gives min(1000, 1152) = 1000, one of 800 gives min(800, 752) = 752, and one
  // of 300 gives min(320, 252) = 252. Below 48 the difference is negative, and the outer max turns
  // it into 0.
  options.width = std::max(0.0, std::min(std::clamp(window, 320.0, 1000.0), window - 48));
  // Named, not temporaries of the await: g++ 12 destroys a temporary lambda of a co_await expression twice.
  ui::DialogBuilder build = [store, room](ui::DialogHandle handle) {
    return makeTicketCreateDialog(std::move(handle), store, room);
  };
  auto shown = ui::TevraDialogManager::showDialog(host, std::move(build), std::move(options));
  std::any answer = co_await std::move(shown);
  // The pointer form of any_cast gives null, and does not throw, for an empty any or another type.
  // A dialog closed without a value thus answers none.
  if (const auto* id = std::any_cast<std::int64_t>(&answer)) co_return *id;
  co_return std::nullopt;
}

}  // namespace tevra::presentation::features::ticketing
