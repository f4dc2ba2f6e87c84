#include "tevra/presentation/features/admin/sotra/sensors/widgets/bt_diagnostic_report_view.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <utility>

#include "base/json/json.h"
#include "base/sys/clock.h"
#include "tevra/presentation/features/admin/sotra/sensors/widgets/model/bt_diagnostic_report.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/overlay_host.h"

namespace tevra::admin::sotra {

using services::bluetooth::BtCheck;

namespace {

Gtk::Label* reportText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  l->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

const char* toneClass(KvTone tone) {
  switch (tone) {
    case KvTone::red:
      return "tone-red";
    case KvTone::teal:
      return "tone-teal";
    case KvTone::orange:
      return "tone-orange";
    case KvTone::plain:
      break;
  }
  return nullptr;
}

struct StateLook {
  const char* icon;
  const char* tone;
};

StateLook stateLook(BtCheckState state) {
  switch (state) {
    case BtCheckState::pending:
      return {"radio-symbolic", "tone-grey"};
    case BtCheckState::running:
      return {nullptr, nullptr};
    case BtCheckState::success:
      return {"emblem-ok-symbolic", "tone-teal"};
    case BtCheckState::warning:
      return {"dialog-warning-symbolic", "tone-orange"};
    case BtCheckState::failure:
      return {"dialog-error-symbolic", "tone-red"};
    case BtCheckState::skipped:
      return {"list-remove-symbolic", "tone-grey"};
  }
  return {"radio-symbolic", "tone-grey"};
}

Gtk::Widget* kvRow(const KvRow& row) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* label = reportText(row.label, {"secondary-text", "caption", "semibold"});
  label->set_size_request(120, -1);
  label->set_line_wrap(false);
  label->set_valign(Gtk::ALIGN_START);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  auto* value = reportText(row.value, {"monospace"});
  value->set_selectable(true);
  if (const char* tone = toneClass(row.tone)) value->get_style_context()->add_class(tone);
  box->pack_start(*value, Gtk::PACK_EXPAND_WIDGET);
  box->get_accessible()->set_name(row.label + ": " + row.value);
  return box;
}

Gtk::Widget* monoBlock(const std::string& text) {
  auto* label = reportText(text, {"monospace", "caption", "grey-tile"});
  label->set_selectable(true);
  return label;
}

Gtk::Widget* ifacesPanel(const base::json::Json& payload) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  for (const auto& card : ifaceCards(payload)) {
    auto* c = ui::named<Gtk::Box>("btDiagIface." + card.name, Gtk::ORIENTATION_VERTICAL, 4);
    c->get_style_context()->add_class("grey-tile");
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(card.up ? "emblem-ok-symbolic" : "action-unavailable-symbolic", Gtk::ICON_SIZE_MENU);
    icon->get_style_context()->add_class(card.up ? "tone-teal" : "tone-red");
    head->pack_start(*icon, Gtk::PACK_SHRINK);
    head->pack_start(*reportText(card.name, {"ssid-mono"}), Gtk::PACK_SHRINK);
    head->pack_end(*reportText(card.oper, {"secondary-text", "caption"}), Gtk::PACK_SHRINK);
    c->pack_start(*head, Gtk::PACK_SHRINK);
    for (const auto& row : card.rows) c->pack_start(*kvRow(row), Gtk::PACK_SHRINK);
    box->pack_start(*c, Gtk::PACK_SHRINK);
  }
  return box;
}

Gtk::Widget* rowsPanel(const std::vector<KvRow>& rows) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  for (const auto& row : rows) box->pack_start(*kvRow(row), Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* reachPanel(const base::json::Json& payload) {
  const auto model = reachModel(payload);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->pack_start(*rowsPanel(model.rows), Gtk::PACK_SHRINK);
  box->pack_start(*reportText("Timings", {"caption", "semibold"}), Gtk::PACK_SHRINK);
  for (const auto& t : model.timings) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* label = reportText(t.label, {"monospace", t.total ? "semibold" : "secondary-text"});
    label->set_size_request(80, -1);
    row->pack_start(*label, Gtk::PACK_SHRINK);
    row->pack_start(*reportText(t.value, {"monospace", t.total ? "semibold" : "secondary-text"}), Gtk::PACK_SHRINK);
    box->pack_start(*row, Gtk::PACK_SHRINK);
  }
  if (!model.headers.empty()) {
    box->pack_start(*reportText("Response headers", {"caption", "semibold"}), Gtk::PACK_SHRINK);
    box->pack_start(*monoBlock(model.headers), Gtk::PACK_SHRINK);
  }
  if (!model.bodyPreview.empty()) {
    box->pack_start(*reportText("Body preview", {"caption", "semibold"}), Gtk::PACK_SHRINK);
    box->pack_start(*monoBlock(model.bodyPreview), Gtk::PACK_SHRINK);
  }
  return box;
}

Gtk::Widget* traceroutePanel(const base::json::Json& payload) {
  const auto model = tracerouteModel(payload);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->pack_start(*rowsPanel(model.rows), Gtk::PACK_SHRINK);
  if (model.hops.empty()) {
    box->pack_start(*reportText("(no hops)", {"monospace", "secondary-text"}), Gtk::PACK_SHRINK);
    return box;
  }
  const auto hopRow = [](const std::string& ttl, const std::string& addr, const std::string& rtt,
                         std::initializer_list<const char*> classes) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* t = reportText(ttl, classes);
    t->set_size_request(28, -1);
    row->pack_start(*t, Gtk::PACK_SHRINK);
    row->pack_start(*reportText(addr, classes), Gtk::PACK_EXPAND_WIDGET);
    auto* r = reportText(rtt, classes);
    r->set_size_request(72, -1);
    r->set_xalign(1);
    row->pack_end(*r, Gtk::PACK_SHRINK);
    return row;
  };
  box->pack_start(*hopRow("TTL", "Address", "RTT", {"monospace", "semibold", "caption"}), Gtk::PACK_SHRINK);
  box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  for (const auto& hop : model.hops) {
    const char* tone = hop.tone == HopTone::reached ? "tone-teal"
                       : hop.tone == HopTone::known ? "monospace"
                                                    : "tone-grey";
    box->pack_start(*hopRow(hop.ttl, hop.address, hop.rtt, {"monospace", tone}), Gtk::PACK_SHRINK);
  }
  return box;
}

Gtk::Widget* payloadBody(const BtCheck& check) {
  switch (payloadLayout(check)) {
    case PayloadLayout::ifaces:
      return ifacesPanel(*check.payload);
    case PayloadLayout::clock:
      return rowsPanel(clockRows(*check.payload, base::sys::Clock::current().now()));
    case PayloadLayout::reach:
      return reachPanel(*check.payload);
    case PayloadLayout::traceroute:
      return traceroutePanel(*check.payload);
    case PayloadLayout::raw:
      break;
  }
  auto* raw = reportText(
      check.payload ? check.payload->dump(2, ' ', false, base::json::Json::error_handler_t::replace) : "null",
      {"monospace", "caption"});
  raw->set_selectable(true);
  return raw;
}

Gtk::Widget* checkRow(ui::OverlayHost& host, const BtCheck& check) {
  const bool expandable = checkExpandable(check);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  const auto look = stateLook(check.state);
  Gtk::Widget* lead = nullptr;
  if (check.state == BtCheckState::running) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    lead = spinner;
  } else {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(look.icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->get_style_context()->add_class(look.tone);
    lead = icon;
  }
  lead->set_size_request(22, -1);
  row->pack_start(*lead, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*reportText(check.label, {"semibold"}), Gtk::PACK_SHRINK);
  if (check.detail) {
    auto* detail = reportText(*check.detail, {"caption"});
    if (look.tone) detail->get_style_context()->add_class(look.tone);
    texts->pack_start(*detail, Gtk::PACK_SHRINK);
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto name = services::bluetooth::toString(check.state);
  const std::string accessible =
      check.label + " · " + name.substr(name.find('.') + 1) + (check.detail ? " · " + *check.detail : std::string());
  if (!expandable) {
    auto* plain = ui::named<Gtk::Box>("btDiagCheck." + check.id, Gtk::ORIENTATION_HORIZONTAL, 0);
    plain->set_border_width(6);
    plain->pack_start(*row, Gtk::PACK_EXPAND_WIDGET);
    plain->get_accessible()->set_name(accessible);
    return plain;
  }
  auto* chevron = Gtk::make_managed<Gtk::Image>();
  chevron->set_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_MENU);
  row->pack_end(*chevron, Gtk::PACK_SHRINK);
  auto* button = ui::named<Gtk::Button>("btDiagCheck." + check.id);
  button->set_relief(Gtk::RELIEF_NONE);
  button->add(*row);
  button->get_accessible()->set_name(accessible);
  button->signal_clicked().connect([&host, check] { BtPayloadDialog::show(host, check).detach(); });
  return button;
}

}  // namespace

std::unique_ptr<Gtk::Widget> makeBtDiagnosticReportView(ui::OverlayHost& host, const std::vector<BtCheck>& checks) {
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  box->set_name("btDiagReport");
  for (const auto& check : checks) box->pack_start(*checkRow(host, check), Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

base::async::Task<void> BtPayloadDialog::show(ui::OverlayHost& host, BtCheck check) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.borderRadius = 16;
  options.barrierLabel = "BtPayloadDialog";
  auto opening = host.openDialog(
      [check](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
        box->set_name("btDiagPayload");
        box->set_border_width(16);
        box->set_size_request(520, -1);
        auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        head->pack_start(*reportText(check.label, {"title-medium"}), Gtk::PACK_EXPAND_WIDGET);
        auto* close = ui::named<Gtk::Button>("btDiagPayloadClose");
        close->set_image_from_icon_name("window-close-symbolic");
        close->set_relief(Gtk::RELIEF_NONE);
        close->get_accessible()->set_name("Close");
        close->signal_clicked().connect([handle] { handle.close(); });
        handle.onPopAttempt([handle] { handle.close(); });
        head->pack_end(*close, Gtk::PACK_SHRINK);
        box->pack_start(*head, Gtk::PACK_SHRINK);
        if (check.detail) box->pack_start(*reportText(*check.detail, {"secondary-text", "caption"}), Gtk::PACK_SHRINK);
        auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        scroller->set_propagate_natural_height(true);
        scroller->set_max_content_height(520);
        scroller->add(*payloadBody(check));
        box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
        box->show_all();
        return box;
      },
      options);
  (void)co_await std::move(opening);
}

}  // namespace tevra::admin::sotra
