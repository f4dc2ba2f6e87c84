/*
 * Builds the GTK widgets that show one ticket of a list: a status badge, and a card whose whole
 * surface is a single button. The card calls the badge function and packs the badge, a column of
 * texts and an arrow into one row. The ticket is read only while the card is built, so a later
 * change to it needs a new card.
 */
#include "tevra/presentation/features/ticketing/components/ticket_card.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "tevra/presentation/features/ticketing/models/ticket_models.h"
#include "tevra/presentation/features/ticketing/utils/ticket_texts.h"
#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/utils/label_text.h"

namespace tevra::presentation::features::ticketing {

Gtk::Widget* makeTicketStatusBadge(bool isClosed, const std::optional<std::string>& stageName) {
  const std::string text = ticketStageText(stageName, isClosed, [](std::string_view key) { return ui::tr(key); });
  auto* badge = ui::named<Gtk::Label>("ticketStatusBadge", text);
  // The request is a minimum: short stage names get badges of equal width, and a longer name
  // widens its badge.
  badge->set_size_request(80, -1);
  badge->set_valign(Gtk::ALIGN_CENTER);
  badge->set_justify(Gtk::JUSTIFY_CENTER);
  auto context = badge->get_style_context();
  context->add_class("ticket-status");
  context->add_class(isClosed ? "ticket-status-closed" : "ticket-status-open");
  return badge;
}

Gtk::Widget* makeTicketCard(const Ticket& ticket, std::function<void()> onTap) {
  auto* card = ui::named<Gtk::Button>("ticketCard");
  card->set_relief(Gtk::RELIEF_NONE);
  card->get_style_context()->add_class("ticket-card");
  // One string serves the visible label and the accessible name, so a screen reader gets the whole
  // title even when the label is cut short.
  const std::string title = ulvi::labelText(ticketTitle(ticket, [](std::string_view key) { return ui::tr(key); }));
  card->get_accessible()->set_name(title);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(*makeTicketStatusBadge(ticket.isClosed, ticket.stageName), Gtk::PACK_SHRINK);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* titleLabel = ui::named<Gtk::Label>("ticketCardTitle", title);
  titleLabel->set_xalign(0);
  // Ellipsizing gives the label a small minimum width, so a long title shortens instead of forcing
  // the list wider.
  titleLabel->set_ellipsize(Pango::ELLIPSIZE_END);
  titleLabel->set_single_line_mode(true);
  titleLabel->get_style_context()->add_class("title-small");
  titleRow->pack_start(*titleLabel, Gtk::PACK_SHRINK);
  const int stars = priorityStars(ticket.priority);
  // A count of 2 packs two images. At 0 the box is left out altogether, so the title row has no
  // empty gap at its end.
  if (stars > 0) {
    auto* starBox = ui::named<Gtk::Box>("ticketPriorityStars", Gtk::ORIENTATION_HORIZONTAL, 0);
    for (int i = 0; i < stars; ++i) {
      auto* star = Gtk::make_managed<Gtk::Image>();
      star->set_from_icon_name("starred-symbolic", Gtk::ICON_SIZE_MENU);
      star->set_pixel_size(14);
      star->get_style_context()->add_class("ticket-priority-star");
      starBox->pack_start(*star, Gtk::PACK_SHRINK);
    }
    titleRow->pack_start(*starBox, Gtk::PACK_SHRINK);
  }
  texts->pack_start(*titleRow, Gtk::PACK_SHRINK);
  const std::string locale = ulvi::currentLocale();
  auto* meta = ui::named<Gtk::Label>(
      "ticketCardMeta", ticketMetaLine(ticket, [&](const DateTime& d) { return formatTicketDate(d, locale); }));
  meta->set_xalign(0);
  meta->set_ellipsize(Pango::ELLIPSIZE_END);
  meta->set_single_line_mode(true);
  meta->get_style_context()->add_class("dim-label");
  texts->pack_start(*meta, Gtk::PACK_SHRINK);
  // The text column takes all the spare width, which holds the arrow at the far edge.
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_end(*chevron, Gtk::PACK_SHRINK);
  card->add(*row);
  card->signal_clicked().connect(std::move(onTap));
  card->show_all();
  return card;
}

}  // namespace tevra::presentation::features::ticketing
