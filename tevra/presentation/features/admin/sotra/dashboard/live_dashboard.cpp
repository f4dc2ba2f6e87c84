/*
 * Builds the whole dashboard page in one go from a context that carries the model, the ticket
 * state, the redeploy states and the callbacks. makeLiveDashboard reads the figures once and
 * stacks the sections, each made by a helper that returns a managed widget owned by its parent.
 * Nothing here subscribes to changes, so new data shows only when the page is built again. What
 * must survive a rebuild, such as a redeploy in progress, lives in the context's state objects.
 * The click handlers copy the callbacks they need and keep no reference to the context.
 */
#include "tevra/presentation/features/admin/sotra/dashboard/live_dashboard.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <utility>
#include <vector>

#include "tevra/presentation/features/admin/sotra/dashboard/model/live_dashboard_state.h"
#include "tevra/presentation/features/admin/sotra/setup/model/setup_screen_model.h"
#include "ulvi_common/core/models/observables/observable_room.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::admin::sotra::dashboard {
namespace {

using setup::ChipColour;
using RoomPtr = std::shared_ptr<ulvi::ObservableRoom>;

// Window width in pixels from which an action button stands in the header line; dashSection and
// staleCard both use it. At 600 the button is inline, at 599 it goes on a line below.
constexpr int kSectionActionInline = 600;

// Replaces only the first occurrence of the token. A text without the token comes back unchanged,
// so a translation that leaves it out still shows. For example, "+{count}" with the token
// "{count}" and the value "4" gives "+4".
std::string dashReplaced(std::string text, const std::string& token, const std::string& value) {
  if (auto at = text.find(token); at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

// The count is the number of entries left out, not the total; callers get it from setup::moreCount
// and add the line only when that returns a value.
std::string dashMore(std::size_t count) {
  return dashReplaced(ui::tr("sotra.dashboard.more"), "{count}", std::to_string(count));
}

// Labels wrap by default so that long translations do not force the page wide. Callers that need a
// single line, such as the pulse chips, switch wrapping off afterwards.
Gtk::Label* dashText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  for (const char* c : classes) label->get_style_context()->add_class(c);
  return label;
}

// Without a colour class the glyph keeps the colour of its surroundings, as in the redeploy
// button.
Gtk::Image* dashGlyph(const char* icon, const char* colourClass = nullptr) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  if (colourClass) image->get_style_context()->add_class(colourClass);
  return image;
}

// Grey leaves the switch and shares the final return, which also catches a value outside the enum.
// There is no default label, so a compiler can warn when a new colour is not handled.
const char* colourClass(ChipColour colour) {
  switch (colour) {
    case ChipColour::green:
      return "dash-green";
    case ChipColour::orange:
      return "dash-orange";
    case ChipColour::deepOrange:
      return "dash-deep-orange";
    case ChipColour::grey:
      break;
  }
  return "dash-grey";
}

// A key that is not listed gets the refresh glyph, the same one the stale cards carry in their
// header.
const char* chipIcon(const std::string& key) {
  if (key == "online") return "network-wireless-symbolic";
  if (key == "offline") return "network-wireless-offline-symbolic";
  if (key == "stock") return "package-x-generic-symbolic";
  if (key == "tickets") return "mail-unread-symbolic";
  return "view-refresh-symbolic";
}

// _PulseChip: glyph and value in the chip's colour, then the label.
Gtk::Widget* pulseChip(const setup::PulseChip& chip) {
  auto* box = ui::named<Gtk::Box>("dashPulse:" + chip.key, Gtk::ORIENTATION_HORIZONTAL, 6);
  box->get_style_context()->add_class("dash-pulse");
  box->pack_start(*dashGlyph(chipIcon(chip.key), colourClass(chip.colour)), Gtk::PACK_SHRINK);
  auto* value = dashText(chip.value, {"dash-pulse-value", colourClass(chip.colour)});
  value->set_line_wrap(false);
  box->pack_start(*value, Gtk::PACK_SHRINK);
  auto* label = dashText(ui::tr(chip.labelKey), {"dash-pulse-label"});
  label->set_line_wrap(false);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  // The box gets one name for both labels, with the label before the value, the reverse of the
  // order on screen.
  box->get_accessible()->set_name(ui::tr(chip.labelKey) + " " + chip.value);
  return box;
}

// Used for the pulse chips, the stale chips and the configuration items. The chips are for display
// only, so selection is off. A line holds between 1 and 20 chips, which lets the width decide the
// wrapping; GTK's default limit of 7 would break lines early in a wide window.
Gtk::FlowBox* dashFlow() {
  auto* flow = Gtk::make_managed<Gtk::FlowBox>();
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_homogeneous(false);
  flow->set_min_children_per_line(1);
  flow->set_max_children_per_line(20);
  flow->set_column_spacing(8);
  flow->set_row_spacing(8);
  return flow;
}

// _EmptyState: a check circle in `colour` and the text.
Gtk::Widget* emptyState(const std::string& key, const char* colour) {
  // The colour applies to the glyph alone; the text keeps its own dark class.
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  box->pack_start(*dashGlyph("emblem-ok-symbolic", colour), Gtk::PACK_SHRINK);
  box->pack_start(*dashText(ui::tr(key), {"dash-dark"}), Gtk::PACK_SHRINK);
  return box;
}

// _DashSection: a card with its glyph, title, an optional action (at the right from 600 px, under the header
// below) and the body.
Gtk::Box* dashSection(const std::string& key, const char* icon, const std::string& titleKey, int width,
                      const std::string& actionKey = {}, std::function<void()> action = {}) {
  // Returns the card without a body: callers pack their content after this call, so a button
  // placed below the header ends up between header and body.
  auto* card = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_VERTICAL, 8);
  card->get_style_context()->add_class("dash-section");
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*dashGlyph(icon, "dash-primary"), Gtk::PACK_SHRINK);
  head->pack_start(*dashText(ui::tr(titleKey), {"dash-section-title"}), Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*head, Gtk::PACK_SHRINK);
  // Both the text key and the callback are needed; with either missing no button is made, which is
  // how a section goes without an action.
  if (!actionKey.empty() && action) {
    auto* button = ui::named<Gtk::Button>(key + "Action", ui::tr(actionKey));
    button->set_image_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
    button->set_image_position(Gtk::POS_RIGHT);
    button->set_always_show_image(true);
    button->set_relief(Gtk::RELIEF_NONE);
    button->signal_clicked().connect(std::move(action));
    if (width >= kSectionActionInline) {
      head->pack_end(*button, Gtk::PACK_SHRINK);
    } else {
      button->set_halign(Gtk::ALIGN_START);
      card->pack_start(*button, Gtk::PACK_SHRINK);
    }
  }
  return card;
}

// _SensorRow: a sensor that needs attention.
Gtk::Widget* attentionRow(const ulvi::ObservableRoom& room, std::function<void()> tap) {
  // The whole row is one button, so a press anywhere on it runs the tap callback.
  auto* button = ui::named<Gtk::Button>("dashAttentionRow");
  button->set_relief(Gtk::RELIEF_NONE);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*dashGlyph("network-wireless-disabled-symbolic", "dash-orange"), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  const std::string title = setup::staleChipText(room);
  auto* name = dashText(title);
  name->set_line_wrap(false);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  // A sensor without a host name gets an empty second line, which keeps the rows equally
  // structured.
  texts->pack_start(*dashText(room.hostname().value_or(""), {"dash-muted-small"}), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*dashText(ui::tr("sotra.dashboard.offline_badge"), {"dash-badge"}), Gtk::PACK_SHRINK);
  button->add(*row);
  // The button's content is a box, not a plain text label, so its accessible name is set
  // explicitly to the title.
  button->get_accessible()->set_name(title);
  button->signal_clicked().connect(std::move(tap));
  return button;
}

// _ConfigList: a header with its edit action, then the items as chips or the empty text.
Gtk::Widget* configList(const std::string& key, const char* icon, const std::string& titleKey,
                        const std::vector<std::string>& items, const std::string& emptyKey,
                        std::function<void()> edit) {
  // The edit button is added before the items are looked at, so an empty list still offers the way
  // to its settings page.
  auto* box = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_VERTICAL, 6);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  head->pack_start(*dashGlyph(icon, "dash-grey"), Gtk::PACK_SHRINK);
  head->pack_start(*dashText(ui::tr(titleKey), {"dash-config-title"}), Gtk::PACK_EXPAND_WIDGET);
  auto* button = ui::named<Gtk::Button>(key + "Edit", ui::tr("common.action.edit"));
  button->set_image_from_icon_name("document-edit-symbolic", Gtk::ICON_SIZE_MENU);
  button->set_always_show_image(true);
  button->set_relief(Gtk::RELIEF_NONE);
  button->signal_clicked().connect(std::move(edit));
  head->pack_end(*button, Gtk::PACK_SHRINK);
  box->pack_start(*head, Gtk::PACK_SHRINK);
  if (items.empty()) {
    box->pack_start(*dashText(ui::tr(emptyKey), {"dash-italic"}), Gtk::PACK_SHRINK);
    return box;
  }
  auto* flow = dashFlow();
  for (const auto& item : items) {
    auto* chip = ui::named<Gtk::Label>("dashConfigItem", item);
    chip->get_style_context()->add_class("dash-chip");
    flow->add(*chip);
  }
  box->pack_start(*flow, Gtk::PACK_SHRINK);
  return box;
}

// Builds the card for one group of stale sensors. The progress and the error of a redeploy are
// kept outside the card, under the group's oid, so a rebuilt card picks up where the previous one
// was.
Gtk::Widget* staleCard(LiveDashboardContext& c, const setup::StaleGroup& group) {
  auto& states = *c.staleStates;
  auto& state = states[group.oid];
  // operator[] inserts an empty pointer for an oid seen for the first time, and this fills it.
  // Later builds find the existing state, so a running redeploy is not forgotten.
  if (!state) state = c.makeStaleState();
  // Read once, so the spinner, the text and the sensitivity of the button all describe the same
  // moment.
  const bool busy = state->busy();
  const auto error = state->error();

  auto* card = ui::named<Gtk::Box>("dashStale:" + group.oid, Gtk::ORIENTATION_VERTICAL, 8);
  card->get_style_context()->add_class("dash-section");
  card->get_style_context()->add_class("dash-stale");
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*dashGlyph("view-refresh-symbolic", "dash-deep-orange"), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(
      *dashText(dashReplaced(ui::tr("sotra.dashboard.stale.title"), "{name}", group.name), {"dash-section-title"}),
      Gtk::PACK_SHRINK);
  texts->pack_start(
      *dashText(dashReplaced(ui::tr("sotra.dashboard.stale.subtitle"), "{count}", std::to_string(group.rooms.size())),
                {"dash-muted-small"}),
      Gtk::PACK_SHRINK);
  head->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  card->pack_start(*head, Gtk::PACK_SHRINK);

  auto* redeploy = ui::named<Gtk::Button>("dashStaleRedeploy:" + group.oid);
  redeploy->get_style_context()->add_class("dash-redeploy");
  auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    inside->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    inside->pack_start(*dashGlyph("send-to-symbolic"), Gtk::PACK_SHRINK);
  }
  const std::string label = ui::tr(busy ? "sotra.dashboard.stale.redeploying" : "sotra.dashboard.stale.redeploy");
  inside->pack_start(*dashText(label), Gtk::PACK_SHRINK);
  redeploy->add(*inside);
  redeploy->get_accessible()->set_name(label);
  // A busy group cannot be pressed again; the check in the deferred handler below covers a press
  // that was already on its way.
  redeploy->set_sensitive(!busy);
  redeploy->set_valign(Gtk::ALIGN_CENTER);
  if (c.windowWidth >= kSectionActionInline) {
    head->pack_end(*redeploy, Gtk::PACK_SHRINK);
  } else {
    redeploy->set_halign(Gtk::ALIGN_START);
    card->pack_start(*redeploy, Gtk::PACK_SHRINK);
  }
  // The handler holds the state weakly, so a button that still exists does not keep a discarded
  // state alive.
  std::weak_ptr<StaleRedeployState> weak = state;
  // The organization's label is fixed when the card is built, so a press sends to the organization
  // whose sensors the card shows, even if the model has moved on to another by then.
  const std::string label0 = c.model->organizationLabel();
  auto snack = c.snack;
  redeploy->signal_clicked().connect([later = c.later, weak, label0, group, snack] {
    // The click passes the work to the context's later callback instead of starting it in the
    // signal handler. That may run after things have changed, so the state is looked up again: if
    // it is gone or already busy, nothing is sent.
    later([weak, label0, group, snack] {
      auto self = weak.lock();
      if (!self || self->busy()) return;
      // The coroutine takes its values as parameters, not as captures. Parameters are copied into
      // the coroutine frame, while captures live in the lambda object, a temporary that is
      // destroyed at the end of this statement, before a suspended send finishes.
      [](std::weak_ptr<StaleRedeployState> weak, std::string organization, setup::StaleGroup group,
         std::function<void(const std::string&)> snack) -> base::async::Task<void> {
        auto self = weak.lock();
        if (!self) co_return;
        auto sending = self->redeploy(organization, group.oid, group.rooms);
        // Gives up the strong reference before the wait. Otherwise the coroutine itself would keep
        // the state alive, and the expired() test after the wait could never find it gone.
        self.reset();
        const bool ok = co_await sending;
        // The message appears only if the send succeeded, the state still exists and a snack
        // callback was given. The number is the size of the group copied at the click, not of the
        // current one.
        if (ok && !weak.expired() && snack)
          snack(
              dashReplaced(ui::tr("sotra.dashboard.stale.redeploy_ok"), "{count}", std::to_string(group.rooms.size())));
      }(weak, label0, group, snack)
                                                               .detach();
    });
  });

  auto* chips = dashFlow();
  // Shows at most kStaleChips sensors; the line below the chips gives the number of the others,
  // using the same limit so that the two add up to the group's size.
  for (std::size_t i = 0; i < group.rooms.size() && i < setup::kStaleChips; ++i) {
    auto* chip = ui::named<Gtk::Label>("dashStaleChip", setup::staleChipText(*group.rooms[i]));
    chip->get_style_context()->add_class("dash-chip");
    chips->add(*chip);
  }
  card->pack_start(*chips, Gtk::PACK_SHRINK);
  if (auto more = setup::moreCount(group.rooms.size(), setup::kStaleChips)) {
    auto* line = dashText(dashMore(*more), {"dash-muted-small"});
    line->set_name("dashStaleMore");
    card->pack_start(*line, Gtk::PACK_SHRINK);
  }
  // The error read at the start of the build goes last, under the chips, and can stand beside an
  // enabled button for another try.
  if (error) {
    auto* line = dashText(*error, {"dash-error"});
    line->set_name("dashStaleError");
    card->pack_start(*line, Gtk::PACK_SHRINK);
  }
  return card;
}

// The cases are tested in a fixed order: loading hides an earlier error or list, an error hides
// the tickets, and only then is the list looked at.
Gtk::Widget* ticketsBody(LiveDashboardContext& c) {
  auto& state = *c.state;
  if (state.ticketsLoading()) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    box->pack_start(*spinner, Gtk::PACK_SHRINK);
    box->pack_start(*dashText("…"), Gtk::PACK_SHRINK);
    return box;
  }
  if (state.ticketsError()) {
    auto* line = dashText(*state.ticketsError(), {"dash-error"});
    line->set_name("dashTicketsError");
    return line;
  }
  const auto& tickets = state.tickets();
  // Tickets that were never set and an empty list look the same here.
  if (!tickets || tickets->empty()) return emptyState("sotra.dashboard.tickets.empty", "dash-green");
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  std::size_t shown = 0;
  for (const auto& [serial, ticket] : *tickets) {
    // Compares the number of rows already built and then counts the current one, so with a limit
    // of n the loop stops at entry n + 1 before it creates a widget.
    if (shown++ == setup::kTicketRows) break;
    auto* button = ui::named<Gtk::Button>("dashTicket:" + serial);
    button->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->pack_start(*dashGlyph("mail-unread-symbolic", "dash-grey"), Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // A ticket without a subject uses its serial as the title, so the serial then stands on both
    // lines and the button still has an accessible name.
    const std::string title = ticket.subject.empty() ? serial : ticket.subject;
    texts->pack_start(*dashText(title), Gtk::PACK_SHRINK);
    texts->pack_start(*dashText(serial, {"dash-muted-small"}), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    button->add(*row);
    button->get_accessible()->set_name(title);
    // Each row opens the general ticket page; the serial is not passed on.
    button->signal_clicked().connect([go = c.go] { go("/admin/ticketing"); });
    list->pack_start(*button, Gtk::PACK_SHRINK);
  }
  if (auto more = setup::moreCount(tickets->size(), setup::kTicketRows)) {
    auto* line = dashText(dashMore(*more), {"dash-muted-small"});
    line->set_name("dashTicketsMore");
    list->pack_start(*line, Gtk::PACK_SHRINK);
  }
  return list;
}

}  // namespace

// The context must hold a model, a ticket state and the map of redeploy states, because they are
// dereferenced without a check. The returned page owns all the widgets created here.
std::unique_ptr<Gtk::Widget> makeLiveDashboard(LiveDashboardContext& c) {
  auto& model = *c.model;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  page->set_name("liveDashboard");
  const auto stats = model.stats();
  // The one list behind the offline chip, the attention rows and the remainder line, so the three
  // counts agree.
  const auto offline = setup::offlineRooms(stats);
  const auto groups = model.staleGroups();
  const auto& tickets = c.state->tickets();
  std::optional<std::size_t> ticketCount;
  // While loading, the count stays nullopt, which tells pulseChips that it is not known yet.
  // Afterwards a missing list counts as 0, also when the load ended in an error.
  if (!c.state->ticketsLoading()) ticketCount = tickets ? tickets->size() : 0;

  auto* pulse = dashFlow();
  pulse->set_name("dashPulse");
  for (const auto& chip : setup::pulseChips(stats, offline.size(), ticketCount, setup::staleTotal(groups)))
    pulse->add(*pulseChip(chip));
  page->pack_start(*pulse, Gtk::PACK_SHRINK);

  auto go = c.go;
  // Shared by the section's action button and by every attention row, so all of them lead to the
  // same sensor page.
  auto toSensors = [go] { go("/admin/sotra/sensors"); };
  // With nothing offline the action is left out, so the section shows only the empty text.
  auto* attention =
      offline.empty() ? dashSection("dashAttention", "dialog-warning-symbolic", "sotra.dashboard.needs_attention.title",
                                    c.windowWidth)
                      : dashSection("dashAttention", "dialog-warning-symbolic", "sotra.dashboard.needs_attention.title",
                                    c.windowWidth, "sotra.dashboard.needs_attention.action", toSensors);
  if (offline.empty()) attention->pack_start(*emptyState("sotra.dashboard.needs_attention.empty", "dash-green"));
  for (std::size_t i = 0; i < offline.size() && i < setup::kAttentionRows; ++i)
    attention->pack_start(*attentionRow(*offline[i], toSensors), Gtk::PACK_SHRINK);
  if (auto more = setup::moreCount(offline.size(), setup::kAttentionRows)) {
    auto* line = dashText(dashMore(*more), {"dash-muted-small"});
    line->set_name("dashAttentionMore");
    attention->pack_start(*line, Gtk::PACK_SHRINK);
  }
  page->pack_start(*attention, Gtk::PACK_SHRINK);

  // One card per group, directly on the page; without stale groups nothing is added and no empty
  // text appears.
  for (const auto& group : groups) page->pack_start(*staleCard(c, group), Gtk::PACK_SHRINK);

  auto* ticketSection = dashSection("dashTickets", "mail-unread-symbolic", "sotra.dashboard.tickets.title",
                                    c.windowWidth, "sotra.dashboard.tickets.action", [go] { go("/admin/ticketing"); });
  ticketSection->pack_start(*ticketsBody(c), Gtk::PACK_SHRINK);
  page->pack_start(*ticketSection, Gtk::PACK_SHRINK);

  auto* config =
      dashSection("dashConfig", "network-transmit-receive-symbolic", "sotra.dashboard.config.title", c.windowWidth);
  config->pack_start(*configList("dashConfigWifi", "network-wireless-symbolic", "sotra.dashboard.config.wifi",
                                 model.wifiConfigurationNames(), "sotra.dashboard.config.wifi.empty",
                                 [go] { go("/admin/sotra/network"); }),
                     Gtk::PACK_SHRINK);
  // configList takes plain strings, so the channels are turned into their names first. An empty
  // vector leads to its empty text.
  std::vector<std::string> channels;
  for (const auto& channel : model.channels()) channels.push_back(setup::channelName(channel));
  config->pack_start(
      *configList("dashConfigChannels", "mail-send-symbolic", "sotra.dashboard.config.channels", channels,
                  "sotra.dashboard.config.channels.empty", [go] { go("/admin/notification-management"); }),
      Gtk::PACK_SHRINK);
  page->pack_start(*config, Gtk::PACK_SHRINK);
  // GTK 3 creates widgets hidden, so this one call shows the finished tree, and the helpers do not
  // show anything themselves.
  page->show_all();
  return page;
}

}  // namespace tevra::admin::sotra::dashboard
